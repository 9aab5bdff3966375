/*
 * Builds and caches the description of the machine's display adapters, each a driver with a
 * desktop mode, a mode list and rendering devices. CurrentDisplayMachine builds it once, under a
 * mutex, from the back end's monitors and, where a mode switch exists, each monitor's own mode
 * lists. SetDisplayMachine replaces or clears the cached copy, and clearing makes the next call
 * rebuild. The primary driver always comes first; with two or more monitors, one further driver
 * per monitor follows. FindMachineDriver looks drivers up by id, and the Fake builders return
 * fixed machines of one or two drivers.
 */
#include "platform/DisplayMachine.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/Backend.h"
#include "platform/DisplayModeSwitch.h"

namespace orrivel::platform {

bool Guid::IsNull() const {
  // True when every byte is zero; FindMachineDriver treats such an id, like a null pointer, as a
  // request for the driver with a null id.
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// a, b and c are stored low byte first and d high byte first; e.g. a = 0x11223344 fills bytes 0 to
// 3 with 44 33 22 11.
Guid MakeGuid(uint32_t a, uint16_t b, uint16_t c, uint64_t d) {
  Guid g;
  for (int i = 0; i < 4; ++i) g.bytes[i] = uint8_t(a >> (8 * i));
  for (int i = 0; i < 2; ++i) g.bytes[4 + i] = uint8_t(b >> (8 * i));
  for (int i = 0; i < 2; ++i) g.bytes[6 + i] = uint8_t(c >> (8 * i));
  for (int i = 0; i < 8; ++i) g.bytes[8 + i] = uint8_t(d >> (56 - 8 * i));
  return g;
}

// Our own identifiers; only their distinctness matters.
const Guid kDeviceTnlHal = MakeGuid(0x4F524931, 0x0001, 0x0D3D, 0x5452414E534C4954ull);
const Guid kDeviceHal = MakeGuid(0x4F524931, 0x0002, 0x0D3D, 0x48415244574152ull);
const Guid kDeviceSoftware = MakeGuid(0x4F524931, 0x0003, 0x0D3D, 0x534F4654574152ull);
const Guid kDeviceReference = MakeGuid(0x4F524931, 0x0004, 0x0D3D, 0x5245464552454eull);

// Maps a bit depth to its flag; any other depth, such as 15 or 0, gives 0.
uint32_t DepthFlagForBits(uint32_t bits) {
  switch (bits) {
    case 8:
      return kDepthFlag8;
    case 16:
      return kDepthFlag16;
    case 24:
      return kDepthFlag24;
    case 32:
      return kDepthFlag32;
    default:
      return 0;
  }
}

namespace {

// Function-local statics are built on first use, whatever the order of static initialisation; this
// mutex guards the machine below.
std::mutex& MachineMutex() {
  static std::mutex m;
  return m;
}
std::unique_ptr<DisplayMachine>& InstalledMachine() {
  // Empty until CurrentDisplayMachine builds it or SetDisplayMachine installs a copy.
  static std::unique_ptr<DisplayMachine> machine;
  return machine;
}

// Every texture layout the software rasteriser samples.
std::vector<SurfacePixelFormat> AllTextureFormats() {
  return {DescribeSurfaceFormat(SurfaceFormat::X1R5G5B5), DescribeSurfaceFormat(SurfaceFormat::R5G6B5),
          DescribeSurfaceFormat(SurfaceFormat::X8R8G8B8), DescribeSurfaceFormat(SurfaceFormat::A1R5G5B5),
          DescribeSurfaceFormat(SurfaceFormat::A4R4G4B4), DescribeSurfaceFormat(SurfaceFormat::A8R8G8B8)};
}

MachineDevice MakeDevice(const Guid& id, const char* name, bool hardware) {
  MachineDevice d;
  d.id = id;
  d.name = name;
  d.hardware = hardware;
  // Only hardware devices get the rasterization cap; every device shares the same texture formats
  // and depth-buffer depths.
  if (hardware) d.caps.devCaps |= kDevCapsHwRasterization;
  d.caps.textureFormats = AllTextureFormats();
  d.caps.zBufferDepths = {16, 24, 32};
  return d;
}

// The id is left as default-constructed; BuildMachineFromMonitors then replaces these table modes
// with the monitor's own.
MachineDriver PrimaryDriver(const DisplayMode& desktop, bool with60Hz) {
  MachineDriver d;
  d.description = "Primary Display Driver";
  d.name = "display";
  d.desktop = desktop;
  d.modes = StandardModes(desktop, with60Hz);
  d.devices = StandardDevices(true);
  return d;
}

}  // namespace

std::vector<MachineDevice> StandardDevices(bool tnl) {
  std::vector<MachineDevice> devices;
  devices.push_back(MakeDevice(kDeviceReference, "Reference Rasterizer", false));
  devices.push_back(MakeDevice(kDeviceSoftware, "Software Rasterizer", false));
  devices.push_back(MakeDevice(kDeviceHal, "Hardware Accelerated Device", true));
  // Order: reference, software, HAL, then the T&L device when requested.
  if (tnl) devices.push_back(MakeDevice(kDeviceTnlHal, "Hardware T&L Device", true));
  return devices;
}

namespace {

// The list with the desktop's own mode in it.
std::vector<DisplayMode> WithDesktopMode(std::vector<DisplayMode> modes, const DisplayMode& desktop) {
  // All four fields must match; a 1920x1080x32 desktop at 144 Hz counts as missing and is
  // appended.
  const bool listed = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
    return m.width == desktop.width && m.height == desktop.height && m.depth == desktop.depth &&
           m.refresh == desktop.refresh;
  });
  // A desktop with zero width, height or depth is never added.
  if (!listed && desktop.width > 0 && desktop.height > 0 && desktop.depth != 0) modes.push_back(desktop);
  return modes;
}

// The monitor's own modes where its display lists them, else the table
// (the headless back end, whose display has no list). A real display's
// list stays as it is: a game whose size the display does not offer finds
// no mode of its width there and is shown scaled on the desktop's mode,
// never on some other mode the display would be switched to.
std::vector<DisplayMode> ModesOf(const std::vector<std::vector<DisplayMode>>& offered, size_t monitor,
                                 const DisplayMode& desktop, bool with60Hz) {
  // An index past the lists, or an empty list, falls back to the table.
  if (monitor >= offered.size() || offered[monitor].empty()) return StandardModes(desktop, with60Hz);
  return WithDesktopMode(offered[monitor], desktop);
}

size_t PrimaryMonitor(const std::vector<MonitorDesc>& monitors) {
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].isPrimary) return i;
  }
  // With no monitor flagged primary, or no monitors at all, index 0 is used.
  return 0;
}

}  // namespace

