// Plug-in files cut short in the game's "plugin" folder, as a broken copy
// or download leaves them: the program (a child process, headless) starts
// the sample game all the same, tells how many plug-ins of each kind did
// not load and why, and the story plays to its first page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "PictureColours.h"
#include "ProgramRun.h"
#include "TestBuildDirs.h"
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

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class CutPluginProgramTest : public ::testing::Test {
 protected:
  CutPluginProgramTest() {
    root_ = fs::temp_directory_path() / ("orrivel-cut-plugins-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~CutPluginProgramTest() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

// The project's own Ogg library, cut at points before its last segment's
// end, is put in the sample's plugin folder as a sound, a Susie and a
// picture plug-in. Each run plays to the story's first page (its snapshot
// is the page as the sample shows it without plug-ins) and ends by itself
// with 0, having said that one plug-in of each kind did not load and why.
TEST_F(CutPluginProgramTest, TheSampleStartsAndPlaysPastCutPluginsAndCountsThem) {
  const fs::path sample = ORRIVEL_BINARY_DIR "/sample-game";
  ASSERT_TRUE(fs::exists(sample / "SCRIPT.LPK")) << "the sample game is not built";
  const Bytes library = ReadBytes(platform::SharedLibrary::ProgramFolder() + "wuvorbis.so");
  ASSERT_GT(library.size(), 16000u) << "the Ogg library is not built beside the tests";
  const fs::path golden = ORRIVEL_SOURCE_DIR "/tests/game/golden/story/page1-shown.png";
  // The title's first item, then the first page's wait.
  const std::string input = "31 move 640 208\n33 click 640 208\n150 snapshot page\n160 quit\n";
  const std::vector<size_t> cuts = {1000, 4000, 12000};
  const std::vector<const char*> kinds = {"SLL", "SPI", "GLL"};
  std::vector<Child> runs;
  for (const size_t cut : cuts) {
    const fs::path place = root_ / ("cut" + std::to_string(cut));
    const fs::path game = place / "game";
    fs::create_directories(place);
    fs::copy(sample, game, fs::copy_options::recursive);
    fs::create_directories(game / "plugin");
    for (const char* kind : kinds)
      WriteBytes(game / "plugin" / (std::string("CUT.") + kind), Bytes(library.begin(), library.begin() + cut));
    std::ofstream(place / "input") << input;
    runs.push_back(test::StartProgramInWindow(
        {}, place, {"--headless", "--input", (place / "input").string(), "/L" + game.string()}));
  }
  const Crop overWindow{0, 0, 1280, 488}, pageText{20, 530, 290, 575};
  for (size_t i = 0; i < cuts.size(); ++i) {
    SCOPED_TRACE("cut at " + std::to_string(cuts[i]) + " bytes");
    const fs::path place = root_ / ("cut" + std::to_string(cuts[i]));
    const std::optional<int> status = runs[i].Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running";
    const std::string err = runs[i].Err();
    EXPECT_EQ(Describe(*status), "exit 0") << err;
    for (const char* kind : kinds) {
      const std::string counted =
          std::string("orrivel: 1 plug-in (*.") + kind + ") in the game's plugin folder did not load\n";
      EXPECT_NE(err.find(counted), std::string::npos) << err;
      const std::string why = std::string("orrivel: a plug-in did not load: ") + (place / "game/plugin/CUT.").string() +
                              kind + ": cut short: " + std::to_string(cuts[i]) + " bytes";
      EXPECT_NE(err.find(why), std::string::npos) << err;
    }
    for (const Crop& crop : {overWindow, pageText}) {
      const Bytes shown = PictureColours(place / "page.png", crop);
      EXPECT_FALSE(shown.empty()) << "no page.png";
      EXPECT_TRUE(shown == PictureColours(golden, crop)) << (place / "page.png").string() << " differs from " << golden;
    }
  }
}

}  // namespace
}  // namespace orrivel
