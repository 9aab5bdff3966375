// The X server going away under the running program at the moments a
// player can be at: while the program starts, at the title, on a page,
// with a box or a drawn dialog open, with the drawn menu open, in full
// screen, during a transition and during a save; the frames on the main
// thread and on the worker (USER.CFG user byte 0). The program must end,
// without a signal, a hang or a sanitizer's report, say in one line that
// the display is gone, and once the game has started leave the player's
// settings (USER.CFG, APP_CFG.DAT) and the text frame's read marks
// (TEXT_LOG.DAT) written. Skipped where Xvfb, the window manager or
// xdotool is missing.
//
// ORRIVEL_LOST_DISPLAY_SWEEP=<runs> runs every moment that many times in
// each thread mode (the Sweep case, skipped otherwise), and writes a line
// per run to ORRIVEL_LOST_DISPLAY_SWEEP_REPORT when that names a file
// (tools/lost-display-sweep.sh).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "SobAssembler.h"
#include "TestBuildDirs.h"
#include "WindowOnDisplay.h"
#include "game/AppSettings.h"
#include "lpk/LpkWriter.h"
#include "script/SceneFlagFile.h"
#include "script/SceneFlagTable.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::Child;
using test::Describe;
using test::kSlowMachine;
using test::OnPath;
using test::WaitFor;

const fs::path kSampleGame = ORRIVEL_BINARY_DIR "/sample-game";
const fs::path kSampleScripts = ORRIVEL_BINARY_DIR "/sample-game-scripts";
// The sample game's title, the caption of its boxes.
constexpr const char* kSampleTitle = "オリベルの見本";
// The caption bar of a drawn dialog.
constexpr uint32_t kCaptionColour = 0x0A246A;

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The game a moment is met in: the sample game, whose title and story run
// in the text frame (without its story, the frame says so in its own box),
// or a game of a few script lines that opens a box or a file dialog of the
// scripts.
enum class Game { Sample, SampleWithoutStory, ScriptBox, ScriptFileDialog };

// What tells the test the program has reached the moment.
enum class Sign {
  StartUpLine,      // the program's first line on its standard output
  WindowShown,      // the game's window on the screen
  Snapshot,         // the input file's snapshot "moment.png"
  BoxShown,         // the box's line on standard error, and its window
  DrawnDialogShown  // a drawn dialog's caption bar on the screen
};

struct Moment {
  const char* name;
  Game game;
  // The input file that brings the game to the moment (none: no input).
  const char* input;
  Sign sign;
  // The files that must be written by then: none while the program
  // starts, the player's settings once they are read, and the text
  // frame's read marks once the frame is up (the script games have none).
  int files;
  // Stopped (SIGSTOP) from the sign until the server is gone, so that the
  // program meets the loss exactly there; else it runs on for a random
  // while of up to this many milliseconds first.
  bool held;
  int laterUpToMs;
};

constexpr int kNoFiles = 0, kSettings = 2, kSettingsAndReadMarks = 3;

// The input's last line lies beyond any run: an input file that has ended
// leaves the program waiting for the player as a run without one does.
#define KEEP_WAITING "4294967295 move 1 1\n"
// はじめから on the title: the story's first page.
#define TO_THE_PAGE "31 move 640 208\n33 click 640 208\n"

const Moment kStartUp{"during start-up", Game::Sample, nullptr, Sign::StartUpLine, kNoFiles, true, 0};
const Moment kStartUpLater{"later in start-up", Game::Sample, nullptr, Sign::StartUpLine, kNoFiles, false, 1500};
const Moment kWindowShown{"as the window shows", Game::Sample, nullptr, Sign::WindowShown, kSettings, false, 0};
const Moment kTitle{"at the title", Game::Sample,
                    "30 snapshot moment\n" KEEP_WAITING,
                    Sign::Snapshot, kSettingsAndReadMarks, true, 0};
const Moment kTitleRunning{"at the title, running on", Game::Sample,
                           "30 snapshot moment\n" KEEP_WAITING,
                           Sign::Snapshot, kSettingsAndReadMarks, false, 300};
const Moment kQuitQuestion{"with the quit question open", Game::Sample,
                           "30 close\n" KEEP_WAITING,
                           Sign::DrawnDialogShown, kSettingsAndReadMarks, true, 0};
const Moment kFrameBox{"with the frame's box open", Game::SampleWithoutStory,
                       TO_THE_PAGE KEEP_WAITING,
                       Sign::BoxShown, kSettingsAndReadMarks, true, 0};
