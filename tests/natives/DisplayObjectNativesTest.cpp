// Natives 219 to 267 as compiled scripts call them: creators, deletion
// through the script's variable, image properties, fills, the one-frame
// transition, linked canvas images with their transitions, and the Direct3D
// scene objects; and objects that other objects borrow, deleted first.
#include <gtest/gtest.h>

#include <cstring>

#include "DisplayNativeRig.h"
#include "display/BoxFont.h"
#include "NativeHarness.h"
#include "display/D3DImage.h"
#include "display/D3DPolygon.h"
#include "display/TransitionObject.h"
#include "natives/AppNativePort.h"
#include "natives/DisplayObjectArguments.h"
#include "raster/PixelBuffer.h"
#include "raster/PixelOpLibrary.h"
#include "raster/PixelFormat.h"
#include "resource/TcpManager.h"
#include "scene/CanvasDrawImage.h"
#include "scene/DrawObjectCreation.h"
#include "scene/SpriteCanvas.h"
#include "sound/movies/MoviePlayerRig.h"
#include "transition/BuiltinTransitions.h"
#include "transition/NamedTransition.h"

namespace orrivel::testing {
namespace {

// A transition that records its set-up and counts the live ones.
class FakeTransition final : public NamedTransition {
 public:
  // Each field is static and shared by every instance, and SetUp resets none of them. A test that
  // changes category, applied or updateResult sets them itself. live rises in the constructor and
  // falls in the destructor, so it reads 0 once every started transition has been destroyed.
  static inline int live = 0;
  // Written by SetupV from the first cell after the target. With the tests' start calls ending in
  // 500, it reads 500.
  static inline int32_t duration = 0;
  // The target object SetupV was handed. The test reads its depth (32) to see that the canvas
  // itself was passed.
  static inline TransitionTarget* target = nullptr;
  // A copy of the most recent record passed to Apply, so its from, to and destination surfaces can
  // be compared after a Present.
  static inline TransitionApplyRecord last;
  // Counts Apply calls. Tests zero it before a Present and compare it with the number of bands
  // drawn, for example 3 for a 24-row canvas cut into 8-row bands.
  static inline int applied = 0;
  // Returned as-is by GetCategory. The category test sets it to 0, 1 and 2 to choose how a Present
  // drives the transition, and restores kTransitionFromTo at its end.
  static inline uint8_t category = kTransitionFromTo;
  // Whatever Update answers. Setting it non-zero makes the next Present stop the transition and
  // destroy it.
  static inline int32_t updateResult = 0;
  FakeTransition() { ++live; }
  ~FakeTransition() override { --live; }
  // Factory registered under the name "fake". Its int32_t argument is ignored. Each call makes a
  // new object, and live falls again only when whoever holds it deletes it.
  static TcpObject* Make(int32_t) { return new FakeTransition(); }

  uint8_t GetCategory() const override { return category; }
  const char* GetName() const override { return "fake"; }
  // Answers updateResult whatever time is passed.
  int32_t Update(uint32_t) override { return updateResult; }
  // Never reports finished, so the transition ends only when the end native is called, an Update
  // answers non-zero, or the linked image is deleted.
  int32_t IsFinished() const override { return 0; }
  // Records the whole record and counts the call, then always answers 0.
  int32_t Apply(const TransitionApplyRecord& record) override {
    last = record;
    ++applied;
    return 0;
  }
  // Takes the target from the first argument and the duration from cell 0 of the rest. A start
  // whose last cell is 500 leaves duration at 500.
  int32_t SetupV(const ObjectArgument& first, const ObjectArguments& rest) override {
    target = first.Object<TransitionTarget>();
    duration = rest.Cell(0);
    return 0;
  }
};

// Fixture over DisplayNativeRig whose host is given a transition manager listing only "fake", so
// the canvas-transition natives can find a transition by name.
class DisplayObjectNativesTest : public DisplayNativeRig {
 protected:
  void SetUp() override {
    DisplayNativeRig::SetUp();
    // Registered before the harness is built over transitions_, so "fake" is listed from the first
    // call. Any other name, such as "nothing", is answered with -2 by the start native.
    transitions_.RegisterObject(&FakeTransition::Make, "fake", 0, 0, nullptr, nullptr);
    GameHostSetup setup;
    setup.screenObjects = &transitions_;
    // The setup names transitions_ as the screen objects the harness's host looks transitions up
    // in.
    harness_ = std::make_unique<NativeHarness>(std::move(setup));
  }
  void TearDown() override {
    // Released in the reverse of SetUp's order: the harness goes before the rig it was built over.
    harness_.reset();
    DisplayNativeRig::TearDown();
  }

  // Returns the whole NativeCall, so tests can read Ran(), the raw result and the out-variables in
  // ints.
  NativeCall Call(std::string_view native, const std::vector<Arg>& args) { return harness_->Call(native, args); }
  // Expects the call to have run, then gives its result as a signed number. Failure codes such as
  // -1 and -2 compare directly this way.
  int32_t Result(std::string_view native, const std::vector<Arg>& args) {
    const NativeCall call = Call(native, args);
    EXPECT_TRUE(call.Ran()) << native;
    return call.Result();
  }
  // The same result read as an unsigned handle. 0 means nothing was made.
  uint32_t Made(std::string_view native, const std::vector<Arg>& args) { return uint32_t(Result(native, args)); }
  // A 32-bit canvas image made through the native, with its last cell set to 1.
  uint32_t Canvas(int32_t width, int32_t height) {
    return Made("NativeCreateCanvasImage", {Arg::Int(width), Arg::Int(height), Arg::Int(32), Arg::Int(1)});
  }
  // A memory picture: NativeCreateSurface with its last cell set to 0. In the creator test, that
  // call yields an image of kind 4.
  uint32_t MemoryPicture(int32_t width, int32_t height) {
    return Made("NativeCreateSurface", {Arg::Int(width), Arg::Int(height), Arg::Int(32), Arg::Int(0)});
  }

