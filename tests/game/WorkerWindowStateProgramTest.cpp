// The window's state as the scripts on the worker thread (USER.CFG user
// byte 0) read and change it while the window thread changes it under
// them: the scripts put the pointer on a game point (native 580) and glide
// it to where it already is (the cursor move task), over and over, and read
// whether the game is the active program (native 3), while the player
// switches between a window and full screen with the menu's command and
// clicks another program's window and then the game's again. Both threads touch the screen's mode,
// scale and place, the recorded pointer and the activation flag at once;
// `make tsan` runs these tests under ThreadSanitizer. And the frame's
// window messages about the pointer meet a screen-mode switch on the
// window thread without the two threads waiting for each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "RunningGame.h"
#include "base/ScopedLock.h"
#include "game/GameApplication.h"
#include "game/GameMenu.h"
#include "platform/Messages.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "platform/ThreadId.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

// Every frame MAIN first watches the activation (native 3, item 1) until
// it changes or 5000 readings are taken, then runs a burst of 200 rounds:
// the pointer to (120, 90), a glide of no duration to the same point (which
// stays put when the pointer is already there), and a reading of the
// activation; it notes whether any reading found the game inactive, and
// reads the pointer back (native 579) before the frame ends.
constexpr const char* kPointerProbe = R"(
vars
  int x = 120
  int y = 90
  int round = 0
  int more = 0
  int active = -7
  int inactiveSeen = 0
  int result = 0
  int readX = -7
  int readY = -7
  int first = -7
scene MAIN
frame:
  native !GetAppState @activeItem $first
  set 0 $round
watch:
  native !GetAppState @activeItem $active
  mov $active @differs.1
  mov $first @differs.2
differs:
  ne 0 0 $more
  mov $more @changed.1
changed:
  bz 0 @unchanged
  jmp @watched
unchanged:
  inc $round
  mov $round @watchLimit.1
watchLimit:
  lt 0 5000 $more
  mov $more @watchAgain.1
watchAgain:
  bz 0 @watched
  jmp @watch
watched:
  set 0 $round
burst:
  mov $x @place
  mov $y @place+4
  native !SetCursorClientPos @place $result
  mov $x @glide+4
  mov $y @glide+8
  native !NativeSystemCommand @glide $result
  native !GetAppState @activeItem $active
  mov $active @check.1
check:
  bz 0 @inactive
  jmp @counted
inactive:
  set 1 $inactiveSeen
counted:
  inc $round
  mov $round @compare.1
compare:
  lt 0 200 $more
  mov $more @again.1
again:
  bz 0 @rested
  jmp @burst
rested:
  native !GetCursorClientPos @readBack $result
  yield
  jmp @frame
data
place:      word 0 0
glide:      word 4 0 0 0 0 0
activeItem: word 1
readBack:   word $readX $readY
)";

// What the player does, taken by the window thread at the frame the
// worker hooks, while the worker runs that frame's script steps: the
// menu's screen-mode item (its command posted as the menu posts it), and
// a click on another program's window and back on the game's (the window
// system's activation change, which the display's focus events bring).
enum class PlayerAction { kSwitchScreenMode, kFocusAway, kFocusBack };

// The window thread's end of the focus changes: a message of the test's
// own in the main window's map.
constexpr uint32_t kFocusMessage = 0x8F00;

class FocusChanger {
 public:
  int OnFocus(MessageRecord& record) {
    platform::CurrentBackend().ActivateWindow(record.wParam != 0 ? GetHandle(record) : platform::kNoWindow);
    return 0;
  }
};

class WorkerWindowStateProgramTest : public RunningGameTest {};

