// The end of the desktop session under a running game, in a window on a
// virtual X display with a window manager, the frames on the main thread
// and on the worker (USER.CFG user byte 0): the session manager's request
// to save leaves the player's settings (USER.CFG, APP_CFG.DAT) and the
// text frame's read marks (TEXT_LOG.DAT) written while the game goes on,
// also while a box waits for the player, and its order to end ends the
// game in order; a display that goes away under the game leaves the same
// files written and ends the program. Skipped where Xvfb, the window
// manager or the session library is missing. The game is the sample game,
// whose title runs in the frame, or a small one that asks a question.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ProbeGameFiles.h"
#include "ProgramRun.h"
#include "TestBuildDirs.h"
#include "WindowOnDisplay.h"
#include "XSessionManager.h"
#include "XWindowManagerRequests.h"
#include "game/AppSettings.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::Child;
using test::Describe;
using test::kSlowMachine;
using test::WaitFor;

constexpr const char* kSessionFiles[] = {"USER.CFG", "APP_CFG.DAT", "TEXT_LOG.DAT"};
// The settings a game without a text frame writes.
constexpr const char* kSettingsFiles[] = {"USER.CFG", "APP_CFG.DAT"};
// The sample game's window has its title for a name.
constexpr const char* kSampleWindow = "--onlyvisible --name '^オリベルの見本$'";
// The caption bar of a drawn dialog.
constexpr uint32_t kCaptionColour = 0x0A246A;
// The display's size (StartDesktop).
constexpr int32_t kScreenWidth = 1280, kScreenHeight = 800;

// Asks its question in a box, then yields for ever.
constexpr const char* kAsksAQuestion = R"(
vars
  int answer = 0
scene MAIN
  native !NativeAskYesNo @question $answer
loop:
  yield
  jmp @loop
