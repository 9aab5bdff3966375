// Animation players made by scripts on an image sprite in the running game:
// the player draws its cells into the picture that sprite shows, and the
// screen shows them there, not in the display object the script also names.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "RunningGame.h"
#include "TestBuildDirs.h"
#include "elg/BmpWriter.h"
#include "elg/PngFile.h"
#include "layout/LayoutWriter.h"
#include "natives/GameScriptHost.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

// A strip of two 8 x 16 cells, both opaque red.
std::vector<uint8_t> RedStrip() {
  tools::BmpFile file;
  file.width = 16;
  file.height = -16;
  file.bitCount = 32;
  file.data.assign(16 * 16 * 4, 0);
  for (size_t at = 0; at < file.data.size(); at += 4) {
    file.data[at + 2] = 0xFF;
    file.data[at + 3] = 0xFF;
  }
  return tools::WriteBmpFile(file);
}

// An opaque 16 x 16 bitmap of one colour (0xRRGGBB).
std::vector<uint8_t> SolidBitmap(uint32_t colour) {
  tools::BmpFile file;
  file.width = 16;
  file.height = -16;
  file.bitCount = 32;
  file.data.assign(16 * 16 * 4, 0);
  for (size_t at = 0; at < file.data.size(); at += 4) {
    file.data[at] = uint8_t(colour);
    file.data[at + 1] = uint8_t(colour >> 8);
    file.data[at + 2] = uint8_t(colour >> 16);
    file.data[at + 3] = 0xFF;
  }
  return tools::WriteBmpFile(file);
}

// A strip of four 8 x 16 cells: red, green, blue and white.
std::vector<uint8_t> FourColourStrip() {
  tools::BmpFile file;
  file.width = 32;
  file.height = -16;
  file.bitCount = 32;
  file.data.assign(32 * 16 * 4, 0);
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (size_t pixel = 0; pixel < 32 * 16; ++pixel) {
    const uint32_t colour = colours[(pixel % 32) / 8];
    uint8_t* at = &file.data[pixel * 4];
    at[0] = uint8_t(colour);
    at[1] = uint8_t(colour >> 8);
    at[2] = uint8_t(colour >> 16);
    at[3] = 0xFF;
  }
  return tools::WriteBmpFile(file);
}

// MAIN shows a grey 64 x 64 picture through two sprites of the screen
// canvas, at (100, 50) and at (300, 200). Some frames later it makes a
// player of the four-colour strip at (8, 8) of the picture (on the first
// sprite, or on the picture alone) and starts a frame stepper over it: one
// cycle of 48 ms plays cells 0, 1 and 2, then it waits on the blue cell.
// After that the script only yields: no native that draws runs again.
std::string StepperScript(const char* playerSprite) {
  return std::string(R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int first = 0
  int second = 0
  int player = 0
  int stepper = 0
  int none = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  mov $picture @grey
  native !NativeFillRectRgb @grey $result
  mov $picture @firstArgs
  native !NativeCreateImageSprite @firstArgs $first
  mov $picture @secondArgs
  native !NativeCreateImageSprite @secondArgs $second
  mov $canvas @addArgs
  mov $first @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $second @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  mov )") + playerSprite + R"( @playerArgs+12
  mov $picture @playerArgs+16
  native !NativeCreateAnimationPlayer @playerArgs $player
  mov $player @stepArgs
  native !NativeStartFrameStepper @stepArgs $stepper
loop:
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 64 32 2
grey:        word 0 0 0 64 64 64 64 64
firstArgs:   word 0 0 0 64 64 100 50
secondArgs:  word 0 0 0 64 64 300 200
addArgs:     word 0 0 100 0 0
playerArgs:  word @strip 4 1 0 0 8 8 0 0 65535 0 0
stepArgs:    word 0 0 48 100000 0
strip:       string "STRIP.BMP"
)";
}

