// What a script's scene objects show in the running game when the display
// has a Direct3D scene (the player's Direct3D setting with blits): a
// coloured box and a textured quad that the script creates and registers
// are drawn at the next frame, in priority order, where the script put them,
// and a box the script moves leaves its old place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunningGame.h"
#include "SnapshotGolden.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"
#include "natives/GameScriptHost.h"
#include "platform/headless/HeadlessPresenter.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

class SceneObjectsProgramTest : public RunningGameTest {
 protected:
  void Play(GameApplication& app, const char* script, const std::string& input) {
    WriteScripts(script);
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    RunInput(app, run, [] {});
  }
};

// The script takes the screen canvas away (native 239 with 0), so the
// display shows the back surface the scene draws into. MAIN registers a
// black box over the whole screen as its ground at priority 30 (the scene
// is not cleared between frames, and higher priorities draw first), an
// opaque red box of 40 x 30 at (100, 50) at priority 20 and an image object
// of a 32 x 32 green surface image at (120, 60) at priority 10, so the image
// lies over the box's lower right, and a transition object of mode 0 from
// no destination to that image at its whole progress (256), at (300, 200)
// and priority 5; on the tenth frame it moves the box 200 pixels right.
constexpr const char* kRegistersSceneObjects = R"(
vars
  int box = 0
  int boxIn = -9
  int image = 0
  int filled = -9
  int quad = 0
  int quadIn = -9
  int shift = 0
  int shiftIn = -9
  int result = 0
  int frames = 0
scene MAIN
  native !NativeSetScreenImage @none $result
  native !NativeCreateD3DColorBox @groundArgs $result
  mov $result @groundReg
  native !NativeRegisterSceneObject @groundReg $result
  native !NativeCreateD3DColorBox @boxArgs $box
  mov $box @boxReg
  native !NativeRegisterSceneObject @boxReg $boxIn
  native !NativeCreateBlankSurfaceImage @imageArgs $image
  mov $image @fillArgs
  native !NativeFillImage @fillArgs $filled
  mov $image @quadArgs
  native !NativeCreateD3DImage @quadArgs $quad
  mov $quad @placeArgs
  native !NativeSetSceneObjectPosition @placeArgs $result
  mov $quad @quadReg
  native !NativeRegisterSceneObject @quadReg $quadIn
  mov $image @shiftArgs+4
  native !NativeCreateTransitionObject @shiftArgs $shift
  mov $shift @shiftReg
  native !NativeRegisterSceneObject @shiftReg $shiftIn
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 10 @move.1
move:
  bz 0 @wait
  mov $box @moveArgs
  native !NativeMoveSceneObject @moveArgs $result
wait:
  yield
  jmp @loop
data
none:      word 0
groundArgs: word 640 480 0xFF000000 0 0
groundReg: word 0 30 0
boxArgs:   word 40 30 0xFFFF0000 100 50
boxReg:    word 0 20 0
imageArgs: word 32 32
fillArgs:  word 0 0 255 0
quadArgs:  word 0 65535 0 0 0 0 0
placeArgs: word 0 120 60
quadReg:   word 0 10 0
moveArgs:  word 0 200 0
shiftArgs: word 0 0 0 300 200 256
shiftReg:  word 0 5 0
)";

TEST_F(SceneObjectsProgramTest, RegisteredSceneObjectsAreDrawnWhereTheScriptPutsThem) {
  WriteSceneSettings(1);
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kRegistersSceneObjects, "6 snapshot before\n16 snapshot after\n18 quit\n");
  ASSERT_TRUE(app.scripts);
  EXPECT_NE(Read(app, 0), 0) << "the box is made";
  EXPECT_EQ(Read(app, 1), 0) << "and registered";
  EXPECT_NE(Read(app, 2), 0) << "the surface image is made";
  EXPECT_EQ(Read(app, 3), 0) << "and filled";
  EXPECT_NE(Read(app, 4), 0) << "the image object is made";
  EXPECT_EQ(Read(app, 5), 0) << "and registered";
  EXPECT_NE(Read(app, 6), 0) << "the transition object is made";
  EXPECT_EQ(Read(app, 7), 0) << "and registered";

  EXPECT_EQ(Shown("before", 100, 50), 0xFF0000u);
  EXPECT_EQ(Shown("before", 139, 59), 0xFF0000u);
  EXPECT_EQ(Shown("before", 99, 50), 0x000000u);
  EXPECT_EQ(Shown("before", 140, 50), 0x000000u);
  // The image, of a lower priority, is drawn after the box and over it.
  EXPECT_EQ(Shown("before", 130, 70), 0x00FF00u);
  EXPECT_EQ(Shown("before", 151, 91), 0x00FF00u);
  EXPECT_EQ(Shown("before", 152, 91), 0x000000u);

  // The transition object at its whole progress shows its source where the
  // script placed it.
  EXPECT_EQ(Shown("before", 300, 200), 0x00FF00u);
  EXPECT_EQ(Shown("before", 331, 231), 0x00FF00u);
  EXPECT_EQ(Shown("before", 332, 231), 0x000000u);
  EXPECT_EQ(Shown("before", 299, 200), 0x000000u);

  EXPECT_EQ(Shown("after", 300, 50), 0xFF0000u);
  EXPECT_EQ(Shown("after", 339, 79), 0xFF0000u);
  EXPECT_EQ(Shown("after", 110, 55), 0x000000u) << "the box's old place is drawn again";
  EXPECT_EQ(Shown("after", 130, 70), 0x00FF00u);
}

