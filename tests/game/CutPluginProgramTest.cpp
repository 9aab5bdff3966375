// Plug-in files cut short in the game's "plugin" folder, as a broken copy
// or download leaves them: the program (a child process, headless) starts
// the sample game all the same, tells how many plug-ins of each kind did
// not load and why, and the story plays to its first page.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BrokenPluginRunTest.h"
#include "DamagedLibraries.h"
#include "ProgramRun.h"
#include "TestBuildDirs.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::Child;

class CutPluginProgramTest : public test::BrokenPluginRunTest {
 protected:
  CutPluginProgramTest() : BrokenPluginRunTest("cut-plugins") {}
};

// The project's own Ogg library, cut at points before its last segment's
// end, is put in the sample's plugin folder as a sound, a Susie and a
// picture plug-in. Each run plays to the story's first page (its snapshot
// is the page as the sample shows it without plug-ins) and ends by itself
// with 0, having said that one plug-in of each kind did not load and why.
TEST_F(CutPluginProgramTest, TheSampleStartsAndPlaysPastCutPluginsAndCountsThem) {
  const fs::path golden = ORRIVEL_SOURCE_DIR "/tests/game/golden/story/page1-shown.png";
  const std::vector<size_t> cuts = {1000, 4000, 12000};
  const std::vector<const char*> kinds = {"SLL", "SPI", "GLL"};
  std::vector<Child> runs;
  for (const size_t cut : cuts) {
    const fs::path place = root_ / ("cut" + std::to_string(cut));
    MakeSamplePlace(place);
    for (const char* kind : kinds)
      test::WriteFileBytes(place / "game" / "plugin" / (std::string("CUT.") + kind),
                           Bytes(library_.begin(), library_.begin() + cut));
    runs.push_back(StartOnSample(place));
  }
  for (size_t i = 0; i < cuts.size(); ++i) {
    SCOPED_TRACE("cut at " + std::to_string(cuts[i]) + " bytes");
    ExpectPlayedPast(runs[i], root_ / ("cut" + std::to_string(cuts[i])), kinds, "CUT.",
                     {"cut short: " + std::to_string(cuts[i]) + " bytes"}, golden);
  }
}

}  // namespace
}  // namespace orrivel
