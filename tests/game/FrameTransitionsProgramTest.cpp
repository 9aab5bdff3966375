// The frame's screen transitions in the running game: a duration of 0 is a
// second of transition on the game's clock, a given duration is kept, and
// an endless screen quake started by the story comes back from a load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../frame/FramePictures.h"
#include "SavedStoryGame.h"
#include "base/TickSource.h"
#include "frame/TgsScreenTransitions.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

// The game's scripts: the frame, then the story "T" in it.
constexpr const char* kPlaysTheStory = R"(
scene MAIN
  native !NativeCreateTgsFrame @frameArgs @scratch
  native !NativeRunTgsScript @storyArgs @scratch
loop:
  yield
  jmp @loop
data
scratch:      word 0
frameArgs:    word 0 0 0
storyArgs:    word 0 @storyName
storyName:    string "T"
)";

class FrameTransitionsProgramTest : public testing::SavedStoryGameTest {
 protected:
  void WriteGame(const std::string& story) {
    WriteScripts(kPlaysTheStory);
    WriteStory(story);
    Write("BG01A.ELG", test::SolidPicture(1280, 720, 0xFF204060));
    Write("BG02A.ELG", test::SolidPicture(1280, 720, 0xFF806040));
  }

  // How long, on the game's clock, the story's one transition ran: from
  // the first frame that saw it running to the first that saw it ended.
  uint32_t TransitionSpan(const std::string& command) {
    WriteGame("module T\n[bg \"BG01A.ELG\" 0][bg \"BG02A.ELG\" 1]" + command + "[wait_transition 0]\nEnd.\n[page]\n");
    platform::ScriptedEvent quit;
    quit.frame = 240;
    quit.kind = platform::ScriptedEvent::Kind::Quit;
    platform::ScriptedRun input({quit}, true);
    testing::ProgramObjects program;
    GameApplication app;
    uint32_t started = 0, ended = 0;
    RunInput(app, input, [&] {
      if (!app.scripts || ended != 0) return;
      TgsFrame* frame = app.scripts->TextFrameSlot().frame.get();
      if (frame == nullptr || frame->Transitions() == nullptr) return;
      const bool running = frame->Transitions()->Running();
      if (running && started == 0) started = CurrentTickMs();
      if (!running && started != 0) ended = CurrentTickMs();
    });
    EXPECT_NE(started, 0u) << command << " never ran";
    EXPECT_NE(ended, 0u) << command << " never ended";
    return ended - started;
  }
};

TEST_F(FrameTransitionsProgramTest, ADurationOfZeroRunsForASecondAndOthersForTheirOwnTime) {
  struct Case {
    const char* command;
    uint32_t ms;
  };
  const Case cases[] = {
      {"[cross 0]", 1000},
      {"[cross 250]", 250},
      {"[trans 0 0]", 1000},
      {"[filter_transition 2 0 8 0 0]", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const uint32_t span = TransitionSpan(c.command);
    // Seen once a frame: within two frames of its time.
    EXPECT_GE(span, c.ms - 34);
    EXPECT_LE(span, c.ms + 34);
  }
}

// An endless screen quake is kept in the save and starts again with the
// loaded screen; a timed one that has ended is not started again.
TEST_F(FrameTransitionsProgramTest, AnEndlessScreenQuakeComesBackFromALoad) {
  WriteGame("module T\n[bg \"BG01A.ELG\" 0][quake_filter 6 0 0 0 0 0 1 0]");
  testing::ProgramObjects program;
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    ASSERT_NE(frame.Transitions(), nullptr);
    ASSERT_TRUE(frame.Transitions()->Running());
    ASSERT_EQ(frame.QuakeFilterRecord()[0], 1);
    SaveChangeAndLoad(app, frame, true, [&](TgsLayerSets&) { frame.Transitions()->StopRunningTransition(); });
    EXPECT_TRUE(frame.Transitions()->Running()) << "the quake runs again";
    EXPECT_EQ(frame.QuakeFilterRecord()[0], 1);
    EXPECT_EQ(frame.QuakeFilterRecord()[1], 6);

    // Stopped, and saved so: a load leaves the screen still.
    frame.Transitions()->StopRunningTransition();
    ASSERT_FALSE(frame.Transitions()->Running());
    SaveChangeAndLoad(app, frame, true, [](TgsLayerSets&) {});
    EXPECT_NE(frame.QuakeFilterRecord()[0], 1);
  });
}

}  // namespace
}  // namespace orrivel

