// Natives 268 to 313 as compiled scripts call them: registering and
// ordering scene objects, the properties of each kind, transition objects
// driven by progress, and sprites moved along key points by a task that
// the task natives control.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "../scene/GoldenSupport.h"
#include "DisplayNativeRig.h"
#include "NativeHarness.h"
#include "base/TickSource.h"
#include "base/TimerList.h"
#include "display/D3DColorBox.h"
#include "display/D3DPolygon.h"
#include "display/D3DTriangle.h"
#include "display/TransitionObject.h"
#include "natives/DisplayObjectArguments.h"
#include "raster/Surface.h"
#include "scene/DrawObjectCreation.h"
#include "scene/ImageSprite.h"
#include "scene/SpriteCanvas.h"
#include "sound/movies/MoviePlayerRig.h"

namespace orrivel::testing {
namespace {

// The harness is given timers_ as its object timer list. Tasks that natives start, such as sprite
// paths, therefore only advance when a test steps timers_ itself.
class SceneRegistryNativesTest : public DisplayNativeRig {
 protected:
  void SetUp() override {
    DisplayNativeRig::SetUp();
    GameHostSetup setup;
    setup.objectTimers = &timers_;
    harness_ = std::make_unique<NativeHarness>(std::move(setup));
  }
  void TearDown() override {
    // The harness goes first, while the timer list it was given still exists. The list is emptied
    // before the display rig tears down.
    harness_.reset();
    timers_.Clear();
    DisplayNativeRig::TearDown();
  }

  // Every helper goes through here, so a native the harness could not run is reported by name. A
  // test that expects the harness to refuse a call uses harness_ directly instead.
  NativeCall Call(std::string_view native, const std::vector<Arg>& args = {}) {
    const NativeCall call = harness_->Call(native, args);
    EXPECT_TRUE(call.Ran()) << native;
    return call;
  }
  int32_t Result(std::string_view native, const std::vector<Arg>& args = {}) { return Call(native, args).Result(); }
  // Creation natives answer with the new object's handle as their result, read here as unsigned.
  uint32_t Made(std::string_view native, const std::vector<Arg>& args) { return uint32_t(Result(native, args)); }
  uint32_t Triangle(int32_t x = 0, int32_t y = 0) {
    // A white, opaque triangle with corners (0,0), (16,0) and (0,16), placed at x, y.
    return Made("NativeCreateD3DTriangle", {Arg::Int(0), Arg::Int(0), Arg::Int(16), Arg::Int(0), Arg::Int(0),
                                            Arg::Int(16), Arg::Int(0xFFFFFFFF), Arg::Int(x), Arg::Int(y)});
  }
  uint32_t Box(int32_t w, int32_t h, uint32_t argb, int32_t x, int32_t y) {
    return Made("NativeCreateD3DColorBox", {Arg::Int(w), Arg::Int(h), Arg::Int(argb), Arg::Int(x), Arg::Int(y)});
  }
  uint32_t SurfaceImage(int32_t w, int32_t h) {
    return Made("NativeCreateBlankSurfaceImage", {Arg::Int(w), Arg::Int(h)});
  }
  SceneObject* Object(uint32_t handle) { return Display().GetSceneObject(handle); }
  SceneObjectRegistry& Registry() { return Display().Registry(); }

  // The top-left corner of the back surface as a 32-bit picture.
  uint32_t BackCorner(int32_t width, int32_t height) {
    // The picture is made through a native, so it has a handle that GetObjectSurface and the
    // golden comparison can use. Each row copies 4 * width bytes, one 32-bit pixel each, and steps
    // through the locked back surface by its pitch.
    const uint32_t picture = Made("NativeCreateSurface", {Arg::Int(width), Arg::Int(height), Arg::Int(32), Arg::Int(0)});
    Surface* surface = GetObjectSurface(picture);
    platform::SurfaceLock lock;
    EXPECT_EQ(back_->Lock(nullptr, &lock), 0);
    for (int32_t y = 0; y < height; ++y) std::memcpy(surface->GetScanLine(y), lock.bits + y * lock.pitch, 4 * width);
    // The lock is released before the picture is returned.
    back_->Unlock();
    return picture;
  }

