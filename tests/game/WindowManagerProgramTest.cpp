// The program in a window on a virtual X display with a window manager
// (openbox), driven as a player drives it: the manager's maximise (as a task
// bar asks for it), the task-switching keys in full screen and the game's
// own question boxes, with real X events of the keyboard (xdotool).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SobAssembler.h"
#include "ProgramRun.h"
#include "TestBuildDirs.h"
#include "WindowOnDisplay.h"
#include "XKeyboardProbe.h"
#include "XSilentWindowManager.h"
#include "XWindowManagerRequests.h"
#include "cfg/SettingsText.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"
#include "game/DialogPainter.h"
#include "game/GameApplication.h"
#include "game/GameDialogs.h"
#include "platform/Messages.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

using test::Child;
using test::Describe;
using test::kSlowMachine;
using test::OnPath;
using test::WaitFor;
using test::XdotoolOn;

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The states of the manager a test looks at.
constexpr const char* kFullScreen = "_NET_WM_STATE_FULLSCREEN";
constexpr const char* kMaximizedVert = "_NET_WM_STATE_MAXIMIZED_VERT";
constexpr const char* kMaximizedHorz = "_NET_WM_STATE_MAXIMIZED_HORZ";
constexpr const char* kHidden = "_NET_WM_STATE_HIDDEN";
constexpr const char* kAbove = "_NET_WM_STATE_ABOVE";
constexpr const char* kMaximizeAction = "_NET_WM_ACTION_MAXIMIZE_HORZ";

class WindowManagerProgramTest : public ::testing::Test {
 protected:
  WindowManagerProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-manager-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    game_ = root_ / "game";
  }
  ~WindowManagerProgramTest() override {
    run_ = Child();
    manager_.Stop();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A 640 x 480 game (the player's files in the data folder) with the
  // shortcut keys (Alt+Enter: the screen-mode change) and the window style
  // given.
  void WriteGame(const std::string& scripts, uint32_t style,
                 const std::function<void(AppSettings&)>& adjust = [](AppSettings&) {}) {
    AppSettings settings;
    settings.SetSaveFolderMode(3);
    settings.system[4] = uint8_t(style);
    settings.system[5] = uint8_t(style >> 8);
    settings.system[6] = uint8_t(style >> 16);
    settings.system[7] = uint8_t(style >> 24);
    settings.system[16] = 102;
    settings.system[17] = 0;
    settings.system[18] = 1;
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = 2;
    adjust(settings);
    WriteBytes(game_ / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
    WriteBytes(game_ / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    WriteBytes(game_ / "USER.CFG", EncodeUserConfig(settings));
    // The player's folder as an earlier run left it (a folder without its
    // settings would be asked about first).
    WriteBytes(root_ / "data" / "Saves" / "USER.CFG", EncodeUserConfig(settings));
    WriteBytes(root_ / "data" / "Saves" / "APP_CFG.DAT", EncodeAppConfig(settings.appConfig));
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(scripts, project, error)) << error;
    for (auto& [name, bytes] : sob::ProjectFiles(project)) WriteBytes(game_ / "script" / name, bytes);
  }

  // A 1024 x 768 display with the window manager on it; false when either
  // (or the tools and X library the tests ask through) is missing.
  bool StartDesktop() {
    if (!OnPath("openbox") || !OnPath("xprop") || !OnPath("xdotool")) return false;
    if (!xServer_.Start("1024x768x24")) return false;
    display_ = xServer_.Name();
    if (!test::KeyboardFreeForAnotherClient(display_)) return false;
    return manager_.Start(display_);
  }

  // The options that start xlogo in place of the program.
  static test::ProgramOptions XLogo() {
    test::ProgramOptions options;
    options.program = "/usr/bin/xlogo";
    return options;
  }
  void Start() {
    test::ProgramOptions options;
    options.err = root_ / "stderr";
    run_ = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()}, options);
  }

  // The window of that X name once it is there; empty when it never is.
  std::string WindowNamed(const std::string& name) {
    std::string id;
    WaitFor(
        [&] {
          id = test::LastWindow(display_, "--name '^" + name + "$'");
          return !id.empty();
        },
        kSlowMachine);
    return id;
  }

  // The game's window once it shows: the first X window of its name can be
  // made anew, hidden, while the game readies its drawing.
  std::string GameWindow() {
    std::string id;
    WaitFor(
        [&] {
          id = test::LastWindow(display_, "--onlyvisible --name '^PROGRAM$'");
          return !id.empty();
        },
        kSlowMachine);
    return id;
  }

  bool Has(const std::string& id, const char* property, const char* name) {
    const std::optional<std::vector<std::string>> atoms = test::AtomsOf(display_, id, property);
    return atoms && std::find(atoms->begin(), atoms->end(), name) != atoms->end();
  }
  bool InState(const std::string& id, const char* state) { return Has(id, "_NET_WM_STATE", state); }
  bool Maximized(const std::string& id) { return InState(id, kMaximizedVert) || InState(id, kMaximizedHorz); }
  bool OffersMaximize(const std::string& id) { return Has(id, "_NET_WM_ALLOWED_ACTIONS", kMaximizeAction); }
  // Whether the game's own hints to the manager (the Motif ones) still ask
  // for a maximise: their functions word, with the maximise bit.
  bool HintsAskForMaximize(const std::string& id) {
    std::string said;
    if (!test::ReadCommand("xprop -display " + display_ + " -id " + id + " _MOTIF_WM_HINTS 2>/dev/null", said)) {
      return true;
    }
    const size_t equals = said.find('=');
    if (equals == std::string::npos) return true;
    std::istringstream words(said.substr(equals + 1));
    std::string flags, functions;
    if (!std::getline(words, flags, ',') || !std::getline(words, functions, ',')) return true;
    constexpr unsigned long kMotifMaximize = 1ul << 4;
    return (std::strtoul(functions.c_str(), nullptr, 16) & kMotifMaximize) != 0;
  }
  bool SizeIs(const std::string& id, int32_t width, int32_t height) {
    const std::optional<test::WindowPlace> place = test::PlaceOf(display_, id);
    return place && place->width == width && place->height == height;
  }
  bool Focused(const std::string& id) { return test::FocusedWindow(display_) == id; }
  // Where the focus is, and the windows a box's failure to take it may
  // come from, for a failure's message.
  std::string FocusReport(const std::string& box) {
    std::string report = "box " + box + ", focus on " + test::FocusedWindow(display_) + ", windows named QUESTION:";
    for (const std::string& id : test::FindWindows(display_, "--name '^QUESTION$'")) report += " " + id;
    report += ", shown:";
    for (const std::string& id : test::FindWindows(display_, "--onlyvisible --name '^QUESTION$'")) report += " " + id;
    report += ", game " + test::LastWindow(display_, "--onlyvisible --name '^PROGRAM$'");
    return report + "\n" + run_.Err();
  }
  // The window a window is transient for (the id as xdotool gives it);
  // empty when none.
  std::string TransientFor(const std::string& id) {
    std::string said;
    if (!test::ReadCommand("xprop -display " + display_ + " -id " + id + " WM_TRANSIENT_FOR 2>/dev/null", said)) {
      return std::string();
    }
    const size_t mark = said.find('#');
    if (mark == std::string::npos) return std::string();
    return std::to_string(std::strtoul(said.c_str() + mark + 1, nullptr, 16));
  }
  bool AskToMaximize(const std::string& id) {
    return test::AskWindowStates(display_, id, true, {kMaximizedVert, kMaximizedHorz});
  }
  bool XdotoolSays(const std::string& words) { return std::system((XdotoolOn(display_, 20) + words).c_str()) == 0; }
  bool Keys(const std::string& keys) { return XdotoolSays("key " + keys); }

  // The game with the scripts given, in a window whose style offers the
  // maximise, its frames on the worker when asked: its window once the
  // manager offers the maximise on it; empty, with a failure, when the
  // window never shows or the offer never comes.
  std::string StartOfferingMaximize(const std::string& scripts, bool threadMode = false) {
    WriteGame(scripts,
              platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX | platform::WS_MAXIMIZEBOX,
              [&](AppSettings& settings) { settings.user[0] = threadMode ? 1 : 0; });
    Start();
    const std::string game = GameWindow();
    if (game.empty()) {
      ADD_FAILURE() << "no window: " << run_.Err();
      return game;
    }
    if (!WaitFor([&] { return OffersMaximize(game); }, kSlowMachine)) {
      ADD_FAILURE() << "no maximise offered";
      return std::string();
    }
    return game;
  }

  // Moves the game's window as a player drags it, to about 200,150, and
  // gives where it then stands; nothing when it never got there. The
  // centred window may already lie near that place: the move is done once
  // the window stands elsewhere than it started.
  std::optional<test::WindowPlace> MovedByThePlayer(const std::string& game) {
    std::optional<test::WindowPlace> started, moved;
    if (!WaitFor([&] { return (started = test::PlaceOf(display_, game)).has_value(); }, kSlowMachine) ||
        !XdotoolSays("windowmove " + game + " 200 150")) {
      return std::nullopt;
    }
    const bool there = WaitFor(
        [&] {
          moved = test::PlaceOf(display_, game);
          const bool elsewhere = moved && (moved->left != started->left || moved->top != started->top);
          return elsewhere && moved->left >= 150 && moved->left < 250;
        },
        kSlowMachine);
    return there ? moved : std::nullopt;
  }

  // The manager maximises the game's window (the states given, as a task
  // bar asks), which the game turns into full screen; Alt+Enter then
  // brings the window back at its own size, not maximised, where the
  // player had it (`left`).
  void MaximiseTrip(const std::string& game, const test::WindowPlace& left, const std::vector<std::string>& states) {
    ASSERT_TRUE(test::AskWindowStates(display_, game, true, states));
    ASSERT_TRUE(WaitFor([&] { return InState(game, kFullScreen) && !Maximized(game) && SizeIs(game, 1024, 768); },
                        kSlowMachine))
        << "the maximise did not bring full screen: " << run_.Err();
    ASSERT_TRUE(WaitFor([&] { return Focused(game); }, kSlowMachine));
    ASSERT_TRUE(Keys("alt+Return"));
    std::optional<test::WindowPlace> back;
    EXPECT_TRUE(WaitFor(
        [&] {
          back = test::PlaceOf(display_, game);
          return !InState(game, kFullScreen) && !Maximized(game) && SizeIs(game, 640, 480) && back &&
                 back->left == left.left && back->top == left.top;
        },
        kSlowMachine))
        << "left at " << left.left << "," << left.top << "; back at "
        << (back ? std::to_string(back->left) + "," + std::to_string(back->top) + " " +
                       std::to_string(back->width) + "x" + std::to_string(back->height)
                 : "nowhere")
        << "\n"
        << run_.Err();
  }

  // Answers the box (or the dialog drawn in the game's window) with the
  // keys once it has the keyboard (given to it when the manager turned its
  // own activation down), and expects the answer to end the scripts in
  // order.
  void AnswerTheLastBox(const std::string& box, const std::string& keys) {
    if (!WaitFor([&] { return Focused(box); }, 10s)) XdotoolSays("windowfocus --sync " + box);
    ASSERT_TRUE(WaitFor([&] { return Focused(box); }, kSlowMachine)) << "the box never had the focus";
    ASSERT_TRUE(Keys(keys));
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "the keys did not answer the box: " << run_.Err();
    EXPECT_EQ(Describe(*status), "exit 0") << run_.Err();
  }

  // Starts the game again and expects its window at (x, y), where the last
  // run kept it; `why` goes with a failure.
  void ExpectTheNextStartAt(int32_t x, int32_t y, const std::string& why = {}) {
    Start();
    std::optional<test::WindowPlace> place;
    EXPECT_TRUE(WaitFor(
        [&] {
          place = test::LocateWindow(display_, "--onlyvisible --name '^PROGRAM$'");
          return place && place->left == x && place->top == y;
        },
        kSlowMachine))
        << "kept at " << x << "," << y << "; started at "
        << (place ? std::to_string(place->left) + "," + std::to_string(place->top) : "nowhere") << "\n"
        << why;
  }

  // Ends the run the orderly way and gives how it ended.
  std::string Stop() {
    run_.Signal(SIGTERM);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    return status ? Describe(*status) : "still running after the signal";
  }

  fs::path root_, game_;
  std::string display_;
  test::VirtualDisplay xServer_;
  test::WindowManagerOnDisplay manager_;
  Child run_;

 private:
  static inline int counter_ = 0;
};

