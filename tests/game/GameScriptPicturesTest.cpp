// What a script's pictures show in the running game: a sprite shows what
// its picture holds at the next frame after the script draws into it; a
// running canvas transition lends its work surface to the image natives;
// a running canvas transition leaves out an overlay list the script hid;
// the state sets the script makes take the blend and stage values it gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "display/DrawObjectManager.h"
#include "display/StateSets.h"
#include "elg/PngFile.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/GameScriptHost.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

class GameScriptPicturesTest : public RunningGameTest {
 protected:
  // Runs the scripts on the input (frame lines as in an input file), with
  // snapshots written into the test's folder; eachFrame as RunInput's.
  void Play(GameApplication& app, const char* script, const std::string& input,
            const std::function<void()>& eachFrame = [] {}) {
    WriteScripts(script);
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    RunInput(app, run, eachFrame);
  }
  static uint32_t Read(GameApplication& app, size_t variable) {
    uint32_t value = 0;
    app.scripts->Space().Read32(app.scripts->LiveRecords()[variable].address, value);
    return value;
  }
};

// MAIN shows a 64 x 64 picture filled blue through a sprite at the top-left
// of the screen canvas; on its tenth frame it fills the picture's middle
// red, and nothing else.
constexpr const char* kDrawsIntoASpritesPicture = R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int frames = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  mov $picture @blue
  native !NativeFillRectRgb @blue $result
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 10 @fill.1
fill:
  bz 0 @wait
  mov $picture @red
  native !NativeFillRectRgb @red $result
wait:
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 64 32 2
blue:        word 0 0 0 64 64 0 0 255
red:         word 0 16 16 48 48 255 0 0
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
)";

// The red shows at the next frame, inside the filled square only.
TEST_F(GameScriptPicturesTest, ASpriteShowsWhatItsPictureHoldsAfterTheScriptDrawsIntoIt) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kDrawsIntoASpritesPicture, "6 snapshot before\n16 snapshot after\n18 quit\n");
  EXPECT_EQ(Shown("before", 32, 32), 0x0000FFu);
  EXPECT_EQ(Shown("after", 32, 32), 0xFF0000u) << "the fill shows";
  EXPECT_EQ(Shown("after", 20, 20), 0xFF0000u);
  EXPECT_EQ(Shown("after", 8, 8), 0x0000FFu) << "outside the fill the picture stays";
  EXPECT_EQ(Shown("after", 56, 40), 0x0000FFu);
}

// MAIN links two screen-sized canvas images, starts a cross transition on
// the first and asks for its work surface (native 256), then for that
// surface's width and a pixel drawn into it; after the transition is ended
// it asks again.
constexpr const char* kAsksForTheWorkSurface = R"(
vars
  int first = 0
  int second = 0
  int result = 0
  int started = 0
  int work = 0
  int width = 0
  int pixel = 0
  int after = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $first
  native !NativeCreateCanvasImage @canvasArgs $second
  native !NativeSetScreenImage $first $result
  mov $first @linkArgs
  mov $second @linkArgs+4
  native !NativeLinkCanvasImages @linkArgs $result
  mov $first @startArgs
  native !NativeStartCanvasTransition @startArgs $started
  native !NativeGetCanvasTransitionSurface $first $work
  native !NativeGetImageWidth $work $width
  mov $work @fillArgs
  native !NativeFillRect @fillArgs $result
  mov $work @pixelArgs
  native !NativeGetPixel @pixelArgs $pixel
  native !NativeEndCanvasTransition $first $result
  native !NativeGetCanvasTransitionSurface $first $after
wait:
  yield
  jmp @wait
data
canvasArgs: word 640 480 32 1
linkArgs:   word 0 0
startArgs:  word 0 @cross 0 1 5000
cross:      string "cross"
fillArgs:   word 0 0x00123456 0 0 8 8
pixelArgs:  word 0 2 2
)";

TEST_F(GameScriptPicturesTest, ARunningCanvasTransitionLendsItsWorkSurface) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kAsksForTheWorkSurface, "4 quit\n");
  ASSERT_TRUE(app.scripts);
  enum { kStarted = 3, kWork, kWidth, kPixel, kAfter };
  ASSERT_EQ(Read(app, kStarted), 0u) << "the transition started";
  EXPECT_NE(Read(app, kWork), 0u);
  EXPECT_EQ(Read(app, kWidth), 640u) << "the work surface answers as an image";
  EXPECT_EQ(Read(app, kPixel) & 0x00FFFFFF, 0x00123456u) << "and is drawn into";
  EXPECT_EQ(Read(app, kAfter), 0u) << "no transition runs";
}

// MAIN presents a canvas image with an overlay list holding a red box,
// links a second one and starts a long cross to it; on its tenth frame it
// hides the first canvas's overlay list (native 427).
constexpr const char* kHidesTheOverlayDuringACross = R"(
vars
  int first = 0
  int second = 0
  int box = 0
  int result = 0
  int started = -7
  int frames = 0
scene MAIN
  native !NativeLoadCanvasImage @canvasArgs $first
  native !NativeLoadCanvasImage @canvasArgs $second
  native !NativeSetScreenImage $first $result
  mov $first @firstBack
  native !NativeSetCanvasBackgroundColor @firstBack $result
  mov $second @secondBack
  native !NativeSetCanvasBackgroundColor @secondBack $result
  native !NativeCreateColorBoxSprite @boxArgs $box
  mov $first @addArgs
  mov $box @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $first @linkArgs
  mov $second @linkArgs+4
  native !NativeLinkCanvasImages @linkArgs $result
  mov $first @startArgs
  native !NativeStartCanvasTransition @startArgs $started
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 10 @hide.1
hide:
  bz 0 @wait
  mov $first @hideArgs
  native !NativeSetCanvasListsHidden @hideArgs $result
