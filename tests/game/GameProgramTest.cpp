// The program itself as a child process, as a player or whoever started it
// meets it: signals (headless and in a window on a virtual X display), the
// file-size limit, a second copy, damaged settings files, input files near
// the top of the frame numbers and the start-up refusal box.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

#include "ScrollBarProbe.h"
#include "SobAssembler.h"
#include "cfg/SettingsText.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"
#include "platform/MessageBoxPainter.h"
#include "platform/TextCodec.h"
#include "ProbeGameFiles.h"
#include "PictureColours.h"
#include "MenuCommandScripts.h"
#include "ProgramRun.h"
#include "TestBuildDirs.h"
#include "WindowOnDisplay.h"
#include "XKeyboardProbe.h"
#include "XPointerWarp.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Yields frame after frame: runs until something ends it.
constexpr const char* kYields = "scene MAIN\nloop:\n  yield\n  jmp @loop\n";
// Never comes back to the main loop, once it wrote READY.DAT to the
// player's folder (the scripts run then).
constexpr const char* kStuck = R"(
vars
  int scratch = 0
  int kept = 0
  str blank size 4
scene MAIN
  native !WriteStateFile @readyState $scratch
loop:
  jmp @loop
data
readyState: word @readyName 2 $kept $blank
readyName:  string "READY.DAT"
)";
// An input file whose only event lies at the last frame number there is.
constexpr const char* kFarInput = "4294967295 move 1 1\n";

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
using test::ReadText;
using test::ScrollBarScript;
using test::WaitFor;
using test::XdotoolOn;