// Clears the screen-mode switch (native 0, kind 0, value 0) once the key C
// (scan code 46) is held down (native 570), then yields for ever.
constexpr const char* kClearsTheSwitchOnC = R"(
vars
  int down = 0
scene MAIN
wait:
  yield
  native !IsKeyDown @keyC $down
  mov $down @held.1
held:
  bz 0 @wait
  native !SetScreenModeOption @switchOff @scratch
loop:
  yield
  jmp @loop
data
scratch:   word 0
keyC:      word 46
switchOff: word 0 0
)";

// The window manager offers its maximise on the game's window when the
// window's style has the maximise box; taking it switches the game to full
// screen as Alt+Enter does, and Alt+Enter brings back the window at its
// own size, not maximised. Once the scripts clear the screen-mode switch
// (the player holds C) the manager no longer offers it and refuses a task
// bar's request.
TEST_F(WindowManagerProgramTest, TheManagersMaximiseSwitchesToFullScreenWhileTheSwitchAllowsIt) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  const std::string game = StartOfferingMaximize(kClearsTheSwitchOnC);
  ASSERT_FALSE(game.empty());

  ASSERT_TRUE(AskToMaximize(game));
  EXPECT_TRUE(WaitFor([&] { return InState(game, kFullScreen) && !Maximized(game) && SizeIs(game, 1024, 768); },
                      kSlowMachine))
      << "the maximise did not bring full screen: " << run_.Err();
  ASSERT_TRUE(WaitFor([&] { return Focused(game); }, kSlowMachine));
  ASSERT_TRUE(Keys("alt+Return"));
  EXPECT_TRUE(WaitFor([&] { return !InState(game, kFullScreen) && !Maximized(game) && SizeIs(game, 640, 480); },
                      kSlowMachine))
      << "Alt+Enter did not bring back the window: " << run_.Err();

  // The key goes where the keyboard's focus is: the manager may still be
  // handing it back after the way back from full screen.
  ASSERT_TRUE(WaitFor([&] { return Focused(game); }, kSlowMachine)) << "the game lost the focus on the way back";
  ASSERT_TRUE(XdotoolSays("keydown c"));
  // The manager's offer may still come and go while it takes the changes
  // of the way back from full screen: the game's own hints tell first that
  // the scripts cleared the switch, and the manager takes them before the
  // request below.
  ASSERT_TRUE(WaitFor([&] { return !HintsAskForMaximize(game); }, kSlowMachine))
      << "the cleared switch left the game's hints: " << run_.Err();
  ASSERT_TRUE(WaitFor([&] { return !OffersMaximize(game); }, kSlowMachine))
      << "the cleared switch left the box: " << run_.Err();
  ASSERT_TRUE(XdotoolSays("keyup c"));
  ASSERT_TRUE(AskToMaximize(game));
  // The manager takes requests in order: once the second is done, so is
  // the first.
  ASSERT_TRUE(test::AskWindowStates(display_, game, true, {kAbove}));
  ASSERT_TRUE(WaitFor([&] { return InState(game, kAbove); }, kSlowMachine));
  EXPECT_FALSE(Maximized(game));
  EXPECT_FALSE(InState(game, kFullScreen));
  EXPECT_TRUE(SizeIs(game, 640, 480));
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// Every value the game's Motif hints took on the way back from full screen,
// as the manager saw them change: the window comes back offering the
// maximise its style keeps, and the hints change once, to withdraw it, when
// the scripts clear the switch, with one thread and with the worker. A box
// withdrawn and offered again on the way is a moment in which the manager
// takes a maximise (and, after a cleared switch, one the scripts turned
// off).
TEST_F(WindowManagerProgramTest, LeavingFullScreenNeverWithdrawsAndOffersTheMaximiseAgain) {
  if (!StartDesktop() || !OnPath("stdbuf")) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    const std::string game = StartOfferingMaximize(kClearsTheSwitchOnC, threadMode);
    ASSERT_FALSE(game.empty());

    // One line for each change of the property (xprop reads it anew on
    // each), the first for the value it had.
    const fs::path changes = root_ / (threadMode ? "hints-thread-mode" : "hints-one-thread");
    test::ProgramOptions spy;
    spy.program = "/usr/bin/stdbuf";
    spy.out = changes;
    spy.err = root_ / "spy-stderr";
    Child watch = test::StartProgramInWindow(
        display_, root_ / "spy", {"-oL", "xprop", "-spy", "-id", game, "_MOTIF_WM_HINTS"}, spy);
    const auto recorded = [&] {
      std::vector<bool> offers;
      std::istringstream lines(test::ReadText(changes));
      for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::istringstream words(line.substr(equals + 1));
        std::string flags, functions;
        if (!std::getline(words, flags, ',') || !std::getline(words, functions, ',')) continue;
        constexpr unsigned long kMotifMaximize = 1ul << 4;
        offers.push_back((std::strtoul(functions.c_str(), nullptr, 16) & kMotifMaximize) != 0);
      }
      return offers;
    };
    ASSERT_TRUE(WaitFor([&] { return !recorded().empty(); }, kSlowMachine)) << test::ReadText(root_ / "spy-stderr");

    ASSERT_TRUE(AskToMaximize(game));
    ASSERT_TRUE(WaitFor([&] { return InState(game, kFullScreen) && SizeIs(game, 1024, 768); }, kSlowMachine))
        << "the maximise did not bring full screen: " << run_.Err();
    ASSERT_TRUE(WaitFor([&] { return Focused(game); }, kSlowMachine));
    ASSERT_TRUE(Keys("alt+Return"));
    ASSERT_TRUE(WaitFor([&] { return !InState(game, kFullScreen) && SizeIs(game, 640, 480); }, kSlowMachine))
        << "Alt+Enter did not bring back the window: " << run_.Err();
    ASSERT_TRUE(WaitFor([&] { return Focused(game); }, kSlowMachine)) << "the game lost the focus on the way back";
    ASSERT_TRUE(XdotoolSays("keydown c"));
    ASSERT_TRUE(WaitFor([&] { return !recorded().empty() && !recorded().back(); }, kSlowMachine))
        << "the cleared switch left the game's hints: " << run_.Err();
    ASSERT_TRUE(XdotoolSays("keyup c"));
    EXPECT_EQ(Stop(), "exit 0") << run_.Err();
    EXPECT_EQ(recorded(), (std::vector<bool>{true, false})) << "the hints offered (1) or withdrew (0) the maximise so";
  }
}

