// The program's start on a virtual X display, as the player's monitor and
// the player see it: a full-screen start changes the display's mode once,
// and a dialog of the start is answered by an input file's first frame.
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
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SobAssembler.h"
#include "ProgramRun.h"
#include "TestBuildDirs.h"
#include "WindowOnDisplay.h"
#include "XModeWatch.h"
#include "XForgetfulWindowManager.h"
#include "XSilentWindowManager.h"
#include "XWindowManagerRequests.h"
#include "cfg/SettingsText.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Yields frame after frame: runs until something ends it.
constexpr const char* kYields = "scene MAIN\nloop:\n  yield\n  jmp @loop\n";

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

using test::Child;
using test::Describe;
using test::kSlowMachine;
using test::OnPath;
using test::WaitFor;

void SetGameSize(AppSettings& settings, int width, int height) {
  settings.system[0] = uint8_t(width & 0xFF);
  settings.system[1] = uint8_t(width >> 8);
  settings.system[2] = uint8_t(height & 0xFF);
  settings.system[3] = uint8_t(height >> 8);
}

class StartUpDisplayProgramTest : public ::testing::Test {
 protected:
  StartUpDisplayProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-startup-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    game_ = root_ / "game";
    fs::create_directories(root_ / "runtime");
    fs::create_directories(root_ / "home");
  }
  ~StartUpDisplayProgramTest() override {
    manager_.Stop();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A 640 x 480 game in save-folder mode 3 (the player's files in the data
  // folder); `adjust` changes its settings before they are written, the
  // player's own files included.
  void WriteGame(const char* scripts, const std::function<void(AppSettings&)>& adjust = {}) {
    AppSettings settings;
    settings.SetSaveFolderMode(3);
    SetGameSize(settings, 640, 480);
    settings.system[18] = 1;
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = 2;
    if (adjust) adjust(settings);
    WriteBytes(game_ / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
    WriteBytes(game_ / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    WriteBytes(game_ / "USER.CFG", EncodeUserConfig(settings));
    // The player's folder as an earlier run left it (a folder without its
    // settings would be asked about first).
    WriteBytes(PlayerFolder() / "USER.CFG", EncodeUserConfig(settings));
    WriteBytes(PlayerFolder() / "APP_CFG.DAT", EncodeAppConfig(settings.appConfig));
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(scripts, project, error)) << error;
    for (auto& [name, bytes] : sob::ProjectFiles(project)) WriteBytes(game_ / "script" / name, bytes);
  }
  fs::path PlayerFolder() const { return root_ / "data" / "Saves"; }
  fs::path Input(const std::string& text) {
    const fs::path path = root_ / ("input" + std::to_string(inputs_++));
    std::ofstream(path) << text;
    return path;
  }
  AppSettings PlayerSettings() {
    AppSettings settings;
    EXPECT_EQ(ReadUserConfig(ReadBytes(PlayerFolder() / "USER.CFG"), settings), 0);
    return settings;
  }

  // Starts the program on the game in a window of the virtual display,
  // with the environment given on top; its standard error goes to a file.
  Child Start(std::vector<std::string> args, const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    test::ProgramOptions options;
    options.err = root_ / ("stderr" + std::to_string(children_++));
    options.environment = environment;
    args.push_back("/L" + game_.string());
    return test::StartProgramInWindow(display_, root_, std::move(args), options);
  }

  // A virtual X display of the screen given; false when there is none.
  bool StartDisplay(const char* screen = "1024x768x24") {
    if (!xServer_.Start(screen)) return false;
    display_ = xServer_.Name();
    return true;
  }

  // The same on a display of two monitors side by side (1280 x 1024, then
  // 1024 x 768 at (1280, 0)).
  bool StartTwoMonitorDisplay() {
    if (!xServer_.StartTwoMonitors(root_)) return false;
    display_ = xServer_.Name();
    return true;
  }

  // A window manager on the display (full screen is its job); false when
  // none is installed. Ready once it names itself on the root window.
  bool StartWindowManager() {
    if (!OnPath("openbox") || !OnPath("xprop")) return false;
    return manager_.Start(display_);
  }

  fs::path root_, game_;
  std::string display_;
  test::VirtualDisplay xServer_;
  test::WindowManagerOnDisplay manager_;

 private:
  int inputs_ = 0;
  int children_ = 0;
  static inline int counter_ = 0;
};

// A full-screen start in a mode of the game's own size (the player's
// settings ask for the mode change) takes the monitor to that mode once and
// keeps it while the game plays; the end gives the desktop its mode back,
// once.
TEST_F(StartUpDisplayProgramTest, AFullScreenStartChangesTheDisplayModeOnce) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display";
  test::XModeWatch watch(display_);
  if (!watch.Available()) GTEST_SKIP() << "the X server's resize-and-rotate extension is not reachable";
  ASSERT_TRUE(watch.Add(640, 480));
  const std::pair<int, int> desktop{1024, 768}, game{640, 480};
  ASSERT_EQ(watch.Shown(), desktop);
  WriteGame(kYields, [](AppSettings& settings) {
    settings.window[0] = 1;          // full screen
    settings.appConfig[154] = 1;     // change the display's resolution
  });
  // The snapshot tells the test the game has played its first frames.
  Child run = Start({"--input", Input("90 snapshot played\n4294967295 move 1 1\n").string()});
  ASSERT_TRUE(WaitFor([&] { return fs::exists(root_ / "played.png"); }, kSlowMachine)) << run.Err();
  // Half a second more of play: a second change comes within that time.
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(watch.Shown(), game) << run.Err();
  using Changes = std::vector<std::pair<int, int>>;
  EXPECT_EQ(watch.TakeChanges(), Changes{game}) << run.Err();
  run.Signal(SIGTERM);
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "still running after the signal";
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  EXPECT_EQ(watch.Shown(), desktop);
  EXPECT_EQ(watch.TakeChanges(), Changes{desktop});
}

// On a machine whose sound output cannot be opened, the start warns the
// player in its "do not show again" dialog before the first frame; the
// input file's first frame answers it (OK with the box ticked), the game
// plays on without sound, and the warning is switched off in the player's
// settings.
TEST_F(StartUpDisplayProgramTest, TheFirstFramesAnswerTakesTheSoundWarningOfTheStart) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display";
  WriteGame(kYields, [](AppSettings& settings) { settings.boot[6] = 1; });
  Child run = Start({"--input", Input("1 answer ok checked\n30 quit\n").string()},
                    {{"SDL_AUDIODRIVER", "no-such-sound-system"}});
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "the warning waited for a player: " << run.Err();
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  const std::string err = run.Err();
  EXPECT_NE(err.find("DirectSoundを利用できません。\nサウンドを再生できません。 -> 1 (checked)"), std::string::npos)
      << err;
  EXPECT_EQ(PlayerSettings().boot[6], 0);
}