namespace orrivel {
namespace {

class TransitionNativesProgramTest : public testing::RunningGameTest {};

// A script's numbered transitions and timed transition effects in the
// running game: every mode draws one frame between two pictures and a mode
// past the last answers -1; every effect kind started with a duration of 0
// is a task of the game's list that ends within a few frames, while one of
// a minute is still listed then.
TEST_F(TransitionNativesProgramTest, EveryModeDrawsAndEveryEffectOfNoDurationEnds) {
  constexpr int kModes = 87, kKinds = 22;
  std::string vars = "vars\n  int from = 0\n  int onto = 0\n  int slow = 0\n  int slowAlive = -7\n  int n = 0\n";
  std::string code = "scene MAIN\n"
                     "  native !NativeCreateSurface @size $from\n"
                     "  native !NativeCreateSurface @size $onto\n"
                     "  mov $from @fillFrom\n  mov $onto @fillOnto\n  mov $onto @pixel\n"
                     "  native !NativeFillImage @fillFrom $n\n";
  std::string data = "data\nsize: word 64 48 32 0\nfillFrom: word 0 32 64 96\nfillOnto: word 0 1 2 3\n"
                     "pixel: word 0 20 20\n";
  // Each mode from a plain picture: nothing at 0, the whole source at 256.
  for (int mode = 0; mode <= kModes; ++mode) {
    const std::string m = std::to_string(mode), draw = "@draw" + m;
    vars += "  int first" + m + " = -7\n  int firstPixel" + m + " = -7\n  int last" + m + " = -7\n  int lastPixel" + m +
            " = -7\n";
    code += "  mov $onto " + draw + "+4\n  mov $from " + draw + "+8\n";
    code += "  native !NativeFillImage @fillOnto $n\n";
    code += "  set 0 " + draw + "+12\n  native !NativeDrawTransition " + draw + " $first" + m + "\n";
    code += "  native !NativeGetPixel @pixel $firstPixel" + m + "\n";
    code += "  set 256 " + draw + "+12\n  native !NativeDrawTransition " + draw + " $last" + m + "\n";
    code += "  native !NativeGetPixel @pixel $lastPixel" + m + "\n";
    data += "draw" + m + ": word " + m + " 0 0 0 0 0 0\n";
  }
  // Each effect kind on its own: started, then three frames later asked for.
  for (int kind = 0; kind < kKinds; ++kind) {
    const std::string k = std::to_string(kind);
    vars += "  int effect" + k + " = 0\n  int alive" + k + " = -7\n";
    code += "  mov $onto @effect" + k + "+8\n  mov $from @effect" + k + "+12\n";
    code += "  native !NativeStartTransitionEffect @effect" + k + " $effect" + k + "\n";
    code += "  yield\n  yield\n  yield\n";
    code += "  native !NativeTaskExists $effect" + k + " $alive" + k + "\n";
    data += "effect" + k + ": word " + k + " 0 0 0 65535 0 0 65535 0 0 0 0\n";
  }
  code += "  mov $onto @slowEffect+8\n  mov $from @slowEffect+12\n";
  code += "  native !NativeStartTransitionEffect @slowEffect $slow\n  yield\n  yield\n  yield\n";
  code += "  native !NativeTaskExists $slow $slowAlive\n  ret\n";
  data += "slowEffect: word 0 60000 0 0 65535 0 0 65535 0 0 0 0\n";
  WriteScripts((vars + code + data).c_str());
  testing::ProgramObjects program;
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> values = Variables(app);
  constexpr size_t kModeValues = 5;
  ASSERT_EQ(values.size(), kModeValues + 4 * size_t(kModes + 1) + 2 * size_t(kKinds));
  EXPECT_NE(values[0], 0) << "the pictures were made";
  EXPECT_NE(values[1], 0);
  EXPECT_NE(values[2], 0) << "a long effect started";
  EXPECT_EQ(values[3], 1) << "and runs on";
  constexpr uint32_t kOnto = 0x010203, kFrom = 0x204060;
  for (int mode = 0; mode <= kModes; ++mode) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    const size_t at = kModeValues + 4 * size_t(mode);
    const int32_t answer = mode < kModes ? 0 : -1;
    EXPECT_EQ(values[at], answer);
    EXPECT_EQ(uint32_t(values[at + 1]) & 0xFFFFFF, kOnto) << "nothing drawn at 0";
    EXPECT_EQ(values[at + 2], answer);
    EXPECT_EQ(uint32_t(values[at + 3]) & 0xFFFFFF, mode < kModes ? kFrom : kOnto) << "the source in full at 256";
  }
  for (int kind = 0; kind < kKinds; ++kind) {
    const size_t at = kModeValues + 4 * size_t(kModes + 1) + 2 * size_t(kind);
    EXPECT_NE(values[at], 0) << "kind " << kind << " started";
    EXPECT_EQ(values[at + 1], 0) << "kind " << kind << " ended";
  }
}

// A script pauses, resumes and stops the game's tasks by their type
// (natives 212, 214 and 210), here transition effects (type 11000): a
// short effect paused by its type outlives its time and ends once every
// task is resumed; a pause or stop of another type leaves an effect
// running; a long effect stopped by its type leaves the list at the next
// step.
TEST_F(TransitionNativesProgramTest, ScriptsPauseResumeAndStopTheGamesTasksByType) {
  std::string wait;
  for (int i = 0; i < 40; ++i) wait += "  yield\n";
  const std::string scripts = R"(
vars
  int from = 0
  int onto = 0
  int task = 0
  int result = 0
  int pausedAlive = -7
  int resumedAlive = -7
  int otherPausedAlive = -7
  int otherStoppedAlive = -7
  int stoppedAlive = -7
scene MAIN
  native !NativeCreateSurface @size $from
  native !NativeCreateSurface @size $onto
  mov $onto @short+8
  mov $from @short+12
  mov $onto @long+8
  mov $from @long+12
  native !NativeStartTransitionEffect @short $task
  native !NativePauseTasksOfType @effects $result
)" + wait + R"(
  native !NativeTaskExists $task $pausedAlive
  native !NativeResumeTasksOfType @every $result
)" + wait + R"(
  native !NativeTaskExists $task $resumedAlive
  native !NativeStartTransitionEffect @short $task
  native !NativePauseTasksOfType @other $result
)" + wait + R"(
  native !NativeTaskExists $task $otherPausedAlive
  native !NativeStartTransitionEffect @long $task
  native !NativeStopTasksOfType @other $result
  yield
  yield
  native !NativeTaskExists $task $otherStoppedAlive
  native !NativeStopTasksOfType @effects $result
  yield
  yield
  native !NativeTaskExists $task $stoppedAlive
  ret
data
size:    word 64 48 32 0
short:   word 0 50 0 0 65535 0 0 65535 0 0 0 0
long:    word 0 60000 0 0 65535 0 0 65535 0 0 0 0
effects: word 11000
other:   word 11001
every:   word -1
)";
  WriteScripts(scripts.c_str());
  testing::ProgramObjects program;
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 9u);
  EXPECT_EQ(values[4], 1) << "paused by its type, it outlives its time";
  EXPECT_EQ(values[5], 0) << "resumed with every task, it ends";
  EXPECT_EQ(values[6], 0) << "a pause of another type leaves it running to its end";
  EXPECT_EQ(values[7], 1) << "a stop of another type leaves it listed";
  EXPECT_EQ(values[8], 0) << "stopped by its type, it leaves the list";
}

}  // namespace
}  // namespace orrivel