// Lets the task-switching keys pass (system-key mode 1, native 0 kind 1),
// goes full screen (native 10), and 30 frames later keeps them (mode 0);
// back to a window once the key C (scan code 46) is held down (native
// 570), then yields for ever.
constexpr const char* kKeepsTheKeysOnceInFullScreen = R"(
vars
  int frames = 0
  int more = 0
  int down = 0
scene MAIN
  native !SetScreenModeOption @passKeys @scratch
  native !ChangeScreenMode @fullScreen @scratch
wait:
  yield
  inc $frames
  mov $frames @check.1
check:
  lt 0 30 $more
  mov $more @branch.1
branch:
  bz 0 @keep
  jmp @wait
keep:
  native !SetScreenModeOption @keepKeys @scratch
hold:
  yield
  native !IsKeyDown @keyC $down
  mov $down @held.1
held:
  bz 0 @hold
  native !ChangeScreenMode @window @scratch
loop:
  yield
  jmp @loop
data
scratch:    word 0
passKeys:   word 1 1
keepKeys:   word 1 0
fullScreen: word 2
window:     word 3
keyC:       word 46
)";

// System-key mode 0 set while the game is in full screen holds the
// keyboard at once; a real Alt+Tab then stays with the game, which is
// neither minimised nor left without the focus: the key after it still
// reaches the game, whose scripts then bring back its window.
TEST_F(WindowManagerProgramTest, AltTabInFullScreenKeepingTheKeysLeavesTheGameInFront) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  WriteGame(kKeepsTheKeysOnceInFullScreen, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX);
  Start();
  const std::string game = GameWindow();
  ASSERT_FALSE(game.empty()) << run_.Err();
  ASSERT_TRUE(WaitFor([&] { return test::KeyboardFreeForAnotherClient(display_) == false; }, kSlowMachine))
      << "mode 0 set in full screen did not hold the keyboard: " << run_.Err();
  ASSERT_TRUE(WaitFor([&] { return InState(game, kFullScreen) && Focused(game); }, kSlowMachine));

  ASSERT_TRUE(Keys("alt+Tab"));
  ASSERT_TRUE(XdotoolSays("keydown c"));
  EXPECT_TRUE(WaitFor([&] { return !InState(game, kFullScreen) && SizeIs(game, 640, 480); }, kSlowMachine))
      << "the game lost the keys after Alt+Tab: " << run_.Err();
  ASSERT_TRUE(XdotoolSays("keyup c"));
  EXPECT_FALSE(InState(game, kHidden));
  EXPECT_TRUE(Focused(game));
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// Keeps the task-switching keys (mode 0), asks for the screen mode
// SCREENMODE (2 full screen, 3 window), yields 60 frames, then asks a Yes/No
// question (native 794, caption "QUESTION") until it is answered Yes, and
// ends the scripts.
constexpr const char* kAsksUntilYes = R"(
vars
  int answer = 0
  int frames = 0
  int more = 0
scene MAIN
  native !SetScreenModeOption @keyMode @scratch
  native !ChangeScreenMode @screenMode @scratch
wait:
  yield
  inc $frames
  mov $frames @check.1
check:
  lt 0 60 $more
  mov $more @branch.1
branch:
  bz 0 @ask
  jmp @wait
