#pragma once
// Shared by the fuzz targets that run the whole game: the libraries the
// game loads beside the program stay mapped after the game closes them, as
// a fuzzing build counts coverage in their code, and counters that went
// with an unloaded library would be read unmapped.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/SharedLibrary.h"

namespace orrivel::fuzz {

// Holds every library beside the program open for the whole run: the
// game's own openings of these files share the loaded library, so closing
// them leaves it mapped. They are tried together in one child, not one
// child each.
inline void KeepLibrariesBesideTheProgramLoaded() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(self.parent_path(), error))
    if (entry.path().extension() == ".so") paths.push_back(entry.path().string());
  const platform::PreparedLibraries tried(paths, {});
  static std::vector<platform::SharedLibrary> kept;
  for (const std::string& path : paths) {
    kept.emplace_back();
    kept.back().Open(path);
  }
}

}  // namespace orrivel::fuzz