// Without Direct3D but with blits the display keeps a back surface that the
// frame pump fills with the script's background colour (native 195) before
// each frame when the script asks for it (native 196). MAIN sets dark blue,
// then green on the tenth frame.
constexpr const char* kClearsEachFrame = R"(
vars
  int result = 0
  int frames = 0
scene MAIN
  native !NativeSetScreenImage @none $result
  native !NativeSetBackgroundColor @blue $result
  native !NativeSetClearEachFrame @on $result
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 10 @green.1
green:
  bz 0 @wait
  native !NativeSetBackgroundColor @greenArgs $result
wait:
  yield
  jmp @loop
data
none:      word 0
blue:      word 0 0 160
greenArgs: word 0 200 0
on:        word 1
)";

TEST_F(SceneObjectsProgramTest, TheFramePumpFillsTheBackgroundEachFrameWithTheScriptsColour) {
  WriteSceneSettings(0);
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kClearsEachFrame, "6 snapshot before\n16 snapshot after\n18 quit\n");
  ASSERT_TRUE(app.scripts);
  EXPECT_EQ(Shown("before", 20, 20), 0x0000A0u);
  EXPECT_EQ(Shown("before", 630, 470), 0x0000A0u);
  EXPECT_EQ(Shown("after", 20, 20), 0x00C800u);
  EXPECT_EQ(Shown("after", 630, 470), 0x00C800u);
}

// The screen canvas shows a still picture, a blue square on black, through
// the display's back surface (blits). When the window's renderer is reset
// (its textures are gone, as when the display changes under the program),
// the display takes its primary surface as lost, and the next frame puts
// the whole picture up again although nothing in it changed. (Presented
// straight to the window, the presenter itself uploads the whole picture
// into the texture it makes again.)
constexpr const char* kShowsAStillPicture = R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  mov $picture @blue
  native !NativeFillRect @blue $result
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
wait:
  yield
  jmp @wait
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 64 32 2
blue:        word 0 0xFF0000FF 65535 0 0 0
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
)";

TEST_F(SceneObjectsProgramTest, AfterARendererResetTheNextFrameShowsTheWholePicture) {
  WriteSceneSettings(0);
  testing::ProgramObjects program;
  GameApplication app;
  WriteScripts(kShowsAStillPicture);
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput("20 snapshot after\n22 quit\n", events, &error)) << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  int frames = 0;
  uint32_t presentsBefore = 0;
  std::vector<Rect> afterReset;
  uint32_t seen = 0;
  RunInput(app, run, [&] {
    ++frames;
    if (!app.mainWindow.IsValid()) return;
    platform::HeadlessPresenter& presenter = backend().Frames();
    const auto* shown = presenter.LastFrame(app.mainWindow.GetHandle());
    if (frames == 12) {
      presentsBefore = shown != nullptr ? shown->count : 0;
      seen = presentsBefore;
      presenter.RaiseDeviceReset();
      return;
    }
    if (frames > 12 && shown != nullptr && shown->count != seen) {
      seen = shown->count;
      afterReset.push_back(shown->lastDirty);
    }
  });
  ASSERT_TRUE(app.scripts);
  ASSERT_FALSE(afterReset.empty()) << "a frame is presented after the reset";
  EXPECT_EQ(afterReset.front(), (Rect{0, 0, 640, 480})) << "the whole picture goes up";
  EXPECT_EQ(Shown("after", 32, 32), 0x0000FFu);
  EXPECT_EQ(Shown("after", 100, 100), 0x000000u);
}


