// What a script's picture operations leave on the screen of the running
// game: the script draws into a picture that a sprite shows, and each
// operation's pixels reach the window at the next frame. Rotated drawing
// goes through the pixel-operation library the program loaded, or, for a
// keyed source, through the engine's own quadrilateral mapper; both record
// what they changed, so the screen shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunningGame.h"
#include "elg/BmpWriter.h"
#include "elg/PngFile.h"
#include "natives/GameScriptHost.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

class ImageNativesProgramTest : public RunningGameTest {
 protected:
  // Runs the scripts on the input, keeping the changed part of each
  // present that changed something.
  void Play(GameApplication& app, const char* script, const std::string& input) {
    WriteScripts(script);
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    uint32_t seen = 0;
    RunInput(app, run, [&] {
      if (!app.mainWindow.IsValid()) return;
      const auto* shown = backend().Frames().LastFrame(app.mainWindow.GetHandle());
      if (shown == nullptr || shown->count == seen) return;
      seen = shown->count;
      if (!shown->lastDirty.IsEmpty()) changedParts_.push_back(shown->lastDirty);
    });
  }
  std::vector<Rect> changedParts_;
};

// MAIN shows a 256 x 64 picture, opaque black, through a sprite at the
// top-left of the screen canvas. Its source is 16 x 16, red on the left
// half and blue on the right; a second source is magenta with a green
// middle, keyed on its magenta. On the tenth frame MAIN draws into the shown
// picture, each operation's answer kept in a variable:
//   rotated  (373) the source unturned at full size at (8, 8);
//   keyed    (373) the keyed source a quarter turn about its centre at (40, 8);
//   blended  (374) the source unturned at full opacity at (72, 8);
//   half     (373) the source at half size at (104, 40);
//   mapped   (371) the source onto the square (104, 8) .. (120, 24);
//   ramp     (380) a black-to-white ramp across (136, 8) .. (152, 24);
//   negated  (377) the colour of a red square at (168, 8) .. (184, 24);
//   added    (350) (64, 128, 255) onto black at (200, 8) .. (216, 24);
//   whole    (373) the source a whole turn (512) round at (136, 40);
//   turned   (373) the source a half turn back (-256) about its centre at
//            (168, 40).
constexpr const char* kDrawsIntoAShownPicture = R"(
vars
  int rotated = -9
  int keyed = -9
  int blended = -9
  int half = -9
  int mapped = -9
  int ramp = -9
  int negated = -9
  int added = -9
  int whole = -9
  int turned = -9
  int canvas = 0
  int result = 0
  int picture = 0
  int source = 0
  int keyedSource = 0
  int sprite = 0
  int frames = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  native !NativeCreateSurface @sourceArgs $source
  native !NativeCreateSurface @sourceArgs $keyedSource
  mov $picture @black
  native !NativeFillRect @black $result
  mov $source @red
  native !NativeFillRect @red $result
  mov $source @blue
  native !NativeFillRect @blue $result
  mov $keyedSource @white
  native !NativeFillRect @white $result
  mov $keyedSource @green
  native !NativeFillRect @green $result
  mov $keyedSource @keyAt
  native !NativeSetColorKeyAt @keyAt $result
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 10 @draw.1
draw:
  bz 0 @wait
  mov $picture @rotateArgs
  mov $source @rotateArgs+4
  native !NativeDrawRotated @rotateArgs $rotated
  mov $picture @keyedArgs
  mov $keyedSource @keyedArgs+4
  native !NativeDrawRotated @keyedArgs $keyed
  mov $picture @blendArgs
  mov $source @blendArgs+4
  native !NativeDrawRotatedAlt @blendArgs $blended
  mov $picture @halfArgs
  mov $source @halfArgs+4
  native !NativeDrawRotated @halfArgs $half
  mov $picture @mapArgs
  mov $source @mapArgs+4
  native !NativeMapQuad @mapArgs $mapped
  mov $picture @rampArgs
  native !NativeScaleSmooth @rampArgs $ramp
  mov $picture @negRed
  native !NativeFillRect @negRed $result
  mov $picture @negateArgs
  native !NativeNegate @negateArgs $negated
  mov $picture @addColorArgs
  native !NativeAddColor @addColorArgs $added
  mov $picture @wholeArgs
  mov $source @wholeArgs+4
  native !NativeDrawRotated @wholeArgs $whole
  mov $picture @turnedArgs
  mov $source @turnedArgs+4
  native !NativeDrawRotated @turnedArgs $turned