ask:
  native !NativeAskYesNo @question $answer
  mov $answer @answered.1
answered:
  bz 0 @ask
  ret
data
scratch:    word 0
keyMode:    word 1 0
screenMode: word SCREENMODE
question:   word @caption @text 3
caption:    string "QUESTION"
text:       string "Go on?"
)";

// The game's question box is the active window as soon as it shows, in a
// window and in full screen: a real Return answers it (Yes, its default
// button), not the game behind it. In full screen keeping the keys the
// keyboard stays held while the box is open.
TEST_F(WindowManagerProgramTest, AQuestionBoxTakesTheKeyboardInAWindowAndInFullScreen) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  struct Case {
    const char* name;
    const char* screenMode;
    bool fullScreen;
  };
  for (const Case& c : {Case{"window", "3", false}, Case{"full screen", "2", true}}) {
    SCOPED_TRACE(c.name);
    std::string script = kAsksUntilYes;
    script.replace(script.find("SCREENMODE"), 10, c.screenMode);
    WriteGame(script, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX);
    Start();
    const std::string box = WindowNamed("QUESTION");
    ASSERT_FALSE(box.empty()) << run_.Err();
    EXPECT_TRUE(WaitFor([&] { return Focused(box); }, kSlowMachine)) << "the box never had the focus: " << FocusReport(box);
    if (c.fullScreen) {
      EXPECT_TRUE(WaitFor([&] { return test::KeyboardFreeForAnotherClient(display_) == false; }, kSlowMachine))
          << "the keyboard was let go while the box is open";
    }
    ASSERT_TRUE(Keys("Return"));
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "the Return did not answer the box: " << run_.Err();
    EXPECT_EQ(Describe(*status), "exit 0") << run_.Err();
  }
}

// A window manager that shows the game's question box long after it was
// asked to (one busy with the game's window on a loaded machine): the box
// still takes the keyboard once it shows, and a real Return answers it.
TEST_F(WindowManagerProgramTest, AQuestionBoxShownLongAfterItsMapStillTakesTheKeyboard) {
  if (!OnPath("xdotool") || !xServer_.Start("1024x768x24")) GTEST_SKIP() << "no virtual display or xdotool";
  display_ = xServer_.Name();
  test::SilentWindowManager lateManager;
  if (!lateManager.Start(display_)) GTEST_SKIP() << "the display cannot be taken over without the X library";
  // The keys go to the window with the focus, not to one under the pointer.
  ASSERT_TRUE(XdotoolSays("mousemove 0 0"));
  std::string script = kAsksUntilYes;
  script.replace(script.find("SCREENMODE"), 10, "3");
  WriteGame(script, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX);
  Start();
  // The game's window is shown as soon as it is asked for.
  ASSERT_TRUE(WaitFor([&] { return lateManager.MapsAsked() > 0; }, kSlowMachine))
      << "the game's window was never asked for\n" << run_.Err();
  lateManager.AnswerMaps();
  ASSERT_TRUE(WaitFor([&] { return !test::LastWindow(display_, "--onlyvisible --name '^PROGRAM$'").empty(); },
                      kSlowMachine))
      << run_.Err();
  // The box's map goes unanswered until the program has given up waiting
  // on it ...
  const std::string box = WindowNamed("QUESTION");
  ASSERT_FALSE(box.empty()) << run_.Err();
  ASSERT_TRUE(WaitFor([&] { return run_.Err().find("has not mapped the window yet") != std::string::npos; },
                      kSlowMachine))
      << run_.Err();
  // ... and for longer than a box used to go on asking for the focus: the
  // manager's own delay, which nothing here waits through for the program.
  std::this_thread::sleep_for(4s);
  lateManager.AnswerMaps();
  EXPECT_TRUE(WaitFor([&] { return Focused(box); }, kSlowMachine)) << "the box never had the focus\n" << run_.Err();
  ASSERT_TRUE(Keys("Return"));
  const std::optional<int> status = run_.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "the Return did not answer the box: " << run_.Err();
  EXPECT_EQ(Describe(*status), "exit 0") << run_.Err();
}

// The box that holds the keyboard is the one window the game's question
// had from its first show: the game's modal dialog, in front of the game
// for the manager, not a plain window of the same name made in its place
// (which the manager neither keeps with the game nor hands the keyboard
// to when the game is clicked).
TEST_F(WindowManagerProgramTest, TheQuestionBoxThatHoldsTheKeyboardIsTheGamesModalDialog) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  std::string script = kAsksUntilYes;
  script.replace(script.find("SCREENMODE"), 10, "3");
  WriteGame(script, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX);
  Start();
  ASSERT_FALSE(WindowNamed("PROGRAM").empty()) << run_.Err();
  std::string box;
  ASSERT_TRUE(WaitFor(
      [&] {
        box = test::FocusedWindow(display_);
        if (box.empty()) return false;
        const std::optional<std::string> name =
            test::OutputOf(XdotoolOn(display_, 60) + "getwindowname " + box + " 2>/dev/null");
        return name && name->rfind("QUESTION", 0) == 0;
      },
      kSlowMachine))
      << "no box had the keyboard: " << run_.Err();
  const std::string game = GameWindow();
  ASSERT_FALSE(game.empty()) << run_.Err();
  EXPECT_TRUE(Has(box, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"));
  EXPECT_TRUE(InState(box, "_NET_WM_STATE_MODAL"));
  EXPECT_EQ(TransientFor(box), game);
  ASSERT_TRUE(Keys("Return"));
  const std::optional<int> status = run_.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "the Return did not answer the box: " << run_.Err();
  EXPECT_EQ(Describe(*status), "exit 0") << run_.Err();
}

// Shows a notice (native 793, caption "FIRST"), then asks a Yes/No question
// (native 794, caption "SECOND"), and ends the scripts.
constexpr const char* kTwoBoxesInARow = R"(
vars
  int answer = 0
scene MAIN
  yield
  native !ShowMessage @notice $answer
  native !NativeAskYesNo @question $answer
  ret
data
notice:   word @first @text 0
question: word @second @text 3
first:    string "FIRST"
second:   string "SECOND"
text:     string "Go on?"
)";

// Two of the scripts' boxes in a row, each answered with a real Return as
// soon as it has the focus, with one thread and with the worker: the first
// box's window is gone while the game's threads go on waking the window
// thread, and no X error about it ends the run. Run after run, as the
// threads meet differently each time.
TEST_F(WindowManagerProgramTest, TwoBoxesInARowAnsweredWithReturnNeverEndTheRunOnAnXError) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  constexpr int kRuns = 6;
  for (const bool threadMode : {false, true}) {
    WriteGame(kTwoBoxesInARow, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX,
              [&](AppSettings& settings) { settings.user[0] = threadMode ? 1 : 0; });
    for (int run = 1; run <= kRuns; ++run) {
      SCOPED_TRACE(std::string(threadMode ? "thread mode" : "one thread") + ", run " + std::to_string(run));
      Start();
      std::optional<int> status;
      const auto ended = [&] {
        if (!status) status = run_.Wait(0ms);
        return status.has_value();
      };
      for (const char* caption : {"FIRST", "SECOND"}) {
        SCOPED_TRACE(caption);
        // The box holding the keys, or the run over: on a busy machine a
        // Return may be held long enough to repeat, and the repeat answers
        // the next box as well.
        std::string box;
        const auto ready = [&] {
          if (ended()) return true;
          box = test::LastWindow(display_, std::string("--name '^") + caption + "$'");
          return !box.empty() && Focused(box);
        };
        // The manager may turn the box's own activation down (the test
        // above holds it to that): the keyboard is then given to it.
        if (!WaitFor(ready, 10s) && !box.empty()) XdotoolSays("windowfocus --sync " + box);
        ASSERT_TRUE(WaitFor(ready, kSlowMachine)) << "the box never had the focus: " << run_.Err();
        if (ended()) break;
        ASSERT_TRUE(Keys("Return"));
      }
      if (!ended()) status = run_.Wait(kSlowMachine);
      ASSERT_TRUE(status) << "the boxes' answers did not end the scripts: " << run_.Err();
      EXPECT_EQ(Describe(*status), "exit 0") << run_.Err();
      EXPECT_EQ(run_.Err().find("X Error"), std::string::npos) << run_.Err();
    }
  }
}