// Ctrl held on the keyboard while the program starts (the player's hand on
// it before the program has a window of its own) starts a game that the
// player's settings put in full screen in a window instead, either Ctrl;
// without it the game starts full screen. The player's settings keep the
// mode the game ran in.
TEST_F(StartUpDisplayProgramTest, CtrlHeldWhileTheProgramStartsGivesAWindow) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display";
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  struct Row {
    const char* name;
    const char* held;  // an X key name, or none
    uint8_t mode;      // 1 full screen, 2 window
  };
  const Row rows[] = {
      {"no key held", nullptr, 1},
      {"left Ctrl held", "Control_L", 2},
      {"right Ctrl held", "Control_R", 2},
      {"another key held", "Shift_L", 1},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteGame(kYields, [](AppSettings& settings) { settings.window[0] = 1; });
    const std::string xdotool = test::XdotoolOn(display_, 60);
    if (row.held) {
      ASSERT_EQ(std::system((xdotool + "keydown " + row.held).c_str()), 0);
    }
    const std::string played = "played" + std::to_string(n++);
    Child run = Start({"--input", Input("30 snapshot " + played + "\n4294967295 move 1 1\n").string()});
    const bool shown = WaitFor([&] { return fs::exists(root_ / (played + ".png")); }, kSlowMachine);
    if (row.held) std::system((xdotool + "keyup " + row.held).c_str());
    ASSERT_TRUE(shown) << run.Err();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
    EXPECT_EQ(PlayerSettings().window[0], row.mode);
  }
}