TEST_F(WorkerWindowStateProgramTest, ScriptsMoveThePointerAndReadTheActivationWhileThePlayerSwitchesTheScreen) {
  WriteSettings(5, 2, [](AppSettings& settings) { settings.user[0] = 1; });
  WriteScripts(kPointerProbe);
  const std::map<uint32_t, PlayerAction> actions = {
      {5, PlayerAction::kSwitchScreenMode},  {12, PlayerAction::kSwitchScreenMode},
      {19, PlayerAction::kFocusAway},        {24, PlayerAction::kFocusBack},
      {29, PlayerAction::kSwitchScreenMode}, {36, PlayerAction::kSwitchScreenMode},
      {40, PlayerAction::kFocusAway},        {44, PlayerAction::kFocusBack},
  };
  constexpr uint32_t kLastFrame = 50;
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput(std::to_string(kLastFrame) + " quit\n", events, &error)) << error;
  platform::ScriptedRun run(std::move(events), true);
  testing::ProgramObjects program;
  GameApplication app;
  FocusChanger focus;
  app.mainWindow.RegisterMessageHandler(kFocusMessage, &focus, &FocusChanger::OnFocus);
  std::vector<uint8_t> modes;  // the screen mode each frame began in
  platform::Point pointer{-1, -1}, expected{-2, -2};
  RunInput(app, run, [&] {
    platform::Backend& backend = platform::CurrentBackend();
    const platform::WindowId window = app.mainWindow.GetHandle();
    {
      // The window thread may be in the middle of a switch.
      ScopedLock lock(app.displayLock);
      modes.push_back(app.screenMode);
      if (app.framesRun == kLastFrame - 1) {
        backend.GetCursorPos(pointer);
        expected = backend.ClientToScreen(window, platform::Point{120, 90});
      }
    }
    const auto action = actions.find(app.framesRun);
    if (action == actions.end()) return;
    switch (action->second) {
      case PlayerAction::kSwitchScreenMode:
        backend.PostMessage(window, platform::WM_COMMAND, kCommandScreenMode, 0);
        break;
      case PlayerAction::kFocusAway: backend.PostMessage(window, kFocusMessage, 0, 0); break;
      case PlayerAction::kFocusBack: backend.PostMessage(window, kFocusMessage, 1, 0); break;
    }
  });
  EXPECT_TRUE(app.threadMode);
  EXPECT_EQ(app.framesRun, kLastFrame) << "the run did not end at the input's quit";
  // The switches came through: full screen for a while, twice, and a
  // window at the end.
  const auto fullScreenFrames = std::count(modes.begin(), modes.end(), uint8_t(1));
  EXPECT_GE(fullScreenFrames, 10);
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.back(), 2);
  // The scripts saw the game inactive while another program had the
  // focus, and active again; the pointer is on the scripts' point in the window at the end.
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 10u);
  EXPECT_EQ(values[5], 1) << "no reading found the game inactive";
  EXPECT_EQ(values[4], 1);
  EXPECT_EQ(values[7], 120);
  EXPECT_EQ(values[8], 90);
  EXPECT_EQ(pointer, expected);
}

// The frame's reading of the pointer meets the player's commands on the
// window thread: on the frame the pointer comes over the window (where the
// frame tells the window thread about the system cursor), the worker, as
// it reads the pointer, has the window thread start the screen-mode switch
// and then the version box, and goes on once the window thread is in
// there. The switch takes the display lock, and the frame's message about
// the cursor needs the window thread, which then opens the box (turning
// the modal and cursor flags the frames read). Neither thread may wait for
// the other: the run goes on to the input's quit.
class SwitchDuringPointerRead : public platform::HeadlessBackend {
 public:
  // The window thread: the test's message starts the commands.
  int OnSwitch(MessageRecord& record) {
    {
      std::lock_guard lock(mutex_);
      switching_ = true;
    }
    changed_.notify_all();
    for (const uint32_t command : {kCommandScreenMode, kCommandVersion}) {
      platform::CurrentBackend().SendMessage(GetHandle(record), platform::WM_COMMAND, command, 0);
    }
    return 0;
  }
  bool GetCursorPos(platform::Point& out) override {
    if (app_ != nullptr && platform::CurrentThreadId() != windowThread_ && app_->framesRun == meetFrame_ &&
        !met_) {
      met_ = true;
      PostMessage(app_->mainWindow.GetHandle(), kSwitchMessage, 0, 0);
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return switching_; });
    }
    return HeadlessBackend::GetCursorPos(out);
  }
  void Arm(GameApplication& app, uint32_t meetFrame) {
    app_ = &app;
    meetFrame_ = meetFrame;
    windowThread_ = platform::CurrentThreadId();
  }
  bool Met() const { return met_; }

  static constexpr uint32_t kSwitchMessage = 0x8F01;

 private:
  GameApplication* app_ = nullptr;
  uint32_t meetFrame_ = 0;
  uint32_t windowThread_ = 0;
  // Only the worker touches it.
  bool met_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool switching_ = false;
};

TEST_F(WorkerWindowStateProgramTest, ThePointerComingOverTheWindowDuringABoxAndAScreenModeSwitchDoesNotStopTheGame) {
  WriteSettings(5, 2, [](AppSettings& settings) { settings.user[0] = 1; });
  WriteScripts(R"(
scene MAIN
again:
  yield
  jmp @again
)");
  constexpr uint32_t kOverFrame = 6;
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput("2 move -40 -40\n6 move 100 100\n12 quit\n", events, &error)) << error;
  platform::ScriptedRun run(std::move(events), true);
  SwitchDuringPointerRead machine;
  machine.SetRuntimeFolder(folder_.string());
  platform::SetBackend(&machine);
  testing::ProgramObjects program;
  GameApplication app;
  app.mainWindow.RegisterMessageHandler(SwitchDuringPointerRead::kSwitchMessage, &machine,
                                        &SwitchDuringPointerRead::OnSwitch);
  machine.Arm(app, kOverFrame);
  dialogs_.Answer(1);
  RunInput(app, run, [] {});
  EXPECT_TRUE(app.threadMode);
  EXPECT_TRUE(machine.Met()) << "the frame never read the pointer over the window";
  EXPECT_EQ(app.framesRun, 12u) << "the run did not end at the input's quit";
  // The box was shown and the switch came through.
  EXPECT_EQ(dialogs_.Texts().size(), 1u);
  EXPECT_EQ(app.screenMode, 1);
}

}  // namespace
}  // namespace orrivel
