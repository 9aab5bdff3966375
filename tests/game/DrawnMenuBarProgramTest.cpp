// The game's menu bar drawn by the program, worked by a player: headless
// with an input file's keys (Alt, the arrows, the items' letters, Enter
// and Esc) reaching the window's commands, greyed items answering nothing;
// and on a virtual X display with a window manager, where the window is
// taller by the bar, a click on the bar opens the menu, a click on an item
// runs its command, and in full screen the strip opens when the pointer
// rests on the top row. Right after Alt+Enter, the game's picture shows
// under the strip the keys open and around a box opened from it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "SobAssembler.h"
#include "TestBuildDirs.h"
#include "WindowOnDisplay.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"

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

constexpr const char* kYields = "scene MAIN\nloop:\n  yield\n  jmp @loop\n";
// The game's picture: one colour over the whole screen, drawn once (the
// picture never changes after).
constexpr uint32_t kPicture = 0x2060A0;
constexpr const char* kColouredScreen = R"(
vars
  int canvas = 0
  int result = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  mov $canvas @backArgs
  native !NativeSetCanvasBackgroundColor @backArgs $result
loop:
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 1
backArgs:   word 0 0xFF2060A0 1
)";
// The scripts allow the return to title (the menu's switch 3).
constexpr const char* kTitleAllowed = R"(
scene MAIN
  native !SetAppOption @allow @scratch
loop:
  yield
  jmp @loop
data
scratch: word 0
allow: word 10 1
)";

// The bar's and the dialogs' colours.
constexpr uint32_t kFace = 0xD4D0C8;
constexpr uint32_t kHighlight = 0x316AC5;
constexpr uint32_t kCaption = 0x0A246A;
constexpr int32_t kBar = 20;

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A pixel of a picture read back (blue, green, red), as 0xRRGGBB.
uint32_t PngColour(const tools::PngPicture& p, uint32_t x, uint32_t y) {
  const size_t at = size_t(y) * p.width + x;
  const uint8_t* pixel = p.indexed ? &p.palette[size_t(p.pixels[at]) * 4] : &p.pixels[at * 4];
  return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}

class DrawnMenuBarProgramTest : public ::testing::Test {
 protected:
  DrawnMenuBarProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-menubar-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    game_ = root_ / "game";
  }
  ~DrawnMenuBarProgramTest() override {
    run_ = Child();
    manager_.Stop();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A 640 x 480 game with the menu and its shortcut keys, in a window.
  void WriteGame(const char* scripts, const std::function<void(AppSettings&)>& adjust = {}) {
    AppSettings settings;
    settings.SetSaveFolderMode(3);
    settings.system[14] = 101;
    settings.system[16] = 102;
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = 2;
    if (adjust) adjust(settings);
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
  fs::path Input(const std::string& text) {
    const fs::path path = root_ / ("input" + std::to_string(inputs_++));
    fs::create_directories(root_);
    std::ofstream(path) << text;
    return path;
  }
  // The program on the game: headless, or in a window of the display.
  void Start(std::vector<std::string> args, bool headless) {
    test::ProgramOptions options;
    options.err = root_ / ("stderr" + std::to_string(children_++));
    if (headless) args.insert(args.begin(), "--headless");
    args.push_back("/L" + game_.string());
    run_ = test::StartProgramInWindow(headless ? std::string() : display_, root_, std::move(args), options);
  }
  // Waits for a run that ends by itself; "exit 0" and the like.
  std::string Ended() {
    const std::optional<int> status = run_.Wait(kSlowMachine);
    return status ? Describe(*status) : "still running";
  }
  std::string Stop() {
    run_.Signal(SIGTERM);
    return Ended();
  }

  bool StartDisplay(const char* screen) {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("openbox") || !OnPath("xprop")) {
      return false;
    }
    if (!xServer_.Start(screen)) return false;
    display_ = xServer_.Name();
    // A window manager: it frames the window and gives full screen.
    return manager_.Start(display_);
  }
  bool Xdotool(const std::string& words) {
    const std::string command = XdotoolOn(display_, 60) + words + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
  bool Locate() {
    const std::optional<test::WindowPlace> found = test::LocateWindow(display_, "--sync --name '^PROGRAM$'");
    if (found) window_ = *found;
    return found.has_value() && window_.width >= 640;
  }
  bool Grab() { return screen_.Grab(display_); }
  uint32_t Pixel(int32_t x, int32_t y) const { return screen_.Pixel(x, y); }
  size_t CountOf(uint32_t rgb, int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    size_t count = 0;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = left; x < right; ++x) count += Pixel(x, y) == rgb ? 1 : 0;
    }
    return count;
  }

  fs::path root_, game_;
  std::string display_;
  test::VirtualDisplay xServer_;
  test::WindowManagerOnDisplay manager_;
  Child run_;
  test::WindowPlace window_;
  test::ScreenShot screen_;

 private:
  int inputs_ = 0;
  int children_ = 0;
  static inline int counter_ = 0;
};