// MAIN shows a blue 64 x 64 picture through a sprite at the top-left of the
// screen canvas and fills a second picture green. It makes a player of the
// red strip at (8, 8) with the given sprite and display object cells (and
// reloads it onto the sprite when asked), starts a frame stepper over it,
// and every frame reads a pixel of both pictures. It also asks for a player
// whose sprite cell holds the green picture's handle, and reloads the player
// without an owner, which the player refuses.
std::string Script(const char* createSprite, const char* createImage, bool reloadOntoSprite) {
  return std::string(R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int image = 0
  int player = 0
  int reloaded = -7
  int stepper = 0
  int spritePixel = 0
  int imagePixel = 0
  int forged = -7
  int zero = 0
  int refused = -7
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
  native !NativeCreateSurface @pictureArgs $image
  mov $image @green
  native !NativeFillRectRgb @green $result
  mov )") + createSprite + R"( @playerArgs+12
  mov )" + createImage + R"( @playerArgs+16
  native !NativeCreateAnimationPlayer @playerArgs $player
  mov $image @forgedArgs+12
  mov $image @forgedArgs+16
  native !NativeCreateAnimationPlayer @forgedArgs $forged
  mov $player @refusedArgs
  mov $image @refusedArgs+20
  native !NativeReloadAnimationPlayer @refusedArgs $refused
)" + (reloadOntoSprite ? R"(
  mov $player @reloadArgs
  mov $sprite @reloadArgs+16
  mov $image @reloadArgs+20
  native !NativeReloadAnimationPlayer @reloadArgs $reloaded
)"
                                                     : "") +
         R"(
  mov $player @stepArgs
  native !NativeStartFrameStepper @stepArgs $stepper
  mov $picture @spritePixelArgs
  mov $image @imagePixelArgs
loop:
  native !NativeGetPixel @spritePixelArgs $spritePixel
  native !NativeGetPixel @imagePixelArgs $imagePixel
  yield
  jmp @loop
data
canvasArgs:      word 640 480 32 1
pictureArgs:     word 64 64 32 2
blue:            word 0 0 0 64 64 0 0 255
green:           word 0 0 0 64 64 0 255 0
spriteArgs:      word 0 65535 0 0 0 0 0
addArgs:         word 0 0 100 0 0
playerArgs:      word @strip 2 1 0 0 8 8 0 0 65535 0 0
forgedArgs:      word @strip 2 1 0 0 8 8 0 0 65535 0 0
reloadArgs:      word 0 @strip 2 1 0 0 8 8 0 65535 0 0 0
refusedArgs:     word 0 @strip 2 0 0 0 8 8 0 65535 0 0 0
stepArgs:        word 0 0 1 100000 0
spritePixelArgs: word 0 10 10
imagePixelArgs:  word 0 10 10
strip:           string "STRIP.BMP"
)";
}

enum { kPlayer = 5, kReloaded, kStepper, kSpritePixel, kImagePixel, kForged, kZero, kRefused };

class AnimationPlayerProgramTest : public RunningGameTest {
 protected:
  // Runs the scripts on the input (frame lines as in an input file), with
  // snapshots written into the test's folder.
  void Play(GameApplication& app, const std::string& script, const std::string& input) {
    WriteScripts(script.c_str());
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    RunInput(app, run, [] {});
  }
  static uint32_t Read(GameApplication& app, size_t variable) {
    uint32_t value = 0;
    app.scripts->Space().Read32(app.scripts->LiveRecords()[variable].address, value);
    return value;
  }
};

