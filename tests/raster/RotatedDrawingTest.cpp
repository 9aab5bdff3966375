/*
 * Tests rotated, scaled placement of an 8x8 source onto a 40x40 destination, through the engine's
 * own path and again after a pixel-operation library is bound. Each source pixel is opaque and
 * stores its row in the second byte and its column in the low byte, so any destination pixel names
 * the texel that landed there. Every other destination pixel holds a marker value, so untouched
 * pixels can be told apart. SetUp installs fixture-owned math tables and TearDown restores the
 * previous ones and unbinds the library. Tests that loop over both paths call Bind on the second
 * pass, and the library then stays bound for the rest of that test.
 */
#include "raster/RotatedDrawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/MathTables.h"
#include "raster/BlendTables.h"
#include "raster/PixelOpLibrary.h"
#include "raster/Surface.h"

namespace orrivel {
namespace {

// Source texels all carry alpha 0xFF and colours below 0x0808, so a copied texel never equals this
// marker.
constexpr uint32_t kUntouched = 0x00ABCDEFu;

// Reads the pixel as a 32-bit word, so it only fits 32-bit surfaces, with x and y inside the
// surface.
uint32_t& Pixel(Surface& s, int x, int y) {
  return reinterpret_cast<uint32_t*>(s.GetScanLine(y))[x];
}

class RotatedDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildBlendTables();
    ResetPixelOpEntries();
    // SetMathTables hands back the tables it replaces; they are kept so TearDown can put them
    // back. Refusals shows that drawing with no tables installed is refused with 1.
    previous = SetMathTables(&tables);
    ASSERT_EQ(source.Create(kN, kN, 32, 0), 0);
    for (int y = 0; y < kN; ++y)
      for (int x = 0; x < kN; ++x) Pixel(source, x, y) = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
    ResetDest();
  }
  void TearDown() override {
    // Unbinding before the library is destroyed keeps the current-library pointer from outliving
    // the object it points to.
    SetCurrentPixelOpLibrary(nullptr);
    library.reset();
    ResetPixelOpEntries();
    SetMathTables(previous);
  }
  void ResetDest() {
    // Recreated on every reset with a region, so each draw's dirty area can be checked alone.
    ASSERT_EQ(dest.Create(40, 40, 32, Surface::kWithRegion), 0);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) Pixel(dest, x, y) = kUntouched;
  }
  // A failed ASSERT here only leaves Bind, so the calling test goes on with whichever path is
  // still current.
  void Bind() {
    library = std::make_unique<PixelOpLibrary>("tvpgl.dll", nullptr, false);
    ASSERT_TRUE(library->HasModule()) << library->Error();
    SetCurrentPixelOpLibrary(library.get());
  }
  // Row-major, 1600 words, so two whole pictures can be compared with a single equality.
  std::vector<uint32_t> Picture() {
    std::vector<uint32_t> out;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) out.push_back(Pixel(dest, x, y));
    return out;
  }
  // Uses EXPECT rather than ASSERT because a function that returns a value cannot use ASSERT.
  // 65536 is a scale of 1.0 in 16.16, and by default anchor 4 places the picture at (10, 12).
  std::vector<uint32_t> Draw(int32_t angle, uint8_t anchor = 4) {
    ResetDest();
    EXPECT_EQ(DrawRotated(&dest, &source, anchor, 10, 12, angle, 65536, nullptr, nullptr), 0);
    return Picture();
  }

  // Side of the square source; the loops and the placement checks use it.
  static constexpr int kN = 8;
  MathTables tables;
  MathTables* previous = nullptr;
  Surface source, dest;
  std::unique_ptr<PixelOpLibrary> library;
};

// With anchor 0, angle 0 and scale 1.0, the source's top-left lands at (10, 12). The low byte of
// each drawn pixel is therefore its column minus 10.
TEST_F(RotatedDrawingTest, AngleZeroIsAPlainPlacementOnBothPaths) {
  for (bool withLibrary : {false, true}) {
    if (withLibrary) Bind();
    ResetDest();
    ASSERT_EQ(dest.DrawRotated(&source, 0, 10, 12, 0, 65536, nullptr, nullptr), 0);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 10 && x < 10 + kN && y >= 12 && y < 12 + kN;
        ASSERT_EQ(Pixel(dest, x, y) != kUntouched, inside) << x << "," << y;
        if (inside) {
          ASSERT_EQ(int(Pixel(dest, x, y) & 0xFF), x - 10);
        }
      }
    EXPECT_TRUE(dest.Changed());
    // The dirty region is exactly the 8x8 placement, as one rectangle.
    EXPECT_EQ(dest.Region()->Rects(), (std::vector<Rect>{{10, 12, 10 + kN, 12 + kN}}));
  }
}