// The keys of an input file work the menu as a player's would: Alt selects
// the bar, the arrows and the items' letters move and open, Enter chooses
// and the command runs (the settings sheet, shown and cancelled; the
// return-to-title prompt, answered No); a greyed item answers nothing,
// Esc leaves the menu, and Alt pressed with another key opens nothing.
// Alt and an item's letter pressed as one chord work the menu from that
// item, as Alt and then the letter do: the bar's "終了(&E)" asks to quit,
// and "システム(&M)" opens its pop-up, which stays open when Alt comes up.
TEST_F(DrawnMenuBarProgramTest, TheKeysWorkTheMenuAndItsItemsReachTheirCommands) {
  constexpr const char* kSheet = "入力・その他設定 -> Cancel";
  constexpr const char* kTitlePrompt = "タイトルに戻ります。";
  constexpr const char* kVersion = "] バージョン情報: PROGRAM  Version";
  constexpr const char* kQuitPrompt = "を終了しますか";
  struct Case {
    const char* name;
    const char* scripts;
    const char* input;
    std::vector<const char*> said;
    std::vector<const char*> notSaid;
  };
  const Case cases[] = {
      {"the pop-up by Down, its third item by Enter", kYields,
       "2 key Alt\n3 key Down\n4 key Down\n5 key Down\n6 key Enter\n10 key Escape\n14 quit\n", {kSheet}, {}},
      {"the items' letters", kYields, "2 key Alt\n3 key M\n4 key C\n8 key Escape\n12 quit\n", {kSheet}, {}},
      {"the bar's own item by Right and Enter", kYields, "2 key Alt\n3 key Right\n4 key Enter\n8 key Escape\n12 quit\n",
       {kSheet}, {}},
      {"a greyed item, then Esc twice and a shortcut", kYields,
       "1 answer ok\n2 key Alt\n3 key M\n4 key T\n5 key Enter\n6 key Escape\n7 key Escape\n9 key Shift+V\n14 quit\n",
       {kVersion}, {kTitlePrompt, kSheet}},
      {"the item the scripts allow", kTitleAllowed, "1 answer no\n2 key Alt\n3 key M\n4 key T\n10 quit\n",
       {kTitlePrompt}, {}},
      {"Alt with another key opens no menu", kYields, "1 answer ok\n2 key Alt+X\n6 key Shift+V\n10 quit\n",
       {kVersion}, {}},
      {"Alt and E as one chord", kYields, "1 answer no\n2 key Alt+E\n8 quit\n", {kQuitPrompt}, {}},
      {"Alt and M as one chord, then the item's letter", kYields, "2 key Alt+M\n3 key C\n8 key Escape\n12 quit\n",
       {kSheet}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "data");
    WriteGame(c.scripts);
    Start({"--input", Input(c.input).string()}, true);
    EXPECT_EQ(Ended(), "exit 0") << run_.Err();
    const std::string err = run_.Err();
    for (const char* text : c.said) EXPECT_NE(err.find(text), std::string::npos) << text << "\n" << err;
    for (const char* text : c.notSaid) EXPECT_EQ(err.find(text), std::string::npos) << text << "\n" << err;
  }
}