// Made on the sprite (native 529's cell 3), or made on the green picture
// alone and reloaded onto the sprite (native 534's cell 4): the cells land
// in the sprite's picture and show on the screen; the green picture, named
// as the display object, stays as it was. A sprite cell naming no image
// sprite (a picture's handle) is refused as an unresolved object; a reload
// the player refuses before letting go of anything leaves it drawing where
// it drew.
TEST_F(AnimationPlayerProgramTest, APlayerOnASpriteDrawsIntoThePictureTheSpriteShows) {
  const struct {
    const char* name;
    const char* createSprite;
    bool reload;
  } cases[] = {{"created on the sprite", "$sprite", false}, {"reloaded onto the sprite", "$zero", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("STRIP.BMP", RedStrip());
    testing::ProgramObjects program;
    GameApplication app;
    Play(app, Script(c.createSprite, "$image", c.reload), "6 snapshot before\n16 snapshot after\n18 quit\n");
    ASSERT_TRUE(app.scripts);
    ASSERT_NE(Read(app, kPlayer), 0u);
    if (c.reload) {
      EXPECT_EQ(Read(app, kReloaded), 0u);
    }
    ASSERT_NE(Read(app, kStepper), 0u);
    EXPECT_EQ(Read(app, kSpritePixel) & 0xFFFFFFu, 0xFF0000u) << "the cell is in the sprite's picture";
    EXPECT_EQ(Read(app, kImagePixel) & 0xFFFFFFu, 0x00FF00u) << "the display object is left alone";
    EXPECT_EQ(Read(app, kForged), 1u);
    EXPECT_EQ(Read(app, kRefused), 1u) << "no owner";
    EXPECT_EQ(Shown("after", 10, 10), 0xFF0000u) << "the sprite shows the cell";
    EXPECT_EQ(Shown("after", 12, 22), 0xFF0000u);
    EXPECT_EQ(Shown("after", 40, 40), 0x0000FFu) << "outside the cell the picture stays";
    EXPECT_EQ(Shown("after", 20, 10), 0x0000FFu);
  }
}

// A mono 16-bit voice in the test plug-in's format ("TPCM", rate, channels,
// bits, samples): 200 ms at each of three steady levels, the loudest first.
// The voice's levels fill the cells up to a quarter of the loudest (a voice
// seldom stays at its peak), so the three pick cells 3, 2 and 1.
std::vector<uint8_t> ThreeLevelVoice() {
  constexpr uint32_t kRate = 22050;
  std::vector<uint8_t> file = {'T', 'P', 'C', 'M'};
  for (int i = 0; i < 4; ++i) file.push_back(uint8_t(kRate >> (8 * i)));
  file.insert(file.end(), {1, 0, 16, 0});
  for (const int16_t level : {int16_t(20000), int16_t(3125), int16_t(1875)}) {
    for (uint32_t i = 0; i < kRate / 5; ++i) {
      file.push_back(uint8_t(level));
      file.push_back(uint8_t(uint16_t(level) >> 8));
    }
  }
  return file;
}

// MAIN shows the grey picture through a sprite at (100, 50), makes a player
// of the four-colour strip at (8, 8) of it, plays the voice (its samples
// kept in memory) and moves the player's cells with it. Then it only
// yields.
constexpr const char* kVoiceScript = R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int player = 0
  int voice = 0
  int played = -7
  int mouth = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  mov $picture @grey
  native !NativeFillRectRgb @grey $result
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $sprite @playerArgs+12
  mov $picture @playerArgs+16
  native !NativeCreateAnimationPlayer @playerArgs $player
  native !NativeCreateBufferSound @voiceArgs $voice
  native !NativePlaySound $voice $played
  mov $player @mouthArgs
  mov $voice @mouthArgs+4
  native !NativeStartSoundLevelFrameTask @mouthArgs $mouth
loop:
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 64 32 2
grey:        word 0 0 0 64 64 64 64 64
spriteArgs:  word 0 0 0 64 64 100 50
addArgs:     word 0 0 100 0 0
playerArgs:  word @strip 4 1 0 0 8 8 0 0 65535 0 0
voiceArgs:   word @voiceName 2
mouthArgs:   word 0 0
strip:       string "STRIP.BMP"
voiceName:   string "VOICE.TPC"
)";

// A mouth moved by a playing voice draws in a task too: the screen follows
// the voice's levels (the loud start on the white cell, then blue, then
// green) and shows the first cell, where the mouth rests, once it ends.
TEST_F(AnimationPlayerProgramTest, AMouthMovedByAVoiceShowsOnTheScreen) {
  std::filesystem::create_directories(folder_ / "plugin");
  std::filesystem::copy_file(std::string(ORRIVEL_TEST_SLL_DIR) + "PCM.SLL", folder_ / "plugin" / "PCM.SLL");
  Write("STRIP.BMP", FourColourStrip());
  Write("VOICE.TPC", ThreeLevelVoice());
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kVoiceScript,
       "8 snapshot loud\n20 snapshot middle\n32 snapshot quiet\n50 snapshot ended\n52 quit\n");
  ASSERT_TRUE(app.scripts);
  ASSERT_NE(Read(app, 4), 0u) << "the player";
  ASSERT_NE(Read(app, 5), 0u) << "the voice";
  EXPECT_EQ(Read(app, 6), 0u) << "the voice plays";
  ASSERT_NE(Read(app, 7), 0u) << "the mouth";
  const struct {
    const char* shot;
    uint32_t colour;
  } shots[] = {{"loud", 0xFFFFFF}, {"middle", 0x0000FF}, {"quiet", 0x00FF00}, {"ended", 0xFF0000}};
  for (const auto& at : shots) {
    SCOPED_TRACE(at.shot);
    EXPECT_EQ(Shown(at.shot, 110, 60), at.colour);
    EXPECT_EQ(Shown(at.shot, 115, 73), at.colour);
    EXPECT_EQ(Shown(at.shot, 116, 60), 0x404040u) << "beside the cell the picture stays";
  }
}