// Native 286 turns a scene object's corners about its anchor: cell 1 names
// the anchor, cell 2 the angle in 512ths of a turn. MAIN registers a black
// ground, then turns each kind a quarter (128) anticlockwise: a red colour
// box of 60 x 20 at (40, 60) about its centre (4), a textured quad of a
// 60 x 20 green canvas picture with a yellow left end at (200, 100) about
// its top-left corner (0), and a blue triangle (0, 0), (60, 0), (0, 20) at
// (320, 30) about the bottom-right corner of its bounds (3).
constexpr const char* kTurnsAboutAnchors = R"(
vars
  int boxTurned = -9
  int quadTurned = -9
  int triangleTurned = -9
  int marked = -9
  int result = 0
  int box = 0
  int image = 0
  int quad = 0
  int triangle = 0
scene MAIN
  native !NativeSetScreenImage @none $result
  native !NativeCreateD3DColorBox @groundArgs $result
  mov $result @groundReg
  native !NativeRegisterSceneObject @groundReg $result
  native !NativeCreateD3DColorBox @boxArgs $box
  mov $box @boxReg
  native !NativeRegisterSceneObject @boxReg $result
  mov $box @boxTurn
  native !NativeSetSceneObjectAnchor @boxTurn $boxTurned
  native !NativeCreateDecodedCanvasObjectB @imageArgs $image
  mov $image @fillArgs
  native !NativeFillRectRgb @fillArgs $result
  mov $image @endArgs
  native !NativeFillRectRgb @endArgs $marked
  mov $image @quadArgs
  native !NativeCreateD3DQuadSubclass @quadArgs $quad
  mov $quad @placeArgs
  native !NativeSetSceneObjectPosition @placeArgs $result
  mov $quad @quadReg
  native !NativeRegisterSceneObject @quadReg $result
  mov $quad @quadTurn
  native !NativeSetSceneObjectAnchor @quadTurn $quadTurned
  native !NativeCreateD3DTriangle @triangleArgs $triangle
  mov $triangle @triangleReg
  native !NativeRegisterSceneObject @triangleReg $result
  mov $triangle @triangleTurn
  native !NativeSetSceneObjectAnchor @triangleTurn $triangleTurned
wait:
  yield
  jmp @wait
data
none:         word 0
groundArgs:   word 640 480 0xFF000000 0 0
groundReg:    word 0 30 0
boxArgs:      word 60 20 0xFFFF0000 40 60
boxReg:       word 0 20 0
boxTurn:      word 0 4 128
imageArgs:    word 32 60 20 32 0
fillArgs:     word 0 0 0 60 20 0 255 0
endArgs:      word 0 0 0 12 20 255 255 0
quadArgs:     word 0 65535 0 0 0 0 0
placeArgs:    word 0 200 100
quadReg:      word 0 10 0
quadTurn:     word 0 0 128
triangleArgs: word 0 0 60 0 0 20 0xFF4080FF 320 30
triangleReg:  word 0 10 0
triangleTurn: word 0 3 128
)";

TEST_F(SceneObjectsProgramTest, Native286TurnsEachKindAboutItsAnchor) {
  WriteSceneSettings(1);
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kTurnsAboutAnchors, "6 snapshot turned\n8 quit\n");
  ASSERT_TRUE(app.scripts);
  EXPECT_EQ(Read(app, 0), 1) << "the colour box is turned";
  EXPECT_EQ(Read(app, 1), 1) << "the quad is turned";
  EXPECT_EQ(Read(app, 2), 1) << "the triangle is turned";
  EXPECT_EQ(Read(app, 3), 1) << "the picture's end is marked";
  const struct {
    const char* golden;
    test::Crop crop;
    // A point the turned shape covers and one the unturned shape covered.
    int32_t inX, inY, outX, outY;
    uint32_t colour;
  } kinds[] = {
      // About its centre (70, 70): now 20 wide, 60 high.
      {"turned_colour_box", {0, 0, 140, 140}, 70, 45, 45, 70, 0xFF0000u},
      // About its top-left (200, 100): it now rises from there, its
      // yellow end at the bottom.
      {"turned_quad", {140, 0, 280, 140}, 210, 95, 240, 110, 0xFFFF00u},
      // About (380, 50): the long side now runs down from there.
      {"turned_triangle", {280, 0, 420, 140}, 362, 100, 330, 32, 0x4080FFu},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.golden);
    EXPECT_EQ(Shown("turned", kind.inX, kind.inY), kind.colour);
    EXPECT_EQ(Shown("turned", kind.outX, kind.outY), 0x000000u);
    test::ExpectSnapshotPart(folder_ / "turned.png", kind.crop, kind.golden);
  }
}

}  // namespace
}  // namespace orrivel
