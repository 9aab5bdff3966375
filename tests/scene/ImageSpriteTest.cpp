/*
 * Checks ImageSprite on its own: the codes SetImage returns and how it cuts the source rectangle
 * to the picture, and how DrawTo and DrawClipped cut the source edge along with the target edge
 * without reading past the picture. It also covers which cases let CoversWhole report full cover,
 * the DrawTo failure codes, and how 8-bit pictures are copied or blended. Hit testing, source
 * rectangles, anchors, invalidation and display-size stretching are covered too. Each test builds
 * pictures with the test helpers, places a sprite, draws into a target surface and reads pixels
 * back with Pixel32. The fixture's UnbindLibrary takes the library away so that later calls can be
 * checked without it.
 */
#include "scene/ImageSprite.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>

#include "SceneTestSupport.h"
#include "raster/SpriteList.h"

namespace orrivel {
namespace {

using test::MakeSolid32;
using test::MakeSurface32;
using test::MakeSurface8;
using test::Pixel32;

// Adds nothing to the fixture; its base supplies the library binding and the UnbindLibrary call
// used below.
class ImageSpriteTest : public test::SceneTest {};

TEST_F(ImageSpriteTest, SetImageCodesAndState) {
  auto picture = MakeSolid32(20, 10, 0xFF112233u);
  Surface bare;
  ImageSprite sprite;
  // A null picture and a surface that was never created both give code 1.
  EXPECT_EQ(sprite.SetImage(nullptr, nullptr, 0, 0), 1);
  EXPECT_EQ(sprite.SetImage(&bare, nullptr, 0, 0), 1);
  const Rect outside{30, 0, 40, 5};
  // The rectangle starts at x 30 on a 20-wide picture, so nothing of it is left and the call gives
  // 3; the sprite keeps no source after the failure.
  EXPECT_EQ(sprite.SetImage(picture.get(), &outside, 0, 0), 3);
  EXPECT_EQ(sprite.GetSource(), nullptr);

  const Rect part{-5, 2, 9, 30};  // cut to (0, 2, 9, 10)
  // The bounds take the position (7, 8) plus the cut size of 9 x 8, giving (7, 8, 16, 16).
  ASSERT_EQ(sprite.SetImage(picture.get(), &part, 7, 8), 0);
  EXPECT_EQ(sprite.GetSourceRect(), (Rect{0, 2, 9, 10}));
  EXPECT_EQ(*sprite.GetRectPointer(), (Rect{7, 8, 16, 16}));
  // The centre is half the cut size in integer division: 9 / 2 = 4 and 8 / 2 = 4.
  EXPECT_EQ(sprite.GetCentreX(), 4);
  EXPECT_EQ(sprite.GetCentreY(), 4);
  EXPECT_EQ(sprite.GetDrawMode(), Drawable::kModeCopy);
  EXPECT_TRUE(sprite.IsChanged());

  picture->SetHasAlpha(true);
  // With the picture's alpha flag set, a new SetImage picks alpha mode instead of copy mode.
  ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, 0, 0), 0);
  EXPECT_EQ(sprite.GetDrawMode(), Drawable::kModeAlpha);
  // Mode 32 is refused with code 1 and the previous mode stays.
  EXPECT_EQ(sprite.SetDrawMode(32), 1);
  EXPECT_EQ(sprite.GetDrawMode(), Drawable::kModeAlpha);

  // Once the library is unbound, a fresh sprite's SetImage gives code 2.
  UnbindLibrary();
  ImageSprite late;
  EXPECT_EQ(late.SetImage(picture.get(), nullptr, 0, 0), 2);
}

