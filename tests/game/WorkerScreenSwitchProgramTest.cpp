// Switches between a window and full screen while the game's frames run on
// the worker thread (USER.CFG user byte 0), on a virtual X display with a
// window manager, as a player makes them: the menu's "画面モード変更" by its
// keys, from the full-screen strip back, and Alt+Enter both ways; boxes
// over the full screen, and the window closed while it switches. The
// worker's frames and the window thread's menu and boxes all reach the one
// window; the game goes on through every switch and ends in order.
// `make tsan` runs these too.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "SobAssembler.h"
#include "WindowOnDisplay.h"
#include "XKeyboardProbe.h"
#include "XWindowManagerRequests.h"
#include "game/AppSettings.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::Child;
using test::Describe;
using test::kSlowMachine;
using test::OnPath;
using test::WaitFor;
using test::XdotoolOn;

constexpr const char* kYields = "scene MAIN\nloop:\n  yield\n  jmp @loop\n";

// The bar's colour and height; a box's caption.
constexpr uint32_t kFace = 0xD4D0C8;
constexpr uint32_t kCaption = 0x0A246A;
constexpr int32_t kBar = 20;
constexpr int32_t kScreenWidth = 1024, kScreenHeight = 768;

// The row of the "システム" pop-up's first item ("画面モード変更") under a
// bar whose top is at 0.
constexpr int32_t kScreenModeRow = kBar + 3 + 10;
// "バージョン情報": the sixth row, after four items and a separator.
constexpr int32_t kVersionRow = kBar + 3 + 4 * 20 + 9 + 10;

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class WorkerScreenSwitchProgramTest : public ::testing::Test {
 protected:
  WorkerScreenSwitchProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-worker-switch-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    game_ = root_ / "game";
  }
  ~WorkerScreenSwitchProgramTest() override {
    run_ = Child();
    manager_.Stop();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A 640 x 480 game with the menu and its shortcut keys (Alt+Enter: the
  // screen-mode change), its frames on the worker thread, starting in the
  // screen mode given (1 full screen, 2 a window).
  void WriteGame(uint8_t screenMode) {
    AppSettings settings;
    settings.SetSaveFolderMode(3);
    settings.system[14] = 101;
    settings.system[16] = 102;
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = screenMode;
    settings.window[11] = 200;  // the pointer rests 200 ms on the top row for the strip
    settings.user[0] = 1;
    WriteBytes(game_ / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
    WriteBytes(game_ / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    WriteBytes(game_ / "USER.CFG", EncodeUserConfig(settings));
    // The player's folder as an earlier run left it (a folder without its
    // settings would be asked about first).
    WriteBytes(root_ / "data" / "Saves" / "USER.CFG", EncodeUserConfig(settings));
    WriteBytes(root_ / "data" / "Saves" / "APP_CFG.DAT", EncodeAppConfig(settings.appConfig));
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(kYields, project, error)) << error;
    for (auto& [name, bytes] : sob::ProjectFiles(project)) WriteBytes(game_ / "script" / name, bytes);
  }

  // A display with the window manager on it; false when either (or the
  // tools, or the X library) is missing.
  bool StartDesktop() {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("openbox") || !OnPath("xprop")) {
      return false;
    }
    if (!xServer_.Start("1024x768x24")) return false;
    display_ = xServer_.Name();
    // The X library the focus is asked through.
    if (!test::KeyboardFreeForAnotherClient(display_)) return false;
    return manager_.Start(display_);
  }
  void Start() {
    test::ProgramOptions options;
    options.err = root_ / "stderr";
    run_ = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()}, options);
  }
  std::string Stop() {
    run_.Signal(SIGTERM);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    return status ? Describe(*status) : "still running after the signal";
  }
  // Whether the run still goes on; a run that ended says how.
  ::testing::AssertionResult Running() {
    const std::optional<int> status = run_.Wait(std::chrono::milliseconds(0));
    if (!status) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the run ended: " << Describe(*status) << "\n" << run_.Err();
  }

  bool Xdotool(const std::string& words) {
    return std::system((XdotoolOn(display_, 60) + words + " > /dev/null 2>&1").c_str()) == 0;
  }
  // The game's window, once it has the focus, so that the keys reach it.
  bool Focus() {
    return WaitFor(
        [&] {
          window_ = test::LastWindow(display_, "--name '^PROGRAM$'");
          return !window_.empty() && test::FocusedWindow(display_) == window_;
        },
        kSlowMachine);
  }
  bool Keys(const std::string& keys) { return Focus() && Xdotool("key --delay 100 " + keys); }
  // The pointer away from the top row, where resting opens the strip.
  bool PointerAside() { return Xdotool("mousemove 500 400"); }
  // The game's window covers the screen, or is a window of the game's size
  // with the bar above the picture.
  bool Shows(bool fullScreen) {
    return WaitFor(
        [&] {
          const std::optional<test::WindowPlace> place = test::LocateWindow(display_, "--name '^PROGRAM$'");
          if (!place) return false;
          seen_ = std::to_string(place->width) + " x " + std::to_string(place->height);
          return fullScreen ? place->width == kScreenWidth && place->height == kScreenHeight
                            : place->width == 640 && place->height == 480 + kBar;
        },
        kSlowMachine);
  }
  size_t CountOf(uint32_t rgb, int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    size_t count = 0;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = left; x < right; ++x) count += screen_.Pixel(x, y) == rgb ? 1 : 0;
    }
    return count;
  }
  // The full-screen strip is open (or shut) on the screen.
  bool StripOpen() { return screen_.Grab(display_) && CountOf(kFace, 0, 0, kScreenWidth, kBar) > 10000; }
  bool StripShut() { return screen_.Grab(display_) && CountOf(kFace, 0, 0, kScreenWidth, kBar) < 100; }
  // A box (its caption) is shown, or none is, somewhere on the screen.
  bool BoxShows(bool shown) {
    return WaitFor(
        [&] {
          return screen_.Grab(display_) &&
                 (CountOf(kCaption, 0, 0, kScreenWidth, kScreenHeight) > 1000) == shown;
        },
        kSlowMachine);
  }
  // The window manager closes the game's window, as a task bar's close.
  bool CloseByManager() {
    window_ = test::LastWindow(display_, "--name '^PROGRAM$'");
    return !window_.empty() && test::AskWindowClose(display_, window_);
  }
  // The run ends by itself; how.
  std::string Ended() {
    const std::optional<int> status = run_.Wait(kSlowMachine);
    return status ? Describe(*status) : "still running";
  }
  // In full screen: the pointer rests on the top row until the strip
  // opens, "システム" opens its pop-up, and the item on `row` runs.
  bool ChooseFromTheStrip(int32_t row) {
    if (!Xdotool("mousemove 500 400 sleep 0.3 mousemove 500 0")) return false;
    if (!WaitFor([&] { return StripOpen(); }, kSlowMachine)) {
      ADD_FAILURE() << "the strip did not open\n" << run_.Err();
      return false;
    }
    if (!Xdotool("mousemove 25 10 sleep 0.2 click 1")) return false;
    if (!WaitFor([&] { return screen_.Grab(display_) && CountOf(kFace, 0, kBar, 150, kBar + 100) > 5000; },
                 kSlowMachine)) {
      ADD_FAILURE() << "the pop-up did not open\n" << run_.Err();
      return false;
    }
    return Xdotool("mousemove 60 " + std::to_string(row) + " sleep 0.2 click 1");
  }

  fs::path root_, game_;
  std::string display_, window_;
  // The size the game's window last had.
  std::string seen_;
  test::VirtualDisplay xServer_;
  test::ScreenShot screen_;
  test::WindowManagerOnDisplay manager_;
  Child run_;

 private:
  static inline int counter_ = 0;
};