data
question:   word @caption @text 3
caption:    string "QUESTION"
text:       string "Go on?"
)";

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SessionEndProgramTest : public ::testing::Test {
 protected:
  SessionEndProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-session-end-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
  }
  ~SessionEndProgramTest() override {
    run_ = Child();
    manager_.Stop();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The sample game in a folder of the run's own, its frames on the worker
  // when asked, and a fresh player's folder.
  void CopyGame(bool workerThread) {
    const fs::path sample = ORRIVEL_BINARY_DIR "/sample-game";
    ASSERT_TRUE(fs::exists(sample / "SCRIPT.LPK")) << "the sample game is not built";
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    game_ = root_ / "game";
    fs::create_directories(game_);
    fs::copy(sample, game_, fs::copy_options::recursive);
    AppSettings settings;
    const Bytes shipped = ReadBytes(game_ / "USER.CFG");
    ASSERT_EQ(ReadUserConfig(shipped, settings), 0);
    settings.user[0] = workerThread ? 1 : 0;
    const Bytes changed = EncodeUserConfig(settings);
    std::ofstream(game_ / "USER.CFG", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(changed.data()), std::streamsize(changed.size()));
  }

  // A game of its own whose scripts ask a question in a box, its player's
  // files in the data folder.
  void WriteQuestionGame(bool workerThread) {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    game_ = root_ / "game";
    AppSettings settings = test::ProbeGameSettings();
    settings.system[18] = 1;
    settings.user[0] = workerThread ? 1 : 0;
    test::WriteSettingsFiles(game_, settings);
    // The player's folder as an earlier run left it (a folder without its
    // settings would be asked about first).
    test::WriteBytes(root_ / "data" / "Saves" / "USER.CFG", EncodeUserConfig(settings));
    test::WriteBytes(root_ / "data" / "Saves" / "APP_CFG.DAT", EncodeAppConfig(settings.appConfig));
    std::string error;
    ASSERT_TRUE(test::WriteScripts(game_, kAsksAQuestion, error)) << error;
  }

  // A display with the window manager on it; false when either is missing.
  bool StartDesktop() {
    if (!xServer_.Start("1280x800x24")) return false;
    return manager_.Start(xServer_.Name());
  }

  // The game in a window, a client of the session manager.
  void Start(const test::XSessionManager& session) {
    test::ProgramOptions options;
    options.environment.emplace_back("SESSION_MANAGER", session.Address());
    if (!holdStage_.empty()) options.environment.emplace_back("ORRIVEL_HOLD_START", holdStage_ + ":" + HoldRelease().string());
    run_ = test::StartProgramInWindow(xServer_.Name(), root_, {"/L" + game_.string()}, options);
  }

  enum class Game { kSample, kAsksAQuestion };
  // Runs `body` on the game named, started in a window on the desktop as a
  // client of a session manager of its own, once with the frames on the
  // main thread and once on the worker; skipped where a piece of the
  // desktop is missing, and not run again after a fatal failure.
  void InBothThreadModes(Game game, const std::function<void(test::XSessionManager&)>& body) {
    for (const bool workerThread : {false, true}) {
      SCOPED_TRACE(workerThread ? "frames on the worker" : "frames on the main thread");
      if (game == Game::kSample) CopyGame(workerThread);
      else WriteQuestionGame(workerThread);
      if (HasFatalFailure()) return;
      test::XSessionManager session;
      if (!session.Running()) GTEST_SKIP() << "no session management library";
      if (!StartDesktop()) GTEST_SKIP() << "no virtual display or window manager";
      session.SaveWithRegistration(saveWithRegistration_);
      Start(session);
      body(session);
      manager_.Stop();
      xServer_.Stop();
      if (HasFatalFailure()) return;
    }
  }

  // Where the player's file of that name is; empty while there is none.
  fs::path PlayerFile(const std::string& name) const {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root_ / "data", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->path().filename() == name) return it->path();
    }
    return fs::path();
  }
  template <size_t N>
  bool AllWritten(const char* const (&names)[N]) const {
    for (const char* name : names) {
      if (PlayerFile(name).empty()) return false;
    }
    return true;
  }
  bool AllSessionFilesWritten() const { return AllWritten(kSessionFiles); }
  void RemoveSessionFiles() {
    for (const char* name : kSessionFiles) {
      const fs::path file = PlayerFile(name);
      if (!file.empty()) fs::remove(file);
    }
    ASSERT_FALSE(AllWritten(kSettingsFiles));
  }

  // A drawn dialog's caption is on the screen.
  bool DrawnCaptionShows() {
    if (!screen_.Grab(xServer_.Name())) return false;
    size_t count = 0;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
      for (int32_t x = 0; x < kScreenWidth; ++x) count += screen_.Pixel(x, y) == kCaptionColour ? 1 : 0;
    }
    return count > 1000;
  }
  // The window manager closes the sample game's window, as its close
  // button does, until the quit question shows.
  bool AskToQuit() {
    return WaitFor(
        [&] {
          const std::string window = test::LastWindow(xServer_.Name(), kSampleWindow);
          return !window.empty() && test::AskWindowClose(xServer_.Name(), window) &&
                 WaitFor([&] { return DrawnCaptionShows(); }, std::chrono::seconds(5));
        },
        kSlowMachine);
  }
  bool QuestionBoxShows() {
    return !test::LastWindow(xServer_.Name(), "--onlyvisible --name '^QUESTION$'").empty();
  }

  // With a box waiting for the player, the manager's request to save, as
  // before a log-out, is answered without the player, and only once
  // `files` are written; the box is still open after it.
  template <size_t N>
  void ExpectASaveAnsweredWithTheBoxOpen(test::XSessionManager& session, const char* const (&files)[N],
                                         const std::function<bool()>& boxOpen) {
    RemoveSessionFiles();
    bool writtenWhenAnswered = false;
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.SaveYourself(true, kSlowMachine, [&] { writtenWhenAnswered = AllWritten(files); }))
        << "no answer while the box is open\n" << run_.Err();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    RecordProperty("answer_ms", int(took.count()));
    EXPECT_TRUE(writtenWhenAnswered) << "the answer came before the files were written";
    EXPECT_TRUE(AllWritten(files));
    EXPECT_TRUE(boxOpen()) << "the box did not wait for the player";
    EXPECT_TRUE(Running());
  }

  // The manager ends the session: the box goes and the game ends in order.
  void ExpectTheSessionsEndEndsTheGame(test::XSessionManager& session) {
    ASSERT_TRUE(session.Die(kSlowMachine)) << "the game did not leave the session\n" << run_.Err();
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running after the session ended";
    EXPECT_EQ(Describe(*status), "exit 0") << run_.Err();
  }

  // Checkpoints asked until the title's frame is up: its read marks are
  // among what a save writes from then on.
  ::testing::AssertionResult SaveUntilTheFrameIsUp(test::XSessionManager& session) {
    if (!session.WaitForClient(kSlowMachine))
      return ::testing::AssertionFailure() << "the game never registered with the session manager\n" << run_.Err();
    const bool up = WaitFor(
        [&] {
          if (!session.SaveYourself(false, kSlowMachine)) return false;
          return WaitFor([&] { return AllSessionFilesWritten(); }, std::chrono::milliseconds(500));
        },
        kSlowMachine);
    if (!up) return ::testing::AssertionFailure() << "the saves never wrote the session's files\n" << run_.Err();
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult Running() {
    const std::optional<int> status = run_.Wait(std::chrono::milliseconds(0));
    if (!status) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the run ended: " << Describe(*status) << "\n" << run_.Err();
  }

  // The start waits at this stage (empty: nowhere) until HoldRelease()
  // exists.
  fs::path HoldRelease() const { return root_ / "release-the-start"; }
  bool StartHeld() const { return fs::exists(HoldRelease().string() + ".waiting"); }
  void ReleaseTheStart() const { std::ofstream(HoldRelease()).put('\n'); }

  fs::path root_, game_;
  std::string holdStage_;
  bool saveWithRegistration_ = false;
  test::VirtualDisplay xServer_;
  test::WindowManagerOnDisplay manager_;
  test::ScreenShot screen_;
  Child run_;

 private:
  static inline int counter_ = 0;
};

