// The player's input as the scripts see it, frame by frame, when the game
// runs on the worker thread (USER.CFG user byte 0) and the main thread
// feeds the window's key, button and wheel messages to the input devices:
// each event of an input file reaches the scripts as a press of its own, at
// its own frame, the same on every run, as it does with one thread; and a
// menu the main thread works meanwhile takes the file's events in order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "RunningGame.h"
#include "base/ScopedLock.h"
#include "game/GameApplication.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

// Every frame MAIN appends what it reads of Enter, Space, the left button
// and the wheel, one digit each: 1 pressed this frame plus 2 held now (the
// wheel: 2 while its turn is read), then a space.
constexpr const char* kInputProbe = R"(
vars
  int result = 0
  int pressed = 0
  int down = 0
  int digit = 0
  str record size 2048
  int at = &record
library
appendState:
  mov $down @twice.1
  mov $down @twice.2
twice:
  add 0 0 $digit
  mov $digit @plus.1
  mov $pressed @plus.2
plus:
  add 0 0 $digit
  mov $digit @toChar.1
toChar:
  add 0 48 $digit
  mov $digit @put.1
put:
  setind 0 $at
  inc $at
  ret
scene MAIN
loop:
  native !IsKeyPressed @enter $pressed
  native !IsKeyDown @enter $down
  call lib:appendState
  native !IsKeyPressed @space $pressed
  native !IsKeyDown @space $down
  call lib:appendState
  native !QueryInputDevice0 @none $pressed
  native !IsMouseButton0Down @none $down
  call lib:appendState
  set 0 $pressed
  native !GetWheelUp @wheel $down
  call lib:appendState
  set 32 $digit
  mov $digit @gap.1
gap:
  setind 0 $at
  inc $at
  yield
  jmp @loop
data
enter: word 0x1C
space: word 0x39
none:  word 0
wheel: word 0
)";

// Taps of Enter and Space, a click and a wheel turn, some in one frame, and
// Enter held over several frames.
constexpr const char* kTaps =
    "1 move 320 240\n"
    "5 key Enter\n"
    "6 key Space\n"
    "12 key Enter\n"
    "12 click 100 100\n"
    "13 key Enter\n"
    "20 key Enter\n"
    "20 key Space\n"
    "20 wheel 1\n"
    "25 keydown Enter\n"
    "29 keyup Enter\n"
    "33 quit\n";

// The input with the pointer moved to and fro `moves` times in front of
// each event: a player's hand on the mouse while typing, and a main thread
// with that much more to do before it comes to the event's messages.
std::string WithPointerMoves(const std::string& input, int moves) {
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  EXPECT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
  std::string out;
  size_t lineStart = 0;
  for (const platform::ScriptedEvent& event : events) {
    const size_t lineEnd = input.find('\n', lineStart);
    const std::string line = input.substr(lineStart, lineEnd - lineStart + 1);
    lineStart = lineEnd + 1;
    for (int i = 0; i < moves && event.kind != platform::ScriptedEvent::Kind::Quit; ++i) {
      out += std::to_string(event.frame) + " move " + std::to_string(300 + i % 40) + " 240\n";
    }
    out += line;
  }
  return out;
}

// What the probe records from the input when each event shows `lag` frames
// after its own (the release of a tap a frame after its press).
std::string ExpectedRecord(const std::string& input, uint32_t lag, size_t frames) {
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  EXPECT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
  std::vector<std::string> shown(frames, "0000");
  const auto mark = [&](uint32_t frame, size_t device, char value) {
    if (frame + lag >= 1 && frame + lag <= frames) shown[frame + lag - 1][device] = value;
  };
  using Kind = platform::ScriptedEvent::Kind;
  std::vector<uint32_t> heldFrom(2, 0);  // Enter, Space: held from (0: up)
  for (const platform::ScriptedEvent& event : events) {
    const size_t key = event.key == 0x1C ? 0 : 1;
    switch (event.kind) {
      case Kind::Key: mark(event.frame, key, '3'); break;
      case Kind::Click: mark(event.frame, 2, '3'); break;
      case Kind::Wheel: mark(event.frame, 3, '2'); break;
      case Kind::KeyDown:
        mark(event.frame, key, '3');
        heldFrom[key] = event.frame;
        break;
      case Kind::KeyUp:
        for (uint32_t frame = heldFrom[key] + 1; frame < event.frame; ++frame) mark(frame, key, '2');
        break;
      default: break;
    }
  }
  std::string record;
  for (const std::string& frame : shown) record += frame + " ";
  return record;
}