  // Declared before harness_, so as a member it is also destroyed after the harness that looks
  // transitions up in it.
  TcpManager transitions_;
  std::unique_ptr<NativeHarness> harness_;
};

TEST_F(DisplayObjectNativesTest, CreatorsListTheirObjectInTheCurrentGroupOrAnswerZero) {
  // Every creator below must file its object under group 7, whether it makes an image or a scene
  // object.
  Display().SetImageGroupId(7);
  struct Row {
    const char* native;
    std::vector<Arg> args;
    // The image kind GetKind must report; -1 routes the row to the scene-object table instead.
    int kind;  // -1: a scene object
  };
  const Row rows[] = {
      {"NativeCreateBlankSurfaceImage", {Arg::Int(8), Arg::Int(6)}, 0},
      {"NativeCreateDecodedCanvasObjectA", {Arg::Int(8), Arg::Int(6), Arg::Int(32), Arg::Int(1)}, 7},
      {"NativeCreateSurface", {Arg::Int(8), Arg::Int(6), Arg::Int(32), Arg::Int(0)}, 4},
      {"NativeLoadCanvasImage", {Arg::Int(8), Arg::Int(6), Arg::Int(32), Arg::Int(1)}, 9},
      {"NativeCreateCanvasImage", {Arg::Int(8), Arg::Int(6), Arg::Int(32), Arg::Int(0)}, 10},
      {"NativeCreateD3DColorBox", {Arg::Int(8), Arg::Int(6), Arg::Int(0xFF00FF00), Arg::Int(1), Arg::Int(2)}, -1},
      {"NativeCreateD3DTriangle",
       {Arg::Int(0), Arg::Int(0), Arg::Int(8), Arg::Int(0), Arg::Int(0), Arg::Int(8), Arg::Int(0xFFFFFFFF),
        Arg::Int(0), Arg::Int(0)},
       -1},
      {"NativeCreateRenderStateSet", {}, -1},
      {"NativeCreateStageStateSet", {}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.native);
    const uint32_t handle = Made(row.native, row.args);
    ASSERT_NE(handle, 0u);
    // Images and scene objects are listed apart, so each handle is looked up in the table its kind
    // belongs to.
    if (row.kind >= 0) {
      Image* image = Display().GetImage(handle);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->GetKind(), row.kind);
      EXPECT_EQ(image->GetGroupId(), 7);
    } else {
      SceneObject* object = Display().GetSceneObject(handle);
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->groupId, 7u);
    }
  }
  // A refused creation answers 0, never the device's own code.
  const size_t images = Display().ImageCount();
  // Zero width is refused.
  EXPECT_EQ(Made("NativeCreateSurface", {Arg::Int(0), Arg::Int(6), Arg::Int(32), Arg::Int(0)}), 0u);
  // A file that cannot be found is refused.
  EXPECT_EQ(Made("NativeLoadSurface", {Arg::Text("CG\\MISSING.BMP"), Arg::Int(0)}), 0u);
  // A text image from all-zero cells is refused.
  EXPECT_EQ(Made("NativeCreateTextImage", {Arg::Int(0), Arg::Int(0), Arg::Int(0)}), 0u);
  // None of the three refusals leaves an image listed behind.
  EXPECT_EQ(Display().ImageCount(), images);
}

TEST_F(DisplayObjectNativesTest, DeletingClearsTheVariableOnlyWhenTheObjectWent) {
  const uint32_t image = MemoryPicture(4, 4);
  // OutInt passes the script's variable. After the call, ints[0] holds what the native wrote back:
  // 0 once the image is gone.
  NativeCall call = Call("NativeDeleteImage", {Arg::OutInt(image)});
  EXPECT_EQ(call.result, 0u);
  EXPECT_EQ(call.ints[0], 0u);
  EXPECT_EQ(Display().GetImage(image), nullptr);
  // A handle no longer listed keeps the variable and gives the device's code.
  call = Call("NativeDeleteImage", {Arg::OutInt(image)});
  // The second delete answers 2 and leaves the variable holding the old handle.
  EXPECT_EQ(call.result, 2u);
  EXPECT_EQ(call.ints[0], image);

  // Scene objects are deleted through their own native, with the same clearing of the variable on
  // success.
  const uint32_t object = Made("NativeCreateRenderStateSet", {});
  call = Call("NativeDeleteSceneObject", {Arg::OutInt(object)});
  EXPECT_EQ(call.result, 0u);
  EXPECT_EQ(call.ints[0], 0u);
  // An image handle is no scene object.
  const uint32_t other = MemoryPicture(4, 4);
  // An image handle given to the scene-object delete answers 2. The variable is kept and the image
  // stays listed.
  call = Call("NativeDeleteSceneObject", {Arg::OutInt(other)});
  EXPECT_EQ(call.result, 2u);
  EXPECT_EQ(call.ints[0], other);
  EXPECT_NE(Display().GetImage(other), nullptr);
}

