// The text frame's page lines in the running game: a page that opens with
// "「" hangs its wrapped lines under the character after the mark in the
// message window; and the history screen stacks the pages as it draws them,
// each after the lines the one before it takes there, so a long page's
// last line never runs into the next page's speaker name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "SnapshotGolden.h"
#include "StoryGame.h"
#include "elg/PngFile.h"

namespace orrivel {
namespace {

// Eighty characters take two lines in the message window and four in the
// history's narrower list; the spoken page after it wraps in both.
const std::string kTenKana = "あいうえおかきくけこ";
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}
const std::string kStory = "module T\n" + Repeated(kTenKana, 8) + "[page][name \"わたし\" _]「" +
                           Repeated(kTenKana, 6) + "」[page]\n";

// Clicks finish the first page's reveal and turn to the second, then
// finish its reveal; the history's key opens the screen.
constexpr const char* kInput =
    "30 click 640 300\n"
    "40 click 640 300\n"
    "50 click 640 300\n"
    "60 snapshot quoted-page\n"
    "62 key insert\n"
    "100 snapshot history\n"
    "102 quit\n";

// The rows of the snapshot's region that hold text (a pixel bright in all
// three channels), as bands of consecutive rows: top and bottom (past).
struct Band {
  uint32_t top, bottom, left;
};
std::vector<Band> TextBands(const tools::PngPicture& picture, uint32_t left, uint32_t top, uint32_t right,
                            uint32_t bottom) {
  std::vector<Band> bands;
  for (uint32_t y = top; y < bottom; ++y) {
    uint32_t first = UINT32_MAX;
    for (uint32_t x = left; x < right && first == UINT32_MAX; ++x) {
      const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
      if (std::min({p[0], p[1], p[2]}) > 0xC0) first = x;
    }
    if (first == UINT32_MAX) continue;
    if (!bands.empty() && bands.back().bottom == y) {
      bands.back().bottom = y + 1;
      bands.back().left = std::min(bands.back().left, first);
    } else {
      bands.push_back({y, y + 1, first});
    }
  }
  return bands;
}

class FramePageLinesProgramTest : public testing::StoryGameTest {
 protected:
  void Play() {
    WriteFrameSizedSettings();
    WriteStory(kStory);
    WriteHistoryPictures();
    WriteScripts(testing::kStoryOnItsOwnCanvas);
    testing::ProgramObjects program;
    GameApplication app;
    PlayInput(app, kInput);
  }
  tools::PngPicture Shot(const std::string& name) {
    tools::PngPicture picture;
    std::string error;
    EXPECT_TRUE(tools::ReadPng((folder_ / (name + ".png")).string(), &picture, &error)) << error;
    return picture;
  }
};

TEST_F(FramePageLinesProgramTest, QuotedPagesHangAndHistoryPagesStackAsDrawn) {
  ASSERT_NO_FATAL_FAILURE(Play());

  // The message window: the spoken page's second line starts under the
  // character after "「" (whose ink stands in the right of its cell), not
  // under the mark.
  const tools::PngPicture page = Shot("quoted-page");
  ASSERT_EQ(page.width, 1280u);
  const std::vector<Band> lines = TextBands(page, 0, 520, 1280, 688);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_GT(lines[1].left, lines[0].left) << "the wrapped line hangs under the second character";
  test::ExpectSnapshotPart(folder_ / "quoted-page.png", {0, 520, 360, 688}, "quoted_page_hangs");

  // The history: the long page's four lines, the speaker's name and the
  // spoken page's three lines, each band of text apart from the next (a
  // line drawn over the name would merge two into one tall band).
  const tools::PngPicture history = Shot("history");
  const std::vector<Band> rows = TextBands(history, 232 + 40, 50, 990, 686);
  EXPECT_EQ(rows.size(), 8u);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_LE(rows[i].bottom - rows[i].top, 30u) << "band " << i;
  test::ExpectSnapshotPart(folder_ / "history.png", {232, 50, 640, 400}, "history_pages_stack");
}

}  // namespace
}  // namespace orrivel
