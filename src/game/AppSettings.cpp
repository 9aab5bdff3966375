/*
 * Reads and writes the game's settings files, each a little-endian byte layout: a system file, an
 * info file (version and strings), USER.CFG, an app config block and an "IFG1" setup file. An
 * AppSettings starts from built-in default blocks, the Read functions lay file bytes over them,
 * and the Encode functions write the same layouts back. The IsWhole checks are stricter than the
 * readers, which tolerate short or oversized blocks. LoadIntoApplication then spreads the blocks
 * over Application fields, and StoreFromApplication writes back only the user and window blocks,
 * the parts a player can change.
 */
#include "game/AppSettings.h"

#include <algorithm>
#include <cstring>

#include "base/Application.h"
#include "platform/Messages.h"
#include "resource/ByteCursor.h"

namespace orrivel {

namespace {

// Fixed values ReadSystemFile puts into every loaded system block, whatever the file held.
constexpr uint32_t kForcedWindowStyle = 0x00CB0000u;
constexpr uint16_t kIconId = 103;
constexpr uint16_t kMenuId = 101;
constexpr uint16_t kAcceleratorId = 102;

// Little-endian: bytes 0x34, 0x12 at offset give 0x1234. Callers keep offset + 1 inside the block.
uint16_t BlockU16(std::span<const uint8_t> block, size_t offset) {
  return uint16_t(block[offset] | block[offset + 1] << 8);
}

void SetBlockU16(std::span<uint8_t> block, size_t offset, uint16_t value) {
  block[offset] = uint8_t(value);
  block[offset + 1] = uint8_t(value >> 8);
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// Writes a USER.CFG block as its 16-bit size followed by all N bytes, the layout ReadSizedBlock
// reads back.
template <size_t N>
void PutBlock(std::vector<uint8_t>& out, const std::array<uint8_t, N>& block) {
  PutU16(out, uint16_t(N));
  out.insert(out.end(), block.begin(), block.end());
}

// One sized block of USER.CFG: the size found in the file, never more
// than the block; what a larger size holds beyond the block is skipped.
template <size_t N>
bool ReadSizedBlock(ByteCursor& cursor, std::array<uint8_t, N>& block) {
  uint16_t size = 0;
  if (!cursor.ReadU16(&size) || size > cursor.Remaining()) return false;
  const size_t copied = std::min<size_t>(size, N);
  cursor.ReadBytes(block.data(), copied);
  // A block shorter than N leaves the bytes past its size as they were: a 20-byte user block over
  // a 24-byte array keeps bytes 20 to 23 at their defaults or current values.
  cursor.Skip(size - copied);
  return true;
}

// The bytes up to the first zero (a string without one is taken whole).
std::string TextBefore0(const uint8_t* bytes, size_t count) {
  const uint8_t* end = std::find(bytes, bytes + count, uint8_t(0));
  return std::string(reinterpret_cast<const char*>(bytes), size_t(end - bytes));
}

}  // namespace

uint32_t BlockU32(std::span<const uint8_t> block, size_t offset) {
  return uint32_t(block[offset]) | uint32_t(block[offset + 1]) << 8 | uint32_t(block[offset + 2]) << 16 |
         uint32_t(block[offset + 3]) << 24;
}

void SetBlockU32(std::span<uint8_t> block, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) block[offset + i] = uint8_t(value >> (8 * i));
}

// Offsets 0 and 2 hold the game width and height, 4 the window style, and 18 to 22 single-byte
// settings, as LoadIntoApplication reads them.
AppSettings::SystemBlock DefaultSystemBlock() {
  AppSettings::SystemBlock block{};
  SetBlockU16(block, 0, 640);
  SetBlockU16(block, 2, 480);
  SetBlockU32(block, 4, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX);
  block[18] = 1;  // one running copy
  block[19] = 2;  // window and full screen
  block[20] = 0;
  block[21] = 1;  // save folder under the game folder
  block[22] = 1;
  return block;
}

AppSettings::UserBlock DefaultUserBlock() {
  AppSettings::UserBlock block{};
  for (size_t i : {1, 2, 3, 4, 5, 9, 10, 13, 17, 18, 20, 22, 23}) block[i] = 1;
  block[16] = 2;
  block[21] = 2;
  return block;
}

AppSettings::WindowBlock DefaultWindowBlock() {
  AppSettings::WindowBlock block{};
  block[1] = 3;
  // Both saved window coordinates load as int32 -1.
  SetBlockU32(block, 2, 0xFFFFFFFFu);
  SetBlockU32(block, 6, 0xFFFFFFFFu);
  block[10] = 1;
  return block;
}

AppSettings::BootBlock DefaultBootBlock() {
  AppSettings::BootBlock block{};
  for (size_t i : {1, 2, 4, 6, 7, 8, 9, 13, 14, 16}) block[i] = 1;
  SetBlockU16(block, 11, 512);
  return block;
}

// Every offset not set here stays zero.
AppSettings::AppConfigBlock DefaultAppConfigBlock() {
  AppSettings::AppConfigBlock block{};
  for (size_t i : {0, 4, 5, 7, 8, 9, 11, 13, 15, 16, 26, 30, 68, 73, 80, 82, 83, 84, 85, 86, 109, 130, 149, 153,
                   155, 159, 162, 163, 166, 167, 172, 173, 179, 181, 182, 183, 190, 191})
    block[i] = 1;
  SetBlockU32(block, 20, 750);
  block[25] = block[27] = 30;
  block[29] = 150;
  SetBlockU32(block, 32, 1000);
  // "ＭＳ ゴシック" in CP932, zero-terminated in its 32 bytes.
  static constexpr uint8_t kFace[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E};
  std::memcpy(block.data() + 36, kFace, sizeof kFace);
  block[70] = 2;
  block[74] = 255;
  SetBlockU32(block, 76, 0x00106EA8u);
  SetBlockU32(block, 88, 256);
  SetBlockU32(block, 92, 150);
  SetBlockU32(block, 96, 160);
  SetBlockU32(block, 100, 170);
  SetBlockU32(block, 104, 256);
  block[113] = 65;
  // The keyboard keys of the actions 4 to 19 (scan codes).
  static constexpr uint8_t kKeys[16] = {44, 45, 30, 65, 66, 67, 68, 57, 50, 46, 210, 31, 14, 20, 201, 209};
  std::memcpy(block.data() + 114, kKeys, sizeof kKeys);
  SetBlockU32(block, 168, 256);
  block[174] = 2;
  block[178] = 5;
  block[192] = 5;
  return block;
}

// Each block starts from its default, so a reader that copies fewer bytes than a block holds
// leaves the rest at these values.
AppSettings::AppSettings()
    : system(DefaultSystemBlock()),
      user(DefaultUserBlock()),
      window(DefaultWindowBlock()),
      boot(DefaultBootBlock()),
      appConfig(DefaultAppConfigBlock()) {}

// A present info[4], even an empty one, wins. Otherwise the first info string (empty when absent)
// gets " SaveData" appended, e.g. "Game" gives "Game SaveData".
std::string AppSettings::SaveFolderName() const {
  if (info[4]) return *info[4];
  return info[0].value_or("") + " SaveData";
}

// Returns 0 on success and 1 when the count header is missing or larger than the bytes after it.
// Extra counted bytes beyond the block are ignored, and nothing is written to the block on
// failure.
int ReadSystemFile(std::span<const uint8_t> file, AppSettings::SystemBlock& block) {
  ByteCursor cursor(file.data(), file.size());
  uint16_t count = 0;
  if (!cursor.ReadU16(&count) || count > cursor.Remaining()) return 1;
  cursor.ReadBytes(block.data(), std::min<size_t>(count, block.size()));
  // The style, icon, menu and accelerator fields are forced after the copy, so a file can only
  // choose whether a menu or accelerator is used (non-zero), not which id.
  SetBlockU32(block, 4, kForcedWindowStyle);
  SetBlockU16(block, 12, kIconId);
  if (BlockU16(block, 14) != 0) SetBlockU16(block, 14, kMenuId);
  if (BlockU16(block, 16) != 0) SetBlockU16(block, 16, kAcceleratorId);
  return 0;
}

// Returns 2 on any short read. Version and strings are built locally and stored only at the end,
// so a failed read leaves both outputs unchanged.
int ReadInfoFile(std::span<const uint8_t> file, std::array<uint8_t, 3>& version, AppSettings::InfoStrings& info) {
  ByteCursor cursor(file.data(), file.size());
  std::array<uint8_t, 3> readVersion{};
  if (!cursor.ReadBytes(readVersion.data(), readVersion.size())) return 2;
  AppSettings::InfoStrings strings;
  for (size_t i = 0; i < strings.size(); ++i) {
    uint8_t length = 0;
    if (!cursor.ReadU8(&length) || length > cursor.Remaining()) return 2;
    // The length byte counts the terminating zero the encoder writes, and TextBefore0 drops it. A
    // zero length gives an empty string for the first four entries but leaves later ones absent.
    if (length != 0) strings[i] = TextBefore0(cursor.Here(), length);
    else if (i < 4) strings[i] = std::string();
    cursor.Skip(length);
  }
  version = readVersion;
  info = std::move(strings);
  return 0;
}

// Returns 3 on failure. The three blocks are read into copies and committed only once the folder
// length is also known to fit, so a truncated file changes nothing in settings.
int ReadUserConfig(std::span<const uint8_t> file, AppSettings& settings) {
  ByteCursor cursor(file.data(), file.size());
  AppSettings::UserBlock user = settings.user;
  AppSettings::WindowBlock window = settings.window;
  AppSettings::BootBlock boot = settings.boot;
  if (!ReadSizedBlock(cursor, user) || !ReadSizedBlock(cursor, window) || !ReadSizedBlock(cursor, boot)) return 3;
  uint16_t length = 0;
  if (!cursor.ReadU16(&length) || length > cursor.Remaining()) return 3;
  settings.user = user;
  settings.window = window;
  settings.boot = boot;
  // A length of 1 (only the zero) yields a present empty folder, while 0 means no folder, matching
  // EncodeUserConfig.
  if (length != 0) settings.chosenFolder = TextBefore0(cursor.Here(), length);
  else settings.chosenFolder.reset();
  return 0;
}

// The stored size may disagree with the file. The copy is the smallest of size, block size and
// remaining bytes, so after a readable header this only fails on a missing size, and short data
// leaves the rest of the block as it was.
bool ReadAppConfig(std::span<const uint8_t> file, AppSettings::AppConfigBlock& block) {
  ByteCursor cursor(file.data(), file.size());
  uint32_t size = 0;
  if (!cursor.ReadU32(&size)) return false;
  const uint64_t copied = std::min<uint64_t>({size, block.size(), cursor.Remaining()});
  cursor.ReadBytes(block.data(), copied);
  return true;
}

// Accepts only the exact shape EncodeUserConfig produces: three non-empty blocks that fit, a
// folder length whose last byte is zero, and no bytes after the folder.
bool IsWholeUserConfig(std::span<const uint8_t> file) {
  ByteCursor cursor(file.data(), file.size());
  for (int block = 0; block < 3; ++block) {
    uint16_t size = 0;
    if (!cursor.ReadU16(&size) || size == 0 || size > cursor.Remaining()) return false;
    cursor.Skip(size);
  }
  uint16_t length = 0;
  if (!cursor.ReadU16(&length) || length > cursor.Remaining()) return false;
  // The folder, when there is one, is written with its zero.
  if (length != 0 && cursor.Here()[length - 1] != 0) return false;
  return cursor.Remaining() == length;
}

// The stored size must be non-zero and equal to every byte after the header.
bool IsWholeAppConfig(std::span<const uint8_t> file) {
  ByteCursor cursor(file.data(), file.size());
  uint32_t size = 0;
  return cursor.ReadU32(&size) && size != 0 && size == cursor.Remaining();
}

// Layout: "IFG1", a length byte (1 to 255), that many key-name bytes taken raw with no zero
// trimming, then a per-user flag byte. Bytes after the flag are ignored.
std::optional<SetupInfo> ReadSetupFile(std::span<const uint8_t> file) {
  ByteCursor cursor(file.data(), file.size());
  char magic[4];
  uint8_t length = 0;
  if (!cursor.ReadBytes(magic, 4) || std::memcmp(magic, "IFG1", 4) != 0) return std::nullopt;
  if (!cursor.ReadU8(&length) || length == 0 || length > cursor.Remaining()) return std::nullopt;
  SetupInfo setup;
  setup.keyName.assign(reinterpret_cast<const char*>(cursor.Here()), length);
  cursor.Skip(length);
  uint8_t perUser = 0;
  if (!cursor.ReadU8(&perUser)) return std::nullopt;
  setup.perUser = perUser != 0;
  return setup;
}

std::vector<uint8_t> EncodeUserConfig(const AppSettings& settings) {
  std::vector<uint8_t> out;
  PutBlock(out, settings.user);
  PutBlock(out, settings.window);
  PutBlock(out, settings.boot);
  if (settings.chosenFolder) {
    const std::string& folder = *settings.chosenFolder;
    // The length includes the terminating zero pushed after the text, e.g. "Saves" is written as
    // length 6.
    PutU16(out, uint16_t(folder.size() + 1));
    out.insert(out.end(), folder.begin(), folder.end());
    out.push_back(0);
  } else {
    PutU16(out, 0);
  }
  return out;
}

std::vector<uint8_t> EncodeAppConfig(const AppSettings::AppConfigBlock& block) {
  // Four zero bytes reserve the size header, which SetBlockU32 then fills in with the block
  // length.
  std::vector<uint8_t> out(4);
  SetBlockU32(out, 0, uint32_t(block.size()));
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

// The header states count, not the block size. A count larger than the block is padded with zero
// bytes so the file still holds count bytes, and a smaller count drops the block's tail.
std::vector<uint8_t> EncodeSystemFile(const AppSettings::SystemBlock& block, size_t count) {
  std::vector<uint8_t> out;
  PutU16(out, uint16_t(count));
  out.insert(out.end(), block.begin(), block.begin() + std::min(count, block.size()));
  out.resize(2 + count, 0);
  return out;
}

std::vector<uint8_t> EncodeInfoFile(const std::array<uint8_t, 3>& version, const AppSettings::InfoStrings& info) {
  std::vector<uint8_t> out(version.begin(), version.end());
  for (const std::optional<std::string>& text : info) {
    // Absent and empty strings are both written as length 0, so an empty string in entries 4 and
    // later reads back as absent.
    if (!text || text->empty()) {
      out.push_back(0);
      continue;
    }
    // Capped at 254 so the length byte, which counts the added zero, still fits in a byte.
    const size_t length = std::min<size_t>(text->size(), 254);
    out.push_back(uint8_t(length + 1));
    out.insert(out.end(), text->begin(), text->begin() + std::ptrdiff_t(length));
    out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> EncodeSetupFile(const SetupInfo& setup) {
  std::vector<uint8_t> out{'I', 'F', 'G', '1'};
  const size_t length = std::min<size_t>(setup.keyName.size(), 255);
  out.push_back(uint8_t(length));
  out.insert(out.end(), setup.keyName.begin(), setup.keyName.begin() + std::ptrdiff_t(length));
  out.push_back(setup.perUser ? 1 : 0);
  return out;
}

// The user block's first 27 bytes are the base's settings bytes in this order.
namespace {

// Taking App as either const or non-const lets LoadIntoApplication and StoreFromApplication share
// one offset list, so the two directions cannot drift apart. An offset changed here changes the
// USER.CFG layout.
template <typename App, typename Visit>
void VisitUserBytes(App& app, Visit visit) {
  visit(0, app.threadMode);
  visit(1, app.allowCmov);
  visit(2, app.allowMmx);
  visit(3, app.allowSse);
  visit(4, app.allowSse2);
  visit(5, app.canvasMode);
  for (size_t i = 0; i < 4; ++i) visit(6 + i, app.extraSettingsA[i]);
  visit(10, app.useDirect3D);
  visit(11, app.useZBuffer);
  visit(12, app.fullScreenFlagB);
  visit(13, app.restoreDisplayOnActivate);
  visit(14, app.writeReport);
  visit(15, app.measureCpuClock);
  visit(16, app.inputMethod);
  visit(17, app.useJoystick);
  for (size_t i = 0; i < 6; ++i) visit(18 + i, app.extraSettingsB[i]);
  visit(24, app.suppressScreenSaver);
  visit(25, app.suppressPowerSaving);
  visit(26, app.keepSystemAwake);
}

}  // namespace

void LoadIntoApplication(const AppSettings& settings, Application& app) {
  const auto& system = settings.system;
  app.gameWidth = BlockU16(system, 0);
  app.gameHeight = BlockU16(system, 2);
  app.windowStyle = BlockU32(system, 4);
  app.windowExStyle = BlockU32(system, 8);
  app.iconId = BlockU16(system, 12);
  app.menuId = BlockU16(system, 14);
  app.acceleratorId = BlockU16(system, 16);
  // Byte 21 feeds both reportInProgramFolder and the save-folder mode below.
  app.singleInstance = system[18];
  app.screenModePolicy = system[19];
  app.allowRemovableStart = system[20];
  app.reportInProgramFolder = system[21];
  // A report kept in a folder of the player's own (save-folder modes 0
  // and 2 to 4) names each process by its full path; one written beside
  // the game's files, which travel with the game, names them only (a path
  // carries the player's folders).
  const uint8_t saveMode = system[21];
  app.reportProcessPaths = saveMode == 0 || (saveMode >= 2 && saveMode <= 4) ? 1 : 0;
  app.frameKind = system[22];
  // Version and info strings are copied into the application but are not written back by
  // StoreFromApplication.
  app.versionMajor = settings.version[0];
  app.versionMinor = settings.version[1];
  app.versionLetter = settings.version[2];
  app.appInfo = settings.info;
  VisitUserBytes(app, [&](size_t offset, uint8_t& field) { field = settings.user[offset]; });
  const auto& window = settings.window;
  app.screenMode = window[0];
  app.screenDepth = window[1];
  // The unsigned bytes are reinterpreted as signed, so 0xFFFFFFFF gives -1, and
  // StoreFromApplication converts back the same way.
  app.savedWindowX = int32_t(BlockU32(window, 2));
  app.savedWindowY = int32_t(BlockU32(window, 6));
  app.centreCursorAfterModeChange = window[10] != 0;
  app.menuHoverDelay = BlockU16(window, 11);
  app.pauseWhenInactive = window[13] != 0;
}

// The system and boot blocks, version and info are left untouched: only the user bytes and the
// window block come back from the application.
void StoreFromApplication(const Application& app, AppSettings& settings) {
  VisitUserBytes(app, [&](size_t offset, const uint8_t& field) { settings.user[offset] = field; });
  auto& window = settings.window;
  window[0] = app.screenMode;
  window[1] = app.screenDepth;
  SetBlockU32(window, 2, uint32_t(app.savedWindowX));
  SetBlockU32(window, 6, uint32_t(app.savedWindowY));
  SetBlockU16(window, 11, app.menuHoverDelay);
  // Flag bytes the base keeps as yes/no: a stored non-zero value other than
  // 1 stays as it was while its meaning is unchanged.
  if ((window[10] != 0) != app.centreCursorAfterModeChange) window[10] = app.centreCursorAfterModeChange ? 1 : 0;
  if ((window[13] != 0) != app.pauseWhenInactive) window[13] = app.pauseWhenInactive ? 1 : 0;
}

}  // namespace orrivel