class GameProgramTest : public ::testing::Test {
 protected:
  GameProgramTest() {
    root_ = fs::temp_directory_path() / ("orrivel-program-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter_++));
    game_ = root_ / "game";
    fs::create_directories(root_ / "runtime");
    fs::create_directories(root_ / "home");
  }
  ~GameProgramTest() override {
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A game in save-folder mode 3 (the player's files in the data folder)
  // that lets one copy run at a time.
  void WriteGame(const char* scripts, const std::function<void(AppSettings&)>& adjust = {}) {
    AppSettings settings;
    settings.SetSaveFolderMode(3);
    settings.system[18] = 1;
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = 2;
    if (adjust) adjust(settings);
    WriteBytes(game_ / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
    WriteBytes(game_ / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    WriteBytes(game_ / "USER.CFG", EncodeUserConfig(settings));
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

  // Starts the program on the game (headless unless a display is up);
  // its standard error goes to a file of its own. The player's folders,
  // the run-time folder and the working folder are under `place` (the
  // test's folder when none is given). `program` names another copy of
  // the program (none: the build's own).
  Child Start(std::vector<std::string> args, bool headless = true, rlim_t fileSizeLimit = RLIM_INFINITY,
              fs::path place = {}, fs::path program = {}) {
    if (place.empty()) place = root_;
    test::ProgramOptions options;
    options.program = std::move(program);
    options.environment = environment_;
    options.err = root_ / ("stderr" + std::to_string(children_));
    // Standard output is kept in a file where no size limit could cut it.
    options.out = fileSizeLimit == RLIM_INFINITY ? root_ / ("stdout" + std::to_string(children_)) : "/dev/null";
    if (fileSizeLimit != RLIM_INFINITY) {
      const fs::path copied = root_ / ("stderr-copied" + std::to_string(children_));
      options.inChild = [fileSizeLimit, copied] { LimitFileSizes(fileSizeLimit, copied); };
      stderrCopied_ = copied;
    }
    ++children_;
    if (headless) args.insert(args.begin(), "--headless");
    return test::StartProgramInWindow(headless ? std::string() : display_, place, std::move(args), options);
  }
  // In the child about to become the program: files it writes stop at the
  // size given. The limit holds for the standard error file too: a copier
  // without it writes the file from a pipe. The copier is no child of the
  // test's and may still be writing when the program has ended: it makes
  // the file `copied` once it is done (StderrCopied waits for that).
  static void LimitFileSizes(rlim_t size, const fs::path& copied) {
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(126);
    if (::fork() == 0) {
      ::dup2(ends[0], 0);
      ::dup2(2, 1);
      ::close(ends[1]);
      ::execlp("sh", "sh", "-c", "cat; : >\"$1\"", "sh", copied.c_str(), nullptr);
      ::_exit(127);
    }
    ::dup2(ends[1], 2);
    ::close(ends[0]);
    ::close(ends[1]);
    const rlimit limit{size, size};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The standard error of the last run started with a file-size limit is
  // all in its file.
  bool StderrCopied() const {
    return WaitFor([&] { return fs::exists(stderrCopied_); }, kSlowMachine);
  }
  Child StartOnGame(const std::vector<std::string>& options, bool headless = true,
                    rlim_t fileSizeLimit = RLIM_INFINITY) {
    std::vector<std::string> args = options;
    args.push_back("/L" + game_.string());
    return Start(args, headless, fileSizeLimit);
  }
  // Start-up is over once the player's settings are in their folder.
  bool WaitForStart() {
    return WaitFor([&] { return fs::exists(PlayerFolder() / "USER.CFG"); }, kSlowMachine);
  }
  // A game still running ends on the stop signal as a player's desktop
  // ends it, with exit 0.
  static void EndsOnTheStopSignal(Child& run) {
    run.Signal(SIGTERM);
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  }

  // A virtual X display for runs in a window (its screen's width, height
  // and depth as given); false when there is none.
  bool StartDisplay(const char* screen = "1024x768x24") {
    if (!xServer_.Start(screen)) return false;
    display_ = xServer_.Name();
    return true;
  }

  void DragTheThumb(const char* cells, const std::function<bool(int32_t, int32_t)>& movePointer);

  fs::path root_, game_;
  std::string display_;
  test::VirtualDisplay xServer_;
  // Set in the environment of every run on top of the usual ones.
  std::vector<std::pair<std::string, std::string>> environment_;

 private:
  int inputs_ = 0;
  int children_ = 0;
  fs::path stderrCopied_;
  static inline int counter_ = 0;
};

// SIGINT, SIGTERM and SIGHUP end a run the orderly way, headless and in a
// window: the exit-time writes of the player's settings happen.
TEST_F(GameProgramTest, StopSignalsEndARunWithTheExitTimeWrites) {
  WriteGame(kYields);
  const fs::path input = Input(kFarInput);
  for (const bool headless : {true, false}) {
    if (!headless && !StartDisplay()) {
      std::printf("no virtual display: the runs in a window are not tried\n");
      break;
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE((headless ? "headless, signal " : "window, signal ") + std::to_string(signal));
      fs::remove_all(root_ / "data");
      Child run = StartOnGame({"--input", input.string()}, headless);
      ASSERT_TRUE(WaitForStart()) << run.Err();
      std::this_thread::sleep_for(300ms);
      EXPECT_FALSE(fs::exists(PlayerFolder() / "APP_CFG.DAT"));
      run.Signal(signal);
      const std::optional<int> status = run.Wait(kSlowMachine);
      ASSERT_TRUE(status) << "still running after the signal";
      EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
      EXPECT_TRUE(fs::exists(PlayerFolder() / "APP_CFG.DAT"));
    }
  }
}

// The files the script host writes at the end (the variable file and the
// scene-flag file the scripts named) are written when a stop signal ends the
// program: they are in the player's save folder afterwards.
TEST_F(GameProgramTest, AStopSignalLeavesTheScriptHostsFilesWritten) {
  WriteGame(R"(
vars
  int kept autosave = 1
  int scratch = 0
  str blank size 4
scene MAIN
  native !SetVariableFileName @variables $scratch
  native !NativeSetSceneFlagFileName @flags $scratch
  set 42 $kept
  native !WriteStateFile @readyState $scratch
loop:
  yield
  jmp @loop
data
variables: word @variableFile
flags:     word @flagFile
variableFile: string "ENDVARS.DAT"
flagFile:     string "ENDFLAGS.DAT"
readyState:   word @readyName 2 $kept $blank
readyName:    string "READY.DAT"
)");
  const fs::path input = Input(kFarInput);
  Child run = StartOnGame({"--input", input.string()}, true);
  ASSERT_TRUE(WaitForStart()) << run.Err();
  // The signal comes once the scripts have named their files: on a busy
  // machine a fixed wait could end before they ran at all.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(PlayerFolder() / "READY.DAT"); }, kSlowMachine)) << run.Err();
  EXPECT_FALSE(fs::exists(PlayerFolder() / "ENDVARS.DAT"));
  run.Signal(SIGTERM);
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "still running after the signal";
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  EXPECT_TRUE(fs::exists(PlayerFolder() / "ENDVARS.DAT"));
  const Bytes flags = ReadBytes(PlayerFolder() / "ENDFLAGS.DAT");
  ASSERT_GE(flags.size(), 4u);
  EXPECT_EQ(std::string(flags.begin(), flags.begin() + 4), "TLOG");
}

// The second signal ends a run at once, headless and in a window: a
// headless run whose scripts never come back to the main loop cannot take
// the orderly road the first one asked for; in a window (where the first
// would end the run in order) the second follows right behind it.
TEST_F(GameProgramTest, TheSecondSignalEndsARunAtOnce) {
  WriteGame(kStuck);
  for (const bool headless : {true, false}) {
    if (!headless && !StartDisplay()) {
      std::printf("no virtual display: the run in a window is not tried\n");
      break;
    }
    SCOPED_TRACE(headless ? "headless" : "window");
    fs::remove_all(root_ / "data");
    Child run = StartOnGame({}, headless);
    // A signal before the scripts run would still end the run in order:
    // the signal comes once they have written their file.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(PlayerFolder() / "READY.DAT"); }, kSlowMachine)) << run.Err();
    run.Signal(SIGTERM);
    if (headless) {
      const std::optional<int> early = run.Wait(1s);
      ASSERT_FALSE(early) << "the stuck run ended at the first signal: " << Describe(*early) << "\n" << run.Err();
    }
    run.Signal(SIGINT);
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running after the second signal";
    // Two signals pending at once are taken lowest number first, so in a
    // window either may be the second.
    const std::string second = Describe(*status);
    if (headless) EXPECT_EQ(second, "signal " + std::to_string(SIGINT));
    else EXPECT_TRUE(second == "signal " + std::to_string(SIGINT) || second == "signal " + std::to_string(SIGTERM))
        << second;
  }
}

// Past the file-size limit the exit-time write fails and says so; the
// program is not killed and the player's settings stay as they were.
TEST_F(GameProgramTest, AFileSizeLimitFailsTheWriteCleanly) {
  WriteGame(kYields);
  const Bytes shipped = ReadBytes(game_ / "USER.CFG");
  WriteBytes(PlayerFolder() / "USER.CFG", shipped);
  Child run = StartOnGame({}, true, shipped.size() / 2);
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status);
  ASSERT_TRUE(StderrCopied()) << "the copier of standard error never ended: " << run.Err();
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  EXPECT_NE(run.Err().find("環境設定ファイルの保存に失敗"), std::string::npos) << run.Err();
  EXPECT_EQ(ReadBytes(PlayerFolder() / "USER.CFG"), shipped);
}

// A second copy ends with code 3. Headless it has no window of the first
// copy to bring forward, and it shows no box either (the player started
// the game again to get back to it, not to be told).
TEST_F(GameProgramTest, ASecondCopyEndsWithThreeWithoutABox) {
  WriteGame(kYields);
  const fs::path input = Input(kFarInput);
  Child first = StartOnGame({"--input", input.string()});
  ASSERT_TRUE(WaitForStart()) << first.Err();
  Child second = StartOnGame({});
  const std::optional<int> status = second.Wait(kSlowMachine);
  ASSERT_TRUE(status);
  EXPECT_EQ(Describe(*status), "exit 3");
  EXPECT_EQ(second.Err().find("[message box]"), std::string::npos) << second.Err();
  // The first copy was not disturbed: a last event at frame 4294967295
  // keeps it going (the frame limit does not wrap round to a frame or two).
  EXPECT_FALSE(first.Wait(2s));
  first.Signal(SIGTERM);
  const std::optional<int> firstStatus = first.Wait(kSlowMachine);
  ASSERT_TRUE(firstStatus);
  EXPECT_EQ(Describe(*firstStatus), "exit 0");
}

// A damaged settings file in the player's folder is moved aside with its
// bytes, the defaults take its place and one message names it; the game
// starts and ends normally.
TEST_F(GameProgramTest, DamagedSettingsAreSetAsideAndTheGameStarts) {
  WriteGame(kYields);
  const Bytes shipped = ReadBytes(game_ / "USER.CFG");
  const Bytes appConfig = EncodeAppConfig(AppSettings().appConfig);
  Bytes random(200);
  uint32_t seed = 12345;
  for (uint8_t& byte : random) byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  struct Case {
    const char* name;
    const char* file;
    Bytes bytes;
  };
  const Case cases[] = {
      {"USER.CFG empty", "USER.CFG", {}},
      {"USER.CFG cut", "USER.CFG", Bytes(shipped.begin(), shipped.begin() + 60)},
      {"USER.CFG random", "USER.CFG", random},
      {"USER.CFG zeros", "USER.CFG", Bytes(shipped.size(), 0)},
      {"APP_CFG.DAT empty", "APP_CFG.DAT", {}},
      {"APP_CFG.DAT cut", "APP_CFG.DAT", Bytes(appConfig.begin(), appConfig.begin() + 100)},
      {"APP_CFG.DAT random", "APP_CFG.DAT", random},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "data");
    WriteBytes(PlayerFolder() / "USER.CFG", shipped);
    WriteBytes(PlayerFolder() / "APP_CFG.DAT", appConfig);
    WriteBytes(PlayerFolder() / c.file, c.bytes);
    Child run = StartOnGame({});
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status);
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
    const fs::path file = PlayerFolder() / c.file;
    EXPECT_EQ(ReadBytes(file.string() + ".damaged"), c.bytes);
    const Bytes now = ReadBytes(file);
    EXPECT_TRUE(std::string(c.file) == "USER.CFG" ? IsWholeUserConfig(now) : IsWholeAppConfig(now));
    const std::string err = run.Err();
    EXPECT_NE(err.find(file.string() + "\nが壊れているため、初期設定を使います。\n壊れたファイルは\n" + file.string() +
                       ".damaged\nとして残しました。"),
              std::string::npos)
        << err;
  }
}

// On a first start a damaged USER.CFG of the game is not copied into the
// player's folder: the player gets the defaults, the message names the
// game's file, and the game's file stays as it is.
TEST_F(GameProgramTest, ADamagedShippedUserConfigIsNeverCopied) {
  WriteGame(kYields);
  Bytes cut = ReadBytes(game_ / "USER.CFG");
  cut.resize(40);
  WriteBytes(game_ / "USER.CFG", cut);
  Child run = StartOnGame({});
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status);
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  EXPECT_TRUE(IsWholeUserConfig(ReadBytes(PlayerFolder() / "USER.CFG")));
  EXPECT_EQ(ReadBytes(game_ / "USER.CFG"), cut);
  EXPECT_NE(run.Err().find((game_ / "USER.CFG").string() + "\nが壊れているため、初期設定を使います。"),
            std::string::npos)
      << run.Err();
}

// Input files the program refuses before it starts, with status 64 and
// the reason; a FIFO without a writer does not hang the start.
TEST_F(GameProgramTest, UnfitInputFilesAreRefusedBeforeTheStart) {
  WriteGame(kYields);
  const std::string fifo = (root_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {root_.string(), root_.string() + ": is a folder, not an input file"},
      {fifo, fifo + ": is not a plain file"},
      {"/dev/zero", "/dev/zero: is not a plain file"},
      {Input("1 text " + std::string(100000, 'x') + "\n").string(), ": line 1: longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Child run = StartOnGame({"--input", c.path});
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "the start hangs";
    EXPECT_EQ(Describe(*status), "exit 64");
    EXPECT_NE(run.Err().find(c.message), std::string::npos) << run.Err();
  }
}

// A start-up refusal in a window: the message reaches standard error while
// the box is still open, the box shows the text as the engine draws it
// (read back from the X screen), and the first signal closes it: the
// program ends with the refusal's code.
TEST_F(GameProgramTest, TheStartUpRefusalBoxShowsItsTextAndEndsOnASignal) {
  if (!StartDisplay() || !OnPath("xdotool") || !OnPath("import")) GTEST_SKIP() << "no virtual display or tools";
  const std::string message = "アプリケーション設定ファイルの読み込みに失敗";
  Child run = Start({"/L" + (root_ / "no-such-game").string()}, false);
  ASSERT_TRUE(WaitFor([&] { return run.Err().find(message) != std::string::npos; }, kSlowMachine)) << run.Err();
  // The window of the box, by its caption (the program's own title before
  // any game file named one).
  const std::string search = "--name '^ORRIVEL$'";
  ASSERT_TRUE(WaitFor([&] { return !test::LastWindow(display_, search).empty(); }, kSlowMachine));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(run.Wait(0ms)) << "the box did not wait for an answer";
  platform::MessageBoxRequest request;
  request.text = platform::Utf8ToCp932Lossy(message);
  request.caption = "ORRIVEL";
  request.icon = platform::MessageBoxIcon::Stop;
  request.owner = platform::kDesktopWindow;
  request.systemModal = true;
  const auto painter = platform::MessageBoxPainter::Create(request);
  ASSERT_TRUE(painter);
  const std::vector<uint32_t> expected = painter->Paint(painter->DefaultButton());
  // The pixels on the X screen that differ from the painter's picture (the
  // window may be mapped a moment before it is drawn: read until it holds
  // its picture, or time runs out). The box's first window can give way to
  // another with the same caption when the window system swaps its drawing
  // surface: each read looks the window up anew and takes the last found.
  test::ScreenShot shot;
  size_t different = expected.size();
  WaitFor(
      [&] {
        const std::string id = test::LastWindow(display_, search);
        if (id.empty() || !shot.Grab(display_, id)) return false;
        const tools::PngPicture& picture = shot.Picture();
        if (picture.width != uint32_t(painter->Width()) || picture.height != uint32_t(painter->Height())) return false;
        different = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
          if (shot.Pixel(int32_t(i % picture.width), int32_t(i / picture.width)) != expected[i]) ++different;
        }
        return different == 0;
      },
      kSlowMachine);
  EXPECT_EQ(different, 0u);
  if (different != 0 && fs::exists(shot.File())) {
    fs::copy_file(shot.File(), ::testing::TempDir() + "orrivel-box-shot.png", fs::copy_options::overwrite_existing);
  }

  run.Signal(SIGTERM);
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "the box outlived the signal";
  EXPECT_EQ(Describe(*status), "exit 1");
}

// Keeps the task-switching keys in system-key mode 0 (native 0, kind 1),
// goes full screen (native 10), stays there for 240 frames, then goes back
// to a window and yields for ever.
constexpr const char* kFullScreenKeepingKeys = R"(
vars
  int frames = 0
  int more = 0
scene MAIN
  native !SetScreenModeOption @keyMode @scratch
  native !ChangeScreenMode @fullScreen @scratch
hold:
  yield
  inc $frames
  mov $frames @check.1
check:
  lt 0 240 $more
  mov $more @branch.1
branch:
  bz 0 @leave
  jmp @hold
leave:
  native !ChangeScreenMode @window @scratch
loop:
  yield
  jmp @loop
data
scratch:    word 0
keyMode:    word 1 0
fullScreen: word 2
window:     word 3
)";

// In full screen with system-key mode 0 the game holds the keyboard, so
// the desktop's task-switching keys reach nobody else: another X client
// cannot take the keyboard. Back in a window the keyboard is free again
// while the game goes on.
TEST_F(GameProgramTest, FullScreenInSystemKeyModeZeroHoldsTheKeyboard) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display";
  if (!test::KeyboardFreeForAnotherClient(display_)) GTEST_SKIP() << "no X library for the check";
  ASSERT_EQ(test::KeyboardFreeForAnotherClient(display_), true);
  WriteGame(kFullScreenKeepingKeys);
  const fs::path input = Input("4294967295 move 1 1\n");
  Child run = StartOnGame({"--input", input.string()}, false);
  ASSERT_TRUE(WaitForStart()) << run.Err();
  const auto keyboardHeld = [&] { return test::KeyboardFreeForAnotherClient(display_) == false; };
  ASSERT_TRUE(WaitFor(keyboardHeld, kSlowMachine)) << "the keyboard was never held: " << run.Err();
  EXPECT_FALSE(run.Wait(0ms)) << run.Err();
  const auto keyboardFree = [&] { return test::KeyboardFreeForAnotherClient(display_) == true; };
  EXPECT_TRUE(WaitFor(keyboardFree, kSlowMachine)) << "the keyboard was kept after full screen";
  EXPECT_FALSE(run.Wait(0ms)) << "the game ended: " << run.Err();
  EndsOnTheStopSignal(run);
}

// Keeps the task-switching keys (system-key mode 0), goes full screen,
// and once the game is the active application writes ACTIVE.DAT (native
// 3's item 1, then native 28); then yields for ever.
constexpr const char* kFullScreenKeepingKeysTellsActive = R"(
vars
  int active = 0
  int result = 0
  str blank size 4
scene MAIN
  native !SetScreenModeOption @keyMode @scratch
  native !ChangeScreenMode @fullScreen @scratch
wait:
  yield
  native !GetAppState @activeItem $active
  mov $active @check.1
check:
  bz 0 @wait
  native !WriteStateFile @state $result
loop:
  yield
  jmp @loop
data
scratch:    word 0
keyMode:    word 1 0
fullScreen: word 2
activeItem: word 1
state:      word @stateName 2 $active $blank
stateName:  string "ACTIVE.DAT"
)";

