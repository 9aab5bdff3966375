// Pictures the program makes itself and lays over the page by their alpha,
// in the running game, in both thread modes: a bar button's tool tip shows
// the page through its clear corners, darkens it by half under its shadow
// and lets it through its fill faintly; the quick save's notice shows its
// letters alone, the page around them as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "SnapshotGolden.h"
#include "StoryGame.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"
#include "natives/GameControlHost.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "platform/TextCodec.h"

namespace orrivel {
namespace {

// MAIN opens the text frame on its own canvases, brings the quick save's
// notice over its page (native 5 of the system commands, the short
// notice's time) and plays the story. The notice's text is put in as the
// game's CP932.
std::string PlaysTheStoryUnderANotice() {
  return R"(
vars
  int result = 0
scene MAIN
  native !NativeCreateTgsFrame @frameArgs $result
  native !NativeSystemCommand @noticeArgs $result
  native !NativeRunTgsScript @storyArgs $result
  ret
data
frameArgs: word 0 0 0
noticeArgs: word 5 @noticeText 100
noticeText: string ")" +
         platform::Utf8ToCp932Lossy("クイックセーブを実行しました") + R"("
storyArgs: word 0 @storyName
storyName: string "T"
)";
}

// The pointer stands on the bar, past its buttons (which shows the bar),
// while the notice rises after its 100 ms delay, stays 1.2 s and sinks for
// 0.4 s. The bar's buttons stand from (600, 690), 24 x 24 and 30 apart;
// the pointer then rests on button 6 (auto play, at 780) until its tip
// shows (the player's hint delay, 750 ms; none yet a third of a second
// in).
constexpr const char* kInput =
    "5 move 1000 702\n"
    "40 snapshot notice\n"
    "100 move 786 702\n"
    "120 snapshot page\n"
    "170 snapshot tip\n"
    "172 quit\n";

class TranslucentPicturesProgramTest : public testing::StoryGameTest {
 protected:
  void Play(bool threadMode) {
    shots_.clear();
    WriteSettings(5, 2, [threadMode](AppSettings& settings) {
      settings.system[0] = uint8_t(1280 & 0xFF);
      settings.system[1] = uint8_t(1280 >> 8);
      settings.system[2] = uint8_t(720 & 0xFF);
      settings.system[3] = uint8_t(720 >> 8);
      settings.user[0] = threadMode ? 1 : 0;
    });
    WriteStory("module T\n[message 0]Hello[page][message 1]World[page][message 2]Again[page]\n");
    WriteScripts(PlaysTheStoryUnderANotice().c_str());
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(kInput, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    testing::ProgramObjects program;
    GameApplication app;
    RunInput(app, run, [] {});
    EXPECT_EQ(app.threadMode, threadMode);
    EXPECT_EQ(run.FailedSnapshots(), std::vector<std::string>{});
  }

  // The pixel at (x, y) of a snapshot as 0xRRGGBB; each snapshot read once.
  uint32_t Shown(const std::string& shot, int32_t x, int32_t y) {
    tools::PngPicture& p = Shot(shot);
    if (x < 0 || y < 0 || uint32_t(x) >= p.width || uint32_t(y) >= p.height) return 0xFFFFFFFF;
    const size_t at = (size_t(y) * p.width + size_t(x)) * 4;
    return uint32_t(p.pixels[at + 2]) << 16 | uint32_t(p.pixels[at + 1]) << 8 | p.pixels[at];
  }
  tools::PngPicture& Shot(const std::string& shot) {
    tools::PngPicture& p = shots_[shot];
    if (p.width == 0) {
      std::string error;
      EXPECT_TRUE(tools::ReadPng(Path(shot).string(), &p, &error)) << error;
    }
    return p;
  }
  std::filesystem::path Path(const std::string& shot) const { return folder_ / (shot + ".png"); }

  std::map<std::string, tools::PngPicture> shots_;
};

// Each channel of `over` laid on `under` at the given alpha, as a blend
// rounds it (within one step).
bool BlendedWithin(uint32_t seen, uint32_t over, uint32_t under, uint32_t alpha, int32_t slack) {
  for (int shift : {16, 8, 0}) {
    const int32_t o = int32_t(over >> shift & 0xFF), u = int32_t(under >> shift & 0xFF);
    const int32_t want = (o * int32_t(alpha) + u * int32_t(255 - alpha)) / 255;
    if (std::abs(int32_t(seen >> shift & 0xFF) - want) > slack) return false;
  }
  return true;
}

struct Box {
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

// The tip's border: the pixels of its border colour exactly, in the bar's
// part of the screen.
Box FindBorder(const std::function<uint32_t(int32_t, int32_t)>& shown) {
  Box box;
  const uint32_t border = GameControlHost::kTipBorder & 0xFFFFFF;
  for (int32_t y = 600; y < 720; ++y)
    for (int32_t x = 600; x < 1280; ++x) {
      if (shown(x, y) != border) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  return box;
}

TEST_F(TranslucentPicturesProgramTest, TheTipAndTheNoticeLieOverThePageByTheirAlpha) {
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    ASSERT_NO_FATAL_FAILURE(Play(threadMode));

    // The tip: its border box, then one column and one row of shadow to the
    // right and below, offset by a pixel; the two corners that shadow
    // leaves out are clear.
    const Box tip = FindBorder([this](int32_t x, int32_t y) { return Shown("tip", x, y); });
    ASSERT_GE(tip.right, 0) << "the tip shows";
    ASSERT_GT(tip.right - tip.left, 10);
    ASSERT_GT(tip.bottom - tip.top, 10);
    auto page = [this](int32_t x, int32_t y) { return Shown("page", x, y); };
    auto seen = [this](int32_t x, int32_t y) { return Shown("tip", x, y); };
    const int32_t shadowX = tip.right + 1, shadowY = tip.bottom + 1;
    EXPECT_EQ(seen(shadowX, tip.top), page(shadowX, tip.top)) << "the top right corner shows the page";
    EXPECT_EQ(seen(tip.left, shadowY), page(tip.left, shadowY)) << "the bottom left corner shows the page";
    for (const auto& [x, y] : {std::pair{shadowX, tip.top + 1}, std::pair{shadowX, (tip.top + tip.bottom) / 2},
                               std::pair{(tip.left + tip.right) / 2, shadowY}, std::pair{shadowX, shadowY}}) {
      SCOPED_TRACE(::testing::Message() << "shadow at " << x << "," << y);
      EXPECT_TRUE(BlendedWithin(seen(x, y), 0, page(x, y), 0x80, 1))
          << std::hex << seen(x, y) << " over " << page(x, y);
      EXPECT_NE(seen(x, y), 0u) << "not solid black";
    }
    // The fill beside the text's margin: the tip's colour at 0xD0 over the
    // page.
    for (const auto& [x, y] : {std::pair{tip.left + 1, tip.top + 1}, std::pair{tip.right - 1, tip.bottom - 1}}) {
      SCOPED_TRACE(::testing::Message() << "fill at " << x << "," << y);
      EXPECT_TRUE(BlendedWithin(seen(x, y), GameControlHost::kTipFill & 0xFFFFFF, page(x, y), 0xD0, 1))
          << std::hex << seen(x, y) << " over " << page(x, y);
    }
    test::ExpectSnapshotPart(Path("tip"),
                             test::Crop{uint32_t(tip.left - 4), uint32_t(tip.top - 4), uint32_t(shadowX + 5),
                                        std::min(720u, uint32_t(shadowY + 5))},
                             "translucent_tool_tip");

    // The notice at (12, 689): wherever no letter stands the page shows as
    // it was; the letters themselves are drawn.
    size_t unchanged = 0, changed = 0, light = 0, black = 0;
    const int32_t noticeRight = 12 + 20 * 14, noticeBottom = 689 + 22;
    for (int32_t y = 689; y < noticeBottom; ++y)
      for (int32_t x = 12; x < noticeRight; ++x) {
        const uint32_t now = Shown("notice", x, y), before = Shown("page", x, y);
        if (now == before) ++unchanged;
        else ++changed;
        const uint32_t sum = (now >> 16 & 0xFF) + (now >> 8 & 0xFF) + (now & 0xFF);
        if (sum > 3 * 0xC0) ++light;
        if (now == 0) ++black;
      }
    EXPECT_EQ(black, 0u) << "no black box behind the notice's letters";
    EXPECT_GT(light, 60u) << "the notice's letters show";
    EXPECT_GT(unchanged, 2 * changed) << "the page shows around the letters";
    test::ExpectSnapshotPart(Path("notice"), test::Crop{0, 680, uint32_t(noticeRight + 8), 720},
                             "translucent_notice");
  }
}

}  // namespace
}  // namespace orrivel