// Headless, an input file holds a key from before the start on its frame
// 0: Ctrl there starts the full-screen game in a window, as a player's
// Ctrl does; a frame 0 that does anything but hold a key is refused
// before the start.
TEST_F(StartUpDisplayProgramTest, AnInputFilesKeyHeldBeforeTheStartIsSeenByTheStart) {
  struct Row {
    const char* name;
    const char* input;
    const char* end;
    uint8_t mode;  // 0: the run is refused
  };
  const Row rows[] = {
      {"nothing held", "", "exit 0", 1},
      {"Ctrl held", "0 keydown Ctrl\n", "exit 0", 2},
      {"right Ctrl held, let go later", "0 keydown RightCtrl\n5 keyup RightCtrl\n", "exit 0", 2},
      {"Ctrl held with another key", "0 keydown Ctrl+A\n", "exit 0", 2},
      {"Shift held", "0 keydown Shift\n", "exit 0", 1},
      {"a press before the start", "0 key Ctrl\n", "exit 64", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteGame(kYields, [](AppSettings& settings) { settings.window[0] = 1; });
    Child run = Start({"--headless", "--input", Input(std::string(row.input) + "20 quit\n").string()});
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(Describe(*status), row.end) << run.Err();
    if (row.mode == 0) {
      EXPECT_NE(run.Err().find("line 1: frame 0 takes only keydown"), std::string::npos) << run.Err();
      continue;
    }
    EXPECT_EQ(PlayerSettings().window[0], row.mode);
  }
}

// The start's question before it makes the player's settings in a folder
// that has none (a message box of the start) takes the input file's first
// answer in a window as headless: `ok` and `yes` press its first button
// (はい) and the game starts with the settings made; `no` presses いいえ
// and the start is refused (code 3) after its notice, which the next
// answer closes.
TEST_F(StartUpDisplayProgramTest, AnInputFilesAnswerPressesTheSameButtonOfAStartUpBoxInAWindowAsHeadless) {
  const bool display = StartDisplay();
  struct Row {
    const char* answers;
    const char* end;
  };
  const Row rows[] = {
      {"1 answer ok\n", "exit 0"},
      {"1 answer yes\n", "exit 0"},
      {"1 answer no\n1 answer ok\n", "exit 3"},
  };
  for (const bool headless : {true, false}) {
    if (!headless && !display) continue;
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(headless ? "headless, " : "in a window, ") + row.answers);
      WriteGame(kYields);
      // The player's folder is there, without its settings.
      fs::remove(PlayerFolder() / "USER.CFG");
      std::vector<std::string> args{"--input", Input(std::string(row.answers) + "20 quit\n").string()};
      if (headless) args.insert(args.begin(), "--headless");
      Child run = Start(args);
      const std::optional<int> status = run.Wait(kSlowMachine);
      ASSERT_TRUE(status) << "a box waited for a player: " << run.Err();
      EXPECT_EQ(Describe(*status), row.end) << run.Err();
      EXPECT_EQ(fs::exists(PlayerFolder() / "USER.CFG"), std::string(row.end) == "exit 0") << run.Err();
    }
  }
  if (!display) GTEST_SKIP() << "no virtual display: only the headless runs were checked";
}

// A stop signal while a box of the start waits for the player (the
// warning that the game has no sound) ends the run at once the orderly
// way, whichever of the three it is: the program ends with 0, writes the
// player's settings as at any end, and shows no other box on its way out,
// not even for scripts that could not have booted.
TEST_F(StartUpDisplayProgramTest, AStopSignalDuringAStartUpBoxEndsTheRunInOrder) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display";
  if (!OnPath("import")) GTEST_SKIP() << "no screenshot tool";
  // The box on the screen: its caption bar, in the dialogs' caption colour.
  test::ScreenShot screen;
  const auto boxShown = [&] {
    if (!screen.Grab(display_)) return false;
    size_t caption = 0;
    for (uint32_t y = 0; y < screen.Picture().height; ++y) {
      for (uint32_t x = 0; x < screen.Picture().width; ++x) caption += screen.Pixel(int32_t(x), int32_t(y)) == 0x0A246A;
    }
    return caption > 1000;
  };
  struct Row {
    const char* name;
    int signal;
    const char* scripts;
  };
  // Scripts without their main scene: booted, they end in a box.
  constexpr const char* kNoMain = "scene OTHER\n  yield\n";
  const Row rows[] = {
      {"SIGTERM", SIGTERM, kYields}, {"SIGINT", SIGINT, kYields}, {"SIGHUP", SIGHUP, kYields},
      {"SIGTERM, no main scene", SIGTERM, kNoMain}, {"SIGINT, no main scene", SIGINT, kNoMain},
      {"SIGHUP, no main scene", SIGHUP, kNoMain},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteGame(row.scripts, [](AppSettings& settings) { settings.boot[6] = 1; });
    Child run = Start({}, {{"SDL_AUDIODRIVER", "no-such-sound-system"}});
    // The warning comes right after the program finds no sound output.
    ASSERT_TRUE(WaitFor([&] { return run.Err().find("no sound output") != std::string::npos; }, kSlowMachine))
        << run.Err();
    ASSERT_TRUE(WaitFor(boxShown, kSlowMachine)) << "the warning did not show\n" << run.Err();
    // The settings read at the start are written again at the end.
    fs::remove(PlayerFolder() / "USER.CFG");
    fs::remove(PlayerFolder() / "APP_CFG.DAT");
    const size_t before = run.Err().size();
    run.Signal(row.signal);
    const std::optional<int> status = run.Wait(std::chrono::seconds(60));
    if (!status) run.Signal(SIGKILL);
    ASSERT_TRUE(status) << "still running after the signal: " << run.Err();
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
    EXPECT_EQ(run.Err().find("[message box]", before), std::string::npos) << run.Err();
    EXPECT_TRUE(fs::exists(PlayerFolder() / "APP_CFG.DAT"));
    ASSERT_TRUE(fs::exists(PlayerFolder() / "USER.CFG"));
    // Not answered: the warning stays on for the next start.
    EXPECT_EQ(PlayerSettings().boot[6], 1);
  }
}