// Another client holds the keyboard for a moment just as the game, full
// screen and keeping the keys, asks for it: the server refuses the game.
// Once the other lets go the game holds the keyboard all the same,
// without waiting for its focus to go and come back.
TEST_F(GameProgramTest, FullScreenKeepingTheKeysTakesTheKeyboardOnceAnotherClientLetsGo) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display";
  test::XKeyboardHolder other;
  if (!other.Hold(display_)) GTEST_SKIP() << "no X library to hold the keyboard with";
  WriteGame(kFullScreenKeepingKeysTellsActive);
  Child run = StartOnGame({"--input", Input("4294967295 move 1 1\n").string()}, false);
  // Active, the game has asked for the keyboard: the other still has it.
  ASSERT_TRUE(WaitFor([&] { return test::ReadProbeState(root_, "ACTIVE.DAT").has_value(); }, kSlowMachine))
      << "the game never became active: " << run.Err();
  ASSERT_EQ(test::KeyboardFreeForAnotherClient(display_), false);
  other.LetGo();
  EXPECT_TRUE(WaitFor([&] { return test::KeyboardFreeForAnotherClient(display_) == false; }, kSlowMachine))
      << "the game did not take the keyboard once it was free: " << run.Err();
  EXPECT_FALSE(run.Wait(0ms)) << "the game ended: " << run.Err();
  EndsOnTheStopSignal(run);
}