// The open pop-up as the program draws it: its items, the screen-mode
// switch highlighted, the return to title greyed, the shortcuts in their
// column, over the game's picture under the bar.
TEST_F(DrawnMenuBarProgramTest, TheOpenPopUpIsDrawnOverTheGame) {
  WriteGame(kYields);
  Start({"--input", Input("2 key Alt\n3 key Down\n5 snapshot menu\n7 key Escape\n8 key Escape\n10 quit\n").string()},
        true);
  ASSERT_EQ(Ended(), "exit 0") << run_.Err();
  tools::PngPicture shot, golden;
  std::string error;
  ASSERT_TRUE(tools::ReadPng((root_ / "menu.png").string(), &shot, &error)) << error << run_.Err();
  ASSERT_TRUE(tools::ReadPng(ORRIVEL_SOURCE_DIR "/tests/game/golden/menu_popup.png", &golden, &error)) << error;
  ASSERT_LE(golden.width, shot.width);
  ASSERT_LE(golden.height, shot.height);
  const auto colour = [](const tools::PngPicture& p, uint32_t x, uint32_t y) {
    const size_t at = size_t(y) * p.width + x;
    const uint8_t* pixel = p.indexed ? &p.palette[size_t(p.pixels[at]) * 4] : &p.pixels[at * 4];
    return uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2];
  };
  size_t differing = 0;
  for (uint32_t y = 0; y < golden.height; ++y) {
    for (uint32_t x = 0; x < golden.width; ++x) differing += colour(shot, x, y) != colour(golden, x, y) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u) << (root_ / "menu.png").string();
}