// The menu's item by its keys (Alt, "システム", "画面モード変更") takes the
// window to full screen; the same item on the strip brings it back.
TEST_F(WorkerScreenSwitchProgramTest, TheMenusScreenModeItemSwitchesBothWays) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  WriteGame(2);
  Start();
  ASSERT_TRUE(Shows(false)) << run_.Err();
  ASSERT_TRUE(Keys("alt m d"));
  ASSERT_TRUE(Shows(true)) << "no full screen: " << seen_ << "\n" << run_.Err();
  ASSERT_TRUE(Running());
  ASSERT_TRUE(ChooseFromTheStrip(kScreenModeRow));
  ASSERT_TRUE(Shows(false)) << "no window: " << seen_ << "\n" << run_.Err();
  ASSERT_TRUE(Running());
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// Alt+Enter takes the window to full screen and back, more than once. The
// release of Alt after the chord opens no strip (only Alt alone does); and
// with the strip opened by Alt alone for its keys, Alt+Enter still takes
// the game back to a window: Alt closes the strip, Enter is the shortcut.
TEST_F(WorkerScreenSwitchProgramTest, AltEnterSwitchesBothWays) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  WriteGame(2);
  ASSERT_TRUE(PointerAside());
  Start();
  ASSERT_TRUE(Shows(false)) << run_.Err();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(Keys("alt+Return"));
    ASSERT_TRUE(Shows(true)) << "no full screen: " << seen_ << "\n" << run_.Err();
    ASSERT_TRUE(Running());
    ASSERT_TRUE(Xdotool("sleep 0.7"));
    EXPECT_TRUE(StripShut()) << "the strip opened after Alt+Enter";
    ASSERT_TRUE(Keys("alt+Return"));
    ASSERT_TRUE(Shows(false)) << "no window: " << seen_ << "\n" << run_.Err();
    ASSERT_TRUE(Running());
  }
  ASSERT_TRUE(Keys("alt+Return"));
  ASSERT_TRUE(Shows(true)) << "no full screen: " << seen_ << "\n" << run_.Err();
  ASSERT_TRUE(Keys("alt"));
  ASSERT_TRUE(WaitFor([&] { return StripOpen(); }, kSlowMachine)) << "Alt alone opened no strip\n" << run_.Err();
  ASSERT_TRUE(Keys("alt+Return"));
  ASSERT_TRUE(Shows(false)) << "no window from the strip's keys: " << seen_ << "\n" << run_.Err();
  ASSERT_TRUE(Running());
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// A box over the full screen, opened by the strip's keys or from the strip
// by the pointer, is shown and answered; the game goes on
// and still switches back to a window.
TEST_F(WorkerScreenSwitchProgramTest, ABoxOverTheFullScreenIsAnsweredAndTheGameGoesOn) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  struct Case {
    const char* name;
    std::function<bool()> open;
    const char* answer;
  };
  const Case cases[] = {
      // "システム", "終了": the quit question, answered No.
      {"the quit question by the strip's keys", [&] {
         return Keys("alt") && WaitFor([&] { return StripOpen(); }, kSlowMachine) && Keys("m q");
       }, "Escape"},
      {"the version box from the strip", [&] { return ChooseFromTheStrip(kVersionRow); }, "Return"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(2);
    ASSERT_TRUE(PointerAside());
    Start();
    ASSERT_TRUE(Shows(false)) << run_.Err();
    ASSERT_TRUE(Keys("alt+Return"));
    ASSERT_TRUE(Shows(true)) << "no full screen: " << seen_ << "\n" << run_.Err();
    ASSERT_TRUE(c.open()) << run_.Err();
    ASSERT_TRUE(BoxShows(true)) << "no box\n" << run_.Err();
    ASSERT_TRUE(Running());
    ASSERT_TRUE(Keys(c.answer));
    ASSERT_TRUE(BoxShows(false)) << "the box stayed\n" << run_.Err();
    ASSERT_TRUE(Running());
    ASSERT_TRUE(Keys("alt+Return"));
    ASSERT_TRUE(Shows(false)) << "no window after the box: " << seen_ << "\n" << run_.Err();
    EXPECT_EQ(Stop(), "exit 0") << run_.Err();
  }
}

