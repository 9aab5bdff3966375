// What the scripts' thread asks of the window thread in the worker-thread
// mode, through the real program: the text frame's own box (a story that
// cannot be loaded) shown in a real window under a window manager, answered
// by the player's key, and the game going on, run after run; and an input
// file's snapshots and the settings sheet the page's key opens, headless and
// in a real window. Each is done in both thread modes (user byte 0), and
// the worker-thread mode must do what the one-thread mode does. Skipped
// where Xvfb, the window manager or xdotool is missing.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "PictureColours.h"
#include "ProgramRun.h"
#include "SampleGameCopy.h"
#include "TestBuildDirs.h"
#include "WindowOnDisplay.h"
#include "XWindowManagerRequests.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"
#include "lpk/LpkWriter.h"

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

using test::kSampleGame;
const fs::path kSampleScripts = ORRIVEL_BINARY_DIR "/sample-game-scripts";
// The sample game's title, the caption of its boxes.
constexpr const char* kSampleTitle = "オリベルの見本";

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of the program's standard error that tell of a message box.
std::vector<std::string> BoxLines(const std::string& err) {
  std::vector<std::string> lines;
  size_t at = 0;
  while ((at = err.find("[message box", at)) != std::string::npos) {
    const size_t end = err.find('\n', at);
    lines.push_back(err.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? err.size() : end;
  }
  return lines;
}

using test::Crop;
using test::PictureColours;

bool HasQuickSave(const fs::path& data) {
  std::error_code ignored;
  for (const fs::directory_entry& folder : fs::directory_iterator(data, ignored)) {
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path(), ignored)) {
      const std::string name = file.path().filename().string();
      if (name.rfind("DATA11", 0) == 0 && file.path().extension() == ".SAV") return true;
    }
  }
  return false;
}

class WorkerBoxesProgramTest : public ::testing::Test {
 protected:
  WorkerBoxesProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-worker-boxes-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    // A folder of the name may be left by an earlier run of the same
    // process number that ended without its clean-up: its copy of the
    // program would stand in the way of this run's.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    fs::create_directories(root_);
  }
  ~WorkerBoxesProgramTest() override {
    manager_.Stop();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A copy of the sample game in `game`: its settings ask for the
  // worker-thread mode or not, and its script archive leaves out the
  // member named (none: the archive as built).
  void CopySampleGame(const fs::path& game, bool threadMode, const std::string& leaveOut = "") {
    ASSERT_TRUE(fs::exists(kSampleGame / "SCRIPT.LPK")) << "the sample game is not built";
    fs::copy(kSampleGame, game, fs::copy_options::recursive);
    if (!leaveOut.empty()) {
      std::vector<tools::LpkWriterMember> members;
      for (const fs::directory_entry& file : fs::directory_iterator(kSampleScripts)) {
        const std::string name = file.path().filename().string();
        if (name != leaveOut) members.push_back({name, ReadBytes(file.path()), true, true});
      }
      ASSERT_EQ(members.size() + 1, size_t(std::distance(fs::directory_iterator(kSampleScripts), {})));
      tools::LpkWriterOptions options;
      options.secondSize = true;
      std::string error;
      ASSERT_TRUE(tools::WriteLpkFile((game / "SCRIPT.LPK").string(), options, members, &error)) << error;
    }
    test::WriteSampleThreadMode(game, threadMode);
  }

  // A display with the window manager on it, roomy enough for the sample's
  // 1280 x 720 window in its frame; false when either or xdotool is missing.
  bool StartDesktop() {
    if (!OnPath("Xvfb") || !OnPath("openbox") || !OnPath("xdotool")) return false;
    manager_.Stop();
    if (!xServer_.Start("1440x900x24")) return false;
    display_ = xServer_.Name();
    return manager_.Start(display_);
  }

  bool Xdotool(const std::string& words) { return std::system((XdotoolOn(display_, 60) + words).c_str()) == 0; }

  // Plays the sample game in a window until the frame's box of the story
  // that cannot be loaded is open, answers it with Return and lets the game
  // go on; then ends the run with the stop signal. The run's folder is
  // `place`.
  // `program` names another copy of the program (none: the build's own).
  void AnswerTheFramesBox(const fs::path& game, const fs::path& place, const std::string& text,
                          const fs::path& program = {});

  fs::path root_;
  std::string display_;
  test::VirtualDisplay xServer_;
  test::WindowManagerOnDisplay manager_;

 private:
  static inline int counter_ = 0;
};