wait:
  yield
  jmp @loop
data
canvasArgs:   word 640 480 32 1
pictureArgs:  word 256 64 32 2
sourceArgs:   word 16 16 32 0
black:        word 0 0xFF000000 65535 0 0 0
red:          word 0 0xFFFF0000 0 0 8 16
blue:         word 0 0xFF0000FF 8 0 16 16
white:        word 0 0xFFFF00FF 0 0 16 16
green:        word 0 0xFF00FF00 4 4 12 12
keyAt:        word 0 0 0
spriteArgs:   word 0 65535 0 0 0 0 0
addArgs:      word 0 0 100 0 0
rotateArgs:   word 0 0 0 8 8 0 65536 65535 0 0 0 65535 0 0 0
keyedArgs:    word 0 0 4 40 8 128 65536 65535 0 0 0 65535 0 0 0
blendArgs:    word 0 0 0 72 8 0 65536 255 65535 0 0 0 65535 0 0 0
halfArgs:     word 0 0 0 104 40 0 32768 65535 0 0 0 65535 0 0 0
mapArgs:      word 0 0 104 8 120 8 104 24 120 24 65535 0 0 0 65535 0 0 0
rampArgs:     word 0 0 0 0 0 255 255 255 136 8 152 24
negRed:       word 0 0xFFFF0000 168 8 184 24
negateArgs:   word 0 0 168 8 184 24
addColorArgs: word 0 64 128 255 200 8 216 24
wholeArgs:    word 0 0 0 136 40 512 65536 65535 0 0 0 65535 0 0 0
turnedArgs:   word 0 0 4 168 40 -256 65536 65535 0 0 0 65535 0 0 0
)";

TEST_F(ImageNativesProgramTest, APicturesDrawingOperationsReachTheScreen) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kDrawsIntoAShownPicture, "6 snapshot before\n16 snapshot after\n18 quit\n");
  ASSERT_TRUE(app.scripts);
  for (size_t v = 0; v < 10; ++v) EXPECT_EQ(Read(app, v), 0) << "operation " << v << " answers done";

  // The frame after the drawing carries only what changed: the drawn parts
  // of the shown picture.
  ASSERT_FALSE(changedParts_.empty());
  const Rect drawn{8, 8, 216, 56};
  const Rect last = changedParts_.back();
  EXPECT_TRUE(last.left <= drawn.left && last.top <= drawn.top && last.right >= drawn.right && last.bottom >= drawn.bottom)
      << last.left << "," << last.top << "," << last.right << "," << last.bottom;
  EXPECT_TRUE(last.left >= 0 && last.top >= 0 && last.right <= 256 && last.bottom <= 64)
      << last.left << "," << last.top << "," << last.right << "," << last.bottom;

  EXPECT_EQ(Shown("before", 12, 12), 0x000000u);
  // Unturned at full size: exactly the source's 16 columns and rows.
  EXPECT_EQ(Shown("after", 8, 8), 0xFF0000u);
  EXPECT_EQ(Shown("after", 15, 23), 0xFF0000u);
  EXPECT_EQ(Shown("after", 16, 8), 0x0000FFu);
  EXPECT_EQ(Shown("after", 23, 23), 0x0000FFu);
  EXPECT_EQ(Shown("after", 7, 8), 0x000000u);
  EXPECT_EQ(Shown("after", 24, 8), 0x000000u);
  EXPECT_EQ(Shown("after", 8, 24), 0x000000u);
  EXPECT_EQ(Shown("after", 8, 7), 0x000000u);
  // The keyed source leaves holes where its key is, turned or not.
  EXPECT_EQ(Shown("after", 48, 16), 0x00FF00u);
  EXPECT_EQ(Shown("after", 41, 9), 0x000000u);
  EXPECT_EQ(Shown("after", 54, 22), 0x000000u);
  // At full opacity the blend gives the opaque source's colour.
  EXPECT_EQ(Shown("after", 72, 8), 0xFF0000u);
  EXPECT_EQ(Shown("after", 87, 23), 0x0000FFu);
  EXPECT_EQ(Shown("after", 88, 8), 0x000000u);
  // Half size: 8 x 8, red then blue.
  EXPECT_EQ(Shown("after", 104, 40), 0xFF0000u);
  EXPECT_EQ(Shown("after", 111, 47), 0x0000FFu);
  EXPECT_EQ(Shown("after", 112, 40), 0x000000u);
  EXPECT_EQ(Shown("after", 104, 48), 0x000000u);
  // The mapped square: the first and last columns take the source's first
  // and last.
  EXPECT_EQ(Shown("after", 104, 8), 0xFF0000u);
  EXPECT_EQ(Shown("after", 119, 23), 0x0000FFu);
  EXPECT_EQ(Shown("after", 120, 8), 0x000000u);
  // The ramp: 16 entries from black to white.
  EXPECT_EQ(Shown("after", 136, 12), 0x000000u);
  EXPECT_EQ(Shown("after", 144, 12), 0x808080u);
  EXPECT_EQ(Shown("after", 151, 12), 0xF0F0F0u);
  EXPECT_EQ(Shown("after", 168, 8), 0x00FFFFu);
  EXPECT_EQ(Shown("after", 200, 8), 0x4080FFu);
  // A whole turn is no turn.
  EXPECT_EQ(Shown("after", 136, 40), 0xFF0000u);
  EXPECT_EQ(Shown("after", 143, 55), 0xFF0000u);
  EXPECT_EQ(Shown("after", 144, 40), 0x0000FFu);
  EXPECT_EQ(Shown("after", 151, 55), 0x0000FFu);
  EXPECT_EQ(Shown("after", 152, 40), 0x000000u);
  // Half a turn about the centre: in the same square, blue now on the left.
  EXPECT_EQ(Shown("after", 168, 40), 0x0000FFu);
  EXPECT_EQ(Shown("after", 175, 55), 0x0000FFu);
  EXPECT_EQ(Shown("after", 176, 40), 0xFF0000u);
  EXPECT_EQ(Shown("after", 183, 55), 0xFF0000u);
  EXPECT_EQ(Shown("after", 184, 40), 0x000000u);
  EXPECT_EQ(Shown("after", 167, 40), 0x000000u);
}