const Moment kScriptBox{"with a script's box open", Game::ScriptBox, nullptr, Sign::BoxShown, kSettings, true, 0};
const Moment kPage{"on a page", Game::Sample,
                   TO_THE_PAGE "80 snapshot moment\n" KEEP_WAITING,
                   Sign::Snapshot, kSettingsAndReadMarks, true, 0};
const Moment kSettingsSheet{"with the settings sheet open", Game::Sample,
                            TO_THE_PAGE "90 key C\n" KEEP_WAITING,
                            Sign::DrawnDialogShown, kSettingsAndReadMarks, true, 0};
const Moment kDrawnMenu{"with the drawn menu open", Game::Sample,
                        "30 key Alt\n31 key Down\n40 snapshot moment\n" KEEP_WAITING,
                        Sign::Snapshot, kSettingsAndReadMarks, true, 0};
const Moment kFileDialog{"with the drawn file dialog open", Game::ScriptFileDialog, nullptr,
                         Sign::DrawnDialogShown, kSettings, true, 0};
const Moment kFullScreen{"in full screen", Game::Sample,
                         "30 key Alt+Enter\n60 snapshot moment\n" KEEP_WAITING,
                         Sign::Snapshot, kSettingsAndReadMarks, true, 0};
const Moment kTransition{"during a transition", Game::Sample,
                         TO_THE_PAGE "34 snapshot moment\n" KEEP_WAITING,
                         Sign::Snapshot, kSettingsAndReadMarks, true, 0};
const Moment kSave{"during a save", Game::Sample,
                   TO_THE_PAGE "80 key F9\n81 snapshot moment\n" KEEP_WAITING,
                   Sign::Snapshot, kSettingsAndReadMarks, true, 0};

const Moment* const kEveryMoment[] = {
    &kStartUp, &kStartUpLater, &kWindowShown, &kTitle, &kTitleRunning, &kQuitQuestion, &kFrameBox,
    &kScriptBox, &kPage, &kSettingsSheet, &kDrawnMenu, &kFileDialog, &kFullScreen, &kTransition, &kSave};

// A box of the scripts (native 793), then the scripts wait.
constexpr const char* kScriptBoxGame = R"(
vars
  int answer = 0
scene MAIN
  yield
  native !ShowMessage @notice $answer
  ret
data
notice:   word @first @text 0
first:    string "FIRST"
text:     string "Go on?"
)";

// The scripts' save dialog, drawn by the program (no desktop tool).
constexpr const char* kScriptFileDialogGame = R"(
vars
  int got = 0
scene MAIN
  yield
  native !SaveFileDialog @save $got
  ret
data
save:    word @caption @path @title @folder @filter @ext
caption: string "Save"
folder:  string "C:\\"
ext:     string "dat"
filter:  string "Text\t*.TXT\t"
path:    space 260
title:   space 260
)";