TEST_F(DisplayObjectNativesTest, PropertiesOfAnImageOrTheFailureValue) {
  const uint32_t image = MemoryPicture(9, 5);
  Display().GetImage(image)->SetUserValue1(11);
  Display().GetImage(image)->SetUserValue2(-3);
  const uint32_t font = Display().AddFont(std::make_unique<BoxFont>(kFontKindOutline, 8, 8));
  // DeleteImage takes the variable's address, so the number is first copied to kept. kept then
  // serves below as a handle that is no longer listed.
  uint32_t stale = MemoryPicture(2, 2);
  const uint32_t kept = stale;
  Display().DeleteImage(&stale);
  EXPECT_EQ(Result("NativeGetImageWidth", {Arg::Int(image)}), 9);
  EXPECT_EQ(Result("NativeGetImageHeight", {Arg::Int(image)}), 5);
  EXPECT_EQ(Result("NativeGetImageUserValue1", {Arg::Int(image)}), 11);
  EXPECT_EQ(Result("NativeGetImageUserValue2", {Arg::Int(image)}), -3);
  // A red cell of 0x1FF lands in the key's red byte as 0xFF; the low 24 bits read 0xFF0000.
  EXPECT_EQ(Result("NativeSetColorKeyRgb", {Arg::Int(image), Arg::Int(0x1FF), Arg::Int(0), Arg::Int(0)}), 0);
  EXPECT_EQ(Display().GetImage(image)->GetColorKey() & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(Result("NativeClearColorKey", {Arg::Int(image)}), 0);
  // Clearing sets the key back to kNoColorKey, not to any colour.
  EXPECT_EQ(Display().GetImage(image)->GetColorKey(), kNoColorKey);
  // Four handles that name no image: 0, a deleted one, a font's handle and an unlisted number.
  // Getters answer 0 and setters answer -1 for each.
  for (uint32_t none : {0u, kept, font, 0x7FFFFFFFu}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(Result("NativeGetImageWidth", {Arg::Int(none)}), 0);
    EXPECT_EQ(Result("NativeGetImageUserValue1", {Arg::Int(none)}), 0);
    EXPECT_EQ(Result("NativeSetColorKeyAt", {Arg::Int(none), Arg::Int(0), Arg::Int(0)}), -1);
    EXPECT_EQ(Result("NativeClearColorKey", {Arg::Int(none)}), -1);
    EXPECT_EQ(Result("NativeFillImage", {Arg::Int(none), Arg::Int(1), Arg::Int(2), Arg::Int(3)}), -1);
  }
}

TEST_F(DisplayObjectNativesTest, FillAnswersByKind) {
  const uint32_t picture = MemoryPicture(4, 4);
  const uint32_t canvas = Canvas(4, 4);
  const uint32_t blank = Made("NativeCreateBlankSurfaceImage", {Arg::Int(4), Arg::Int(4)});
  const uint32_t pixels = Display().AddImage(std::make_unique<PixelBuffer>());
  // A red cell of 0x112 lands in the pixel as 0x12, so with 0x34 and 0x56 the corner reads
  // 0x123456.
  EXPECT_EQ(Result("NativeFillImage", {Arg::Int(picture), Arg::Int(0x112), Arg::Int(0x34), Arg::Int(0x56)}), 0);
  EXPECT_EQ(PixelAt(GetObjectSurface(picture), 3, 3), 0x123456u);
  EXPECT_EQ(Result("NativeFillImage", {Arg::Int(canvas), Arg::Int(1), Arg::Int(2), Arg::Int(3)}), 0);
  EXPECT_EQ(PixelAt(GetObjectSurface(canvas), 0, 0), 0x010203u);
  // A blank display-surface image accepts the fill too. A PixelBuffer added straight to the
  // display answers -1.
  EXPECT_EQ(Result("NativeFillImage", {Arg::Int(blank), Arg::Int(1), Arg::Int(2), Arg::Int(3)}), 0);
  EXPECT_EQ(Result("NativeFillImage", {Arg::Int(pixels), Arg::Int(1), Arg::Int(2), Arg::Int(3)}), -1);
}

TEST_F(DisplayObjectNativesTest, DirtyTrackingActsOnAMemoryPictureOnly) {
  // The last cell 2 gives a memory picture that owns a dirty region, which the next assertion
  // requires.
  const uint32_t picture = Made("NativeCreateSurface", {Arg::Int(4), Arg::Int(4), Arg::Int(32), Arg::Int(2)});
  auto* surface = dynamic_cast<Surface*>(Display().GetImage(picture));
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(surface->OwnedRegion(), nullptr);
  // Switching tracking off detaches Region() but keeps OwnedRegion(). Switching it on attaches
  // that same owned region again. Both calls answer 1.
  EXPECT_EQ(Result("NativeSetSurfaceDirtyTracking", {Arg::Int(picture), Arg::Int(0)}), 1);
  EXPECT_EQ(surface->Region(), nullptr);
  EXPECT_EQ(Result("NativeSetSurfaceDirtyTracking", {Arg::Int(picture), Arg::Int(1)}), 1);
  EXPECT_EQ(surface->Region(), surface->OwnedRegion());
  // A canvas keeps its own recording; other handles write nothing.
  const uint32_t canvas = Canvas(4, 4);
  DirtyRegion* before = GetObjectSurface(canvas)->Region();
  // The canvas, 0 and an unlisted number all answer 1 as well, yet the canvas's region pointer is
  // left as it was.
  for (uint32_t other : {canvas, 0u, 0x7FFFFFFFu}) {
    EXPECT_EQ(Result("NativeSetSurfaceDirtyTracking", {Arg::Int(other), Arg::Int(0)}), 1);
  }
  EXPECT_EQ(GetObjectSurface(canvas)->Region(), before);
}

TEST_F(DisplayObjectNativesTest, TheScreenImageIsTheListedCanvasTheDevicePresents) {
  // Before any canvas is set, the screen image reads 0.
  EXPECT_EQ(Result("NativeGetScreenImage", {}), 0);
  const uint32_t screen = Made("NativeLoadCanvasImage", {Arg::Int(16), Arg::Int(8), Arg::Int(32), Arg::Int(1)});
  EXPECT_EQ(Result("NativeSetScreenImage", {Arg::Int(screen)}), 0);
  EXPECT_EQ(Made("NativeGetScreenImage", {}), screen);
  // Setting the screen canvas gives the display its width, 16.
  EXPECT_EQ(Display().contentWidth, 16);
  // Deleting the screen canvas makes the getter answer 0 again rather than a stale handle.
  Call("NativeDeleteImage", {Arg::OutInt(screen)});
  EXPECT_EQ(Result("NativeGetScreenImage", {}), 0);
}

// One frame of a numbered transition at its full progress copies the
// source whole, onto a memory picture and a canvas of the same size alike.
TEST_F(DisplayObjectNativesTest, DrawTransitionResolvesBothPicturesTheSameWay) {
  const uint32_t source = MemoryPicture(8, 8);
  // The source is filled with the colour checked later at (7, 7): 0x204060.
  GetObjectSurface(source)->FillRgb(0x20, 0x40, 0x60, nullptr);
  const uint32_t picture = MemoryPicture(8, 8);
  const uint32_t canvas = Made("NativeLoadCanvasImage", {Arg::Int(8), Arg::Int(8), Arg::Int(32), Arg::Int(0)});
  // Transition 0 at progress 256 into each destination. Both must end up row-for-row equal.
  for (uint32_t destination : {picture, canvas}) {
    EXPECT_EQ(Result("NativeDrawTransition", {Arg::Int(0), Arg::Int(destination), Arg::Int(source), Arg::Int(256),
                                              Arg::Int(0), Arg::Int(0), Arg::Int(0)}),
              0);
  }
  Surface* a = GetObjectSurface(picture);
  Surface* b = GetObjectSurface(canvas);
  for (int32_t y = 0; y < 8; ++y) {
    // 8 pixels of 4 bytes each: one whole 32-bit row.
    EXPECT_EQ(std::memcmp(a->GetScanLine(y), b->GetScanLine(y), 8 * 4), 0) << y;
  }
  EXPECT_EQ(PixelAt(a, 7, 7), 0x204060u);
  // A display-surface source goes to the screen, whose back surface is
  // missing here: the library's own failure, not the native's.
  const uint32_t shown = Made("NativeCreateBlankSurfaceImage", {Arg::Int(8), Arg::Int(8)});
  EXPECT_EQ(Result("NativeDrawTransition", {Arg::Int(0), Arg::Int(0), Arg::Int(shown), Arg::Int(256), Arg::Int(0),
                                            Arg::Int(0), Arg::Int(0)}),
            1);
  // No source, or a picture without a surface, draws nothing.
  const uint32_t pixels = Display().AddImage(std::make_unique<PixelBuffer>());
  // Four cases answer -1: no source, a PixelBuffer destination, a PixelBuffer source, and
  // destination 0 with a memory-picture source. Only a display-surface source is sent to the
  // screen.
  for (const auto& [destination, from] : {std::pair{picture, 0u}, std::pair{pixels, source},
                                          std::pair{picture, pixels}, std::pair{0u, source}}) {
    EXPECT_EQ(Result("NativeDrawTransition", {Arg::Int(0), Arg::Int(destination), Arg::Int(from), Arg::Int(256),
                                              Arg::Int(0), Arg::Int(0), Arg::Int(0)}),
              -1);
  }
}

TEST_F(DisplayObjectNativesTest, LinkedCanvasImagesAndTheirSwaps) {
  const uint32_t first = Canvas(8, 8);
  const uint32_t second = Canvas(8, 8);
  const uint32_t loaded = Made("NativeLoadCanvasImage", {Arg::Int(8), Arg::Int(8), Arg::Int(32), Arg::Int(1)});
  const uint32_t smaller = Canvas(4, 8);
  const uint32_t picture = MemoryPicture(8, 8);
  // A canvas of another size is refused with 1, and so is an 8-bit one below. A memory picture on
  // either side answers -1. None of these refusals leaves a link, as the 0 that follows shows.
  EXPECT_EQ(Result("NativeLinkCanvasImages", {Arg::Int(first), Arg::Int(smaller)}), 1);
  const uint32_t indexed = Made("NativeCreateCanvasImage", {Arg::Int(8), Arg::Int(8), Arg::Int(8), Arg::Int(1)});
  ASSERT_NE(indexed, 0u);
  EXPECT_EQ(Result("NativeLinkCanvasImages", {Arg::Int(first), Arg::Int(indexed)}), 1);
  EXPECT_EQ(Result("NativeLinkCanvasImages", {Arg::Int(first), Arg::Int(picture)}), -1);
  EXPECT_EQ(Result("NativeLinkCanvasImages", {Arg::Int(picture), Arg::Int(first)}), -1);
  EXPECT_EQ(Result("NativeGetLinkedCanvasImage", {Arg::Int(first)}), 0);
  EXPECT_EQ(Result("NativeLinkCanvasImages", {Arg::Int(first), Arg::Int(second)}), 0);
  EXPECT_EQ(Made("NativeGetLinkedCanvasImage", {Arg::Int(first)}), second);
  // A loaded canvas (kind 9) linked is not answered.
  EXPECT_EQ(Result("NativeLinkCanvasImages", {Arg::Int(first), Arg::Int(loaded)}), 0);
  EXPECT_EQ(Result("NativeGetLinkedCanvasImage", {Arg::Int(first)}), 0);
  EXPECT_EQ(Result("NativeLinkCanvasImages", {Arg::Int(first), Arg::Int(second)}), 0);

  SpriteCanvas* a = GetObjectSpriteCanvas(first);
  SpriteCanvas* b = GetObjectSpriteCanvas(second);
  struct Row {
    int mode;
    bool canvasesSwapped;
  };
  // Mode 1 leaves the canvases in place. Modes 0, 2, 7 and 0 again each swap, which makes four
  // swaps. An even count puts each image back on its own canvas, as the two checks after the loop
  // require.
  for (const Row& row : {Row{1, false}, Row{0, true}, Row{2, true}, Row{7, true}, Row{0, true}}) {
    SCOPED_TRACE(row.mode);
    SpriteCanvas* before = GetObjectSpriteCanvas(first);
    EXPECT_EQ(Result("NativeSwapWithLinkedCanvas", {Arg::Int(first), Arg::Int(row.mode)}), 1);
    EXPECT_EQ(GetObjectSpriteCanvas(first) != before, row.canvasesSwapped);
  }
  EXPECT_EQ(GetObjectSpriteCanvas(first), a);
  EXPECT_EQ(GetObjectSpriteCanvas(second), b);
  // A memory picture has nothing to swap with and answers 0.
  EXPECT_EQ(Result("NativeSwapWithLinkedCanvas", {Arg::Int(picture), Arg::Int(0)}), 0);
}

TEST_F(DisplayObjectNativesTest, CanvasTransitionsStartRunAndEnd) {
  const uint32_t first = Canvas(8, 8);
  const uint32_t second = Canvas(8, 8);
  const uint32_t picture = MemoryPicture(8, 8);
  // The start call passes canvas, name, 0, 1 and 500. The final 500 becomes
  // FakeTransition::duration.
  const auto start = [&](uint32_t canvas, const char* name) {
    return Result("NativeStartCanvasTransition",
                  {Arg::Int(canvas), Arg::Text(name), Arg::Int(0), Arg::Int(1), Arg::Int(500)});
  };
  // Failure codes differ by cause: -1 for an image that is no canvas, -2 for an unknown name, and
  // 2 for a canvas with no linked image.
  EXPECT_EQ(start(picture, "fake"), -1);
  EXPECT_EQ(start(first, "nothing"), -2);
  // Refused without a linked image: the transition is dropped.
  EXPECT_EQ(start(first, "fake"), 2);
  EXPECT_EQ(FakeTransition::live, 0);
  EXPECT_EQ(Result("NativeIsCanvasTransitionRunning", {Arg::Int(first)}), 0);

  EXPECT_EQ(Result("NativeLinkCanvasImages", {Arg::Int(first), Arg::Int(second)}), 0);
  EXPECT_EQ(start(first, "fake"), 0);
  EXPECT_EQ(FakeTransition::live, 1);
  EXPECT_EQ(FakeTransition::duration, 500);
  ASSERT_NE(FakeTransition::target, nullptr);
  // Depth 32 matches the 32-bit canvases made by Canvas().
  EXPECT_EQ(FakeTransition::target->GetDepth(), 32);
  EXPECT_EQ(Result("NativeIsCanvasTransitionRunning", {Arg::Int(first)}), 1);
  // The work surface is named by a handle the image natives take while the
  // transition runs; the same handle each time.
  const uint32_t work = Made("NativeGetCanvasTransitionSurface", {Arg::Int(first)});
  ASSERT_NE(work, 0u);
  // The handle names the part's own work surface, not a copy.
  EXPECT_EQ(GetObjectSurface(work), GetCanvasPart(first)->WorkSurface());
  EXPECT_EQ(Made("NativeGetCanvasTransitionSurface", {Arg::Int(first)}), work);
  EXPECT_EQ(Result("NativeGetCanvasTransitionSurface", {Arg::Int(second)}), 0);
  EXPECT_EQ(Result("NativeGetCanvasTransitionSurface", {Arg::Int(picture)}), 0);
  // A present mixes the canvas's picture (left) with the linked one's
  // (entered) into the work surface.
  CanvasDrawObject* part = GetCanvasPart(first);
  FakeTransition::applied = 0;
  // The Present is called with its first two arguments null and the rig's back surface, as in the
  // other Present calls below.
  EXPECT_EQ(part->Present(nullptr, nullptr, back_.get(), kPixelFormatX8R8G8B8, 0), 0);
  EXPECT_GE(FakeTransition::applied, 1);
  EXPECT_EQ(FakeTransition::last.from, part->GetSurface());
  EXPECT_EQ(FakeTransition::last.to, GetObjectSurface(second));
  EXPECT_EQ(FakeTransition::last.destination, part->WorkSurface());
  // Ending answers 1 and destroys the transition. A second end, here on a memory picture, answers
  // 0, and the work-surface handle is no longer given out.
  EXPECT_EQ(Result("NativeEndCanvasTransition", {Arg::Int(first)}), 1);
  EXPECT_EQ(Result("NativeIsCanvasTransitionRunning", {Arg::Int(first)}), 0);
  EXPECT_EQ(FakeTransition::live, 0);
  EXPECT_EQ(Result("NativeEndCanvasTransition", {Arg::Int(picture)}), 0);
  EXPECT_EQ(Result("NativeGetCanvasTransitionSurface", {Arg::Int(first)}), 0);

  // Deleting the linked image ends the transition it takes part in.
  EXPECT_EQ(start(first, "fake"), 0);
  // Deleting the linked image drops the pair as well, so the start that follows is refused with 2
  // as if nothing had ever been linked.
  Call("NativeDeleteImage", {Arg::OutInt(second)});
  EXPECT_EQ(FakeTransition::live, 0);
  EXPECT_EQ(GetCanvasPart(first)->PairedImage(), nullptr);
  EXPECT_EQ(start(first, "fake"), 2);

  // The canvas takes its work surface back when it goes: the handle the
  // script kept names nothing.
  ASSERT_NE(GetObjectSurface(work), nullptr);
  // The work surface goes with the canvas, so the handle read earlier looks up nothing.
  Call("NativeDeleteImage", {Arg::OutInt(first)});
  EXPECT_EQ(GetObjectSurface(work), nullptr);
}

// A canvas transition asks its picture for the lowered priority unless
// boot byte 15 switches that off, whatever hooks the shell installed.
int g_priorityEnters = 0;
TEST_F(DisplayObjectNativesTest, CanvasTransitionsAskForLowPriorityUnlessBootByte15IsSet) {
  const uint32_t first = Canvas(8, 8);
  const uint32_t second = Canvas(8, 8);
  ASSERT_EQ(Result("NativeLinkCanvasImages", {Arg::Int(first), Arg::Int(second)}), 0);
  // The hook adds 1 on each enter and takes 1 on each leave. After an end, the count must be back
  // at 0 in both passes.
  CanvasDrawObject::SetLowPriorityHook([](bool enter) { g_priorityEnters += enter ? 1 : -1; });
  // The boot byte is saved and restored after the loop so later tests see it unchanged.
  const uint8_t saved = AppPort().boot[15];
  for (const uint8_t off : {0, 1}) {
    SCOPED_TRACE(int(off));
    AppPort().boot[15] = off;
    g_priorityEnters = 0;
    EXPECT_EQ(Result("NativeStartCanvasTransition",
                     {Arg::Int(first), Arg::Text("fake"), Arg::Int(0), Arg::Int(1), Arg::Int(500)}),
              0);
    // With the byte at 0 the start enters low priority once. With it at 1, the hook is not
    // entered.
    EXPECT_EQ(g_priorityEnters, off ? 0 : 1);
    EXPECT_EQ(Result("NativeEndCanvasTransition", {Arg::Int(first)}), 1);
    EXPECT_EQ(g_priorityEnters, 0);
  }
  AppPort().boot[15] = saved;
  // The hook is cleared so no later test calls into a lambda that counts into this test's global.
  CanvasDrawObject::SetLowPriorityHook(nullptr);
}

TEST_F(DisplayObjectNativesTest, CategoryOneDrawsInOnePassAndAnUpdateThatStopsEndsThePresent) {
  // 320 pixels wide: the banded present cuts 8-row bands.
  const uint32_t first = Canvas(320, 24);
  // 24 rows cut into 8-row bands gives 3 bands when the transition is banded.
  const uint32_t second = Canvas(320, 24);
  ASSERT_EQ(Result("NativeLinkCanvasImages", {Arg::Int(first), Arg::Int(second)}), 0);
  CanvasDrawObject* part = GetCanvasPart(first);
  const auto start = [&] {
    return Result("NativeStartCanvasTransition",
                  {Arg::Int(first), Arg::Text("fake"), Arg::Int(0), Arg::Int(0), Arg::Int(500)});
  };
  struct Row {
    uint8_t category;
    int bands;
  };
  // Categories 0 and 2 are applied once per band (3), category 1 once for the whole picture.
  for (const Row row : {Row{0, 3}, Row{1, 1}, Row{2, 3}}) {
    SCOPED_TRACE(int(row.category));
    FakeTransition::category = row.category;
    // Each row can start again because the previous row's failing Update ended its transition and
    // left live at 0.
    ASSERT_EQ(start(), 0);
    FakeTransition::applied = 0;
    part->Present(nullptr, nullptr, back_.get(), kPixelFormatX8R8G8B8, 0);
    EXPECT_EQ(FakeTransition::applied, row.bands);
    // An update that answers non-zero stops the driving: nothing is
    // applied and the present ends.
    FakeTransition::updateResult = 4;
    part->Present(nullptr, nullptr, back_.get(), kPixelFormatX8R8G8B8, 0);
    // The stopped Present applies nothing, so applied still holds the first Present's count.
    EXPECT_EQ(FakeTransition::applied, row.bands);
    EXPECT_EQ(Result("NativeIsCanvasTransitionRunning", {Arg::Int(first)}), 0);
    EXPECT_EQ(FakeTransition::live, 0);
    FakeTransition::updateResult = 0;
  }
  // The category is restored so later tests get the default.
  FakeTransition::category = kTransitionFromTo;
}

TEST_F(DisplayObjectNativesTest, DeletingTheRuleImageEndsTheRuleTransitionWithoutReadingIt) {
  // Loads the named pixel-operation module. A failed load reports the library's own error text.
  PixelOpLibrary library("tvpgl.dll", nullptr, false);
  ASSERT_TRUE(library.HasModule()) << library.Error();
  SetCurrentPixelOpLibrary(&library);
  // A local whose destructor unpublishes the library on every way out, including an ASSERT's early
  // return. Declared after library, it is destroyed first, so nothing stays published once the
  // library is gone.
  struct Unpublish {
    ~Unpublish() {
      SetCurrentPixelOpLibrary(nullptr);
      ResetPixelOpEntries();
    }
  } unpublish;
  // Registers the startup transitions, among them the "rule" transition started below.
  ASSERT_EQ(RegisterStartupTransitions(transitions_), 0);
  const uint32_t first = Canvas(8, 8);
  const uint32_t second = Canvas(8, 8);
  // An 8-bit memory picture to serve as the rule image.
  uint32_t rule = Made("NativeCreateSurface", {Arg::Int(8), Arg::Int(8), Arg::Int(8), Arg::Int(0)});
  ASSERT_EQ(Result("NativeLinkCanvasImages", {Arg::Int(first), Arg::Int(second)}), 0);
  // The two extra cells pass the rule image and 16 after the usual canvas, name, 0, 1 and
  // duration.
  ASSERT_EQ(Result("NativeStartCanvasTransition", {Arg::Int(first), Arg::Text("rule"), Arg::Int(0), Arg::Int(1),
                                                   Arg::Int(100000), Arg::Int(rule), Arg::Int(16)}),
            0);
  CanvasDrawObject* part = GetCanvasPart(first);
  // The first frame reads the rule and leaves the transition running.
  EXPECT_EQ(part->Present(nullptr, nullptr, back_.get(), kPixelFormatX8R8G8B8, 0), 0);
  EXPECT_EQ(Result("NativeIsCanvasTransitionRunning", {Arg::Int(first)}), 1);
  // The script deletes the rule image while the wipe runs: the next frame
  // must not read it, and the transition ends there.
  EXPECT_EQ(Call("NativeDeleteImage", {Arg::OutInt(rule)}).result, 0u);
  part->Present(nullptr, nullptr, back_.get(), kPixelFormatX8R8G8B8, 0);
  EXPECT_EQ(Result("NativeIsCanvasTransitionRunning", {Arg::Int(first)}), 0);
}

TEST_F(DisplayObjectNativesTest, Direct3DImagesTakeAWholeImageOrARectangle) {
  const uint32_t image = Made("NativeCreateBlankSurfaceImage", {Arg::Int(16), Arg::Int(8)});
  // An absent rectangle takes the whole 16 by 8 image. Cells 5 and 6 are then ignored for the
  // bounds.
  const uint32_t whole = Made("NativeCreateD3DImage", {Arg::Int(image), Arg::Absent(), Arg::Int(0), Arg::Int(0),
                                                      Arg::Int(0), Arg::Int(5), Arg::Int(6)});
  auto* object = dynamic_cast<D3DImage*>(Display().GetSceneObject(whole));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->SourceRect(), (Rect{0, 0, 16, 8}));
  Rect bounds;
  ASSERT_TRUE(object->GetBounds(&bounds));
  EXPECT_EQ(bounds.left, 0) << "cells 5 and 6 are 0 with the whole image";
  // -1 is an ordinary coordinate.
  const uint32_t part = Made("NativeCreateD3DImage", {Arg::Int(image), Arg::Int(-1), Arg::Int(2), Arg::Int(4),
                                                     Arg::Int(6), Arg::Int(5), Arg::Int(6)});
  object = dynamic_cast<D3DImage*>(Display().GetSceneObject(part));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->SourceRect(), (Rect{0, 2, 4, 6}));
  ASSERT_TRUE(object->GetBounds(&bounds));
  EXPECT_EQ(bounds.left, 5);
  EXPECT_EQ(bounds.top, 6);
  // A memory picture has no display surface; a stale handle names nothing.
  EXPECT_EQ(Made("NativeCreateD3DImage", {Arg::Int(MemoryPicture(4, 4)), Arg::Absent()}), 0u);
  EXPECT_EQ(Made("NativeCreateD3DImage", {Arg::Int(0x7FFFFFFF), Arg::Absent()}), 0u);
}