// MAIN shows a 256 x 64 picture, mid grey, at order 30 and lays colour
// boxes of 20 x 20 over it at order 20 (the lower order lies on top; native 401, colour 0x80808080: the colour 0x808080 at opacity
// 128): one adding at (10, 10), one subtracting at (40, 10), one of mode 1
// at (70, 10), and an opaque red one of the blending mode 0 at (100, 10).
// Mode 4 is refused. On the tenth frame the adding box's colour becomes
// black (native 460), which adds nothing.
constexpr const char* kLaysColourBoxes = R"(
vars
  int refused = -9
  int recoloured = -9
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int adding = 0
  int subtracting = 0
  int stored = 0
  int red = 0
  int frames = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  mov $picture @grey
  native !NativeFillRect @grey $result
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  native !NativeCreateColorBoxSprite @addingArgs $adding
  mov $adding @modeArgs
  set 2 @modeArgs+4
  native !NativeSetDrawableMode @modeArgs $result
  set 4 @modeArgs+4
  native !NativeSetDrawableMode @modeArgs $refused
  mov $adding @boxAdd+4
  mov $canvas @boxAdd
  native !NativeAddToCanvas @boxAdd $result
  native !NativeCreateColorBoxSprite @subtractingArgs $subtracting
  mov $subtracting @modeArgs
  set 3 @modeArgs+4
  native !NativeSetDrawableMode @modeArgs $result
  mov $subtracting @boxAdd+4
  native !NativeAddToCanvas @boxAdd $result
  native !NativeCreateColorBoxSprite @storedArgs $stored
  mov $stored @modeArgs
  set 1 @modeArgs+4
  native !NativeSetDrawableMode @modeArgs $result
  mov $stored @boxAdd+4
  native !NativeAddToCanvas @boxAdd $result
  native !NativeCreateColorBoxSprite @redArgs $red
  mov $red @boxAdd+4
  native !NativeAddToCanvas @boxAdd $result
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 10 @recolour.1
recolour:
  bz 0 @wait
  mov $adding @blackArgs
  native !NativeSetColorBoxColor @blackArgs $recoloured
wait:
  yield
  jmp @loop
