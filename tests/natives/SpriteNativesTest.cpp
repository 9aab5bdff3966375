// Natives 399 to 462 as compiled scripts call them: sprites and colour boxes
// in the screen device's list, the main and overlay lists of a canvas
// image, its background and render, the common drawable properties, the
// keyed actions on the object timer list, and what only image sprites or
// only colour boxes have; every row refuses a stale or foreign handle.
#include <gtest/gtest.h>

#include "../scene/GoldenSupport.h"
#include "DisplayNativeRig.h"
#include "NativeHarness.h"
#include "base/TimerList.h"
#include "platform/Clock.h"
#include "natives/DisplayObjectArguments.h"
#include "raster/BlendTables.h"
#include "raster/ColorBox.h"
#include "scene/CanvasDrawObject.h"
#include "scene/ImageSprite.h"
#include "scene/SpriteCanvas.h"
#include "sound/movies/MoviePlayerRig.h"

namespace orrivel::testing {
namespace {

// Fixture for the display natives: every drawable, picture and canvas is made through a native, so
// the handles come from the same path a script's calls take. The tests then reach behind the
// handles into the device list and the canvas lists to check what each native did.
class SpriteNativesTest : public DisplayNativeRig {
 protected:
  // The rig comes first and the blend tables and pixel ops next, before any native can draw. The
  // harness is built last because it needs the setup that points at timers_.
  void SetUp() override {
    DisplayNativeRig::SetUp();
    BuildBlendTables();
    pixelOps_ = std::make_unique<BoundPixelOps>();
    GameHostSetup setup;
    // Every action a Start native creates lands on timers_, which no loop drives. The tests step
    // it by hand after moving clock_, so an action advances only when a test asks.
    setup.objectTimers = &timers_;
    harness_ = std::make_unique<NativeHarness>(std::move(setup));
  }
  // The actions are cleared first, so none is left on the list while the harness and the rig go
  // away. The harness goes before the rig's own teardown.
  void TearDown() override {
    timers_.Clear();
    harness_.reset();
    DisplayNativeRig::TearDown();
    pixelOps_.reset();
    // Banded rendering is static state of SpriteCanvas. BackgroundAndRender turns it off through
    // the compositor switch, so it is set back on here or later tests would render without it.
    SpriteCanvas::SetBandedRendering(true);
  }

  // Runs a native by name and reports, under that name, one the harness did not run. The result is
  // still returned as a signed value, so failure codes such as -1 and -2 compare directly with the
  // rows' expected values.
  int32_t Result(std::string_view native, const std::vector<Arg>& args = {}) {
    const NativeCall call = harness_->Call(native, args);
    EXPECT_TRUE(call.Ran()) << native;
    return call.Result();
  }
  // Handles come back through the same signed result; they are cast so they compare with other
  // handles, and 0 means nothing was made.
  uint32_t Made(std::string_view native, const std::vector<Arg>& args) { return uint32_t(Result(native, args)); }
  // A canvas image (with an overlay list when asked) and its canvas.
  uint32_t Canvas(int32_t width, int32_t height, bool overlay) {
    // Asks for a 32-bit canvas image; the last cell is 2 for an overlay list as well as the main
    // list, and 1 for the main list alone.
    return Made("NativeLoadCanvasImage", {Arg::Int(width), Arg::Int(height), Arg::Int(32), Arg::Int(overlay ? 2 : 1)});
  }
  // A 32-bit memory picture in one opaque colour.
  uint32_t Picture(int32_t width, int32_t height, uint32_t rgb) {
    // The surface is created at 32 bits and then filled here, so every pixel of the picture is
    // known before a sprite reads it.
    const uint32_t handle =
        Made("NativeCreateSurface", {Arg::Int(width), Arg::Int(height), Arg::Int(32), Arg::Int(0)});
    Surface* surface = GetObjectSurface(handle);
    EXPECT_NE(surface, nullptr);
    // A missing surface gives 0, the same value a failed native gives, so the callers' ASSERT_NE
    // on the handle stops the test instead of writing through null.
    if (surface == nullptr) return 0;
    for (int32_t y = 0; y < height; ++y) {
      // Each scan line is read as 32-bit pixels and the top byte is set to 0xFF, so 0x123456 is
      // stored as 0xFF123456, fully opaque.
      auto* row = reinterpret_cast<uint32_t*>(surface->GetScanLine(y));
      for (int32_t x = 0; x < width; ++x) row[x] = 0xFF000000u | rgb;
    }
    return handle;
  }
  // A sprite of the whole picture at (x, y).
  uint32_t Sprite(uint32_t picture, int32_t x, int32_t y) {
    // The source rectangle is taken from the picture's own size so the sprite covers all of it. A
    // handle with no surface gives a 0 by 0 rectangle, and the native decides what that makes.
    Surface* surface = GetObjectSurface(picture);
    const int32_t width = surface != nullptr ? surface->GetWidth() : 0;
    const int32_t height = surface != nullptr ? surface->GetHeight() : 0;
    return Made("NativeCreateImageSprite", {Arg::Int(picture), Arg::Int(0), Arg::Int(0), Arg::Int(width),
                                            Arg::Int(height), Arg::Int(x), Arg::Int(y)});
  }
  uint32_t Box(int32_t width, int32_t height, uint32_t argb, int32_t x, int32_t y) {
    // The alpha byte rides in the colour cell, so 0x80FF0000 is half-transparent red and
    // 0xFF000000 opaque black.
    return Made("NativeCreateColorBoxSprite",
                {Arg::Int(width), Arg::Int(height), Arg::Int(argb), Arg::Int(x), Arg::Int(y)});
  }
  // The order is 64-bit so that -1 passes as itself. The codes seen in the tests are 0 for added,
  // 2 for already listed, 4 for no overlay list, -1 for not a canvas and 1 for no drawable.
  int32_t Add(uint32_t canvas, uint32_t drawable, int64_t order, uint32_t flags, uint32_t overlay) {
    return Result("NativeAddToCanvas",
                  {Arg::Int(canvas), Arg::Int(drawable), Arg::Int(order), Arg::Int(flags), Arg::Int(overlay)});
  }
  // Looks the handle up in the screen device's sprite list; null once the drawable has been
  // deleted or removed, which is how the tests check removal.
  Drawable* Listed(uint32_t handle) { return Display().GetSprite(handle); }