void WorkerBoxesProgramTest::AnswerTheFramesBox(const fs::path& game, const fs::path& place,
                                                 const std::string& text, const fs::path& program) {
  fs::create_directories(place);
  test::ProgramOptions options;
  options.program = program;
  Child run = test::StartProgramInWindow(display_, place, {"/L" + game.string()}, options);
  // The box is a window of the program too, and may be up before the
  // game's window is first looked for (without the pixel-operation library
  // the story is tried at once): the game's window is the one as wide as
  // the game, whichever of them came last.
  std::optional<test::WindowPlace> window;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const std::string& id : test::FindWindows(display_, "--onlyvisible --class '^orrivel$'")) {
          window = test::PlaceOf(display_, id);
          if (window && window->width == 1280) return true;
        }
        return false;
      },
      kSlowMachine))
      << "no window\n" << run.Err();
  // The game's picture lies under the window's menu bar. Its title's
  // first line, "はじめから", is taken with the keys: Down until the line
  // is lit (a yellow rim; the line below, "つづきから", lit instead takes
  // Up), then Return. The window is read by itself: where the window
  // manager's frame puts it, xdotool's geometry may miss. (Without the
  // pixel-operation library the title draws no lines and the story is
  // tried at once.)
  const int32_t bar = window->height - 720;
  test::ScreenShot shot;
  const auto rim = [&](int32_t y) { return shot.Pixel(640, bar + y); };
  const auto lit = [](uint32_t pixel) { return (pixel >> 16) > 0xE0 && (pixel & 0xFF) < 0x40; };
  const auto shown = [](uint32_t pixel) { return (pixel & 0xFF) > 0xC0; };
  const auto boxShown = [&] { return !BoxLines(run.Err()).empty(); };
  ASSERT_TRUE(WaitFor(
      [&] { return boxShown() || (shot.Grab(display_, window->id) && (shown(rim(192)) || lit(rim(192)))); },
      kSlowMachine))
      << "no title\n" << run.Err();
  if (!boxShown()) {
    ASSERT_TRUE(Xdotool("windowactivate --sync " + window->id));
    ASSERT_TRUE(WaitFor(
        [&] {
          if (boxShown()) return true;
          if (!shot.Grab(display_, window->id)) return false;
          if (lit(rim(192))) return true;
          Xdotool(std::string(lit(rim(248)) ? "key Up" : "key Down") + " sleep 0.3");
          return false;
        },
        kSlowMachine))
        << "はじめから never lit\n" << run.Err();
    // One Return only: a second one would answer the box.
    if (!boxShown()) {
      ASSERT_TRUE(Xdotool("key Return"));
    }
  }
  ASSERT_TRUE(WaitFor(boxShown, kSlowMachine)) << "no box after はじめから\n" << run.Err();
  // The box is a window of its own, over the game's, named by the game's
  // title; it takes the keyboard.
  std::string box;
  ASSERT_TRUE(WaitFor(
      [&] {
        box = test::FocusedWindow(display_);
        if (box.empty() || box == window->id) return false;
        const std::optional<std::string> name = test::OutputOf(XdotoolOn(display_, 60) + "getwindowname " + box + " 2>/dev/null");
        return name && name->rfind(kSampleTitle, 0) == 0;
      },
      kSlowMachine))
      << "the box never had the keyboard\n" << run.Err();
  ASSERT_TRUE(Xdotool("key Return"));
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::vector<std::string> named = test::FindWindows(display_, std::string("--name '^") + kSampleTitle + "$'");
        return std::find(named.begin(), named.end(), box) == named.end();
      },
      kSlowMachine))
      << "the box stayed after Return\n" << run.Err();
  // The game goes on after the box (the sample's scenes after its story
  // wait for the player to close the window), and ends in order.
  std::optional<int> status = run.Wait(std::chrono::milliseconds(0));
  if (!status) {
    run.Signal(SIGTERM);
    status = run.Wait(kSlowMachine);
  }
  ASSERT_TRUE(status) << "still running after the stop signal\n" << run.Err();
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  const std::vector<std::string> boxes = BoxLines(run.Err());
  ASSERT_EQ(boxes.size(), 1u) << run.Err();
  EXPECT_NE(boxes[0].find(text), std::string::npos) << boxes[0];
}