TEST_F(ImageSpriteTest, ClippingMovesTheSourceEdgeByTheSameAmount) {
  // Green holds the column and blue holds the row, so each drawn pixel shows where it came from.
  auto picture = MakeSurface32(16, 16, [](int x, int y) { return 0xFF000000u | x << 8 | y; });
  auto target = MakeSolid32(32, 32, 0);
  ImageSprite sprite;
  // At x -5 the first five columns fall off the target, and row y of the picture lands at target
  // row y + 3.
  ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, -5, 3), 0);
  EXPECT_EQ(sprite.DrawClipped(target.get(), Rect{0, 0, 32, 32}), 0);
  EXPECT_EQ(Pixel32(*target, 0, 3), 0xFF000000u | 5 << 8 | 0);  // column 5 lands at x 0
  // Target (10, 18) is picture column 10 + 5 = 15 and row 18 - 3 = 15, the last pixel.
  EXPECT_EQ(Pixel32(*target, 10, 18), 0xFF000000u | 15 << 8 | 15);
  EXPECT_EQ(Pixel32(*target, 11, 3), 0u);
  Rect out;
  ASSERT_EQ(sprite.DrawTo(target.get(), &out), 0);
  // The reported rectangle is the drawn part: 16 - 5 = 11 columns from x 0, and rows 3 to 3 + 16 =
  // 19.
  EXPECT_EQ(out, (Rect{0, 3, 11, 19}));
  // At (100, 100) the sprite lies wholly off the 32 x 32 target; the call still gives 0 and
  // reports a left edge of -1.
  sprite.SetPosition(100, 100);
  ASSERT_EQ(sprite.DrawTo(target.get(), &out), 0);
  EXPECT_EQ(out.left, -1);
}

TEST_F(ImageSpriteTest, SourceRectanglesOffThePictureAreCutBeforeReading) {
  // A protected subclass reaches the unclipped source rectangle that source
  // offsets produce; the draw must never read outside the picture.
  struct Panned : ImageSprite {
    // Writes the protected source rectangle directly, skipping the cut that SetImage and
    // SetSourceRect apply, then refreshes the bounds from it.
    void Pan(const Rect& r) {
      sourceRect_ = r;
      RecomputeBounds();
    }
  };
  auto picture = MakeSolid32(8, 8, 0xFFABCDEFu);
  auto target = MakeSolid32(40, 40, 0);
  Panned sprite;
  ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, 10, 10), 0);
  // Bounds stay at (10, 10) and are 16 wide, so picture pixel 0 lands at 10 + 4 = 14 and its last
  // column at 21.
  sprite.Pan(Rect{-4, -4, 12, 12});  // 16 x 16, the picture in its middle
  ASSERT_EQ(sprite.DrawTo(target.get(), nullptr), 0);
  EXPECT_EQ(Pixel32(*target, 13, 13), 0u);
  EXPECT_EQ(Pixel32(*target, 14, 14), 0xFFABCDEFu);
  EXPECT_EQ(Pixel32(*target, 21, 21), 0xFFABCDEFu);
  EXPECT_EQ(Pixel32(*target, 22, 22), 0u);
  // The widest possible rectangle must still draw with code 0 through both paths.
  sprite.Pan(Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  EXPECT_EQ(sprite.DrawTo(target.get(), nullptr), 0);
  EXPECT_EQ(sprite.DrawClipped(target.get(), Rect{0, 0, 40, 40}), 0);
}

// Only an opaque copy of a 32-bit picture without key, whose picture holds
// every pixel of the area, may let the canvas leave out what lies under it.
TEST_F(ImageSpriteTest, CoversWholeOnlyWhereAnOpaqueCopyOfThePictureLands) {
  // The same panning helper, so the area can reach past the picture while staying inside the
  // bounds.
  struct Panned : ImageSprite {
    void Pan(const Rect& r) {
      sourceRect_ = r;
      RecomputeBounds();
    }
  };
  // The pixels carry alpha 0x80 but the picture's alpha flag stays unset, and the whole picture
  // still covers; only mode, opacity, visibility and key count here.
  auto picture = MakeSolid32(16, 16, 0x80ABCDEFu);
  auto indexed = MakeSurface8(16, 16, [](int x, int) { return x; });
  struct Case {
    const char* name;
    void (*setUp)(Panned&);
    Rect area;
    bool covers;
  } const cases[] = {
      {"the whole picture", [](Panned&) {}, {10, 10, 26, 26}, true},
      {"a part", [](Panned&) {}, {12, 14, 20, 15}, true},
      {"beyond the bounds", [](Panned&) {}, {9, 10, 26, 26}, false},
      {"empty", [](Panned&) {}, {12, 12, 12, 20}, false},
      {"alpha mode", [](Panned& s) { s.SetDrawMode(Drawable::kModeAlpha); }, {10, 10, 26, 26}, false},
      {"add mode", [](Panned& s) { s.SetDrawMode(Drawable::kModeAdd); }, {10, 10, 26, 26}, false},
      {"partial opacity", [](Panned& s) { s.SetOpacity(254); }, {10, 10, 26, 26}, false},
      {"hidden", [](Panned& s) { s.SetVisible(0); }, {10, 10, 26, 26}, false},
      {"panned past the picture", [](Panned& s) { s.Pan(Rect{-4, -4, 12, 12}); }, {10, 10, 26, 26}, false},
      {"panned, inside the picture", [](Panned& s) { s.Pan(Rect{-4, -4, 12, 12}); }, {14, 14, 26, 26}, true},
  };
  // Each case gets a fresh sprite, so no setting carries over from the case before.
  for (const Case& c : cases) {
    // The key lives on the shared picture, so it is cleared before each case.
    picture->ClearColorKey();
    Panned sprite;
    ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, 10, 10), 0);
    c.setUp(sprite);
    // After panning to (-4, -4, 12, 12), screen x 14 is picture column 0; the area from 14 to 26
    // maps onto columns 0 to 12 of the 16-wide picture and is covered, while the area from 10 also
    // maps onto columns -4 to 0 and is not.
    EXPECT_EQ(sprite.CoversWhole(c.area), c.covers) << c.name;
  }

  Panned sprite;
  ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, 10, 10), 0);
  // The key is set after SetImage, and CoversWhole still sees it, so the picture's state is read
  // at call time.
  picture->SetColorKeyRgb(0xAB, 0xCD, 0xEF);
  EXPECT_FALSE(sprite.CoversWhole(Rect{10, 10, 26, 26})) << "keyed";
  picture->ClearColorKey();
  ImageSprite eight;
  ASSERT_EQ(eight.SetImage(indexed.get(), nullptr, 0, 0), 0);
  EXPECT_FALSE(eight.CoversWhole(Rect{0, 0, 16, 16})) << "8-bit picture";
  // Without the library even the plain full-picture case reports no cover.
  UnbindLibrary();
  EXPECT_FALSE(sprite.CoversWhole(Rect{10, 10, 26, 26})) << "no library";
}

