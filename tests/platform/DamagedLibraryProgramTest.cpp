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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DamagedLibraries.h"
#include "TestBuildDirs.h"
#include "game/BrokenPluginRunTest.h"
#include "game/PictureColours.h"
#include "game/ProgramRun.h"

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

class DamagedLibraryProgramTest : public test::BrokenPluginRunTest {
 protected:
  DamagedLibraryProgramTest() : BrokenPluginRunTest("damaged-libraries") {}

  // A place with a copy of the sample game (its plugin folder made) and a
  // second name of the program in a folder of its own.
  void MakePlace(const fs::path& place) {
    MakeSamplePlace(place);
    fs::create_directories(place / "alone");
    std::error_code linked;
    fs::create_hard_link(ORRIVEL_PROGRAM, place / "alone" / "orrivel", linked);
    if (linked) fs::copy_file(ORRIVEL_PROGRAM, place / "alone" / "orrivel", linked);
    ASSERT_FALSE(linked) << linked.message();
    // The trial program goes with the program, as it is installed.
    const fs::path trial = fs::path(ORRIVEL_PROGRAM).parent_path() / "orrivel-library-trial";
    fs::create_hard_link(trial, place / "alone" / "orrivel-library-trial", linked);
    if (linked) fs::copy_file(trial, place / "alone" / "orrivel-library-trial", linked);
    ASSERT_FALSE(linked) << linked.message();
  }

  static Child Start(const fs::path& place) { return StartOnSample(place, place / "alone" / "orrivel"); }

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

  // The run played past one broken plug-in of each kind, as the control
  // run played.
  void ExpectPlayedPast(Child& run, const fs::path& place, const std::vector<std::string>& whys) {
    BrokenPluginRunTest::ExpectPlayedPast(run, place, kKinds, "BAD.", whys, root_ / "control" / "page.png");
  }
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