// A 1280 x 720 screen canvas with a scroll bar of the default colours at
// (100, 100): a 16 x 200 column of light pixels on black.
constexpr const char* kBarOnCanvas = R"(
vars
  int canvas = 0
  int bar = 0
  int result = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeCreateDrawnScrollBar @barArgs $bar
  mov $bar @trackArgs
  native !NativeSetScrollBarTrack @trackArgs $result
  mov $bar @attachArgs
  native !NativeAttachControl @attachArgs $result
loop:
  native !NativeUpdateControls @none $result
  yield
  jmp @loop
data
canvasArgs: word 1280 720 32 1
barArgs:    word 100 100 1 65535
trackArgs:  word 0 200 1000 100 0 0 0
attachArgs: word 0 -1
none:       word 0
)";

// Lit pixels of a picture (0x00RRGGBB words, `width` wide) inside and
// outside a rectangle.
struct Lit {
  size_t inside = 0;
  size_t outside = 0;
};
Lit CountLit(const tools::PngPicture& picture, int left, int top, int right, int bottom) {
  Lit lit;
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      const bool in = int(x) >= left && int(x) < right && int(y) >= top && int(y) < bottom;
      ++(in ? lit.inside : lit.outside);
    }
  }
  return lit;
}

// A window manager that leaves the map of the game's window unanswered
// does not hold the start: the game plays its frames meanwhile, in a
// window and in full screen, ends on a stop signal, and its window shows
// once the manager does answer.
TEST_F(StartUpDisplayProgramTest, AnUnansweredMapOfTheWindowDoesNotHoldTheStart) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display";
  test::SilentWindowManager manager;
  if (!manager.Start(display_)) GTEST_SKIP() << "the display cannot be taken over without the X library";
  for (const uint8_t mode : {uint8_t(2), uint8_t(1)}) {
    SCOPED_TRACE(mode == 1 ? "full screen" : "in a window");
    WriteGame(kBarOnCanvas, [&](AppSettings& settings) { settings.window[0] = mode; });
    std::error_code ignored;
    fs::remove(root_ / "shown.png", ignored);
    const int mapsBefore = manager.MapsAsked();
    Child run = Start({"--input", Input("60 snapshot shown\n4294967295 move 1 1\n").string()});
    ASSERT_TRUE(WaitFor([&] { return manager.MapsAsked() > mapsBefore; }, kSlowMachine))
        << "the window's map was never asked for\n" << run.Err();
    EXPECT_TRUE(WaitFor([&] { return fs::exists(root_ / "shown.png"); }, kSlowMachine))
        << "no frame played while the map went unanswered\n" << run.Err();
    manager.AnswerMaps();
    if (OnPath("xdotool")) {
      EXPECT_TRUE(WaitFor([&] { return test::LocateWindow(display_, "--onlyvisible --name '^PROGRAM$'").has_value(); },
                          kSlowMachine))
          << "the window never showed";
    }
    run.Signal(SIGTERM);
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  }
}