std::vector<DisplayMode> StandardModes(const DisplayMode& desktop, bool with60Hz) {
  static const int32_t kSizes[][2] = {{640, 480},  {800, 600},   {1024, 768}, {1280, 720},
                                      {1280, 800}, {1280, 1024}, {1920, 1080}};
  // One refresh for every table mode. The 7 sizes times 2 depths give 14 modes, plus the desktop's
  // when it is not among them.
  const uint16_t refresh = with60Hz ? 60 : 75;
  std::vector<DisplayMode> modes;
  for (const auto& s : kSizes) {
    for (uint8_t depth : {uint8_t(16), uint8_t(32)}) modes.push_back({s[0], s[1], depth, refresh});
  }
  return WithDesktopMode(std::move(modes), desktop);
}

DisplayMachine BuildMachineFromMonitors(const std::vector<MonitorDesc>& monitors, const DisplayMode& desktop,
                                        const std::vector<std::vector<DisplayMode>>& offered) {
  DisplayMachine machine;
  // An unknown refresh (0) counts as 60 Hz.
  const bool with60Hz = desktop.refresh == 60 || desktop.refresh == 0;
  machine.drivers.push_back(PrimaryDriver(desktop, with60Hz));
  machine.drivers.back().modes = ModesOf(offered, PrimaryMonitor(monitors), desktop, with60Hz);
  // With one monitor or none, only the primary driver exists.
  if (monitors.size() < 2) return machine;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const MonitorDesc& m = monitors[i];
    MachineDriver d;
    // The monitor's position makes each driver's id distinct.
    d.id = MakeGuid(0x4F524932, uint16_t(i + 1), 0x0DDD, 0x4D4F4E49544F52ull);
    d.description = m.description.empty() ? m.deviceName : m.description;
    d.name = m.deviceName;
    d.monitor = uint32_t(i + 1);  // handles are list positions + 1
    // Size comes from the monitor's bounds; an unknown depth (0) becomes 32.
    const DisplayMode own{m.bounds.Width(), m.bounds.Height(), m.depth ? m.depth : uint8_t(32), m.refresh};
    d.desktop = own;
    d.modes = ModesOf(offered, i, own, m.refresh == 60 || m.refresh == 0);
    d.devices = StandardDevices(true);
    machine.drivers.push_back(std::move(d));
  }
  return machine;
}