class LostDisplayProgramTest : public ::testing::Test {
 protected:
  LostDisplayProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-lost-display-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
  }
  ~LostDisplayProgramTest() override {
    run_ = Child();
    manager_.Stop();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  static bool ToolsThere() { return OnPath("Xvfb") && OnPath("openbox") && OnPath("xdotool") && OnPath("import"); }

  // The moment's game in a folder of the run's own, its frames on the
  // worker when asked, and the player's folder as a fresh player has it
  // (the script games: as an earlier run left it, so that nothing is
  // asked first).
  void MakeGame(const Moment& moment, bool workerThread) {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    game_ = root_ / "game";
    fs::create_directories(game_);
    fs::create_directories(root_ / "bin");
    if (moment.game == Game::Sample || moment.game == Game::SampleWithoutStory) {
      ASSERT_TRUE(fs::exists(kSampleGame / "SCRIPT.LPK")) << "the sample game is not built";
      fs::copy(kSampleGame, game_, fs::copy_options::recursive);
      if (moment.game == Game::SampleWithoutStory) LeaveTheStoryOut();
      AppSettings settings;
      ASSERT_EQ(ReadUserConfig(ReadBytes(game_ / "USER.CFG"), settings), 0);
      settings.user[0] = workerThread ? 1 : 0;
      WriteBytes(game_ / "USER.CFG", EncodeUserConfig(settings));
      return;
    }
    AppSettings settings;
    settings.SetSaveFolderMode(3);
    settings.system[16] = 102;
    settings.system[17] = 0;
    settings.system[18] = 1;
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = 2;
    settings.user[0] = workerThread ? 1 : 0;
    WriteBytes(game_ / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
    WriteBytes(game_ / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    WriteBytes(game_ / "USER.CFG", EncodeUserConfig(settings));
    WriteBytes(root_ / "data" / "Saves" / "USER.CFG", EncodeUserConfig(settings));
    WriteBytes(root_ / "data" / "Saves" / "APP_CFG.DAT", EncodeAppConfig(settings.appConfig));
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(moment.game == Game::ScriptBox ? kScriptBoxGame : kScriptFileDialogGame, project,
                              error))
        << error;
    for (auto& [name, bytes] : sob::ProjectFiles(project)) WriteBytes(game_ / "script" / name, bytes);
  }

  // The sample's script archive without the story's script.
  void LeaveTheStoryOut() {
    std::vector<tools::LpkWriterMember> members;
    for (const fs::directory_entry& file : fs::directory_iterator(kSampleScripts)) {
      const std::string name = file.path().filename().string();
      if (name != "MAIN.TOB") members.push_back({name, ReadBytes(file.path()), true, true});
    }
    tools::LpkWriterOptions options;
    options.secondSize = true;
    std::string error;
    ASSERT_TRUE(tools::WriteLpkFile((game_ / "SCRIPT.LPK").string(), options, members, &error)) << error;
  }

  // A display with the window manager on it, roomy enough for the sample's
  // window in its frame; false when either is missing.
  bool StartDesktop() {
    if (!xServer_.Start("1440x900x24")) return false;
    display_ = xServer_.Name();
    return manager_.Start(display_);
  }

  void Start(const Moment& moment) {
    std::vector<std::string> args;
    if (moment.input != nullptr) {
      std::ofstream(root_ / "moment.input") << moment.input;
      args = {"--input", (root_ / "moment.input").string()};
    }
    args.push_back("/L" + game_.string());
    test::ProgramOptions options;
    // Another build's program, in a folder with its libraries (a sweep
    // that compares two).
    if (const char* program = std::getenv("ORRIVEL_LOST_DISPLAY_PROGRAM")) options.program = program;
    // No desktop dialog tool: the file dialog is the program's own.
    options.environment.emplace_back("PATH", (root_ / "bin").string());
    // A run that does die leaves its core where its failure can be read.
    options.inChild = [] {
      const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
      ::setrlimit(RLIMIT_CORE, &unlimited);
    };
    run_ = test::StartProgramInWindow(display_, root_, args, options);
  }

  // The player's file of that name; empty while there is none.
  fs::path PlayerFile(const std::string& name) const {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root_ / "data", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->path().filename() == name) return it->path();
    }
    return fs::path();
  }
  static std::vector<std::string> SessionFiles(const Moment& moment) {
    const std::vector<std::string> names = {"USER.CFG", "APP_CFG.DAT", "TEXT_LOG.DAT"};
    return std::vector<std::string>(names.begin(), names.begin() + moment.files);
  }

  bool SignShown(const Moment& moment) {
    switch (moment.sign) {
      case Sign::StartUpLine: return run_.Out().find("orrivel: ") != std::string::npos;
      case Sign::WindowShown: return !test::FindWindows(display_, "--onlyvisible --name .").empty();
      case Sign::Snapshot: return fs::exists(root_ / "moment.png");
      case Sign::BoxShown:
        // The box, besides the game's window.
        return run_.Err().find("[message box]") != std::string::npos &&
               test::FindWindows(display_, "--onlyvisible --name .").size() >= 2;
      case Sign::DrawnDialogShown: {
        if (!screen_.Grab(display_)) return false;
        const tools::PngPicture& picture = screen_.Picture();
        uint32_t caption = 0;
        for (uint32_t y = 0; y < picture.height; ++y) {
          for (uint32_t x = 0; x < picture.width; ++x) {
            caption += screen_.Pixel(int32_t(x), int32_t(y)) == kCaptionColour ? 1 : 0;
          }
        }
        // A caption bar's worth, not a stray pixel of the game's picture.
        return caption > 2000;
      }
    }
    return false;
  }

  // Starts the program on a display of its own, waits for the moment,
  // takes the display away and tells how the program ended; a failure
  // says what went wrong. `said` is the run's line of the sweep's report.
  ::testing::AssertionResult LoseTheDisplayAt(const Moment& moment, bool workerThread, std::string& said) {
    said = "did not start";
    MakeGame(moment, workerThread);
    if (::testing::Test::HasFatalFailure()) return ::testing::AssertionFailure() << "no game";
    if (!StartDesktop()) return ::testing::AssertionFailure() << "no virtual display or window manager";
    Start(moment);
    if (!WaitFor([&] { return SignShown(moment) || run_.Wait(std::chrono::milliseconds(0)).has_value(); },
                 kSlowMachine) ||
        !run_.Running()) {
      said = "never reached the moment";
      return ::testing::AssertionFailure() << moment.name << " never came\n" << run_.Err();
    }
    // What was written before does not count.
    for (const std::string& name : SessionFiles(moment)) {
      const fs::path file = PlayerFile(name);
      if (!file.empty()) fs::remove(file);
    }
    if (moment.held) run_.Signal(SIGSTOP);
    if (moment.laterUpToMs > 0) {
      std::mt19937 draw(std::random_device{}());
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::uniform_int_distribution<int>(0, moment.laterUpToMs)(draw)));
    }
    xServer_.Stop();
    if (moment.held) run_.Signal(SIGCONT);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    manager_.Stop();
    if (!status) {
      said = "still running";
      // Where it hangs, for the sweep's reader: its core.
      if (std::getenv("ORRIVEL_LOST_DISPLAY_KEEP") != nullptr) {
        run_.Signal(SIGQUIT);
        run_.Wait(kSlowMachine);
        KeepFailedRun();
      }
      return ::testing::AssertionFailure() << "still running after its display went away\n" << run_.Err();
    }
    said = Describe(*status);
    const std::string err = run_.Err();
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    const auto fail = [&](const std::string& why) {
      if (result) result = ::testing::AssertionFailure();
      result << why << "\n";
      said += ", " + why;
    };
    if (!WIFEXITED(*status)) fail("ended by a signal");
    if (err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos)
      fail("a sanitizer's report");
    if (err.find("the display is gone") == std::string::npos) fail("no line about the display");
    for (const std::string& name : SessionFiles(moment)) {
      if (PlayerFile(name).empty()) fail(name + " not written");
    }
    if (!result) {
      result << err;
      KeepFailedRun();
    }
    return result;
  }

  // A failed run's standard error and core, for the sweep's reader, in the
  // folder ORRIVEL_LOST_DISPLAY_KEEP names.
  void KeepFailedRun() const {
    const char* keep = std::getenv("ORRIVEL_LOST_DISPLAY_KEEP");
    if (keep == nullptr) return;
    const fs::path into = fs::path(keep) / root_.filename();
    std::error_code ignored;
    fs::create_directories(into, ignored);
    for (const fs::directory_entry& file : fs::directory_iterator(root_, ignored)) {
      const std::string name = file.path().filename().string();
      if (name == "stderr" || name.rfind("core", 0) == 0) fs::copy(file.path(), into / name, ignored);
    }
  }

  // Each of the moments in both thread modes, `runs` times.
  void LoseTheDisplayAtEach(const std::vector<const Moment*>& moments, int runs, std::ostream* report = nullptr) {
    if (!ToolsThere()) GTEST_SKIP() << "no virtual display, window manager, xdotool or import";
    for (const Moment* moment : moments) {
      for (const bool workerThread : {false, true}) {
        const std::string mode = workerThread ? "frames on the worker" : "frames on the main thread";
        for (int run = 1; run <= runs; ++run) {
          SCOPED_TRACE(std::string(moment->name) + ", " + mode + ", run " + std::to_string(run));
          std::string said;
          EXPECT_TRUE(LoseTheDisplayAt(*moment, workerThread, said));
          if (report != nullptr) *report << moment->name << "\t" << mode << "\t" << run << "\t" << said << std::endl;
          if (HasFatalFailure()) return;
        }
      }
    }
  }

  // Starts the sample game in a window on `display` with no video driver
  // named: SDL takes the first that comes up, as it does for a player.
  void StartWithSdlsOwnChoice(const std::string& display) {
    test::ProgramOptions options;
    options.inChild = [] { ::unsetenv("SDL_VIDEODRIVER"); };
    run_ = test::StartProgramInWindow(display, root_, {"/L" + game_.string()}, options);
  }

  // As StartWithSdlsOwnChoice, the start held just after the display's
  // connection is made until ReleaseTheStart().
  void StartHeldOnceConnected(const std::string& display) {
    test::ProgramOptions options;
    options.inChild = [] { ::unsetenv("SDL_VIDEODRIVER"); };
    options.environment.emplace_back("ORRIVEL_HOLD_START", "registered:" + HoldRelease().string());
    run_ = test::StartProgramInWindow(display, root_, {"/L" + game_.string()}, options);
  }
  fs::path HoldRelease() const { return root_ / "release-the-start"; }
  bool StartHeld() const { return fs::exists(HoldRelease().string() + ".waiting"); }
  void ReleaseTheStart() const { std::ofstream(HoldRelease()).put('\n'); }

  // Whether the running program ignores the signal, as its kernel status
  // says; nullopt when the status cannot be read.
  std::optional<bool> Ignores(int signal) const {
    std::ifstream status("/proc/" + std::to_string(run_.Pid()) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigIgn:", 0) != 0) continue;
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return ((mask >> (signal - 1)) & 1) != 0;
    }
    return std::nullopt;
  }

  // How the run ended once it has; a failure when it still runs after a
  // busy machine's while (it is then killed with the test).
  ::testing::AssertionResult Ended(std::string& how) {
    const std::optional<int> status = run_.Wait(kSlowMachine);
    if (!status) return ::testing::AssertionFailure() << "still running\n" << run_.Out() << run_.Err();
    how = Describe(*status);
    const std::string said = run_.Out() + run_.Err();
    if (!WIFEXITED(*status)) return ::testing::AssertionFailure() << "ended by " << how << "\n" << said;
    if (said.find("Sanitizer") != std::string::npos || said.find("runtime error") != std::string::npos) {
      return ::testing::AssertionFailure() << "a sanitizer's report\n" << said;
    }
    return ::testing::AssertionSuccess();
  }

  fs::path root_, game_;
  std::string display_;
  test::VirtualDisplay xServer_;
  test::WindowManagerOnDisplay manager_;
  test::ScreenShot screen_;
  Child run_;

 private:
  static inline int counter_ = 0;
};