  // scopedClock_ is built from clock_, and member order matters here: clock_ is declared first, so
  // it exists when scopedClock_ is built and outlives it.
  platform::ManualClock clock_;
  platform::ScopedClock scopedClock_{clock_};
  // timers_ is declared before harness_, so it is destroyed after it; TearDown resets the harness
  // explicitly in any case.
  TimerList timers_;
  std::unique_ptr<BoundPixelOps> pixelOps_;
  std::unique_ptr<NativeHarness> harness_;
};

// Native 399 resolves its image as every image native does: a canvas image
// gives the surface of its canvas part, and a sprite over it lets go of it
// when the canvas image is deleted.
TEST_F(SpriteNativesTest, CanvasImagesGiveTheirSurfaceToNewSprites) {
  const uint32_t canvas = Canvas(8, 6, false);
  ASSERT_NE(canvas, 0u);
  // 65535 in the source cell takes the whole image, so the sprite gets the canvas's full width of
  // 8.
  const uint32_t sprite = Made("NativeCreateImageSprite", {Arg::Int(canvas), Arg::Int(65535), Arg::Int(0),
                                                           Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Int(0)});
  ASSERT_NE(sprite, 0u);
  auto* image = dynamic_cast<ImageSprite*>(Listed(sprite));
  ASSERT_NE(image, nullptr);
  // The sprite draws from the same surface the canvas image hands out, not from a copy.
  EXPECT_EQ(image->GetSource(), GetObjectSurface(canvas));
  EXPECT_EQ(image->GetWidth(), 8);
  // A handle that names no image gives no sprite.
  EXPECT_EQ(Made("NativeCreateImageSprite", {Arg::Int(4096), Arg::Int(65535), Arg::Int(0), Arg::Int(0),
                                             Arg::Int(0), Arg::Int(0), Arg::Int(0)}),
            0u);
  // The delete goes through an out variable, as a script's variable would.
  EXPECT_EQ(harness_->Call("NativeDeleteImage", {Arg::OutInt(canvas)}).Result(), 0);
  // Once the canvas image is deleted, the sprite keeps no source and turns invisible rather than
  // drawing from a freed surface.
  EXPECT_EQ(image->GetSource(), nullptr);
  EXPECT_EQ(image->IsVisible(), 0);
}

TEST_F(SpriteNativesTest, SpritesLiveInTheDeviceListByGroupAndDieThroughTheirVariable) {
  const uint32_t picture = Picture(8, 6, 0x00FF00);
  // The group id native answers with the group it replaces: 0 here, then 5 when group 6 is set
  // below.
  EXPECT_EQ(Result("NativeSetSpriteGroupId", {Arg::Int(5)}), 0);
  const uint32_t sprite = Sprite(picture, 3, 4);
  ASSERT_NE(sprite, 0u);
  // The new sprite takes the group that was current when it was made.
  EXPECT_EQ(Display().GetSpriteGroupId(sprite), 5u);
  auto* image = dynamic_cast<ImageSprite*>(Listed(sprite));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetX(), 3);
  EXPECT_EQ(image->GetY(), 4);
  // 65535: the whole picture at (0, 0), whatever cells 5 and 6 say.
  const uint32_t whole = Made("NativeCreateImageSprite", {Arg::Int(picture), Arg::Int(65535), Arg::Int(0),
                                                          Arg::Int(0), Arg::Int(0), Arg::Int(3), Arg::Int(4)});
  // The checks go through Listed on each use, so the sprite is read from the device list every
  // time.
  ASSERT_NE(Listed(whole), nullptr);
  EXPECT_EQ(Listed(whole)->GetWidth(), 8);
  EXPECT_EQ(Listed(whole)->GetX(), 0);

  EXPECT_EQ(Result("NativeSetSpriteGroupId", {Arg::Int(6)}), 5);
  const uint32_t box = Box(4, 4, 0x80FF0000u, 1, 2);
  ASSERT_NE(box, 0u);
  // Kind 1 is what a colour box reports; NativeCopyImageSprite below refuses that kind.
  EXPECT_EQ(Listed(box)->GetDrawableKind(), 1);
  const uint32_t copy = Made("NativeCopyImageSprite", {Arg::Int(sprite)});
  EXPECT_NE(copy, 0u);
  EXPECT_EQ(Made("NativeCopyImageSprite", {Arg::Int(box)}), 0u);      // colour boxes are not copied
  EXPECT_EQ(Made("NativeCopyImageSprite", {Arg::Int(picture)}), 0u);  // nor pictures
  // A colour box's handle is not an image, so no sprite can be made over it.
  EXPECT_EQ(Made("NativeCreateImageSprite", {Arg::Int(box), Arg::Int(65535), Arg::Int(0), Arg::Int(0),
                                             Arg::Int(0), Arg::Int(0), Arg::Int(0)}),
            0u);

  // Deleting through the variable: cleared on success, kept otherwise.
  NativeCall call = harness_->Call("NativeDeleteSprite", {Arg::OutInt(copy)});
  // On success the variable is set to 0, so a second delete through it would name nothing.
  EXPECT_EQ(call.Result(), 0);
  EXPECT_EQ(call.ints[0], 0u);
  // Deleting by the old handle value again finds nothing: the result is 2 and the variable keeps
  // the handle.
  call = harness_->Call("NativeDeleteSprite", {Arg::OutInt(copy)});
  EXPECT_EQ(call.Result(), 2);
  EXPECT_EQ(call.ints[0], copy);

