// The bundled sample game, as built here, played by the real program
// headless on scripted input: what its scripts count as the player goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "ScopedEnv.h"
#include "TestBuildDirs.h"
#include "game/GameApplication.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;

// The sample game in the rig's folder, in place of the rig's own game; the
// player's files in a data folder of the test's own.
class SampleGameProgramTest : public testing::RunningGameTest {
 protected:
  void SetUp() override {
    const fs::path sample = ORRIVEL_BINARY_DIR "/sample-game";
    ASSERT_TRUE(fs::exists(sample / "SCRIPT.LPK")) << "the sample game is not built";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy(sample, folder_, fs::copy_options::recursive);
  }
};

// MAIN counts a visit as it starts, and the story's opening counts one
// more after its second page: at the story's choice the player has made
// two visits (the variable's value, not its address, grew), and ROOM
// counts the third as the game ends.
TEST_F(SampleGameProgramTest, TheSampleCountsItsVisits) {
  const testing::ScopedEnv home("XDG_DATA_HOME", (folder_ / "data").string());
  // The title's first item, then the pages up to the choice.
  const std::string input =
      "31 move 640 208\n33 click 640 208\n89 click 640 600\n118 click 640 600\n148 click 640 600\n"
      "178 click 640 600\n240 quit\n";
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  testing::ProgramObjects program;
  GameApplication app;
  // The count seen at each frame where it changed.
  std::ostringstream seen;
  int32_t last = -1;
  uint32_t frame = 0;
  RunInput(app, run, [&] {
    ++frame;
    const std::vector<int32_t> values = Variables(app);
    if (!values.empty() && values[0] != last) {
      last = values[0];
      seen << " frame " << frame << ": " << last;
    }
  });
  ASSERT_TRUE(app.scripts);
  EXPECT_EQ(last, 2) << "at the choice; visits seen:" << seen.str();
  // The quit ends the story's run, and MAIN visits ROOM on its way out.
  const std::vector<int32_t> values = Variables(app);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0], 3) << "visits seen:" << seen.str();
}

}  // namespace
}  // namespace orrivel