// A window manager that loses the first request for full screen (it
// reads nothing the program wrote before the map and drops the first
// message) still ends with the full-screen game covering the screen: the
// program sees the window left on the desktop and asks again.
TEST_F(StartUpDisplayProgramTest, AFullScreenRequestTheManagerLostIsAskedAgain) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display";
  test::ForgetfulWindowManager manager;
  if (!manager.Start(display_)) GTEST_SKIP() << "the display cannot be taken over without the X library";
  WriteGame(kBarOnCanvas, [](AppSettings& settings) { settings.window[0] = 1; });
  Child run = Start({"--input", Input("4294967295 move 1 1\n").string()});
  EXPECT_TRUE(WaitFor([&] { return manager.AnyWindowFullScreen(); }, kSlowMachine))
      << "the window never covered the screen; full screen asked " << manager.FullScreenAsks() << " times, "
      << manager.FullScreenDropped() << " dropped\n"
      << run.Err();
  EXPECT_EQ(manager.FullScreenDropped(), 1);
  run.Signal(SIGTERM);
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "still running after the signal";
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
}

// A game larger than the display starts full screen on the desktop's mode,
// scaled to the display's width with black bands above and below: the
// player sees the picture (the game's Direct3D setting on, the screen
// image blitted), in the program's own snapshot and on the X screen.
TEST_F(StartUpDisplayProgramTest, AGameLargerThanTheDisplayIsShownScaledInFullScreen) {
  if (!StartDisplay("1024x768x24")) GTEST_SKIP() << "no virtual display";
  const bool managed = StartWindowManager();
  WriteGame(kBarOnCanvas, [](AppSettings& settings) {
    SetGameSize(settings, 1280, 720);
    settings.window[0] = 1;  // full screen
    settings.user[10] = 1;   // the Direct3D device
  });
  // A snapshot a second of frames, each over the last. The window manager
  // makes the window cover the screen when it gets to it, which on a busy
  // machine may be after the first of them (the snapshot then shows the
  // window as it was): where the X screen can be read, the snapshot looked
  // at is one taken after the screen showed the game covering it.
  std::string input;
  for (uint32_t frame = 60; frame <= 60 * 600; frame += 60) input += std::to_string(frame) + " snapshot shown\n";
  input += "4294967295 move 1 1\n";
  Child run = Start({"--input", Input(input).string()});
  const fs::path shot = root_ / "shown.png";
  const auto failed = [&] { return run.Err().find("could not be written") != std::string::npos; };
  const auto snapshotTaken = [&] { return fs::exists(shot) || failed(); };
  ASSERT_TRUE(WaitFor(snapshotTaken, kSlowMachine)) << run.Err();
  // 1280 x 720 at 0.8: 1024 x 576 at (0, 96); the bar's column at
  // (80, 176)-(93, 336).
  const int left = 70, top = 166, right = 104, bottom = 346;
  Lit lit;
  if (managed && OnPath("import")) {
    // The X screen as the player sees it, once the window covers it.
    test::ScreenShot screen;
    const auto barShown = [&] {
      if (!screen.Grab(display_)) return false;
      lit = CountLit(screen.Picture(), left, top, right, bottom);
      return lit.inside > 1000 && lit.outside == 0;
    };
    EXPECT_TRUE(WaitFor(barShown, kSlowMachine))
        << "the X screen shows " << lit.inside << " lit pixels at the bar, " << lit.outside << " elsewhere\n"
        << run.Err();
    // The snapshot written next may have been read before; the one after
    // it was begun once that was written, after the screen was seen.
    for (int fresh = 0; fresh < 2 && !failed(); ++fresh) {
      std::error_code ignored;
      fs::remove(shot, ignored);
      ASSERT_TRUE(WaitFor(snapshotTaken, kSlowMachine)) << run.Err();
    }
  }
  ASSERT_FALSE(failed()) << run.Err();
  tools::PngPicture picture;
  std::string error;
  ASSERT_TRUE(tools::ReadPng(shot.string(), &picture, &error)) << error << "\n" << run.Err();
  EXPECT_EQ(picture.width, 1024u) << run.Err();
  EXPECT_EQ(picture.height, 768u);
  lit = CountLit(picture, left, top, right, bottom);
  EXPECT_GT(lit.inside, 1000u) << "the frame shows no bar";
  EXPECT_EQ(lit.outside, 0u);
  run.Signal(SIGTERM);
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "still running after the signal";
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
}

