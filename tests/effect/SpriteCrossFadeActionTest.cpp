// The cross-fade: on the sprites' alphas when the pictures do not overlap,
// fade-in and fade-out of a single sprite, the composite where they do, its
// rebuild only on a new level, and the set-up codes.
#include "effect/SpriteCrossFadeAction.h"

#include <gtest/gtest.h>

#include "RecordingDrawable.h"
#include "SpriteActionRig.h"
#include "scene/CanvasDrawObject.h"

namespace orrivel {
namespace {

using testing::Cell;

// Colours are read as alpha, red, green and blue bytes from the top, the way the pixel checks
// below compare them: red fills bits 16-23, blue bits 0-7.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class CrossFade : public testing::SpriteActionTest {
 protected:
  void SetUp() override {
    SpriteActionTest::SetUp();
    // The composite is cut to this 640x480 layer, and a layer never prepared this way makes set-up
    // return 5.
    ASSERT_EQ(layerObject_.Prepare(640, 480, 32, 0), 0);
  }
  SpriteCrossFadeAction* Fade(ImageSprite* next, ImageSprite* old, int32_t expected = 0) {
    // Arguments are the new sprite, the old sprite, the list order the composite is added at
    // (checked as 50 below), a 1000 ms duration and a final 0.
    return Start<SpriteCrossFadeAction>(expected, &layerObject_, {Cell(next), Cell(old), 50, 1000, 0});
  }

