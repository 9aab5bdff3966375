// The outline font: configuration, metrics from the IPA font, the glyph
// rasteriser over the font service and the turned geometry.
#include "text/OutlineFont.h"

#include <gtest/gtest.h>

#include "text/FontTestSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/MathTables.h"
#include "platform/TextCodec.h"
#include "platform/font/FontFace.h"
#include "raster/BlendTables.h"
#include "text/FontSettings.h"
#include "text/GlyphFilters.h"
#include "text/GlyphKey.h"
#include <functional>

namespace orrivel {
namespace {

using OutlineFontTest = FontTest;

// What the platform reports for the IPA Gothic face that stands in for
// "ＭＳ ゴシック"; a change here moves every line of text.
TEST_F(OutlineFontTest, MetricsOfTheGothicFaceArePinned) {
  // Each row is a requested height followed by the metrics the face must report for it. The
  // expected m.height is ascent plus descent, so at 16 it is 14 + 3 = 17. In every row the advance
  // of the two-character text equals maxWidth plus averageWidth, for example 16 + 8 = 24.
  const struct {
    int32_t height, ascent, descent, internalLeading, averageWidth, maxWidth, outlineAscent, advanceOfAandA;
  } cases[] = {
      {16, 14, 3, 1, 8, 16, 14, 24},
      {24, 21, 5, 2, 12, 24, 21, 36},
      {32, 28, 6, 2, 16, 32, 28, 48},
  };
  for (const auto& c : cases) {
    // Labels any failure with the height of its row, since the same checks run once for each row.
    SCOPED_TRACE(c.height);
    auto font = Gothic(c.height);
    const platform::TextMetrics& m = font->Face()->Metrics();
    platform::OutlineMetrics o;
    ASSERT_TRUE(font->Face()->GetOutlineMetrics(&o));
    EXPECT_EQ(m.ascent, c.ascent);
    EXPECT_EQ(m.descent, c.descent);
    EXPECT_EQ(m.height, c.ascent + c.descent);
    EXPECT_EQ(m.internalLeading, c.internalLeading);
    EXPECT_EQ(m.averageCharWidth, c.averageWidth);
    EXPECT_EQ(m.maxCharWidth, c.maxWidth);
    EXPECT_EQ(o.ascent, c.outlineAscent);
    EXPECT_EQ(font->Ascent(), c.outlineAscent) << "internal leading is positive: the outline ascent";
    EXPECT_EQ(font->Face()->MeasureText(Sjis("あA")).width, c.advanceOfAandA);
  }
}

TEST_F(OutlineFontTest, ConstructionTakesTheDefaults) {
  // The word's upper half is nonzero, so a capacity of 5 shows that only the low 16 bits are
  // taken: 0x10005 & 0xFFFF = 5.
  SetGlyphCacheCapacityWord(0x10005);
  OutlineFont font;
  EXPECT_EQ(font.GetKind(), kFontKindOutline);
  EXPECT_EQ(font.Cache().Capacity(), 5u) << "the low 16 bits of the capacity word";
  EXPECT_FALSE(font.HasFont());
  EXPECT_EQ(font.Logical().height, -16);
  EXPECT_EQ(font.Logical().weight, 400);
  EXPECT_EQ(font.Logical().charSet, 128);
  EXPECT_EQ(font.Logical().quality, 3);
  EXPECT_EQ(font.antialias, 2);
  EXPECT_EQ(font.EdgeStrength(), 1024);
  EXPECT_EQ(font.EdgeWidth(), 2);
  EXPECT_EQ(font.EdgeWeightValue(), 1872);
  EXPECT_EQ(font.GradientTop(), 0xFFFFFFu);
  EXPECT_EQ(font.GradientBottom(), 0u);
  EXPECT_FALSE(font.GradientEnabled());
}

// Setters: which re-make the font and which flush the cache (height, bold
// and italic are part of the glyph key; face, angle, antialias and edge
// are not).
TEST_F(OutlineFontTest, SettersRemakeTheFontAndFlushTheCacheAsTheKeyNeeds) {
  // set returns the setter's result code; remade expects a different face object afterwards, and
  // flushed expects the glyph cache to be emptied.
  struct Case {
    const char* name;
    std::function<int(OutlineFont&)> set;
    bool remade;
    bool flushed;
  };
  const std::string mincho = Sjis("ＭＳ 明朝");
  // Setters that return nothing are wrapped to return 0. The case "same height, other sign"
  // expects -16 to count as the same height as 16.
  const Case cases[] = {
      {"same height", [](OutlineFont& f) { return f.SetHeight(16); }, false, false},
      {"same height, other sign", [](OutlineFont& f) { return f.SetHeight(-16); }, false, false},
      {"new height", [](OutlineFont& f) { return f.SetHeight(24); }, true, false},
      {"same face", [](OutlineFont& f) { return f.SetFaceName(f.Logical().faceName); }, false, false},
      {"new face", [&](OutlineFont& f) { return f.SetFaceName(mincho.c_str()); }, true, true},
      {"same style", [](OutlineFont& f) { return f.SetBoldItalic(0, 0); }, false, false},
      {"italic", [](OutlineFont& f) { return f.SetBoldItalic(0, 1); }, true, false},
      {"same angle", [](OutlineFont& f) { return f.SetAngle(0); }, false, false},
      {"new angle", [](OutlineFont& f) { return f.SetAngle(2700); }, true, true},
      {"same antialias", [](OutlineFont& f) { f.SetAntialias(2); return 0; }, false, false},
      {"new antialias", [](OutlineFont& f) { f.SetAntialias(1); return 0; }, false, true},
      {"same edge", [](OutlineFont& f) { f.SetEdge(1024, 2); return 0; }, false, false},
      {"new edge", [](OutlineFont& f) { f.SetEdge(1024, 3); return 0; }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh font for each case, so no setting or cached glyph carries over from an earlier case.
    auto font = Gothic(16);
    // Leaves exactly one glyph in the cache, so a count of 1 afterwards means the cache was kept
    // and 0 means it was flushed.
    ASSERT_NE(font->RenderGlyph('A', 16, false, false, false, false), nullptr);
    // Only the pointer is kept, to tell afterwards whether the setter replaced the face.
    const platform::FontFace* before = font->Face();
    EXPECT_EQ(c.set(*font), 0);
    EXPECT_EQ(font->Face() != before, c.remade);
    EXPECT_EQ(font->Cache().Count(), c.flushed ? 0u : 1u);
  }
}

TEST_F(OutlineFontTest, ABoldFontOwnsACompanionOfNormalWeight) {
  auto font = Gothic(16);
  EXPECT_FALSE(font->HasCompanion());
  // Bold raises the weight to 700 and creates the companion; returning to normal weight removes it
  // again.
  EXPECT_EQ(font->SetBoldItalic(1, 0), 0);
  EXPECT_TRUE(font->HasCompanion());
  EXPECT_EQ(font->Logical().weight, 700);
  EXPECT_EQ(font->SetBoldItalic(0, 0), 0);
  EXPECT_FALSE(font->HasCompanion());
}

TEST_F(OutlineFontTest, TheGradientFollowsTheHeight) {
  auto font = Gothic(16);
  EXPECT_EQ(font->SetGradient(1, 0xFF0000, 0x0000FF, 1), 0);
  // The ramp has one entry per row of the height, so 16 entries at height 16.
  EXPECT_EQ(font->Gradient().count, 16u);
  // Changing the height rebuilds the ramp at 24 entries with the same end colours. The first
  // word's low 24 bits hold the start colour.
  EXPECT_EQ(font->SetHeight(24), 0);
  ASSERT_EQ(font->Gradient().count, 24u);
  EXPECT_EQ(font->Gradient().from, 0xFF0000u);
  EXPECT_EQ(font->Gradient().to, 0x0000FFu);
  EXPECT_EQ(font->Gradient().Words()[0] & 0xFFFFFF, 0xFF0000u);
  // SetFont rebuilds the ramp as well, here to 32 entries.
  EXPECT_EQ(font->SetFont(32, 0, 0, nullptr), 0);
  EXPECT_EQ(font->Gradient().count, 32u);
  // A ramp of one row cannot be built: the gradient switches off.
  EXPECT_EQ(font->SetGradient(1, 0xFF0000, 0x0000FF, 1), 0) << "32 rows are built already";
  EXPECT_EQ(font->SetHeight(1), 0);
  EXPECT_FALSE(font->GradientEnabled());
}

TEST_F(OutlineFontTest, BaselineOffsetsTurnWithTheAngle) {
  auto font = Gothic(16);
  // At height 16 the ascent is 14. Upright, the baseline lies 14 down; at 2700 it lies 14 to the
  // left, and at 900 it lies 14 to the right.
  EXPECT_EQ(font->BaselineOffset(), (Point{0, 14}));
  EXPECT_EQ(font->SetAngle(2700), 0);
  EXPECT_EQ(font->BaselineOffset(), (Point{-14, 0}));
  EXPECT_EQ(font->SetAngle(900), 0);
  EXPECT_EQ(font->BaselineOffset(), (Point{14, 0}));
  // Without the cosine table every angle falls back to the upright form.
  SetMathTables(nullptr);
  EXPECT_EQ(font->SetAngle(2700), 0);
  EXPECT_EQ(font->BaselineOffset(), (Point{0, 14}));
  Rect r;
  // Without the table the box is the unturned one: from (1, 2), adding width 30 and height 16
  // gives right 31 and bottom 18.
  EXPECT_EQ(*font->GetRotatedBounds(&r, 1, 2, 30, 16), (Rect{1, 2, 31, 18}));
}

// Rotated geometry agrees with where glyphs land: at 2700 the text runs
// down with its glyphs left of the pen, the next line lies further left,
// and the rotated box of a measured text holds every glyph drawn from it.
TEST_F(OutlineFontTest, EveryTurnedGlyphLiesInsideTheRotatedBounds) {
  // A Latin letter, kana, punctuation, a letter with a descender and a kanji, each tried on both
  // faces and at every angle.
  const char* texts[] = {"A", "あ", "ー", "、", "g", "表"};
  for (const char* face : {"ＭＳ ゴシック", "@ＭＳ ゴシック"}) {
    for (int32_t angle : {0, 900, 2700}) {
      SCOPED_TRACE(std::string(face) + " at " + std::to_string(angle));
      auto font = Gothic(32, face);
      ASSERT_EQ(font->SetAngle(angle), 0);
      for (const char* text : texts) {
        const std::string sjis = Sjis(text);
        Size size;
        ASSERT_EQ(font->MeasureText(sjis.c_str(), &size, nullptr, nullptr, false, nullptr), 1);
        Rect box;
        font->GetRotatedBounds(&box, 0, 0, size.width, size.height);
        // A two-byte text is packed with its first byte high, so bytes 0x82 and 0xA0 give 0x82A0.
        // Casting each byte through uint8_t keeps bytes above 0x7F from sign-extending into the
        // code.
        const uint16_t code = sjis.size() == 2 ? uint16_t(uint8_t(sjis[0]) << 8 | uint8_t(sjis[1])) : uint8_t(sjis[0]);
        Glyph* g = font->RenderGlyph(code, 32, false, false, false, false);
        ASSERT_NE(g, nullptr);
        ASSERT_FALSE(g->IsBlank());
        // The glyph's whole map, from its origin to origin plus size, must lie inside the rotated
        // box of the text's measure.
        EXPECT_GE(g->originX, box.left) << text;
        EXPECT_GE(g->originY, box.top) << text;
        EXPECT_LE(g->originX + g->width, box.right) << text;
        EXPECT_LE(g->originY + g->height, box.bottom) << text;
        if (angle == 2700) {
          // At 2700 the pen moves only downwards, by the unturned measured width.
          EXPECT_EQ(g->advanceX, 0);
          EXPECT_EQ(g->advanceY, size.width);
        }
      }
    }
  }
}

TEST_F(OutlineFontTest, LineStepShadowAndGradientFollowTheGlyphs) {
  auto font = Gothic(16);
  // The line step is the height plus the spacing: 16 + 4 = 20.
  font->lineSpacing = 4;
  EXPECT_EQ(font->LineStep(), (Point{0, 20}));
  // Upright, an offset passes through unchanged.
  EXPECT_EQ(font->TurnOffset(2, 3), (Point{2, 3}));
  EXPECT_EQ(font->GradientDirection(), 0);
  // Upright, the entry is taken from y alone, so (-5, 3) gives 3.
  EXPECT_EQ(font->GradientEntry(-5, 3), 3);
  ASSERT_EQ(font->SetAngle(2700), 0);
  EXPECT_EQ(font->LineStep(), (Point{-20, 0})) << "the next column lies to the left";
  // At 2700 an offset (x, y) turns to (-y, x): (0, 3) gives (-3, 0) and (3, 0) gives (0, 3).
  EXPECT_EQ(font->TurnOffset(0, 3), (Point{-3, 0}));
  EXPECT_EQ(font->TurnOffset(3, 0), (Point{0, 3}));
  EXPECT_EQ(font->GradientDirection(), 1);
  // The column's top edge is the pen: entries grow leftwards and stay inside
  // the ramp over the glyph's whole width.
  EXPECT_EQ(font->GradientEntry(-1, 9), 0);
  EXPECT_EQ(font->GradientEntry(-16, 0), 15);
  Glyph* g = font->RenderGlyph(0x82A0, 16, false, false, false, false);
  ASSERT_NE(g, nullptr);
  EXPECT_GE(font->GradientEntry(g->originX + g->width - 1, 0), 0);
  EXPECT_LT(font->GradientEntry(g->originX, 0), 16);
  ASSERT_EQ(font->SetAngle(450), 0);
  // Any angle other than 0 and 2700 gives -1 here.
  EXPECT_EQ(font->GradientDirection(), -1);
}

TEST_F(OutlineFontTest, CoverageLevelsMatchTheAntialiasLevel) {
  const struct {
    uint8_t level;
    int step;
  } cases[] = {{0, 255}, {1, 16}, {2, 4}};
  for (bool forceOversampling : {false, true}) {
    // Runs every level twice, the second time with the oversampling path forced, and expects the
    // same result from both paths.
    platform::SetGrayGlyphsUnavailable(forceOversampling);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.level) + (forceOversampling ? " oversampled" : ""));
      auto font = Gothic(24);
      font->SetAntialias(c.level);
      Glyph* g = font->RenderGlyph(0x82A0, 24, false, false, false, false);
      ASSERT_NE(g, nullptr);
      // Rows are padded to a multiple of 4 bytes and are never narrower than the glyph.
      EXPECT_EQ(g->pitch % 4, 0);
      EXPECT_GE(g->pitch, g->width);
      EXPECT_NEAR(g->width, 20, 3);
      int top = 0, partial = 0;
      for (int y = 0; y < g->height; ++y) {
        for (int x = 0; x < g->width; ++x) {
          const int v = g->Row(y)[x];
          top = std::max(top, v);
          if (v != 255) {
            EXPECT_EQ(v % c.step, 0) << v;
          }
          if (v != 0 && v != 255) ++partial;
        }
      }
      EXPECT_EQ(top, 255);
      // Partly covered pixels must appear exactly when antialiasing is on.
      EXPECT_EQ(partial > 0, c.level != 0);
    }
  }
}

