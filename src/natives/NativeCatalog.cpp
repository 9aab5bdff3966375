/*
 * Builds the constant table of game natives from the list file and answers lookups over it by
 * number, by name, in script numbering and by shared name. Script numbers below kFirstGameNative
 * are the host natives named here. From there up to kScriptNativeCount, they are game rows at
 * scriptNumber - kFirstGameNative. Compile-time checks keep each row's number equal to its index,
 * so every lookup by number indexes the table directly.
 */
#include "natives/NativeCatalog.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orrivel {

namespace {

// Each row of the list expands to {number, "name", family}; the macro is dropped right after the
// table.
#define ORRIVEL_NATIVE(number, name, family) {number, #name, NativeFamily::family},
constexpr NativeEntry kGameNatives[] = {
#include "natives/NativeList.def"
};
#undef ORRIVEL_NATIVE

// Compilation fails when the list and kGameNativeCount disagree.
static_assert(std::size(kGameNatives) == kGameNativeCount);

constexpr bool NumbersFollowTheOrder() {
  for (uint32_t i = 0; i < kGameNativeCount; ++i)
    if (kGameNatives[i].number != i) return false;
  return true;
}
static_assert(NumbersFollowTheOrder(), "a native's number is its place in the list");

// Index i is the name of host native i in script numbering.
constexpr std::array<const char*, kFirstGameNative> kHostNativeNames = {"CallScene", "JumpScene", "EndScripts"};

}  // namespace

std::span<const NativeEntry> GameNatives() { return kGameNatives; }

// There is no range check, so number must be below kGameNativeCount.
const NativeEntry& GameNative(uint32_t number) { return kGameNatives[number]; }

// Linear search; when names repeat, the lowest-numbered row wins.
const NativeEntry* FindGameNative(std::string_view name) {
  for (const NativeEntry& entry : kGameNatives)
    if (name == entry.name) return &entry;
  return nullptr;
}

std::optional<uint32_t> ScriptNativeByName(std::string_view name) {
  // Host names are tried first, so a game row with the same name is never reached through this
  // lookup.
  for (uint32_t i = 0; i < kFirstGameNative; ++i)
    if (name == kHostNativeNames[i]) return i;
  if (const NativeEntry* entry = FindGameNative(name)) return ScriptNativeNumber(entry->number);
  return std::nullopt;
}

const char* ScriptNativeName(uint32_t scriptNumber) {
  if (scriptNumber < kFirstGameNative) return kHostNativeNames[scriptNumber];
  // Script numbers past the game rows answer null.
  if (scriptNumber >= kScriptNativeCount) return nullptr;
  return kGameNatives[scriptNumber - kFirstGameNative].name;
}

std::span<const uint16_t> SharedNumbers(uint32_t number) {
  // Built once, as the scripts' host starts: for each number, the numbers
  // whose row has the same name. The first number of each name comes from
  // one walk of the table through a map (a search of the table per row
  // cost the start a few milliseconds).
  static const std::vector<std::vector<uint16_t>> groups = [] {
    std::unordered_map<std::string_view, uint16_t> firstOfName;
    firstOfName.reserve(kGameNativeCount);
    std::vector<uint16_t> first(kGameNativeCount);
    for (const NativeEntry& entry : kGameNatives)
      first[entry.number] = firstOfName.try_emplace(entry.name, entry.number).first->second;
    std::vector<std::vector<uint16_t>> result(kGameNativeCount);
    for (const NativeEntry& entry : kGameNatives) result[first[entry.number]].push_back(entry.number);
    for (const NativeEntry& entry : kGameNatives) {
      if (first[entry.number] != entry.number) result[entry.number] = result[first[entry.number]];
    }
    return result;
  }();
  // number is unchecked and must be below kGameNativeCount; the groups live for the process, so
  // the span stays valid.
  return groups[number];
}

const char* NativeFamilyName(NativeFamily family) {
  switch (family) {
    case NativeFamily::NoOperation: return "no operation";
    case NativeFamily::Application: return "application options and state";
    case NativeFamily::SaveLoad: return "save and load";
    case NativeFamily::Strings: return "strings, memory and arithmetic";
    case NativeFamily::Files: return "archives and files";
    case NativeFamily::FontsAndScreen: return "fonts, text drawing and screen settings";
    case NativeFamily::DisplayObjects: return "display objects";
    case NativeFamily::SceneRegistry: return "scene objects and transitions";
    case NativeFamily::Surfaces: return "surfaces and blitters";
    case NativeFamily::ImageDraws: return "blends, image draws and filters";
    case NativeFamily::Sprites: return "sprites and canvases";
    case NativeFamily::MessageText: return "message text";
    case NativeFamily::Animations: return "animations and layouts";
    case NativeFamily::TimeAndInput: return "time, timers and input";
    case NativeFamily::SoundObjects: return "sound objects";
    case NativeFamily::Movies: return "movies";
    case NativeFamily::SoundManager: return "sound manager";
    case NativeFamily::ControlHost: return "control creation and host";
    case NativeFamily::ControlAccess: return "control accessors";
    case NativeFamily::TextFrame: return "text-adventure frame";
    case NativeFamily::Shell: return "message boxes and shell";
  }
  // Reached only for a value that is none of the listed enumerators.
  return "unknown";
}

}  // namespace orrivel