TEST_F(DisplayObjectNativesTest, PolygonPrimitivesAndTheirPoints) {
  // A count of 3 followed by three x, y pairs.
  const std::vector<Arg> points = {Arg::Int(3), Arg::Int(0), Arg::Int(0), Arg::Int(8),
                                   Arg::Int(0), Arg::Int(0), Arg::Int(8)};
  // Expected mode for primitives 0 to 5. Primitive 6 is refused with 0.
  const uint8_t modes[] = {D3DPolygon::kModeList, D3DPolygon::kModeStrip, D3DPolygon::kModeFan,
                           D3DPolygon::kModeList, D3DPolygon::kModeList,  D3DPolygon::kModeList};
  for (int primitive = 0; primitive <= 6; ++primitive) {
    SCOPED_TRACE(primitive);
    std::vector<Arg> args = {Arg::Int(primitive), Arg::Int(0xFFFFFFFF)};
    args.insert(args.end(), points.begin(), points.end());
    const NativeCall call = Call("NativeCreateD3DPolygon", args);
    ASSERT_TRUE(call.Ran());
    if (primitive == 6) {
      EXPECT_EQ(call.result, 0u);
      continue;
    }
    auto* polygon = dynamic_cast<D3DPolygon*>(Display().GetSceneObject(call.result));
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->Mode(), modes[primitive]);
  }
  // A count that runs past the arena ends the step as invalid code.
  const NativeCall past = Call("NativeCreateD3DPolygon", {Arg::Int(0), Arg::Int(-1), Arg::Int(0x10000000)});
  EXPECT_FALSE(past.Ran());
  EXPECT_EQ(past.result, 0u);
}