TEST_F(ImageSpriteTest, DrawToCodes) {
  auto picture = MakeSolid32(4, 4, 0xFF445566u);
  auto target = MakeSolid32(8, 8, 0);
  ImageSprite sprite;
  // With no source DrawTo gives 1, and a null target gives 1 as well.
  EXPECT_EQ(sprite.DrawTo(target.get(), nullptr), 1);  // no source
  ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, 0, 0), 0);
  EXPECT_EQ(sprite.DrawTo(nullptr, nullptr), 1);
  // SetDrawMode accepts mode 7 with 0, but DrawTo then gives 2 and leaves the target untouched.
  EXPECT_EQ(sprite.SetDrawMode(7), 0);
  EXPECT_EQ(sprite.DrawTo(target.get(), nullptr), 2);  // a mode no blit knows
  EXPECT_EQ(Pixel32(*target, 0, 0), 0u);
  sprite.SetDrawMode(0);
  // Opacity 0 is a successful draw that changes no pixel.
  sprite.SetOpacity(0);
  EXPECT_EQ(sprite.DrawTo(target.get(), nullptr), 0);
  EXPECT_EQ(Pixel32(*target, 0, 0), 0u);
  sprite.SetOpacity(255);
  // The one-argument DrawTo draws and leaves the cleared changed flag cleared.
  sprite.SetChanged(0);
  EXPECT_EQ(sprite.DrawTo(target.get()), 0);
  EXPECT_FALSE(sprite.IsChanged());
  EXPECT_EQ(Pixel32(*target, 3, 3), 0xFF445566u);
  // A 32-bit picture cannot go onto an 8-bit target through the library.
  Surface indexed;
  ASSERT_EQ(indexed.Create(8, 8, 8, 0), 0);
  // A 32-bit picture onto an 8-bit target gives code 3.
  EXPECT_EQ(sprite.DrawTo(&indexed, nullptr), 3);
}

TEST_F(ImageSpriteTest, EightBitPicturesAreCopiedWhateverModeAndOpacity) {
  auto picture = MakeSurface8(4, 4, [](int x, int) { return 10 + x; });
  Surface indexed;
  ASSERT_EQ(indexed.Create(8, 8, 8, 0), 0);
  // Zeroes the whole 8-bit target, pitch by 8 rows, so that unwritten pixels read 0.
  std::fill(indexed.GetBits(), indexed.GetBits() + indexed.GetPitch() * 8, 0);
  ImageSprite sprite;
  ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, 2, 2), 0);
  sprite.SetDrawMode(Drawable::kModeSubtract);
  sprite.SetOpacity(9);
  ASSERT_EQ(sprite.DrawTo(&indexed, nullptr), 0);
  // Target (2, 2) is picture column 0, index 10 + 0; target (5, 5) is column 3, index 13. Subtract
  // mode and opacity 9 change neither.
  EXPECT_EQ(indexed.GetScanLine(2)[2], 10);
  EXPECT_EQ(indexed.GetScanLine(5)[5], 13);
}