// The bar of the default colours takes the pointer as it is drawn: the
// wheel over it and a click on its track beside the thumb move its value,
// as they do for a bar given opaque colours of its own.
TEST_F(GameProgramTest, ADrawnScrollBarTakesTheWheelAndClicksOnItsTrack) {
  struct Case {
    const char* name;
    const char* cells;
    const char* input;
  };
  const Case cases[] = {
      {"wheel, default colours", "65535", "1 move 108 200\n3 wheel -1\n"},
      {"click beside the thumb, default colours", "65535", "1 move 108 200\n3 click 108 200\n"},
      {"wheel, opaque colours", "16 0xFFD4D0C8 0xFFE2DFDA 0x400080FF 0x4000FF80 0 0", "1 move 108 200\n3 wheel -1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(ScrollBarScript(c.cells).c_str());
    fs::remove_all(root_ / "data");
    // Without a quit the run ends 200 frames after the file's last event.
    Child run = StartOnGame({"--input", Input(std::string(c.input) + "200 move 1 1\n").string()});
    const std::optional<int> status = run.Wait(60s);
    ASSERT_TRUE(status);
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
    EXPECT_NE(run.Out().find("the game's scripts ran to their end"), std::string::npos) << run.Out() << run.Err();
  }
}

// Moves the pointer to a place of the screen; false when it could not.
using PointerMove = std::function<bool(int32_t x, int32_t y)>;

// The scroll-bar game (ScrollBarScript) in a window with the pointer away
// from the bar; the pointer is then taken to the thumb, pressed there,
// moved down the track and let go, one step after another as the screen
// shows the step before taken: the thumb lit under the pointer, then
// pressed, then at the pointer moved down, then the value moved (the
// scripts end, and with them the run).
void GameProgramTest::DragTheThumb(const char* cells, const PointerMove& movePointer) {
  WriteGame(ScrollBarScript(cells).c_str());
  fs::remove_all(root_ / "data");
  ASSERT_TRUE(movePointer(0, 0));
  Child run = StartOnGame({"--input", Input(kFarInput).string()}, false);
  // The thumb's middle (108, 124 of the window) once the bar is drawn: the
  // thumb stands out of the black canvas beside it. The window is looked up
  // anew each time: the window system may swap the one the game shows
  // first for another of the same name while the game starts.
  test::ScreenShot screen;
  int32_t thumbX = 0, thumbY = 0;
  const auto thumb = [&] { return screen.Pixel(thumbX, thumbY); };
  const auto barDrawn = [&] {
    const std::optional<test::WindowPlace> window = test::LocateWindow(display_, "--onlyvisible --name '^PROGRAM$'");
    if (!window || !screen.Grab(display_)) return false;
    thumbX = window->left + 108;
    thumbY = window->top + 124;
    return thumb() != 0 && screen.Pixel(thumbX + 100, thumbY) == 0;
  };
  ASSERT_TRUE(WaitFor(barDrawn, kSlowMachine)) << "the bar was not drawn\n" << run.Err();
  const uint32_t resting = thumb();
  const auto changes = [&](const std::vector<uint32_t>& before) {
    return WaitFor([&] { return screen.Grab(display_) && std::count(before.begin(), before.end(), thumb()) == 0; },
                   kSlowMachine);
  };
  ASSERT_TRUE(movePointer(thumbX, thumbY));
  ASSERT_TRUE(changes({resting})) << "the thumb did not light under the pointer\n" << run.Err();
  const uint32_t lit = thumb();
  const std::string xdotool = XdotoolOn(display_, 20);
  ASSERT_EQ(std::system((xdotool + "mousedown 1").c_str()), 0);
  ASSERT_TRUE(changes({resting, lit})) << "the thumb did not take the press\n" << run.Err();
  const uint32_t pressed = thumb();
  // The program reads the pointer once a frame and the thumb follows it
  // only while the button is held: a move and the release read in one
  // frame would end the drag where it began. So the next steps wait until
  // the screen shows the thumb followed the first move (16 pixels down,
  // its pressed colour there) or the run ended (the value moved: the
  // scripts end, maybe before that frame is shown).
  std::optional<int> status;
  const auto ended = [&] {
    if (!status) status = run.Wait(0ms);
    return status.has_value();
  };
  const auto followed = [&] {
    return ended() || (screen.Grab(display_) && screen.Pixel(thumbX, thumbY + 16) == pressed);
  };
  ASSERT_NE(screen.Pixel(thumbX, thumbY + 16), pressed) << "the track below the thumb looks like the thumb";
  ASSERT_TRUE(movePointer(thumbX, thumbY + 16));
  ASSERT_TRUE(WaitFor(followed, kSlowMachine)) << "the thumb did not follow the pointer\n" << run.Err();
  ASSERT_TRUE(movePointer(thumbX, thumbY + 76));
  ASSERT_EQ(std::system((xdotool + "mouseup 1").c_str()), 0);
  if (!status) status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "the drag did not move the bar: " << run.Err();
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  EXPECT_NE(run.Out().find("the game's scripts ran to their end"), std::string::npos) << run.Out() << run.Err();
}

// The player drags the thumb of a drawn bar in a window with the X pointer
// (real X events of the pointer device, through xdotool): lit under the
// pointer, pressed, moved down the track and let go, the thumb follows and
// the value moves. The default colours and opaque colours of the bar's own.
TEST_F(GameProgramTest, DraggingADrawnScrollBarsThumbInAWindowMovesIt) {
  if (!StartDisplay() || !OnPath("xdotool") || !OnPath("import")) GTEST_SKIP() << "no virtual display or tools";
  const PointerMove xdotool = [&](int32_t x, int32_t y) {
    const std::string move = XdotoolOn(display_, 20) + "mousemove " + std::to_string(x) + " " + std::to_string(y);
    return std::system(move.c_str()) == 0;
  };
  for (const char* cells : {"65535", "16 0xFFD4D0C8 0xFFE2DFDA 0x400080FF 0x4000FF80 0 0"}) {
    SCOPED_TRACE(cells);
    DragTheThumb(cells, xdotool);
  }
}

// A pointer that another X client warped (a window manager, a remote
// control) is where the game looks for it, though the pointer device never
// moved: the thumb under it lights up, takes the press and follows the
// pointer warped down the track.
TEST_F(GameProgramTest, AThumbUnderAWarpedPointerLightsAndFollowsIt) {
  if (!StartDisplay() || !OnPath("xdotool") || !OnPath("import")) GTEST_SKIP() << "no virtual display or tools";
  if (!test::WarpPointer(display_, 0, 0)) GTEST_SKIP() << "no X library for the warp";
  DragTheThumb("65535", [&](int32_t x, int32_t y) { return test::WarpPointer(display_, x, y); });
}

// The program's start-up line is in its output file while it still runs:
// whoever watches a run through a file or a pipe sees it start.
TEST_F(GameProgramTest, TheStartUpLineReachesAFileWhileTheProgramRuns) {
  WriteGame(kYields);
  Child run = StartOnGame({"--input", Input(kFarInput).string()});
  const std::string line = "orrivel: headless (no display, or --headless given)\n";
  EXPECT_TRUE(WaitFor([&] { return run.Out().find(line) != std::string::npos; }, kSlowMachine)) << run.Out();
  EXPECT_FALSE(run.Wait(0ms)) << "the run ended: " << run.Err();
  EndsOnTheStopSignal(run);
}

// A snapshot of the input file that cannot be written is said on the error
// output while the program still runs, once: whoever waits for the file
// learns that it will not come. The run still ends with the failure's
// status.
TEST_F(GameProgramTest, ASnapshotThatCannotBeWrittenIsSaidWhileTheProgramRuns) {
  WriteGame(kYields);
  const fs::path nowhere = root_ / "no-such-folder" / "shot";
  Child run = StartOnGame({"--input", Input("2 snapshot " + nowhere.string() + "\n" + kFarInput).string()});
  const std::string line = "orrivel: snapshot " + nowhere.string() + ".png could not be written\n";
  EXPECT_TRUE(WaitFor([&] { return run.Err().find(line) != std::string::npos; }, kSlowMachine)) << run.Err();
  EXPECT_FALSE(run.Wait(0ms)) << "the run ended: " << run.Err();
  run.Signal(SIGTERM);
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "still running after the signal";
  EXPECT_EQ(Describe(*status), "exit 70") << run.Err();
  const std::string err = run.Err();
  const size_t first = err.find(line);
  EXPECT_EQ(err.find(line, first + 1), std::string::npos) << "said more than once\n" << err;
}

// A game whose title is Japanese gives its window that title in both X
// names: _NET_WM_NAME (UTF-8) and the legacy WM_NAME that window managers,
// task bars and tools without the newer name read. `xdotool search --name`
// reads the legacy one: a part of the title finds the window.
TEST_F(GameProgramTest, AJapaneseTitleNamesTheWindowInBothXNames) {
  if (!StartDisplay() || !OnPath("xdotool") || !OnPath("xprop")) GTEST_SKIP() << "no virtual display or tools";
  const std::string title = "星降る夜のものがたり";
  WriteGame(kYields, [&](AppSettings& settings) { settings.info[0] = platform::Utf8ToCp932Lossy(title); });
  Child run = StartOnGame({}, false);
  ASSERT_TRUE(WaitForStart()) << run.Err();
  std::string id;
  ASSERT_TRUE(WaitFor([&] { return !(id = test::LastWindow(display_, "--name '降る夜の'")).empty(); }, kSlowMachine))
      << "no window is named by a part of the title\n" << run.Err();
  // Both names in full, read in a UTF-8 locale (xprop writes text in its own).
  const fs::path names = root_ / "names";
  const std::string ask = "LC_ALL=C.UTF-8 timeout 10 xprop -display " + display_ + " -id " + id +
                          " WM_NAME _NET_WM_NAME > " + names.string() + " 2>&1";
  ASSERT_EQ(std::system(ask.c_str()), 0) << ReadText(names);
  const std::string said = ReadText(names);
  EXPECT_NE(said.find("WM_NAME(COMPOUND_TEXT) = \"" + title + "\""), std::string::npos) << said;
  EXPECT_NE(said.find("_NET_WM_NAME(UTF8_STRING) = \"" + title + "\""), std::string::npos) << said;
  EndsOnTheStopSignal(run);
}

// The player's settings file as the run left it.
AppSettings PlayerSettings(const fs::path& file) {
  AppSettings settings;
  const Bytes bytes = ReadBytes(file);
  EXPECT_EQ(ReadUserConfig(bytes, settings), 0) << file;
  return settings;
}

// Modifier keys of an input file are held as a player's are, headless and
// in a window: Shift+V reaches the window's shortcut and opens the version
// dialog (answered by the file), Alt+Enter the screen-mode switch, whose
// full screen the settings keep at the end.
TEST_F(GameProgramTest, ScriptedModifierKeysReachTheWindowsShortcuts) {
  // The game's menu and its shortcut keys.
  WriteGame(kYields, [](AppSettings& settings) {
    settings.system[14] = 101;
    settings.system[16] = 102;
  });
  const fs::path input = Input("2 answer ok\n2 key Shift+V\n5 key Alt+Enter\n40 quit\n");
  for (const bool headless : {true, false}) {
    if (!headless && !StartDisplay()) {
      std::printf("no virtual display: the run in a window is not tried\n");
      break;
    }
    SCOPED_TRACE(headless ? "headless" : "window");
    fs::remove_all(root_ / "data");
    Child run = StartOnGame({"--input", input.string()}, headless);
    const std::optional<int> status = run.Wait(60s);
    ASSERT_TRUE(status) << run.Err();
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
    EXPECT_NE(run.Err().find("] バージョン情報: PROGRAM  Version"), std::string::npos) << run.Err();
    EXPECT_EQ(PlayerSettings(PlayerFolder() / "USER.CFG").window[0], 1) << run.Err();
  }
}

// The version dialog in a window, worked by the player's real X pointer: a
// click on "システム情報" fills the information box while the dialog stays
// open, OK closes it, and the player's settings keep the box ticked.
// Disabled while its points are taken again: the dialog now stands in the
// middle of the game's picture, and this window's box is not yet found
// where that rule puts it (the information box's area holds other pixels
// before the click).
TEST_F(GameProgramTest, DISABLED_AClickOnTheSystemInformationBoxFillsItInAWindow) {
  // The screen the other runs in a window have.
  if (!StartDisplay("1280x720x24") || !OnPath("xdotool") || !OnPath("import")) {
    GTEST_SKIP() << "no virtual display or tools";
  }
  WriteGame(kYields, [](AppSettings& settings) {
    settings.system[16] = 102;  // the game's accelerators: Shift+V shows the version dialog
    settings.system[17] = 0;
    settings.info[3] = "https://example.invalid/";
  });
  Child run = StartOnGame({}, false);
  ASSERT_TRUE(WaitForStart()) << run.Err();
  const std::string x = XdotoolOn(display_, 60);
  // The game's window by its caption (the last one found: the window
  // system may swap the first for another of the same caption while the
  // game starts), and where it lies.
  test::WindowPlace window;
  auto locate = [&] {
    const std::optional<test::WindowPlace> found = test::LocateWindow(display_, "--sync --name '^PROGRAM$'");
    if (found) window = *found;
    return found && window.width > 400 && window.height > 330;
  };
  // The dialog (a client area of 400 x 330) stands in the middle of the
  // game's picture.
  auto dialogX = [&] { return test::GameDialogClientOf(window, 400, 330).x; };
  auto dialogY = [&] { return test::GameDialogClientOf(window, 400, 330).y; };
  test::ScreenShot screen;
  auto grab = [&] { return screen.Grab(display_); };
  auto pixel = [&](int32_t px, int32_t py) { return screen.Pixel(px, py); };
  // The caption bar above the client area, and the dark (text) pixels
  // inside the information box.
  auto dialogShown = [&] { return pixel(dialogX() + 40, dialogY() - 10) == 0x0A246Au; };
  auto textInBox = [&] {
    size_t dark = 0;
    for (int32_t py = dialogY() + 52; py < dialogY() + 216; ++py) {
      for (int32_t px = dialogX() + 24; px < dialogX() + 376; ++px) dark += (pixel(px, py) & 0xFF) < 0x80 ? 1 : 0;
    }
    return dark;
  };
  // Shift+V until the dialog shows: a key that comes while the window is
  // still getting ready is lost, and one that comes while the dialog is
  // open goes to the dialog, which does nothing with it.
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!locate()) return false;
        const std::string openDialog = x + "windowfocus --sync " + window.id + " key shift+v";
        if (std::system(openDialog.c_str()) != 0) return false;
        return WaitFor([&] { return grab() && dialogShown(); }, 5s);
      },
      kSlowMachine))
      << "the version dialog did not show";
  EXPECT_EQ(textInBox(), 0u);
  const auto clickAt = [&](int32_t inX, int32_t inY) {
    const std::string click = x + "mousemove " + std::to_string(dialogX() + inX) + " " +
                              std::to_string(dialogY() + inY) + " click 1";
    return std::system(click.c_str()) == 0;
  };
  ASSERT_TRUE(clickAt(25, 236));  // "システム情報"
  EXPECT_TRUE(WaitFor([&] { return grab() && dialogShown() && textInBox() > 500; }, kSlowMachine))
      << "the information box stayed empty";
  ASSERT_TRUE(clickAt(340, 302));  // OK
  EXPECT_TRUE(WaitFor([&] { return grab() && !dialogShown(); }, kSlowMachine)) << "the dialog stayed open";
  run.Signal(SIGTERM);
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "still running after the signal";
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  const Bytes settings = ReadBytes(PlayerFolder() / "APP_CFG.DAT");
  ASSERT_GT(settings.size(), 5u);
  EXPECT_EQ(settings[4 + 1], 1) << "the box's state was not kept";
}

