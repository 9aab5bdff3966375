/*
 * Translates between a line-per-field text form and the five binary settings files, the kind being
 * chosen from the file's name. BuildSettingsFile reads "field = value" lines, lets SetField store
 * each value into a default AppSettings or SetupInfo, and then hands the result to that kind's
 * encoder. DumpSettingsFile runs that kind's reader and prints fields in a form Build accepts
 * again. Numbers are stored little-endian and no wider than their field. Strings pass between
 * UTF-8 text and CP932 bytes through lossy conversion.
 */
#include "cfg/SettingsText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <sstream>

#include "NumberArgument.h"
#include "game/AppSettings.h"
#include "platform/TextCodec.h"

namespace orrivel::tools {

namespace {

struct NamedField {
  const char* name;
  size_t offset;
  size_t width;
};

constexpr NamedField kSystemFields[] = {
    {"width", 0, 2},        {"height", 2, 2},          {"style", 4, 4},     {"ex_style", 8, 4},
    {"icon", 12, 2},        {"menu", 14, 2},           {"accelerators", 16, 2}, {"single_instance", 18, 1},
    {"screen_modes", 19, 1}, {"removable", 20, 1},     {"save_mode", 21, 1}, {"frame_kind", 22, 1},
};

constexpr const char* kInfoStrings[] = {"title", "product", "rights", "web", "folder"};

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

// The value of a field `width` bytes wide: a whole number in C notation
// that fits it, signed or unsigned; nullopt, with the reason, otherwise.
std::optional<uint32_t> Number(const std::string& text, size_t width, std::string* why) {
  // A field takes any value its bytes can hold, read either signed or unsigned: -128 to 255 for
  // width 1, -2147483648 to 4294967295 for width 4. A negative value wraps in the cast, so -1
  // becomes 0xFFFFFFFF and Put keeps its low byte 0xFF.
  const long long low = -(1ll << (8 * width - 1)), high = (1ll << (8 * width)) - 1;
  long long value = 0;
  if (ReadNumberArgument(text, low, high, &value)) return uint32_t(value);
  *why = NumberRefusal(text, low, high);
  return std::nullopt;
}

void Put(std::span<uint8_t> block, size_t offset, size_t width, uint32_t value) {
  // Little-endian: 0x1234 at width 2 stores 0x34 and then 0x12, and bits above the width are
  // dropped. Get reads the bytes back in the same order.
  for (size_t i = 0; i < width; ++i) block[offset + i] = uint8_t(value >> (8 * i));
}

uint32_t Get(std::span<const uint8_t> block, size_t offset, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= uint32_t(block[offset + i]) << (8 * i);
  return value;
}

// "prefix.N" with N inside a block of the size: N, else nullopt.
std::optional<size_t> Offset(const std::string& field, std::string_view prefix, size_t size, size_t width) {
  // The part after the prefix is read in C notation, so with an empty prefix "0x10" names byte 16.
  // The highest offset leaves room for all `width` bytes. A failure here sets no reason, so the
  // caller's message names only the line.
  if (field.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  long long n = 0;
  if (!ReadNumberArgument(field.substr(prefix.size()), 0, (long long)(size - width), &n)) return std::nullopt;
  return size_t(n);
}

std::string Utf8(const std::string& cp932) { return platform::Cp932ToUtf8Lossy(cp932); }

bool SetField(SettingsFileKind kind, const std::string& field, const std::string& value, AppSettings& s,
              SetupInfo& setup, size_t& count, std::string* why) {
  // The value read as a number as wide as the field it goes into.
  const auto number = [&value, why](size_t width) { return Number(value, width, why); };
  std::optional<uint32_t> n;
  switch (kind) {
    case SettingsFileKind::System: {
      // Every branch uses one idiom: the assignment tests whether the value read, and the comma
      // expression stores it and yields true. A value that does not read returns false, with the
      // reason already in `why`.
      if (field == "count") return (n = number(2)) && (count = *n, true);
      for (const NamedField& f : kSystemFields)
        if (field == f.name) return (n = number(f.width)) && (Put(s.system, f.offset, f.width, *n), true);
      // A field that matches no name is taken as a byte offset into the block, so any single byte
      // can be set. A field that is neither a name nor an offset gives false with no reason.
      if (auto at = Offset(field, "", s.system.size(), 1)) return (n = number(1)) && (Put(s.system, *at, 1, *n), true);
      return false;
    }
    case SettingsFileKind::Info: {
      static constexpr const char* kVersion[] = {"major", "minor", "build"};
      for (size_t i = 0; i < 3; ++i)
        if (field == kVersion[i]) return (n = number(1)) && (s.version[i] = uint8_t(*n), true);
      for (size_t i = 0; i < 5; ++i)
        if (field == kInfoStrings[i]) return s.info[i] = platform::Utf8ToCp932Lossy(value), true;
      return false;
    }
    case SettingsFileKind::UserConfig: {
      if (field == "folder") return s.chosenFolder = platform::Utf8ToCp932Lossy(value), true;
      // Four-byte fields are written little-endian at any offset whose four bytes fit: user32.8 =
      // 0x01020304 puts 04 03 02 01 at bytes 8 to 11.
      if (auto at = Offset(field, "user32.", s.user.size(), 4)) return (n = number(4)) && (Put(s.user, *at, 4, *n), true);
      if (auto at = Offset(field, "window32.", s.window.size(), 4))
        return (n = number(4)) && (Put(s.window, *at, 4, *n), true);
      if (auto at = Offset(field, "user.", s.user.size(), 1)) return (n = number(1)) && (Put(s.user, *at, 1, *n), true);
      if (auto at = Offset(field, "window.", s.window.size(), 1))
        return (n = number(1)) && (Put(s.window, *at, 1, *n), true);
      if (auto at = Offset(field, "boot.", s.boot.size(), 1)) return (n = number(1)) && (Put(s.boot, *at, 1, *n), true);
      return false;
    }
    case SettingsFileKind::AppConfig: {
      if (field == "face") {
        const std::string face = platform::Utf8ToCp932Lossy(value);
        // The face name owns bytes 36 to 67, and the whole span is cleared first. So up to 31
        // bytes of CP932 always leave a zero after the name. A longer name fails without a reason.
        if (face.size() > 31) return false;
        std::fill(s.appConfig.begin() + 36, s.appConfig.begin() + 68, uint8_t(0));
        std::memcpy(s.appConfig.data() + 36, face.data(), face.size());
        return true;
      }
      if (auto at = Offset(field, "u32.", s.appConfig.size(), 4))
        return (n = number(4)) && (Put(s.appConfig, *at, 4, *n), true);
      if (auto at = Offset(field, "", s.appConfig.size(), 1))
        return (n = number(1)) && (Put(s.appConfig, *at, 1, *n), true);
      return false;
    }
    case SettingsFileKind::Setup:
      if (field == "key") return setup.keyName = platform::Utf8ToCp932Lossy(value), true;
      if (field == "per_user") return (n = number(1)) && (setup.perUser = *n != 0, true);
      return false;
  }
  return false;
}

template <size_t N>
void DumpChangedBytes(std::ostringstream& out, const char* prefix, const std::array<uint8_t, N>& block,
                      const std::array<uint8_t, N>& defaults) {
  // Only bytes that differ from a default AppSettings are listed, as prefix plus index. This lets
  // the listing feed back into BuildSettingsFile through the byte-offset fields.
  for (size_t i = 0; i < N; ++i)
    if (block[i] != defaults[i]) out << prefix << i << " = " << unsigned(block[i]) << "\n";
}

}  // namespace

bool SettingsKindFromName(std::string_view fileName, SettingsFileKind* kind) {
  // The kind is read from the last path part after either a slash or a backslash, compared in
  // upper case, so out/user.cfg names UserConfig.
  std::string name(fileName.substr(fileName.find_last_of("/\\") == std::string_view::npos
                                       ? 0
                                       : fileName.find_last_of("/\\") + 1));
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  static const std::pair<const char*, SettingsFileKind> kNames[] = {
      {"VQ_APP.SYS", SettingsFileKind::System},     {"VQ_APP.INF", SettingsFileKind::Info},
      {"USER.CFG", SettingsFileKind::UserConfig},   {"APP_CFG.DAT", SettingsFileKind::AppConfig},
      {"SET_UP.IFG", SettingsFileKind::Setup}};
  for (const auto& [known, k] : kNames) {
    if (name == known) {
      *kind = k;
      return true;
    }
  }
  return false;
}

bool BuildSettingsFile(SettingsFileKind kind, std::string_view text, std::vector<uint8_t>* out, std::string* error) {
  AppSettings settings;
  SetupInfo setup;
  // A system file whose text has no count line takes the full block size.
  size_t count = AppSettings::kSystemSize;
  size_t lineNumber = 0;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    ++lineNumber;
    // Everything from the first '#' on is a comment, so a value cannot hold '#'. The split is at
    // the first '=', so a value may hold further '=' signs.
    const std::string content = Trim(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    const size_t equals = content.find('=');
    std::string why;
    // A later line for the same field overwrites an earlier one, and fields never named keep their
    // defaults.
    if (equals == std::string::npos || !SetField(kind, Trim(content.substr(0, equals)),
                                                 Trim(content.substr(equals + 1)), settings, setup, count, &why)) {
      if (error)
        *error = "line " + std::to_string(lineNumber) + ": cannot use \"" + content + "\"" + (why.empty() ? "" : ": " + why);
      return false;
    }
  }
  switch (kind) {
    case SettingsFileKind::System: *out = EncodeSystemFile(settings.system, count); break;
    case SettingsFileKind::Info: *out = EncodeInfoFile(settings.version, settings.info); break;
    case SettingsFileKind::UserConfig: *out = EncodeUserConfig(settings); break;
    case SettingsFileKind::AppConfig: *out = EncodeAppConfig(settings.appConfig); break;
    case SettingsFileKind::Setup: *out = EncodeSetupFile(setup); break;
  }
  return true;
}

// Each failure comes back as a listing that begins with "error:", which the cfg tool tests for in
// place of a separate status.
std::string DumpSettingsFile(SettingsFileKind kind, const std::vector<uint8_t>& bytes) {
  std::ostringstream out;
  AppSettings s;
  const AppSettings defaults;
  switch (kind) {
    case SettingsFileKind::System: {
      // The block as stored, before the reader forces its fixed fields.
      if (bytes.size() < 2) return "error: no count\n";
      // The count is the stored two-byte little-endian length. With 10 bytes and a count of 12 the
      // next check fails, since only 8 bytes follow. When the count is shorter than the block, the
      // bytes it does not cover keep their defaults.
      const size_t count = Get(bytes, 0, 2);
      if (count > bytes.size() - 2) return "error: the count runs past the end of the file\n";
      std::copy_n(bytes.begin() + 2, std::min(count, s.system.size()), s.system.begin());
      out << "count = " << count << "\n";
      for (const NamedField& f : kSystemFields) out << f.name << " = " << Get(s.system, f.offset, f.width) << "\n";
      break;
    }
    case SettingsFileKind::Info:
      if (ReadInfoFile(bytes, s.version, s.info) != 0) return "error: a string runs past the end of the file\n";
      out << "major = " << unsigned(s.version[0]) << "\nminor = " << unsigned(s.version[1])
          << "\nbuild = " << unsigned(s.version[2]) << "\n";
      for (size_t i = 0; i < 5; ++i)
        if (s.info[i]) out << kInfoStrings[i] << " = " << Utf8(*s.info[i]) << "\n";
      break;
    case SettingsFileKind::UserConfig:
      if (ReadUserConfig(bytes, s) != 0) return "error: the file ends inside a block\n";
      DumpChangedBytes(out, "user.", s.user, defaults.user);
      DumpChangedBytes(out, "window.", s.window, defaults.window);
      DumpChangedBytes(out, "boot.", s.boot, defaults.boot);
      if (s.chosenFolder) out << "folder = " << Utf8(*s.chosenFolder) << "\n";
      break;
    case SettingsFileKind::AppConfig:
      if (!ReadAppConfig(bytes, s.appConfig)) return "error: no size word\n";
      DumpChangedBytes(out, "", s.appConfig, defaults.appConfig);
      break;
    case SettingsFileKind::Setup: {
      const std::optional<SetupInfo> setup = ReadSetupFile(bytes);
      if (!setup) return "error: no installation named\n";
      out << "key = " << Utf8(setup->keyName) << "\nper_user = " << (setup->perUser ? 1 : 0) << "\n";
      break;
    }
  }
  return out.str();
}

}  // namespace orrivel::tools