TEST_F(DisplayObjectNativesTest, TransitionObjectsTakeDisplaySurfaceImagesOnly) {
  const uint32_t source = Made("NativeCreateBlankSurfaceImage", {Arg::Int(8), Arg::Int(8)});
  const uint32_t picture = MemoryPicture(8, 8);
  // A display-surface image as source with mode 3. The object keeps both.
  const uint32_t made = Made("NativeCreateTransitionObject",
                             {Arg::Int(0), Arg::Int(source), Arg::Int(3), Arg::Absent(), Arg::Int(9), Arg::Int(9)});
  auto* object = dynamic_cast<TransitionObject*>(Display().GetSceneObject(made));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Source(), Display().GetImage(source));
  EXPECT_EQ(object->Mode(), 3u);
  // A memory picture as source, a memory picture in the first cell, and a 0 source are each
  // refused with 0.
  EXPECT_EQ(Made("NativeCreateTransitionObject", {Arg::Int(0), Arg::Int(picture), Arg::Int(3), Arg::Absent()}), 0u);
  EXPECT_EQ(Made("NativeCreateTransitionObject", {Arg::Int(picture), Arg::Int(source), Arg::Int(3), Arg::Absent()}),
            0u);
  EXPECT_EQ(Made("NativeCreateTransitionObject", {Arg::Int(0), Arg::Int(0), Arg::Int(3), Arg::Absent()}), 0u);
}