data
canvasArgs:      word 640 480 32 1
pictureArgs:     word 256 64 32 2
grey:            word 0 0xFF808080 65535 0 0 0
spriteArgs:      word 0 65535 0 0 0 0 0
addArgs:         word 0 0 30 0 0
boxAdd:          word 0 0 20 0 0
modeArgs:        word 0 0
addingArgs:      word 20 20 0x80808080 10 10
subtractingArgs: word 20 20 0x80808080 40 10
storedArgs:      word 20 20 0x80808080 70 10
redArgs:         word 20 20 0xFFFF0000 100 10
blackArgs:       word 0 0
)";

TEST_F(ImageNativesProgramTest, ColourBoxesAddSubtractAndBlendOverThePicture) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kLaysColourBoxes, "6 snapshot before\n16 snapshot after\n18 quit\n");
  ASSERT_TRUE(app.scripts);
  EXPECT_EQ(Read(app, 0), 1) << "mode 4 is refused";
  EXPECT_EQ(Read(app, 1), 1) << "the colour changed";
  // (128 * 128 + 127) / 255 = 64 added or taken per channel.
  EXPECT_EQ(Shown("before", 10, 10), 0xC0C0C0u);
  EXPECT_EQ(Shown("before", 29, 29), 0xC0C0C0u);
  EXPECT_EQ(Shown("before", 30, 10), 0x808080u);
  EXPECT_EQ(Shown("before", 40, 10), 0x404040u);
  EXPECT_EQ(Shown("before", 75, 15), 0x808080u) << "mode 1 draws nothing";
  EXPECT_EQ(Shown("before", 100, 10), 0xFF0000u);
  EXPECT_EQ(Shown("before", 119, 29), 0xFF0000u);
  EXPECT_EQ(Shown("before", 120, 29), 0x808080u);
  EXPECT_EQ(Shown("after", 15, 15), 0x808080u) << "the recoloured box is drawn again";
  EXPECT_EQ(Shown("after", 40, 10), 0x404040u);
}

// MAIN shows a 256 x 64 picture at the top-left of the screen canvas and, on
// the tenth frame, works on squares of 16 x 16 in it, each answer kept:
//   grey       (375) a red square at (8, 8) turned grey;
//   toned      (376) 0x102030 at (40, 8) with red scaled by 2, green moved
//              up by 16 and blue scaled to nothing;
//   taken      (351) (16, 32, 64) taken from 0x808080 at (72, 8);
//   added      (360) the red-and-blue source added at full opacity onto
//              0x404040 at (104, 8);
//   subtracted (361) the same source taken at full opacity from 0xC0C0C0
//              at (136, 8);
//   across     (392) the source copied (330) to (168, 8) and mirrored left
//              to right;
//   mosaic     (379) blocks of 8 from the top-left corner over the source
//              copied to (200, 8) with a single white pixel at (200, 8);
//   mirrored   (332) the source copied mirrored left to right to (8, 40);
//   seeThrough (336) a half-transparent twin of the source blended by its
//              alpha, mirrored, onto black at (40, 40).
constexpr const char* kWorksOnSquares = R"(
vars
  int grey = -9
  int toned = -9
  int taken = -9
  int added = -9
  int subtracted = -9
  int copied = -9
  int across = -9
  int mosaic = -9
  int mirrored = -9
  int seeThrough = -9
  int canvas = 0
  int result = 0
  int picture = 0
  int source = 0
  int halfSource = 0
  int sprite = 0
  int frames = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  native !NativeCreateSurface @sourceArgs $source
  mov $picture @black
  native !NativeFillRect @black $result
  mov $source @red
  native !NativeFillRect @red $result
  mov $source @blue
  native !NativeFillRect @blue $result
  native !NativeCreateSurface @sourceArgs $halfSource
  mov $halfSource @halfRed
  native !NativeFillRect @halfRed $result
  mov $halfSource @halfBlue
  native !NativeFillRect @halfBlue $result
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 10 @work.1
work:
  bz 0 @wait
  mov $picture @greyFill
  native !NativeFillRect @greyFill $result
  mov $picture @greyArgs
  native !NativeGrayScale @greyArgs $grey
  mov $picture @toneFill
  native !NativeFillRect @toneFill $result
  mov $picture @toneArgs
  native !NativeTone @toneArgs $toned
  mov $picture @takeFill
  native !NativeFillRect @takeFill $result
  mov $picture @takeArgs
  native !NativeSubColor @takeArgs $taken
  mov $picture @addFill
  native !NativeFillRect @addFill $result
  mov $picture @addImage
  mov $source @addImage+4
  native !NativeDrawAdd @addImage $added
  mov $picture @subFill
  native !NativeFillRect @subFill $result
  mov $picture @subImage
  mov $source @subImage+4
  native !NativeDrawSubtract @subImage $subtracted
  mov $picture @copyArgs
  mov $source @copyArgs+4
  native !NativeCopy @copyArgs $copied
  mov $picture @mirrorArgs
  native !NativeMirrorImageA @mirrorArgs $across
  mov $picture @mosaicCopy
  mov $source @mosaicCopy+4
  native !NativeCopy @mosaicCopy $result
  mov $picture @whitePixel
  native !NativeSetPixel @whitePixel $result
  mov $picture @mosaicArgs
  native !NativeMosaic @mosaicArgs $mosaic
  mov $picture @mirrorCopy
  mov $source @mirrorCopy+4
  native !NativeCopyMirrored @mirrorCopy $mirrored
  mov $picture @mirrorBlend
  mov $halfSource @mirrorBlend+4
  native !NativeAlphaBlendMirrored @mirrorBlend $seeThrough