  TimerList timers_;
  std::unique_ptr<NativeHarness> harness_;
};

TEST_F(SceneRegistryNativesTest, RegisteringOrdersByPriority) {
  const uint32_t a = Triangle(), b = Triangle(), c = Triangle(), d = Triangle();
  // a and b share priority 5 and flag 1, and they keep their registration order.
  EXPECT_EQ(Result("NativeRegisterSceneObject", {Arg::Int(a), Arg::Int(5), Arg::Int(1)}), 0);
  EXPECT_EQ(Result("NativeRegisterSceneObject", {Arg::Int(b), Arg::Int(5), Arg::Int(1)}), 0);
  // The First form puts c ahead of objects of equal priority.
  EXPECT_EQ(Result("NativeRegisterSceneObjectFirst", {Arg::Int(c), Arg::Int(5), Arg::Int(2)}), 0);
  // -1: priority 0 and flag 0, whatever the flag cell says.
  EXPECT_EQ(Result("NativeRegisterSceneObject", {Arg::Int(d), Arg::Int(-1), Arg::Int(9)}), 0);
  ASSERT_EQ(Registry().GetCount(), 4u);
  // The order is c, then a and b, then d; d's priority of 0 places it after the objects with
  // priority 5.
  EXPECT_EQ(Registry().At(0), Object(c)) << "before its equals";
  EXPECT_EQ(Registry().At(1), Object(a));
  EXPECT_EQ(Registry().At(2), Object(b));
  EXPECT_EQ(Registry().At(3), Object(d));
  // Registering an object that is already there answers 2; handle 0 answers 1.
  EXPECT_EQ(Result("NativeRegisterSceneObject", {Arg::Int(a), Arg::Int(5), Arg::Int(1)}), 2) << "already there";
  EXPECT_EQ(Result("NativeRegisterSceneObject", {Arg::Int(0), Arg::Int(5), Arg::Int(1)}), 1);

  // 65535 shows or hides every object whatever its flag; otherwise both match.
  EXPECT_EQ(Result("NativeSetVisibleWhere", {Arg::Int(0), Arg::Int(65535), Arg::Int(7)}), 0);
  for (uint32_t h : {a, b, c, d}) EXPECT_EQ(Result("NativeIsSceneObjectVisible", {Arg::Int(h)}), 0);
  // Shows only objects with priority 5 and flag 1. a is shown, while c, registered with flag 2,
  // stays hidden.
  EXPECT_EQ(Result("NativeSetVisibleWhere", {Arg::Int(1), Arg::Int(5), Arg::Int(1)}), 0);
  EXPECT_TRUE(Object(a)->IsVisible());
  EXPECT_FALSE(Object(c)->IsVisible());
  // Any nonzero value, here 3, shows the object, and the call answers 1.
  EXPECT_EQ(Result("NativeSetSceneObjectVisible", {Arg::Int(c), Arg::Int(3)}), 1);
  EXPECT_TRUE(Object(c)->IsVisible());

  // A 0 result means the order did not change. The same call with a last argument of 0 answers 1
  // and moves c to index 2, after a and b. The First form then brings c back to index 0.
  EXPECT_EQ(Result("NativeSetScenePriority", {Arg::Int(c), Arg::Int(5), Arg::Int(1)}), 0) << "unchanged";
  EXPECT_EQ(Result("NativeSetScenePriority", {Arg::Int(c), Arg::Int(5), Arg::Int(0)}), 1);
  EXPECT_EQ(Registry().At(2), Object(c)) << "moved after its equals";
  EXPECT_EQ(Result("NativeSetScenePriorityFirst", {Arg::Int(c), Arg::Int(5), Arg::Int(0)}), 1);
  EXPECT_EQ(Registry().At(0), Object(c));

  // The 9 given for d was dropped at registration, so no object carries flag 9 and all four
  // remain.
  EXPECT_EQ(Result("NativeUnregisterFlag", {Arg::Int(9)}), 0);
  EXPECT_EQ(Registry().GetCount(), 4u) << "d was registered with flag 0";
  EXPECT_EQ(Result("NativeUnregisterFlag", {Arg::Int(0x100)}), 0);
  EXPECT_EQ(Registry().GetCount(), 3u);
  EXPECT_EQ(Result("NativeUnregisterSceneObject", {Arg::Int(c)}), 0);
  // Once c is gone, priority 5 takes the remaining objects and leaves the registry empty.
  EXPECT_EQ(Result("NativeUnregisterPriority", {Arg::Int(5)}), 0);
  EXPECT_EQ(Registry().GetCount(), 0u);
}

TEST_F(SceneRegistryNativesTest, SettersActOnTheirKindsOnly) {
  const uint32_t image = Made("NativeCreateD3DImage", {Arg::Int(SurfaceImage(8, 8)), Arg::Absent()});
  const uint32_t triangle = Triangle();
  const uint32_t box = Box(10, 6, 0xFF808080, 0, 0);
  const uint32_t polygon = Made("NativeCreateD3DPolygon", {Arg::Int(2), Arg::Int(0xFFFFFFFF), Arg::Int(3), Arg::Int(0),
                                                           Arg::Int(0), Arg::Int(8), Arg::Int(0), Arg::Int(0),
                                                           Arg::Int(8)});
  const uint32_t states = Made("NativeCreateRenderStateSet", {});
  // A zero from any creation makes this product zero.
  ASSERT_NE(image * triangle * box * polygon * states, 0u);
  uint32_t stale = Triangle();
  const uint32_t staleHandle = stale;
  // The removed triangle's handle is kept for the rows that expect a stale handle to be refused
  // with 0.
  Display().RemoveSceneObject(stale);
  struct Row {
    const char* native;
    std::vector<Arg> rest;
    uint32_t object;
    int32_t result;
  };
  // In each row, the object handle is passed before the rest of the arguments. A result of 1 means
  // the setter applied. 0 means it was refused: wrong kind, stale handle, or an index out of range
  // such as vertex 3 of a triangle. The draw and image natives answer -1 on these objects.
  const Row rows[] = {
      {"NativeSetSceneColor", {Arg::Int(0x123456)}, image, 0},
      {"NativeSetSceneColor", {Arg::Int(0x123456)}, triangle, 1},
      {"NativeSetSceneColor", {Arg::Int(0x123456)}, states, 0},
      {"NativeSetSceneColor", {Arg::Int(0x123456)}, staleHandle, 0},
      {"NativeSetSceneVertexColors", {Arg::Int(1), Arg::Int(2), Arg::Int(3), Arg::Int(4)}, box, 1},
      {"NativeSetSceneVertexColors", {Arg::Int(1), Arg::Int(2), Arg::Int(3), Arg::Int(4)}, triangle, 0},
      {"NativeSetTriangleVertexColors", {Arg::Int(1), Arg::Int(2), Arg::Int(3)}, triangle, 1},
      {"NativeSetTriangleVertexColors", {Arg::Int(1), Arg::Int(2), Arg::Int(3)}, box, 0},
      {"NativeSetSceneVertexColor", {Arg::Int(3), Arg::Int(0xFF)}, triangle, 0},
      {"NativeSetSceneVertexColor", {Arg::Int(2), Arg::Int(0xFF)}, triangle, 1},
      {"NativeSetPolygonPrimitive", {Arg::Int(6)}, polygon, 0},
      {"NativeSetPolygonPrimitive", {Arg::Int(1)}, triangle, 0},
      {"NativeSetScenePoint", {Arg::Int(2), Arg::Int(4), Arg::Int(4)}, polygon, 1},
      {"NativeSetScenePoint", {Arg::Int(3), Arg::Int(4), Arg::Int(4)}, triangle, 0},
      {"NativeSetD3DColorBoxSize", {Arg::Int(20), Arg::Int(12)}, box, 1},
      {"NativeSetD3DColorBoxSize", {Arg::Int(20), Arg::Int(12)}, triangle, 0},
      {"NativeSetQuadStage1", {Arg::Int(1), Arg::Int(2), Arg::Int(3)}, box, 0},
      {"NativeSetQuadStage1", {Arg::Int(1), Arg::Int(2), Arg::Int(3)}, states, 0},
      {"NativeSetSceneBlendBytes", {Arg::Int(1), Arg::Int(5), Arg::Int(6)}, states, 1},
      {"NativeSetSceneBlendBytes", {Arg::Int(1), Arg::Int(5), Arg::Int(6)}, image, 0},
      {"NativeSetSceneObjectAnchor", {Arg::Int(4), Arg::Int(0)}, box, 1},
      {"NativeSetSceneObjectAnchor", {Arg::Int(4), Arg::Int(0)}, image, 0},
      {"NativeSetSceneObjectAnchor", {Arg::Int(4), Arg::Int(0)}, polygon, 1},
      {"NativeSetSceneObjectAnchor", {Arg::Int(3), Arg::Int(0)}, triangle, 1},
      {"NativeSetSceneObjectAnchor", {Arg::Int(0), Arg::Int(0)}, states, 0},
      {"NativeSetSceneObjectPosition", {Arg::Int(3), Arg::Int(4)}, states, 1},
      {"NativeSetSceneObjectPosition", {Arg::Int(3), Arg::Int(4)}, staleHandle, 0},
      {"NativeDrawTransitionObject", {Arg::Int(128)}, image, -1},
      {"NativeSetTransitionMode", {Arg::Int(3)}, image, 0},
      {"NativeSetSceneObjectImage", {Arg::Int(0)}, triangle, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.native) + " on " + std::to_string(row.object));
    std::vector<Arg> args = {Arg::Int(row.object)};
    args.insert(args.end(), row.rest.begin(), row.rest.end());
    EXPECT_EQ(Result(row.native, args), row.result);
  }
  auto* t = dynamic_cast<D3DTriangle*>(Object(triangle));
  // The row with index 2 set vertex 2's colour to 0xFF, and its alpha byte stayed 0xFF.
  EXPECT_EQ(t->Vertices()[2].diffuse, 0xFF0000FFu) << "the colour changes, the alpha stays";
  // Primitive index 6 is refused, so the polygon keeps the fan mode it was created with.
  EXPECT_EQ(dynamic_cast<D3DPolygon*>(Object(polygon))->Mode(), D3DPolygon::kModeFan) << "index 6 changed nothing";

