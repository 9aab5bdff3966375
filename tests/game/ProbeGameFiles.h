#pragma once
// The files of a probe game run as a child process: its settings and its
// scripts written into a game folder, and the state file (native 28) the
// probe writes its answers to, read back wherever the player's folder put
// it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "SobAssembler.h"
#include "game/AppSettings.h"

namespace orrivel::test {

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
  return value;
}

// What a probe wrote last in a state file: its number (a frame count, most
// often) and its text.
struct ProbeState {
  uint32_t number = 0;
  std::string text;
};

// Nothing until the probe has written the whole file: a state file read
// while it is being replaced is a short one.
inline std::optional<ProbeState> ReadProbeState(const std::filesystem::path& folder, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->path().filename() != name) continue;
    const std::string bytes = ReadText(it->path());
    if (bytes.size() < 20 || U32At(bytes, 8) != 4) return std::nullopt;
    const uint32_t length = U32At(bytes, 16);
    if (length == 0 || bytes.size() < 20 + size_t(length)) return std::nullopt;
    return ProbeState{U32At(bytes, 12), bytes.substr(20, length - 1)};
  }
  return std::nullopt;
}

// Waits until the probe has written `frames` frames more than it had
// when asked (the number of its state file); false when it never does.
inline bool ProbeFramesPass(const std::filesystem::path& folder, const std::string& name, uint32_t frames) {
  const std::optional<ProbeState> now = ReadProbeState(folder, name);
  const uint32_t from = now ? now->number : 0;
  return WaitFor(
      [&] {
        const std::optional<ProbeState> later = ReadProbeState(folder, name);
        return later && later->number >= from + frames;
      },
      kSlowMachine);
}

// The settings of a probe game: a window, the player's files in
// "data/Saves" beside the game.
inline AppSettings ProbeGameSettings() {
  AppSettings settings;
  settings.SetSaveFolderMode(3);
  settings.info[0] = "PROGRAM";
  settings.info[4] = "Saves";
  settings.window[0] = 2;
  return settings;
}

inline void WriteSettingsFiles(const std::filesystem::path& game, const AppSettings& settings) {
  WriteBytes(game / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
  WriteBytes(game / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
  WriteBytes(game / "USER.CFG", EncodeUserConfig(settings));
}

// The scripts assembled into the game's script folder; false with the
// assembler's message when they do not assemble.
inline bool WriteScripts(const std::filesystem::path& game, const std::string& scripts, std::string& error) {
  sob::Project project;
  if (!sob::Assemble(scripts, project, error)) return false;
  for (auto& [name, bytes] : sob::ProjectFiles(project)) WriteBytes(game / "script" / name, bytes);
  return true;
}

}  // namespace orrivel::test