// Before a log-out the session manager asks the game to save: the files
// are written again though the game goes on, before the manager hears the
// game saved, and the manager's order to end then ends it in order.
TEST_F(SessionEndProgramTest, ASaveRequestWritesTheSessionsFilesAndTheGameGoesOn) {
  InBothThreadModes(Game::kSample, [&](test::XSessionManager& session) {
    ASSERT_TRUE(SaveUntilTheFrameIsUp(session));
    RemoveSessionFiles();
    bool writtenWhenAnswered = false;
    ASSERT_TRUE(session.SaveYourself(true, kSlowMachine, [&] { writtenWhenAnswered = AllSessionFilesWritten(); }))
        << "no answer to the save request\n" << run_.Err();
    EXPECT_TRUE(writtenWhenAnswered) << "the answer came before the files were written";
    EXPECT_TRUE(WaitFor([&] { return AllSessionFilesWritten(); }, kSlowMachine)) << run_.Err();
    EXPECT_TRUE(Running());
    ExpectTheSessionsEndEndsTheGame(session);
  });
}

// The player was asked whether to quit when the desktop logs out: the
// game's files are written and the desktop hears so at once, not when the
// player answers, and not before the worker has written what is its own.
TEST_F(SessionEndProgramTest, ASaveAskedWithTheQuitQuestionOpenIsAnsweredOnceTheFilesAreWritten) {
  InBothThreadModes(Game::kSample, [&](test::XSessionManager& session) {
    ASSERT_TRUE(SaveUntilTheFrameIsUp(session));
    ASSERT_TRUE(AskToQuit()) << "no quit question\n" << run_.Err();
    ExpectASaveAnsweredWithTheBoxOpen(session, kSessionFiles, [&] { return DrawnCaptionShows(); });
    ExpectTheSessionsEndEndsTheGame(session);
  });
}

// The same while the scripts' question waits in a box of its own: in the
// worker's mode the worker, which asked it, waits for the window thread
// all that time.
TEST_F(SessionEndProgramTest, ASaveAskedWithTheScriptsQuestionBoxOpenIsAnsweredOnceTheSettingsAreWritten) {
  InBothThreadModes(Game::kAsksAQuestion, [&](test::XSessionManager& session) {
    ASSERT_TRUE(session.WaitForClient(kSlowMachine)) << "the game never registered\n" << run_.Err();
    ASSERT_TRUE(WaitFor([&] { return QuestionBoxShows(); }, kSlowMachine)) << "no question\n" << run_.Err();
    ExpectASaveAnsweredWithTheBoxOpen(session, kSettingsFiles, [&] { return QuestionBoxShows(); });
    ExpectTheSessionsEndEndsTheGame(session);
  });
}