// Goes to full screen, yields 60 frames, asks native 796's question
// (caption "PLACE") and ends once it is answered.
constexpr const char* kDialogInFullScreen = R"(
vars
  int frames = 0
  int more = 0
  int answer = 0
scene MAIN
  native !ChangeScreenMode @fullScreen @scratch
wait:
  yield
  inc $frames
  mov $frames @check.1
check:
  lt 0 60 $more
  mov $more @branch.1
branch:
  bz 0 @ask
  jmp @wait
ask:
  native !SendDialogRequest @question $answer
  ret
data
scratch:    word 0
fullScreen: word 2
question:   word 1 @caption @text
caption:    string "PLACE"
text:       string "Go on?"
)";

// In full screen the game's dialog stands in the middle of the screen, the
// client area the game's picture fills (the menu bar opens over it), with
// one thread and with the worker.
TEST_F(WindowManagerProgramTest, InFullScreenTheDialogStandsInTheMiddleOfTheScreen) {
  if (!StartDesktop() || !OnPath("import")) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  platform::Size frame;
  {
    GameApplication app;
    const platform::DialogRequest question = app.dialogs.MessageLayout(2, "Go on?", true);
    frame = DialogPainter::FrameSize(platform::Size{question.rect.Width(), question.rect.Height()});
  }
  const int32_t left = (1024 - frame.width) / 2, top = (768 - frame.height) / 2;
  constexpr uint32_t kCaptionColour = 0x0A246A;
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    WriteGame(kDialogInFullScreen, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX,
              [&](AppSettings& settings) { settings.user[0] = threadMode ? 1 : 0; });
    Start();
    const std::string game = GameWindow();
    ASSERT_FALSE(game.empty()) << run_.Err();
    ASSERT_TRUE(WaitFor([&] { return InState(game, kFullScreen) && SizeIs(game, 1024, 768); }, kSlowMachine))
        << "never in full screen: " << run_.Err();
    // The caption bar starts a pixel inside the frame's top left corner.
    test::ScreenShot shot;
    int32_t captionRow = -1;
    const bool placed = WaitFor(
        [&] {
          if (!shot.Grab(display_)) return false;
          captionRow = -1;
          for (int32_t y = 0; y < 768 && captionRow < 0; ++y) {
            if (shot.Pixel(left + 40, y) == kCaptionColour) captionRow = y;
          }
          return captionRow == top + 1 && shot.Pixel(left, top + 10) != kCaptionColour &&
                 shot.Pixel(left + 1, top + 10) == kCaptionColour;
        },
        kSlowMachine);
    EXPECT_TRUE(placed) << "the caption's first row is " << captionRow << ", the middle's " << top + 1;
    // The dialog is drawn in the game's window, which takes its keys.
    AnswerTheLastBox(game, "Return");
  }
}

// A notice with one long Latin line (native 793, caption "LONG"), then the
// end of the scripts.
constexpr const char* kLongLatinNotice = R"(
vars
  int answer = 0
scene MAIN
  yield
  native !ShowMessage @notice $answer
  ret
data
notice: word @caption @text 0
caption: string "LONG"
text:    string "The night train left the station and the conductor walked slowly along the platform, checking every ticket twice before he let anyone board the last carriage."
)";

// The program's own message box wraps a long Latin line at a space, as
// every box of the program does: the box the player sees in a real window,
// with one thread and with the worker, is the painter's picture that was
// looked at (tests/platform/golden/message-box-latin-wrap.png: "...and the"
// / "conductor...", no word cut, no line starting with a space).
TEST_F(WindowManagerProgramTest, ALongLatinLineInTheScriptsBoxBreaksAtASpace) {
  if (!StartDesktop() || !OnPath("import")) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  tools::PngPicture golden;
  std::string error;
  ASSERT_TRUE(tools::ReadPng(ORRIVEL_SOURCE_DIR "/tests/platform/golden/message-box-latin-wrap.png", &golden, &error))
      << error;
  const auto goldenPixel = [&](uint32_t x, uint32_t y) {
    const size_t at = (size_t(y) * golden.width + x) * 4;
    return uint32_t(golden.pixels[at + 2]) << 16 | uint32_t(golden.pixels[at + 1]) << 8 | golden.pixels[at];
  };
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    WriteGame(kLongLatinNotice, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX,
              [&](AppSettings& settings) { settings.user[0] = threadMode ? 1 : 0; });
    Start();
    const std::string box = WindowNamed("LONG");
    ASSERT_FALSE(box.empty()) << run_.Err();
    test::ScreenShot shot;
    size_t differing = 0;
    const bool same = WaitFor(
        [&] {
          if (!shot.Grab(display_, box) || shot.Picture().width != golden.width ||
              shot.Picture().height != golden.height) {
            return false;
          }
          differing = 0;
          for (uint32_t y = 0; y < golden.height; ++y) {
            for (uint32_t x = 0; x < golden.width; ++x) differing += shot.Pixel(int32_t(x), int32_t(y)) != goldenPixel(x, y);
          }
          return differing == 0;
        },
        kSlowMachine);
    EXPECT_TRUE(same) << "the box shows " << shot.Picture().width << " x " << shot.Picture().height << ", the golden "
                      << golden.width << " x " << golden.height << "; " << differing << " pixels differ";
    AnswerTheLastBox(box, "Return");
  }
}

// A Yes/No question (native 794, caption "FIRST", a wide text of five lines)
// and, in the same step, an OK/Cancel one (native 795, caption "SECOND",
// short), then the end of the scripts.
constexpr const char* kQuestionThenAnother = R"(
vars
  int answer = 0
scene MAIN
  yield
  native !NativeAskYesNo @first $answer
  native !AskOkCancel @second $answer
  ret
data
first:       word @firstCaption @firstText 3
second:      word @secondCaption @secondText 0
firstCaption:  string "FIRST"
secondCaption: string "SECOND"
firstText:     string "The first of two questions, asked over the game's picture with a text long\nenough to stand well out past the second box on both sides, so that what is\nleft of it once it was answered would show beside the second box.\nA fourth line.\nA fifth line."
secondText:    string "Go on?"
)";

