#pragma once
// Runs of the program (a child process, headless) on copies of the sample
// game with broken copies of the project's own Ogg library put in their
// "plugin" folder: each run must start the sample all the same, tell which
// plug-ins did not load and why, and play the story to its first page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DamagedLibraries.h"
#include "PictureColours.h"
#include "ProgramRun.h"
#include "TestBuildDirs.h"
#include "platform/SharedLibrary.h"

namespace orrivel::test {

class BrokenPluginRunTest : public ::testing::Test {
 protected:
  // `name` keeps the test's folder apart from other tests' under the
  // temporary folder.
  explicit BrokenPluginRunTest(const std::string& name)
      : root_(std::filesystem::temp_directory_path() / ("orrivel-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~BrokenPluginRunTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(sample_ / "SCRIPT.LPK")) << "the sample game is not built";
    library_ = FileBytes(platform::SharedLibrary::ProgramFolder() + "wuvorbis.so");
    ASSERT_GT(library_.size(), 16000u) << "the Ogg library is not built beside the tests";
  }

  // A copy of the sample game at place/game, its plugin folder made, and
  // the input that takes the title's first item and snapshots the first
  // page's wait as page.png.
  void MakeSamplePlace(const std::filesystem::path& place) const {
    std::filesystem::create_directories(place);
    std::filesystem::copy(sample_, place / "game", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(place / "game" / "plugin");
    std::ofstream(place / "input") << "31 move 640 208\n33 click 640 208\n150 snapshot page\n160 quit\n";
  }

  // Starts the program (or the other name of it given) headless on the
  // place's copy; the page.png of an earlier run there goes first.
  static Child StartOnSample(const std::filesystem::path& place, const std::filesystem::path& program = {}) {
    std::error_code ignored;
    std::filesystem::remove(place / "page.png", ignored);
    ProgramOptions options;
    options.program = program;
    return StartProgramInWindow(
        {}, place, {"--headless", "--input", (place / "input").string(), "/L" + (place / "game").string()}, options);
  }

  // The run ended by itself with 0, said that one plug-in of each of
  // `kinds` did not load, told why after the name of its file (`file`
  // and the kind) in a line that goes on with one of `whys`, and showed
  // the story's first page as `reference` does.
  static void ExpectPlayedPast(Child& run, const std::filesystem::path& place, std::span<const char* const> kinds,
                               const std::string& file, const std::vector<std::string>& whys,
                               const std::filesystem::path& reference) {
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running";
    const std::string err = run.Err();
    EXPECT_EQ(Describe(*status), "exit 0") << err;
    for (const char* kind : kinds) {
      const std::string counted =
          std::string("orrivel: 1 plug-in (*.") + kind + ") in the game's plugin folder did not load\n";
      EXPECT_NE(err.find(counted), std::string::npos) << err;
      const std::string told =
          "orrivel: a plug-in did not load: " + (place / "game" / "plugin" / (file + kind)).string() + ": ";
      bool found = false;
      for (const std::string& why : whys) found = found || err.find(told + why) != std::string::npos;
      EXPECT_TRUE(found) << kind << ": " << err;
    }
    // Over the message window, and the page's text.
    for (const Crop& crop : {Crop{0, 0, 1280, 488}, Crop{20, 530, 290, 575}}) {
      const std::vector<uint8_t> shown = PictureColours(place / "page.png", crop);
      EXPECT_FALSE(shown.empty()) << "no page.png";
      EXPECT_TRUE(shown == PictureColours(reference, crop))
          << (place / "page.png").string() << " differs from " << reference.string();
    }
  }

  const std::filesystem::path sample_ = ORRIVEL_BINARY_DIR "/sample-game";
  std::filesystem::path root_;
  // The project's own Ogg library, whole.
  std::vector<uint8_t> library_;
};

}  // namespace orrivel::test