  // Alphas are held to 0-255.
  uint8_t alpha = 0;
  // 300 is held at 255.
  EXPECT_EQ(Result("NativeSetSceneAlpha", {Arg::Int(triangle), Arg::Int(300)}), 1);
  ASSERT_TRUE(Object(triangle)->GetAlpha(&alpha));
  EXPECT_EQ(alpha, 255);
  // -5 is held at 0.
  EXPECT_EQ(Result("NativeSetSceneAlpha", {Arg::Int(triangle), Arg::Int(-5)}), 1);
  ASSERT_TRUE(Object(triangle)->GetAlpha(&alpha));
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ(Result("NativeSetTriangleVertexAlphas", {Arg::Int(triangle), Arg::Int(10), Arg::Int(20), Arg::Int(999)}),
            1);
  // The third vertex's 999 is held at 255 in the top byte of its diffuse colour.
  EXPECT_EQ(t->Vertices()[2].diffuse >> 24, 255u);
}

TEST_F(SceneRegistryNativesTest, PositionsBoundsAndHits) {
  const uint32_t box = Box(10, 6, 0xFF808080, 0, 0);
  const uint32_t other = Box(4, 4, 0xFF808080, 30, 30);
  // The box becomes 12 by 8 at (2, 3). Moving it by (1, 1) puts it at (3, 4).
  EXPECT_EQ(Result("NativeSetSceneObjectSizeAndPosition", {Arg::Int(box), Arg::Int(12), Arg::Int(8), Arg::Int(2),
                                                          Arg::Int(3)}),
            1);
  EXPECT_EQ(Result("NativeMoveSceneObject", {Arg::Int(box), Arg::Int(1), Arg::Int(1)}), 1);
  const uint32_t kUntouched = 0x5A5A;
  // Only the first bound is an out cell here. It receives x = 3, and the call still answers 1.
  NativeCall call = Call("NativeGetSceneObjectBounds", {Arg::Int(box), Arg::OutInt(kUntouched), Arg::Int(0),
                                                        Arg::Int(0), Arg::Int(0)});
  EXPECT_EQ(call.result, 1u);
  EXPECT_EQ(call.ints[1], 3u);
  call = Call("NativeGetSceneObjectBounds", {Arg::Int(box), Arg::OutInt(kUntouched), Arg::OutInt(kUntouched),
                                             Arg::OutInt(kUntouched), Arg::OutInt(kUntouched)});
  // With four out cells: left 3, top 4, right 3 + 12 = 15, bottom 4 + 8 = 12.
  EXPECT_EQ(call.ints[2], 4u);
  EXPECT_EQ(call.ints[3], 15u);
  EXPECT_EQ(call.ints[4], 12u);
  // (5, 5) lies inside 3..15 by 4..12. (15, 5) sits on the right bound and misses, so the right
  // edge counts as outside.
  EXPECT_EQ(Result("NativeHitTestSceneObject", {Arg::Int(box), Arg::Int(5), Arg::Int(5), Arg::Int(0)}), 1);
  EXPECT_EQ(Result("NativeHitTestSceneObject", {Arg::Int(box), Arg::Int(15), Arg::Int(5), Arg::Int(0)}), 0);
  // other covers 30..34 and misses the box. Moved to (10, 8), it covers 10..14 by 8..12 and
  // overlaps.
  EXPECT_EQ(Result("NativeSceneObjectsOverlap", {Arg::Int(box), Arg::Int(other)}), 0);
  EXPECT_EQ(Result("NativeSetSceneObjectPosition", {Arg::Int(other), Arg::Int(10), Arg::Int(8)}), 1);
  EXPECT_EQ(Result("NativeSceneObjectsOverlap", {Arg::Int(box), Arg::Int(other)}), 1);
  // A stage state set has no bounds and answers 0.
  EXPECT_EQ(Result("NativeGetSceneObjectBounds", {Arg::Int(Made("NativeCreateStageStateSet", {})), Arg::OutInt()}),
            0);
  // Moves past the 32-bit range stop at its edge, for placed objects and
  // transition objects alike.
  const uint32_t transition =
      Made("NativeCreateTransitionObject", {Arg::Int(0), Arg::Int(SurfaceImage(4, 4)), Arg::Int(3), Arg::Absent()});
  for (const uint32_t object : {other, transition}) {
    EXPECT_EQ(Result("NativeSetSceneObjectPosition", {Arg::Int(object), Arg::Int(0x7FFFFFFF), Arg::Int(INT32_MIN)}),
              1);
    // INT32_MAX plus 0x8000 stays at INT32_MAX, and INT32_MIN minus 1 stays at INT32_MIN.
    EXPECT_EQ(Result("NativeMoveSceneObject", {Arg::Int(object), Arg::Int(0x8000), Arg::Int(-1)}), 1);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Object(object)->GetPosition(&x, &y));
    EXPECT_EQ(x, INT32_MAX);
    EXPECT_EQ(y, INT32_MIN);
  }
}

