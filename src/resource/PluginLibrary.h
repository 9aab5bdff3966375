#pragma once
// Shared pieces of every plug-in manager: opening a library found in the
// plug-in folder, looking its entry points up by name, and scanning a folder
// for one kind of library.
//
// A library is held through a shared pointer: each object whose code lives
// in the library (a decoder, an archive it opened, a stream) keeps one, so
// the library is unloaded only once nothing made from it is left.
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/SharedLibrary.h"

namespace orrivel {

using PluginLibraryPtr = std::shared_ptr<platform::SharedLibrary>;

// Loads the library at an absolute internal path (platform SharedLibrary,
// tried apart first with the entry points the kind looks up); null, with
// the reason told on standard error, when the file is missing or is not a
// library that loads.
PluginLibraryPtr OpenPluginLibrary(std::string_view internalPath, std::span<const char* const> entries);

// Tells on standard error why a library that loaded is not taken as a
// plug-in of its kind, and answers code (the caller's failure code).
int RefusePlugin(const platform::SharedLibrary& library, std::string_view why, int code);
// "no entry point A, B" for the required names the library lacks; empty
// when it has them all.
std::string MissingEntries(const platform::SharedLibrary& library, std::span<const char* const> required);

// The entry point `name` as a function of type F, or null when missing.
template <typename F>
F PluginEntry(const platform::SharedLibrary& library, const char* name) {
  return reinterpret_cast<F>(library.Symbol(name));
}

// A plug-in's extension list ("EXT1\0EXT2\0\0") as texts, upper-cased
// (ASCII letters of single-byte characters) unless upperCase is false, for
// managers that match only what a list states in upper case. Reading stops
// at the empty text, and after kMaxPluginExtensions texts of at most
// kMaxPluginExtension bytes each, so a list that lacks its end cannot run
// on without bound.
constexpr std::size_t kMaxPluginExtensions = 256;
constexpr std::size_t kMaxPluginExtension = 255;
std::vector<std::string> ReadExtensionList(const char* list, bool upperCase = true);

// The plug-in's set-up entries run inside a guarded call (platform
// GuardedCall), so that a library that faults in them is released as one
// that failed to load. What they hand back is read there too, without
// keeping anything (a fault leaves the body without unwinding it): these
// read every byte that ReadExtensionList, or a copy of the text, reads
// later, and answer how many there were.
std::size_t ExtensionListExtent(const char* list);
std::size_t PluginTextLength(const char* text);

// Calls load (absolute internal path) for each file of the folder that
// matches the pattern (letter case ignored), in the order the folder lists
// them, and counts the non-zero answers. -1 when the folder cannot be made
// absolute; 0 when it does not exist. The files are tried together first,
// in one child, with the kind's entry points (platform PreparedLibraries).
int ScanPluginFolder(std::string_view folder, std::string_view pattern, std::span<const char* const> entries,
                     const std::function<int(const std::string& path)>& load);

// The files of a plug-in folder scan, tried together while it lives.
platform::PreparedLibraries PreparePluginFiles(const std::string& folder, const std::vector<platform::FileInfo>& files,
                                               std::span<const char* const> entries);

}  // namespace orrivel