// A desktop's manager asks a client to save as soon as it has registered,
// and may ask again before that answer comes (a log-out while the game
// starts). The game answers both at once when it has saved: the manager's
// side of the protocol keeps one save under way, and refuses a second
// answer as an error.
TEST_F(SessionEndProgramTest, TwoSavesAskedBeforeTheGameListensGetOneAnswerAndNoProtocolError) {
  InBothThreadModes(Game::kSample, [&](test::XSessionManager& session) {
    ASSERT_TRUE(session.WaitForClient(kSlowMachine)) << "the game never registered\n" << run_.Err();
    // Stopped, the game reads neither request before both were sent.
    run_.Signal(SIGSTOP);
    const bool asked = session.AskToSave(false, kSlowMachine) && session.AskToSave(true, kSlowMachine);
    run_.Signal(SIGCONT);
    ASSERT_TRUE(asked);
    // The manager's refusal of a second answer reaches the game before
    // this request, which the game answers after it.
    ASSERT_TRUE(WaitFor([&] { return session.SavesDone() == 1; }, kSlowMachine)) << run_.Err();
    ASSERT_TRUE(session.SaveYourself(false, kSlowMachine)) << run_.Err();
    EXPECT_EQ(run_.Err().find("protocol error"), std::string::npos) << run_.Err();
    EXPECT_EQ(session.SavesDone(), 2);
    ExpectTheSessionsEndEndsTheGame(session);
  });
}

// A desktop's manager asks a new client to save with the reply to its
// registration, and may ask at any moment of a long start: the game
// answers while its start is still under way (held here at the
// registration, and in the scripts' boot), not once the start is over.
// Nothing the player could lose exists yet. The game then starts, and a
// later save writes its files.
TEST_F(SessionEndProgramTest, ASaveAskedDuringTheStartIsAnsweredWhileTheStartIsUnderWay) {
  struct Case {
    const char* stage;
    bool withRegistration;
  };
  for (const Case& c : {Case{"registered", true}, Case{"boot", false}}) {
    SCOPED_TRACE(c.stage);
    holdStage_ = c.stage;
    saveWithRegistration_ = c.withRegistration;
    InBothThreadModes(Game::kSample, [&](test::XSessionManager& session) {
      ASSERT_TRUE(session.WaitForClient(kSlowMachine)) << "the game never registered\n" << run_.Err();
      const auto registered = std::chrono::steady_clock::now();
      ASSERT_TRUE(WaitFor([&] { return StartHeld(); }, kSlowMachine)) << "the start never got there\n" << run_.Err();
      const auto asked = c.withRegistration ? registered : std::chrono::steady_clock::now();
      const bool answered = c.withRegistration
                                ? WaitFor([&] { return session.SavesDone() == 1; }, kSlowMachine)
                                : session.SaveYourself(false, kSlowMachine);
      const auto took =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
      // Released only now: an answer that waited for the start never came.
      ReleaseTheStart();
      ASSERT_TRUE(answered) << "no answer while the start was under way\n" << run_.Err();
      RecordProperty(std::string("answer_ms_") + c.stage, int(took.count()));
      EXPECT_TRUE(Running());
      ASSERT_TRUE(SaveUntilTheFrameIsUp(session));
      EXPECT_EQ(run_.Err().find("protocol error"), std::string::npos) << run_.Err();
      ExpectTheSessionsEndEndsTheGame(session);
    });
    if (HasFatalFailure() || IsSkipped()) return;
  }
}