wait:
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 256 64 32 2
sourceArgs:  word 16 16 32 0
black:       word 0 0xFF000000 65535 0 0 0
red:         word 0 0xFFFF0000 0 0 8 16
blue:        word 0 0xFF0000FF 8 0 16 16
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
greyFill:    word 0 0xFFFF0000 8 8 24 24
greyArgs:    word 0 8 8 24 24
toneFill:    word 0 0xFF102030 40 8 56 24
toneArgs:    word 0 256 128 0 0 16 0 40 8 56 24
takeFill:    word 0 0xFF808080 72 8 88 24
takeArgs:    word 0 16 32 64 72 8 88 24
addFill:     word 0 0xFF404040 104 8 120 24
addImage:    word 0 0 255 104 8 65535 0 0 0
subFill:     word 0 0xFFC0C0C0 136 8 152 24
subImage:    word 0 0 255 136 8 65535 0 0 0
copyArgs:    word 0 0 168 8 65535 0 0 0
mirrorArgs:  word 0 168 8 184 24
mosaicCopy:  word 0 0 200 8 65535 0 0 0
whitePixel:  word 0 200 8 0xFFFFFFFF
mosaicArgs:  word 0 8 1 200 8 216 24
halfRed:     word 0 0x80FF0000 0 0 8 16
halfBlue:    word 0 0x800000FF 8 0 16 16
mirrorCopy:  word 0 0 0 8 40 65535 0 0 0
mirrorBlend: word 0 0 0 40 40 65535 0 0 0
)";

TEST_F(ImageNativesProgramTest, FiltersImageSumsMirrorsAndMosaicsReachTheScreen) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kWorksOnSquares, "16 snapshot after\n18 quit\n");
  ASSERT_TRUE(app.scripts);
  for (size_t v = 0; v < 10; ++v) EXPECT_EQ(Read(app, v), 0) << "operation " << v << " answers done";
  // (77 * 255) >> 8 = 76 in every channel.
  EXPECT_EQ(Shown("after", 8, 8), 0x4C4C4Cu);
  EXPECT_EQ(Shown("after", 23, 23), 0x4C4C4Cu);
  EXPECT_EQ(Shown("after", 24, 23), 0x000000u);
  EXPECT_EQ(Shown("after", 40, 8), 0x203000u);
  EXPECT_EQ(Shown("after", 72, 8), 0x706040u);
  EXPECT_EQ(Shown("after", 104, 8), 0xFF4040u);
  EXPECT_EQ(Shown("after", 119, 23), 0x4040FFu);
  EXPECT_EQ(Shown("after", 136, 8), 0x00C0C0u);
  EXPECT_EQ(Shown("after", 151, 23), 0xC0C000u);
  // Mirrored: blue now on the left.
  EXPECT_EQ(Shown("after", 168, 8), 0x0000FFu);
  EXPECT_EQ(Shown("after", 175, 23), 0x0000FFu);
  EXPECT_EQ(Shown("after", 176, 8), 0xFF0000u);
  EXPECT_EQ(Shown("after", 183, 23), 0xFF0000u);
  // Each block of 8 takes its top-left pixel: the white pixel fills the
  // first block, red and blue the rest.
  EXPECT_EQ(Shown("after", 207, 15), 0xFFFFFFu);
  EXPECT_EQ(Shown("after", 207, 16), 0xFF0000u);
  EXPECT_EQ(Shown("after", 208, 8), 0x0000FFu);
  EXPECT_EQ(Shown("after", 215, 23), 0x0000FFu);
  EXPECT_EQ(Shown("after", 8, 40), 0x0000FFu);
  EXPECT_EQ(Shown("after", 15, 55), 0x0000FFu);
  EXPECT_EQ(Shown("after", 16, 40), 0xFF0000u);
  EXPECT_EQ(Shown("after", 23, 55), 0xFF0000u);
  // Alpha 128 over black: (255 * 128) >> 8 = 127, mirrored.
  EXPECT_EQ(Shown("after", 40, 40), 0x00007Fu);
  EXPECT_EQ(Shown("after", 55, 55), 0x7F0000u);
  EXPECT_EQ(Shown("after", 56, 55), 0x000000u);
}

