/*
 * Helpers shared by the plug-in loaders: opening a library by internal path, reporting refusals
 * and missing entry points on standard error, reading a plug-in's double-terminated extension list
 * within bounds, and scanning a folder for libraries. ExtensionListExtent and PluginTextLength are
 * meant for use inside a guarded call. They touch the same bytes that ReadExtensionList or a text
 * copy reads later, so any fault is raised where it can be caught.
 */
#include "resource/PluginLibrary.h"

#include <cstdio>
#include <new>

#include "base/Cp932.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "resource/Paths.h"

namespace orrivel {

PluginLibraryPtr OpenPluginLibrary(std::string_view internalPath, std::span<const char* const> entries) {
  // ResolveHostPath in Existing mode yields nothing for a file that is not there, and that counts
  // as a load failure.
  const auto host = platform::ResolveHostPath(internalPath, platform::ResolveMode::Existing);
  if (!host) return nullptr;
  auto library = std::make_shared<platform::SharedLibrary>();
  if (!library->Open(*host, entries)) {
    // Counted as a failure by the caller; the reason is told here, where
    // it is known.
    std::fprintf(stderr, "orrivel: a plug-in did not load: %s\n", library->Error().c_str());
    return nullptr;
  }
  return library;
}

int RefusePlugin(const platform::SharedLibrary& library, std::string_view why, int code) {
  std::fprintf(stderr, "orrivel: a plug-in did not load: %s: %.*s\n", library.File().c_str(), int(why.size()),
               why.data());
  return code;
}

std::string MissingEntries(const platform::SharedLibrary& library, std::span<const char* const> required) {
  std::string missing;
  for (const char* name : required) {
    if (library.Symbol(name)) continue;
    // Example: with GetAdlType and AdlAssistFunc2 absent, the result is "no entry point
    // GetAdlType, AdlAssistFunc2".
    missing += missing.empty() ? "no entry point " : ", ";
    missing += name;
  }
  return missing;
}

std::vector<std::string> ReadExtensionList(const char* list, bool upperCase) {
  std::vector<std::string> extensions;
  if (!list) return extensions;
  // Example: "BMP\0JPG\0\0" gives two texts, BMP and JPG; the empty text after JPG ends the loop.
  // A text of exactly 255 bytes is still taken when its terminator follows.
  while (extensions.size() < kMaxPluginExtensions && *list) {
    std::size_t length = 0;
    while (length < kMaxPluginExtension && list[length]) ++length;
    if (list[length]) break;  // no end within the bound: the list is cut here
    const std::string_view extension(list, length);
    extensions.push_back(upperCase ? cp932::ToUpper(extension) : std::string(extension));
    list += length + 1;
  }
  return extensions;
}

// The reads are volatile: they are made for the fault they may raise, and
// must happen here, not where the bytes are copied later.
std::size_t ExtensionListExtent(const char* list) {
  if (!list) return 0;
  const volatile char* const start = list;
  const volatile char* at = start;
  std::size_t texts = 0;
  while (texts < kMaxPluginExtensions && *at) {
    std::size_t length = 0;
    while (length < kMaxPluginExtension && at[length]) ++length;
    if (at[length]) break;
    at += length + 1;
    ++texts;
  }
  // The count includes the final terminator: for "BMP\0JPG\0\0" the walk stops at offset 8 and the
  // answer is 9. A list cut by the bounds answers the offset where reading stopped, plus one.
  return std::size_t(at - start) + 1;
}

std::size_t PluginTextLength(const char* text) {
  if (!text) return 0;
  const volatile char* at = text;
  // No bound here: the text is read up to its terminator, so a fault from an unterminated text
  // surfaces inside the caller's guard.
  std::size_t length = 0;
  while (at[length]) ++length;
  return length;
}

platform::PreparedLibraries PreparePluginFiles(const std::string& folder, const std::vector<platform::FileInfo>& files,
                                               std::span<const char* const> entries) {
  std::vector<std::string> hosts;
  for (const platform::FileInfo& info : files) {
    if (info.isFolder) continue;
    // Folders, and files that do not resolve, are left out of the prepared batch.
    if (const auto host = platform::ResolveHostPath(folder + info.name, platform::ResolveMode::Existing))
      hosts.push_back(*host);
  }
  return platform::PreparedLibraries(hosts, entries);
}

int ScanPluginFolder(std::string_view folder, std::string_view pattern, std::span<const char* const> entries,
                     const std::function<int(const std::string& path)>& load) {
  std::string full;
  if (MakeFullPath(full, folder) == 0 || !AppendSeparator(full)) return -1;
  const auto files = platform::ScanFolder(full, pattern);
  if (!files) return 0;
  // tried is not read again, but it lives through the whole loop, so the prepared batch stays
  // alive while each load runs.
  const platform::PreparedLibraries tried = PreparePluginFiles(full, *files, entries);
  int failures = 0;
  for (const platform::FileInfo& info : *files) {
    if (info.isFolder) continue;
    // Any non-zero answer from load counts as one failure, whatever its code.
    if (load(full + info.name) != 0) ++failures;
  }
  return failures;
}

}  // namespace orrivel