wait:
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 2
firstBack:  word 0 0xFF000000 1
secondBack: word 0 0xFF0000FF 1
boxArgs:    word 64 64 0xFFFF0000 100 100
addArgs:    word 0 0 1 0 1
linkArgs:   word 0 0
startArgs:  word 0 @cross 1 0 100000
cross:      string "cross"
hideArgs:   word 0 0 1
)";

// While the cross runs, the box of the overlay list stands over the
// picture; once the script hides that list, the running cross leaves it
// out as a render of the canvas does.
TEST_F(GameScriptPicturesTest, ARunningCanvasTransitionLeavesOutAnOverlayListTheScriptHid) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kHidesTheOverlayDuringACross, "6 snapshot shown\n16 snapshot hidden\n18 quit\n");
  ASSERT_TRUE(app.scripts);
  ASSERT_EQ(Read(app, 4), 0u) << "the cross started";
  EXPECT_EQ(Shown("shown", 130, 130), 0xFF0000u) << "the overlay's box over the cross";
  EXPECT_EQ(Shown("hidden", 130, 130) >> 16, 0u) << "no red once the overlay list is hidden";
  EXPECT_EQ(Shown("hidden", 20, 20) >> 16, 0u);
}

// MAIN makes a render-state and a stage-state set and gives them blend
// bytes (native 287) and the stage set its colour and alpha triples
// (natives 297, 298), keeping each answer.
constexpr const char* kFillsStateSets = R"(
vars
  int render = 0
  int stage = 0
  int answers = 0
  int a1 = 0
  int a2 = 0
  int a3 = 0
  int a4 = 0
scene MAIN
  native !NativeCreateRenderStateSet @none $render
  native !NativeCreateStageStateSet @none $stage
  mov $render @renderBlend
  native !NativeSetSceneBlendBytes @renderBlend $answers
  mov $stage @stageBlend
  native !NativeSetSceneBlendBytes @stageBlend $a1
  mov $stage @colour
  native !NativeSetQuadStage1 @colour $a2
  mov $stage @alpha
  native !NativeSetQuadStage2 @alpha $a3
  mov $render @colour
  native !NativeSetQuadStage1 @colour $a4
wait:
  yield
  jmp @wait
data
none:        word 0
renderBlend: word 0 1 5 6
stageBlend:  word 0 1 2 255
colour:      word 0 4 2 3
alpha:       word 0 2 2 0
)";

TEST_F(GameScriptPicturesTest, StateSetsTakeTheValuesTheScriptGives) {
  testing::ProgramObjects program;
  GameApplication app;
  struct Render {
    uint8_t alphaBlendEnable = 0, srcBlend = 0, destBlend = 0, cullMode = 0;
  } render;
  struct Stage {
    uint8_t alphaBlendEnable = 0, srcBlend = 0, destBlend = 0, colorOp = 0, colorArg1 = 0, colorArg2 = 0,
            alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
    uint32_t textureFactor = 0;
  } stage;
  Play(app, kFillsStateSets, "3 quit\n", [&] {
    DrawObjectManager* objects = ScriptDisplayObjects();
    if (objects == nullptr || !app.scripts) return;
    if (auto* s = dynamic_cast<StageStateSet*>(objects->GetSceneObject(Read(app, 1)))) {
      stage = {s->alphaBlendEnable, s->srcBlend, s->destBlend, s->colorOp,    s->colorArg1,
               s->colorArg2,        s->alphaOp,  s->alphaArg1, s->alphaArg2, s->textureFactor};
    }
    if (auto* r = dynamic_cast<RenderStateSet*>(objects->GetSceneObject(Read(app, 0))))
      render = {r->alphaBlendEnable, r->srcBlend, r->destBlend, r->cullMode};
  });
  ASSERT_TRUE(app.scripts);
  EXPECT_EQ(Read(app, 2), 1u);
  EXPECT_EQ(Read(app, 3), 1u);
  EXPECT_EQ(Read(app, 4), 1u);
  EXPECT_EQ(Read(app, 5), 1u);
  EXPECT_EQ(Read(app, 6), 0u) << "a render-state set has no stage triples";
  EXPECT_EQ(render.alphaBlendEnable, 1);
  EXPECT_EQ(render.srcBlend, 5);
  EXPECT_EQ(render.destBlend, 6);
  EXPECT_EQ(render.cullMode, kStateUnchanged);
  EXPECT_EQ(stage.alphaBlendEnable, 1);
  EXPECT_EQ(stage.srcBlend, 2);
  EXPECT_EQ(stage.destBlend, kStateUnchanged) << "255 leaves the state as it is";
  EXPECT_EQ(stage.colorOp, 4);
  EXPECT_EQ(stage.colorArg1, 2);
  EXPECT_EQ(stage.colorArg2, 3);
  EXPECT_EQ(stage.alphaOp, 2);
  EXPECT_EQ(stage.alphaArg1, 2);
  EXPECT_EQ(stage.alphaArg2, 0);
  EXPECT_EQ(stage.textureFactor, kTextureFactorUnchanged);
}

}  // namespace
}  // namespace orrivel