// Lost before the game's window is made: the X connection SDL opened is
// not kept by any window yet.
TEST_F(LostDisplayProgramTest, LostWhileTheProgramStartsItEndsAndSaysSo) {
  LoseTheDisplayAtEach({&kStartUp}, 1);
}

// Lost at the title, or as はじめから starts the story's transition: the
// window thread's pump must not go on reading the broken connection, nor
// the scripts' thread wait on it (the transition's change of cursor).
TEST_F(LostDisplayProgramTest, LostAtTheTitleOrDuringATransitionTheSessionsFilesAreWritten) {
  LoseTheDisplayAtEach({&kTitle, &kTransition}, 1);
}

// Lost with a box open, the scripts' own or the text frame's: the box ends
// without waiting for the server to take its window away.
TEST_F(LostDisplayProgramTest, LostWithABoxOpenTheBoxEndsAndTheFilesAreWritten) {
  LoseTheDisplayAtEach({&kScriptBox, &kFrameBox}, 1);
}

// Lost on a page with the scripts on the worker, which owns the text
// frame's read marks: TEXT_LOG.DAT is written whole, every record of it
// holding together, as the frame reads it back.
TEST_F(LostDisplayProgramTest, LostOnAPageInTheWorkersModeTheReadMarksAreWrittenWhole) {
  if (!ToolsThere()) GTEST_SKIP() << "no virtual display, window manager, xdotool or import";
  std::string said;
  ASSERT_TRUE(LoseTheDisplayAt(kPage, true, said)) << said;
  const fs::path file = PlayerFile("TEXT_LOG.DAT");
  ASSERT_FALSE(file.empty());
  const Bytes bytes = ReadBytes(file);
  SceneFlagTable table;
  EXPECT_EQ(SceneFlagFile::Read(bytes.data(), bytes.size(), table, "TSLG"), SceneFlagFile::kOk)
      << bytes.size() << " bytes";
}

