#pragma once

// Loads the shared libraries that the engine binds by file name (the pixel
// operations, movie and sound libraries, plug-ins). A requested "NAME.dll"
// is looked for as "NAME.so"; the file name is matched case-insensitively in
// its folder when the exact name is not there.
//
// This is the one road by which the program loads a library file, whatever
// the file holds. The system loader trusts every header and table of what
// it maps, so a damaged file could end the program inside it; and a file
// read by name twice could be another file the second time. So the file is
// opened once and copied whole into a sealed memory file, which nothing can
// change or cut; that copy is loaded first in a short-lived child
// (LibraryTrial.h), and only when the child survived loading it and looking
// up the entry points the caller names is it loaded here. Copies of the
// same file with the same contents are shared, so a library opened twice is
// loaded once, as the loader does for one file.

#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrivel::platform {

struct LibraryImage;

// Libraries of the system, found by their shared-object name (no folder)
// in the loader's own search paths; not files of a game. `flags` are the
// loader's. Null when the name holds a folder or the library is not there.
void* OpenSystemLibrary(const char* sharedObjectName, int flags);

// Files about to be opened as libraries, copied and tried together in one
// child (one process start for a whole plug-in folder in place of one per
// file). While it lives, SharedLibrary::Open of one of these paths takes the
// copy already made, without reading the file again, and with the same
// entry points the trial already made.
class PreparedLibraries {
 public:
  PreparedLibraries(const std::vector<std::string>& paths, std::span<const char* const> entries);
  ~PreparedLibraries();
  PreparedLibraries(const PreparedLibraries&) = delete;
  PreparedLibraries& operator=(const PreparedLibraries&) = delete;

  struct Copy {
    std::string target;  // the file as SharedLibrary::Open finds it
    std::shared_ptr<LibraryImage> image;
  };

 private:
  std::vector<Copy> copies_;
};

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library at the host path (after the name mapping). False when
  // no file matches, the file is not a whole shared library for this
  // machine (SharedObjectCheck.h), the trial load did not survive it or the
  // loader refuses it; Error() then says why. `entries` are the names the
  // caller will look up (a name not given is tried on its own first).
  bool Open(std::string_view path, std::span<const char* const> entries = {});
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  // Address of an exported symbol, null when missing or not open.
  void* Symbol(const char* name) const;
  const std::string& Error() const { return error_; }
  // The file loaded or refused (the host path after the name mapping).
  const std::string& File() const { return file_; }

  // Whether a library made from the file at the host path is loaded in this
  // process (the loader knows its copy by another name).
  static bool IsLoaded(const std::string& hostPath);

  // "NAME.dll" (any letter case of the extension) becomes "NAME.so".
  static std::string MapLibraryName(std::string_view path);
  // The folder of the running program, with a trailing '/'.
  static std::string ProgramFolder();

 private:
  void* handle_ = nullptr;
  std::shared_ptr<LibraryImage> image_;
  std::string file_;
  std::string error_;
};

}  // namespace orrivel::platform