// Over a 32-bit target an 8-bit picture is copied at full opacity, but
// blends its palette colours at a partial one (a fading sprite), whatever
// its mode; its keyed index stays clear either way.
TEST_F(ImageSpriteTest, EightBitPicturesBlendTheirColoursOverA32BitTargetWhenFading) {
  // Index 10 at the left column, the key index 0 elsewhere on the top row.
  auto picture = MakeSurface8(4, 4, [](int x, int y) { return x == 0 ? 10 : y == 0 ? 0 : 200; });
  // The key is taken from the pixel at (1, 0), which holds index 0.
  ASSERT_EQ(picture->SetColorKeyAt(1, 0), 0);
  // The expected palette colours of indices 10 and 200, following index, 255 - index, index / 2 as
  // the next test also writes.
  const uint32_t ten = 10u << 16 | 245u << 8 | 5u, twoHundred = 200u << 16 | 55u << 8 | 100u;
  const uint32_t under = 0xFF204060u;
  const struct {
    uint8_t opacity;
    uint8_t mode;
  } cases[] = {{255, Drawable::kModeCopy}, {128, Drawable::kModeCopy}, {64, Drawable::kModeSubtract},
               {1, Drawable::kModeAdd}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "opacity " << int(c.opacity) << ", mode " << int(c.mode));
    auto target = MakeSolid32(8, 8, under);
    ImageSprite sprite;
    ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, 2, 2), 0);
    sprite.SetDrawMode(c.mode);
    sprite.SetOpacity(c.opacity);
    ASSERT_EQ(sprite.DrawTo(target.get(), nullptr), 0);
    // The exact per-channel mix, from + (to - from) * opacity / 255. For example, red of index 10
    // at opacity 128 is 32 + (10 - 32) * 128 / 255 = 32 - 11 = 21.
    auto mixed = [&](uint32_t colour) {
      uint32_t out = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const int from = int(under >> shift & 0xFF), to = int(colour >> shift & 0xFF);
        out |= uint32_t(from + (to - from) * c.opacity / 255) << shift;
      }
      return out;
    };
    // The blend goes through the product tables, which may round a step
    // or two away from the exact mix.
    for (const auto& [x, y, colour] : {std::tuple{2, 3, ten}, std::tuple{4, 4, twoHundred}}) {
      // Only the colour bytes are compared; the alpha byte is masked off.
      const uint32_t shown = Pixel32(*target, x, y) & 0xFFFFFFu;
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int(shown >> shift & 0xFF), int(mixed(colour) >> shift & 0xFF), 2) << x << "," << y;
    }
    // Target (3, 2) is picture (1, 0), the keyed index 0.
    EXPECT_EQ(Pixel32(*target, 3, 2), under) << "the key stays clear";
    EXPECT_EQ(Pixel32(*target, 7, 7), under) << "outside the picture";
  }
}