// MAIN makes a 16 x 16 picture of 8 bits, which has no palette yet: giving
// entry 200 a green is refused and no entry holds that green. It fills the
// picture with index 200 (native 320, the value as the index), and on the tenth frame copies it onto the shown
// 32-bit picture at (8, 8), which gives the picture the grey ramp; then
// entry 200 can be made red, and a second copy at (40, 8) shows it.
constexpr const char* kCopiesAnIndexedPicture = R"(
vars
  int entry = -9
  int found = -9
  int first = -9
  int second = -9
  int later = -9
  int pixel = -9
  int filled = -9
  int canvas = 0
  int result = 0
  int picture = 0
  int indexed = 0
  int sprite = 0
  int frames = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  native !NativeCreateSurface @indexedArgs $indexed
  mov $picture @black
  native !NativeFillRect @black $result
  mov $indexed @greenEntry
  native !NativeSetPaletteEntry @greenEntry $entry
  mov $indexed @fillOne
  native !NativeFillRect @fillOne $filled
  mov $indexed @findGreen
  native !NativeFindPaletteIndex @findGreen $found
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 10 @copy.1
copy:
  bz 0 @wait
  mov $picture @firstCopy
  mov $indexed @firstCopy+4
  native !NativeCopy @firstCopy $first
  mov $indexed @redEntry
  native !NativeSetPaletteEntry @redEntry $later
  mov $picture @secondCopy
  mov $indexed @secondCopy+4
  native !NativeCopy @secondCopy $second
  mov $indexed @pixelAt
  native !NativeGetPixel @pixelAt $pixel
wait:
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 256 64 32 2
indexedArgs: word 16 16 8 0
black:       word 0 0xFF000000 65535 0 0 0
greenEntry:  word 0 200 0 200 0 0
redEntry:    word 0 200 255 0 0 0
fillOne:     word 0 200 65535 0 0 0
findGreen:   word 0 0 200 0
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
firstCopy:   word 0 0 8 8 65535 0 0 0
secondCopy:  word 0 0 40 8 65535 0 0 0
pixelAt:     word 0 8 8
)";

TEST_F(ImageNativesProgramTest, AnIndexedPictureIsCopiedThroughItsPalette) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kCopiesAnIndexedPicture, "16 snapshot after\n18 quit\n");
  ASSERT_TRUE(app.scripts);
  EXPECT_EQ(Read(app, 6), 1) << "the fill of an 8-bit picture takes the value as its index";
  EXPECT_EQ(Read(app, 0), 0) << "no palette to set an entry in";
  EXPECT_EQ(Read(app, 1), -1) << "no palette to find the green in";
  EXPECT_EQ(Read(app, 2), 0);
  EXPECT_EQ(Read(app, 3), 0);
  EXPECT_EQ(Read(app, 4), 1) << "the copy left the picture its grey palette";
  EXPECT_EQ(Read(app, 5), 200) << "the picture holds the index it was filled with";
  EXPECT_EQ(Shown("after", 8, 8), 0xC8C8C8u);
  EXPECT_EQ(Shown("after", 23, 23), 0xC8C8C8u);
  EXPECT_EQ(Shown("after", 24, 23), 0x000000u);
  EXPECT_EQ(Shown("after", 40, 8), 0xFF0000u);
  EXPECT_EQ(Shown("after", 55, 23), 0xFF0000u);
}

