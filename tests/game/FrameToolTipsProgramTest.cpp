// The text frame's tool tips in the running game: the pointer rests on a
// bar button, and later on the history screen's close button, and after
// the player's hint delay the button's tip (its box and its text) is drawn
// on the screen over the bar and over the history screen, not under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "StoryGame.h"
#include "elg/PngFile.h"
#include "natives/GameControlHost.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

// MAIN opens the text frame on its own canvases and plays a page of one
// line, which then waits for a click.
constexpr const char* kFramePageGame = R"(
vars
  int result = 0
scene MAIN
  native !NativeCreateTgsFrame @frameArgs $result
  native !NativeRunTgsScript @storyArgs $result
  ret
data
frameArgs: word 0 0 0
storyArgs: word 0 @storyName
storyName: string "T"
)";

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
  // The tip of the snapshot inside the region; fails the case when the
  // snapshot cannot be read.
  TipSeen TipIn(const std::string& shot, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    tools::PngPicture picture;
    std::string error;
    EXPECT_TRUE(tools::ReadPng((folder_ / (shot + ".png")).string(), &picture, &error)) << error;
    return FindTip(picture, left, top, right, bottom);
  }
};

// Bar button 3 (save) stands at (690, 690), 24 x 24; the pointer rests
// on it from frame 100. A third of a second later no tip shows yet; after
// the hint delay (750 ms, the player's default) its tip is drawn over the
// bar, pushed up to stay on the screen. Button 7 then opens the text
// history; the pointer rests on its close button (1014, 38, 48 x 28) and
// its tip is drawn over the history screen below the pointer.
TEST_F(FrameToolTipsProgramTest, TheBarsAndTheHistorysTipsShowOverTheirScreensAfterTheDelay) {
  WriteStory("module T\n[message 0]Hello[page]\n");
  struct GameFolder {
    std::function<void(const std::string&, const std::vector<uint8_t>&)> write;
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) { write(name, bytes); }
  } folder{[this](const std::string& name, const std::vector<uint8_t>& bytes) { Write(name, bytes); }};
  test::WriteHistoryPictures(folder);
  WriteScripts(kFramePageGame);
  const std::string input =
      "100 move 702 702\n"
      "120 snapshot bar-early\n"
      "170 snapshot bar-tip\n"
      "172 move 822 702\n"
      "174 click 822 702\n"
      "240 move 1038 52\n"
      "320 snapshot history-tip\n"
      "322 quit\n";
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  testing::ProgramObjects program;
  GameApplication app;
  RunInput(app, run, [] {});

  const TipSeen early = TipIn("bar-early", 600, 600, 1280, 720);
  EXPECT_EQ(early.borderPixels, 0u) << "no tip before the delay";

  const TipSeen bar = TipIn("bar-tip", 600, 600, 1280, 720);
  EXPECT_GT(bar.borderPixels, 40u) << "the bar button's tip box is on the screen, nothing over it";
  EXPECT_EQ(bar.left, 702u) << "at the pointer";
  EXPECT_GE(bar.bottom, 716u) << "pushed up to the screen's bottom edge";
  EXPECT_GT(bar.textPixels, 20u) << "its text is drawn in it";

  const TipSeen history = TipIn("history-tip", 900, 40, 1280, 160);
  EXPECT_GT(history.borderPixels, 40u) << "the close button's tip box is over the history screen";
  EXPECT_GT(history.top, 52u) << "below the pointer";
  EXPECT_LT(history.top, 90u) << "below the pointer";
  EXPECT_GT(history.textPixels, 20u) << "its text is drawn in it";
}

}  // namespace
}  // namespace orrivel
