/*
 * Writes the start-up report as a run of sections, each through its own Write method that marks
 * its stage and prints facts taken from a provider. Open writes into a ".tmp" file that Close
 * renames onto the requested path, while OpenInMemory collects the text in a string instead. Every
 * line passes through Printf, which turns the UTF-8 format into CP932, and then Put, which caps
 * each piece at kPieceLimit. The provider is the one handed to Open or OpenInMemory, or the
 * current one when that is null.
 */
#include "base/SystemReport.h"

#include <cstdarg>
#include <cstdio>
#include <optional>

#include "base/SoundDeviceList.h"
#include "base/SystemTextFormat.h"

namespace orrivel {
namespace {

// Whole megabytes, rounded down: 1572864 bytes gives 1.
int Mb(uint64_t bytes) { return int(bytes / 1048576); }

// Bit index 0 to 6 in TextureFormatBit order; the display section only calls it for bits below 7.
const char* TextureFormatLine(int bit) {
  static const char* const kLines[] = {
      "16bpp   RGB    5,5,5\r\n", "16bpp   RGB    5,6,5\r\n", "16bpp  ARGB  1,5,5,5\r\n", "16bpp  ARGB  4,4,4,4\r\n",
      "24bpp   RGB    8,8,8\r\n", "32bpp   RGB    8,8,8\r\n", "32bpp  ARGB  8,8,8,8\r\n",
  };
  return kLines[bit];
}

}  // namespace

// Close runs first, so a report still open is renamed into place before the path and provider are
// replaced. Returns false when a folder holds the name or the temporary file cannot be made.
bool SystemReport::Open(const std::string& internalPath, SystemInfoProvider* provider) {
  Close();
  blocks_.clear();
  provider_ = provider;
  path_ = internalPath;
  // Writing goes to the temporary file, so a file already at the path stays as it is until Close.
  tempPath_ = internalPath + ".tmp";
  // The report takes the place of the file of its name when it closes; a
  // folder of that name would make it vanish then, so it cannot be made.
  if (const std::optional<platform::FileInfo> there = platform::StatPath(internalPath); there && there->isFolder) {
    return false;
  }
  file_ = platform::File::Open(tempPath_, platform::File::Access::Write, platform::File::Disposition::CreateAlways);
  return file_.IsOpen();
}

// No file is made. Close runs before inMemory_ is set, because Close clears that flag.
void SystemReport::OpenInMemory(SystemInfoProvider* provider) {
  Close();
  blocks_.clear();
  provider_ = provider;
  inMemory_ = true;
  memory_.clear();
}

// memory_ is left as it is, so in-memory text outlives Close. Only a file report has anything more
// to do.
void SystemReport::Close() {
  inMemory_ = false;
  if (!file_.IsOpen()) return;
  file_.Flush();
  file_.Close();
  // When the rename fails, the temporary file is removed rather than left next to the report.
  if (!platform::RenameFile(tempPath_, path_)) platform::RemoveFile(tempPath_);
}

// Read at each call, so a provider installed after Open is still seen when none was given.
SystemInfoProvider& SystemReport::Provider() { return provider_ ? *provider_ : CurrentSystemInfoProvider(); }

// A trailing CRLF is kept: a piece of kPieceLimit+10 bytes ending in CRLF has its body cut to
// kPieceLimit-2, and CRLF is added back, giving kPieceLimit bytes.
std::string SystemReport::LimitPiece(const std::string& piece) {
  if (piece.size() <= kPieceLimit) return piece;
  const bool endsLine = piece.size() >= 2 && piece.compare(piece.size() - 2, 2, "\r\n") == 0;
  if (!endsLine) return CutAtCharacter(piece, kPieceLimit);
  return CutAtCharacter(piece.substr(0, piece.size() - 2), kPieceLimit - 2) + "\r\n";
}

void SystemReport::Put(const std::string& piece) {
  if (!IsOpen()) return;
  const std::string limited = LimitPiece(piece);
  if (inMemory_) memory_ += limited;
  else file_.Write(limited.data(), limited.size());
}

// Formatting is measured on a copy of the argument list, because a va_list used by vsnprintf
// cannot be used again. The buffer holds needed+1 bytes for the terminating zero, then is shrunk
// to the text. When needed is 0 or negative, an empty piece is put.
void SystemReport::Printf(const char* utf8Format, ...) {
  if (!IsOpen()) return;
  const std::string format = Cp932Text(utf8Format);
  va_list args;
  va_start(args, utf8Format);
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format.c_str(), copy);
  va_end(copy);
  std::string text;
  if (needed > 0) {
    text.resize(size_t(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format.c_str(), args);
    text.resize(size_t(needed));
  }
  va_end(args);
  Put(text);
}

// Minor always takes two digits and a nonzero revision is added in hex: 1,2,0 gives "1.02" and
// 1,2,10 gives "1.02a".
std::string SystemReport::VersionText(uint8_t major, uint8_t minor, uint8_t revision) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d.%02d", major, minor);
  std::string text = buffer;
  if (revision) {
    std::snprintf(buffer, sizeof buffer, "%x", revision);
    text += buffer;
  }
  return text;
}

