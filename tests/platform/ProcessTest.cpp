// Programs started with an argument vector: never through a shell, either
// not waited for or waited for up to a limit.
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace orrivel::platform {
namespace {

// What a wait for a child allows: it ends as soon as the child shows what
// it waits for, so only a machine busy with other work comes near it.
constexpr std::chrono::seconds kSlowMachine(120);

bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(ProcessTest, AProgramStartedWithArgumentsIsNotWaitedFor) {
  // The program waits for a file the test makes only once the start has
  // returned, and then makes one of its own. A start that waited for it
  // would return only after the program gave up waiting (a minute on),
  // the second file never made.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("orrivel-process-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path go = folder / "go", seen = folder / "seen";
  const std::string script =
      "i=0; while [ ! -e \"$1\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; "
      "if [ -e \"$1\" ]; then : >\"$2\"; fi";
  EXPECT_EQ(StartProgramArguments({"sh", "-c", script, "sh", go.string(), seen.string()}), 0);
  std::ofstream(go) << "go";
  EXPECT_TRUE(WaitForFile(seen, kSlowMachine)) << "the start waited for the program to end";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  EXPECT_EQ(StartProgramArguments({"orrivel-no-such-program", "x"}), 1);
  EXPECT_EQ(StartProgramArguments({}), 1);
  EXPECT_EQ(StartProgramArguments({""}), 1);
}

TEST(ProcessTest, AProgramRunForALimitAnswersByHowItEnded) {
  using std::chrono::milliseconds;
  // A program that ends answers as soon as it ends, long before a limit
  // that a busy machine never reaches; one still running answers at its
  // limit, long before it would end. Either comes well within a minute.
  struct Case {
    std::vector<std::string> args;
    milliseconds limit;
    int status;
  } cases[] = {
      {{"sh", "-c", "sleep 0.2; exit 0"}, kSlowMachine, 0},
      {{"sh", "-c", "exit 3"}, kSlowMachine, 3},
      {{"sh", "-c", "kill -9 $$"}, kSlowMachine, -1},  // ended by a signal
      {{"sh", "-c", "exec sleep 600"}, milliseconds(1500), -1},  // still running at the limit
      {{"orrivel-no-such-program"}, kSlowMachine, -1},
      {{}, kSlowMachine, -1},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunProgramArgumentsFor(c.args, c.limit), c.status) << testing::PrintToString(c.args);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  }
}

TEST(ProcessTest, ProgramsAreLookedForOnTheSearchPathOnly) {
  EXPECT_TRUE(ProgramOnSearchPath("sh"));
  EXPECT_FALSE(ProgramOnSearchPath("orrivel-no-such-program"));
  EXPECT_FALSE(ProgramOnSearchPath("/bin/sh"));
  EXPECT_FALSE(ProgramOnSearchPath(""));
}

}  // namespace
}  // namespace orrivel::platform