TEST_F(SceneRegistryNativesTest, ColourBoxSizeNativesKeepOrMoveThePosition) {
  const uint32_t box = Box(10, 6, 0xFF808080, 2, 3);
  ASSERT_NE(box, 0u);
  struct Row {
    const char* native;
    std::vector<Arg> rest;
    Rect bounds;
  };
  // Bounds are left, top, right, bottom. Setting the size keeps (2, 3), giving 2 + 20 = 22 and 3 +
  // 12 = 15. Size and position give 4 by 5 at (7, 8), so 11 and 13. A size of 0 by 0 brings back
  // the original 10 by 6 at (7, 8), so 17 and 14.
  const Row rows[] = {
      {"NativeSetD3DColorBoxSize", {Arg::Int(20), Arg::Int(12)}, {2, 3, 22, 15}},
      {"NativeSetD3DColorBoxSizeAndPosition", {Arg::Int(4), Arg::Int(5), Arg::Int(7), Arg::Int(8)}, {7, 8, 11, 13}},
      {"NativeSetD3DColorBoxSize", {Arg::Int(0), Arg::Int(0)}, {7, 8, 17, 14}},  // the size it was made with
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.native);
    std::vector<Arg> args = {Arg::Int(box)};
    args.insert(args.end(), row.rest.begin(), row.rest.end());
    EXPECT_EQ(Result(row.native, args), 1);
    Rect bounds;
    ASSERT_TRUE(Object(box)->GetBounds(&bounds));
    EXPECT_EQ(bounds, row.bounds);
  }
}