// The scripts' first step builds the text frame's screen, which takes
// long on a busy machine: a save asked while it loads the bar's pictures
// (the step held there, at rest between two of its files) is answered,
// with the files written, while the step is still under way, with one
// thread and with the worker. The thread that runs the step takes the save
// where it stands, not once the step has ended.
TEST_F(SessionEndProgramTest, ASaveAskedWhileAScriptStepBuildsTheScreenIsAnsweredBeforeTheStepEnds) {
  holdStage_ = "screen";
  InBothThreadModes(Game::kSample, [&](test::XSessionManager& session) {
    ASSERT_TRUE(session.WaitForClient(kSlowMachine)) << "the game never registered\n" << run_.Err();
    ASSERT_TRUE(WaitFor([&] { return StartHeld(); }, kSlowMachine)) << "the screen was never built\n" << run_.Err();
    RemoveSessionFiles();
    bool writtenWhenAnswered = false;
    const bool answered =
        session.SaveYourself(false, kSlowMachine, [&] { writtenWhenAnswered = AllSessionFilesWritten(); });
    // Released only now: an answer that waited for the end of the step
    // never came.
    ReleaseTheStart();
    ASSERT_TRUE(answered) << "no answer while the step was under way\n" << run_.Err();
    EXPECT_TRUE(writtenWhenAnswered) << "answered before the files were written";
    EXPECT_TRUE(Running());
    EXPECT_EQ(run_.Err().find("protocol error"), std::string::npos) << run_.Err();
    ExpectTheSessionsEndEndsTheGame(session);
  });
}

// A desktop's manager may ask at any moment of the game's start: asked at
// a moment drawn from the window's first showing to three seconds after
// it, a save is answered within a second, run after run, with one thread
// and with the worker. The time of each answer is recorded; the sweep
// (ORRIVEL_SESSION_SAVE_SWEEP runs per thread mode, on a busy machine)
// holds each to the second, a plain run (two each) only to an answer.
TEST_F(SessionEndProgramTest, ASaveAskedAtAnyMomentOfTheStartIsAnsweredSoon) {
  const char* sweep = std::getenv("ORRIVEL_SESSION_SAVE_SWEEP");
  const int runs = sweep != nullptr && std::atoi(sweep) > 0 ? std::atoi(sweep) : 2;
  std::mt19937 draw(std::random_device{}());
  std::uniform_int_distribution<int> moments(0, 3000);
  std::chrono::milliseconds slowest{0};
  for (int run = 1; run <= runs; ++run) {
    const int moment = moments(draw);
    SCOPED_TRACE("run " + std::to_string(run) + ", asked " + std::to_string(moment) + " ms after the window showed");
    InBothThreadModes(Game::kSample, [&](test::XSessionManager& session) {
      ASSERT_TRUE(session.WaitForClient(kSlowMachine)) << "the game never registered\n" << run_.Err();
      ASSERT_TRUE(WaitFor([&] { return !test::LastWindow(xServer_.Name(), kSampleWindow).empty(); }, kSlowMachine))
          << "no window\n" << run_.Err();
      // The moment is the point of the run: what the start is doing then
      // is left to chance.
      std::this_thread::sleep_for(std::chrono::milliseconds(moment));
      const int before = session.SavesDone();
      const auto asked = std::chrono::steady_clock::now();
      ASSERT_TRUE(session.AskToSave(false, kSlowMachine)) << run_.Err();
      ASSERT_TRUE(WaitFor([&] { return session.SavesDone() > before; }, kSlowMachine)) << "no answer\n" << run_.Err();
      const auto took =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
      slowest = std::max(slowest, took);
      std::printf("[ save at %d ms ] answered in %lld ms\n", moment, static_cast<long long>(took.count()));
      if (sweep != nullptr) {
        EXPECT_LE(took.count(), 1000) << run_.Err();
      }
      EXPECT_TRUE(Running());
      ExpectTheSessionsEndEndsTheGame(session);
    });
    if (HasFatalFailure() || IsSkipped()) return;
  }
  RecordProperty("slowest_answer_ms", int(slowest.count()));
}

// The X server ends under a running game: the program ends, and what a
// stop signal would have written is written.
TEST_F(SessionEndProgramTest, ALostDisplayLeavesTheSessionsFilesWritten) {
  InBothThreadModes(Game::kSample, [&](test::XSessionManager& session) {
    ASSERT_TRUE(SaveUntilTheFrameIsUp(session));
    RemoveSessionFiles();
    xServer_.Stop();
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running after its display went away";
    EXPECT_TRUE(WIFEXITED(*status)) << Describe(*status) << "\n" << run_.Err();
    for (const char* name : kSessionFiles) EXPECT_FALSE(PlayerFile(name).empty()) << name << "\n" << run_.Err();
    EXPECT_NE(run_.Err().find("the display is gone"), std::string::npos) << run_.Err();
  });
}

}  // namespace
}  // namespace orrivel