const DisplayMachine& CurrentDisplayMachine() {
  std::lock_guard<std::mutex> lock(MachineMutex());
  auto& installed = InstalledMachine();
  if (!installed) {
    Backend& backend = CurrentBackend();
    std::vector<MonitorDesc> monitors;
    // A failed enumeration leaves no monitors, so the machine holds only the primary driver.
    if (!backend.EnumerateMonitors(monitors)) monitors.clear();
    // The display's own lists where it can change modes; the table stands
    // in for the others (the headless back end).
    std::vector<std::vector<DisplayMode>> offered;
    if (DisplayModeSwitch* modeSwitch = CurrentDisplayModeSwitch()) {
      // Queries at least one monitor, so the primary index 0 has a list even when none were
      // enumerated.
      for (size_t i = 0; i < std::max<size_t>(monitors.size(), 1); ++i) offered.push_back(modeSwitch->MonitorModes(i));
    }
    // Built once; later calls return this copy until SetDisplayMachine changes it.
    installed = std::make_unique<DisplayMachine>(BuildMachineFromMonitors(monitors, backend.DesktopMode(), offered));
  }
  // The reference is to the cached object, which SetDisplayMachine destroys, so callers must not
  // keep it across that call.
  return *installed;
}

void SetDisplayMachine(const DisplayMachine* machine) {
  std::lock_guard<std::mutex> lock(MachineMutex());
  // Stores a copy, so the caller's machine need not outlive the call; null clears the cache and
  // forces a rebuild.
  InstalledMachine() = machine ? std::make_unique<DisplayMachine>(*machine) : nullptr;
}

const MachineDriver* FindMachineDriver(const Guid* id) {
  const DisplayMachine& machine = CurrentDisplayMachine();
  for (const MachineDriver& d : machine.drivers) {
    // Parses as (null pointer or null id) ? null-id driver : exact match; the first match in
    // driver order wins.
    if (id == nullptr || id->IsNull() ? d.id.IsNull() : d.id == *id) return &d;
  }
  return nullptr;
}

DisplayMachine FakeSingleDisplayMachine(bool with60Hz) {
  DisplayMachine machine;
  // A 1280x800x32 desktop, with the refresh following with60Hz.
  machine.drivers.push_back(PrimaryDriver({1280, 800, 32, uint16_t(with60Hz ? 60 : 75)}, with60Hz));
  return machine;
}

DisplayMachine FakeNoHardwareMachine() {
  DisplayMachine machine;
  MachineDriver d = PrimaryDriver({1024, 768, 32, 60}, true);
  d.caps |= kDriverCapsNoHardware;
  // Both memory figures are forced to zero alongside the no-hardware cap.
  d.totalVideoMemory = d.freeVideoMemory = 0;
  d.devices = {MakeDevice(kDeviceReference, "Reference Rasterizer", false),
               MakeDevice(kDeviceSoftware, "Software Rasterizer", false)};
  machine.drivers.push_back(std::move(d));
  return machine;
}

DisplayMachine FakeSecondaryAdapterMachine() {
  DisplayMachine machine;
  // The primary display's adapter has no 3-D hardware of its own.
  MachineDriver primary = PrimaryDriver({1024, 768, 16, 60}, true);
  // Only the software devices are listed, so hardware rendering must come from the second driver.
  primary.devices = {MakeDevice(kDeviceReference, "Reference Rasterizer", false),
                     MakeDevice(kDeviceSoftware, "Software Rasterizer", false)};
  machine.drivers.push_back(std::move(primary));
  // A full-screen-only accelerator beside it.
  MachineDriver add;
  add.id = MakeGuid(0x4F524933, 0x0001, 0x0ADD, 0x414444454E44554dull);
  add.description = "Add-on 3D Accelerator";
  add.name = "addon3d";
  // Clears caps2 explicitly, unlike the primary driver.
  add.caps2 = 0;
  add.desktop = {640, 480, 16, 60};
  add.modes = StandardModes(add.desktop, true);
  // A single hardware device; neither software device is listed.
  add.devices = {MakeDevice(kDeviceHal, "Add-on HAL", true)};
  machine.drivers.push_back(std::move(add));
  return machine;
}

}  // namespace orrivel::platform