// ---- copies from every kind of image ----------------------------------------------------------

// The picture file's halves, the colour of the blank kinds' fill and the
// text image's background.
constexpr uint32_t kLeftHalf = 0xC02040u, kRightHalf = 0x2040C0u, kFilled = 0x30A050u, kTextBack = 0x00FF00u;

// A source of each kind a script can make, by the lines that make it into
// $src (and colour it, for the kinds made blank): the display-surface
// images of a picture file (kinds 0, 1 and 2) and of a text (3), a memory
// picture loaded from the file (4), and the canvas images (7 to 10),
// filled with a colour of their own. Left and right: the colours of the
// source's top-left and bottom-right corners.
struct CopySource {
  const char* kind;
  const char* make;
  uint32_t left, right;
};
const CopySource kCopySources[] = {
    {"surface image (kind 0)", "  native !NativeLoadSurfaceImage @nameArgs $src\n", kLeftHalf, kRightHalf},
    {"text surface image (kind 1)", "  mov $font @ddArgs+4\n  native !NativeLoadDdSurface @ddArgs $src\n", kTextBack, kTextBack},
    {"media image (kind 2)", "  native !NativeLoadMediaImage @mediaArgs $src\n", kLeftHalf, kRightHalf},
    {"text image (kind 3)", "  native !NativeCreateTextImage @textArgs $src\n", kTextBack, kTextBack},
    {"memory picture (kind 4)", "  native !NativeLoadSurface @surfaceArgs $src\n", kLeftHalf, kRightHalf},
    {"decoded canvas A (kind 7)",
     "  native !NativeCreateDecodedCanvasObjectA @blankArgs $src\n  mov $src @fill\n  native !NativeFillRectRgb @fill $result\n",
     kFilled, kFilled},
    {"decoded canvas B (kind 8)",
     "  native !NativeCreateDecodedCanvasObjectB @formatArgs $src\n  mov $src @fill\n  native !NativeFillRectRgb @fill $result\n",
     kFilled, kFilled},
    {"canvas for a source (kind 9)",
     "  native !NativeLoadCanvasImage @blankArgs $src\n  mov $src @fill\n  native !NativeFillRectRgb @fill $result\n",
     kFilled, kFilled},
    {"canvas of a size (kind 10)",
     "  native !NativeCreateCanvasImage @blankArgs $src\n  mov $src @fill\n  native !NativeFillRectRgb @fill $result\n",
     kFilled, kFilled},
};

// A 16 x 16 picture: kLeftHalf on its left half, kRightHalf on its right.
std::vector<uint8_t> HalvesPicture() {
  tools::BmpFile file;
  file.width = 16;
  file.height = -16;
  file.bitCount = 32;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const uint32_t c = x < 8 ? kLeftHalf : kRightHalf;
      file.data.insert(file.data.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0xFF});
    }
  return tools::WriteBmpFile(file);
}

// MAIN shows a black 64 x 64 picture through a sprite at the top-left of
// the screen canvas, makes the source, then copies it whole into the
// picture at (8, 8) (native 346) and stretches it whole to 32 x 32 at
// (8, 28) (native 347), keeping both answers. A device font writes the
// text image's "W" over its opaque green background.
std::string CopyFromScript(const CopySource& source) {
  return std::string(R"(
vars
  int copied = -9
  int stretched = -9
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int font = 0
  int src = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  mov $picture @black
  native !NativeFillRect @black $result
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  native !NativeCreateGdiFont @fontArgs $font
  mov $font @backArgs
  native !NativeSetFontBackground @backArgs $result
  mov $font @textArgs
)") + source.make + R"(
  mov $picture @copyArgs
  mov $src @copyArgs+4
  native !NativeBltToDC @copyArgs $copied
  mov $picture @stretchArgs
  mov $src @stretchArgs+4
  native !NativeStretchToDC @stretchArgs $stretched
loop:
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 64 32 2
black:       word 0 0 0 0 64 64
spriteArgs:  word 0 0 0 64 64 0 0
addArgs:     word 0 0 100 0 0
fontArgs:    word @face 16
face:        string ""
backArgs:    word 0 1 0 255 0
textArgs:    word 0 @letter 32
letter:      string "W"
pictureName: string "HALVES.BMP"
nameArgs:    word @pictureName
ddArgs:      word @letter 0
mediaArgs:   word @pictureName 32
surfaceArgs: word @pictureName 0
blankArgs:   word 16 16 32 0
formatArgs:  word 32 16 16 32 0
fill:        word 0 0 0 16 16 0x30 0xA0 0x50
copyArgs:    word 0 0 8 8 65535 0 0 0
stretchArgs: word 0 0 8 28 32 32 65535 0 0 0
)";
}

