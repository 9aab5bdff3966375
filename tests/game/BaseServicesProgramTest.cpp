// Services of the engine's base as a game's scripts reach them in the
// running program: the scripts' stopwatches and the frame pacing, read (headless, on its virtual clock, which moves
// one frame period a frame): a stopwatch paused twice stays frozen until
// the second resume, shows exactly what the scripts set while it is
// frozen, and a pause of them all freezes every one; the game paces its
// frames at the rate it reports and counts the frames of each second. The
// fixed-point sine and cosine and the Mersenne twister answer the values
// their tables and seeding give.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ProbeGameFiles.h"
#include "ProgramRun.h"
#include "SobAssembler.h"
#include "game/AppSettings.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;

std::string Yields(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "  yield\n";
  return text;
}

// The variables and library of a probe that appends each reading to
// $record as a number of five digits and a space.
constexpr const char* kNumberRecord = R"(
vars
  int result = 0
  int value = 0
  int digit = 0
  str record size 256
  int at = &record
library
appendNumber:
  mov $value @d1.1
d1:
  div 0 10000 $digit
  call @digitOf
  mov $value @d2.1
d2:
  div 0 1000 $digit
  call @digitOf
  mov $value @d3.1
d3:
  div 0 100 $digit
  call @digitOf
  mov $value @d4.1
d4:
  div 0 10 $digit
  call @digitOf
  mov $value $digit
  call @digitOf
  set 32 $digit
  call @put
  ret
digitOf:
  mov $digit @tenth.1
tenth:
  rem 0 10 $digit
  mov $digit @toChar.1
toChar:
  add 0 48 $digit
put:
  mov $digit @store.1
store:
  setind 0 $at
  inc $at
  ret
)";

// MAIN makes two stopwatches and starts both; every reading is appended
// to $record as a number and a space, and the record goes to TIMERS.DAT.
std::string TimersProbe() {
  std::string text = std::string(kNumberRecord) + R"(scene MAIN
  native !TimerArrayCreate @two $value
  call lib:appendNumber
  native !TimerStart @zero $result
  native !TimerStart @one $result
)";
  text += Yields(10);
  // Paused twice, then set: frozen at what was set.
  text += R"(
  native !TimerPause @zero $result
  native !TimerPause @zero $result
  native !TimerSetElapsed @set0 $result
)";
  text += Yields(10);
  text += R"(
  native !TimerElapsed @zero $value
  call lib:appendNumber
  native !TimerResume @zero $result
)";
  text += Yields(10);
  text += R"(
  native !TimerElapsed @zero $value
  call lib:appendNumber
  native !TimerResume @zero $result
)";
  text += Yields(10);
  // Running again: each reading from here on is compared with the others.
  text += R"(
  native !TimerElapsed @zero $value
  call lib:appendNumber
  native !TimerElapsed @one $value
  call lib:appendNumber
  native !TimerPauseAll @none $result
)";
  text += Yields(10);
  text += R"(
  native !TimerElapsed @zero $value
  call lib:appendNumber
  native !TimerElapsed @one $value
  call lib:appendNumber
  native !TimerResumeAll @none $result
)";
  text += Yields(10);
  text += R"(
  native !TimerElapsed @zero $value
  call lib:appendNumber
  native !TimerElapsed @one $value
  call lib:appendNumber
)";
  // Two seconds and more of frames: the count of the last whole second;
  // then the same at the rate the scripts ask for (native 18).
  text += Yields(150);
  text += R"(
  native !GetAppState @rate $value
  call lib:appendNumber
  native !GetAppState @measured $value
  call lib:appendNumber
  native !NativeApplyFramePacing @thirty $result
)";
  text += Yields(150);
  text += R"(
  native !GetAppState @rate $value
  call lib:appendNumber
  native !GetAppState @measured $value
  call lib:appendNumber
  native !WriteStateFile @stateArgs $result
)";
  text += Yields(10000);
  text += R"(
  ret
data
zero:      word 0
one:       word 1
two:       word 2
none:      word 0
set0:      word 0 1234
rate:      word 15
measured:  word 18
thirty:    word 30
stateArgs: word @stateName 2 $value $record
stateName: string "TIMERS.DAT"
)";
  return text;
}