// 512 units make a whole turn here: 512 draws the same as 0, -128 the same as 384, and 128 is a
// quarter turn.
TEST_F(RotatedDrawingTest, AnglesWrapAndQuarterTurnsAboutTheCentre) {
  for (bool withLibrary : {false, true}) {
    if (withLibrary) Bind();
    EXPECT_EQ(Draw(512), Draw(0));
    EXPECT_EQ(Draw(-128), Draw(384));
    EXPECT_NE(Draw(128), Draw(0));
    // Redrawn on its own because the order in which the two Draw calls above are evaluated is
    // unspecified, so the destination could still hold either picture.
    Draw(128);
    // A quarter turn about the centre keeps the square; the picture's first
    // row becomes its left column, read upwards.
    for (int j = 0; j < kN; ++j)
      for (int i = 0; i < kN; ++i) {
        const uint32_t p = Pixel(dest, 10 + i, 12 + j);
        ASSERT_NE(p, kUntouched);
        const int row = int(p >> 8 & 0xFF), col = int(p & 0xFF);
        EXPECT_EQ(row, i);
        if (withLibrary) {
          EXPECT_EQ(col, kN - 1 - j);  // exact at pixel centres
        } else {
          // Off the library path, one column lower is also accepted, because sampling can round
          // down by one when it does not hit pixel centres exactly.
          EXPECT_TRUE(col == kN - 1 - j || col == kN - 2 - j) << col << " at row " << j;
        }
      }
  }
}

// 32768 is a scale of 0.5. The 7x5 source rectangle placed at (2, 3) truncates to a 3x2 block
// covering x 2..4 and y 3..4.
TEST_F(RotatedDrawingTest, ScaleHalvesAndZeroDrawsNothing) {
  for (bool withLibrary : {false, true}) {
    if (withLibrary) Bind();
    ResetDest();
    const Rect odd{0, 0, 7, 5};
    ASSERT_EQ(DrawRotated(&dest, &source, 0, 2, 3, 0, 32768, &odd, nullptr), 0);
    int written = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (Pixel(dest, x, y) != kUntouched) {
          ++written;
          EXPECT_TRUE(x >= 2 && x < 5 && y >= 3 && y < 5) << x << "," << y;
        }
    EXPECT_EQ(written, 3 * 2);  // 7 x 5 halves to 3 x 2
    ResetDest();
    // A scale of 0 returns success and leaves every pixel as it was.
    ASSERT_EQ(DrawRotated(&dest, &source, 4, 20, 20, 77, 0, nullptr, nullptr), 0);
    EXPECT_EQ(Picture(), std::vector<uint32_t>(1600, kUntouched));
  }
}

// Column 3 and pixel (0, 0) are set to the same black, and the key is then taken from (0, 0), so
// all of column 3 is keyed. The blank holes at destination x = 13 show that keyed pixels were
// skipped even with the library bound.
TEST_F(RotatedDrawingTest, KeyedSourcesAlwaysTakeTheMapperAndLeaveHoles) {
  Bind();
  for (int y = 0; y < kN; ++y) Pixel(source, 3, y) = 0xFF000000u;
  Pixel(source, 0, 0) = 0xFF000000u;
  source.SetColorKeyAt(0, 0);
  ASSERT_EQ(DrawRotated(&dest, &source, 0, 10, 12, 0, 65536, nullptr, nullptr), 0);
  for (int y = 0; y < kN; ++y) EXPECT_EQ(Pixel(dest, 13, 12 + y), kUntouched);
  EXPECT_NE(Pixel(dest, 14, 12), kUntouched);
}

// Opacity 0 leaves the destination unchanged. At 255, destination (13, 14) takes source texel (3,
// 2) = 0x0203 while keeping the marker's alpha of 0.
TEST_F(RotatedDrawingTest, BlendedDrawAtAnOpacity) {
  for (bool withLibrary : {false, true}) {
    if (withLibrary) Bind();
    ResetDest();
    ASSERT_EQ(DrawRotatedAlt(&dest, &source, 0, 10, 12, 0, 65536, 0, nullptr, nullptr), 0);
    EXPECT_EQ(Picture(), std::vector<uint32_t>(1600, kUntouched));
    ASSERT_EQ(DrawRotatedAlt(&dest, &source, 0, 10, 12, 0, 65536, 255, nullptr, nullptr), 0);
    // Opaque texels replace the colour; the destination's alpha (0) stays.
    EXPECT_EQ(Pixel(dest, 13, 14), 0x00000203u);
    EXPECT_EQ(Pixel(dest, 9, 14), kUntouched);
  }
}