// A script copies into its picture from an image of each kind (346) and
// stretches it (347): memory pictures and canvases give their surface,
// display-surface images are read through their own device context. The
// screen shows each copy where the script put it, at the source's size and
// at the stretched size, and the picture around them stays black.
TEST_F(ImageNativesProgramTest, ACopyAndAStretchedCopyFromEveryKindOfImage) {
  for (const CopySource& source : kCopySources) {
    SCOPED_TRACE(source.kind);
    Write("HALVES.BMP", HalvesPicture());
    // The player's drawing through display surfaces, which the images of
    // kinds 0 to 3, 7 and 8 live in.
    WriteSettings(5, 2, [](AppSettings& settings) {
      settings.appConfig[160] = 2;
      settings.appConfig[161] = 1;
    });
    AppSettings surfaces;
    surfaces.appConfig[160] = 2;
    surfaces.appConfig[161] = 1;
    Write("APP_CFG.DAT", EncodeAppConfig(surfaces.appConfig));
    testing::ProgramObjects program;
    GameApplication app;
    Play(app, CopyFromScript(source).c_str(), "6 snapshot copies\n8 quit\n");
    ASSERT_TRUE(app.scripts);
    ASSERT_NE(Read(app, 7), 0) << "the source made";
    EXPECT_EQ(Read(app, 0), 0) << "copied";
    EXPECT_EQ(Read(app, 1), 0) << "stretched";
    const uint32_t left = source.left, right = source.right;
    // The copy at its own size from (8, 8); the stretch over (8, 28) ..
    // (40, 60). The text image's corner is its background.
    EXPECT_EQ(Shown("copies", 8, 8), left);
    EXPECT_EQ(Shown("copies", 8, 27), 0x000000u) << "nothing between the copies";
    EXPECT_EQ(Shown("copies", 8, 28), left);
    EXPECT_EQ(Shown("copies", 7, 8), 0x000000u) << "left of the copy";
    EXPECT_EQ(Shown("copies", 7, 28), 0x000000u) << "left of the stretch";
    EXPECT_EQ(Shown("copies", 40, 28), 0x000000u) << "right of the stretch";
    EXPECT_EQ(Shown("copies", 8, 60), 0x000000u) << "below the stretch";
    EXPECT_EQ(Shown("copies", 39, 59), right) << "the stretch's far corner";
    if (left == kTextBack) {
      // The letter's ink came along with its background.
      tools::PngPicture shot;
      std::string error;
      ASSERT_TRUE(tools::ReadPng((folder_ / "copies.png").string(), &shot, &error)) << error;
      int ink = 0;
      for (uint32_t y = 8; y < 28; ++y)
        for (uint32_t x = 8; x < 40; ++x) {
          const uint8_t* p = &shot.pixels[(size_t(y) * shot.width + x) * 4];
          const uint32_t colour = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
          if (colour != kTextBack && colour != 0) ++ink;
        }
      EXPECT_GT(ink, 0);
    }
    if (left != right) {
      EXPECT_EQ(Shown("copies", 15, 12), kLeftHalf);
      EXPECT_EQ(Shown("copies", 16, 12), kRightHalf);
      EXPECT_EQ(Shown("copies", 23, 23), kRightHalf);
      EXPECT_EQ(Shown("copies", 24, 12), 0x000000u) << "right of the copy";
      EXPECT_EQ(Shown("copies", 20, 28), kLeftHalf) << "the stretch is twice as wide";
      EXPECT_EQ(Shown("copies", 28, 28), kRightHalf);
    }
  }
}

}  // namespace
}  // namespace orrivel