// The window manager closes the window right after it switched into full
// screen, and while it switches back: the close asks first (the Enter of
// the switch does not answer it), "はい" (Enter) ends the run in order,
// exit 0.
TEST_F(WorkerScreenSwitchProgramTest, TheWindowClosedWhileItSwitchesAsksAndTheRunEndsInOrder) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  struct Case {
    const char* name;
    uint8_t startMode;
    bool whileSwitching;
  };
  const Case cases[] = {{"into full screen, right after", 2, false},
                        {"into full screen, while it switches", 2, true},
                        {"back to a window, while it switches", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(c.startMode);
    ASSERT_TRUE(PointerAside());
    Start();
    ASSERT_TRUE(Shows(c.startMode == 1)) << run_.Err();
    // The close comes with the keys of the switch still in the program's
    // queue, or as soon as the window has its new size.
    ASSERT_TRUE(Keys("alt+Return"));
    if (c.whileSwitching) {
      ASSERT_TRUE(CloseByManager());
    }
    ASSERT_TRUE(Shows(c.startMode != 1)) << "the switch did not end: " << seen_ << "\n" << run_.Err();
    if (!c.whileSwitching) {
      ASSERT_TRUE(CloseByManager());
    }
    ASSERT_TRUE(BoxShows(true)) << "no question before the close\n" << run_.Err();
    // The question stays on the screen while it waits: the worker's first
    // frame in the new mode, presented after the box, does not cover it.
    ASSERT_TRUE(Xdotool("sleep 1"));
    ASSERT_TRUE(BoxShows(true)) << "the question went from the screen\n" << run_.Err();
    ASSERT_TRUE(Running());
    ASSERT_TRUE(Keys("Return"));
    EXPECT_EQ(Ended(), "exit 0") << run_.Err();
    EXPECT_NE(run_.Out().find("window closed"), std::string::npos) << run_.Out();
  }
}

}  // namespace
}  // namespace orrivel