// The X server named by DISPLAY has just ended when the program starts,
// and no video driver is named: SDL falls back to a driver that shows
// nothing, and the game must not run on unseen. The start says the display
// could not be opened and the run ends, with one thread and with the
// worker.
TEST_F(LostDisplayProgramTest, ADisplayAlreadyGoneEndsTheStartWithTheDisplaysMessage) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "no virtual display";
  for (const bool workerThread : {false, true}) {
    SCOPED_TRACE(workerThread ? "frames on the worker" : "frames on the main thread");
    MakeGame(kStartUp, workerThread);
    ASSERT_TRUE(xServer_.Start());
    const std::string gone = xServer_.Name();
    xServer_.Stop();
    const fs::path socket = "/tmp/.X11-unix/X" + gone.substr(1);
    ASSERT_TRUE(WaitFor([&] { return !fs::exists(socket); }, kSlowMachine)) << socket << " stays";
    StartWithSdlsOwnChoice(gone);
    std::string how;
    ASSERT_TRUE(Ended(how));
    EXPECT_EQ(how, "exit 0") << run_.Out() << run_.Err();
    EXPECT_NE(run_.Out().find("the display could not be opened"), std::string::npos) << run_.Out() << run_.Err();
  }
}

// The X server goes away at a random moment of the program's first two
// seconds, with no video driver named: before SDL reaches it, while SDL's
// video starts, while the game's window is made or once it shows. Every
// run ends, saying either that the display could not be opened or that it
// is gone.
TEST_F(LostDisplayProgramTest, ADisplayGoneAtAnyMomentOfTheStartAlwaysEndsTheRun) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "no virtual display";
  constexpr int kRuns = 20;
  std::mt19937 draw(std::random_device{}());
  std::uniform_int_distribution<int> moments(0, 2000);
  for (int run = 1; run <= kRuns; ++run) {
    const bool workerThread = run % 2 == 0;
    const int moment = moments(draw);
    SCOPED_TRACE("run " + std::to_string(run) + (workerThread ? ", frames on the worker" : ", frames on the main thread") +
                 ", the display gone " + std::to_string(moment) + " ms after the start");
    MakeGame(kStartUp, workerThread);
    ASSERT_TRUE(xServer_.Start());
    StartWithSdlsOwnChoice(xServer_.Name());
    // The moment is the point of the run: what the program is doing then
    // is left to chance.
    std::this_thread::sleep_for(std::chrono::milliseconds(moment));
    xServer_.Stop();
    std::string how;
    ASSERT_TRUE(Ended(how));
    const std::string said = run_.Out() + run_.Err();
    EXPECT_TRUE(said.find("the display could not be opened") != std::string::npos ||
                said.find("the display is gone") != std::string::npos)
        << how << "\n" << said;
  }
}

