// The running game's frames as its window and its pacing settle them:
// a late frame runs the script steps it missed when catch-up is on, and a
// minimised window holds the game.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RunningGame.h"
#include "base/TimedTask.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

class GameFramePortsTest : public RunningGameTest {
 protected:
  // The virtual clock a scripted run installs as the process's clock.
  static platform::ManualClock& VirtualClock() { return dynamic_cast<platform::ManualClock&>(platform::Clock()); }

  // Runs the game's scripts to their end on the virtual clock, each frame
  // running the steps the pump gives.
  void RunOnVirtualClock(GameApplication& app) {
    platform::ScriptedRun clocked({}, true);
    app.scriptedRun = &clocked;
    RunToEnd(app);
    app.scriptedRun = nullptr;
  }
};

// The player sits in the text-input dialog for three frame periods, so the
// frame after it comes late. With catch-up on (boot byte 5, or native 1's
// option 1 during the run) that frame runs as many steps as the periods it
// missed (the periods elapsed less its own: two here), and the run takes
// one frame fewer than steps; with it off (native 20 can switch it off
// again) every frame runs one step.
TEST_F(GameFramePortsTest, ALateFrameRunsItsMissedStepsWithCatchUpOn) {
  struct Case {
    uint8_t bootByte;
    const char* before;  // natives the script calls before the dialog
    bool catchUp;
  };
  const Case cases[] = {
      {0, "", false},
      {1, "", true},
      {0, "  native !SetAppOption @optionOn @scratch\n", true},
      {1, "  native !SetAppFlagB @off @scratch\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.bootByte) << " " << c.before);
    const std::string script = std::string("scene MAIN\n  yield\n") + c.before +
                               "  native !AskText @buffer @scratch\n"
                               "  yield\n  yield\n  yield\n  yield\n  yield\n  yield\n  ret\n"
                               "data\nscratch: word 0\noptionOn: word 1 1\noff: word 0\n"
                               "buffer: word @text\ntext: string \"\"\n";
    WriteScripts(script.c_str());
    WriteSettings(5, 2, [&](AppSettings& settings) { settings.boot[5] = c.bootByte; });
    GameApplication app;
    app.textInputOpened = [&](platform::WindowId window) {
      VirtualClock().Advance(3 * app.limiter.PeriodMs());
      backend().PostMessage(window, platform::WM_COMMAND, 1, 0);
    };
    RunOnVirtualClock(app);
    EXPECT_EQ(app.scriptResult, ScriptHost::kStepEnded);
    EXPECT_EQ(app.scriptSteps, 8u);
    // The late frame comes three periods after the one before: it counts
    // two missed periods and runs two steps, one more than a frame on time.
    EXPECT_EQ(app.framesRun, c.catchUp ? 7u : 8u);
  }
}

// A task of the system timer list, stepped on every pass of the pump, also
// while the window is idle.
class PassTask : public TimedTask {
 public:
  explicit PassTask(std::function<bool()> pass) : pass_(std::move(pass)) {}
  int32_t Step(uint32_t) override { return pass_() ? 1 : 0; }
  void Stop() override {}

 private:
  std::function<bool()> pass_;
};

// Even with the default settings (window byte 13 clear, so an inactive
// window plays on) a minimised window holds the game: no frame, no script
// step, until it is restored.
TEST_F(GameFramePortsTest, AMinimisedWindowHoldsTheGame) {
  WriteScripts("scene MAIN\n  yield\n  yield\n  yield\n  yield\n  yield\n  yield\n  ret\n");
  GameApplication app;
  uint32_t frames = 0;
  uint32_t framesAtMinimise = 0;
  int64_t framesAtRestore = -1;
  bool held = false;
  app.framePump = [&] {
    if (++frames == 2) {
      const platform::WindowId window = app.mainWindow.GetHandle();
      backend().ShowWindow(window, platform::SW_MINIMIZE);
      framesAtMinimise = app.framesRun;
      // Two seconds of the virtual clock minimised, then restored.
      const uint32_t restoreAt = platform::Clock().TickMs() + 2000;
      app.timerLists[0].Add(new PassTask([&, window, restoreAt] {
                              if (int32_t(platform::Clock().TickMs() - restoreAt) < 0) return false;
                              held = !app.isActive;
                              framesAtRestore = app.framesRun;
                              backend().ShowWindow(window, platform::SW_RESTORE);
                              return true;
                            }),
                            0, 1, 0);
    }
    return 1;
  };
  RunOnVirtualClock(app);
  EXPECT_TRUE(held);
  EXPECT_EQ(framesAtRestore, int64_t(framesAtMinimise));
  EXPECT_EQ(app.scriptResult, ScriptHost::kStepEnded);
}

}  // namespace
}  // namespace orrivel
