/*
 * Builds the machine facts held by SystemInfo from a provider, and writes the information dialog's
 * text from them. The constructor takes one full MachineFacts snapshot; ReadScreen, ReadFolders
 * and ReadRefreshRate each ask the provider for a fresh snapshot but copy only their own fields
 * into it, so the other facts keep their construction values. FillText refreshes the folders, then
 * pulls processor, display, input, monitor, drive and process facts from the provider on every
 * call and appends eleven sections of CP932 text with CR LF line ends. The NT-family flag is a
 * process-wide atomic kept apart from any SystemInfo object.
 */
#include "base/SystemInfo.h"

#include <atomic>
#include <utility>

#include "base/SoundDeviceList.h"
#include "base/SystemReport.h"
#include "base/SystemTextFormat.h"
#include "platform/SystemFacts.h"

namespace orrivel {
namespace {

// Whole megabytes of 1048576 bytes, truncated: 1572864 bytes gives 1.
int Mb(uint64_t bytes) { return int(bytes / 1048576); }

// Both helpers pass their label through Cp932Text so it lands in the same encoding as the rest of
// the text.
std::string OnOff(bool on) { return Cp932Text(on ? "有効" : "無効"); }
std::string Uses(bool on) { return Cp932Text(on ? "使用する" : "使用しない"); }

// Method 1 and 2 have their own names; 0 and any other value give the third name.
const char* PresentName(uint8_t method) {
  switch (method) {
    case 1: return "DirectDraw";
    case 2: return "Direct3D";
    default: return "GDI";
  }
}

}  // namespace

// With a null provider every later Provider() call looks up the current provider again, so one
// installed after construction serves the later reads.
SystemInfo::SystemInfo(SystemInfoProvider* provider) : provider_(provider) { facts_ = Provider().Machine(); }

// Resolved on each call rather than once, so a null provider_ follows SetSystemInfoProvider.
SystemInfoProvider& SystemInfo::Provider() { return provider_ ? *provider_ : CurrentSystemInfoProvider(); }

// Only the desktop size and depth are taken from the fresh snapshot; the rest of it is dropped.
void SystemInfo::ReadScreen() {
  MachineFacts fresh = Provider().Machine();
  facts_.screenWidth = fresh.screenWidth;
  facts_.screenHeight = fresh.screenHeight;
  facts_.screenDepth = fresh.screenDepth;
}

// The two path strings are moved out of the fresh snapshot; every other fact stays as it was.
void SystemInfo::ReadFolders() {
  MachineFacts fresh = Provider().Machine();
  facts_.programPath = std::move(fresh.programPath);
  facts_.baseFolder = std::move(fresh.baseFolder);
}

uint16_t SystemInfo::ReadRefreshRate() {
  uint16_t rate = Provider().Machine().screenRefresh;
  // A rate of 0 or 1 is stored as 0 (1 gives 0, 60 gives 60); FillText prints the Hz suffix only
  // for a non-zero stored rate.
  facts_.screenRefresh = rate >= 2 ? rate : 0;
  return facts_.screenRefresh;
}

// Static and stateless: facts_ is not touched.
bool SystemInfo::GetDiskSpace(const std::string& rootPath, uint64_t* freeBytes, uint64_t* totalBytes) {
  return platform::GetDiskSpace(rootPath, freeBytes, totalBytes);
}

void SystemInfo::FillText(std::string& text, bool measureClock, const AppInformation& info,
                          const InfoTextSettings& settings) {
  // The provider is resolved once so every section of one text comes from the same provider.
  SystemInfoProvider& provider = Provider();
  text.clear();
  // The clock is measured only when asked, before the rest of the text is built.
  const uint32_t clock = measureClock ? provider.CpuClockMhz() : 0;
  // The sound list is filled once; later calls reuse whatever it holds.
  if (SoundDevices().empty()) EnumSoundDevices();
  // The folders are refreshed before m is taken, so the base folder printed is the current one.
  ReadFolders();
  // A reference into facts_: the screen fields are whatever the constructor, ReadScreen or
  // ReadRefreshRate left.
  const MachineFacts& m = facts_;
  const ProcessorInfo& p = provider.Processor();
  // Display and input facts are copies taken once here, so the sections that use them describe one
  // moment.
  const DisplayFacts d = provider.Display();
  const InputFacts input = provider.Input();

  // 1. Version.
  text += FormatCp932("「%s」Version %s\r\n", info.title.c_str(),
                      SystemReport::VersionText(info.major, info.minor, info.revision).c_str());
  for (const std::string& line : info.lines) text += FormatCp932("%s\r\n", line.c_str());

  // 2. System.
  text += Cp932Text("\r\n------ システム ------\r\n");
  text += FormatCp932("OS              : %s (%s) %s\r\nDirectX         : ", m.osName.c_str(), m.osVersion.c_str(),
                      m.language.c_str());
  // The version is printed only when either word is non-zero. The first number is the low word of
  // the first word, which is printed again as the third field: words 0x00040009 and 0x00000904
  // give "9 (4.09.00.2308)".
  if (m.directXVersion[0] || m.directXVersion[1]) {
    text += FormatCp932("DirectX %d (%d.%02d.%02d.%04d)\r\n", int(m.directXVersion[0] & 0xFFFF),
                        int(m.directXVersion[0] >> 16), int(m.directXVersion[0] & 0xFFFF),
                        int(m.directXVersion[1] >> 16), int(m.directXVersion[1] & 0xFFFF));
  } else {
    text += "Unknown\r\n";
  }
  text += "CPU             : ";
  // With a brand string, the brand leads and the processor name follows in brackets.
  if (p.hasBrand) text += FormatCp932("%s [ %s ]\r\n", p.brand.c_str(), p.name.c_str());
  else text += FormatCp932("%s\r\n", p.name.c_str());
  text += FormatCp932("メモリ          : %dMB (%dMB 使用可能)\r\n", Mb(m.totalMemory), Mb(m.availableMemory));
  text += Cp932Text("ビデオメモリ    : ");
  if (d.videoMemoryKnown && d.videoFreeKnown) {
    // Used video memory is clamped to 0 when the free amount is not below the total.
    const uint64_t used = d.videoMemoryTotal > d.videoMemoryFree ? d.videoMemoryTotal - d.videoMemoryFree : 0;
    text += FormatCp932("%.3f MB (%.3fMB 使用中 / %.3fMB 使用可能)\r\n", VideoMegabytes(d.videoMemoryTotal),
                        VideoMegabytes(used), VideoMegabytes(d.videoMemoryFree));
  } else if (d.videoMemoryKnown) {
    text += FormatCp932("%.3f MB\r\n", VideoMegabytes(d.videoMemoryTotal));
  } else {
    text += "Unknown\r\n";
  }
  // The same clamp for the page file: 2048 MB total and 512 MB available give 1536 MB used.
  const uint64_t pageUsed = m.pageFileTotal > m.pageFileAvailable ? m.pageFileTotal - m.pageFileAvailable : 0;
  text += FormatCp932("ページファイル  : %dMB 使用中 / %dMB 使用可能\r\n", Mb(pageUsed), Mb(m.pageFileAvailable));
  text += FormatCp932("ディスプレイ    : %dx%d %dbit", m.screenWidth, m.screenHeight, m.screenDepth);
  // The refresh rate appears only when non-zero (see ReadRefreshRate).
  if (m.screenRefresh) text += FormatCp932(" %dHz", m.screenRefresh);
  text += "\r\n";
  text += FormatCp932("画面更新方法    : %s\r\n", PresentName(d.presentMethod));
  text += FormatCp932("実行ファイル    : %s\r\n作業フォルダ    : ", m.programPath.c_str());
  // The base folder is appended as it stands; ShownPath already made it CP932.
  text += m.baseFolder;
  text += FormatCp932("\r\n高分解能タイマー: %s\r\nフレームスキップ: %s\r\n\r\n", Uses(settings.highResolutionTimer).c_str(),
                      Uses(settings.frameSkip).c_str());

  // 3. Screen mode.
  if (d.fullScreen) {
    // In full screen the monitor name, when known, takes its own line and the padding puts the
    // mode under it.
    text += Cp932Text("------ フルスクリーンモード ------\r\nディスプレイ      : ");
    if (!d.monitorName.empty()) text += FormatCp932("%s\r\n                    ", d.monitorName.c_str());
    text += FormatCp932("%dx%d %dbit\r\n", d.width, d.height, d.depth);
  } else {
    text += Cp932Text("------ ウィンドウモード ------\r\n");
    text += Cp932Text("ディスプレイ    : ");
    // Window mode lists every monitor from the provider; an empty list falls back to the desktop
    // mode in facts_.
    const std::vector<MonitorRecord> monitors = provider.Monitors();
    if (monitors.empty()) {
      text += FormatCp932("%dx%d %dbit", m.screenWidth, m.screenHeight, m.screenDepth);
      if (m.screenRefresh) text += FormatCp932(" %dHz", m.screenRefresh);
    }
    for (size_t i = 0; i < monitors.size(); ++i) {
      const MonitorRecord& r = monitors[i];
      // Each monitor after the first starts a new line indented under the first value.
      if (i) text += "\r\n                  ";
      text += FormatCp932("%dx%d %dbit", r.bounds.Width(), r.bounds.Height(), r.depth);
      if (r.refresh) text += FormatCp932(" %dHz", r.refresh);
      if (r.isPrimary) text += " (Primary)";
    }
    text += "\r\n";
  }

  // 4-5. Surfaces and 3D.
  if (d.presentMethod == 0) {
    // Method 0 prints a single line and none of the surface details below.
    text += Cp932Text("GDI描画\r\n\r\n");
  } else {
    text += "< DirectDraw >\r\n";
    text += Cp932Text("ビデオカード      : ") + d.driverName;
    text += Cp932Text("\r\nドライバファイル  : ") + d.driverFile;
    text += FormatCp932("\r\nドライバ Version  : %d.%d.%d.%d\r\n動作モード        : ", d.driverVersion[0],
                        d.driverVersion[1], d.driverVersion[2], d.driverVersion[3]);
    text += d.presentationMode;
    text += FormatCp932("\r\nハードウェア拡縮  : %s\r\n", OnOff(d.halStretch).c_str());
    // Each buffer's location picks one of these two labels.
    const std::string vram = "VRAM";
    const std::string system = Cp932Text("システムメモリ");
    text += FormatCp932("プライマリバッファ: %s / Caps[0x%08x]\r\n", (d.primaryInVram ? vram : system).c_str(),
                        d.primaryCaps);
    text += FormatCp932("バックバッファ    : %s / Caps[0x%08x]\r\n", (d.secondaryInVram ? vram : system).c_str(),
                        d.secondaryCaps);
    text += FormatCp932("ピクセル情報      : %dbit Type[0x%04x] RGB%d%d%d/%08x:%08x:%08x\r\n", d.pixelBits,
                        d.pixelType, d.redBits, d.greenBits, d.blueBits, d.redMask, d.greenMask, d.blueMask);
    text += FormatCp932("VSync待ち描画     : %s\r\n", Uses(d.vsync).c_str());
    text += FormatCp932("DirectDraw Flip   : %s\r\n", Uses(d.flip).c_str());
    // The capability block depends only on direct3D, apart from the method-2 block that follows.
    if (d.direct3D) {
      text += FormatCp932("------ Direct3D ------\r\n動作モード            : %s\r\n", d.direct3DMode.c_str());
      text += FormatCp932(
          "αブレンディング      : %s\r\nグーローαブレンド    : %s\r\nαテスト              : %s\r\n"
          "隠れサーフェスの除去  : %s\r\n",
          OnOff(d.alphaBlending).c_str(), OnOff(d.gouraudAlpha).c_str(), OnOff(d.alphaTest).c_str(),
          OnOff(d.zBufferLessHsr).c_str());
      text += FormatCp932(
          "最大テクスチャステージ: %d\r\n最小テクスチャサイズ  : %d x %d\r\n最大テクスチャサイズ  : %d x %d\r\n",
          int(d.maxTextureStages), int(d.minTextureWidth), int(d.minTextureHeight), int(d.maxTextureWidth),
          int(d.maxTextureHeight));
      text += FormatCp932("テクスチャ能力        : 0x%08x\r\n", d.textureCaps);
      text += FormatCp932("テクスチャ演算能力    : 0x%08x\r\n", d.textureOpCaps);
      text += FormatCp932("ソースブレンド能力    : 0x%08x\r\n", d.srcBlendCaps);
      text += FormatCp932("デストブレンド能力    : 0x%08x\r\n", d.destBlendCaps);
      text += Cp932Text("テクスチャサイズ制限  : ");
      // Values 0 and 1 have their own label; any other value gives the third.
      switch (d.textureLimitation) {
        case 0: text += Cp932Text("幅と高さは2の二乗"); break;
        case 1: text += Cp932Text("特定条件下で制限なし"); break;
        default: text += Cp932Text("正方形のみ"); break;
      }
      text += Cp932Text("\r\n<サポートテクスチャフォーマット>\r\n");
      static const char* const kFormats[] = {
          "  16bpp   RGB    5,5,5\r\n", "  16bpp   RGB    5,6,5\r\n", "  16bpp  ARGB  1,5,5,5\r\n",
          "  16bpp  ARGB  4,4,4,4\r\n", "  24bpp   RGB    8,8,8\r\n", "  32bpp   RGB    8,8,8\r\n",
          "  32bpp  ARGB  8,8,8,8\r\n",
      };
      // Bits 0 to 6 each select one format line, in table order; higher bits are ignored. A mask
      // of 0x05 lists the first and third lines.
      for (int bit = 0; bit < 7; ++bit) {
        if (d.textureFormats & (1 << bit)) text += kFormats[bit];
      }
    }
    // Method 2 adds the screen texture's size, type and direct-transfer setting.
    if (d.presentMethod == 2) {
      text += "< Direct3D >\r\n";
      text += FormatCp932("テクスチャ        : %dx%d Type[0x%04x]\r\n", d.textureWidth, d.textureHeight,
                          d.textureType);
      text += FormatCp932("テクスチャ直接転送: %s\r\n", Uses(d.directBlt).c_str());
    }
  }

  // 6. Processor.
  text += Cp932Text("------ CPU ------\r\nCPU情報    : ");
  if (p.hasBrand) text += FormatCp932("%s [ %s ]\r\n", p.brand.c_str(), p.name.c_str());
  else text += FormatCp932("%s\r\n", p.name.c_str());
  text += FormatCp932("             Vender %s / Type %d / Family %d / Model %d / Stepping %d\r\n", p.vendor.c_str(),
                      p.type, p.family, p.model, p.stepping);
  // The processor count comes from the construction snapshot, not a fresh read.
  text += FormatCp932("CPUクロック: %s (%d CPU)\r\nキャッシュ : ", ClockText(clock).c_str(), int(m.processorCount));
  text += CacheText(p);
  text += FormatCp932(
      "\r\n拡張機能   : FPU %s / TSC %s / CMOV %s\r\n             MMX %s / SSE %s / SSE2 %s / SSE3 %s\r\n"
      "             MMX+ %s / 3DNow! %s / 3DNow!+ %s / HTT %s\r\n\r\n",
      FeatureMark(p.fpu).c_str(), FeatureMark(p.tsc).c_str(), FeatureMark(p.cmov).c_str(), FeatureMark(p.mmx).c_str(),
      FeatureMark(p.sse).c_str(), FeatureMark(p.sse2).c_str(), FeatureMark(p.sse3).c_str(),
      FeatureMark(p.mmxPlus).c_str(), FeatureMark(p.amd3dNow).c_str(), FeatureMark(p.amd3dNowPlus).c_str(),
      FeatureMark(p.htt).c_str());

  // 7. Sound.
  text += "----- DirectSound -----\r\n";
  text += FormatCp932("DirectSound状態 : %s\r\n", OnOff(settings.soundActive).c_str());
  int soundCount = 0;
  std::string firstSound;
  for (const SoundDeviceRecord& s : SoundDevices()) {
    // Only devices with an identifier are counted and printed; the first one's description is kept
    // for the device summary.
    if (!s.hasIdentifier) continue;
    if (soundCount++ == 0) firstSound = s.description;
    text += FormatCp932("サウンドカード  : %s\r\nドライバファイル: %s\r\n", s.description.c_str(),
                        s.driverModule.c_str());
  }
  // A note for more than one usable device; a single line of its own when there is none.
  if (soundCount > 1) text += Cp932Text("※複数のサウンドデバイスが接続されています。\r\n");
  if (soundCount == 0) text += Cp932Text("利用できません\r\n");

  // 8. Input.
  text += Cp932Text("\r\n----- 入力デバイス -----\r\n入力検知方式    : ");
  // Method 0 adds the keyboard key count and the mouse axis and button counts; other methods print
  // only their name.
  switch (input.method) {
    case 0:
      text += FormatCp932("DirectInput\r\nキーボード      : %d キー\r\n", int(input.keyboardKeys));
      text += FormatCp932("マウス          : %d 軸 / %d ボタン\r\n", int(input.mouseAxes), int(input.mouseButtons));
      break;
    case 1: text += "Windows API\r\n"; break;
    default: text += "Window Message\r\n"; break;
  }
  // Stays the unknown label unless the input facts carry a joystick (InputFactsOf reads joystick 0
  // only).
  std::string joystick = Cp932Text("不明");
  if (input.joystick) {
    const JoystickFacts& j = *input.joystick;
    joystick = FormatCp932("No.%d / %s / %d 軸 / %d ボタン", int(j.number), j.name.c_str(), int(j.axes),
                           int(j.buttons));
  }
  text += FormatCp932("ジョイスティック: %s\r\n\r\n----- ドライブ情報 -----\r\n", joystick.c_str());

  // 9. Drives.
  for (const DriveFacts& drive : provider.Drives()) {
    text += FormatCp932(" [%s] ", drive.root.c_str());
    switch (drive.kind) {
      case platform::DriveKind::Removable: text += Cp932Text("リムーバブルドライブ"); break;
      case platform::DriveKind::Network: text += Cp932Text("ネットワークドライブ"); break;
      case platform::DriveKind::CdRom: text += Cp932Text("CD/DVD-ROM ドライブ"); break;
      case platform::DriveKind::RamDisk: text += Cp932Text("RAM-DISK ドライブ"); break;
      // A fixed drive shows its space and, when it holds the system folder, that folder; without
      // known space, or for any unlisted kind, the unknown label is shown.
      case platform::DriveKind::Fixed:
        if (!drive.spaceKnown) {
          text += Cp932Text("不明");
          break;
        }
        text += DriveSpaceText(drive.freeMb, drive.totalMb);
        if (drive.holdsSystemFolder) text += FormatCp932(" (%s)", m.systemFolder.c_str());
        break;
      default: text += Cp932Text("不明"); break;
    }
    text += "\r\n";
  }

  // 10. Processes.
  text += Cp932Text("\r\n----- プロセス -----\r\n");
  // Names without full paths; a failed listing prints one failure line instead.
  if (auto processes = provider.Processes(false)) {
    for (const std::string& name : *processes) text += name + "\r\n";
  } else {
    text += Cp932Text("スナップショットの作成に失敗\r\n");
  }

  // 11. Device summary.
  text += Cp932Text("------ デバイス ------");
  // An empty driver or sound name is printed as the unknown label.
  text += Cp932Text("\r\nビデオカード    : ") + (d.driverName.empty() ? Cp932Text("不明") : d.driverName);
  text += Cp932Text("\r\nサウンドカード  : ") + (firstSound.empty() ? Cp932Text("不明") : firstSound);
  text += "\r\nDirectDraw      : ";
  // When the device was not initialised the three drawing lines are replaced by one line.
  if (d.initialised) {
    text += FormatCp932("%s\r\n", OnOff(d.presentMethod != 0).c_str());
    // Reported on when either the 3D capabilities were filled or the method is 2.
    text += FormatCp932("Direct3D        : %s\r\n", OnOff(d.direct3D || d.presentMethod == 2).c_str());
    text += FormatCp932("VSync待ち描画   : %s\r\n", Uses(d.vsync).c_str());
    text += FormatCp932("DirectDraw Flip : %s\r\n", Uses(d.flip).c_str());
  } else {
    text += Cp932Text("未初期化\r\n");
  }
  text += FormatCp932("DirectSound     : %s\r\n", OnOff(settings.soundActive).c_str());
  text += FormatCp932("DirectInput     : %s\r\n", OnOff(input.method == 0).c_str());
  text += FormatCp932("ジョイスティック: %s\r\n", OnOff(input.joystick.has_value()).c_str());
  text += FormatCp932("MMX命令         : %s\r\n", Uses(p.mmx).c_str());
  text += FormatCp932("SSE命令         : %s\r\n", Uses(p.sse).c_str());
}

namespace {
// Atomic so start-up can set it on one thread while other threads read it.
std::atomic<bool> g_ntFamily{false};
}  // namespace

void SetNtFamilyFlag(bool ntFamily) { g_ntFamily = ntFamily; }

bool NtFamilyFlag() { return g_ntFamily; }

}  // namespace orrivel