TEST_F(SceneRegistryNativesTest, TransitionObjectsStepByProgress) {
  const uint32_t source = SurfaceImage(16, 16);
  const uint32_t destination = SurfaceImage(16, 16);
  const uint32_t object =
      Made("NativeCreateTransitionObject", {Arg::Int(0), Arg::Int(source), Arg::Int(3), Arg::Absent()});
  ASSERT_NE(object, 0u);
  auto* transition = dynamic_cast<TransitionObject*>(Object(object));
  // Mode 7 is stored as given.
  EXPECT_EQ(Result("NativeSetTransitionMode", {Arg::Int(object), Arg::Int(7)}), 1);
  EXPECT_EQ(transition->Mode(), 7u);
  EXPECT_EQ(Result("NativeSetTransitionOffset", {Arg::Int(object), Arg::Int(4), Arg::Int(5)}), 1);
  // The offset (4, 5), moved by (1, 1), reads back as position (5, 6).
  EXPECT_EQ(Result("NativeMoveTransitionOffset", {Arg::Int(object), Arg::Int(1), Arg::Int(1)}), 1);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(transition->GetPosition(&x, &y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  // The native answers 0 even though the destination takes the image.
  EXPECT_EQ(Result("NativeSetTransitionDestination", {Arg::Int(object), Arg::Int(destination)}), 0);
  EXPECT_EQ(transition->Destination(), Display().GetImage(destination));
  // Without a transition library the draw fails as the object says; the
  // progress goes no further.
  const int32_t drawn = Result("NativeDrawTransitionObject", {Arg::Int(object), Arg::Int(128)});
  // The native passes on whatever DrawStep returns for the same progress.
  EXPECT_EQ(drawn, transition->DrawStep(128));
  EXPECT_EQ(Result("NativeSetTransitionDestination", {Arg::Int(object), Arg::Int(0x7FFFFFFF)}), 0)
      << "a handle of no image clears the destination";
  EXPECT_EQ(transition->Destination(), nullptr);
}

TEST_F(SceneRegistryNativesTest, ASceneOfAnImageAColourBoxAndATriangle) {
  const uint32_t picture = SurfaceImage(16, 16);
  // The fill's 160 and 220 show up as 0xA0 and 0xDC in the pixel test further down.
  ASSERT_EQ(Result("NativeFillImage", {Arg::Int(picture), Arg::Int(0), Arg::Int(160), Arg::Int(220)}), 0);
  const uint32_t image = Made("NativeCreateD3DImage", {Arg::Int(picture), Arg::Absent()});
  const uint32_t box = Box(24, 16, 0xFF000000, 20, 4);
  const uint32_t triangle = Triangle(8, 20);
  // The box's four corners become red, green, blue and white. The triangle's three vertices become
  // yellow, magenta and cyan.
  ASSERT_EQ(Result("NativeSetSceneVertexColors", {Arg::Int(box), Arg::Int(0xFF0000), Arg::Int(0x00FF00),
                                                  Arg::Int(0x0000FF), Arg::Int(0xFFFFFF)}),
            1);
  ASSERT_EQ(Result("NativeSetTriangleVertexColors", {Arg::Int(triangle), Arg::Int(0xFFFF00), Arg::Int(0xFF00FF),
                                                     Arg::Int(0x00FFFF)}),
            1);
  ASSERT_EQ(Result("NativeSetSceneObjectPosition", {Arg::Int(image), Arg::Int(2), Arg::Int(2)}), 1);
  for (uint32_t h : {triangle, box, image}) {
    // All three objects are registered at priority 1 with flag 0, in the order triangle, box,
    // image.
    ASSERT_EQ(Result("NativeRegisterSceneObject", {Arg::Int(h), Arg::Int(1), Arg::Int(0)}), 0);
  }
  // The dark background marks any part of the corner that nothing was drawn on.
  ASSERT_EQ(back_->ColorFill(nullptr, 0x202020), 0);
  ASSERT_EQ(Registry().DrawAll(0, 0, &Display()), 0);
  test::ExpectGolden(*GetObjectSurface(BackCorner(48, 40)), "scene_image_box_triangle", "natives");
}

// An image's source offset from cells at the far ends of their range: the
// moved source wraps as the cells do and lies off the picture, so the
// scene draws nothing of it; with no offset the picture shows.
TEST_F(SceneRegistryNativesTest, AnImagesSourceOffsetAtTheCellsEdgeDrawsNothing) {
  const uint32_t picture = SurfaceImage(16, 16);
  ASSERT_EQ(Result("NativeFillImage", {Arg::Int(picture), Arg::Int(0), Arg::Int(160), Arg::Int(220)}), 0);
  const uint32_t image = Made("NativeCreateD3DImage", {Arg::Int(picture), Arg::Absent()});
  ASSERT_NE(image, 0u);
  ASSERT_EQ(Result("NativeRegisterSceneObject", {Arg::Int(image), Arg::Int(1), Arg::Int(0)}), 0);
  struct Row {
    int32_t x, y;
    bool drawn;
  };
  // Each offset lies close to an end of the 32-bit range; only (0, 0) leaves the picture on
  // screen.
  const Row rows[] = {{0x7FFFFFF0, 0, false},        {-0x7FFFFFF0, 0, false},        {0, INT32_MAX, false},
                      {INT32_MIN, INT32_MIN, false}, {INT32_MAX, -0x7FFFFFF0, false}, {0, 0, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "offset " << row.x << ", " << row.y);
    EXPECT_EQ(Result("NativeSetSceneObjectRect", {Arg::Int(image), Arg::Int(row.x), Arg::Int(row.y), Arg::Absent()}),
              1);
    ASSERT_EQ(back_->ColorFill(nullptr, 0x202020), 0);
    ASSERT_EQ(Registry().DrawAll(0, 0, &Display()), 0);
    Surface* corner = GetObjectSurface(BackCorner(8, 8));
    ASSERT_NE(corner, nullptr);
    // Pixel (4, 4) shows the picture's fill, 0x00A0DC, only when the image is drawn. Otherwise it
    // keeps the 0x202020 background.
    EXPECT_EQ(PixelAt(corner, 4, 4), row.drawn ? 0x00A0DCu : 0x202020u);
  }
}

TEST_F(SceneRegistryNativesTest, SpritePathsRunAsTasks) {
  BoundPixelOps pixelOps;
  const uint32_t canvas =
      Made("NativeCreateCanvasImage", {Arg::Int(48), Arg::Int(32), Arg::Int(32), Arg::Int(1)});
  const uint32_t picture = Made("NativeCreateSurface", {Arg::Int(8), Arg::Int(8), Arg::Int(32), Arg::Int(0)});
  ASSERT_EQ(Result("NativeFillImage", {Arg::Int(picture), Arg::Int(255), Arg::Int(200), Arg::Int(0)}), 0);
  uint32_t sprite = 0;
  ASSERT_EQ(CreateImageSprite(Display(), &sprite, picture, nullptr, 0, 0), 0);
  SpriteCanvas* sprites = GetObjectSpriteCanvas(canvas);
  ASSERT_NE(sprites, nullptr);
  // Adding the sprite to the canvas's main list is what lets Render draw it.
  ASSERT_EQ(sprites->MainList().Add(Display().GetSprite(sprite), 0, 0), 0);
  auto* moved = dynamic_cast<ImageSprite*>(Display().GetSprite(sprite));

  // A 1000 ms path to the single key (40, 24, 255), starting from the sprite's place at (0, 0).
  const uint32_t path = Made("NativeStartSpritePath", {Arg::Int(sprite), Arg::Int(1000),
                                                       Arg::Text("(40,24,255)"), Arg::Int(0), Arg::Int(0),
                                                       Arg::Absent()});
  ASSERT_NE(path, 0u);
  EXPECT_EQ(Result("NativeTaskExists", {Arg::Int(path)}), 1);
  // Due from the clock's now on: the first step takes the time base.
  const uint32_t start = CurrentTickMs() + 1000;
  timers_.Step(start);
  // Halfway through the 1000 ms, the sprite is about halfway to (40, 24): at (20, 12), give or
  // take 1.
  timers_.Step(start + 500);
  EXPECT_NEAR(moved->GetX(), 20, 1);
  EXPECT_NEAR(moved->GetY(), 12, 1);
  sprites->Render(nullptr, nullptr, 0, 0);
  test::ExpectGolden(*GetObjectSurface(canvas), "sprite_halfway_along_path", "natives");
  // The task natives control it by its handle.
  EXPECT_EQ(Result("NativePauseTask", {Arg::Int(path)}), 1);
  // NativeStopTask takes a cell that holds the handle.
  EXPECT_EQ(Call("NativeStopTask", {Arg::OutInt(path)}).result, 1u);
  timers_.Step(start + 600);
  // After the next step, the handle no longer names a task.
  EXPECT_EQ(Result("NativeTaskExists", {Arg::Int(path)}), 0);

  // Keys from an array: none given starts nothing.
  EXPECT_EQ(Made("NativeStartSpritePathKeys", {Arg::Int(sprite), Arg::Int(100), Arg::Int(0), Arg::Int(0),
                                               Arg::Int(0), Arg::Int(0), Arg::Absent()}),
            0u);
  // Refusals: no keys, no sprite, a count running past the arena.
  EXPECT_EQ(Made("NativeStartSpritePath", {Arg::Int(sprite), Arg::Int(100), Arg::Text(""), Arg::Int(0), Arg::Int(0),
                                           Arg::Absent()}),
            0u);
  // Sprite handle 0 is refused, even with two keys.
  EXPECT_EQ(Made("NativeStartSpritePath", {Arg::Int(0), Arg::Int(100), Arg::Text("(0,0,255)(1,1,255)"), Arg::Int(0),
                                           Arg::Int(0), Arg::Absent()}),
            0u);
  // The key count of 0x10000000 runs past the arena, so the harness does not run the native at
  // all. harness_ is called directly because Call would expect the native to run.
  const NativeCall past = harness_->Call("NativeStartSpritePathKeys", {Arg::Int(sprite), Arg::Int(100),
                                                                       Arg::Int(0x10000000), Arg::Int(16),
                                                                       Arg::Int(0), Arg::Int(0), Arg::Absent()});
  EXPECT_FALSE(past.Ran());
}

}  // namespace
}  // namespace orrivel::testing