// After はじめから the sample's frame cannot load its story and says so in
// its box: MAIN.TOB is missing from the script archive, or no
// pixel-operation library stands beside the program (the frame cannot make
// its bar's buttons). The box is the window thread's in both thread modes:
// shown, answered with Return, and the game goes on and ends on the stop
// signal with 0, run after run.
TEST_F(WorkerBoxesProgramTest, TheFramesBoxOfAStoryThatCannotBeLoadedIsAnsweredAndTheGameGoesOn) {
  if (!fs::exists(kSampleGame / "SCRIPT.LPK")) FAIL() << "the sample game is not built";
  if (!OnPath("Xvfb") || !OnPath("openbox") || !OnPath("xdotool"))
    GTEST_SKIP() << "no virtual display, window manager or xdotool";
  // A second name of the program, in a folder of its own.
  const fs::path alone = root_ / "alone" / "orrivel";
  fs::create_directories(alone.parent_path());
  std::error_code linked;
  fs::create_hard_link(ORRIVEL_PROGRAM, alone, linked);
  if (linked) fs::copy_file(ORRIVEL_PROGRAM, alone, linked);
  ASSERT_FALSE(linked) << linked.message();
  struct Case {
    const char* name;
    const char* leaveOut;
    fs::path program;
  };
  const Case cases[] = {{"MAIN.TOB missing", "MAIN.TOB", {}}, {"no pixel-operation library", "", alone}};
  constexpr int kRuns = 3;
  int runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool threadMode : {false, true}) {
      SCOPED_TRACE(threadMode ? "worker-thread mode" : "one thread");
      const fs::path game = root_ / ("game-" + std::to_string(runs));
      CopySampleGame(game, threadMode, c.leaveOut);
      if (HasFatalFailure()) return;
      for (int runNumber = 0; runNumber < kRuns; ++runNumber) {
        SCOPED_TRACE("run " + std::to_string(runNumber + 1));
        // A display of its own for each run: the window manager would take
        // a new window with the last one's X id for the one it had focused,
        // and never hand it the focus.
        if (!StartDesktop()) GTEST_SKIP() << "no virtual display, window manager or xdotool";
        AnswerTheFramesBox(game, root_ / ("run-" + std::to_string(runs++)), "TGSスクリプト「MAIN」のロードに失敗。",
                           c.program);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// An input file's snapshots and the settings sheet that the page's key
// opens (the text frame's own command, run by the scripts' thread) work
// in the worker-thread mode as with one thread: headless and in a real
// window, the sheet closed by its OK leaves the game listening, its quick
// save key writes a save and the next click turns the page (the snapshot
// then shows the second page's text).
TEST_F(WorkerBoxesProgramTest, SnapshotsAndTheFramesSettingsSheetWorkInAnInputFileInBothThreadModes) {
  struct Case {
    const char* name;
    bool threadMode;
    bool window;
  };
  const Case cases[] = {{"headless, one thread", false, false},
                        {"headless, worker-thread mode", true, false},
                        {"in a window, worker-thread mode", true, true}};
  const fs::path input = root_ / "sheet.input";
  std::ofstream(input) << "31 move 640 208\n33 click 640 208\n90 key C\n112 click 728 537\n150 key F9\n"
                          "170 click 640 600\n230 snapshot probe\n240 quit\n";
  const Crop pageText{20, 530, 290, 575};
  const Bytes golden = PictureColours(ORRIVEL_SOURCE_DIR "/tests/game/golden/saves/next-after-load.png", pageText);
  ASSERT_FALSE(golden.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.window && !OnPath("Xvfb")) continue;
    const fs::path game = root_ / (std::string("game-") + (c.threadMode ? "worker" : "one"));
    if (!fs::exists(game)) CopySampleGame(game, c.threadMode);
    if (HasFatalFailure()) return;
    const fs::path place = root_ / (std::string("run-") + (c.window ? "window-" : "headless-") +
                                    (c.threadMode ? "worker" : "one"));
    fs::create_directories(place);
    std::vector<std::string> args = {"--input", input.string(), "/L" + game.string()};
    if (c.window) {
      ASSERT_TRUE(xServer_.Start("1280x720x24"));
      display_ = xServer_.Name();
    } else {
      args.insert(args.begin(), "--headless");
    }
    Child run = test::StartProgramInWindow(c.window ? display_ : std::string(), place, args);
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running\n" << run.Err();
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
    EXPECT_NE(run.Err().find("入力・その他設定 -> OK"), std::string::npos) << run.Err();
    EXPECT_TRUE(HasQuickSave(place / "data")) << "no quick save was written";
    const Bytes shown = PictureColours(place / "probe.png", pageText);
    EXPECT_FALSE(shown.empty()) << "no probe.png\n" << run.Err();
    EXPECT_TRUE(shown == golden) << (place / "probe.png").string() << " differs from next-after-load.png";
    if (c.window) xServer_.Stop();
  }
}

// A suite of its own: a program start of its own, and a time limit of its
// own beside the other cases' long walks.
class WorkerBoxesExposeProgramTest : public WorkerBoxesProgramTest {
 protected:
  static bool ToolsMissing() {
    return !OnPath("Xvfb") || !OnPath("xrefresh") || !OnPath("xdotool") || !OnPath("import");
  }

  // A window laid over the whole screen and taken away: the game's window
  // is exposed.
  bool Expose() const {
    return std::system(("timeout 60 xrefresh -display " + display_ + " >/dev/null 2>&1").c_str()) == 0;
  }

  // The game played on the input file in a window on a display of its
  // own, the run's folder `place`; exposed until its window shows at the
  // sample's width. The menu bar above the picture is `bar_` high.
  void StartExposedGame(const fs::path& game, const fs::path& place, const fs::path& input) {
    fs::create_directories(place);
    // Room for the window with its menu bar above the picture.
    ASSERT_TRUE(xServer_.Start("1440x900x24"));
    display_ = xServer_.Name();
    run_ = test::StartProgramInWindow(display_, place, {"--input", input.string(), "/L" + game.string()});
    ASSERT_TRUE(WaitFor(
        [&] {
          Expose();
          window_ = test::LocateWindow(display_, "--onlyvisible --class '^orrivel$'");
          return window_ && window_->width == 1280;
        },
        kSlowMachine))
        << "no window\n" << run_.Err();
    bar_ = window_->height - 720;
    ASSERT_GE(bar_, 0);
  }

  // The stop signal ends the run in order.
  void ExpectTheStopSignalEndsTheRun() {
    run_.Signal(SIGTERM);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running after the stop signal\n" << run_.Err();
    EXPECT_EQ(Describe(*status), "exit 0") << run_.Err();
  }

  Child run_;
  std::optional<test::WindowPlace> window_;
  int32_t bar_ = 0;
};

// In the worker-thread mode the window is exposed again and again (a
// window laid over the whole screen and taken away) while the scripts
// open and close the settings sheet and turn the page: each paint of the
// window thread shows the picture the worker presented last, and never
// reads the scene the scripts are changing. Once the scene stands still,
// the uncovered window shows what the program's own snapshot shows.
TEST_F(WorkerBoxesExposeProgramTest, AnExposedWindowShowsTheLastPresentedPictureWhileTheWorkersScriptsChangeTheScene) {
  if (ToolsMissing()) GTEST_SKIP() << "no virtual display, xrefresh, xdotool or import";
  const fs::path input = root_ / "expose.input";
  std::ofstream(input) << "31 move 640 208\n33 click 640 208\n90 key C\n112 click 728 537\n150 key F9\n"
                          "170 click 640 600\n190 key C\n212 click 728 537\n260 snapshot probe\n";
  const fs::path game = root_ / "game";
  CopySampleGame(game, true);
  if (HasFatalFailure()) return;
  const fs::path place = root_ / "run";
  StartExposedGame(game, place, input);
  if (HasFatalFailure()) return;
  const fs::path probe = place / "probe.png";
  std::optional<int> ended;
  ASSERT_TRUE(WaitFor(
      [&] {
        Expose();
        if (fs::exists(probe)) return true;
        ended = run_.Wait(std::chrono::milliseconds(0));
        return ended.has_value();
      },
      kSlowMachine))
      << "no snapshot\n" << run_.Err();
  ASSERT_FALSE(ended) << "ended before its snapshot: " << Describe(*ended) << "\n" << run_.Err();
  // The page's text and the picture above it, in the snapshot and in the
  // window under its menu bar; what the window shows is read after an
  // exposure, until it is the snapshot's picture.
  const Crop parts[] = {{0, 0, 1280, 520}, {20, 530, 290, 575}};
  test::ScreenShot shot;
  for (const Crop& part : parts) {
    const Crop inWindow{part.left, part.top + uint32_t(bar_), part.right, part.bottom + uint32_t(bar_)};
    Bytes snapped, shown;
    EXPECT_TRUE(WaitFor(
        [&] {
          snapped = PictureColours(probe, part);
          if (!Expose() || !shot.Grab(display_, window_->id)) return false;
          shown = PictureColours(shot.File(), inWindow);
          return !snapped.empty() && shown == snapped;
        },
        kSlowMachine))
        << "the exposed window does not show the snapshot's picture (" << part.left << "," << part.top << ")-("
        << part.right << "," << part.bottom << "): " << shot.File().string() << "\n"
        << run_.Err();
  }
  ExpectTheStopSignalEndsTheRun();
  EXPECT_TRUE(WaitFor([&] { return run_.Err().find("入力・その他設定 -> OK") != std::string::npos; }, kSlowMachine))
      << run_.Err();
}

// The page's key opens the settings sheet after the message window faded
// out; the sheet is drawn over the middle of the window. While the
// window is exposed again and again (a window laid over the whole screen
// and taken away, from before the key on), the page shows faded behind
// the sheet, paint after paint, in both thread modes: where the message
// window stood beside the sheet, the player sees only the picture behind
// it (black in the sample), never the window or its text at any strength.
TEST_F(WorkerBoxesExposeProgramTest, ThePageStaysFadedBehindTheSettingsSheetWhileTheWindowIsExposedInBothThreadModes) {
  if (ToolsMissing()) GTEST_SKIP() << "no virtual display, xrefresh, xdotool or import";
  const fs::path input = root_ / "sheet-open.input";
  // The story's first page, then the sheet, which stays open.
  std::ofstream(input) << "31 move 640 208\n33 click 640 208\n90 key C\n";
  // The message window's strips left and right of the sheet (420 wide,
  // in the middle), and the sheet's face.
  const Crop besideTheSheet[] = {{0, 488, 400, 720}, {880, 488, 1280, 720}};
  constexpr int32_t kPaintsLooked = 12;
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "worker-thread mode" : "one thread");
    const std::string mode = threadMode ? "worker" : "one";
    const fs::path game = root_ / ("game-" + mode);
    CopySampleGame(game, threadMode);
    if (HasFatalFailure()) return;
    const fs::path place = root_ / ("run-" + mode);
    StartExposedGame(game, place, input);
    if (HasFatalFailure()) return;
    // The sheet is up once its face, a light grey, shows in the middle.
    test::ScreenShot shot;
    const auto sheetShown = [&] {
      const uint32_t face = shot.Pixel(640, bar_ + 360);
      return (face >> 16) > 0xA0 && ((face >> 8) & 0xFF) > 0xA0 && (face & 0xFF) > 0xA0;
    };
    ASSERT_TRUE(WaitFor([&] { return Expose() && shot.Grab(display_, window_->id) && sheetShown(); }, kSlowMachine))
        << "the sheet never showed: " << shot.File().string() << "\n" << run_.Err();
    for (int32_t look = 0; look < kPaintsLooked; ++look) {
      SCOPED_TRACE("exposure " + std::to_string(look + 1));
      ASSERT_TRUE(Expose());
      ASSERT_TRUE(shot.Grab(display_, window_->id));
      EXPECT_TRUE(sheetShown()) << shot.File().string();
      for (const Crop& part : besideTheSheet) {
        const Crop inWindow{part.left, part.top + uint32_t(bar_), part.right, part.bottom + uint32_t(bar_)};
        const Bytes shown = PictureColours(shot.File(), inWindow);
        ASSERT_FALSE(shown.empty());
        const uint8_t brightest = *std::max_element(shown.begin(), shown.end());
        EXPECT_EQ(brightest, 0) << "the message window shows behind the sheet (" << part.left << "," << part.top
                                << ")-(" << part.right << "," << part.bottom << ")";
      }
      if (HasFailure()) {
        // The picture that failed outlives the test's folder.
        const fs::path kept = fs::temp_directory_path() / ("orrivel-behind-the-sheet-" + mode + ".png");
        std::error_code ignored;
        fs::copy_file(shot.File(), kept, fs::copy_options::overwrite_existing, ignored);
        ADD_FAILURE() << "what the window showed: " << kept.string();
        break;
      }
    }
    ExpectTheStopSignalEndsTheRun();
    xServer_.Stop();
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace orrivel
