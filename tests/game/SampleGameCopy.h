#pragma once
// A copy of the bundled sample game for a test's child runs, its player
// settings asking for the worker-thread mode (user byte 0) or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProbeGameFiles.h"
#include "ProgramRun.h"
#include "TestBuildDirs.h"
#include "game/AppSettings.h"

namespace orrivel::test {

inline const std::filesystem::path kSampleGame = ORRIVEL_BINARY_DIR "/sample-game";

// The game folder's USER.CFG becomes the shipped one with the thread mode
// given.
inline void WriteSampleThreadMode(const std::filesystem::path& game, bool threadMode) {
  AppSettings settings;
  const std::string shipped = ReadText(kSampleGame / "USER.CFG");
  ASSERT_EQ(ReadUserConfig(std::vector<uint8_t>(shipped.begin(), shipped.end()), settings), 0);
  settings.user[0] = threadMode ? 1 : 0;
  WriteBytes(game / "USER.CFG", EncodeUserConfig(settings));
}

// The sample game as built, into `game`, in the thread mode given.
inline void CopySampleGame(const std::filesystem::path& game, bool threadMode) {
  ASSERT_TRUE(std::filesystem::exists(kSampleGame / "SCRIPT.LPK")) << "the sample game is not built";
  std::filesystem::copy(kSampleGame, game, std::filesystem::copy_options::recursive);
  WriteSampleThreadMode(game, threadMode);
}

}  // namespace orrivel::test