// The format must take six ints: year, month, day, hour, minute and second.
void SystemReport::WriteStamp(const char* utf8Format) {
  platform::LocalTime t = Provider().Now();
  Printf(utf8Format, t.year, t.month, t.day, t.hour, t.minute, t.second);
}

void SystemReport::WriteHead(const std::string& title, uint8_t major, uint8_t minor, uint8_t revision,
                             const std::vector<std::string>& infoLines) {
  // Each section marks its own number, from 1 here to 10 in WriteTail, in report order.
  Mark(1);
  WriteStamp("< Initialize Start...  %04d/%02d/%02d  %02d:%02d:%02d >\r\n\r\n");
  Printf("「%s」Version %s\r\n", title.c_str(), VersionText(major, minor, revision).c_str());
  for (const std::string& line : infoLines) Printf("%s\r\n", line.c_str());
}

void SystemReport::WriteSystem() {
  Mark(2);
  SystemInfoProvider& provider = Provider();
  const MachineFacts m = provider.Machine();
  Printf("\r\n[ System ]\r\n");
  Printf("OS       : %s (%s)\r\n", m.osName.c_str(), m.osVersion.c_str());
  Printf("Language : %s\r\n", m.language.c_str());
  Printf("Memory   : %dMB (Avail %dMB)\r\n", Mb(m.totalMemory), Mb(m.availableMemory));
  Printf("Display  : ");
  const std::vector<MonitorRecord> monitors = provider.Monitors();
  // With no monitor list, the desktop from the system metrics is printed and tagged as such.
  if (monitors.empty()) {
    Printf("%d x %d  %dbit %dHz (Not MonitorInfo)\r\n", m.screenWidth, m.screenHeight, m.screenDepth,
           m.screenRefresh);
  } else {
    for (size_t i = 0; i < monitors.size(); ++i) {
      const MonitorRecord& r = monitors[i];
      // Each further monitor goes on its own line, indented under the value column.
      if (i) Printf("\r\n           ");
      Printf("%d x %d  %dbit %dHz%s", r.bounds.Width(), r.bounds.Height(), r.depth, r.refresh,
             r.isPrimary ? " (Primary)" : "");
    }
    Printf("\r\n");
  }
  Printf("DirectX  : ");
  if (m.directXVersion[0] || m.directXVersion[1]) {
    Printf("DirectX %d (%d.%02d.%02d.%04d)", int(m.directXVersion[0] & 0xFFFF), int(m.directXVersion[0] >> 16),
           int(m.directXVersion[0] & 0xFFFF), int(m.directXVersion[1] >> 16), int(m.directXVersion[1] & 0xFFFF));
  } else {
    Printf("Unknown");
  }
  Printf("\r\nPageFile : %dMB (Avail %dMB)", Mb(m.pageFileTotal), Mb(m.pageFileAvailable));
  Printf("\r\nModule   : %s", m.programPath.c_str());
  Printf("\r\nDirectory: %s\r\n\r\n\r\n", m.baseFolder.c_str());
}

void SystemReport::WriteCpu(bool measureClock) {
  Mark(3);
  SystemInfoProvider& provider = Provider();
  const ProcessorInfo& p = provider.Processor();
  Printf("[ CPU ]\r\nName    : ");
  if (p.hasBrand) Printf("%s [ %s ]", p.brand.c_str(), p.name.c_str());
  else Printf("%s", p.name.c_str());
  Printf("\r\nVender  : %s\r\n", p.vendor.c_str());
  Printf("          Type %d / Family %d / Model %d / Stepping %d\r\n", p.type, p.family, p.model, p.stepping);
  // The clock is asked for only when wanted, since the provider may take a moment to measure it
  // the first time.
  if (measureClock) {
    Printf("CpuClock: %s", ClockText(provider.CpuClockMhz()).c_str());
    Printf(" (%d CPU)\r\n", int(provider.Machine().processorCount));
  }
  Printf("Cache   : %s", CacheText(p).c_str());
  Printf("\r\nSupport : FPU %s / TSC %s / CMOV %s\r\n", FeatureMark(p.fpu).c_str(), FeatureMark(p.tsc).c_str(),
         FeatureMark(p.cmov).c_str());
  Printf("          MMX %s / SSE %s / SSE2 %s / SSE3 %s / MMX+ %s / 3DNow! %s / 3DNow!+ %s / HTT %s\r\n\r\n\r\n",
         FeatureMark(p.mmx).c_str(), FeatureMark(p.sse).c_str(), FeatureMark(p.sse2).c_str(),
         FeatureMark(p.sse3).c_str(), FeatureMark(p.mmxPlus).c_str(), FeatureMark(p.amd3dNow).c_str(),
         FeatureMark(p.amd3dNowPlus).c_str(), FeatureMark(p.htt).c_str());
}