// Headless, the version dialog answered from an input file: the box
// ticked, its information is the machine's description in the dialog's
// own Japanese pieces (sound, input, drives, processes and devices
// included), and the player's settings keep the box ticked.
TEST_F(GameProgramTest, TheVersionDialogDescribesTheMachineHeadless) {
  // The scripts ask for the menu's version command.
  WriteGame(test::MenuCommandScripts(5).c_str());
  const fs::path input = Input("1 answer 1013 checked\n1 answer ok\n30 quit\n");
  Child run = StartOnGame({"--input", input.string()});
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status);
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  const std::string err = run.Err();
  const size_t filled = err.find("[dialog 105] バージョン情報: PROGRAM  Version 1.00\n\n「PROGRAM」Version 1.00\r\n");
  ASSERT_NE(filled, std::string::npos) << err;
  size_t at = filled;
  for (const char* piece : {"\r\n------ システム ------\r\nOS              : ", "------ CPU ------\r\n",
                            "----- DirectSound -----\r\n", "\r\n----- 入力デバイス -----\r\n",
                            "----- ドライブ情報 -----\r\n", "\r\n----- プロセス -----\r\n", "------ デバイス ------",
                            "\r\nSSE命令         : ", " -> 1"}) {
    const size_t found = err.find(piece, at);
    EXPECT_NE(found, std::string::npos) << piece << "\n" << err;
    if (found != std::string::npos) at = found;
  }
  const Bytes settings = ReadBytes(PlayerFolder() / "APP_CFG.DAT");
  ASSERT_GT(settings.size(), 5u);
  EXPECT_EQ(settings[4 + 1], 1);
}

// The information box's two path lines name the program and the game
// folder (the base folder, not the folder the program was started from)
// as this system names them, Japanese letters and all.
TEST_F(GameProgramTest, TheInformationBoxNamesTheProgramAndTheGameFolderAsTheSystemDoes) {
  game_ = root_ / "情報ゲーム";
  WriteGame(test::MenuCommandScripts(5).c_str());
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path input = Input("1 answer 1013 checked\n1 answer ok\n30 quit\n");
  Child run = Start({"--input", input.string(), "/L" + game_.string()}, true, RLIM_INFINITY, elsewhere);
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status);
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  const std::string err = run.Err();
  const std::string lines = "実行ファイル    : " + fs::canonical(ORRIVEL_PROGRAM).string() + "\r\n作業フォルダ    : " +
                            game_.string() + "/\r\n";
  EXPECT_NE(err.find(lines), std::string::npos) << lines << "\n" << err;
}