// A clip rectangle narrowed on the picture after the sprite took it holds
// at every opacity: the blend of a fading 8-bit picture shows the same part
// of it as the copy at full opacity. The blend keeps the target's alpha.
TEST_F(ImageSpriteTest, EightBitPicturesKeepToTheirClipRectangleWhenFading) {
  // Index 10 + x + y, so the expected colour can be worked out from the target position.
  auto picture = MakeSurface8(16, 16, [](int x, int y) { return 10 + x + y; });
  // The target alpha is 0x7F rather than 0xFF, so a kept alpha can be told apart from a written
  // one.
  const uint32_t under = 0x7F204060u;
  for (const uint8_t opacity : {uint8_t{255}, uint8_t{128}}) {
    SCOPED_TRACE(int(opacity));
    ImageSprite sprite;
    ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, 8, 8), 0);
    const Rect clip{4, 4, 12, 12};
    // The clip is set after SetImage; with the sprite at (8, 8), clip (4, 4, 12, 12) lands on
    // target (12, 12, 20, 20).
    ASSERT_TRUE(picture->SetClipRect(&clip));
    sprite.SetOpacity(opacity);
    auto target = MakeSolid32(32, 32, under);
    ASSERT_EQ(sprite.DrawTo(target.get(), nullptr), 0);
    int changed = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const uint32_t shown = Pixel32(*target, x, y);
        const bool inside = x >= 12 && x < 20 && y >= 12 && y < 20;
        if (!inside) {
          ASSERT_EQ(shown, under) << "outside the clip at " << x << "," << y;
          continue;
        }
        // Recovers the picture index from the target position by taking away the sprite's offset
        // of 8.
        const uint32_t index = uint32_t(10 + (x - 8) + (y - 8));
        const uint32_t colour = index << 16 | (255 - index) << 8 | index / 2;
        for (int shift = 0; shift < 24; shift += 8) {
          const int from = int(under >> shift & 0xFF), to = int(colour >> shift & 0xFF);
          EXPECT_NEAR(int(shown >> shift & 0xFF), from + (to - from) * opacity / 255, 2) << x << "," << y;
        }
        if (opacity < 255) {
          // The target's alpha is checked only for the blend; the full-opacity copy is left free
          // to write its own.
          EXPECT_EQ(shown >> 24, under >> 24) << "the target's alpha, " << x << "," << y;
        }
        ++changed;
      }
    // The clip leaves 8 x 8 = 64 pixels to change.
    EXPECT_EQ(changed, 64);
    const Rect whole{0, 0, 16, 16};
    // The picture is shared across the loop, so its clip is put back to the whole picture.
    ASSERT_TRUE(picture->SetClipRect(&whole));
  }
}

TEST_F(ImageSpriteTest, HitTestByBoundsAlphaAndKey) {
  // Column 0 is white with alpha 0; every other column is opaque blue.
  auto picture = MakeSurface32(4, 4, [](int x, int) { return x == 0 ? 0x00FFFFFFu : 0xFF0000FFu; });
  ImageSprite sprite;
  ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, 10, 10), 0);
  // With a last argument of 0, only the bounds are tested.
  EXPECT_TRUE(sprite.HitTest(10, 10, 0));
  // A picture that carries no alpha (a 24-bit file) is opaque all over.
  EXPECT_TRUE(sprite.HitTest(10, 10, 1));
  picture->SetHasAlpha(true);
  // Once the alpha flag is set, the alpha-0 pixel at column 0 misses.
  EXPECT_FALSE(sprite.HitTest(10, 10, 1));  // alpha 0
  EXPECT_TRUE(sprite.HitTest(11, 10, 1));
  // x 14 is one past the right edge at 10 + 4.
  EXPECT_FALSE(sprite.HitTest(14, 10, 0));
  // Keys carry alpha 0 and are compared with the whole pixel.
  picture->SetColorKeyRgb(0xFF, 0xFF, 0xFF);
  // Pixel (0, 0), 0x00FFFFFF, matches the white key.
  EXPECT_FALSE(sprite.HitTest(10, 10, 1));  // the key
  Pixel32(*picture, 1, 0) = 0x00000000u;
  // With a key set, an alpha-0 pixel that is not the key still hits, so the alpha no longer
  // decides.
  EXPECT_TRUE(sprite.HitTest(11, 10, 1));  // not the key, whatever its alpha
  ImageSprite other;
  // A sprite with no source overlaps nothing.
  EXPECT_FALSE(other.Overlaps(&sprite));
  ASSERT_EQ(other.SetImage(picture.get(), nullptr, 13, 13), 0);
  // Other covers 13 to 17 and this sprite covers 10 to 14, so they share one column and one row.
  EXPECT_TRUE(other.Overlaps(&sprite));
  other.SetPosition(14, 10);
  EXPECT_FALSE(other.Overlaps(&sprite));  // touching edges share no area
}