// The box the player answered is gone from the game's window while the
// next box of the same step is open: the game's window shows its own
// picture where the first box stood (no pixel of a box's face left there),
// with one thread and with the worker.
TEST_F(WindowManagerProgramTest, AnAnsweredBoxLeavesNoTraceWhileTheNextBoxIsOpen) {
  if (!StartDesktop() || !OnPath("import")) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  constexpr uint32_t kBoxFace = 0xF0F0F0;
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    WriteGame(kQuestionThenAnother, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX,
              [&](AppSettings& settings) { settings.user[0] = threadMode ? 1 : 0; });
    Start();
    const std::string game = GameWindow();
    ASSERT_FALSE(game.empty()) << run_.Err();
    const std::string first = WindowNamed("FIRST");
    ASSERT_FALSE(first.empty()) << run_.Err();
    std::optional<test::WindowPlace> firstPlace, gamePlace;
    ASSERT_TRUE(WaitFor([&] { return (firstPlace = test::PlaceOf(display_, first)) && Focused(first); }, 10s) ||
                (XdotoolSays("windowfocus --sync " + first) && (firstPlace = test::PlaceOf(display_, first))));
    ASSERT_TRUE((gamePlace = test::PlaceOf(display_, game)).has_value());
    ASSERT_TRUE(Keys("Return"));
    const std::string second = WindowNamed("SECOND");
    ASSERT_FALSE(second.empty()) << run_.Err();
    std::optional<test::WindowPlace> secondPlace;
    ASSERT_TRUE(WaitFor([&] { return (secondPlace = test::PlaceOf(display_, second)).has_value(); }, kSlowMachine));
    // Where the first box stood over the game's window, away from the
    // second box and the manager's frame around it.
    constexpr int32_t kFrameRoom = 40;
    const auto inside = [](const test::WindowPlace& place, int32_t x, int32_t y, int32_t room) {
      return x >= place.left - room && x < place.left + place.width + room && y >= place.top - room &&
             y < place.top + place.height + room;
    };
    test::ScreenShot shot;
    size_t looked = 0, face = 0;
    const bool clean = WaitFor(
        [&] {
          if (!shot.Grab(display_)) return false;
          looked = face = 0;
          for (int32_t y = firstPlace->top; y < firstPlace->top + firstPlace->height; ++y) {
            for (int32_t x = firstPlace->left; x < firstPlace->left + firstPlace->width; ++x) {
              if (!inside(*gamePlace, x, y, 0) || inside(*secondPlace, x, y, kFrameRoom)) continue;
              ++looked;
              face += shot.Pixel(x, y) == kBoxFace;
            }
          }
          return looked > 0 && face == 0;
        },
        kSlowMachine);
    ASSERT_GT(looked, 1000u) << "the boxes stand where the test cannot tell them apart";
    EXPECT_TRUE(clean) << face << " of " << looked << " pixels still show the answered box";
    AnswerTheLastBox(second, "Return");
  }
}

// Asks a Yes/No question (native 794, caption "QUESTION") until the answer
// is ANSWER (1 Yes, 0 No), then ends the scripts.
constexpr const char* kAsksUntilAnswered = R"(
vars
  int answer = 0
  int done = 0
scene MAIN
  yield
ask:
  native !NativeAskYesNo @question $answer
  mov $answer @compare.1
compare:
  eq 0 ANSWER $done
  mov $done @answered.1
answered:
  bz 0 @ask
  ret
data
question: word @caption @text 3
caption:  string "QUESTION"
text:     string "Go on?"
)";

// The letters of a Yes/No box's buttons answer it, as the player's system
// boxes answer to them: Y for Yes and N for No, lower or upper case, with
// one thread and with the worker.
TEST_F(WindowManagerProgramTest, YAndNAnswerAYesNoBox) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  const struct {
    const char* key;
    const char* answer;
  } cases[] = {{"y", "1"}, {"n", "0"}, {"shift+n", "0"}};
  for (const auto& c : cases) {
    for (const bool threadMode : {false, true}) {
      SCOPED_TRACE(std::string(c.key) + (threadMode ? ", thread mode" : ", one thread"));
      std::string script = kAsksUntilAnswered;
      script.replace(script.find("ANSWER"), 6, c.answer);
      WriteGame(script, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX,
                [&](AppSettings& settings) { settings.user[0] = threadMode ? 1 : 0; });
      Start();
      const std::string box = WindowNamed("QUESTION");
      ASSERT_FALSE(box.empty()) << run_.Err();
      AnswerTheLastBox(box, c.key);
    }
  }
}

// MAIN only yields: the game is its window.
constexpr const char* kYieldsForEver = R"(
scene MAIN
loop:
  yield
  jmp @loop
)";

// The game's window comes back where the player left it, after a trip to
// full screen and run after run: the window manager's frame does not push
// it further each time.
TEST_F(WindowManagerProgramTest, TheWindowComesBackWhereThePlayerLeftIt) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  WriteGame(kYieldsForEver, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX);
  const std::string visible = "--onlyvisible --name '^PROGRAM$'";
  Start();
  std::string game = GameWindow();
  ASSERT_FALSE(game.empty()) << run_.Err();
  ASSERT_TRUE(WaitFor([&] { return !test::FindWindows(display_, visible).empty(); }, kSlowMachine));
  const std::optional<test::WindowPlace> left = MovedByThePlayer(game);
  ASSERT_TRUE(left.has_value());
  // A trip to full screen and back leaves it there too.
  ASSERT_TRUE(WaitFor([&] { return Focused(game); }, kSlowMachine));
  ASSERT_TRUE(Keys("alt+Return"));
  // The manager marks the window full screen as soon as the game asks; the
  // way back starts once the window covers the screen.
  ASSERT_TRUE(WaitFor([&] { return InState(game, kFullScreen) && SizeIs(game, 1024, 768); }, kSlowMachine))
      << run_.Err();
  ASSERT_TRUE(Keys("alt+Return"));
  std::optional<test::WindowPlace> back;
  EXPECT_TRUE(WaitFor(
      [&] {
        back = test::PlaceOf(display_, game);
        return !InState(game, kFullScreen) && back && back->left == left->left && back->top == left->top;
      },
      kSlowMachine))
      << "left at " << left->left << "," << left->top << "; back at "
      << (back ? std::to_string(back->left) + "," + std::to_string(back->top) : "nowhere");
  ASSERT_EQ(Stop(), "exit 0") << run_.Err();
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Start();
    std::optional<test::WindowPlace> place;
    EXPECT_TRUE(WaitFor(
        [&] {
          place = test::LocateWindow(display_, visible);
          return place && place->left == left->left && place->top == left->top;
        },
        kSlowMachine))
        << "left at " << left->left << "," << left->top << "; back at "
        << (place ? std::to_string(place->left) + "," + std::to_string(place->top) : "nowhere");
    ASSERT_EQ(Stop(), "exit 0") << run_.Err();
  }

}

// The window manager's maximise (a task bar's request) moves the window to
// the work area's corner as it fills it, and the game turns the maximise
// into full screen: Alt+Enter then brings the window back where the player
// had put it, not at that corner, trip after trip, with one thread and
// with the worker. The maximise follows the player's move at once: the
// move is read only once the window is stretched.
TEST_F(WindowManagerProgramTest, AfterTheManagersMaximiseAltEnterBringsTheWindowBackWhereThePlayerHadIt) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    const std::string game = StartOfferingMaximize(kYieldsForEver, threadMode);
    ASSERT_FALSE(game.empty());
    const std::optional<test::WindowPlace> left = MovedByThePlayer(game);
    ASSERT_TRUE(left.has_value());
    for (int trip = 1; trip <= 3; ++trip) {
      SCOPED_TRACE("trip " + std::to_string(trip));
      MaximiseTrip(game, *left, {kMaximizedVert, kMaximizedHorz});
      if (HasFailure()) break;
    }
    ASSERT_EQ(Stop(), "exit 0") << run_.Err();
  }
}