  // The 1 in the second cell turns the group into an exception. The box, in group 6, goes; the
  // sprite, in group 5, stays.
  EXPECT_EQ(Result("NativeDeleteSpriteGroup", {Arg::Int(5), Arg::Int(1)}), 0);  // every group but 5
  EXPECT_EQ(Listed(box), nullptr);
  EXPECT_NE(Listed(sprite), nullptr);
  // After deleting everything, the device's sprite count is zero, whatever group each sprite had.
  EXPECT_EQ(Result("NativeDeleteAllSprites"), 0);
  EXPECT_EQ(Display().SpriteCount(), 0u);
}

TEST_F(SpriteNativesTest, CanvasListsTakeDrawablesInTheMainOrOverlayList) {
  // One canvas has an overlay list and one has none, to exercise the code 4 refusal.
  const uint32_t canvas = Canvas(16, 16, true);
  const uint32_t plain = Canvas(16, 16, false);
  SpriteCanvas* sprites = GetObjectSpriteCanvas(canvas);
  ASSERT_NE(sprites, nullptr);
  ASSERT_NE(sprites->OverlayList(), nullptr);
  // Three boxes at different places, so each list entry can be told apart by its drawable.
  const uint32_t a = Box(2, 2, 0xFF0000FFu, 0, 0), b = Box(2, 2, 0xFF00FF00u, 4, 4), c = Box(2, 2, 0xFFFF0000u, 8, 8);

  // Order -1: the main list at order 0 without flags, whatever the overlay cell.
  EXPECT_EQ(Add(canvas, a, -1, 9, 1), 0);
  // Flags 9 and overlay 1 were both given but ignored, because order -1 forces the main list,
  // order 0 and no flags.
  ASSERT_NE(sprites->MainList().Head(), nullptr);
  EXPECT_EQ(sprites->MainList().Head()->drawable, Listed(a));
  EXPECT_EQ(sprites->MainList().Head()->order, 0u);
  EXPECT_EQ(sprites->MainList().Head()->flags, 0u);
  // Overlay cell 1 with a real order puts b into the overlay list.
  EXPECT_EQ(Add(canvas, b, 3, 2, 1), 0);
  EXPECT_EQ(sprites->OverlayList()->Head()->drawable, Listed(b));
  EXPECT_EQ(Add(canvas, a, 1, 0, 0), 2);                // already listed
  EXPECT_EQ(Add(plain, c, 1, 0, 1), 4);                 // no overlay list
  // The refused add leaves the plain canvas's main list empty.
  EXPECT_EQ(GetObjectSpriteCanvas(plain)->MainList().Head(), nullptr);
  EXPECT_EQ(Add(a, c, 1, 0, 0), -1);                    // not a canvas
  EXPECT_EQ(Add(canvas, 0, 1, 0, 0), 1);                // no drawable
  // c goes in at order 0, the same order as a; the AfterEqual form places it after the equal
  // entry, so it becomes the tail.
  EXPECT_EQ(Result("NativeAddToCanvasAfterEqual",
                   {Arg::Int(canvas), Arg::Int(c), Arg::Int(0), Arg::Int(4), Arg::Int(0)}),
            0);
  EXPECT_EQ(sprites->MainList().Tail()->drawable, Listed(c));  // after the equal order

  // Tags swap through the old value; state: listed and visible, hidden, none.
  EXPECT_EQ(Result("NativeSetDrawableTag", {Arg::Int(a), Arg::Int(7)}), 0);
  // The tag native answers with the tag it replaces: 7 from the call above.
  EXPECT_EQ(Result("NativeSetDrawableTag", {Arg::Int(a), Arg::Int(8)}), 7);
  // State 2 means listed and visible; hiding b gives 1, and removing it gives 0.
  EXPECT_EQ(Result("NativeGetDrawableState", {Arg::Int(b)}), 2);
  EXPECT_EQ(Result("NativeSetDrawableVisible", {Arg::Int(b), Arg::Int(0)}), 0);
  EXPECT_EQ(Result("NativeGetDrawableState", {Arg::Int(b)}), 1);
  // Removal answers 1 when an entry was taken out, here from the overlay list; a second removal
  // finds nothing and answers 0.
  EXPECT_EQ(Result("NativeRemoveFromCanvas", {Arg::Int(canvas), Arg::Int(b)}), 1);  // from the overlay
  EXPECT_EQ(Result("NativeGetDrawableState", {Arg::Int(b)}), 0);
  EXPECT_EQ(Result("NativeRemoveFromCanvas", {Arg::Int(canvas), Arg::Int(b)}), 0);

  // Moving a to order 5 puts it after c's order 0, so it becomes the main list's tail.
  EXPECT_EQ(Result("NativeSetCanvasOrder", {Arg::Int(canvas), Arg::Int(a), Arg::Int(5), Arg::Int(0)}), 1);
  EXPECT_EQ(sprites->MainList().Tail()->drawable, Listed(a));
  // b is no longer on the canvas, so re-ordering it answers 0.
  EXPECT_EQ(Result("NativeSetCanvasOrderAfterEqual", {Arg::Int(canvas), Arg::Int(b), Arg::Int(5), Arg::Int(0)}), 0);

  // Visibility by order with "any flags", then removal by flags.
  EXPECT_EQ(Result("NativeSetCanvasVisibleWhere",
                   {Arg::Int(canvas), Arg::Int(0), Arg::Int(5), Arg::Int(65535), Arg::Int(0), Arg::Int(0)}),
            0);
  // Only entries at order 5 are hidden: a is at 5 and hides, while c stays at 0 and stays visible.
  EXPECT_FALSE(Listed(a)->IsVisible());
  EXPECT_TRUE(Listed(c)->IsVisible());
  // c was added with flags 4, so removing by flags 4 takes it out.
  EXPECT_EQ(Result("NativeRemoveMatchingFromCanvas", {Arg::Int(canvas), Arg::Int(4), Arg::Int(-1), Arg::Int(0)}), 0);
  EXPECT_EQ(Result("NativeGetDrawableState", {Arg::Int(c)}), 0);
  // a is the only entry left at order 5, so removing that order empties the main list.
  EXPECT_EQ(Result("NativeRemoveOrderFromCanvas", {Arg::Int(canvas), Arg::Int(5)}), 0);
  EXPECT_EQ(Result("NativeGetDrawableState", {Arg::Int(a)}), 0);
  EXPECT_EQ(Add(canvas, a, 1, 0, 0), 0);
  EXPECT_EQ(Add(canvas, b, 1, 0, 1), 0);
  // Clearing empties both the main list and the overlay list.
  EXPECT_EQ(Result("NativeClearCanvas", {Arg::Int(canvas)}), 0);
  EXPECT_EQ(sprites->MainList().Head(), nullptr);
  EXPECT_EQ(sprites->OverlayList()->Head(), nullptr);
}

TEST_F(SpriteNativesTest, BackgroundAndRender) {
  const uint32_t canvas = Canvas(8, 8, false);
  SpriteCanvas* sprites = GetObjectSpriteCanvas(canvas);
  const uint32_t picture = Picture(8, 8, 0x123456);
  // 1 means the background was set.
  EXPECT_EQ(Result("NativeSetCanvasBackgroundImage",
                   {Arg::Int(canvas), Arg::Int(picture), Arg::Int(0), Arg::Int(0), Arg::Int(1)}),
            1);
  // 0x7777 names no object, so the background stays the picture set just before.
  EXPECT_EQ(Result("NativeSetCanvasBackgroundImage",
                   {Arg::Int(canvas), Arg::Int(0x7777), Arg::Int(0), Arg::Int(0), Arg::Int(1)}),
            0);  // a background that names nothing changes nothing
  // Mode 2 records the colour and keeps the picture.
  EXPECT_EQ(Result("NativeSetCanvasBackgroundColor", {Arg::Int(canvas), Arg::Int(0xFF00FF), Arg::Int(2)}), 1);
  EXPECT_EQ(sprites->GetBackgroundValue(), 0xFF00FFu);
  Surface* background = nullptr;
  // Only the surface out-pointer is asked for; the other outputs are passed as null.
  sprites->GetBackground(&background, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(background, GetObjectSurface(picture));
  // Cells 1, 4, 5 and 6 are outputs. Cell 4 starts at 9 to show that it is overwritten.
  NativeCall call = harness_->Call("NativeGetCanvasBackground",
                                   {Arg::Int(canvas), Arg::OutInt(), Arg::Int(0), Arg::Int(0), Arg::OutInt(9),
                                    Arg::OutInt(), Arg::OutInt()});
  // From 0xFF00FF the components come back as red 0xFF in cell 4, green 0 in cell 5 and blue 0xFF
  // in cell 6.
  EXPECT_EQ(call.Result(), 1);
  EXPECT_EQ(call.ints[1], picture);
  EXPECT_EQ(call.ints[4], 0xFFu);  // red
  EXPECT_EQ(call.ints[6], 0xFFu);  // blue

  // Render: something, then nothing dirty; moved offsets repaint; frozen
  // counts as done and keeps the change for the thaw.
  EXPECT_EQ(Result("NativeMarkCanvasChanged", {Arg::Int(canvas)}), 0);
  EXPECT_EQ(Result("NativeRenderCanvas", {Arg::Int(canvas)}), 0);
  EXPECT_EQ(PixelAt(GetObjectSurface(canvas), 3, 3), 0x123456u);
  // With nothing dirty, the next render answers -1.
  EXPECT_EQ(Result("NativeRenderCanvas", {Arg::Int(canvas)}), -1);
  // Setting the same offset again and then moving it by 2 both answer 0; the move leaves the
  // canvas to repaint.
  EXPECT_EQ(Result("NativeSetCanvasBackgroundOffset", {Arg::Int(canvas), Arg::Int(0), Arg::Int(0)}), 0);
  EXPECT_EQ(Result("NativeSetCanvasBackgroundOffset", {Arg::Int(canvas), Arg::Int(2), Arg::Int(0)}), 0);
  // The frozen render answers 0 but keeps the change, so the render after thawing paints and
  // answers 0, and only the one after that finds nothing and answers -1.
  sprites->SetFrozen(true);
  EXPECT_EQ(Result("NativeRenderCanvas", {Arg::Int(canvas)}), 0);
  sprites->SetFrozen(false);
  EXPECT_EQ(Result("NativeRenderCanvas", {Arg::Int(canvas)}), 0);
  EXPECT_EQ(Result("NativeRenderCanvas", {Arg::Int(canvas)}), -1);
  EXPECT_EQ(Result("NativeRenderCanvas", {Arg::Int(picture)}), -1);  // not a canvas

  // Mode 0 drops the picture for the colour.
  EXPECT_EQ(Result("NativeSetCanvasBackgroundColor", {Arg::Int(canvas), Arg::Int(0x00FF00), Arg::Int(1)}), 1);
  // With the picture dropped, the canvas paints the plain colour 0x00FF00.
  EXPECT_EQ(Result("NativeRenderCanvas", {Arg::Int(canvas)}), 0);
  EXPECT_EQ(PixelAt(GetObjectSurface(canvas), 3, 3), 0x00FF00u);

  // Into another picture, the full-redraw flag and the switches.
  const uint32_t into = Picture(8, 8, 0);
  // The final 1 asks for a full redraw into the other picture, so its (1, 1) takes the canvas's
  // colour.
  EXPECT_EQ(Result("NativeRenderCanvasInto",
                   {Arg::Int(canvas), Arg::Int(into), Arg::Int(0), Arg::Int(0), Arg::Int(1)}),
            0);
  EXPECT_EQ(PixelAt(GetObjectSurface(into), 1, 1), 0x00FF00u);
  // Target 0 names no picture and answers -1; using a plain picture as the source canvas answers
  // -2.
  EXPECT_EQ(Result("NativeRenderCanvasInto", {Arg::Int(canvas), Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Int(1)}),
            -1);
  EXPECT_EQ(Result("NativeRenderCanvasInto", {Arg::Int(into), Arg::Int(into), Arg::Int(0), Arg::Int(0), Arg::Int(1)}),
            -2);
  // The current flag is read first so the test works whichever way the canvas starts. Each call
  // answers with the value it replaces, and the second call puts the flag back.
  const uint8_t before = GetCanvasPart(canvas)->IsPrepared();
  EXPECT_EQ(Result("NativeSetCanvasFullRedraw", {Arg::Int(canvas), Arg::Int(before ? 0 : 1)}), before);
  EXPECT_EQ(Result("NativeSetCanvasFullRedraw", {Arg::Int(canvas), Arg::Int(before)}), before ? 0 : 1);
  // A picture that is not a canvas answers 0.
  EXPECT_EQ(Result("NativeSetCanvasFullRedraw", {Arg::Int(picture), Arg::Int(1)}), 0);
  // The first 1 hides the main list, which MainHidden reports.
  EXPECT_EQ(Result("NativeSetCanvasListsHidden", {Arg::Int(canvas), Arg::Int(1), Arg::Int(0)}), 0);
  EXPECT_TRUE(sprites->MainHidden());
  // A picture that is not a canvas answers -1 here.
  EXPECT_EQ(Result("NativeSetCanvasSkipBackground", {Arg::Int(picture), Arg::Int(1)}), -1);
  // Adding a dirty rectangle to a real canvas answers 1.
  EXPECT_EQ(Result("NativeAddCanvasDirtyRect", {Arg::Int(canvas), Arg::Int(0), Arg::Int(0), Arg::Int(2), Arg::Int(2)}),
            1);
  // Switch 0 turns off the static banded rendering; TearDown turns it back on.
  EXPECT_EQ(Result("NativeSetCompositorSwitch", {Arg::Int(0)}), 0);
  EXPECT_FALSE(SpriteCanvas::BandedRendering());
}

TEST_F(SpriteNativesTest, DrawablePropertiesAndKindOnlyRows) {
  const uint32_t picture = Picture(8, 8, 0xFFFFFF);
  const uint32_t sprite = Sprite(picture, 10, 10);
  const uint32_t box = Box(4, 4, 0xFF000000u, 0, 0);
  // Both casts are checked, because the kind-only rows below rely on which kind each handle is.
  auto* image = dynamic_cast<ImageSprite*>(Listed(sprite));
  auto* colour = dynamic_cast<ColorBox*>(Listed(box));
  ASSERT_NE(image, nullptr);
  ASSERT_NE(colour, nullptr);

  // Anchor code 7 puts the centre at (x, y); 4 the middle.
  EXPECT_EQ(Result("NativeSetSpriteAnchor", {Arg::Int(sprite), Arg::Int(7), Arg::Int(3), Arg::Int(5)}), 1);
  EXPECT_EQ(image->GetCentreX(), 3);
  EXPECT_EQ(image->GetCentreY(), 5);
  // Code 4 ignores the given x and puts the centre in the middle: 4, half of the 8-pixel width.
  EXPECT_EQ(Result("NativeSetSpriteAnchor", {Arg::Int(sprite), Arg::Int(4), Arg::Int(3), Arg::Int(5)}), 1);
  EXPECT_EQ(image->GetCentreX(), 4);

  // A move by (2, 0) answers 1, and a move by nothing answers 0.
  EXPECT_EQ(Result("NativeMoveDrawable", {Arg::Int(sprite), Arg::Int(2), Arg::Int(0)}), 1);
  EXPECT_EQ(Result("NativeMoveDrawable", {Arg::Int(sprite), Arg::Int(0), Arg::Int(0)}), 0);
  // Cells 1 and 3 are the outputs.
  NativeCall call = harness_->Call("NativeGetDrawableBounds",
                                   {Arg::Int(sprite), Arg::OutInt(), Arg::Int(0), Arg::OutInt(), Arg::Int(0)});
  // Cells 1 and 3 come back as 12 and 20, eight apart as the sprite is wide.
  EXPECT_EQ(call.Result(), 1);
  EXPECT_EQ(call.ints[1], 12u);
  EXPECT_EQ(call.ints[3], 20u);
  // (13, 11) lies inside the sprite and (1, 1) outside it.
  EXPECT_EQ(Result("NativeHitTestDrawable", {Arg::Int(sprite), Arg::Int(13), Arg::Int(11), Arg::Int(1)}), 1);
  EXPECT_EQ(Result("NativeHitTestDrawable", {Arg::Int(sprite), Arg::Int(1), Arg::Int(1), Arg::Int(0)}), 0);
  // The 4 by 4 box at the origin does not reach the sprite, so they do not overlap.
  EXPECT_EQ(Result("NativeDrawablesOverlap", {Arg::Int(sprite), Arg::Int(box)}), 0);
  EXPECT_EQ(Result("NativeDrawableRectVisible", {Arg::Int(sprite), Arg::Int(6), Arg::Int(6), Arg::Int(9), Arg::Int(9)}),
            1);
  EXPECT_EQ(Result("NativeDrawableRectVisible",
                   {Arg::Int(sprite), Arg::Int(8), Arg::Int(0), Arg::Int(12), Arg::Int(4)}),
            0);
  // The same mode 9 answers differently by kind: 1 for the box, 0 for the image sprite.
  EXPECT_EQ(Result("NativeSetDrawableMode", {Arg::Int(box), Arg::Int(9)}), 1);  // a box takes 0-3
  EXPECT_EQ(Result("NativeSetDrawableMode", {Arg::Int(sprite), Arg::Int(9)}), 0);
  EXPECT_EQ(Result("NativeSetDrawableAlpha", {Arg::Int(sprite), Arg::Int(128)}), 0);
  EXPECT_EQ(image->GetOpacity(), 128);
  // The box is 4 by 4 at (0, 0) and shrinks to 2 by 2. Code 2 keeps the right edge at 4, giving
  // left 4 - 2 = 2. Code 1 keeps the middle at 2, giving top 2 - 1 = 1.
  EXPECT_EQ(Result("NativeSetDrawableSizeAligned",
                   {Arg::Int(box), Arg::Int(2), Arg::Int(2), Arg::Int(2), Arg::Int(1)}),
            1);
  Rect bounds;
  colour->GetBounds(&bounds);
  EXPECT_EQ(bounds.left, 2);  // the right edge stays
  EXPECT_EQ(bounds.top, 1);   // the middle stays
  // A width of -1 is answered with 0.
  EXPECT_EQ(Result("NativeSetColorBoxSize", {Arg::Int(box), Arg::Int(-1), Arg::Int(3)}), 0);
  EXPECT_EQ(Result("NativeSetColorBoxSizeAndPosition",
                   {Arg::Int(box), Arg::Int(6), Arg::Int(6), Arg::Int(1), Arg::Int(1)}),
            1);
  // Only the low 24 bits are compared, since the alpha byte is not part of the cell given.
  EXPECT_EQ(Result("NativeSetColorBoxColor", {Arg::Int(box), Arg::Int(0x0000FF)}), 1);
  EXPECT_EQ(colour->GetColor() & 0xFFFFFFu, 0x0000FFu);

  // Image sprites: source, stretch, rotation, picture and option.
  EXPECT_EQ(Result("NativeSetSpriteSourceRect", {Arg::Int(sprite), Arg::Int(0), Arg::Int(0), Arg::Int(4), Arg::Int(4)}),
            0);
  EXPECT_EQ(image->GetWidth(), 4);
  // A display size of 8 by 8 over a 4 by 4 source stretches it. Freeing the copy then drops both
  // the stretch and the owned copy.
  EXPECT_EQ(Result("NativeSetDrawableSize", {Arg::Int(sprite), Arg::Int(8), Arg::Int(8)}), 1);
  EXPECT_TRUE(image->IsStretched());
  EXPECT_EQ(Result("NativeFreeSpriteCopy", {Arg::Int(sprite)}), 1);
  EXPECT_FALSE(image->IsStretched());
  EXPECT_EQ(image->GetOwnedCopy(), nullptr);
  // Rotation 128 marks the sprite rotated; the reserve call then takes its size factor as text.
  EXPECT_EQ(Result("NativeSetSpriteRotation", {Arg::Int(sprite), Arg::Int(128), Arg::Int(0)}), 1);
  EXPECT_TRUE(image->IsRotated());
  EXPECT_EQ(Result("NativeReserveSpriteRotation", {Arg::Int(sprite), Arg::Text("2.0")}), 0);
  const uint32_t other = Picture(6, 6, 0x00FFFF);
  // 65535 lays out the whole new picture, so the width becomes that picture's 6.
  EXPECT_EQ(Result("NativeSetSpriteImage", {Arg::Int(sprite), Arg::Int(other), Arg::Int(65535), Arg::Int(0),
                                            Arg::Int(0), Arg::Int(0), Arg::Int(0)}),
            0);
  EXPECT_EQ(image->GetSource(), GetObjectSurface(other));
  EXPECT_EQ(image->GetWidth(), 6);
  // -1 swaps in the picture but keeps the layout: the width stays 6 although this picture is 8
  // wide.
  EXPECT_EQ(Result("NativeSetSpriteImage", {Arg::Int(sprite), Arg::Int(picture), Arg::Int(-1), Arg::Int(0),
                                            Arg::Int(0), Arg::Int(0), Arg::Int(0)}),
            0);
  EXPECT_EQ(image->GetSource(), GetObjectSurface(picture));
  EXPECT_EQ(image->GetWidth(), 6);  // the layout stays
  // Setting the option answers 1 the first time and 0 when the value is already set.
  EXPECT_EQ(Result("NativeSetSpriteOption", {Arg::Int(sprite), Arg::Int(1)}), 1);
  EXPECT_EQ(Result("NativeSetSpriteOption", {Arg::Int(sprite), Arg::Int(1)}), 0);

  // A drawn copy leaves the changed mark alone.
  const uint32_t into = Picture(32, 32, 0);
  // The changed mark is cleared first so the draw's effect on it can be seen.
  image->SetChanged(0);
  EXPECT_EQ(Result("NativeDrawDrawableInto", {Arg::Int(into), Arg::Int(sprite)}), 0);
  EXPECT_FALSE(image->IsChanged());
  // Marking answers 1 and sets the mark that the draw left alone.
  EXPECT_EQ(Result("NativeMarkDrawableChanged", {Arg::Int(sprite)}), 1);
  EXPECT_TRUE(image->IsChanged());
}

// Stale, foreign and wrong-kind handles give each row's failure value.
// A box at the far ends of the cells given a new size that keeps its
// right and bottom (or its middle) where they were: the shift wraps as the
// cells do and the move stops at the range's edge, as every move does.
TEST_F(SpriteNativesTest, AlignedSizesAtTheCellsEdgeStopAtTheRangesEdge) {
  // One box per row: its start, the alignment code used for both axes, and the left and top
  // expected after resizing to 40 by 40.
  struct Row {
    int32_t x, y;
    int32_t align;
    int32_t left, top;
  };
  // For (10, 20) with code 2, the right edge is 14, so left = 14 - 40 = -26 and top = 24 - 40 =
  // -16. With code 1 the middles are 12 and 22, minus 20, giving -8 and 2. In the third row, x + 2
  // - 20 lands exactly on -0x7FFFFFF0. In the other edge rows the result would pass INT32_MIN, so
  // it stops there.
  const Row rows[] = {
      {INT32_MIN, INT32_MIN, 2, INT32_MIN, INT32_MIN},
      {-0x7FFFFFF0, -0x7FFFFFF0, 2, INT32_MIN, INT32_MIN},
      {-0x7FFFFFF0 + 18, INT32_MIN, 1, -0x7FFFFFF0, INT32_MIN},
      {-0x7FFFFFF0, INT32_MIN, 1, INT32_MIN, INT32_MIN},
      {10, 20, 2, -26, -16},
      {10, 20, 1, -8, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "at " << row.x << ", " << row.y << " aligned " << row.align);
    // Each box is made at the row's position, so the start can lie at the range's edge.
    const uint32_t box = Box(4, 4, 0xFF000000u, row.x, row.y);
    ASSERT_NE(Listed(box), nullptr);
    // The row's alignment goes into both the horizontal and the vertical cell.
    EXPECT_EQ(Result("NativeSetDrawableSizeAligned",
                     {Arg::Int(box), Arg::Int(40), Arg::Int(40), Arg::Int(row.align), Arg::Int(row.align)}),
              1);
    Rect bounds;
    Listed(box)->GetBounds(&bounds);
    EXPECT_EQ(bounds.left, row.left);
    EXPECT_EQ(bounds.top, row.top);
  }
}

TEST_F(SpriteNativesTest, RefusedHandlesGiveTheRowFailureValue) {
  const uint32_t picture = Picture(4, 4, 0xFFFFFF);
  const uint32_t box = Box(4, 4, 0xFF000000u, 0, 0);
  // The sprite is removed from the device list straight away, so its handle becomes stale while
  // the picture stays.
  const uint32_t gone = Sprite(picture, 0, 0);
  ASSERT_EQ(Display().RemoveSprite(gone), 0);
  struct Row {
    const char* native;
    std::vector<Arg> args;
    int32_t failure;
  };
  // stale is the removed sprite, foreign is a picture rather than a drawable, and boxed is a
  // colour box for the rows only image sprites take.
  const Arg stale = Arg::Int(gone), foreign = Arg::Int(picture), boxed = Arg::Int(box);
  // Failure values differ by row (0, -1 or -2), so each row carries its own.
  const std::vector<Row> rows = {
      {"NativeSetDrawableVisible", {stale, Arg::Int(0)}, 0},
      {"NativeGetDrawableState", {foreign}, 0},
      {"NativeMarkDrawableChanged", {stale}, 0},
      {"NativeDrawableRectVisible", {stale, Arg::Int(0), Arg::Int(0), Arg::Int(1), Arg::Int(1)}, 0},
      {"NativeSetDrawableMode", {foreign, Arg::Int(1)}, -2},
      {"NativeSetDrawableAlpha", {stale, Arg::Int(1)}, -2},
      {"NativeSetDrawableTag", {stale, Arg::Int(1)}, 0},
      {"NativeMoveDrawable", {foreign, Arg::Int(1), Arg::Int(1)}, 0},
      {"NativeHitTestDrawable", {stale, Arg::Int(0), Arg::Int(0), Arg::Int(0)}, 0},
      {"NativeDrawablesOverlap", {boxed, stale}, 0},
      {"NativeGetDrawableBounds", {stale, Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Int(0)}, 0},
      {"NativeDrawDrawableInto", {stale, boxed}, -1},
      {"NativeDrawDrawableInto", {foreign, stale}, -2},
      {"NativeSetDrawableSize", {stale, Arg::Int(2), Arg::Int(2)}, 0},
      {"NativeSetDrawableSizeAligned", {foreign, Arg::Int(2), Arg::Int(2), Arg::Int(0), Arg::Int(0)}, 0},
      {"NativeSetSpriteStretchSize", {boxed, Arg::Int(2), Arg::Int(2)}, -2},
      {"NativeSetSpriteSourceRect", {boxed, Arg::Int(0), Arg::Int(0), Arg::Int(1), Arg::Int(1)}, -1},
      {"NativeSetSpriteSourceOffset", {stale, Arg::Int(1), Arg::Int(1)}, -1},
      {"NativeSetSpriteBlendMode", {boxed, Arg::Int(1)}, 0},
      {"NativeSetSpriteAnchor", {boxed, Arg::Int(7), Arg::Int(1), Arg::Int(1)}, 0},
      {"NativeSetSpriteRotation", {boxed, Arg::Int(64), Arg::Int(0)}, 0},
      {"NativeReserveSpriteRotation", {boxed, Arg::Int(0)}, -2},
      {"NativeFreeSpriteCopy", {boxed}, 0},
      {"NativeSetSpriteImage",
       {boxed, foreign, Arg::Int(65535), Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Int(0)},
       -1},
      {"NativeSetSpriteOption", {stale, Arg::Int(1)}, 0},
      {"NativeSetColorBoxColor", {foreign, Arg::Int(1)}, 0},
      {"NativeSetColorBoxSize", {stale, Arg::Int(1), Arg::Int(1)}, 0},
      {"NativeSetColorBoxSizeAndPosition", {stale, Arg::Int(1), Arg::Int(1), Arg::Int(0), Arg::Int(0)}, 0},
      {"NativeRemoveFromCanvas", {foreign, boxed}, 0},
      {"NativeSetCanvasOrder", {foreign, boxed, Arg::Int(1), Arg::Int(0)}, 0},
      {"NativeSetCanvasBackgroundColor", {stale, Arg::Int(0), Arg::Int(0)}, 0},
      {"NativeSetCanvasBackgroundOffset", {foreign, Arg::Int(1), Arg::Int(1)}, -1},
      {"NativeSetCanvasBackgroundStretch",
       {foreign, Arg::Int(0), Arg::Int(0), Arg::Int(1), Arg::Int(1), Arg::Int(65535), Arg::Int(0), Arg::Int(0),
        Arg::Int(0)},
       -1},
      {"NativeSetCanvasBackgroundPivot", {foreign, Arg::Int(0), Arg::Int(0), Arg::Int(0)}, -1},
      {"NativeSetCanvasBackgroundRotation", {foreign, Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Int(1)}, -1},
      {"NativeGetCanvasBackground", {foreign, Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Int(0), Arg::Int(0)},
       0},
      {"NativeMarkCanvasChanged", {stale}, -1},
      {"NativeAddCanvasDirtyRect", {foreign, Arg::Int(0), Arg::Int(0), Arg::Int(1), Arg::Int(1)}, 0},
      {"NativeSetCanvasListsHidden", {foreign, Arg::Int(1), Arg::Int(1)}, -1},
      {"NativeStartSpriteSize",
       {boxed, Arg::Int(100), Arg::Text("(4,4,255)"), Arg::Int(0), Arg::Int(0), Arg::Int(65535)},
       0},
      {"NativeStartSpriteRotate",
       {stale, Arg::Int(100), Arg::Text("(64,1.0,255)"), Arg::Int(0), Arg::Int(0), Arg::Int(65535)},
       0},
      {"NativeStartObjectPath",
       {boxed, Arg::Int(100), Arg::Text("(1,1,255)"), Arg::Int(0), Arg::Int(0), Arg::Int(65535)},
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.native);
    EXPECT_EQ(Result(row.native, row.args), row.failure);
  }
  // None of the refused Start rows may leave an action behind on the timer list.
  EXPECT_EQ(timers_.Size(), 0u);
}

TEST_F(SpriteNativesTest, ActionsStartOnTheObjectTimerListWithTheirDefaults) {
  const uint32_t picture = Picture(8, 8, 0xFFFFFF);
  const uint32_t sprite = Sprite(picture, 0, 0);
  auto* image = dynamic_cast<ImageSprite*>(Listed(sprite));
  // Size to 16 by 16 over 100, given as a key text.
  const uint32_t size = Made("NativeStartSpriteSize", {Arg::Int(sprite), Arg::Int(100), Arg::Text("(16,16,255)"),
                                                       Arg::Int(0), Arg::Int(0), Arg::Int(65535)});
  ASSERT_NE(size, 0u);
  EXPECT_TRUE(timers_.Contains(size));
  // The clock and the list move together to 1000 and then 2000, well past the duration, so the
  // action reaches its end and leaves the list.
  clock_.SetTick(1000);
  timers_.Step(1000);
  clock_.SetTick(2000);
  timers_.Step(2000);
  EXPECT_EQ(image->GetDisplayWidth(), 16);
  EXPECT_FALSE(timers_.Contains(size));  // done and gone

  // The rotate action runs the same way and ends at angle 128.
  const uint32_t rotate = Made("NativeStartSpriteRotate", {Arg::Int(sprite), Arg::Int(100), Arg::Text("(128,1.0,255)"),
                                                           Arg::Int(0), Arg::Int(0), Arg::Int(65535)});
  ASSERT_NE(rotate, 0u);
  EXPECT_TRUE(timers_.Contains(rotate));
  clock_.SetTick(3000);
  timers_.Step(3000);
  clock_.SetTick(4000);
  timers_.Step(4000);
  EXPECT_EQ(image->GetAngle(), 128);

  // Bad keys delete the action.
  EXPECT_EQ(Made("NativeStartSpriteSize",
                 {Arg::Int(sprite), Arg::Int(100), Arg::Text("none"), Arg::Int(0), Arg::Int(0), Arg::Int(65535)}),
            0u);
  // The size and rotate actions have already ended, so an empty list shows that the refused action
  // left nothing behind.
  EXPECT_EQ(timers_.Size(), 0u);

  // A path on a scene object of the device.
  const uint32_t object = Made("NativeCreateD3DColorBox",
                               {Arg::Int(8), Arg::Int(6), Arg::Int(0xFF00FF00), Arg::Int(1), Arg::Int(2)});
  ASSERT_NE(object, 0u);
  const uint32_t path = Made("NativeStartObjectPath", {Arg::Int(object), Arg::Int(100), Arg::Text("(10,20,255)"),
                                                       Arg::Int(0), Arg::Int(0), Arg::Int(65535)});
  ASSERT_NE(path, 0u);
  EXPECT_TRUE(timers_.Contains(path));
}

// A canvas with a colour box and a turned sprite in the main list under an
// overlay sprite.
TEST_F(SpriteNativesTest, ComposedCanvasGolden) {
  const uint32_t canvas = Canvas(32, 24, true);
  // The background is a plain colour, so every pixel left uncovered shows it.
  ASSERT_EQ(Result("NativeSetCanvasBackgroundColor", {Arg::Int(canvas), Arg::Int(0x202040), Arg::Int(1)}), 1);
  const uint32_t red = Picture(12, 12, 0xE02020), green = Picture(8, 8, 0x20E020);
  const uint32_t turned = Sprite(red, 4, 4);
  const uint32_t box = Box(14, 8, 0x80FFFF00u, 10, 12);
  const uint32_t top = Sprite(green, 20, 6);
  // Rotation 64 turns the red sprite before it is listed.
  ASSERT_EQ(Result("NativeSetSpriteRotation", {Arg::Int(turned), Arg::Int(64), Arg::Int(0)}), 1);
  // The box at order 1 sits below the turned sprite at order 2 in the main list; top goes into the
  // overlay list.
  ASSERT_EQ(Add(canvas, turned, 2, 0, 0), 0);
  ASSERT_EQ(Add(canvas, box, 1, 0, 0), 0);
  ASSERT_EQ(Add(canvas, top, 5, 0, 1), 0);
  ASSERT_EQ(Result("NativeRenderCanvas", {Arg::Int(canvas)}), 0);
  Surface* picture = GetObjectSurface(canvas);
  // (22, 8) lies inside the green picture at (20, 6) and outside the box, which starts at y 12.
  EXPECT_EQ(PixelAt(picture, 22, 8), 0x20E020u);  // the overlay lies on top
  // The whole composed picture is checked against the stored golden image.
  test::ExpectGolden(*picture, "sprite_canvas_with_overlay", "natives");
}

}  // namespace
}  // namespace orrivel::testing