  CanvasDrawObject layerObject_;
};

TEST_F(CrossFade, ApartTheTwoAlphasCrossAtHalfTime) {
  ImageSprite* old = AddSolidSprite(100, 100, 0, 0, kRed);
  ImageSprite* next = AddSolidSprite(100, 100, 200, 0, kBlue);
  SpriteCrossFadeAction* fade = Fade(next, old);
  EXPECT_FALSE(fade->CompositeMode());
  EXPECT_FALSE(next->IsVisible());
  ASSERT_EQ(fade->Step(kStart), 0);
  EXPECT_TRUE(next->IsVisible());
  EXPECT_EQ(next->GetOpacity(), 0);
  ASSERT_EQ(fade->Step(kStart + 500), 0);
  EXPECT_EQ(old->GetOpacity(), 128);
  // Half way the two alphas sum to 255, the odd unit landing on the old sprite.
  EXPECT_EQ(next->GetOpacity(), 127);
  // Finishing returns -1, hides the old sprite and leaves the new one fully opaque.
  EXPECT_EQ(fade->Step(kStart + 1000), -1);
  EXPECT_FALSE(old->IsVisible());
  EXPECT_TRUE(next->IsVisible());
  EXPECT_EQ(next->GetOpacity(), 255);
}

TEST_F(CrossFade, ASingleSpriteFadesInOrOut) {
  ImageSprite* sprite = AddSolidSprite(100, 100, 0, 0, kRed);
  SpriteCrossFadeAction* in = Start<SpriteCrossFadeAction>(0, nullptr, {Cell(sprite), 0, 50, 1000, 0});
  EXPECT_FALSE(sprite->IsVisible());
  ASSERT_EQ(in->Step(kStart), 0);
  ASSERT_EQ(in->Step(kStart + 250), 0);
  // A quarter of the time gives 255 * 250 / 1000 = 63.75, cut to 63; the fade-out below reaches
  // 255 - 63 = 192 at the same point.
  EXPECT_EQ(sprite->GetOpacity(), 63);
  EXPECT_EQ(in->Step(kStart + 1000), -1);
  EXPECT_TRUE(sprite->IsVisible());
  EXPECT_EQ(sprite->GetOpacity(), 255);

  SpriteCrossFadeAction* out = Start<SpriteCrossFadeAction>(0, nullptr, {0, Cell(sprite), 50, 1000, 0});
  // The second action's clock starts at its own first step, so kStart + 2250 is again a quarter of
  // the way.
  ASSERT_EQ(out->Step(kStart + 2000), 0);
  ASSERT_EQ(out->Step(kStart + 2250), 0);
  EXPECT_EQ(sprite->GetOpacity(), 192);
  EXPECT_TRUE(sprite->IsVisible());
  EXPECT_EQ(out->Step(kStart + 3000), -1);
  EXPECT_FALSE(sprite->IsVisible());
}

TEST_F(CrossFade, OverlappingPicturesFadeThroughTheComposite) {
  ImageSprite* old = AddSolidSprite(100, 100, 0, 0, kRed);
  ImageSprite* next = AddSolidSprite(100, 100, 50, 20, kBlue);
  SpriteCrossFadeAction* fade = Fade(next, old);
  ASSERT_TRUE(fade->CompositeMode());
  SpriteComposite* composite = fade->Composite();
  ImageSprite* shown = composite->Sprite();
  EXPECT_EQ(shown->OwningList(), next->OwningList());
  EXPECT_EQ(canvas_.MainList().Find(shown)->order, 50u);
  // The union of the old picture at (0, 0) and the new one at (50, 20), both 100x100.
  EXPECT_EQ(*shown->GetRectPointer(), (Rect{0, 0, 150, 120}));
  EXPECT_FALSE(shown->IsVisible());

  ASSERT_EQ(fade->Step(kStart), 0);
  EXPECT_FALSE(old->IsVisible());
  EXPECT_FALSE(next->IsVisible());
  EXPECT_TRUE(shown->IsVisible());
  ASSERT_EQ(fade->Step(kStart + 500), 0);
  Surface& s = *composite->GetSurface();
  // Old only: its alpha scaled down; overlap: opaque, half of each colour;
  // new only: its colour at the level; outside both: clear.
  EXPECT_EQ(test::Pixel32(s, 10, 50), 0x80FF0000u);
  // Old red scaled to 128 (0x80) plus new blue at 127 (0x7F), with alpha kept at 0xFF.
  EXPECT_EQ(test::Pixel32(s, 75, 50), 0xFF80007Fu);
  EXPECT_EQ(test::Pixel32(s, 125, 50), 0x7F0000FFu);
  // Right of the old picture and above the new one, which starts at y 20; the next pixel is below
  // the old one and left of the new.
  EXPECT_EQ(test::Pixel32(s, 125, 5), 0u);
  EXPECT_EQ(test::Pixel32(s, 10, 110), 0u);
  EXPECT_EQ(composite->RebuildCount(), 1);
  // The same level does not rebuild.
  ASSERT_EQ(fade->Step(kStart + 501), 0);
  EXPECT_EQ(composite->RebuildCount(), 1);
  // Later levels start again from the old picture, not from the last level.
  ASSERT_EQ(fade->Step(kStart + 750), 0);
  EXPECT_EQ(composite->RebuildCount(), 2);
  // At 750 ms the new level is 255 * 750 / 1000 = 191 (0xBF), so the old alpha is 255 - 191 = 64.
  EXPECT_EQ(test::Pixel32(s, 10, 50) >> 24, 64u);
  EXPECT_EQ(test::Pixel32(s, 125, 50), 0xBF0000FFu);

  EXPECT_EQ(fade->Step(kStart + 1000), -1);
  EXPECT_FALSE(old->IsVisible());
  EXPECT_FALSE(shown->IsVisible());
  EXPECT_TRUE(next->IsVisible());
  EXPECT_EQ(next->GetOpacity(), 255);
}

TEST_F(CrossFade, TheCompositeIsCutToTheLayer) {
  ImageSprite* old = AddSolidSprite(100, 100, -40, 0, kRed);
  ImageSprite* next = AddSolidSprite(100, 100, 20, 0, kBlue);
  SpriteCrossFadeAction* fade = Fade(next, old);
  ASSERT_TRUE(fade->CompositeMode());
  // The union {-40, 0, 120, 100} is cut at the layer's left edge.
  EXPECT_EQ(*fade->Composite()->Sprite()->GetRectPointer(), (Rect{0, 0, 120, 100}));
}

TEST_F(CrossFade, SetupCodes) {
  ImageSprite* old = AddSolidSprite(100, 100, 0, 0, kRed);
  ImageSprite* next = AddSolidSprite(100, 100, 50, 0, kBlue);
  SpriteCrossFadeAction lone;
  // Without a timer list, set-up returns 1.
  EXPECT_EQ(lone.Setup(nullptr, &layerObject_, {Cell(next), Cell(old), 50, 1000, 0}), 1);
  testing::RecordingDrawable recording(255, true);
  // A new drawable that is not an ImageSprite gives 2.
  Start<SpriteCrossFadeAction>(2, &layerObject_, {Cell(&recording), Cell(old), 50, 1000, 0});
  ImageSprite empty;
  // A sprite with no picture, or no sprites at all, gives 3.
  Fade(&empty, nullptr, 3);
  Fade(nullptr, nullptr, 3);
  // Both show pictures: the layer is needed, and a list for the composite.
  Start<SpriteCrossFadeAction>(4, nullptr, {Cell(next), Cell(old), 50, 1000, 0});
  ImageSprite unlisted;
  ASSERT_EQ(unlisted.SetImage(next->GetSource(), nullptr, 50, 0), 0);
  Fade(&unlisted, old, 4);
  CanvasDrawObject bare;
  Start<SpriteCrossFadeAction>(5, &bare, {Cell(next), Cell(old), 50, 1000, 0});
  testing::RefusingTimerList refusing;
  // A refusing timer list gives 6 and leaves composite mode off.
  EXPECT_EQ(lone.Setup(&refusing, &layerObject_, {Cell(next), Cell(old), 50, 1000, 0}), 6);
  EXPECT_FALSE(lone.CompositeMode());
}

}  // namespace
}  // namespace orrivel