// Return codes as asserted: 1 for a null or empty surface or for missing math tables, 2 when
// either surface is not 32-bit, 3 for the anchor values 5 and 255. Because every call is refused,
// the destination ends untouched and unchanged.
TEST_F(RotatedDrawingTest, Refusals) {
  Surface empty, indexed;
  ASSERT_EQ(indexed.Create(4, 4, 8, 0), 0);
  EXPECT_EQ(DrawRotated(&dest, nullptr, 0, 0, 0, 0, 65536, nullptr, nullptr), 1);
  EXPECT_EQ(DrawRotated(&empty, &source, 0, 0, 0, 0, 65536, nullptr, nullptr), 1);
  EXPECT_EQ(DrawRotatedAlt(&dest, &empty, 0, 0, 0, 0, 65536, 9, nullptr, nullptr), 1);
  EXPECT_EQ(DrawRotated(&dest, &indexed, 0, 0, 0, 0, 65536, nullptr, nullptr), 2);
  EXPECT_EQ(DrawRotatedAlt(&indexed, &source, 0, 0, 0, 0, 65536, 9, nullptr, nullptr), 2);
  EXPECT_EQ(DrawRotated(&dest, &source, 5, 0, 0, 0, 65536, nullptr, nullptr), 3);
  EXPECT_EQ(DrawRotatedAlt(&dest, &source, 255, 0, 0, 0, 65536, 9, nullptr, nullptr), 3);
  EXPECT_EQ(indexed.DrawRotatedAlt(&source, 0, 0, 0, 0, 65536, 9, nullptr, nullptr), 2);
  SetMathTables(nullptr);
  EXPECT_EQ(DrawRotated(&dest, &source, 0, 0, 0, 0, 65536, nullptr, nullptr), 1);
  EXPECT_EQ(Picture(), std::vector<uint32_t>(1600, kUntouched));
  EXPECT_FALSE(dest.Changed());
}

// Extreme scales, placements and an angle below -512 only have to return success on both paths.
TEST_F(RotatedDrawingTest, HugeScalesStaySafe) {
  for (bool withLibrary : {false, true}) {
    if (withLibrary) Bind();
    ResetDest();
    ASSERT_EQ(DrawRotated(&dest, &source, 4, 20, 20, 37, INT32_MAX, nullptr, nullptr), 0);
    ASSERT_EQ(DrawRotatedAlt(&dest, &source, 4, INT32_MIN, INT32_MAX, -999, INT32_MAX, 200,
                             nullptr, nullptr), 0);
  }
}

// A script's source rectangle spans up to 2^32 on each side; under the
// largest scale its turned corners lie 2^47 away, beyond what 64-bit
// products of the 16.16 turn hold.
TEST_F(RotatedDrawingTest, EdgeRectanglesAtTheLargestScaleStaySafe) {
  // Each rectangle has one pair of edges inverted and spans the full 32-bit range in both axes.
  // The angles 64, 192, 320 and 448 are odd eighths of a turn, where the turned corners reach
  // furthest, and the negative scale is tried as well.
  const Rect rects[] = {{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX}};
  for (bool withLibrary : {false, true}) {
    if (withLibrary) Bind();
    for (const Rect& rect : rects)
      for (int32_t scale : {INT32_MAX, INT32_MIN})
        for (int32_t angle : {64, 192, 320, 448})
          for (uint8_t anchor : {0, 3}) {
            ResetDest();
            SCOPED_TRACE(testing::Message() << "angle " << angle << " scale " << scale << " anchor " << int(anchor));
            // Drawn, or refused as a quad the mapper cannot draw; never a
            // sum past 64 bits (the sanitizer build halts on one).
            const int drawn = DrawRotated(&dest, &source, anchor, 0, 0, angle, scale, &rect, nullptr);
            EXPECT_TRUE(drawn == 0 || drawn == 2) << drawn;
            const int blended = DrawRotatedAlt(&dest, &source, anchor, 0, 0, angle, scale, 200, &rect, nullptr);
            EXPECT_TRUE(blended == 0 || blended == 2) << blended;
          }
  }
}

}  // namespace
}  // namespace orrivel