// The X server ends while the start is held just after SDL connected to
// it, before anything of the game: a write to the broken connection fails
// (SIGPIPE is ignored from before the connection is made) and the run
// ends saying the display is gone, with one thread and with the worker.
// One run in many of the test above was killed by SIGPIPE there.
TEST_F(LostDisplayProgramTest, GoneJustAfterTheConnectionIsMadeAWriteToItDoesNotKillTheRun) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "no virtual display";
  for (const bool workerThread : {false, true}) {
    SCOPED_TRACE(workerThread ? "frames on the worker" : "frames on the main thread");
    MakeGame(kStartUp, workerThread);
    ASSERT_TRUE(xServer_.Start());
    StartHeldOnceConnected(xServer_.Name());
    ASSERT_TRUE(WaitFor([&] { return StartHeld() || run_.Wait(std::chrono::milliseconds(0)).has_value(); },
                        kSlowMachine))
        << run_.Out() << run_.Err();
    ASSERT_TRUE(StartHeld()) << "ended before the hold\n" << run_.Out() << run_.Err();
    EXPECT_EQ(Ignores(SIGPIPE), std::optional<bool>(true));
    xServer_.Stop();
    ReleaseTheStart();
    std::string how;
    ASSERT_TRUE(Ended(how));
    EXPECT_NE((run_.Out() + run_.Err()).find("the display is gone"), std::string::npos)
        << how << "\n" << run_.Out() << run_.Err();
  }
}

// Every moment, as many times as ORRIVEL_LOST_DISPLAY_SWEEP asks.
TEST_F(LostDisplayProgramTest, Sweep) {
  const char* runs = std::getenv("ORRIVEL_LOST_DISPLAY_SWEEP");
  if (runs == nullptr || std::atoi(runs) < 1) GTEST_SKIP() << "ORRIVEL_LOST_DISPLAY_SWEEP not set";
  std::vector<const Moment*> moments(std::begin(kEveryMoment), std::end(kEveryMoment));
  if (const char* only = std::getenv("ORRIVEL_LOST_DISPLAY_MOMENT")) {
    std::erase_if(moments, [&](const Moment* moment) { return std::string(moment->name) != only; });
  }
  std::ofstream report;
  if (const char* path = std::getenv("ORRIVEL_LOST_DISPLAY_SWEEP_REPORT")) report.open(path, std::ios::app);
  LoseTheDisplayAtEach(moments, std::atoi(runs), report.is_open() ? &report : nullptr);
}

}  // namespace
}  // namespace orrivel