// Objects that borrow an image let go of it when a script deletes it: the
// scene draws on without it and the handles left behind name nothing.
TEST_F(DisplayObjectNativesTest, DeletingABorrowedImageLeavesNothingDangling) {
  const uint32_t image = Made("NativeCreateBlankSurfaceImage", {Arg::Int(8), Arg::Int(8)});
  const uint32_t shown = Made("NativeCreateD3DImage", {Arg::Int(image), Arg::Absent()});
  const uint32_t transition =
      Made("NativeCreateTransitionObject", {Arg::Int(0), Arg::Int(image), Arg::Int(3), Arg::Absent()});
  ASSERT_NE(shown, 0u);
  ASSERT_NE(transition, 0u);
  // Added to the registry so DrawAll visits both objects after their image is deleted.
  Display().Registry().Add(Display().GetSceneObject(shown), 0, 0);
  Display().Registry().Add(Display().GetSceneObject(transition), 0, 0);
  EXPECT_EQ(Call("NativeDeleteImage", {Arg::OutInt(image)}).result, 0u);
  auto* object = dynamic_cast<D3DImage*>(Display().GetSceneObject(shown));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetImage(), nullptr);
  EXPECT_FALSE(object->IsVisible());
  EXPECT_EQ(dynamic_cast<TransitionObject*>(Display().GetSceneObject(transition))->Source(), nullptr);
  // Drawing the scene still succeeds with the image gone.
  EXPECT_EQ(Display().Registry().DrawAll(0, 0, &Display()), 0);
  // The deleted handle now answers 0 for width and cannot make a new Direct3D image.
  EXPECT_EQ(Result("NativeGetImageWidth", {Arg::Int(image)}), 0);
  EXPECT_EQ(Made("NativeCreateD3DImage", {Arg::Int(image), Arg::Absent()}), 0u);

  // A sprite over a memory picture, on a canvas, lets go of it too.
  BoundPixelOps pixelOps;
  const uint32_t picture = MemoryPicture(8, 8);
  uint32_t sprite = 0;
  // CreateImageSprite writes the new sprite's handle through its second argument.
  ASSERT_EQ(CreateImageSprite(Display(), &sprite, picture, nullptr, 0, 0), 0);
  const uint32_t canvas = Canvas(16, 16);
  // The sprite goes on the canvas's main list, so the canvas's Present draws it.
  GetObjectSpriteCanvas(canvas)->MainList().Add(Display().GetSprite(sprite), 0, 0);
  EXPECT_EQ(Call("NativeDeleteImage", {Arg::OutInt(picture)}).result, 0u);
  EXPECT_FALSE(Display().GetSprite(sprite)->IsVisible());
  // After the picture is deleted, the sprite is hidden and the canvas still presents with 0.
  EXPECT_EQ(GetCanvasPart(canvas)->Present(nullptr, nullptr, back_.get(), kPixelFormatX8R8G8B8, 0), 0);
}

}  // namespace
}  // namespace orrivel::testing
