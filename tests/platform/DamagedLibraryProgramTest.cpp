// Damaged libraries in the game's "plugin" folder and beside the program:
// copies of the project's own Ogg library on which the system loader would
// fault (a dynamic segment or entry pointing far away), and a file swapped
// with a cut copy of itself while the program starts. The program (a child
// process, headless, a second name of it in a folder of its own) starts the
// sample game all the same, tells how many plug-ins of each kind did not
// load and why, and the story plays to its first page.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DamagedLibraries.h"
#include "TestBuildDirs.h"
#include "game/PictureColours.h"
#include "game/ProgramRun.h"
#include "platform/SharedLibrary.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::Child;
using test::Crop;
using test::Describe;
using test::kSlowMachine;
using test::PictureColours;

// Every kind of plug-in the start-up scans.
constexpr const char* kKinds[] = {"SLL", "SPI", "GLL", "ADL", "DCP", "TCP"};
// The libraries the program loads from its own folder.
constexpr const char* kBeside[] = {"tvpgl.so", "wuvorbis.so"};

class DamagedLibraryProgramTest : public ::testing::Test {
 protected:
  DamagedLibraryProgramTest() {
    root_ = fs::temp_directory_path() / ("orrivel-damaged-libraries-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~DamagedLibraryProgramTest() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void SetUp() override {
    ASSERT_TRUE(fs::exists(sample_ / "SCRIPT.LPK")) << "the sample game is not built";
    library_ = test::FileBytes(platform::SharedLibrary::ProgramFolder() + "wuvorbis.so");
    ASSERT_GT(library_.size(), 16000u) << "the Ogg library is not built beside the tests";
  }

  // A place with a copy of the sample game (its plugin folder made) and a
  // second name of the program in a folder of its own.
  void MakePlace(const fs::path& place) {
    fs::create_directories(place / "alone");
    fs::copy(sample_, place / "game", fs::copy_options::recursive);
    fs::create_directories(place / "game" / "plugin");
    std::error_code linked;
    fs::create_hard_link(ORRIVEL_PROGRAM, place / "alone" / "orrivel", linked);
    if (linked) fs::copy_file(ORRIVEL_PROGRAM, place / "alone" / "orrivel", linked);
    ASSERT_FALSE(linked) << linked.message();
    // The trial program goes with the program, as it is installed.
    const fs::path trial = fs::path(ORRIVEL_PROGRAM).parent_path() / "orrivel-library-trial";
    fs::create_hard_link(trial, place / "alone" / "orrivel-library-trial", linked);
    if (linked) fs::copy_file(trial, place / "alone" / "orrivel-library-trial", linked);
    ASSERT_FALSE(linked) << linked.message();
    std::ofstream(place / "input") << "31 move 640 208\n33 click 640 208\n150 snapshot page\n160 quit\n";
  }

  Child Start(const fs::path& place) {
    std::error_code ignored;
    fs::remove(place / "page.png", ignored);
    test::ProgramOptions options;
    options.program = place / "alone" / "orrivel";
    return test::StartProgramInWindow(
        {}, place, {"--headless", "--input", (place / "input").string(), "/L" + (place / "game").string()}, options);
  }

  // A run with nothing in the plugin folder nor beside the program: the
  // page the others must show (the program without its pixel-operation
  // library draws some buttons of its own).
  Child StartControl() {
    MakePlace(root_ / "control");
    return Start(root_ / "control");
  }
  void ExpectControlPlayed(Child& control) {
    const std::optional<int> status = control.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(Describe(*status), "exit 0") << control.Err();
    EXPECT_FALSE(PictureColours(root_ / "control" / "page.png", Crop{0, 0, 1280, 720}).empty()) << "no page.png";
  }

  // The run ended by itself with 0, said that one plug-in of each kind did
  // not load, told why in a line that begins with `why` after the file's
  // name (one of `whys`), and showed the story's first page as the control
  // run did.
  void ExpectPlayedPast(Child& run, const fs::path& place, const std::vector<std::string>& whys) {
    const std::optional<int> status = run.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running";
    const std::string err = run.Err();
    EXPECT_EQ(Describe(*status), "exit 0") << err;
    for (const char* kind : kKinds) {
      const std::string counted =
          std::string("orrivel: 1 plug-in (*.") + kind + ") in the game's plugin folder did not load\n";
      EXPECT_NE(err.find(counted), std::string::npos) << err;
      const std::string told =
          "orrivel: a plug-in did not load: " + (place / "game/plugin/BAD.").string() + kind + ": ";
      bool found = false;
      for (const std::string& why : whys) found = found || err.find(told + why) != std::string::npos;
      EXPECT_TRUE(found) << kind << ": " << err;
    }
    // Over the message window, and the page's text.
    for (const Crop& crop : {Crop{0, 0, 1280, 488}, Crop{20, 530, 290, 575}}) {
      const Bytes shown = PictureColours(place / "page.png", crop);
      EXPECT_FALSE(shown.empty()) << "no page.png";
      EXPECT_TRUE(shown == PictureColours(root_ / "control" / "page.png", crop))
          << (place / "page.png").string() << " differs from the control run's";
    }
  }

  const fs::path sample_ = ORRIVEL_BINARY_DIR "/sample-game";
  fs::path root_;
  Bytes library_;
};

// Each damaged copy lies in the plugin folder as a plug-in of every kind
// and beside the program as the pixel-operation and the Ogg library. The
// loader faults on each: its trial load ends, the program goes on without
// it.
TEST_F(DamagedLibraryProgramTest, TheSamplePlaysPastLibrariesTheLoaderFaultsOn) {
  Child control = StartControl();
  std::vector<Child> runs;
  std::vector<fs::path> places;
  for (size_t i = 0; i < test::LibraryDamages().size(); ++i) {
    const test::LibraryDamage& damage = test::LibraryDamages()[i];
    const auto damaged = damage.make(library_);
    ASSERT_TRUE(damaged) << damage.name << ": the library lacks what is changed";
    const fs::path place = root_ / ("damage" + std::to_string(i));
    MakePlace(place);
    for (const char* kind : kKinds)
      test::WriteFileBytes(place / "game" / "plugin" / (std::string("BAD.") + kind), *damaged);
    for (const char* name : kBeside) test::WriteFileBytes(place / "alone" / name, *damaged);
    runs.push_back(Start(place));
    places.push_back(place);
  }
  ExpectControlPlayed(control);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(test::LibraryDamages()[i].name);
    ExpectPlayedPast(runs[i], places[i], {"a trial load of it ended with signal "});
  }
}