// The scripts clearing the screen-mode switch take the maximise box off the
// window's frame, and the window stays where the player put it: it does not
// jump by its frame's size towards the screen's corner, nor is it kept
// there for the next start.
TEST_F(WindowManagerProgramTest, ClearingTheSwitchLeavesTheWindowWhereThePlayerPutIt) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  const std::string game = StartOfferingMaximize(kClearsTheSwitchOnC);
  ASSERT_FALSE(game.empty());
  const std::optional<test::WindowPlace> left = MovedByThePlayer(game);
  ASSERT_TRUE(left.has_value());
  ASSERT_TRUE(WaitFor([&] { return Focused(game); }, kSlowMachine));
  ASSERT_TRUE(XdotoolSays("keydown c"));
  ASSERT_TRUE(WaitFor([&] { return !HintsAskForMaximize(game); }, kSlowMachine)) << run_.Err();
  ASSERT_TRUE(XdotoolSays("keyup c"));
  // The manager takes requests in order: once this one is done, so are the
  // moves the game asked for with the change of its frame.
  ASSERT_TRUE(test::AskWindowStates(display_, game, true, {kAbove}));
  ASSERT_TRUE(WaitFor([&] { return InState(game, kAbove); }, kSlowMachine));
  const std::optional<test::WindowPlace> after = test::PlaceOf(display_, game);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->left, left->left) << run_.Err();
  EXPECT_EQ(after->top, left->top) << run_.Err();
  EXPECT_TRUE(SizeIs(game, 640, 480));
  ASSERT_EQ(Stop(), "exit 0") << run_.Err();
  ExpectTheNextStartAt(left->left, left->top);
  ASSERT_EQ(Stop(), "exit 0") << run_.Err();
}

// A maximise of one axis alone (the manager's middle button on its
// maximise box, a task bar asking for the vertical or the horizontal one)
// is a maximise as the whole one is: the game turns it into full screen,
// and Alt+Enter brings the window back at its own size where the player
// had it, with no axis left stretched, with one thread and with the
// worker.
TEST_F(WindowManagerProgramTest, AMaximiseOfOneAxisIsTakenAsTheWholeOne) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    const std::string game = StartOfferingMaximize(kYieldsForEver, threadMode);
    ASSERT_FALSE(game.empty());
    const std::optional<test::WindowPlace> left = MovedByThePlayer(game);
    ASSERT_TRUE(left.has_value());
    for (const char* axis : {kMaximizedVert, kMaximizedHorz}) {
      SCOPED_TRACE(axis);
      MaximiseTrip(game, *left, {axis});
      if (HasFailure()) break;
    }
    ASSERT_EQ(Stop(), "exit 0") << run_.Err();
  }
}

// A resize by the window's top-left corner moves the window as it
// stretches it (the manager does both in one step): the size is taken
// back, and the window stays at its new corner, which is its place from
// then on: a trip to full screen brings it back there, and the next start
// shows it there.
TEST_F(WindowManagerProgramTest, AfterAResizeByItsTopLeftCornerTheWindowKeepsItsNewPlace) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  const std::string game = StartOfferingMaximize(kYieldsForEver);
  ASSERT_FALSE(game.empty());
  const std::optional<test::WindowPlace> left = MovedByThePlayer(game);
  ASSERT_TRUE(left.has_value());
  // The manager reads the corner as its frame's or the client area's,
  // as it likes: the window stands up and left of where it was.
  ASSERT_TRUE(test::AskWindowMoveResize(display_, game, left->left - 60, left->top - 40, 700, 520));
  std::optional<test::WindowPlace> resized;
  ASSERT_TRUE(WaitFor(
      [&] {
        resized = test::PlaceOf(display_, game);
        return resized && resized->left < left->left - 30 && resized->top < left->top - 10 && SizeIs(game, 640, 480);
      },
      kSlowMachine))
      << "moved from " << left->left << "," << left->top << " to "
      << (resized ? std::to_string(resized->left) + "," + std::to_string(resized->top) + " " +
                        std::to_string(resized->width) + "x" + std::to_string(resized->height)
                  : "nowhere")
      << "\n"
      << run_.Err();
  const int32_t cornerX = resized->left, cornerY = resized->top;
  ASSERT_TRUE(WaitFor([&] { return Focused(game); }, kSlowMachine));
  ASSERT_TRUE(Keys("alt+Return"));
  ASSERT_TRUE(WaitFor([&] { return InState(game, kFullScreen) && SizeIs(game, 1024, 768); }, kSlowMachine))
      << run_.Err();
  ASSERT_TRUE(Keys("alt+Return"));
  std::optional<test::WindowPlace> back;
  EXPECT_TRUE(WaitFor(
      [&] {
        back = test::PlaceOf(display_, game);
        return !InState(game, kFullScreen) && back && back->left == cornerX && back->top == cornerY;
      },
      kSlowMachine))
      << "resized at " << cornerX << "," << cornerY << "; back at "
      << (back ? std::to_string(back->left) + "," + std::to_string(back->top) : "nowhere");
  ASSERT_EQ(Stop(), "exit 0") << run_.Err();
  ExpectTheNextStartAt(cornerX, cornerY);
  ASSERT_EQ(Stop(), "exit 0") << run_.Err();
}

// The display goes away under the game (the X server ends): the game ends
// with its last writes, and they keep the window's place as the end of a
// stop signal keeps it: the next start shows the window where the player
// had put it, with one thread and with the worker. The game must have
// heard of the move before the display goes (a move the server sends just
// before it ends never reaches the game): it answers a ping only once it
// has read what the server sent it before.
TEST_F(WindowManagerProgramTest, AfterTheDisplayIsLostTheNextStartShowsTheWindowWhereItWas) {
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
    WriteGame(kYieldsForEver, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX,
              [&](AppSettings& settings) { settings.user[0] = threadMode ? 1 : 0; });
    Start();
    const std::string game = GameWindow();
    ASSERT_FALSE(game.empty()) << run_.Err();
    const std::optional<test::WindowPlace> left = MovedByThePlayer(game);
    ASSERT_TRUE(left.has_value());
    // Twice: the first answer can come from the very read that brought the
    // move, which the game takes in just after it; the second comes once it
    // has.
    for (int ping = 0; ping < 2; ++ping) {
      ASSERT_TRUE(test::PingAnswered(display_, game, int(kSlowMachine.count()))) << run_.Err();
    }
    // The server first: a manager that ends lets go of the window, and
    // moves it.
    xServer_.Stop();
    manager_.Stop();
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running after its display went away";
    const std::string lost = run_.Err();
    ASSERT_NE(lost.find("the display is gone"), std::string::npos) << lost;
    ASSERT_TRUE(StartDesktop());
    ExpectTheNextStartAt(left->left, left->top, lost);
    ASSERT_EQ(Stop(), "exit 0") << run_.Err();
    manager_.Stop();
    xServer_.Stop();
  }
}