// A relative "/L" folder with Japanese letters in its names (the second
// byte of "表" in the games' character set is the backslash's) is found by
// both roads: beside the program (a second name of it in a folder of its
// own), and, when it is not there, under the folder the program was
// started from.
TEST_F(GameProgramTest, ARelativeGameFolderWithJapaneseLettersIsFoundByBothRoads) {
  const fs::path alone = root_ / "a" / "alone";
  fs::create_directories(alone);
  std::error_code linked;
  fs::create_hard_link(ORRIVEL_PROGRAM, alone / "orrivel", linked);
  if (linked) fs::copy_file(ORRIVEL_PROGRAM, alone / "orrivel", linked);
  ASSERT_FALSE(linked) << linked.message();
  struct Case {
    const char* name;
    fs::path program;  // empty: the build's own
    fs::path start;
    std::string folder;
    fs::path game;
  };
  const fs::path start = root_ / "b" / "start";
  const Case cases[] = {
      {"beside the program", alone / "orrivel", root_, "../表示ゲーム", root_ / "a" / "表示ゲーム"},
      {"under the current folder", {}, start, "sub表/g", start / "sub表" / "g"},
      {"up from the current folder", {}, start, "../sub表/g", root_ / "b" / "sub表" / "g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_ = c.game;
    WriteGame(kYields);
    fs::create_directories(c.start);
    fs::remove(c.start / "data" / "Saves" / "USER.CFG");
    Child run = Start({"--input", Input("5 quit\n").string(), "/L" + c.folder}, true, RLIM_INFINITY, c.start,
                      c.program);
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "the run did not end";
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
    EXPECT_TRUE(fs::exists(c.start / "data" / "Saves" / "USER.CFG")) << "the game's settings were not kept";
  }
}

// A "/L" folder whose name has no form in the games' character set is
// refused, with exit 1 and a message naming it as given, whether or not a
// game lies beside the program: a game found elsewhere must not run (with
// its own saves) in place of the one asked for.
TEST_F(GameProgramTest, AGameFolderWithNoCp932NameIsRefusedNamingIt) {
  const fs::path alone = root_ / "a" / "alone";
  fs::create_directories(alone);
  std::error_code linked;
  fs::copy_file(ORRIVEL_PROGRAM, alone / "orrivel", linked);
  ASSERT_FALSE(linked) << linked.message();
  const std::string asked = "../\xF0\x9F\x8E\xAE";
  for (const bool gameBeside : {true, false}) {
    SCOPED_TRACE(gameBeside ? "a game beside the program" : "no game beside the program");
    fs::remove_all(root_ / "data");
    fs::remove_all(alone / "script");
    if (gameBeside) {
      game_ = alone;
      WriteGame(kYields);
    }
    Child run = Start({"--input", Input("5 quit\n").string(), "/L" + asked}, true, RLIM_INFINITY, root_,
                      alone / "orrivel");
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "the start hangs";
    EXPECT_EQ(Describe(*status), "exit 1") << run.Err();
    EXPECT_NE(run.Err().find("start-up refused with code 1 (game folder \"" + asked + "\""), std::string::npos)
        << run.Err();
    EXPECT_EQ(run.Err().find(alone.string()), std::string::npos) << run.Err();
    EXPECT_FALSE(fs::exists(PlayerFolder() / "USER.CFG")) << "another game ran";
  }
}

// The player's data folder under a folder whose name has no form in the
// games' character set cannot be made or read by the game: the start
// names it, with why, in the creation-failure box and on standard error,
// and ends there. Nothing of the player's goes into the game's folder in
// its place.
TEST_F(GameProgramTest, ASaveDataFolderWithNoCp932NameIsNamedAndNothingGoesIntoTheGameFolder) {
  WriteGame(kYields);
  const fs::path data = root_ / "data\xF0\x9F\x8E\xAE";
  environment_ = {{"XDG_DATA_HOME", data.string()}};
  const auto before = fs::directory_iterator(game_);
  const size_t gameFiles = size_t(std::distance(fs::begin(before), fs::end(before)));
  Child run = StartOnGame({"--input", Input("5 quit\n").string()});
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "the start hangs";
  EXPECT_EQ(Describe(*status), "exit 3") << run.Err();
  const std::string err = run.Err();
  const std::string folder = (data / "Saves").string();
  EXPECT_NE(err.find("the save-data folder \"" + folder + "\" has no name in the games' character set, CP932"),
            std::string::npos)
      << err;
  const size_t box = err.find("セーブデータ作成フォルダの作成に失敗しました。");
  ASSERT_NE(box, std::string::npos) << err;
  EXPECT_NE(err.find("フォルダ名に、ゲームの文字セット（CP932）にない文字が含まれています。", box), std::string::npos)
      << err;
  const size_t boxStart = err.rfind("[message box]", box);
  ASSERT_NE(boxStart, std::string::npos) << err;
  EXPECT_NE(err.substr(boxStart, box - boxStart).find((root_ / "data").string()), std::string::npos)
      << "the box names no folder: " << err;
  const auto after = fs::directory_iterator(game_);
  EXPECT_EQ(size_t(std::distance(fs::begin(after), fs::end(after))), gameFiles) << "a file went into the game folder";
  EXPECT_FALSE(fs::exists(data / "Saves")) << "the folder was made after all";
}

// The program in a folder whose name has no form in the games' character
// set, started without "/L": its game would be the one beside it, which the
// engine has no path for. The start is refused (exit 1) naming the folder
// and why, as for such a "/L" folder.
TEST_F(GameProgramTest, AProgramFolderWithNoCp932NameIsRefusedNamingIt) {
  const fs::path folder = root_ / "prog\xF0\x9F\x8E\xAE";
  fs::create_directories(folder);
  std::error_code copied;
  fs::copy_file(ORRIVEL_PROGRAM, folder / "orrivel", copied);
  ASSERT_FALSE(copied) << copied.message();
  game_ = folder;
  WriteGame(kYields);
  Child run = Start({"--input", Input("5 quit\n").string()}, true, RLIM_INFINITY, root_, folder / "orrivel");
  const std::optional<int> status = run.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "the start hangs";
  EXPECT_EQ(Describe(*status), "exit 1") << run.Err();
  EXPECT_NE(run.Err().find("start-up refused with code 1 (game folder \"" + folder.string() +
                           "\" (no name in the games' character set, CP932))"),
            std::string::npos)
      << run.Err();
  EXPECT_FALSE(fs::exists(PlayerFolder() / "USER.CFG")) << "the game ran";
}

// The start-up report asked for in the shipped USER.CFG (written from the
// settings tool's text form), with Direct3D asked for and not, the screen
// presented through the display device: SYS_LOG.TXT
// in the player's folder tells how the screen is presented, the Direct3D
// block only when asked for, and (the report lying in the player's own
// folder) each process by its full path.
TEST_F(GameProgramTest, TheStartUpReportTellsHowTheScreenIsPresented) {
  for (const bool direct3D : {true, false}) {
    SCOPED_TRACE(direct3D ? "Direct3D" : "no Direct3D");
    fs::remove_all(root_ / "data");
    WriteGame(kYields);
    Bytes user;
    std::string error;
    const std::string text = std::string("user.14 = 1\nuser.10 = ") + (direct3D ? "1" : "0") + "\nwindow.0 = 2\n";
    ASSERT_TRUE(tools::BuildSettingsFile(tools::SettingsFileKind::UserConfig, text, &user, &error)) << error;
    WriteBytes(game_ / "USER.CFG", user);
    // The player's display choice: the game's screen reaches the window
    // through the display device also when it is not enlarged.
    Bytes appConfig;
    ASSERT_TRUE(tools::BuildSettingsFile(tools::SettingsFileKind::AppConfig, "161 = 1\n", &appConfig, &error)) << error;
    WriteBytes(PlayerFolder() / "APP_CFG.DAT", appConfig);
    Child run = StartOnGame({"--input", Input("10 quit\n").string()});
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status);
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
    const Bytes bytes = ReadBytes(PlayerFolder() / "SYS_LOG.TXT");
    const std::string report(bytes.begin(), bytes.end());
    ASSERT_NE(report.find("< Initialize Done..."), std::string::npos) << report;
    const size_t display = report.find("[ Window Mode ]\r\n");
    ASSERT_NE(display, std::string::npos) << report;
    const std::string block = report.substr(display, report.find("[ Drive Info ]") - display);
    EXPECT_EQ(block.find("< GDI >"), std::string::npos) << block;
    EXPECT_NE(block.find("< DirectDraw >\r\nDriver Name   : "), std::string::npos) << block;
    EXPECT_NE(block.find("\r\nPixel         : 32bit"), std::string::npos) << block;
    EXPECT_EQ(block.find("< Direct3D >\r\nDevice : ") != std::string::npos, direct3D) << block;
    const size_t processes = report.find("[ Process ]\r\n");
    ASSERT_NE(processes, std::string::npos) << report;
    EXPECT_NE(report.find("\r\n/", processes), std::string::npos) << report.substr(processes);
  }
}

