// A background animation written by the layout tool from its command words
// plays in the running game: its frame picture has the size the tool was
// given, each frame's picture lands at the frame's position, and the
// frames follow one another on their display times. The tool refuses to
// write an animation without a frame size, which no game could show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../frame/FramePictures.h"
#include "SavedStoryGame.h"
#include "effect/BgAnimeAction.h"
#include "frame/TgsLayerSets.h"
#include "layout/LayoutWords.h"
#include "layout/LayoutWriter.h"

namespace orrivel {
namespace {

using test::PlacedPicture;

constexpr uint32_t kBackground = 0xFF204060;
constexpr uint32_t kFirst = 0xFFC03020;
constexpr uint32_t kSecond = 0xFF30C040;

class ToolMadeAnimationTest : public testing::SavedStoryGameTest {
 protected:
  // "WAVE.LAD" from the tool's words, and its two pictures: the first
  // fills the 96 x 64 frame, the second (32 x 16) lands at (40, 24).
  void WriteGame() {
    WriteStory("module T\n[bg \"BG01A.ELG\" 0][bg_anime \"WAVE.LAD\" 0 0 0][bg_anime_control 0 1 0 0]");
    Write("BG01A.ELG", PlacedPicture(1280, 720, 0, 0, kBackground));
    std::filesystem::create_directories(folder_ / "ANIME");
    Write("ANIME/P0.ELG", PlacedPicture(96, 64, 0, 0, kFirst));
    Write("ANIME/P1.ELG", PlacedPicture(32, 16, 0, 0, kSecond));
    tools::LadDocument lad;
    std::string error;
    ASSERT_TRUE(tools::LadFromWords({"1", "--size", "96x64", "--name", "P0.ELG:0:0", "--name", "P1.ELG:0:0",
                                     "0:100:0:0:0", "1:100:40:24:0", "-1:0:0:0:0"},
                                    &lad, &error))
        << error;
    Write("WAVE.LAD", tools::WriteLad(lad));
  }
  static const BgAnimeAction* Animation(TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    return dynamic_cast<const BgAnimeAction*>(sets.ActionOf(sets.GetLayer(TgsLayerSets::kFront).animation));
  }
};

TEST_F(ToolMadeAnimationTest, AnAnimationTheToolWrotePlaysItsFramesWhereTheyAreSet) {
  WriteGame();
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    ASSERT_NE(Animation(frame), nullptr) << "the frame refused the tool's animation";
    ASSERT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kPlaying);
    // The first frame fills the frame picture, corner to corner.
    auto shown = Rendered(frame);
    EXPECT_EQ(Pixel(*shown, 0, 0), kFirst);
    EXPECT_EQ(Pixel(*shown, 95, 63), kFirst);
    EXPECT_EQ(Pixel(*shown, 44, 28), kFirst);
    // After its 100 ms the second frame's picture sits at (40, 24).
    StepTo(app, 0);
    StepTo(app, 150);
    shown = Rendered(frame);
    EXPECT_EQ(Pixel(*shown, 40, 24), kSecond);
    EXPECT_EQ(Pixel(*shown, 71, 39), kSecond);
    EXPECT_NE(Pixel(*shown, 72, 39), kSecond);
    EXPECT_NE(Pixel(*shown, 39, 24), kSecond);
    EXPECT_NE(Pixel(*shown, 40, 23), kSecond);
    StepTo(app, 1000);
    EXPECT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kStopped);
  });
}

// Without a size, or with a size no frame picture can have, the tool writes
// nothing and says why.
TEST(LayoutToolLadWords, AFrameSizeIsRequiredAndChecked) {
  const struct {
    std::vector<std::string> words;
    bool written;
  } cases[] = {
      {{"1", "0:100:0:0:0", "-1:0:0:0:0"}, false},
      {{"1", "--size", "0x64", "0:100:0:0:0", "-1:0:0:0:0"}, false},
      {{"1", "--size", "96x65536", "0:100:0:0:0", "-1:0:0:0:0"}, false},
      {{"1", "--size", "96", "0:100:0:0:0", "-1:0:0:0:0"}, false},
      {{"1", "--size", "65535x1", "0:100:0:0:0", "-1:0:0:0:0"}, true},
  };
  for (const auto& c : cases) {
    tools::LadDocument lad;
    std::string error;
    EXPECT_EQ(tools::LadFromWords(c.words, &lad, &error), c.written) << c.words[2];
    EXPECT_EQ(error.empty(), c.written) << error;
  }
  tools::LadDocument lad;
  std::string error;
  ASSERT_TRUE(tools::LadFromWords({"2", "--size", "1280x720", "-1:0:0:0:0", "-1:0:0:0:0"}, &lad, &error)) << error;
  // Width, height and the sequence count are the header's words 0, 1 and 3.
  const std::vector<uint8_t> bytes = tools::WriteLad(lad);
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 16),
            (std::vector<uint8_t>{0x00, 0x05, 0xD0, 0x02, 0, 0, 2, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace orrivel