// One sequence of a LAG animation: a red picture for 300 ms, then a blue
// one for a long time, both at (100, 50).
std::vector<uint8_t> RedThenBlueAnimation() {
  tools::LagDocument document;
  document.SetSequenceCount(1);
  document.frames = {{0, 300, tools::LagPlace(100, 50), 0}, {1, 1000000, tools::LagPlace(100, 50), 0}, {-1, 0, 0, 0}};
  document.pictures = {{SolidBitmap(0xFF0000), -1, 0}, {SolidBitmap(0x0000FF), -1, 0}};
  return tools::WriteLag(document);
}

// MAIN plays the animation's sequence on the screen canvas (native 511:
// sprite order 0, no offset, catching up, kept when done, no delay), then
// only yields.
constexpr const char* kLagScript = R"(
vars
  int canvas = 0
  int result = 0
  int animation = 0
  int task = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeLoadLagAnimation @loadArgs $animation
  mov $canvas @taskArgs
  mov $animation @taskArgs+4
  native !NativeStartLagAnimationTask @taskArgs $task
loop:
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 1
loadArgs:   word @name 0
taskArgs:   word 0 0 0 0 0 0 0 1 0 0
name:       string "ANIM.LAG"
)";

// A LAG sequence steps its sprite in a task: the screen shows the red
// picture first and the blue one once its time came.
TEST_F(AnimationPlayerProgramTest, ALagSequenceShowsEachPictureInItsTurn) {
  Write("ANIM.LAG", RedThenBlueAnimation());
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kLagScript, "6 snapshot early\n40 snapshot late\n42 quit\n");
  ASSERT_TRUE(app.scripts);
  ASSERT_NE(Read(app, 2), 0u) << "the animation";
  ASSERT_NE(Read(app, 3), 0u) << "the task";
  EXPECT_EQ(Shown("early", 108, 58), 0xFF0000u);
  EXPECT_EQ(Shown("late", 108, 58), 0x0000FFu);
  EXPECT_EQ(Shown("late", 120, 58), 0x000000u) << "beside the picture the canvas";
}