// Another program destroys the game's window (closes it by force, as
// `xdotool windowclose` does): the game ends as when the player closes it
// and says yes, in order and with its last writes, no X error ending it on
// the way: the next start shows the window where the player had put it,
// with one thread and with the worker. Disabled: when the window goes
// while the game makes its first renderer for it, SDL makes the X window
// anew on the way; the game then ends in order and without an X error,
// but keeps the new window's place, not the one the player gave it.
TEST_F(WindowManagerProgramTest, DISABLED_AWindowDestroyedByAnotherProgramEndsTheGameInOrder) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    WriteGame(kYieldsForEver, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX,
              [&](AppSettings& settings) { settings.user[0] = threadMode ? 1 : 0; });
    Start();
    const std::string game = GameWindow();
    ASSERT_FALSE(game.empty()) << run_.Err();
    const std::optional<test::WindowPlace> left = MovedByThePlayer(game);
    ASSERT_TRUE(left.has_value());
    ASSERT_TRUE(XdotoolSays("windowclose " + game));
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running without its window: " << run_.Err();
    const std::string ended = run_.Err();
    EXPECT_EQ(Describe(*status), "exit 0") << ended;
    EXPECT_EQ(ended.find("X Error"), std::string::npos) << ended;
    ExpectTheNextStartAt(left->left, left->top, ended);
    ASSERT_EQ(Stop(), "exit 0") << run_.Err();
  }
}

// A question box another program destroys is taken as closed: its answer
// is the one of Esc (No), and the scripts, asking until they hear No, end
// in order, with one thread and with the worker.
TEST_F(WindowManagerProgramTest, AQuestionBoxDestroyedByAnotherProgramIsTakenAsClosed) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    std::string script = kAsksUntilAnswered;
    script.replace(script.find("ANSWER"), 6, "0");
    WriteGame(script, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX,
              [&](AppSettings& settings) { settings.user[0] = threadMode ? 1 : 0; });
    Start();
    // The box the player sees: the first window of its name can be made
    // anew, hidden, while the box readies its drawing.
    std::string box;
    ASSERT_TRUE(WaitFor(
        [&] {
          box = test::LastWindow(display_, "--onlyvisible --name '^QUESTION$'");
          return !box.empty();
        },
        kSlowMachine))
        << run_.Err();
    ASSERT_TRUE(XdotoolSays("windowclose " + box));
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "the box's loss did not answer it: " << run_.Err();
    EXPECT_EQ(Describe(*status), "exit 0") << run_.Err();
    EXPECT_EQ(run_.Err().find("X Error"), std::string::npos) << run_.Err();
  }
}

// Puts a text on the desktop's clipboard, then yields for ever.
constexpr const char* kPutsTextOnTheClipboard = R"(
vars
  int result = 0
scene MAIN
  native !SetClipboardText @clip $result
loop:
  yield
  jmp @loop
data
clip: word @text 0
text: string "ORRIVEL"
)";

// A program asks for the game's text on the clipboard and ends at once:
// the game's answer finds its window gone, which is no fault of the game:
// the game goes on, and ends in order when asked.
TEST_F(WindowManagerProgramTest, AProgramThatPastesAndEndsAtOnceLeavesTheGameRunning) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  WriteGame(kPutsTextOnTheClipboard, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX);
  Start();
  ASSERT_FALSE(GameWindow().empty()) << run_.Err();
  ASSERT_TRUE(WaitFor([&] { return test::ClipboardOwned(display_); }, kSlowMachine)) << run_.Err();
  ASSERT_TRUE(test::AskClipboardIntoAWindowThatGoes(display_));
  // The game says its answer failed, or it ended on it.
  std::optional<int> ended;
  ASSERT_TRUE(WaitFor(
      [&] {
        ended = run_.Wait(std::chrono::milliseconds(0));
        return ended || run_.Err().find("another program's, and is gone") != std::string::npos;
      },
      kSlowMachine))
      << run_.Err();
  ASSERT_FALSE(ended) << Describe(*ended) << "\n" << run_.Err();
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// Starting the game again while it runs brings the running copy's window
// forward, whether the player minimised it or another program's window
// covers it: the second copy ends with 3 without a box of its own, and the
// first copy's window is the active one, shown normally.
TEST_F(WindowManagerProgramTest, ASecondCopyBringsTheRunningCopysWindowForward) {
  if (!StartDesktop() || !OnPath("xlogo")) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  WriteGame(kYieldsForEver, platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX);
  Start();
  const std::string game = GameWindow();
  ASSERT_FALSE(game.empty()) << run_.Err();
  const auto active = [&] {
    const std::optional<std::string> said = test::OutputOf(XdotoolOn(display_, 20) + "getactivewindow 2>/dev/null");
    return said ? said->substr(0, said->find('\n')) : std::string();
  };
  ASSERT_TRUE(WaitFor([&] { return active() == game; }, kSlowMachine)) << run_.Err();

  // Another program's window, made the active one above the game's.
  Child cover = test::StartProgramInWindow(display_, root_ / "cover", {}, XLogo());
  const std::string logo = WindowNamed("xlogo");
  ASSERT_FALSE(logo.empty());
  struct Away {
    const char* how;
    std::function<bool()> send;
    std::function<bool()> gone;
  };
  const Away aways[] = {
      {"covered", [&] { return XdotoolSays("windowactivate " + logo); }, [&] { return active() == logo; }},
      {"minimised", [&] { return XdotoolSays("windowminimize " + game); },
       [&] { return InState(game, kHidden) && active() != game; }},
  };
  int copies = 0;
  for (const Away& away : aways) {
    SCOPED_TRACE(away.how);
    ASSERT_TRUE(away.send());
    ASSERT_TRUE(WaitFor(away.gone, kSlowMachine));
    test::ProgramOptions options;
    options.err = root_ / ("second-stderr" + std::to_string(copies++));
    Child second = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()}, options);
    const std::optional<int> status = second.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "the second copy is still running\n" << second.Err();
    EXPECT_EQ(Describe(*status), "exit 3") << second.Err();
    EXPECT_EQ(second.Err().find("[message box]"), std::string::npos) << second.Err();
    EXPECT_TRUE(WaitFor([&] { return active() == game && !InState(game, kHidden); }, kSlowMachine))
        << "active: " << active();
    EXPECT_TRUE(WaitFor([&] { return Focused(game); }, kSlowMachine));
  }
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// The start-up report lists the desktop's other programs by their windows'
// titles, as a player's report of a problem should: another program's
// window shown when the game starts is in its "[ Application ]" section.
TEST_F(WindowManagerProgramTest, TheStartUpReportListsTheDesktopsProgramWindows) {
  if (!StartDesktop() || !OnPath("xlogo")) GTEST_SKIP() << "no virtual display, window manager, tools or X library";
  Child cover = test::StartProgramInWindow(display_, root_ / "cover", {}, XLogo());
  ASSERT_FALSE(WindowNamed("xlogo").empty());
  WriteGame(kYieldsForEver, platform::WS_CAPTION | platform::WS_SYSMENU,
            [](AppSettings& settings) { settings.user[14] = 1; });
  Start();
  ASSERT_FALSE(WindowNamed("PROGRAM").empty()) << run_.Err();
  ASSERT_EQ(Stop(), "exit 0") << run_.Err();
  std::ifstream file(root_ / "data" / "Saves" / "SYS_LOG.TXT", std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t from = report.find("\r\n\r\n[ Application ]\r\n");
  const size_t to = report.find("\r\n\r\n[ Process ]\r\n");
  ASSERT_NE(from, std::string::npos) << report;
  ASSERT_NE(to, std::string::npos) << report;
  const std::string section = report.substr(from, to - from);
  EXPECT_NE(section.find("]\r\nxlogo\r\n"), std::string::npos) << section;
}

}  // namespace
}  // namespace orrivel