// MAIN reads the fixed-point cosine of 0, 85 and 128 steps of 512 and the
// sine of 85 (natives 79 and 78), then seeds the twister with 5 and draws
// three numbers below 100000, seeds it again with 5 and draws one more
// (natives 84 and 83); the readings go to MATH.DAT.
std::string MathProbe() {
  return std::string(kNumberRecord) + R"(scene MAIN
  native !CosFixed @zero $value
  call lib:appendNumber
  native !CosFixed @k85 $value
  call lib:appendNumber
  native !CosFixed @k128 $value
  call lib:appendNumber
  native !SinFixed @k85 $value
  call lib:appendNumber
  native !SeedRandomMT @five $value
  call lib:appendNumber
  native !RandomMT @below $value
  call lib:appendNumber
  native !RandomMT @below $value
  call lib:appendNumber
  native !RandomMT @below $value
  call lib:appendNumber
  native !SeedRandomMT @five $value
  native !RandomMT @below $value
  call lib:appendNumber
  native !WriteStateFile @stateArgs $result
  yield
  yield
  ret
data
zero:      word 0
k85:       word 85
k128:      word 128
five:      word 5
below:     word 100000
stateArgs: word @stateName 2 $value $record
stateName: string "MATH.DAT"
)";
}

// Every frame MAIN reads the frames counted in the last second (native 3,
// item 18) and, when that is the most so far, writes it to RATE.DAT.
constexpr const char* kRateProbe = R"(
vars
  int result = 0
  int value = 0
  int best = 0
  int more = 0
  str blank size 4
scene MAIN
frame:
  native !GetAppState @measured $value
  mov $best @compare.1
  mov $value @compare.2
compare:
  lt 0 0 $more
  mov $more @higher.1
higher:
  bz 0 @rest
  mov $value $best
  native !WriteStateFile @stateArgs $result
rest:
  yield
  jmp @frame
data
measured:  word 18
stateArgs: word @stateName 2 $best $blank
stateName: string "RATE.DAT"
)";

// How late a wait of one period (16 ms) wakes on this machine now, on
// average over a second's worth of waits, in milliseconds.
double WakeLatenessMs() {
  using std::chrono::steady_clock;
  constexpr int kWaits = 60;
  double late = 0;
  for (int i = 0; i < kWaits; ++i) {
    const steady_clock::time_point asked = steady_clock::now();
    ::poll(nullptr, 0, 16);
    late += std::chrono::duration<double, std::milli>(steady_clock::now() - asked).count() - 16.0;
  }
  return late / kWaits;
}

// The text of the state file, wherever the player's folder put it.
std::optional<std::string> ProbeText(const fs::path& folder, const std::string& name) {
  const std::optional<test::ProbeState> state = test::ReadProbeState(folder, name);
  if (!state) return std::nullopt;
  return state->text;
}

class BaseServicesProgramTest : public ::testing::Test {
 protected:
  BaseServicesProgramTest() {
    root_ = fs::temp_directory_path() / ("orrivel-base-services-" + std::to_string(::getpid()));
    game_ = root_ / "game";
    fs::create_directories(root_);
  }
  ~BaseServicesProgramTest() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Thread mode (USER.CFG byte 0) runs the scripts as a job on the worker
  // thread while the window thread waits on its messages.
  void WriteGame(const std::string& scripts, bool threadMode = false) {
    AppSettings settings = test::ProbeGameSettings();
    settings.user[0] = threadMode ? 1 : 0;
    test::WriteSettingsFiles(game_, settings);
    std::string error;
    ASSERT_TRUE(test::WriteScripts(game_, scripts, error)) << error;
  }

  fs::path root_, game_;
};

TEST_F(BaseServicesProgramTest, StopwatchesFreezeThawAndTheFramesComeAtTheRateTheGameReports) {
  WriteGame(TimersProbe());
  const fs::path input = root_ / "run.input";
  std::ofstream(input) << "600 quit\n";
  test::Child run =
      test::StartProgramInWindow("", root_, {"--headless", "--input", input.string(), "/L" + game_.string()});
  const std::optional<int> status = run.Wait(test::kSlowMachine);
  ASSERT_TRUE(status) << "the run did not end";
  EXPECT_EQ(test::Describe(*status), "exit 0") << run.Err();
  const std::optional<std::string> text = ProbeText(root_ / "data", "TIMERS.DAT");
  ASSERT_TRUE(text) << run.Err();
  std::istringstream words(*text);
  std::vector<uint32_t> read;
  for (uint32_t value = 0; words >> value;) read.push_back(value);
  ASSERT_EQ(read.size(), 13u) << *text;
  EXPECT_EQ(read[0], 0u) << "two stopwatches made";
  EXPECT_EQ(read[1], 1234u) << "paused twice and set";
  EXPECT_EQ(read[2], 1234u) << "still frozen after one resume";
  EXPECT_GT(read[3], 1234u) << "running after the second resume";
  EXPECT_EQ(read[5], read[3]) << "the first frozen by the pause of all";
  EXPECT_EQ(read[6], read[4]) << "the second frozen by the pause of all";
  EXPECT_GT(read[7], read[5]) << "running again after the resume of all";
  EXPECT_EQ(read[7] - read[5], read[8] - read[6]) << "both ran the same ten frames";
  EXPECT_EQ(read[9], 60u) << "the frame rate the game paces at";
  EXPECT_GE(read[10], 59u) << "frames counted in the last whole second";
  EXPECT_LE(read[10], 63u) << "frames counted in the last whole second";
  EXPECT_EQ(read[11], 30u) << "the rate the scripts asked for";
  EXPECT_GE(read[12], 29u) << "frames counted in a second at that rate";
  EXPECT_LE(read[12], 31u) << "frames counted in a second at that rate";
}