// The coverage a glyph lays down, summed over its map.
int64_t Ink(const Glyph& glyph) {
  // Sums only the first width bytes of each row, so the row padding up to pitch is not counted.
  int64_t sum = 0;
  for (int32_t y = 0; y < glyph.height; ++y)
    for (int32_t x = 0; x < glyph.width; ++x) sum += glyph.Row(y)[x];
  return sum;
}

// A bold glyph is the bold face's glyph: as it stands with native bold,
// smeared sideways on top of that without it. Its advance is the normal
// weight's, widened.
TEST_F(OutlineFontTest, BoldGlyphsAreTheBoldFacesSmearedAndAdvanceByAFiftiethAndOne) {
  // The widened advance is w + w / 50 + 1: 16 + 0 + 1 = 17 at height 16, and 100 + 2 + 1 = 103 at
  // height 100.
  for (int32_t h : {16, 100}) {
    SCOPED_TRACE(h);
    auto normal = Gothic(h);
    const Glyph* n = normal->RenderGlyph(0x82A0, h, false, false, false, false);
    ASSERT_TRUE(n);
    // A global switch. It is on only while the native-bold font is built, and off again before the
    // font that must smear.
    SetNativeBold(true);
    auto native = Gothic(h);
    ASSERT_EQ(native->SetBoldItalic(1, 0), 0);
    const Glyph* face = native->RenderGlyph(0x82A0, h, false, true, false, false);
    SetNativeBold(false);
    auto bold = Gothic(h);
    ASSERT_EQ(bold->SetBoldItalic(1, 0), 0);
    const Glyph* b = bold->RenderGlyph(0x82A0, h, false, true, false, false);
    ASSERT_TRUE(face && b);
    const int32_t w = n->advanceX;
    EXPECT_EQ(w, h);
    EXPECT_EQ(b->advanceX, w + w / 50 + 1);
    EXPECT_EQ(face->advanceX, b->advanceX);
    EXPECT_GT(Ink(*face), Ink(*n)) << "the bold face is heavier than the normal one";
    // The bold glyph is exactly the bold face's map smeared.
    Glyph expected;
    expected.originX = face->originX;
    expected.width = face->width;
    expected.height = face->height;
    expected.pitch = face->pitch;
    // The size is computed in size_t so that pitch times height is not multiplied in int.
    expected.map = std::make_unique<uint8_t[]>(size_t(face->pitch) * size_t(face->height));
    std::memcpy(expected.map.get(), face->map.get(), size_t(face->pitch) * size_t(face->height));
    SmearCoverageMap(&expected, BoldSmearWidth(h));
    ASSERT_EQ(b->width, expected.width) << "the smear widens the bold face's map";
    ASSERT_EQ(b->height, expected.height);
    EXPECT_EQ(b->originX, expected.originX);
    // Compares only the first width bytes of each row, since the padding beyond them is not part
    // of the glyph.
    for (int32_t y = 0; y < b->height; ++y)
      EXPECT_EQ(std::memcmp(b->Row(y), expected.Row(y), size_t(b->width)), 0) << "row " << y;
  }
}

}  // namespace
}  // namespace orrivel