// Each plug-in file, and the Ogg library beside the program, is swapped
// again and again with a copy of itself cut at 4000 bytes (two names
// exchanged at once, as an update in progress does) while the program
// starts, 30 times. Which of the two each start reads depends on timing;
// either way the file is read once and the program plays: the cut one is
// refused as cut, the whole one (a library, but no plug-in) as lacking its
// kind's entry points.
TEST_F(DamagedLibraryProgramTest, TheSamplePlaysWhileItsLibrariesAreSwappedWithCutCopies) {
  constexpr int kStarts = 30;
  constexpr int kAtOnce = 10;
  const Bytes cut(library_.begin(), library_.begin() + 4000);
  std::vector<std::pair<fs::path, fs::path>> swaps;
  std::vector<fs::path> places;
  for (int i = 0; i < kAtOnce; ++i) {
    const fs::path place = root_ / ("swap" + std::to_string(i));
    MakePlace(place);
    for (const char* kind : kKinds) {
      const fs::path plugin = place / "game" / "plugin" / (std::string("BAD.") + kind);
      test::WriteFileBytes(plugin, library_);
      test::WriteFileBytes(plugin.string() + ".cut", cut);
      swaps.emplace_back(plugin, plugin.string() + ".cut");
    }
    test::WriteFileBytes(place / "alone" / "wuvorbis.so", library_);
    test::WriteFileBytes(place / "alone" / "wuvorbis.cut", cut);
    swaps.emplace_back(place / "alone" / "wuvorbis.so", place / "alone" / "wuvorbis.cut");
    places.push_back(place);
  }
  Child control = StartControl();
  ExpectControlPlayed(control);
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done.load()) {
      for (const auto& [name, other] : swaps)
        ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
    }
  });
  const std::vector<std::string> whys = {"cut short: 4000 bytes", "no entry point "};
  for (int round = 0; round < kStarts / kAtOnce; ++round) {
    std::vector<Child> runs;
    for (const fs::path& place : places) runs.push_back(Start(place));
    for (size_t i = 0; i < runs.size(); ++i) {
      SCOPED_TRACE("start " + std::to_string(round * kAtOnce + int(i) + 1));
      ExpectPlayedPast(runs[i], places[i], whys);
    }
  }
  done = true;
  swapper.join();
}

}  // namespace
}  // namespace orrivel