// In a window on a display the frames come a whole period apart as they
// do headless: at 60 frames a second the period is 16 ms, and a second
// counts up to 63 frames (62 whole periods and the frame that completes
// the second), which a pacing by 1000/60 ms never passes 60. Each wake-up
// that comes late adds to the period, so a busy machine counts fewer: the
// test waits for a second that counts more than 60, and never above 63,
// and is skipped where the machine's own waits wake too late to show it;
// alike when the scripts run as a job on the worker thread.
TEST_F(BaseServicesProgramTest, InAWindowTheGameRunsAFrameEveryWholePeriod) {
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    test::VirtualDisplay xServer;
    if (!xServer.Start("1024x768x24")) GTEST_SKIP() << "no virtual display";
    std::error_code ignored;
    fs::remove_all(root_ / "data", ignored);
    WriteGame(kRateProbe, threadMode);
    test::Child run = test::StartProgramInWindow(xServer.Name(), root_, {"/L" + game_.string()});
    const auto most = [&] {
      const std::optional<test::ProbeState> state = test::ReadProbeState(root_ / "data", "RATE.DAT");
      return state ? state->number : 0u;
    };
    const bool above = test::WaitFor(
        [&] { return most() >= 61 || run.Wait(std::chrono::milliseconds(0)).has_value(); }, std::chrono::seconds(60));
    ASSERT_TRUE(run.Running()) << "the run ended\n" << run.Err();
    EXPECT_LE(most(), 63u);
    if (!above) {
      // More than 60 needs the game's passes less than 0.4 ms late on
      // average, and theirs come later than a bare wait's (each takes the
      // window's events first): a machine whose bare waits are this late
      // cannot show the period.
      const double late = WakeLatenessMs();
      if (late > 0.15) GTEST_SKIP() << "wake-ups come " << late << " ms late here; the most counted: " << most();
      ADD_FAILURE() << "the most frames a second counted: " << most() << " (wake-ups " << late << " ms late)";
    }
    RecordProperty(threadMode ? "most_frames_thread_mode" : "most_frames", int(most()));
  }
}

// The cosine table holds cos(2 pi k / 512) x 65536 cut toward zero; the
// twister seeded with 5 (the state filled from the x * 69069 + 1 sequence)
// gives the MT19937 numbers 2059592609, 602527522 and 1182705337 first,
// and the same again after the same seed; alike when the scripts run as a
// job on the worker thread.
TEST_F(BaseServicesProgramTest, TheFixedPointTablesAndTheTwisterAnswerTheScripts) {
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    std::error_code ignored;
    fs::remove_all(root_ / "data", ignored);
    WriteGame(MathProbe(), threadMode);
    const fs::path input = root_ / "run.input";
    std::ofstream(input) << "20 quit\n";
    test::Child run =
        test::StartProgramInWindow("", root_, {"--headless", "--input", input.string(), "/L" + game_.string()});
    const std::optional<int> status = run.Wait(test::kSlowMachine);
    ASSERT_TRUE(status) << "the run did not end";
    EXPECT_EQ(test::Describe(*status), "exit 0") << run.Err();
    const std::optional<std::string> text = ProbeText(root_ / "data", "MATH.DAT");
    ASSERT_TRUE(text) << run.Err();
    EXPECT_EQ(*text, "65536 32999 00000 56621 00001 92609 27522 05337 92609 ");
  }
}

}  // namespace
}  // namespace orrivel
