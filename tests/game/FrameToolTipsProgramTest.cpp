// The text frame's tool tips in the running game: the pointer rests on a
// bar button, and later on the history screen's close button, and after
// the player's hint delay the button's tip (its box and its text) is drawn
// on the screen over the bar and over the history screen, not under them;
// it goes when the pointer leaves the button and when the screen closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "StoryGame.h"
#include "elg/PngFile.h"
#include "natives/GameControlHost.h"

namespace orrivel {
namespace {

// MAIN makes a canvas, shows it, gives it to the controls and then to the
// text frame, which draws its screens in the canvas's overlay list, above
// the list the controls' tips would go to.
constexpr const char* kFrameOnTheControlsCanvas = R"(
vars
  int result = 0
  int canvas = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  mov $canvas @frameArgs+8
  native !NativeCreateTgsFrame @frameArgs $result
  native !NativeRunTgsScript @storyArgs $result
  ret
data
canvasArgs: word 1280 720 32 1
frameArgs: word 0 0 0
storyArgs: word 0 @storyName
storyName: string "T"
)";

// Two clicks turn to the third page, so that the history holds more than
// one entry and its bar button opens it. Bar button 6 (auto play) stands
// at (780, 690), button 7 (history) at (810, 690), both 24 x 24; the
// history's close button at (1014, 38), 48 x 28. A snapshot a third of a
// second after the pointer comes to rest shows no tip yet; after the hint
// delay (750 ms, the player's default) the tip shows.
constexpr const char* kInput =
    "30 click 640 300\n"
    "45 click 640 300\n"
    "100 move 786 702\n"
    "120 snapshot bar-early\n"
    "170 snapshot bar-tip\n"
    "172 move 640 300\n"
    "174 snapshot bar-left\n"
    "176 move 822 702\n"
    "178 click 822 702\n"
    "240 move 1038 52\n"
    "320 snapshot history-tip\n"
    "322 click 1038 52\n"
    "350 snapshot history-closed\n"
    "352 quit\n";

// What a snapshot shows of a tip inside a region: the pixels of the tip's
// border colour exactly (nothing drawn over them), their bounds, and the
// dark pixels inside that box, which only the tip's text draws there.
struct TipSeen {
  size_t borderPixels = 0;
  uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
  size_t textPixels = 0;
};

TipSeen FindTip(const tools::PngPicture& picture, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
  auto rgb = [&picture](uint32_t x, uint32_t y) {
    const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];  // stored B, G, R, A
  };
  TipSeen seen;
  const uint32_t border = GameControlHost::kTipBorder & 0xFFFFFF;
  right = std::min(right, picture.width);
  bottom = std::min(bottom, picture.height);
  for (uint32_t y = top; y < bottom; ++y) {
    for (uint32_t x = left; x < right; ++x) {
      if (rgb(x, y) != border) continue;
      ++seen.borderPixels;
      seen.left = std::min(seen.left, x);
      seen.top = std::min(seen.top, y);
      seen.right = std::max(seen.right, x);
      seen.bottom = std::max(seen.bottom, y);
    }
  }
  if (seen.borderPixels == 0) return seen;
  for (uint32_t y = seen.top + 1; y < seen.bottom; ++y) {
    for (uint32_t x = seen.left + 1; x < seen.right; ++x) {
      const uint32_t c = rgb(x, y);
      const uint32_t sum = (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF);
      if (sum < 3 * 128) ++seen.textPixels;
    }
  }
  return seen;
}

class FrameToolTipsProgramTest : public testing::StoryGameTest {
 protected:
  // A game of the frame's size, its story of four pages, the history's
  // pictures and the given scripts; then the run on kInput.
  void Play(const char* scripts) {
    WriteFrameSizedSettings();
    WriteStory("module T\n[message 0]Hello[page][message 1]World[page][message 2]Again[page][message 3]End[page]\n");
    WriteHistoryPictures();
    WriteScripts(scripts);
    testing::ProgramObjects program;
    GameApplication app;
    PlayInput(app, kInput);
  }

  // The tip of the snapshot inside the region; fails the case when the
  // snapshot cannot be read.
  TipSeen TipIn(const std::string& shot, uint32_t left = 0, uint32_t top = 0, uint32_t right = 1280,
                uint32_t bottom = 720) {
    tools::PngPicture picture;
    std::string error;
    EXPECT_TRUE(tools::ReadPng((folder_ / (shot + ".png")).string(), &picture, &error)) << error;
    return FindTip(picture, left, top, right, bottom);
  }
};

TEST_F(FrameToolTipsProgramTest, TheBarsAndTheHistorysTipsShowOverTheirScreensAfterTheDelay) {
  const struct {
    const char* name;
    const char* scripts;
  } cases[] = {{"the frame on its own canvas", testing::kStoryOnItsOwnCanvas},
               {"the frame on the canvas the controls were given", kFrameOnTheControlsCanvas}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Play(c.scripts));

    EXPECT_EQ(TipIn("bar-early").borderPixels, 0u) << "no tip before the delay";

    const TipSeen bar = TipIn("bar-tip", 600, 600, 1280, 720);
    EXPECT_GT(bar.borderPixels, 40u) << "the bar button's tip box is on the screen, nothing over it";
    EXPECT_EQ(bar.left, 786u) << "at the pointer";
    EXPECT_GE(bar.bottom, 716u) << "pushed up to the screen's bottom edge";
    EXPECT_GT(bar.textPixels, 20u) << "its text is drawn in it";

    EXPECT_EQ(TipIn("bar-left").borderPixels, 0u) << "the tip goes with the pointer leaving the button";

    const TipSeen history = TipIn("history-tip", 900, 40, 1280, 160);
    EXPECT_GT(history.borderPixels, 40u) << "the close button's tip box is over the history screen";
    EXPECT_GT(history.top, 52u) << "below the pointer";
    EXPECT_LT(history.top, 90u) << "below the pointer";
    EXPECT_GT(history.textPixels, 20u) << "its text is drawn in it";

    EXPECT_EQ(TipIn("history-closed").borderPixels, 0u) << "the tip goes with the history screen";
  }
}

}  // namespace
}  // namespace orrivel