class WorkerInputProgramTest : public RunningGameTest {
 protected:
  // The probe's record at the end of a run of the input, the game run by
  // the main thread alone or on the worker.
  std::string RecordOf(const std::string& input, bool workerThread) {
    WriteSettings(5, 2, [&](AppSettings& settings) { settings.user[0] = workerThread ? 1 : 0; });
    WriteScripts(kInputProbe);
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    EXPECT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true);
    testing::ProgramObjects program;
    GameApplication app;
    RunInput(app, run, [] {}, 200);
    EXPECT_EQ(bool(app.threadMode), workerThread);
    return TextVariables(app);
  }
};

// The same input file three times in each mode: the same record each time,
// every tap a press of its own and held only for its frame. With one thread
// the window's messages of a frame are taken when the next frame begins; on
// the worker the frame waits until the main thread has taken them.
TEST_F(WorkerInputProgramTest, EachEventOfAnInputFileReachesTheScriptsAsItsOwnPressOnEveryRun) {
  struct Mode {
    const char* name;
    bool workerThread;
    uint32_t lag;
  };
  constexpr Mode kModes[] = {{"one thread", false, 1}, {"worker thread", true, 0}};
  constexpr size_t kFramesRecorded = 31;
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const std::string expected = ExpectedRecord(kTaps, mode.lag, kFramesRecorded);
    const std::string input = WithPointerMoves(kTaps, 300);
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(run);
      const std::string record = RecordOf(input, mode.workerThread);
      ASSERT_GE(record.size(), expected.size());
      EXPECT_EQ(record.substr(0, expected.size()), expected);
    }
  }
}

// A menu the player opens on the worker's game: the main thread works the
// drawn menu while the worker goes on with its frames and plays the input
// file into it, Alt, Down and Enter reaching the menu in the file's order
// and its first item (the screen-mode switch) running at its frame. What
// each frame sees (the menu open, the screen mode) is the same run after
// run, and the run ends at the file's quit.
TEST_F(WorkerInputProgramTest, AMenuWorkedByAnInputFileOnTheWorkersGameGivesTheSameFramesOnEveryRun) {
  constexpr uint32_t kQuitFrame = 14;
  constexpr uint32_t kHeldFrame = 4;
  const auto framesOfRun = [&] {
    WriteSettings(5, 2, [](AppSettings& settings) { settings.user[0] = 1; });
    WriteScripts("scene MAIN\nloop:\n  yield\n  jmp @loop\n");
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    EXPECT_TRUE(platform::ParseScriptedInput("2 key Alt\n4 key Down\n6 key Enter\n" + std::to_string(kQuitFrame) +
                                                 " quit\n",
                                             events, &error))
        << error;
    platform::ScriptedRun run(std::move(events), true);
    testing::ProgramObjects program;
    GameApplication app;
    // One letter a frame: the screen mode, upper case while the menu is open.
    std::string frames;
    RunInput(app, run, [&] {
      {
        ScopedLock lock(app.displayLock);
        const char mode = app.screenMode == 1 ? 'f' : 'w';
        frames += app.menuLoopActive ? char(mode - 'a' + 'A') : mode;
      }
      // With the menu open the frame holds on until the main thread, its
      // queue empty, turns to the file for the next events: it waits for
      // them, or plays them itself.
      if (app.framesRun == kHeldFrame) {
        const uint32_t played = app.framesRun;
        const bool turned = test::WaitFor([&] { return app.framesAwaited > 0 || app.framesRun != played; },
                                          test::kSlowMachine);
        EXPECT_TRUE(turned) << "the main thread never turned to the file";
      }
    });
    EXPECT_TRUE(app.threadMode);
    EXPECT_EQ(app.framesRun, kQuitFrame);
    return frames;
  };
  // Alt opens the menu as it comes up (frame 3), Down opens the pop-up on
  // its first item, and Enter's switch has run when its frame goes on.
  const std::string expected = "wwWWWfffffffff";
  for (int run = 0; run < 3; ++run) EXPECT_EQ(framesOfRun(), expected) << "run " << run;
}

}  // namespace
}  // namespace orrivel