// On a desktop of two monitors the game goes full screen on the monitor
// the player's settings name (byte 157: 1 the first, 2 the second), or
// without one on the monitor its window stood on (the first, where the
// window opens): the whole game shows there, scaled to the monitor
// without a mode change, and nothing lights the other monitor. With the
// Direct3D device too, whose choice of driver may fall on the other
// monitor's.
TEST_F(StartUpDisplayProgramTest, FullScreenGoesToTheMonitorTheSettingsName) {
  if (!StartTwoMonitorDisplay()) GTEST_SKIP() << "no X server with two monitors (Xorg's dummy driver and xrandr)";
  if (!StartWindowManager()) GTEST_SKIP() << "no window manager";
  if (!OnPath("import")) GTEST_SKIP() << "no screenshot tool";
  struct Case {
    uint8_t monitor;    // byte 157
    uint8_t direct3d;   // the Direct3D device (user byte 10)
    int left, top;      // where the game's picture stands on the desktop
    double scale;
  };
  const Case cases[] = {
      {2, 1, 1280, 96, 0.8},  // 1024 x 768: 1280 x 720 at 0.8 is 1024 x 576
      {2, 0, 1280, 96, 0.8},
      {1, 1, 0, 152, 1.0},    // 1280 x 1024: at its own size, 152 above and below
      {0, 0, 0, 152, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "monitor byte " << int(c.monitor) << ", Direct3D " << int(c.direct3d));
    WriteGame(kBarOnCanvas, [&](AppSettings& settings) {
      SetGameSize(settings, 1280, 720);
      settings.window[0] = 1;  // full screen
      settings.user[10] = c.direct3d;
      settings.appConfig[154] = 0;  // no mode change
      settings.appConfig[157] = c.monitor;
    });
    std::error_code ignored;
    fs::remove(root_ / "shown.png", ignored);
    Child run = Start({"--input", Input("60 snapshot shown\n4294967295 move 1 1\n").string()});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(root_ / "shown.png"); }, kSlowMachine)) << run.Err();
    // The bar's column, (100, 100)-(116, 300) in the game, with a margin.
    const int left = c.left + int(90 * c.scale), top = c.top + int(90 * c.scale);
    const int right = c.left + int(126 * c.scale), bottom = c.top + int(310 * c.scale);
    test::ScreenShot screen;
    Lit lit;
    const auto barShown = [&] {
      if (!screen.Grab(display_)) return false;
      lit = CountLit(screen.Picture(), left, top, right, bottom);
      return lit.inside > 1000 && lit.outside == 0;
    };
    EXPECT_TRUE(WaitFor(barShown, kSlowMachine))
        << "the desktop shows " << lit.inside << " lit pixels at the bar, " << lit.outside << " elsewhere";
    EXPECT_EQ(screen.Picture().width, 2304u);
    run.Signal(SIGTERM);
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  }
}

// A game in a window on the second monitor, taken to full screen by the
// player's Alt+Enter and ended there by a stop signal, keeps full screen
// in the player's settings and starts there again, covering that monitor.
TEST_F(StartUpDisplayProgramTest, AGameStoppedInFullScreenStartsThereAgain) {
  if (!StartTwoMonitorDisplay()) GTEST_SKIP() << "no X server with two monitors (Xorg's dummy driver and xrandr)";
  if (!StartWindowManager()) GTEST_SKIP() << "no window manager";
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool";
  const auto coversTheSecondMonitor = [&] {
    const std::optional<test::WindowPlace> place = test::LocateWindow(display_, "--onlyvisible --name '^PROGRAM$'");
    if (!place) return false;
    const std::optional<std::vector<std::string>> states = test::AtomsOf(display_, place->id, "_NET_WM_STATE");
    return states && std::find(states->begin(), states->end(), "_NET_WM_STATE_FULLSCREEN") != states->end() &&
           place->left == 1280 && place->top == 0 && place->width == 1024 && place->height == 768;
  };
  WriteGame(kBarOnCanvas, [&](AppSettings& settings) {
    SetBlockU32(settings.window, 2, 1400);  // on the second monitor
    SetBlockU32(settings.window, 6, 100);
    settings.system[16] = 102;  // the screen-mode change on Alt+Enter
    settings.system[17] = 0;
  });
  for (const char* input : {"30 key Alt+Enter\n90 snapshot shown\n", "60 snapshot shown\n"}) {
    SCOPED_TRACE(input);
    std::error_code ignored;
    fs::remove(root_ / "shown.png", ignored);
    Child run = Start({"--input", Input(input).string()});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(root_ / "shown.png"); }, kSlowMachine)) << run.Err();
    EXPECT_TRUE(WaitFor(coversTheSecondMonitor, kSlowMachine)) << "not full screen on the second monitor";
    run.Signal(SIGTERM);
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
    EXPECT_EQ(PlayerSettings().window[0], 1) << "the screen mode kept";
  }
}

}  // namespace
}  // namespace orrivel