void SystemReport::WriteInput(uint8_t method) {
  Mark(4);
  const InputFacts input = Provider().Input();
  // Only method 0 lists the keyboard and mouse counts. Any method other than 0 or 1 prints the
  // window-message heading. The joystick line follows for every method.
  switch (method) {
    case 0:
      Printf("[ DirectInput ]\r\n");
      Printf("KeyBoard: %d Key\r\n", int(input.keyboardKeys));
      Printf("Mouse   : %d Axes / %d Button", int(input.mouseAxes), int(input.mouseButtons));
      break;
    case 1:
      Printf("[ Input Windows API ]");
      break;
    default:
      Printf("[ Input Window Message ]");
      break;
  }
  Printf("\r\nJoyStick: ");
  if (input.joystick) {
    const JoystickFacts& j = *input.joystick;
    Printf("No.%d / %s / %d Axes / %d Button", int(j.number), j.name.c_str(), int(j.axes), int(j.buttons));
  } else {
    Printf("None");
  }
  Printf("\r\n\r\n\r\n");
}

void SystemReport::WriteSound() {
  Mark(5);
  Printf("[ DirectSound ]\r\n");
  // Devices without an identifier are skipped and take no number, so the numbers stay consecutive.
  // If none has one, only the blank lines follow the heading.
  const std::vector<SoundDeviceRecord>& devices = SoundDevices();
  if (devices.empty()) {
    Printf("Unknown\r\n\r\n\r\n");
    return;
  }
  int number = 0;
  for (const SoundDeviceRecord& d : devices) {
    if (!d.hasIdentifier) continue;
    Printf("<Device %d>\r\n", ++number);
    Printf("Driver Name: %s\r\n", d.description.c_str());
    Printf("Driver File: %s\r\n", d.driverModule.c_str());
  }
  Printf("\r\n\r\n");
}

void SystemReport::WriteDisplay(bool direct3DSetting) {
  Mark(6);
  const DisplayFacts d = Provider().Display();
  if (d.fullScreen) {
    Printf("[ FullScreen Mode ]\r\nDisplay : ");
    if (!d.monitorName.empty()) Printf("%s\r\n          ", d.monitorName.c_str());
    Printf("%d x %d  %dbit\r\n", d.width, d.height, d.depth);
  } else {
    Printf("[ Window Mode ]\r\n");
    Printf("%d x %d  %dbit\r\n", d.width, d.height, d.depth);
  }
  // Present method 0 ends the section here, so none of the surface or 3D facts are written.
  if (d.presentMethod == 0) {
    Printf("< GDI >\r\n\r\n\r\n");
    return;
  }
  Printf("< DirectDraw >\r\n");
  Printf("Driver Name   : %s\r\n", d.driverName.c_str());
  Printf("Driver File   : %s\r\n", d.driverFile.c_str());
  Printf("Driver Version: %d.%d.%d.%d\r\n", d.driverVersion[0], d.driverVersion[1], d.driverVersion[2],
         d.driverVersion[3]);
  Printf("Mode          : %s", d.presentationMode.c_str());
  Printf("\r\nHAL StretchBlt: %s\r\n", FeatureMark(d.halStretch).c_str());
  if (d.videoMemoryKnown) {
    Printf("VideoMemory   : %.3f MB (free: %.3f MB)\r\n", VideoMegabytes(d.videoMemoryTotal),
           VideoMegabytes(d.videoMemoryFree));
  } else {
    Printf("VideoMemory   : Unknown\r\n");
  }
  Printf("Primary       : VRAM[%s]  Caps[0x%08x]\r\n", FeatureMark(d.primaryInVram).c_str(), d.primaryCaps);
  Printf("Secondary     : VRAM[%s]  Caps[0x%08x]\r\n", FeatureMark(d.secondaryInVram).c_str(), d.secondaryCaps);
  Printf("Pixel         : %dbit  Type[0x%04x]  RGB %d%d%d / %08x:%08x:%08x\r\n", d.pixelBits, d.pixelType, d.redBits,
         d.greenBits, d.blueBits, d.redMask, d.greenMask, d.blueMask);
  // The full 3D block needs both the setting and a 3D device. The screen-texture block is written
  // only when that block is not, and only for present method 2.
  if (direct3DSetting && d.direct3D) {
    Printf("< Direct3D >\r\n");
    Printf("Device : %s\r\n", d.deviceName.c_str());
    Printf("ZBuffer: %dbit\r\n", d.zBufferBits);
    Printf("\r\n<Support Texture>\r\n");
    // Walks the seven TextureFormatBit bits, from low to high, so the lines appear in that order.
    for (int bit = 0; bit < 7; ++bit) {
      if (d.textureFormats & (1 << bit)) Printf("%s", TextureFormatLine(bit));
    }
    Printf("\r\nMax Texture Stages: %d\r\n", int(d.maxTextureStages));
    Printf("Min Texture Size  : %d x %d\r\n", int(d.minTextureWidth), int(d.minTextureHeight));
    Printf("Max Texture Size  : %d x %d\r\n\r\n", int(d.maxTextureWidth), int(d.maxTextureHeight));
    Printf("DrawPrimitiveVertex: %s\r\n", FeatureMark(d.drawPrimitiveVertex).c_str());
    Printf("GouraudAlpha       : %s\r\n", FeatureMark(d.gouraudAlpha).c_str());
    Printf("AlphaTest          : %s\r\n", FeatureMark(d.alphaTest).c_str());
    Printf("ZBufferLessHSR     : %s\r\n", FeatureMark(d.zBufferLessHsr).c_str());
    Printf("\r\n<Caps>\r\n");
    Printf("TextureCaps  : 0x%08x\r\n", d.textureCaps);
    Printf("TextureOpCaps: 0x%08x\r\n", d.textureOpCaps);
    Printf("SrcBlendCaps : 0x%08x\r\n", d.srcBlendCaps);
    Printf("DestBlendCaps: 0x%08x\r\n", d.destBlendCaps);
    Printf("\r\n<Texture Limitation>\r\n");
    // Any value above 1 prints the squares-only line.
    switch (d.textureLimitation) {
      case 0: Printf("The square of 2\r\n"); break;
      case 1: Printf("No Limitation\r\n"); break;
      default: Printf("Only a square\r\n"); break;
    }
    Printf("\r\n\r\n");
  } else if (d.presentMethod == 2) {
    Printf("< Direct3D >\r\n");
    Printf("Texture       : %d x %d  Type[0x%04x]\r\n", d.textureWidth, d.textureHeight, d.textureType);
    Printf("DirectBlt     : %s\r\n", FeatureMark(d.directBlt).c_str());
  }
  Printf("\r\n\r\n");
}