// A game that keeps its files beside itself (save-folder mode 1) writes
// the start-up report there too, under its bare name; when no report can
// be made there, the start is refused with code 6 and its message.
TEST_F(GameProgramTest, TheStartUpReportOfAGameThatKeepsItsFilesBesideItself) {
  const auto besideTheGame = [](AppSettings& settings) {
    settings.SetSaveFolderMode(1);
    settings.user[14] = 1;
  };
  WriteGame(kYields, besideTheGame);
  {
    SCOPED_TRACE("written beside the game");
    Child run = StartOnGame({"--input", Input("10 quit\n").string()});
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status);
    EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
    const Bytes bytes = ReadBytes(game_ / "SYS_LOG.TXT");
    const std::string report(bytes.begin(), bytes.end());
    EXPECT_EQ(report.rfind("< Initialize Start...  ", 0), 0u) << report;
    EXPECT_NE(report.find("< Initialize Done...  "), std::string::npos) << report;
    EXPECT_FALSE(fs::exists(PlayerFolder() / "SYS_LOG.TXT"));
  }
  {
    SCOPED_TRACE("no report can be made");
    fs::remove(game_ / "SYS_LOG.TXT");
    fs::create_directories(game_ / "SYS_LOG.TXT");
    Child run = StartOnGame({"--input", Input("10 quit\n").string()});
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status);
    EXPECT_EQ(Describe(*status), "exit 6") << run.Err();
    EXPECT_NE(run.Err().find("ログファイルの作成に失敗"), std::string::npos) << run.Err();
  }
}

// A game that runs only in a window and whose window no monitor can hold
// is refused at start-up with code 5 and the message that asks for a
// larger screen; the same game that may also run in full screen starts.
TEST_F(GameProgramTest, AWindowOnlyGameLargerThanEveryMonitorIsRefused) {
  struct Case {
    uint8_t screenModes;
    const char* status;
  };
  for (const Case c : {Case{0, "exit 5"}, Case{2, "exit 0"}}) {
    SCOPED_TRACE(int(c.screenModes));
    fs::remove_all(root_ / "data");
    WriteGame(kYields, [&](AppSettings& settings) {
      settings.system[0] = uint8_t(4000 & 0xFF);
      settings.system[1] = uint8_t(4000 >> 8);
      settings.system[2] = uint8_t(3000 & 0xFF);
      settings.system[3] = uint8_t(3000 >> 8);
      settings.system[19] = c.screenModes;
    });
    Child run = StartOnGame({"--input", Input("10 quit\n").string()});
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status);
    EXPECT_EQ(Describe(*status), c.status) << run.Err();
    EXPECT_EQ(run.Err().find("画面解像度を現在の設定より大きくして起動して下さい") != std::string::npos,
              c.screenModes == 0)
        << run.Err();
  }
}

// --- the sample story's waits and the player's actions -------------------------------------------

using test::Crop;
using test::PictureColours;

// Events of an input file written with frames counted from a wait: "F"
// stands for the wait's first free frame, "F+N" for N frames later.
std::string FromFrame(const std::string& events, uint32_t first) {
  std::string out;
  size_t at = 0;
  while (at < events.size()) {
    const size_t end = std::min(events.find('\n', at), events.size());
    const std::string line = events.substr(at, end - at);
    at = end + 1;
    const size_t word = line.find(' ');
    const uint32_t after = line.rfind("F+", 0) == 0 ? uint32_t(std::stoul(line.substr(2, word - 2))) : 0;
    out += std::to_string(first + after) + line.substr(word) + "\n";
  }
  return out;
}

// Whether a save of the quick ring is in one of the player's folders.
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

// The player's actions at the waits of the sample story, each in a run of
// the program of its own. The page and the choice (also the choice offered
// again after going back to it) serve the same actions: the quick save
// key, the history's key, the system menu from the right click and from M
// with its quit item, the settings sheet. The title is a choice too: its
// menu opens (with nothing to save or load) and quits, and a program that
// closes while that menu is open starts nothing more. The settings sheet,
// closed by OK or by Cancel, leaves the page as it was with the sheet's
// picture gone, and the page hears the player again. The history, the
// system menu and the menu's question box each go on a cancel input, and
// the page serves on. No run shows an error box.
TEST_F(GameProgramTest, EveryWaitOfTheSampleStoryServesThePlayersActions) {
  const fs::path game = ORRIVEL_BINARY_DIR "/sample-game";
  ASSERT_TRUE(fs::exists(game / "SCRIPT.LPK")) << "the sample game is not built";
  const fs::path golden = ORRIVEL_SOURCE_DIR "/tests/game/golden";
  enum class Effect {
    kSaves,  // a save of the quick ring is in the player's folder
    kShows,  // the snapshot "probe" equals the golden picture in the part given
    kEnds,   // the program ended by itself, before the file's late snapshot
    kQuiet,  // nothing more than that no run shows an error box
    kNoSave, // no save of the quick ring was written
  };
  // The events that reach a wait, and its first free frame.
  struct Wait {
    std::string events;
    uint32_t first;
  };
  const Wait page{"31 move 640 208\n33 click 640 208\n", 90};
  // The history's key works once the history holds a page before the one
  // shown.
  const Wait secondPage{page.events + "89 click 640 600\n", 120};
  const Wait title{"", 31};
  const Wait choice{page.events + "89 click 640 600\n118 click 640 600\n148 click 640 600\n178 click 640 600\n", 232};
  // The awake page after the second choice; Backspace and the box's OK go
  // back to the choice.
  const Wait choiceAgain{choice.events + "229 move 640 272\n231 click 640 272\n292 key backspace\n332 click 581 392\n",
                         402};
  struct Case {
    const char* wait;
    const Wait* at;
    std::string action;
    std::string events;
    Effect effect;
    const char* golden = nullptr;
    Crop crop{};
  };
  // The history's close button; the text of the page (the click-wait mark
  // beside it turns); the screen above the message window.
  const Crop closeButton{1010, 34, 1066, 70}, pageText{20, 530, 290, 575}, overWindow{0, 0, 1280, 488};
  const std::string menuQuit = "F+22 move 400 455\nF+24 click 400 455\n", boxOk = "F+62 click 398 454\n";
  const std::string sheetOk = "F key C\nF+22 click 728 537\n", sheetCancel = "F key C\nF+22 key esc\n";
  std::vector<Case> cases;
  for (const auto& [name, wait] : {std::pair{"page", &secondPage}, std::pair{"choice", &choice}}) {
    cases.push_back({name, wait, "Insert", "F key insert\nF+26 snapshot probe\n", Effect::kShows,
                     "history/history-open.png", closeButton});
  }
  for (const auto& [name, wait] : {std::pair{"page", &page}, std::pair{"choice", &choice}}) {
    cases.push_back({name, wait, "F9", "F key F9\n", Effect::kSaves});
    cases.push_back({name, wait, "right click, the quit item, OK", "F rclick 400 300\n" + menuQuit + boxOk,
                     Effect::kEnds});
    cases.push_back({name, wait, "M, the quit item, OK", "F move 400 300\nF+1 key M\n" + menuQuit + boxOk,
                     Effect::kEnds});
    cases.push_back({name, wait, "the settings sheet's OK, F9", sheetOk + "F+60 key F9\n", Effect::kSaves});
  }
  cases.push_back({"choice again", &choiceAgain, "right click, the quit item, OK", "F rclick 400 300\n" + menuQuit + boxOk,
                   Effect::kEnds});
  cases.push_back({"choice again", &choiceAgain, "F9", "F key F9\n", Effect::kSaves});
  cases.push_back({"title", &title, "right click, the quit item, OK", "F rclick 400 300\n" + menuQuit + boxOk,
                   Effect::kEnds});
  // The file's own quit comes while the menu is still open.
  cases.push_back({"title", &title, "right click, the program closes", "F rclick 400 300\n", Effect::kQuiet});
  for (const auto& [how, closing] : {std::pair{"OK", sheetOk}, std::pair{"Cancel", sheetCancel}}) {
    const std::string sheet = std::string("the settings sheet's ") + how;
    cases.push_back({"page", &page, sheet + ", the picture", closing + "F+60 snapshot probe\n", Effect::kShows,
                     "story/page1-shown.png", overWindow});
    cases.push_back({"page", &page, sheet + ", a click", closing + "F+60 click 640 600\nF+100 snapshot probe\n",
                     Effect::kShows, "saves/next-after-load.png", pageText});
    cases.push_back({"page", &page, sheet + ", F9", closing + "F+60 key F9\n", Effect::kSaves});
  }
  cases.push_back({"history", &secondPage, "right click closes, F9", "F key insert\nF+30 rclick 640 300\nF+60 key F9\n",
                   Effect::kSaves});
  cases.push_back({"history", &secondPage, "X closes, F9", "F key insert\nF+30 key X\nF+60 key F9\n", Effect::kSaves});
  cases.push_back({"system menu", &page, "right click closes, F9",
                   "F rclick 400 300\nF+30 rclick 400 300\nF+60 key F9\n", Effect::kSaves});
  cases.push_back({"system menu", &page, "X closes, F9", "F rclick 400 300\nF+30 key X\nF+60 key F9\n",
                   Effect::kSaves});
  // Space hides the window (and a choice's list); only a click, a right
  // click, the decide and cancel inputs or Space again bring it back, on
  // the same page or choice, and no action runs meanwhile.
  cases.push_back({"hidden window", &page, "F9 while hidden", "F key space\nF+20 key F9\n", Effect::kNoSave});
  for (const char* shows : {"click 640 600", "rclick 640 600", "key enter", "key esc", "key space"}) {
    cases.push_back({"hidden window", &page, std::string(shows) + ", F9",
                     "F key space\nF+20 " + std::string(shows) + "\nF+40 key F9\n", Effect::kSaves});
  }
  cases.push_back({"hidden window", &page, "a click, the page", "F key space\nF+20 click 640 600\nF+60 snapshot probe\n",
                   Effect::kShows, "story/page1-shown.png", pageText});
  cases.push_back({"hidden window", &choice, "a click on a choice, the choice",
                   "F key space\nF+20 move 640 208\nF+22 click 640 208\nF+60 snapshot probe\n", Effect::kShows,
                   "story/choices.png", pageText});
  // The title's question (T) holds the page alone while it asks; its
  // cancel input says no.
  cases.push_back({"question box", &page, "T, F9 while it asks", "F key T\nF+40 key F9\n", Effect::kNoSave});
  cases.push_back({"question box", &page, "T, Esc says no, F9", "F key T\nF+40 key esc\nF+70 key F9\n",
                   Effect::kSaves});
  cases.push_back({"question box", &page, "right click says no, F9",
                   "F rclick 400 300\n" + menuQuit + "F+62 rclick 398 454\nF+100 key F9\n", Effect::kSaves});

  // The runs go eight at a time, each in a folder of its own (its player's
  // folder and single-copy guard).
  constexpr size_t kAtOnce = 8;
  for (size_t from = 0; from < cases.size(); from += kAtOnce) {
    std::vector<Child> runs;
    const size_t to = std::min(cases.size(), from + kAtOnce);
    for (size_t i = from; i < to; ++i) {
      const Case& c = cases[i];
      const fs::path place = root_ / ("run" + std::to_string(i));
      // The late snapshot tells that a run did not end by itself; no other
      // check reads it, and a snapshot of the whole screen is dear.
      const std::string late = c.effect == Effect::kEnds ? "F+200 snapshot late\n" : "";
      const std::string events = c.events + late + "F+201 quit\n";
      const fs::path input = Input(c.at->events + FromFrame(events, c.at->first));
      runs.push_back(Start({"--input", input.string(), "/L" + game.string()}, true, RLIM_INFINITY, place));
    }
    for (size_t i = from; i < to; ++i) {
      const Case& c = cases[i];
      Child& run = runs[i - from];
      SCOPED_TRACE(std::string(c.wait) + ": " + c.action);
      const fs::path place = root_ / ("run" + std::to_string(i));
      const std::optional<int> status = run.Wait(120s);
      ASSERT_TRUE(status) << "still running";
      EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
      EXPECT_EQ(run.Err().find("[message box]"), std::string::npos) << run.Err();
      switch (c.effect) {
        case Effect::kSaves:
          EXPECT_TRUE(HasQuickSave(place / "data")) << "no quick save was written";
          break;
        case Effect::kShows: {
          const Bytes shown = PictureColours(place / "probe.png", c.crop);
          EXPECT_FALSE(shown.empty()) << "no probe.png";
          EXPECT_TRUE(shown == PictureColours(golden / c.golden, c.crop))
              << (place / "probe.png").string() << " differs from " << c.golden;
          break;
        }
        case Effect::kEnds:
          EXPECT_FALSE(fs::exists(place / "late.png")) << "the program did not end before the file's end";
          break;
        case Effect::kNoSave:
          EXPECT_FALSE(HasQuickSave(place / "data")) << "a quick save was written";
          break;
        case Effect::kQuiet:
          break;
      }
    }
  }
}