// A frame stepper draws in a task, between the scripts' natives: each cell
// it draws reaches the screen through every sprite showing the picture,
// the player's own sprite or not, wherever the sprite stands. Before the
// stepper starts the screen shows the grey picture; once its cycle rests
// on the blue cell the screen shows blue there, and grey beside it.
TEST_F(AnimationPlayerProgramTest, AFrameSteppersCellsShowOnEverySpriteOfThePicture) {
  const struct {
    const char* name;
    const char* playerSprite;
  } cases[] = {{"player on the first sprite", "$first"}, {"player on the picture alone", "$none"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("STRIP.BMP", FourColourStrip());
    testing::ProgramObjects program;
    GameApplication app;
    Play(app, StepperScript(c.playerSprite), "5 snapshot early\n24 snapshot late\n26 quit\n");
    ASSERT_TRUE(app.scripts);
    ASSERT_NE(Read(app, 5), 0u) << "the player";
    ASSERT_NE(Read(app, 6), 0u) << "the frame stepper";
    for (const auto& [x, y] : {std::pair{100, 50}, std::pair{300, 200}}) {
      SCOPED_TRACE(x);
      EXPECT_EQ(Shown("early", x + 10, y + 10), 0x404040u) << "the picture before the stepper";
      EXPECT_EQ(Shown("late", x + 10, y + 10), 0x0000FFu) << "the cell the cycle rests on";
      EXPECT_EQ(Shown("late", x + 15, y + 23), 0x0000FFu);
      EXPECT_EQ(Shown("late", x + 16, y + 10), 0x404040u) << "beside the cell the picture stays";
      EXPECT_EQ(Shown("late", x + 40, y + 40), 0x404040u);
    }
  }
}

// MAIN shows the grey picture through a sprite at (100, 50), makes a player
// of the four-colour strip at (8, 8) of it and starts a frame stepper over
// it: one cycle of 48 ms plays cells 0, 1 and 2, then it waits on the blue
// cell. Every frame MAIN reads the picture under the cell; once it shows
// blue MAIN stops the stepper by the given lines (once), and from then on
// keeps what the picture shows there in $rest.
std::string StoppedStepperScript(const char* stop) {
  return std::string(R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int player = 0
  int stepper = 0
  int stopped = 0
  int rest = 0
  int pixel = 0
  int colour = 0
  int flag = 0
  int stepperAt = &stepper
  int playerAt = &player
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  mov $picture @grey
  native !NativeFillRectRgb @grey $result
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $sprite @playerArgs+12
  mov $picture @playerArgs+16
  native !NativeCreateAnimationPlayer @playerArgs $player
  mov $player @stepArgs
  native !NativeStartFrameStepper @stepArgs $stepper
  mov $picture @pixelArgs
  mov $player @reloadArgs
  mov $picture @reloadArgs+20
waiting:
  yield
  native !NativeGetPixel @pixelArgs $pixel
  mov $pixel @masked.1
masked:
  and 0 0xFFFFFF $colour
  mov $colour @isBlue.1
isBlue:
  eq 0 255 $flag
  mov $flag @blue.1
blue:
  bz 0 @waiting
)") + stop + R"(
  set 1 $stopped
resting:
  yield
  native !NativeGetPixel @pixelArgs $rest
  jmp @resting
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 64 32 2
grey:        word 0 0 0 64 64 64 64 64
spriteArgs:  word 0 0 0 64 64 100 50
addArgs:     word 0 0 100 0 0
playerArgs:  word @strip 4 1 0 0 8 8 0 0 65535 0 0
stepArgs:    word 0 0 48 100000 0
pixelArgs:   word 0 10 10
reloadArgs:  word 0 @strip 4 1 0 0 8 8 0 65535 0 0 0
stepperType: word 13001
none:        word 0
strip:       string "STRIP.BMP"
)";
}

// A stepper stopped through the object timer list before its end comes to
// rest on its first cell, as at the end of its last cycle, by whichever
// native stops it: by its handle (209), by its type (210), with the
// release of its player or of every player (532, 533), or with the reload
// of its player (534). The picture the screen shows keeps red at rest, not
// the blue cell the stepper was showing.
TEST_F(AnimationPlayerProgramTest, AStoppedFrameStepperRestsOnItsFirstCell) {
  const struct {
    const char* name;
    const char* stop;
  } cases[] = {
      {"stopped by its handle", "  native !NativeStopTask $stepperAt $result"},
      {"stopped by its type", "  native !NativeStopTasksOfType @stepperType $result"},
      {"its player released", "  native !NativeReleaseAnimationPlayer $playerAt $result"},
      {"every player released", "  native !NativeReleaseAllAnimationPlayers @none $result"},
      {"its player reloaded", "  native !NativeReloadAnimationPlayer @reloadArgs $result"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("STRIP.BMP", FourColourStrip());
    testing::ProgramObjects program;
    GameApplication app;
    Play(app, StoppedStepperScript(c.stop), "40 snapshot rest\n42 quit\n");
    ASSERT_TRUE(app.scripts);
    ASSERT_EQ(Read(app, 6), 1u) << "the stepper showed its blue cell and was stopped";
    EXPECT_EQ(Read(app, 7) & 0xFFFFFFu, 0xFF0000u) << "the picture rests on the first cell";
    EXPECT_EQ(Shown("rest", 110, 60), 0xFF0000u);
    EXPECT_EQ(Shown("rest", 115, 73), 0xFF0000u);
    EXPECT_EQ(Shown("rest", 116, 60), 0x404040u) << "beside the cell the picture stays";
  }
}

}  // namespace
}  // namespace orrivel