void SystemReport::WriteDrives() {
  Mark(7);
  SystemInfoProvider& provider = Provider();
  Printf("[ Drive Info ]\r\n");
  // Read once before the loop; it is printed beside each fixed drive that holds the system folder.
  const std::string systemFolder = provider.Machine().systemFolder;
  for (const DriveFacts& d : provider.Drives()) {
    Printf(" [%s] ", d.root.c_str());
    switch (d.kind) {
      case platform::DriveKind::Removable: Printf("Removable Drive\r\n"); break;
      case platform::DriveKind::Network: Printf("Network Drive\r\n"); break;
      case platform::DriveKind::CdRom: Printf("CD/DVD-ROM Drive\r\n"); break;
      case platform::DriveKind::RamDisk: Printf("RAM-Disk Drive\r\n"); break;
      // Only fixed drives show space, and only when it is known.
      case platform::DriveKind::Fixed:
        if (!d.spaceKnown) {
          Printf("Unknown\r\n");
          break;
        }
        Printf("%s / ", GroupedMb(d.freeMb).c_str());
        Printf("%s MB", GroupedMb(d.totalMb).c_str());
        if (d.holdsSystemFolder) Printf(" (%s)", systemFolder.c_str());
        Printf("\r\n");
        break;
      default: Printf("Unknown\r\n"); break;
    }
  }
}

void SystemReport::WriteApplications() {
  Mark(8);
  Printf("\r\n\r\n[ Application ]\r\n");
  auto titles = Provider().WindowTitles();
  // When titles cannot be listed, only the heading is written; unlike the process section, no
  // error line is added.
  if (!titles) return;
  for (const std::string& title : *titles) {
    if (title.empty()) continue;
    // Empty titles are skipped, and the rest are cut by CutAtCharacter to a limit of 255.
    Printf("%s\r\n", CutAtCharacter(title, 255).c_str());
  }
}

void SystemReport::WriteProcesses(bool fullPaths) {
  Mark(9);
  Printf("\r\n\r\n[ Process ]\r\n");
  auto processes = Provider().Processes(fullPaths);
  // With no snapshot the section holds the single line "Error".
  if (!processes) {
    Printf("Error\r\n");
    return;
  }
  for (const std::string& name : *processes) Printf("%s\r\n", name.c_str());
}

// Closes the report with a second time stamp, in the same layout as the one written by WriteHead.
void SystemReport::WriteTail() {
  Mark(10);
  WriteStamp("\r\n< Initialize Done...  %04d/%02d/%02d  %02d:%02d:%02d >\r\n");
}

}  // namespace orrivel
