// Natives whose answers and cells reach what the running game does: probe
// scripts call them in the real program and the test reads what the script
// got back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunningGame.h"
#include "game/GameApplication.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

class NativeCellsProgramTest : public testing::RunningGameTest {};

// Pausing and resuming the music answer with the music stream's own codes:
// with no music open the stream has no buffer (1) for either, which a
// script can tell from a pause that took.
TEST_F(NativeCellsProgramTest, MusicPauseAndResumeAnswerWithTheStreamsCodes) {
  WriteScripts(R"(
vars
  int paused = -7
  int resumed = -7
scene MAIN
  native !NativePauseMusic $paused $paused
  native !NativeResumeMusic $resumed $resumed
  ret
)");
  testing::ProgramObjects program;
  GameApplication app;
  RunToEnd(app);
  EXPECT_EQ(Variables(app), (std::vector<int32_t>{1, 1}));
}

// In the worker-thread mode the worker's own pass leaves the 3 ms lead
// before a due frame out while user byte 5 (the sprite drawing path) is set;
// the forced vertical sync then only switches the wait on. On the virtual
// clock every wait moves the game's time on, so the scripts see the same
// time between two frames whether the sync was forced or not.
TEST_F(NativeCellsProgramTest, TheWorkersOwnPassTakesNoVSyncLeadOnTheSpritePath) {
  const auto frameTimes = [&](bool forced) {
    WriteSettings(5, 2, [](AppSettings& settings) {
      settings.user[0] = 1;  // the worker-thread mode
      settings.user[5] = 1;
    });
    WriteScripts((std::string(R"(
vars
  int forced = -7
  int t0 = 0
  int t1 = 0
  int t2 = 0
  int t3 = 0
scene MAIN
)") + (forced ? "  native !NativeBeginForcedVSync $forced $forced\n" : "") + R"(
  yield
  native !GetTicks $t0 $t0
  yield
  native !GetTicks $t1 $t1
  yield
  native !GetTicks $t2 $t2
  yield
  native !GetTicks $t3 $t3
  ret
)").c_str());
    GameApplication app;
    platform::ScriptedRun input({}, true);
    bool waitSet = false;
    RunInput(app, input, [&] { waitSet = waitSet || app.limiter.VSyncWait(); });
    EXPECT_TRUE(app.threadMode);
    EXPECT_EQ(waitSet, forced);
    const std::vector<int32_t> values = Variables(app);
    EXPECT_EQ(values.size(), 5u);
    if (values.size() != 5) return std::vector<int32_t>{};
    EXPECT_EQ(values[0], forced ? 1 : -7);
    return std::vector<int32_t>{values[2] - values[1], values[3] - values[2], values[4] - values[3]};
  };
  const std::vector<int32_t> plain = frameTimes(false);
  const std::vector<int32_t> synced = frameTimes(true);
  ASSERT_EQ(plain.size(), 3u);
  for (int32_t t : plain) EXPECT_GT(t, 0);
  EXPECT_EQ(synced, plain);
}

}  // namespace
}  // namespace orrivel