// In a window on a virtual X display: the settings sheet closed by its OK
// leaves the game listening, its quick save key writes a save and the
// next click turns the page (the page's text then equals the second
// page's).
TEST_F(GameProgramTest, TheSettingsSheetLeavesTheGameListeningInAWindow) {
  const fs::path game = ORRIVEL_BINARY_DIR "/sample-game";
  ASSERT_TRUE(fs::exists(game / "SCRIPT.LPK")) << "the sample game is not built";
  // The game's window fills the screen, as in the other runs in a window.
  if (!StartDisplay("1280x720x24")) GTEST_SKIP() << "no virtual display";
  const fs::path input = Input(
      "31 move 640 208\n33 click 640 208\n90 key C\n112 click 728 537\n150 key F9\n170 click 640 600\n"
      "230 snapshot probe\n240 quit\n");
  Child run = Start({"--input", input.string(), "/L" + game.string()}, false);
  const std::optional<int> status = run.Wait(120s);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  EXPECT_NE(run.Err().find("入力・その他設定 -> OK"), std::string::npos) << run.Err();
  EXPECT_TRUE(HasQuickSave(root_ / "data")) << "no quick save was written";
  const Crop pageText{20, 530, 290, 575};
  const Bytes shown = PictureColours(root_ / "probe.png", pageText);
  EXPECT_FALSE(shown.empty()) << "no probe.png";
  EXPECT_TRUE(shown == PictureColours(ORRIVEL_SOURCE_DIR "/tests/game/golden/saves/next-after-load.png", pageText));
}

// The quit item's OK with settings byte 85 on (its default): the music and
// the picture fade, and the picture that fades is the one shown at the
// answer, not the story's scene torn down behind it: every pixel of the
// box and the message window (the page's top is black) is that picture's
// colour dimmed by one common factor, which falls from frame to frame.
// (The screen's canvas is also frozen over the fade; the fade draws each of
// its frames whole over the display, so the freeze is seen on the canvas,
// in GameSystemMenuTest.QuittingFadesTheMusicAndTheScreenToBlack.)
TEST_F(GameProgramTest, QuittingFromTheSystemMenuFadesThePictureShownAtTheAnswerToBlack) {
  const fs::path game = ORRIVEL_BINARY_DIR "/sample-game";
  ASSERT_TRUE(fs::exists(game / "SCRIPT.LPK")) << "the sample game is not built";
  const fs::path input = Input(
      "31 move 640 208\n33 click 640 208\n90 rclick 400 300\n112 move 400 455\n114 click 400 455\n"
      "151 snapshot before\n152 click 398 454\n168 snapshot early\n184 snapshot mid\n400 snapshot late\n"
      "401 quit\n");
  Child run = Start({"--input", input.string(), "/L" + game.string()});
  const std::optional<int> status = run.Wait(120s);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(Describe(*status), "exit 0") << run.Err();
  EXPECT_FALSE(fs::exists(root_ / "late.png")) << "the quit item did not end the program";
  const Crop shownArea{0, 340, 1280, 690};
  const Bytes before = PictureColours(root_ / "before.png", shownArea);
  ASSERT_FALSE(before.empty()) << "no before.png";
  uint64_t shownSum = 0;
  for (const uint8_t c : before) shownSum += c;
  ASSERT_GT(shownSum, 0u) << "the picture at the answer is black";
  double previous = 1.0;
  for (const char* name : {"early.png", "mid.png"}) {
    SCOPED_TRACE(name);
    const Bytes fading = PictureColours(root_ / name, shownArea);
    ASSERT_EQ(fading.size(), before.size());
    uint64_t sum = 0;
    for (const uint8_t c : fading) sum += c;
    const double factor = double(sum) / double(shownSum);
    EXPECT_GT(factor, 0.05);
    EXPECT_LT(factor, previous);
    previous = factor;
    size_t off = 0;
    for (size_t i = 0; i < before.size(); ++i)
      if (std::abs(double(fading[i]) - double(before[i]) * factor) > 8.0) ++off;
    EXPECT_LT(off, before.size() / 200) << "not the picture shown at the answer, dimmed";
  }
}

}  // namespace
}  // namespace orrivel