TEST_F(ImageSpriteTest, SourceRectAnchorAndInvalidation) {
  auto picture = MakeSolid32(20, 20, 0xFF000000u);
  ImageSprite sprite;
  ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, 100, 50), 0);
  const Rect cell{4, 2, 14, 10};
  // The 10 x 8 cell gives bounds (100, 50, 110, 58) and a centre x of 10 / 2 = 5.
  EXPECT_EQ(sprite.SetSourceRect(&cell), 0);
  EXPECT_EQ(*sprite.GetRectPointer(), (Rect{100, 50, 110, 58}));
  EXPECT_EQ(sprite.GetCentreX(), 5);
  const Rect away{40, 40, 50, 50};
  // A cell that lies wholly outside the 20 x 20 picture gives code 2.
  EXPECT_EQ(sprite.SetSourceRect(&away), 2);
  // Anchor code 3 with zero offsets puts the centre x at 10, the cell's full width.
  EXPECT_TRUE(sprite.SetAnchor(3, 0, 0));
  EXPECT_EQ(sprite.GetCentreX(), 10);
  // Anchor code 9 is refused, as are blend modes 4 and 0x20; 0x13 is accepted.
  EXPECT_FALSE(sprite.SetAnchor(9, 10, 8));
  EXPECT_FALSE(sprite.SetBlendMode(4));
  EXPECT_TRUE(sprite.SetBlendMode(0x13));
  EXPECT_FALSE(sprite.SetBlendMode(0x20));

  struct Owner : SpriteListOwner {
    // Records the last rectangle the list reports to its owner.
    int AddDirty(const Rect* r) override {
      last = *r;
      return 1;
    }
    Rect last;
  } owner;
  SpriteList list;
  list.SetOwner(&owner);
  Rect r{0, 0, 3, 3};  // left of and above the source rectangle: nothing
  // A rectangle wholly outside the source rectangle invalidates nothing, whether or not the sprite
  // is in a list.
  EXPECT_FALSE(sprite.InvalidateSourceRect(&r));
  ASSERT_EQ(list.Add(&sprite, 0, 0), 0);
  EXPECT_FALSE(sprite.InvalidateSourceRect(&r));
  r = {0, 0, 6, 5};  // the part (4, 2, 6, 5) lies at (100, 50, 102, 53)
  // (0, 0, 6, 5) meets cell (4, 2, 14, 10) in (4, 2, 6, 5); moving it by the cell origin (4, 2)
  // and then to the position (100, 50) gives (100, 50, 102, 53).
  EXPECT_TRUE(sprite.InvalidateSourceRect(&r));
  EXPECT_EQ(owner.last, (Rect{100, 50, 102, 53}));
  // A list that holds any drawable reaches the sprite's in source coordinates.
  Drawable& drawable = sprite;
  r = {10, 6, 30, 30};  // the part (10, 6, 14, 10) lies at (106, 54, 110, 58)
  // Through the base class the call reaches the sprite's handling: (10, 6, 14, 10) becomes (106,
  // 54, 110, 58).
  EXPECT_TRUE(drawable.InvalidateRect(&r));
  EXPECT_EQ(owner.last, (Rect{106, 54, 110, 58}));
  EXPECT_EQ(drawable.GetDrawableKind(), 0);
}

TEST_F(ImageSpriteTest, DisplaySizeStretchesIntoTheOwnedCopy) {
  auto picture = MakeSurface32(4, 2, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
  auto target = MakeSolid32(16, 8, 0);
  ImageSprite sprite;
  // Without a source there is nothing to stretch.
  EXPECT_FALSE(sprite.SetDisplaySize(8, 4));  // no source
  ASSERT_EQ(sprite.SetImage(picture.get(), nullptr, 0, 0), 0);
  EXPECT_TRUE(sprite.SetDisplaySize(8, 4));
  // Asking again for the same size changes nothing and gives false.
  EXPECT_FALSE(sprite.SetDisplaySize(8, 4));
  // A width of -1 takes the source width of 4, so 4 x 4 bounds.
  EXPECT_TRUE(sprite.SetDisplaySize(-1, 4));  // the source width
  EXPECT_EQ(*sprite.GetRectPointer(), (Rect{0, 0, 4, 4}));
  EXPECT_TRUE(sprite.SetDisplaySize(8, 4));
  EXPECT_EQ(*sprite.GetRectPointer(), (Rect{0, 0, 8, 4}));
  ASSERT_NE(sprite.GetOwnedCopy(), nullptr);
  ASSERT_EQ(sprite.DrawTo(target.get(), nullptr), 0);
  // A 2x stretch puts source columns 0 and 1 (red) at target 0 to 3 and blue from 4 on; x 8 is
  // past the 8-wide bounds.
  EXPECT_EQ(Pixel32(*target, 3, 3), 0xFFFF0000u);
  EXPECT_EQ(Pixel32(*target, 4, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel32(*target, 8, 0), 0u);
  // A size of (0, 0) ends the stretch and the bounds go back to the source's 4 x 2.
  EXPECT_TRUE(sprite.SetDisplaySize(0, 0));
  EXPECT_EQ(*sprite.GetRectPointer(), (Rect{0, 0, 4, 2}));
}

}  // namespace
}  // namespace orrivel