// In a window the bar lies above the game's picture: the window is taller
// by it and the game keeps its size. A click on "システム" opens its
// pop-up, and a click on "バージョン情報" runs the command: the version
// dialog shows.
TEST_F(DrawnMenuBarProgramTest, AClickOnTheBarOpensTheMenuAndAClickOnAnItemRunsIt) {
  if (!StartDisplay("1024x768x24")) GTEST_SKIP() << "no virtual display or tools";
  WriteGame(kYields);
  Start({}, false);
  // The window's top as the screen shows it: the window manager's frame
  // may shift what it reports.
  int32_t top = 0;
  const auto barTop = [&] {
    for (int32_t row = window_.top - 40; row < window_.top + 40; ++row) {
      if (Pixel(window_.left + 600, row) == kFace && Pixel(window_.left + 600, row + kBar - 1) == kFace &&
          Pixel(window_.left + 600, row + kBar) != kFace) {
        top = row;
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(WaitFor([&] { return Locate() && Grab() && barTop(); }, kSlowMachine))
      << "no bar over the window\n" << run_.Err();
  EXPECT_EQ(window_.width, 640);
  EXPECT_EQ(window_.height, 480 + kBar);
  // The bar is as wide as the window, and the game's picture starts under it.
  EXPECT_EQ(Pixel(window_.left + 1, top + 1), kFace);
  EXPECT_EQ(Pixel(window_.left + 638, top + 1), kFace);
  EXPECT_NE(Pixel(window_.left + 600, top + kBar + 5), kFace);
  const int32_t x = window_.left, y = top;
  ASSERT_TRUE(Xdotool("mousemove " + std::to_string(x + 25) + " " + std::to_string(y + 10) + " sleep 0.2 click 1"));
  // The pop-up under "システム", in the dialogs' grey over the black game.
  ASSERT_TRUE(WaitFor([&] { return Grab() && CountOf(kFace, x, y + kBar, x + 150, y + kBar + 100) > 5000; },
                      kSlowMachine))
      << "the pop-up did not open\n" << run_.Err();
  EXPECT_EQ(Pixel(x + 5, y + 10), kHighlight) << "the bar's item is not lit";
  // "バージョン情報": the sixth row, after four items and a separator.
  const int32_t versionRow = y + kBar + 3 + 4 * 20 + 9 + 10;
  ASSERT_TRUE(Xdotool("mousemove " + std::to_string(x + 60) + " " + std::to_string(versionRow) +
                      " sleep 0.2 click 1"));
  EXPECT_TRUE(WaitFor([&] { return Grab() && CountOf(kCaption, x, y, x + 640, y + 500) > 1000; }, kSlowMachine))
      << "the version dialog did not show\n" << run_.Err();
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// In full screen the menu is a strip over the top of the game's picture:
// it opens once the pointer has rested on the top row for the settings'
// delay, and goes when the pointer leaves it.
TEST_F(DrawnMenuBarProgramTest, InFullScreenThePointerRestingOnTheTopRowOpensTheStrip) {
  if (!StartDisplay("1024x768x24")) GTEST_SKIP() << "no virtual display or tools";
  WriteGame(kYields, [](AppSettings& settings) {
    settings.window[0] = 1;     // full screen
    settings.window[11] = 200;  // the pointer rests 200 ms
  });
  Start({"--input", Input("30 snapshot played\n4294967295 move 1 1\n").string()}, false);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(root_ / "played.png"); }, kSlowMachine)) << run_.Err();
  // The window manager makes the window cover the screen when it gets to
  // it, which may be well after the game's first frames: until then the
  // top row of the screen is the manager's, not the game's.
  ASSERT_TRUE(WaitFor([&] { return Locate() && window_.width == 1024 && window_.height == 768; }, kSlowMachine))
      << "the window never covered the screen\n" << run_.Err();
  ASSERT_TRUE(Xdotool("mousemove 500 400 sleep 0.5"));
  ASSERT_TRUE(Grab());
  EXPECT_LT(CountOf(kFace, 0, 0, 1024, kBar), 100u) << "a strip before the pointer came";
  ASSERT_TRUE(Xdotool("mousemove 500 0"));
  EXPECT_TRUE(WaitFor([&] { return Grab() && CountOf(kFace, 0, 0, 1024, kBar) > 10000; }, kSlowMachine))
      << "the strip did not open\n" << run_.Err();
  ASSERT_TRUE(Xdotool("mousemove 500 400"));
  EXPECT_TRUE(WaitFor([&] { return Grab() && CountOf(kFace, 0, 0, 1024, kBar) < 100; }, kSlowMachine))
      << "the strip stayed\n" << run_.Err();
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// A switch into full screen starts from a blank screen. Without the worker
// thread, a strip the keys open before the game's next frame holds that
// frame: the game's picture must show under it all the same. The keys of
// one frame of an input file all come before the game's next frame:
// Alt+Enter pressed and let go, alone and with a lone Alt after it, the
// releases that may open the strip for the keyboard at once. Snapshots of
// the strip (and of the pop-up opened from it) show the picture below it,
// fitted to the 1280 x 1024 screen.
TEST_F(DrawnMenuBarProgramTest, TheGamesPictureShowsUnderTheStripTheKeysOpenRightAfterAltEnter) {
  constexpr const char* kAltEnter = "2 keydown Alt+Enter\n2 keyup Alt+Enter\n";
  constexpr const char* kThenAlt = "2 keydown Alt\n2 keyup Alt\n";
  constexpr const char* kLook =
      "5 snapshot strip\n6 key Down\n8 snapshot popup\n9 key Escape\n10 key Escape\n14 quit\n";
  const std::string inputs[] = {std::string(kAltEnter) + kLook, std::string(kAltEnter) + kThenAlt + kLook};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    fs::remove_all(root_ / "data");
    fs::remove(root_ / "strip.png");
    fs::remove(root_ / "popup.png");
    WriteGame(kColouredScreen);
    Start({"--input", Input(input).string()}, true);
    ASSERT_EQ(Ended(), "exit 0") << run_.Err();
    for (const char* name : {"strip", "popup"}) {
      tools::PngPicture shot;
      std::string error;
      ASSERT_TRUE(tools::ReadPng((root_ / (std::string(name) + ".png")).string(), &shot, &error))
          << name << ": " << error << run_.Err();
      ASSERT_EQ(shot.width, 1280u);
      ASSERT_EQ(shot.height, 1024u);
      // 1280 x 960 of the picture between black bands 32 rows high; the
      // strip (and the pop-up, at most 200 x 150) lie over its top rows.
      size_t picture = 0;
      for (uint32_t y = kBar; y < shot.height; ++y) {
        for (uint32_t x = 0; x < shot.width; ++x) picture += PngColour(shot, x, y) == kPicture ? 1 : 0;
      }
      EXPECT_GT(picture, 1280u * 900u) << name << ": black under the strip";
    }
  }
}

// The player's real Alt+Enter in a window goes full screen: the game's
// picture shows below the top rows, where the strip may lie, at once and 3 s
// later. A lone Alt then opens the strip for the keyboard over the picture,
// and the version box opened from it ("システム", "バージョン情報") stands
// over the picture too.
TEST_F(DrawnMenuBarProgramTest, AfterAltEnterTheGamesPictureShowsUnderTheStripAndAroundABoxFromIt) {
  if (!StartDisplay("1024x768x24")) GTEST_SKIP() << "no virtual display or tools";
  WriteGame(kColouredScreen);
  Start({}, false);
  ASSERT_TRUE(WaitFor([&] { return Locate() && Grab() && CountOf(kPicture, 0, 0, 1024, 768) > 300000; },
                      kSlowMachine))
      << "the game's picture never showed\n" << run_.Err();
  // A key that comes while the window is still getting ready is lost:
  // Alt+Enter until the window covers the screen.
  const auto fullScreen = [&] { return Locate() && window_.width == 1024 && window_.height == 768; };
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!Xdotool("windowactivate --sync " + window_.id + " key alt+Return")) return false;
        return WaitFor(fullScreen, 5s);
      },
      kSlowMachine))
      << "Alt+Enter gave no full screen\n" << run_.Err();
  // The picture, fitted to the 1024 x 768 screen (4:3, all of it), not black.
  const auto pictureBelow = [&] { return CountOf(kPicture, 0, kBar, 1024, 768) > 1024u * 740u; };
  EXPECT_TRUE(WaitFor([&] { return Grab() && pictureBelow(); }, kSlowMachine))
      << "black under the top rows: " << CountOf(kPicture, 0, kBar, 1024, 768) << " pixels of the picture\n"
      << run_.Err();
  std::this_thread::sleep_for(3s);
  ASSERT_TRUE(Grab());
  EXPECT_TRUE(pictureBelow()) << "black under the top rows after 3 s";
  // A strip that the Alt of Alt+Enter left open closes, the pointer away
  // from the top row.
  ASSERT_TRUE(Xdotool("mousemove 500 400 sleep 0.3 key Escape"));
  ASSERT_TRUE(WaitFor([&] { return Grab() && CountOf(kFace, 0, 0, 1024, kBar) < 100; }, kSlowMachine))
      << "the strip stayed\n" << run_.Err();
  // A lone Alt: the strip, its first item lit for the keyboard.
  ASSERT_TRUE(Xdotool("sleep 0.5 key alt"));
  EXPECT_TRUE(WaitFor([&] { return Grab() && CountOf(kHighlight, 0, 0, 1024, kBar) > 500; }, kSlowMachine))
      << "Alt opened no strip for the keyboard\n" << run_.Err();
  EXPECT_TRUE(pictureBelow()) << "black under the strip";
  // The version box from the strip, over the picture.
  ASSERT_TRUE(Xdotool("key --delay 300 m v"));
  EXPECT_TRUE(WaitFor([&] { return Grab() && CountOf(kCaption, 0, 0, 1024, 768) > 1000; }, kSlowMachine))
      << "the version box did not show\n" << run_.Err();
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(Grab());
  EXPECT_GT(CountOf(kPicture, 0, 0, 1024, 768), 500000u) << "black around the box";
  ASSERT_TRUE(Xdotool("key Return"));
  EXPECT_TRUE(WaitFor([&] { return Grab() && CountOf(kCaption, 0, 0, 1024, 768) < 100; }, kSlowMachine))
      << "the box stayed\n" << run_.Err();
  EXPECT_TRUE(pictureBelow()) << "black after the box";
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

}  // namespace
}  // namespace orrivel
