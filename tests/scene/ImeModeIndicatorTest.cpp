// The input-method mode label: the label table, redrawing only on a change
// (or a forced one), the size for four full-width characters, and where
// the sprite stands with and without right alignment.
#include "scene/ImeModeIndicator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextEntryTestSupport.h"
#include "text/OutlineFont.h"

namespace orrivel {
namespace {

using Labels = std::vector<std::string>;

Labels AsStrings(const std::vector<const char*>& labels) { return Labels(labels.begin(), labels.end()); }

TEST(ImeModeLabelsTest, TheLabelTable) {
  using namespace ime_mode;
  struct Case {
    bool open;
    uint32_t conversion, sentence;
    Labels labels;
  };
  const Case cases[] = {
      {false, kNative | kFullShape | kRoman, kPhrasePredict, {"英数"}},
      {true, kNoConversion | kNative | kFullShape, 0, {"英数"}},
      {true, kNative | kFullShape | kRoman, kPhrasePredict, {"Ｒ", "全", "ひ", "連"}},
      {true, kNative | kKatakana | kFullShape, kPluralClause, {"全", "カ", "複"}},
      {true, 0, kSingleConvert, {"半", "英", "単"}},
      {true, kNative, kAutomatic, {"半", "ひ", "自"}},
      {true, kFullShape, kPhrasePredict | kPluralClause | kAutomatic, {"全", "英", "連"}},
      {true, kNative | kFullShape, kPluralClause | kSingleConvert, {"全", "ひ", "複"}},
      {true, kAssumedConversion, kAssumedSentence, {"全", "ひ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << " " << c.conversion << " " << c.sentence);
    EXPECT_EQ(AsStrings(ImeModeLabels(c.open, c.conversion, c.sentence)), c.labels);
  }
}

class ImeModeIndicatorTest : public test::TextEntryFixture {};

TEST_F(ImeModeIndicatorTest, DrawsWhatTheInputMethodSaysOnlyWhenItChanges) {
  ImeModeIndicator indicator;
  ASSERT_EQ(hook.Ime().SetOpen(false), 0);
  fakeIme.conversion = ime_mode::kNative | ime_mode::kFullShape | ime_mode::kRoman;
  fakeIme.sentence = ime_mode::kPhrasePredict;
  ASSERT_EQ(indicator.Create(&list, &hook.Ime(), &font, 100, 50, false, 7), 0);
  // Four full-width cells of the font's height (no outline on this font).
  EXPECT_EQ(indicator.GetWidth(), 40);
  EXPECT_EQ(indicator.GetHeight(), 10);
  EXPECT_FALSE(indicator.Sprite().IsVisible());
  EXPECT_EQ(AsStrings(indicator.ShownLabels()), (Labels{"英数"}));
  EXPECT_EQ(font.texts, (Labels{test::Sjis("英数")}));

  font.texts.clear();
  indicator.Draw();  // nothing changed
  EXPECT_TRUE(font.texts.empty());

  ASSERT_EQ(hook.Ime().SetOpen(true), 0);
  indicator.Draw();
  EXPECT_EQ(AsStrings(indicator.ShownLabels()), (Labels{"Ｒ", "全", "ひ", "連"}));
  EXPECT_EQ(font.texts, (Labels{test::Sjis("Ｒ"), test::Sjis("全"), test::Sjis("ひ"), test::Sjis("連")}));
  // Labels follow one another: each block starts where the previous ended.
  Surface& s = indicator.OwnSurface();
  for (int x : {0, 12, 24, 36}) EXPECT_EQ(test::Pixel32(s, x, 0) & 0xFFFFFF, 0xFFFFFFu) << x;
  EXPECT_EQ(test::Pixel32(s, 11, 0), 0u);

  font.texts.clear();
  fakeIme.sentence = 0;
  indicator.Draw();
  EXPECT_EQ(AsStrings(indicator.ShownLabels()), (Labels{"Ｒ", "全", "ひ"}));

  // New colours force a drawing; the font's own colours come back after.
  font.texts.clear();
  font.textRed = 1;
  indicator.SetColours(0x123456, -1);
  EXPECT_EQ(indicator.Colour(), 0x123456u);
  EXPECT_EQ(indicator.OutlineColour(), 0u);
  indicator.Draw();
  EXPECT_EQ(font.texts.size(), 3u);
  EXPECT_EQ(test::Pixel32(s, 0, 0) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(font.textRed, 1);

  // Shown and hidden only when told.
  indicator.SetVisible(true);
  EXPECT_TRUE(indicator.Sprite().IsVisible());
  indicator.Release();
  EXPECT_EQ(indicator.GetWidth(), 0);
  indicator.Draw();  // no context: nothing
}

// The labels stand over whatever lies beside the entry by their letters
// alone: around them, and in the cells no label takes, what lies under
// the indicator shows.
TEST_F(ImeModeIndicatorTest, OnlyTheLettersCoverWhatLiesUnderIt) {
  OutlineFont outline;
  ASSERT_EQ(outline.SetFont(16, 0, 0, test::Sjis("ＭＳ ゴシック").c_str()), 0);
  ImeModeIndicator indicator;
  ASSERT_EQ(hook.Ime().SetOpen(false), 0);
  ASSERT_EQ(indicator.Create(&list, &hook.Ime(), &outline, 0, 0, false, 7), 0);
  ASSERT_EQ(AsStrings(indicator.ShownLabels()), (Labels{"英数"}));
  const int32_t width = indicator.GetWidth(), height = indicator.GetHeight();
  constexpr uint32_t kUnder = 0x336699;
  Surface under;
  ASSERT_EQ(under.Create(width, height, 32, 0), 0);
  under.FillRect(0xFF000000u | kUnder, nullptr);
  auto& sprite = const_cast<ImageSprite&>(indicator.Sprite());
  sprite.SetVisible(1);
  ASSERT_EQ(sprite.DrawTo(&under), 0);
  int32_t light = 0, shown = 0, others = 0, coveredPastLabels = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = test::Pixel32(under, x, y) & 0xFFFFFF;
      if (p == kUnder) ++shown;
      else if ((p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0) ++light;
      else ++others;
      // Two labels fill two of the four cells at most.
      if (x >= width / 2 && p != kUnder) ++coveredPastLabels;
    }
  EXPECT_EQ(coveredPastLabels, 0) << "the cells past the labels hide nothing";
  EXPECT_GT(light, 20) << "the letters show";
  EXPECT_GT(shown, width * height / 2) << "what lies under them shows around them";
  EXPECT_LT(others, light * 2) << "only the letters' soft edges mix";
}

TEST_F(ImeModeIndicatorTest, ItStandsWhereItIsPut) {
  ImeModeIndicator indicator;
  EXPECT_EQ(indicator.Create(nullptr, &hook.Ime(), &font, 0, 0, false, 0), 1);
  EXPECT_EQ(indicator.Create(&list, nullptr, &font, 0, 0, false, 0), 1);
  EXPECT_EQ(indicator.Create(&list, &hook.Ime(), nullptr, 0, 0, false, 0), 1);

  ASSERT_EQ(indicator.Create(&list, &hook.Ime(), &font, 100, 50, true, 7), 0);
  EXPECT_EQ(indicator.Sprite().GetX(), 60);  // the right edge at x
  EXPECT_EQ(indicator.Sprite().GetY(), 50);
  indicator.SetPosition(200, 10);
  EXPECT_EQ(indicator.Sprite().GetX(), 160);
  fakeIme.conversion = ime_mode::kNative;
  indicator.Draw();  // a redraw keeps the right edge
  EXPECT_EQ(indicator.Sprite().GetX(), 160);
}

// Switching the alignment redraws at the next Draw even with the modes
// unchanged; only a right-aligned Draw or SetPosition moves the sprite.
TEST_F(ImeModeIndicatorTest, TheAlignmentTakesHoldAtTheNextDraw) {
  ImeModeIndicator indicator;
  ASSERT_EQ(indicator.Create(&list, &hook.Ime(), &font, 100, 50, false, 7), 0);
  indicator.Draw();
  struct Step {
    const char* name;
    int align;  // -1 leave, 0 left, 1 right
    bool draw;
    int32_t moveX;  // -1: no SetPosition
    int32_t x;
  };
  const Step steps[] = {
      {"left-aligned: x is the left edge", -1, false, -1, 100},
      {"switched on: nothing moves yet", 1, false, -1, 100},
      {"the next Draw puts the right edge at x", -1, true, -1, 60},
      {"switched off: a Draw leaves it", 0, true, -1, 60},
      {"SetPosition puts the left edge at x", -1, false, 200, 200},
      {"on again: SetPosition puts the right edge at x", 1, false, 300, 260},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.align >= 0) indicator.SetRightAligned(step.align == 1);
    if (step.draw) indicator.Draw();
    if (step.moveX >= 0) indicator.SetPosition(step.moveX, 50);
    EXPECT_EQ(indicator.Sprite().GetX(), step.x);
    if (step.align >= 0) {
      EXPECT_EQ(indicator.IsRightAligned(), step.align == 1);
    }
  }
}

}  // namespace
}  // namespace orrivel
