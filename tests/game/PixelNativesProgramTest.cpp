// The picture natives a script reaches only for their pixels, seen in the
// running game: the pixel-operation library's own operations, the masked,
// blurred, composited and scaled draws, the gradient fill of 8-bit
// pictures, the copies that move only alpha or only colour, and the screen
// transitions drawn from a display-surface picture straight onto the back
// surface. Each script keeps its answers in variables; what reaches the
// screen is read from snapshots, and alpha, which the screen does not show,
// is read back through the pixel-reading native.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "RunningGame.h"
#include "SobAssembler.h"
#include "display/DisplayScreenDevice.h"
#include "elg/ElgWriter.h"
#include "elg/PngFile.h"
#include "natives/GameScriptHost.h"
#include "platform/DisplayMachine.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel {
namespace {

// A script's answer: the variable that holds it and what it should be.
struct Answer {
  const char* name;
  int32_t expected;
};

class PixelNativesProgramTest : public testing::RunningGameTest {
 protected:
  // Runs MAIN (its answers declared first, each -9 until written) on the
  // input's frames.
  void Play(GameApplication& app, const std::vector<Answer>& answers, const std::string& script,
            const std::string& input, const std::function<void()>& eachFrame = [] {}) {
    std::string text = "vars\n";
    for (const Answer& answer : answers) text += std::string("  int ") + answer.name + " = -9\n";
    text += script;
    WriteScripts(text.c_str());
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    RunInput(app, run, eachFrame);
  }
  // The snapshot named shot, read once; its pixels are blue, green, red,
  // alpha.
  tools::PngPicture Snapshot(const std::string& shot) const {
    tools::PngPicture picture;
    std::string error;
    EXPECT_TRUE(tools::ReadPng((folder_ / (shot + ".png")).string(), &picture, &error)) << error;
    return picture;
  }
  static uint32_t At(const tools::PngPicture& picture, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || uint32_t(x) >= picture.width || uint32_t(y) >= picture.height) return 0xFFFFFFFF;
    const size_t at = (size_t(y) * picture.width + size_t(x)) * 4;
    return uint32_t(picture.pixels[at + 2]) << 16 | uint32_t(picture.pixels[at + 1]) << 8 | picture.pixels[at];
  }
  static void ExpectAnswers(GameApplication& app, const std::vector<Answer>& answers) {
    ASSERT_TRUE(app.scripts);
    for (size_t i = 0; i < answers.size(); ++i)
      EXPECT_EQ(Read(app, i), answers[i].expected) << answers[i].name;
  }
};

// MAIN shows a 256 x 64 picture, opaque black, through a sprite at the
// top-left of the screen canvas. Its source is 16 x 16, red on the left half
// and blue on the right; a second source is all green, and an 8-bit rule
// picture is 0 on its left half and 255 on its right. On the tenth frame
// MAIN works through the library's operations:
//   drawn     (387) the source copied (mode 0 at level 255) to (8, 8);
//   stretched (388) the source stretched to 32 x 16 at (40, 8);
//   mapped    (389) the source onto corners (112, 8), (96, 8), (112, 24):
//             mirrored left to right into (96, 8) .. (112, 24);
//   fixed     (390) the source through the identity map in 16.16, moved
//             to (128, 8);
//   blurred   (391) a copy of the source at (160, 8) blurred across by 1
//             within its own square;
//   flipped   (393) a copy at (192, 8) with a green top half, upside down;
//   op21, op23, op24 (394-396) on the whole picture;
//   crossed   (397) red and blue toward green at level 128 at (8, 40);
//   unpaired  (397) the same at (40, 40) with its size pair left out;
//   ruled     (398) from the source to green through the rule at level 128
//             at (72, 40);
//   eightBit  (387) the 8-bit rule as a source at (104, 40).
constexpr const char* kLibraryOperations = R"(
  int canvas = 0
  int result = 0
  int picture = 0
  int source = 0
  int green = 0
  int rule = 0
  int sprite = 0
  int frames = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  native !NativeCreateSurface @sourceArgs $source
  native !NativeCreateSurface @sourceArgs $green
  native !NativeCreateSurface @ruleArgs $rule
  mov $picture @black
  native !NativeFillRect @black $result
  mov $source @red
  native !NativeFillRect @red $result
  mov $source @blue
  native !NativeFillRect @blue $result
  mov $green @allGreen
  native !NativeFillRect @allGreen $result
  mov $rule @ruleLeft
  native !NativeFillRect @ruleLeft $result
  mov $rule @ruleRight
  native !NativeFillRect @ruleRight $result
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
  mov $picture @drawArgs
  mov $source @drawArgs+4
  native !NativeDrawImageOp @drawArgs $drawn
  mov $picture @stretchArgs
  mov $source @stretchArgs+4
  native !NativeStretchDrawImageOp @stretchArgs $stretched
  mov $picture @mapArgs
  mov $source @mapArgs+4
  native !NativeTransformDrawImageOp @mapArgs $mapped
  mov $picture @fixedArgs
  mov $source @fixedArgs+4
  native !NativeTransformDrawImageOpFixed @fixedArgs $fixed
  mov $picture @blurCopy
  mov $source @blurCopy+4
  native !NativeCopy @blurCopy $result
  mov $picture @blurArgs
  native !NativeApplyPixelOp13 @blurArgs $blurred
  mov $picture @flipCopy
  mov $source @flipCopy+4
  native !NativeCopy @flipCopy $result
  mov $picture @flipTop
  native !NativeFillRect @flipTop $result
  mov $picture @flipArgs
  native !NativeMirrorImageB @flipArgs $flipped
  mov $picture @op21Args
  native !NativeApplyPixelOp21 @op21Args $op21
  mov $picture @op23Args
  native !NativeApplyPixelOp23 @op23Args $op23
  mov $picture @op23Args
  native !NativeApplyPixelOp24 @op23Args $op24
  mov $picture @crossArgs
  mov $source @crossArgs+4
  mov $green @crossArgs+8
  native !NativeApplyPixelOp25 @crossArgs $crossed
  mov $picture @unpairedArgs
  mov $source @unpairedArgs+4
  mov $green @unpairedArgs+8
  native !NativeApplyPixelOp25 @unpairedArgs $unpaired
  mov $picture @ruleArgs26
  mov $source @ruleArgs26+4
  mov $green @ruleArgs26+8
  mov $rule @ruleArgs26+12
  native !NativeApplyPixelOp26 @ruleArgs26 $ruled
  mov $picture @eightArgs
  mov $rule @eightArgs+4
  native !NativeDrawImageOp @eightArgs $eightBit
wait:
  yield
  jmp @loop
data
canvasArgs:   word 640 480 32 1
pictureArgs:  word 256 64 32 2
sourceArgs:   word 16 16 32 0
ruleArgs:     word 16 16 8 0
black:        word 0 0xFF000000 65535 0 0 0
red:          word 0 0xFFFF0000 0 0 8 16
blue:         word 0 0xFF0000FF 8 0 16 16
allGreen:     word 0 0xFF00FF00 65535 0 0 0
ruleLeft:     word 0 0 0 0 8 16
ruleRight:    word 0 255 8 0 16 16
spriteArgs:   word 0 65535 0 0 0 0 0
addArgs:      word 0 0 100 0 0
drawArgs:     word 0 0 0 255 0 8 8 65535 0 0 0
stretchArgs:  word 0 0 0 0 255 0 40 8 32 16 65535 0 0 0
mapArgs:      word 0 0 112 8 96 8 112 24 0 0 255 0 0 0 65535 0 0 0 65535 0 0 0
fixedArgs:    word 0 0 65536 0 0 65536 8388608 524288 0 0 255 0 0 0 65535 0 0 0 65535 0 0 0
blurCopy:     word 0 0 160 8 65535 0 0 0
blurArgs:     word 0 1 0 0 160 8 176 24
flipCopy:     word 0 0 192 8 65535 0 0 0
flipTop:      word 0 0xFF00FF00 192 8 208 16
flipArgs:     word 0 192 8 208 24
op21Args:     word 0 0
op23Args:     word 0 1
crossArgs:    word 0 0 0 128 0 8 40 16 16 0 0 0 0
unpairedArgs: word 0 0 0 128 0 40 40 65535 16 0 0 0 0
ruleArgs26:   word 0 0 0 0 128 1 0 72 40 16 16 0 0 0 0 0 0
eightArgs:    word 0 0 0 255 0 104 40 65535 0 0 0
)";

TEST_F(PixelNativesProgramTest, TheLibrarysOwnOperationsReachTheScreen) {
  testing::ProgramObjects program;
  GameApplication app;
  // 0 is done for the operations that answer a code; the three that answer
  // true or false answer false, as the library does not offer their entries.
  const std::vector<Answer> answers = {
      {"drawn", 0}, {"stretched", 0}, {"mapped", 0},   {"fixed", 0},   {"blurred", 0},  {"flipped", 0},
      {"op21", 0},  {"op23", 0},      {"op24", 0},     {"crossed", 0}, {"unpaired", 0}, {"ruled", 0},
      {"eightBit", 2},
  };
  Play(app, answers, kLibraryOperations, "6 snapshot before\n16 snapshot after\n18 quit\n");
  ExpectAnswers(app, answers);

  const std::vector<std::pair<std::pair<int32_t, int32_t>, uint32_t>> pixels = {
      // The plain draw: the source's own 16 x 16.
      {{8, 8}, 0xFF0000},  {{23, 23}, 0x0000FF}, {{24, 8}, 0x000000}, {{7, 8}, 0x000000},
      // Stretched to twice the width, stepping as the engine's stretched
      // kernels do: the error starts one below, so the first source column
      // is read three times and the seam falls one column late.
      {{40, 8}, 0xFF0000}, {{56, 23}, 0xFF0000}, {{57, 8}, 0x0000FF}, {{71, 23}, 0x0000FF}, {{72, 8}, 0x000000},
      // Mapped onto mirrored corners: blue now on the left.
      {{96, 8}, 0x0000FF}, {{103, 23}, 0x0000FF}, {{104, 8}, 0xFF0000}, {{111, 23}, 0xFF0000}, {{95, 8}, 0x000000},
      // The identity map in 16.16 moved by (128, 8): an unscaled copy.
      {{128, 8}, 0xFF0000}, {{143, 23}, 0x0000FF}, {{144, 8}, 0x000000}, {{127, 8}, 0x000000}, {{128, 24}, 0x000000},
      // Blurred across by one: the two columns at the seam share their
      // neighbours, the ends repeat themselves, nothing outside changes.
      {{160, 8}, 0xFF0000}, {{167, 8}, 0xAA0055}, {{168, 8}, 0x5500AA}, {{175, 23}, 0x0000FF}, {{159, 8}, 0x000000},
      // Upside down: the green top half is now the bottom half.
      {{192, 8}, 0xFF0000}, {{207, 15}, 0x0000FF}, {{192, 16}, 0x00FF00}, {{207, 23}, 0x00FF00},
      // Halfway to green, each pixel keeps its own alpha.
      {{8, 40}, 0x7F8000}, {{23, 55}, 0x00807F}, {{40, 40}, 0x000000},
      // Through the rule: low rule values have turned to green already.
      {{72, 40}, 0x00FF00}, {{79, 55}, 0x00FF00}, {{80, 40}, 0x0000FF}, {{87, 55}, 0x0000FF},
      // An 8-bit source draws nothing.
      {{104, 40}, 0x000000},
  };
  const tools::PngPicture after = Snapshot("after");
  for (const auto& [at, colour] : pixels)
    EXPECT_EQ(At(after, at.first, at.second), colour) << at.first << "," << at.second;
  EXPECT_EQ(Shown("before", 8, 8), 0x000000u);
}

// MAIN shows a 320 x 64 picture, opaque black, at the top-left of the
// screen canvas. Its sources are 16 x 16: red on the left and blue on the
// right, the same at alpha 128, all white; the 8-bit mask is 255 on its left
// half and 128 on its right. On the tenth frame MAIN draws:
//   blended    (353 mode 0) green through the mask onto 0x404040 at (8, 8);
//   added      (353 mode 1) white through the mask onto 0x404040 at (40, 8);
//   taken      (353 mode 2) white through the mask from 0xC0C0C0 at (72, 8);
//   addByAlpha (362 mode 1) the source at level 128 onto 0x404040 at (104, 8);
//   subByAlpha (362 mode 2) the source at level 255 from 0xC0C0C0 at (136, 8);
//   addWide    (363 mode 1) the source stretched to 32 x 16 onto 0x404040
//              at (168, 8);
//   subFlat    (363 mode 2) the source squeezed to 32 x 8 from 0xC0C0C0 at
//              (8, 40);
//   composite  (365) the source stretched to 32 x 16 at level 128 onto a
//              transparent black band at (48, 40);
//   masked     (366) the source through the mask's rule (position 129,
//              width 1: values up to 128 draw, 255 does not) at (88, 40);
//   product    (367) the half-alpha source through the same rule at
//              (120, 40);
//   blurred    (368) the source blurred across by 1 at (152, 40);
//   blurAlpha  (369) the half-alpha source blurred by 1 at (184, 40);
//   scaled     (370) the source scaled to 24 x 24 at (216, 8);
//   cleared    (358 mode 2) white taken from 0x808080 at (216, 40);
//   ramp       (380) an 8-bit picture given the ramp from 0 to 255 across;
//   rampDown   (380) a second given the ramp from 255 to 0 downwards;
//   badWay     (380) direction 2;
//   oneWide    (380) a rectangle one pixel wide;
//   noImage    (380) image 0;
// then copies both 8-bit pictures onto the shown one at (256, 8) and
// (280, 8), and reads back:
//   rampAt0, rampAt8, rampAt15 the ramp's indices in row 3;
//   downAt0, downAt15          the second's in rows 0 and 15;
//   shortRamp (380) a ramp of 4 entries from 0 to 100 in row 4 of the
//   first: shortAt1, shortAt3 two of its indices;
//   compositeLeft, compositeRight the composited band's pixels with alpha.
constexpr const char* kMaskedAndScaledDraws = R"(
  int canvas = 0
  int result = 0
  int picture = 0
  int source = 0
  int halfSource = 0
  int white = 0
  int mask = 0
  int ramp8 = 0
  int down8 = 0
  int sprite = 0
  int frames = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  native !NativeCreateSurface @sourceArgs $source
  native !NativeCreateSurface @sourceArgs $halfSource
  native !NativeCreateSurface @sourceArgs $white
  native !NativeCreateSurface @eightArgs $mask
  native !NativeCreateSurface @eightArgs $ramp8
  native !NativeCreateSurface @eightArgs $down8
  mov $picture @black
  native !NativeFillRect @black $result
  mov $source @red
  native !NativeFillRect @red $result
  mov $source @blue
  native !NativeFillRect @blue $result
  mov $halfSource @halfRed
  native !NativeFillRect @halfRed $result
  mov $halfSource @halfBlue
  native !NativeFillRect @halfBlue $result
  mov $white @allWhite
  native !NativeFillRect @allWhite $result
  mov $mask @maskLeft
  native !NativeFillRect @maskLeft $result
  mov $mask @maskRight
  native !NativeFillRect @maskRight $result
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
  mov $picture @fills
  native !NativeFillRect @fills $result
  mov $picture @fills+24
  native !NativeFillRect @fills+24 $result
  mov $picture @fills+48
  native !NativeFillRect @fills+48 $result
  mov $picture @fills+72
  native !NativeFillRect @fills+72 $result
  mov $picture @fills+96
  native !NativeFillRect @fills+96 $result
  mov $picture @fills+120
  native !NativeFillRect @fills+120 $result
  mov $picture @fills+144
  native !NativeFillRect @fills+144 $result
  mov $picture @fills+168
  native !NativeFillRect @fills+168 $result
  mov $picture @fills+192
  native !NativeFillRect @fills+192 $result
  mov $picture @blendMask+4
  mov $mask @blendMask+8
  native !NativeFillColorMasked @blendMask $blended
  mov $picture @addMask+4
  mov $mask @addMask+8
  native !NativeFillColorMasked @addMask $added
  mov $picture @takeMask+4
  mov $mask @takeMask+8
  native !NativeFillColorMasked @takeMask $taken
  mov $picture @addAlpha+4
  mov $source @addAlpha+8
  native !NativeDrawAlphaBlend @addAlpha $addByAlpha
  mov $picture @subAlpha+4
  mov $source @subAlpha+8
  native !NativeDrawAlphaBlend @subAlpha $subByAlpha
  mov $picture @addWideArgs+4
  mov $source @addWideArgs+8
  native !NativeStretchDrawAlphaBlend @addWideArgs $addWide
  mov $picture @subFlatArgs+4
  mov $source @subFlatArgs+8
  native !NativeStretchDrawAlphaBlend @subFlatArgs $subFlat
  mov $picture @compositeArgs
  mov $source @compositeArgs+4
  native !NativeStretchDrawComposite @compositeArgs $composite
  mov $picture @maskedArgs
  mov $source @maskedArgs+4
  mov $mask @maskedArgs+8
  native !NativeDrawMasked @maskedArgs $masked
  mov $picture @productArgs
  mov $halfSource @productArgs+4
  mov $mask @productArgs+8
  native !NativeDrawMaskedProduct @productArgs $product
  mov $picture @blurArgs
  mov $source @blurArgs+4
  native !NativeDrawBlurred @blurArgs $blurred
  mov $picture @blurAlphaArgs
  mov $halfSource @blurAlphaArgs+4
  native !NativeDrawBlurredAlpha @blurAlphaArgs $blurAlpha
  mov $picture @scaleArgs
  mov $source @scaleArgs+4
  native !NativeScaleCopy @scaleArgs $scaled
  mov $picture @clearArgs+4
  mov $white @clearArgs+8
  native !NativeBlendByMode @clearArgs $cleared
  mov $ramp8 @rampArgs
  native !NativeScaleSmooth @rampArgs $ramp
  mov $down8 @downArgs
  native !NativeScaleSmooth @downArgs $rampDown
  mov $ramp8 @badWayArgs
  native !NativeScaleSmooth @badWayArgs $badWay
  mov $ramp8 @oneWideArgs
  native !NativeScaleSmooth @oneWideArgs $oneWide
  native !NativeScaleSmooth @noImageArgs $noImage
  mov $picture @rampCopy
  mov $ramp8 @rampCopy+4
  native !NativeCopy @rampCopy $result
  mov $picture @downCopy
  mov $down8 @downCopy+4
  native !NativeCopy @downCopy $result
  mov $ramp8 @rampPixel0
  native !NativeGetPixel @rampPixel0 $rampAt0
  mov $ramp8 @rampPixel8
  native !NativeGetPixel @rampPixel8 $rampAt8
  mov $ramp8 @rampPixel15
  native !NativeGetPixel @rampPixel15 $rampAt15
  mov $down8 @downPixel0
  native !NativeGetPixel @downPixel0 $downAt0
  mov $down8 @downPixel15
  native !NativeGetPixel @downPixel15 $downAt15
  mov $ramp8 @shortArgs
  native !NativeScaleSmooth @shortArgs $shortRamp
  mov $ramp8 @shortPixel1
  native !NativeGetPixel @shortPixel1 $shortAt1
  mov $ramp8 @shortPixel3
  native !NativeGetPixel @shortPixel3 $shortAt3
  mov $picture @compositePixelL
  native !NativeGetPixel @compositePixelL $compositeLeft
  mov $picture @compositePixelR
  native !NativeGetPixel @compositePixelR $compositeRight
wait:
  yield
  jmp @loop
data
canvasArgs:    word 640 480 32 1
pictureArgs:   word 320 64 32 2
sourceArgs:    word 16 16 32 0
eightArgs:     word 16 16 8 0
black:         word 0 0xFF000000 65535 0 0 0
red:           word 0 0xFFFF0000 0 0 8 16
blue:          word 0 0xFF0000FF 8 0 16 16
halfRed:       word 0 0x80FF0000 0 0 8 16
halfBlue:      word 0 0x800000FF 8 0 16 16
allWhite:      word 0 0xFFFFFFFF 65535 0 0 0
maskLeft:      word 0 255 0 0 8 16
maskRight:     word 0 128 8 0 16 16
spriteArgs:    word 0 65535 0 0 0 0 0
addArgs:       word 0 0 100 0 0
fills:         word 0 0xFF404040 8 8 24 24
               word 0 0xFF404040 40 8 56 24
               word 0 0xFFC0C0C0 72 8 88 24
               word 0 0xFF404040 104 8 120 24
               word 0 0xFFC0C0C0 136 8 152 24
               word 0 0xFF404040 168 8 200 24
               word 0 0xFFC0C0C0 8 40 40 56
               word 0 0x00000000 48 40 80 56
               word 0 0xFF808080 216 40 248 56
blendMask:     word 0 0 0 0 255 0 255 8 8 65535 0 0 0
addMask:       word 1 0 0 255 255 255 255 40 8 65535 0 0 0
takeMask:      word 2 0 0 255 255 255 255 72 8 65535 0 0 0
addAlpha:      word 1 0 0 128 104 8 65535 0 0 0
subAlpha:      word 2 0 0 255 136 8 65535 0 0 0
addWideArgs:   word 1 0 0 255 168 8 32 16 65535 0 0 0
subFlatArgs:   word 2 0 0 255 8 40 32 8 65535 0 0 0
compositeArgs: word 0 0 128 48 40 32 16 65535 0 0 0
maskedArgs:    word 0 0 0 255 129 1 88 40 65535 0 0 0
productArgs:   word 0 0 0 255 129 1 120 40 65535 0 0 0
blurArgs:      word 0 0 1 255 152 40 65535 0 0 0
blurAlphaArgs: word 0 0 1 255 184 40 65535 0 0 0
scaleArgs:     word 0 0 216 8 24 24 65535 0 0 0
clearArgs:     word 2 0 0 216 40 65535 0 0 0
rampArgs:      word 0 0 0 0 0 0 0 255 65535 0 0 0
downArgs:      word 0 1 0 0 255 0 0 0 65535 0 0 0
badWayArgs:    word 0 2 0 0 0 0 0 255 65535 0 0 0
oneWideArgs:   word 0 0 0 0 0 0 0 255 0 0 1 16
noImageArgs:   word 0 0 0 0 0 0 0 255 65535 0 0 0
rampCopy:      word 0 0 256 8 65535 0 0 0
downCopy:      word 0 0 280 8 65535 0 0 0
rampPixel0:    word 0 0 3
rampPixel8:    word 0 8 3
rampPixel15:   word 0 15 3
downPixel0:    word 0 3 0
downPixel15:   word 0 3 15
shortArgs:     word 0 0 0 0 0 0 0 100 0 4 4 5
shortPixel1:   word 0 1 4
shortPixel3:   word 0 3 4
compositePixelL: word 0 48 40
compositePixelR: word 0 79 55
)";

TEST_F(PixelNativesProgramTest, MaskedBlurredCompositedAndScaledDrawsReachTheScreen) {
  testing::ProgramObjects program;
  GameApplication app;
  const std::vector<Answer> answers = {
      {"blended", 0}, {"added", 0}, {"taken", 0}, {"addByAlpha", 0}, {"subByAlpha", 0}, {"addWide", 0},
      {"subFlat", 0}, {"composite", 0}, {"masked", 0}, {"product", 0}, {"blurred", 0}, {"blurAlpha", 0},
      {"scaled", 0}, {"cleared", 0},
      // The gradient fill: done; an unknown direction 3; a ramp that
      // cannot be built 2; no image -2.
      {"ramp", 0}, {"rampDown", 0}, {"badWay", 3}, {"oneWide", 2}, {"noImage", -2},
      // 16 entries from 0 to 255 step by 16; from 255 to 0 the same levels
      // are written from the last entry back.
      {"rampAt0", 0}, {"rampAt8", 128}, {"rampAt15", 240}, {"downAt0", 240}, {"downAt15", 0},
      // Other ends: levels 0, 64, 128, 192 weigh 0, 65, 129, 193 of 100.
      {"shortRamp", 0}, {"shortAt1", 25}, {"shortAt3", 75},
      // Onto alpha 0 the composite copies the colour with its level as alpha.
      {"compositeLeft", int32_t(0x80FF0000)}, {"compositeRight", int32_t(0x800000FF)},
  };
  Play(app, answers, kMaskedAndScaledDraws, "16 snapshot after\n18 quit\n");
  ExpectAnswers(app, answers);

  const std::vector<std::pair<std::pair<int32_t, int32_t>, uint32_t>> pixels = {
      // Green through the mask: 255 gives the colour, 128 moves 129/256 of
      // the way (an arithmetic shift rounds down).
      {{8, 8}, 0x00FF00}, {{15, 23}, 0x00FF00}, {{16, 8}, 0x1FA01F}, {{23, 23}, 0x1FA01F},
      // White added through the mask: everything, then (255 * 129) >> 8 = 128.
      {{40, 8}, 0xFFFFFF}, {{55, 23}, 0xC0C0C0},
      {{72, 8}, 0x000000}, {{87, 23}, 0x404040},
      // Added by the source's alpha at level 128: 128 of each channel.
      {{104, 8}, 0xC04040}, {{119, 23}, 0x4040C0},
      {{136, 8}, 0x00C0C0}, {{151, 23}, 0xC0C000},
      // Stretched to twice the width, the seam one column late.
      {{168, 8}, 0xFF4040}, {{184, 23}, 0xFF4040}, {{185, 8}, 0x4040FF}, {{199, 23}, 0x4040FF},
      {{8, 40}, 0x00C0C0}, {{39, 47}, 0xC0C000}, {{8, 48}, 0xC0C0C0},
      {{48, 40}, 0xFF0000}, {{79, 55}, 0x0000FF},
      // The rule skips mask value 255 and draws 128.
      {{88, 40}, 0x000000}, {{95, 55}, 0x000000}, {{96, 40}, 0x0000FF}, {{103, 55}, 0x0000FF},
      // The same with the source's alpha 128 multiplied in.
      {{120, 40}, 0x000000}, {{128, 40}, 0x000080},
      // Blurred across: the ends repeat, the seam shares.
      {{152, 40}, 0xFF0000}, {{159, 40}, 0xAA0055}, {{160, 40}, 0x5500AA}, {{167, 55}, 0x0000FF},
      // By the blurred alpha 128.
      {{184, 40}, 0x800000}, {{191, 40}, 0x55002A}, {{199, 55}, 0x000080},
      // Scaled: the corners keep the source's corners.
      {{216, 8}, 0xFF0000}, {{239, 31}, 0x0000FF}, {{240, 8}, 0x000000},
      // White taken away clears the colour where it draws.
      {{216, 40}, 0x000000}, {{231, 55}, 0x000000}, {{232, 40}, 0x808080},
      // The 8-bit ramps through the grey palette the copy gives them.
      {{256, 8}, 0x000000}, {{264, 8}, 0x808080}, {{271, 23}, 0xF0F0F0},
      {{280, 8}, 0xF0F0F0}, {{280, 23}, 0x000000},
  };
  const tools::PngPicture after = Snapshot("after");
  for (const auto& [at, colour] : pixels)
    EXPECT_EQ(At(after, at.first, at.second), colour) << at.first << "," << at.second;
  // The scaled copy blends across the seam between red and blue.
  const uint32_t seam = At(after, 228, 8);
  EXPECT_TRUE((seam >> 16) != 0 && (seam & 0xFF) != 0) << std::hex << seam;
}

// MAIN makes pictures of 16 x 16 and moves alpha and colour between them,
// reading each result back with its alpha (native 325):
//   8-bit alpha8 is 0x40 on its left half and 0xC0 on its right; colour is
//   red at alpha 0x80; plain is opaque green; the targets start opaque blue
//   (0x400000FF for those that keep their alpha).
//   planeIn    (338) alpha8 into a's alpha;  planeOut (338) colour's alpha
//              into the 8-bit b8;
//   planeWide  (339) alpha8's right half stretched over c;
//   planeFlip  (340 mode 0) alpha8 mirrored into d;
//   planeWideFlip (341 mode 0) alpha8's middle stretched and mirrored into e;
//   colourOnly (342) plain's colour into f;  colourWide (343) a 4 x 4 corner
//              of it stretched into g;
//   alphaOnly  (344) colour's alpha into h;  alphaWide (345) stretched into i;
//   setAlpha   (323) alpha 0x33 for j;  setAlpha8 on alpha8;  setAlphaNone
//              on image 0.
// On the tenth frame a, h and j are blended by their alpha onto the shown
// black picture at (8, 8), (40, 8) and (72, 8), so their alpha shows.
constexpr const char* kAlphaAndColourCopies = R"(
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int frames = 0
  int alpha8 = 0
  int colour = 0
  int plain = 0
  int a = 0
  int b8 = 0
  int c = 0
  int d = 0
  int e = 0
  int f = 0
  int g = 0
  int h = 0
  int i = 0
  int j = 0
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
  native !NativeCreateSurface @eightArgs $alpha8
  native !NativeCreateSurface @eightArgs $b8
  mov $alpha8 @alphaLeft
  native !NativeFillRect @alphaLeft $result
  mov $alpha8 @alphaRight
  native !NativeFillRect @alphaRight $result
  native !NativeCreateSurface @sourceArgs $colour
  mov $colour @fillHalfRed
  native !NativeFillRect @fillHalfRed $result
  native !NativeCreateSurface @sourceArgs $plain
  mov $plain @fillGreen
  native !NativeFillRect @fillGreen $result
  native !NativeCreateSurface @sourceArgs $a
  mov $a @fillBlue
  native !NativeFillRect @fillBlue $result
  native !NativeCreateSurface @sourceArgs $c
  mov $c @fillBlue
  native !NativeFillRect @fillBlue $result
  native !NativeCreateSurface @sourceArgs $d
  mov $d @fillBlue
  native !NativeFillRect @fillBlue $result
  native !NativeCreateSurface @sourceArgs $e
  mov $e @fillBlue
  native !NativeFillRect @fillBlue $result
  native !NativeCreateSurface @sourceArgs $f
  mov $f @fillSeeBlue
  native !NativeFillRect @fillSeeBlue $result
  native !NativeCreateSurface @sourceArgs $g
  mov $g @fillSeeBlue
  native !NativeFillRect @fillSeeBlue $result
  native !NativeCreateSurface @sourceArgs $h
  mov $h @fillBlue
  native !NativeFillRect @fillBlue $result
  native !NativeCreateSurface @sourceArgs $i
  mov $i @fillBlue
  native !NativeFillRect @fillBlue $result
  native !NativeCreateSurface @sourceArgs $j
  mov $j @fillGreen
  native !NativeFillRect @fillGreen $result
  mov $a @planeInArgs
  mov $alpha8 @planeInArgs+4
  native !NativeCopyAlphaPlane @planeInArgs $planeIn
  mov $b8 @planeOutArgs
  mov $colour @planeOutArgs+4
  native !NativeCopyAlphaPlane @planeOutArgs $planeOut
  mov $c @planeWideArgs
  mov $alpha8 @planeWideArgs+4
  native !NativeStretchCopyAlphaPlane @planeWideArgs $planeWide
  mov $d @planeFlipArgs
  mov $alpha8 @planeFlipArgs+4
  native !NativeCopyAlphaPlaneMirrored @planeFlipArgs $planeFlip
  mov $e @planeWideFlipArgs
  mov $alpha8 @planeWideFlipArgs+4
  native !NativeStretchCopyAlphaPlaneMirrored @planeWideFlipArgs $planeWideFlip
  mov $f @colourOnlyArgs
  mov $plain @colourOnlyArgs+4
  native !NativeCopyColorKeepAlpha @colourOnlyArgs $colourOnly
  mov $g @colourWideArgs
  mov $plain @colourWideArgs+4
  native !NativeStretchCopyColorKeepAlpha @colourWideArgs $colourWide
  mov $h @alphaOnlyArgs
  mov $colour @alphaOnlyArgs+4
  native !NativeCopyAlphaKeepColor @alphaOnlyArgs $alphaOnly
  mov $i @alphaWideArgs
  mov $colour @alphaWideArgs+4
  native !NativeStretchCopyAlphaKeepColor @alphaWideArgs $alphaWide
  mov $j @setAlphaArgs
  native !NativeSetSurfaceAlpha @setAlphaArgs $setAlpha
  mov $alpha8 @setAlphaArgs
  native !NativeSetSurfaceAlpha @setAlphaArgs $setAlpha8
  set 0 @setAlphaArgs
  native !NativeSetSurfaceAlpha @setAlphaArgs $setAlphaNone
  mov $a @at0
  native !NativeGetPixel @at0 $aLeft
  mov $a @at15
  native !NativeGetPixel @at15 $aRight
  mov $b8 @at0
  native !NativeGetPixel @at0 $b8Left
  mov $c @at0
  native !NativeGetPixel @at0 $cLeft
  mov $c @atCorner
  native !NativeGetPixel @atCorner $cCorner
  mov $d @at0
  native !NativeGetPixel @at0 $dLeft
  mov $d @at15
  native !NativeGetPixel @at15 $dRight
  mov $e @at0
  native !NativeGetPixel @at0 $eLeft
  mov $e @at15
  native !NativeGetPixel @at15 $eRight
  mov $f @at0
  native !NativeGetPixel @at0 $fLeft
  mov $g @atCorner
  native !NativeGetPixel @atCorner $gCorner
  mov $h @at0
  native !NativeGetPixel @at0 $hLeft
  mov $i @atCorner
  native !NativeGetPixel @atCorner $iCorner
  mov $j @at0
  native !NativeGetPixel @at0 $jLeft
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 10 @show.1
show:
  bz 0 @wait
  mov $picture @showA
  mov $a @showA+4
  native !NativeAlphaBlend @showA $result
  mov $picture @showH
  mov $h @showH+4
  native !NativeAlphaBlend @showH $result
  mov $picture @showJ
  mov $j @showJ+4
  native !NativeAlphaBlend @showJ $result
wait:
  yield
  jmp @loop
data
canvasArgs:   word 640 480 32 1
pictureArgs:  word 128 32 32 2
sourceArgs:   word 16 16 32 0
eightArgs:    word 16 16 8 0
black:        word 0 0xFF000000 65535 0 0 0
spriteArgs:   word 0 65535 0 0 0 0 0
addArgs:      word 0 0 100 0 0
alphaLeft:    word 0 0x40 0 0 8 16
alphaRight:   word 0 0xC0 8 0 16 16
fillHalfRed:  word 0 0x80FF0000 65535 0 0 0
fillGreen:    word 0 0xFF00FF00 65535 0 0 0
fillBlue:     word 0 0xFF0000FF 65535 0 0 0
fillSeeBlue:  word 0 0x400000FF 65535 0 0 0
planeInArgs:  word 0 0 0 0 65535 0 0 0
planeOutArgs: word 0 0 0 0 65535 0 0 0
planeWideArgs: word 0 0 0 0 16 16 8 0 16 16
planeFlipArgs: word 0 0 0 0 0 65535 0 0 0
planeWideFlipArgs: word 0 0 0 0 0 16 16 4 0 12 16
colourOnlyArgs: word 0 0 0 0 65535 0 0 0
colourWideArgs: word 0 0 0 0 16 16 0 0 4 4
alphaOnlyArgs: word 0 0 0 0 65535 0 0 0
alphaWideArgs: word 0 0 0 0 16 16 0 0 4 4
setAlphaArgs: word 0 0x33
at0:          word 0 0 0
at15:         word 0 15 0
atCorner:     word 0 15 15
showA:        word 0 0 8 8 65535 0 0 0
showH:        word 0 0 40 8 65535 0 0 0
showJ:        word 0 0 72 8 65535 0 0 0
)";

TEST_F(PixelNativesProgramTest, AlphaAndColourOnlyCopiesShowWhenReadBackOrBlended) {
  testing::ProgramObjects program;
  GameApplication app;
  const std::vector<Answer> answers = {
      {"planeIn", 0}, {"planeOut", 0}, {"planeWide", 0}, {"planeFlip", 0}, {"planeWideFlip", 0},
      {"colourOnly", 0}, {"colourWide", 0}, {"alphaOnly", 0}, {"alphaWide", 0},
      // 323: done; an 8-bit picture 2; no image 1.
      {"setAlpha", 0}, {"setAlpha8", 2}, {"setAlphaNone", 1},
      // The 8-bit plane lands in the alpha bytes, the colour stays.
      {"aLeft", int32_t(0x400000FF)}, {"aRight", int32_t(0xC00000FF)},
      // The alpha bytes land in the 8-bit picture.
      {"b8Left", 0x80},
      {"cLeft", int32_t(0xC00000FF)}, {"cCorner", int32_t(0xC00000FF)},
      {"dLeft", int32_t(0xC00000FF)}, {"dRight", int32_t(0x400000FF)},
      {"eLeft", int32_t(0xC00000FF)}, {"eRight", int32_t(0x400000FF)},
      // Colour only: green under the target's own alpha 0x40.
      {"fLeft", int32_t(0x4000FF00)}, {"gCorner", int32_t(0x4000FF00)},
      // Alpha only: the source's 0x80 over the target's blue.
      {"hLeft", int32_t(0x800000FF)}, {"iCorner", int32_t(0x800000FF)},
      {"jLeft", int32_t(0x3300FF00)},
  };
  Play(app, answers, kAlphaAndColourCopies, "16 snapshot after\n18 quit\n");
  ExpectAnswers(app, answers);
  // Blended by alpha over black (the alpha-blend kernel's rule, with the
  // pixel-operation library or without it), each full colour shows as
  // (255 x its alpha) >> 8: one step under the alpha itself.
  EXPECT_EQ(Shown("after", 8, 8), 0x00003Fu);
  EXPECT_EQ(Shown("after", 23, 23), 0x0000BFu);
  EXPECT_EQ(Shown("after", 40, 8), 0x00007Fu);
  EXPECT_EQ(Shown("after", 72, 8), 0x003200u);
  EXPECT_EQ(Shown("after", 88, 8), 0x000000u);
}

// MAIN works on pictures of 16 x 16 and on a display-surface picture made
// blank (native 219), which no image native draws into or reads:
//   deep      (314) an 8-bit picture filled with index 200 made 32-bit:
//             deepPixel its grey with alpha 0;
//   shallow   (314) an opaque red picture made 8-bit: shallowPixel its grey;
//   sameDepth (314) the 32-bit one made 32-bit again;
//   canvasDepth (314) the screen canvas;
//   atWidth   (324) a pixel written at x = 16;  atLast at x = 15;
//   whole     (330) an 8 x 8 green picture copied with x = 65535 and other
//             cells 5, 3, 3, 3, 3: wholeAt0, wholeAt7, wholeAt8 read back;
//   fromMinus (330) the same with the rectangle (-1, -1, 4, 4) at (0, 0):
//             minusAt0, minusAt1, minusAt4, minusAt5 read back;
//   fillBlank, pixelBlank, copyIntoBlank, copyFromBlank, depthBlank,
//   alphaBlank the display-surface picture given to 320, 325, 330 (twice),
//   314 and 323; blankCopied what the copy from it left in its target.
constexpr const char* kDepthsEdgesAndRefusals = R"(
  int canvas = 0
  int result = 0
  int deep8 = 0
  int shallow32 = 0
  int target = 0
  int minusTarget = 0
  int small = 0
  int blank = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @eightArgs $deep8
  mov $deep8 @fill200
  native !NativeFillRect @fill200 $result
  mov $deep8 @to32
  native !NativeConvertSurfaceDepth @to32 $deep
  mov $deep8 @at0
  native !NativeGetPixel @at0 $deepPixel
  native !NativeCreateSurface @sourceArgs $shallow32
  mov $shallow32 @fillRed
  native !NativeFillRect @fillRed $result
  mov $shallow32 @to8
  native !NativeConvertSurfaceDepth @to8 $shallow
  mov $shallow32 @at0
  native !NativeGetPixel @at0 $shallowPixel
  mov $deep8 @to32
  native !NativeConvertSurfaceDepth @to32 $sameDepth
  mov $canvas @to32
  native !NativeConvertSurfaceDepth @to32 $canvasDepth
  native !NativeCreateSurface @sourceArgs $target
  mov $target @fillBlack
  native !NativeFillRect @fillBlack $result
  mov $target @pixelAtWidth
  native !NativeSetPixel @pixelAtWidth $atWidth
  mov $target @pixelAtLast
  native !NativeSetPixel @pixelAtLast $atLast
  native !NativeCreateSurface @smallArgs $small
  mov $small @fillGreen
  native !NativeFillRect @fillGreen $result
  mov $target @wholeArgs
  mov $small @wholeArgs+4
  native !NativeCopy @wholeArgs $whole
  mov $target @at0
  native !NativeGetPixel @at0 $wholeAt0
  mov $target @at7
  native !NativeGetPixel @at7 $wholeAt7
  mov $target @at8
  native !NativeGetPixel @at8 $wholeAt8
  native !NativeCreateSurface @sourceArgs $minusTarget
  mov $minusTarget @fillBlack
  native !NativeFillRect @fillBlack $result
  mov $minusTarget @minusArgs
  mov $small @minusArgs+4
  native !NativeCopy @minusArgs $fromMinus
  mov $minusTarget @at0
  native !NativeGetPixel @at0 $minusAt0
  mov $minusTarget @at1
  native !NativeGetPixel @at1 $minusAt1
  mov $minusTarget @at4
  native !NativeGetPixel @at4 $minusAt4
  mov $minusTarget @at5
  native !NativeGetPixel @at5 $minusAt5
  native !NativeCreateBlankSurfaceImage @blankArgs $blank
  mov $blank @fillGreen
  native !NativeFillRect @fillGreen $fillBlank
  mov $blank @at0
  native !NativeGetPixel @at0 $pixelBlank
  mov $blank @blankInto
  mov $small @blankInto+4
  native !NativeCopy @blankInto $copyIntoBlank
  mov $minusTarget @blankFrom
  mov $blank @blankFrom+4
  native !NativeCopy @blankFrom $copyFromBlank
  mov $minusTarget @at0
  native !NativeGetPixel @at0 $blankCopied
  mov $blank @to32
  native !NativeConvertSurfaceDepth @to32 $depthBlank
  mov $blank @alphaArgs
  native !NativeSetSurfaceAlpha @alphaArgs $alphaBlank
  yield
  yield
  ret
data
canvasArgs:  word 640 480 32 1
eightArgs:   word 16 16 8 0
sourceArgs:  word 16 16 32 0
smallArgs:   word 8 8 32 0
blankArgs:   word 16 16
fill200:     word 0 200 65535 0 0 0
fillRed:     word 0 0xFFFF0000 65535 0 0 0
fillBlack:   word 0 0xFF000000 65535 0 0 0
fillGreen:   word 0 0xFF00FF00 65535 0 0 0
to32:        word 0 32
to8:         word 0 8
at0:         word 0 0 0
at1:         word 0 1 1
at4:         word 0 4 4
at5:         word 0 5 5
at7:         word 0 7 7
at8:         word 0 8 8
pixelAtWidth: word 0 16 0 0xFFFFFFFF
pixelAtLast: word 0 15 0 0xFFFFFFFF
wholeArgs:   word 0 0 65535 5 3 3 3 3
minusArgs:   word 0 0 0 0 -1 -1 4 4
blankInto:   word 0 0 0 0 65535 0 0 0
blankFrom:   word 0 0 0 0 65535 0 0 0
alphaArgs:   word 0 0x33
)";

TEST_F(PixelNativesProgramTest, DepthChangesPlacementEdgesAndDisplaySurfaceRefusals) {
  testing::ProgramObjects program;
  GameApplication app;
  const std::vector<Answer> answers = {
      {"deep", 0}, {"deepPixel", 0x00C8C8C8}, {"shallow", 0}, {"shallowPixel", 76},
      {"sameDepth", 2}, {"canvasDepth", -1},
      {"atWidth", 0}, {"atLast", 1},
      // x = 65535: the whole source at the origin, whatever else is given.
      {"whole", 0}, {"wholeAt0", int32_t(0xFF00FF00)}, {"wholeAt7", int32_t(0xFF00FF00)},
      {"wholeAt8", int32_t(0xFF000000)},
      // A left of -1 is a rectangle from -1: the source pixels stay where
      // they would have been drawn.
      {"fromMinus", 0}, {"minusAt0", int32_t(0xFF000000)}, {"minusAt1", int32_t(0xFF00FF00)},
      {"minusAt4", int32_t(0xFF00FF00)}, {"minusAt5", int32_t(0xFF000000)},
      // The display-surface picture is refused with each native's failure
      // value, and the copy from it draws nothing.
      {"fillBlank", 0}, {"pixelBlank", -1}, {"copyIntoBlank", -1}, {"copyFromBlank", -1},
      {"blankCopied", int32_t(0xFF000000)}, {"depthBlank", -1}, {"alphaBlank", 1},
  };
  Play(app, answers, kDepthsEdgesAndRefusals, "6 quit\n");
  ExpectAnswers(app, answers);
}

// A 32 x 32 picture in quarters, opaque: red top left, green top right,
// blue bottom left, white bottom right.
std::vector<uint8_t> QuarteredPicture() {
  tools::ElgImage image;
  image.depth = 32;
  image.width = 32;
  image.height = 32;
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      const bool right = x >= 16, bottom = y >= 16;
      const uint8_t r = right == bottom ? 255 : 0;
      const uint8_t g = right ? 255 : 0;
      const uint8_t b = bottom ? 255 : 0;
      image.pixels.insert(image.pixels.end(), {b, g, r, 255});
    }
  }
  return tools::EncodeElg(image, tools::ElgHeaderVariant::kDepthOnly);
}

// MAIN takes the screen canvas away (native 239 with 0): the frame presents
// the back surface as it is. It loads the quartered picture as a display-surface picture (native
// 220) and, from the tenth frame on, draws numbered transitions from it straight
// onto the back surface (native 249):
//   negated  (mode 70, negative flash) at (8, 8);
//   mosaic   (mode 69, corner grid) at progress 128, blocks of 32, at (48, 8);
//   boxed    (mode 11, box from the centre) at progress 256 at (88, 8);
//   pastRight (mode 70) at (624, 48), half of it past the right edge;
//   pastLeft (mode 70) at (-16, 48), half of it past the left edge;
//   smeared  (mode 80, stretch reveal from the left edge) at progress 128
//            at (8, 88): the left half, then its next column stretched to
//            the right edge of the screen.
constexpr const char* kTransitionsOntoTheBackSurface = R"(
  int result = 0
  int picture = 0
  int frames = 0
scene MAIN
  native !NativeSetScreenImage @none $result
  native !NativeLoadSurfaceImage @loadArgs $picture
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  ge 0 10 @draw.1
draw:
  bz 0 @wait
  mov $picture @negArgs+8
  native !NativeDrawTransition @negArgs $negated
  mov $picture @mosaicArgs+8
  native !NativeDrawTransition @mosaicArgs $mosaic
  mov $picture @boxArgs+8
  native !NativeDrawTransition @boxArgs $boxed
  mov $picture @rightArgs+8
  native !NativeDrawTransition @rightArgs $pastRight
  mov $picture @leftArgs+8
  native !NativeDrawTransition @leftArgs $pastLeft
  mov $picture @smearArgs+8
  native !NativeDrawTransition @smearArgs $smeared
wait:
  yield
  jmp @loop
data
none:       word 0
loadArgs:   word @name
name:       string "QUARTERS.ELG"
negArgs:    word 70 0 0 128 8 8 0
mosaicArgs: word 69 0 0 128 48 8 0
boxArgs:    word 11 0 0 256 88 8 0
rightArgs:  word 70 0 0 128 624 48 0
leftArgs:   word 70 0 0 128 -16 48 0
smearArgs:  word 80 0 0 128 8 88 0
)";

// On a desktop of 32 and of 16 bits: the display's surfaces take its depth,
// and the locked pixels are inverted and made into blocks in their format.
class TransitionsOntoTheBackSurface : public PixelNativesProgramTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(TransitionsOntoTheBackSurface, TransitionsFromADisplaySurfaceDrawOntoTheBackSurface) {
  platform::DisplayMachine machine = platform::CurrentDisplayMachine();
  for (platform::MachineDriver& driver : machine.drivers) driver.desktop.depth = GetParam();
  platform::ScopedDisplayMachine scopedMachine(machine);
  testing::ProgramObjects program;
  GameApplication app;
  Write("QUARTERS.ELG", QuarteredPicture());
  // The player's drawing through display surfaces, which pictures of this
  // kind live in.
  WriteSettings(5, 2, [](AppSettings& settings) {
    settings.appConfig[160] = 2;
    settings.appConfig[161] = 1;
  });
  AppSettings surfaces;
  surfaces.appConfig[160] = 2;
  surfaces.appConfig[161] = 1;
  Write("APP_CFG.DAT", EncodeAppConfig(surfaces.appConfig));
  const std::vector<Answer> answers = {
      {"negated", 0}, {"mosaic", 0}, {"boxed", 0}, {"pastRight", 0}, {"pastLeft", 0}, {"smeared", 0},
  };
  uint32_t backBits = 0;
  Play(app, answers, kTransitionsOntoTheBackSurface, "6 snapshot before\n16 snapshot after\n18 quit\n", [&] {
    DisplayScreenDevice* display = app.Display();
    platform::SurfacePixelFormat format;
    if (display != nullptr && display->BackSurface() != nullptr &&
        display->BackSurface()->GetPixelFormat(&format) == platform::kSurfaceOk)
      backBits = format.bitCount;
  });
  EXPECT_EQ(backBits, GetParam());
  ExpectAnswers(app, answers);
  const std::vector<std::pair<std::pair<int32_t, int32_t>, uint32_t>> pixels = {
      // The negative of each quarter, locked and inverted in place.
      {{8, 8}, 0x00FFFF}, {{39, 8}, 0xFF00FF}, {{8, 39}, 0xFFFF00}, {{39, 39}, 0x000000},
      // One block of 32 takes the top-left pixel.
      {{48, 8}, 0xFF0000}, {{79, 8}, 0xFF0000}, {{48, 39}, 0xFF0000}, {{79, 39}, 0xFF0000},
      // The whole picture, clipped blit by clipped blit.
      {{88, 8}, 0xFF0000}, {{119, 8}, 0x00FF00}, {{88, 39}, 0x0000FF}, {{119, 39}, 0xFFFFFF},
      // Cut at the right edge: the left half, inverted.
      {{624, 48}, 0x00FFFF}, {{639, 48}, 0x00FFFF}, {{639, 79}, 0xFFFF00},
      // Cut at the left edge: the right half at the edge, inverted.
      {{0, 48}, 0xFF00FF}, {{15, 63}, 0xFF00FF}, {{0, 64}, 0x000000},
      // A stretched blit cut at the right edge of the screen.
      {{8, 88}, 0xFF0000}, {{23, 119}, 0x0000FF}, {{24, 88}, 0x00FF00}, {{639, 88}, 0x00FF00}, {{639, 119}, 0xFFFFFF},
      {{7, 88}, 0x000000},
  };
  const tools::PngPicture after = Snapshot("after");
  for (const auto& [at, colour] : pixels)
    EXPECT_EQ(At(after, at.first, at.second), colour) << at.first << "," << at.second;
  EXPECT_EQ(Shown("before", 8, 8), 0x000000u);
  EXPECT_EQ(Shown("before", 88, 8), 0x000000u);
}

INSTANTIATE_TEST_SUITE_P(Depths, TransitionsOntoTheBackSurface, ::testing::Values(uint8_t{32}, uint8_t{16}));

// MAIN shows a 64 x 32 picture that records what is drawn into it, and
// fills it black once it is shown. On the tenth frame it stops the recording (native 237 off) and
// fills a red square at (8, 8); on the twentieth it records again and fills
// a green square at (40, 8). A picture that records no rectangles is still
// marked changed when drawn into: both squares reach the screen.
constexpr const char* kDirtyTracking = R"(
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int frames = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $picture @black
  native !NativeFillRect @black $result
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 10 @off.1
off:
  bz 0 @twentieth
  mov $picture @trackArgs
  set 0 @trackArgs+4
  native !NativeSetSurfaceDirtyTracking @trackArgs $stopped
  mov $picture @red
  native !NativeFillRect @red $result
twentieth:
  mov $frames @check.1
check:
  eq 0 20 @on.1
on:
  bz 0 @wait
  mov $picture @trackArgs
  set 1 @trackArgs+4
  native !NativeSetSurfaceDirtyTracking @trackArgs $started
  mov $picture @green
  native !NativeFillRect @green $result
wait:
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 32 32 2
black:       word 0 0xFF000000 65535 0 0 0
red:         word 0 0xFFFF0000 8 8 24 24
green:       word 0 0xFF00FF00 40 8 56 24
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
trackArgs:   word 0 0
)";

TEST_F(PixelNativesProgramTest, APictureThatRecordsNoChangesIsStillRepainted) {
  testing::ProgramObjects program;
  GameApplication app;
  const std::vector<Answer> answers = {{"stopped", 1}, {"started", 1}};
  Play(app, answers, kDirtyTracking, "16 snapshot unrecorded\n26 snapshot recorded\n28 quit\n");
  ExpectAnswers(app, answers);
  EXPECT_EQ(Shown("unrecorded", 8, 8), 0xFF0000u);
  EXPECT_EQ(Shown("recorded", 40, 8), 0x00FF00u);
  EXPECT_EQ(Shown("recorded", 55, 23), 0x00FF00u);
  EXPECT_EQ(Shown("recorded", 8, 8), 0xFF0000u);
}

// MAIN shows a 640 x 480 canvas image made without a sprite canvas (native
// 236 with flag 0) and draws into it itself: grey all over and a red
// square at (8, 8) before the first frame, a green square at (40, 8) on the
// tenth. Whatever the display presents through, both squares reach it.
constexpr const char* kCanvasImageDrawnByHand = R"(
  int canvas = 0
  int result = 0
  int frames = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  mov $canvas @grey
  native !NativeFillRect @grey $result
  mov $canvas @red
  native !NativeFillRect @red $result
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 10 @now.1
now:
  bz 0 @wait
  mov $canvas @green
  native !NativeFillRect @green $result
wait:
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 0
grey:       word 0 0xFF202020 65535 0 0 0
red:        word 0 0xFFFF0000 8 8 24 24
green:      word 0 0xFF00FF00 40 8 56 24
)";

TEST_F(PixelNativesProgramTest, ACanvasImageWithoutASpriteCanvasShowsWhatIsDrawnIntoIt) {
  const struct {
    const char* route;
    int direct3D;  // -1: the window alone, no display surfaces
  } routes[] = {{"window", -1}, {"blits", 0}, {"scene", 1}};
  for (const auto& route : routes) {
    SCOPED_TRACE(route.route);
    if (route.direct3D < 0) {
      WriteSettings();
      std::filesystem::remove(folder_ / "APP_CFG.DAT");
    } else {
      WriteSceneSettings(uint8_t(route.direct3D));
    }
    testing::ProgramObjects program;
    GameApplication app;
    Play(app, {}, kCanvasImageDrawnByHand, "6 snapshot before\n16 snapshot after\n18 quit\n");
    EXPECT_EQ(Shown("before", 4, 4), 0x202020u);
    EXPECT_EQ(Shown("before", 8, 8), 0xFF0000u);
    EXPECT_EQ(Shown("before", 40, 8), 0x202020u);
    EXPECT_EQ(Shown("after", 40, 8), 0x00FF00u);
    EXPECT_EQ(Shown("after", 23, 23), 0xFF0000u);
    EXPECT_EQ(Shown("after", 639, 479), 0x202020u);
  }
}

// The display draws a Direct3D scene (the player's Direct3D setting with
// blits) and the script takes the screen canvas away. MAIN registers a
// black ground, a red box of 200 x 48 at (100, 50), and over it a textured
// quad of a text image: "WWW" in a 32-pixel device font, in the 32-bit
// format with alpha (native 226 with format 256), one bit a pixel (native
// 172 with 0). The device font writes the text without alpha over the
// opaque background, so the image's alpha is inverted on its locked surface
// once the text is drawn: the quad shows the text and lets the box through
// around it.
constexpr const char* kTextOverABox = R"(
  int result = 0
  int font = 0
  int text = 0
  int quad = 0
  int frames = 0
scene MAIN
  native !NativeSetScreenImage @none $result
  native !NativeCreateD3DColorBox @groundArgs $result
  mov $result @groundReg
  native !NativeRegisterSceneObject @groundReg $result
  native !NativeCreateD3DColorBox @boxArgs $result
  mov $result @boxReg
  native !NativeRegisterSceneObject @boxReg $result
  native !NativeCreateGdiFont @fontArgs $font
  mov $font @oneBit
  native !NativeSetFontAntialias @oneBit $result
  mov $font @textArgs
  native !NativeCreateTextImage @textArgs $text
  mov $text @widthArgs
  native !NativeGetImageWidth @widthArgs $textWidth
  native !NativeGetImageHeight @widthArgs $textHeight
  mov $text @quadArgs
  native !NativeCreateD3DQuad @quadArgs $quad
  mov $quad @placeArgs
  native !NativeSetSceneObjectPosition @placeArgs $result
  mov $quad @quadReg
  native !NativeRegisterSceneObject @quadReg $quadIn
loop:
  yield
  jmp @loop
data
none:       word 0
groundArgs: word 640 480 0xFF000000 0 0
groundReg:  word 0 30 0
boxArgs:    word 200 48 0xFFFF0000 100 50
boxReg:     word 0 20 0
fontArgs:   word @face 32
oneBit:     word 0 0
face:       string ""
textArgs:   word 0 @www 256
www:        string "WWW"
widthArgs:  word 0
quadArgs:   word 0 65535 0 0 0 0 0
placeArgs:  word 0 100 50
quadReg:    word 0 10 0
)";

TEST_F(PixelNativesProgramTest, ADeviceFontTextImageLetsTheSceneThroughAroundItsText) {
  WriteSceneSettings();
  testing::ProgramObjects program;
  GameApplication app;
  const std::vector<Answer> answers = {{"textWidth", -9}, {"textHeight", -9}, {"quadIn", 0}};
  Play(app, answers, kTextOverABox, "10 snapshot after\n12 quit\n");
  ASSERT_TRUE(app.scripts);
  EXPECT_EQ(Read(app, 2), 0) << "the quad is registered";
  const int32_t width = Read(app, 0), height = Read(app, 1);
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  ASSERT_LE(width, 200);
  ASSERT_LE(height, 48);
  // Over the quad's whole area: the white text, and the box wherever there
  // is none; nothing of the font's green background.
  const tools::PngPicture after = Snapshot("after");
  int box = 0, ink = 0, other = 0;
  for (int32_t y = 50; y < 50 + height; ++y) {
    for (int32_t x = 100; x < 100 + width; ++x) {
      const uint32_t colour = At(after, x, y);
      if (colour == 0xFF0000u) ++box;
      else if (colour == 0xFFFFFFu) ++ink;
      else ++other;
    }
  }
  EXPECT_EQ(other, 0);
  EXPECT_GT(ink, 0);
  EXPECT_GT(box, ink);
  EXPECT_EQ(Shown("after", 100, 50), 0xFF0000u);
}

// The display draws a Direct3D scene and the script takes the screen canvas
// away. MAIN registers a green ground and over it, with no state set of its
// own, the untextured shapes in red: a box, a triangle and a fan of two
// triangles at alpha 0x80, and an opaque box beside them.
constexpr const char* kTranslucentShapes = R"(
  int result = 0
  int shape = 0
scene MAIN
  native !NativeSetScreenImage @none $result
  native !NativeCreateD3DColorBox @groundArgs $shape
  mov $shape @groundReg
  native !NativeRegisterSceneObject @groundReg $result
  native !NativeCreateD3DColorBox @glassArgs $shape
  mov $shape @shapeReg
  native !NativeRegisterSceneObject @shapeReg $glassIn
  native !NativeCreateD3DColorBox @solidArgs $shape
  mov $shape @shapeReg
  native !NativeRegisterSceneObject @shapeReg $solidIn
  native !NativeCreateD3DTriangle @triangleArgs $shape
  mov $shape @shapeReg
  native !NativeRegisterSceneObject @shapeReg $triangleIn
  native !NativeCreateD3DPolygon @fanArgs $shape
  mov $shape @shapeReg
  native !NativeRegisterSceneObject @shapeReg $fanIn
loop:
  yield
  jmp @loop
data
none:         word 0
groundArgs:   word 640 480 0xFF00FF00 0 0
groundReg:    word 0 30 0
glassArgs:    word 60 60 0x80FF0000 20 20
solidArgs:    word 60 60 0xFFFF0000 100 20
triangleArgs: word 0 0 60 0 0 60 0x80FF0000 180 20
fanArgs:      word 2 0x80FF0000 4 260 20 320 20 320 80 260 80
shapeReg:     word 0 10 0
)";

TEST_F(PixelNativesProgramTest, TranslucentUntexturedShapesBlendByTheirAlpha) {
  WriteSceneSettings();
  testing::ProgramObjects program;
  GameApplication app;
  const std::vector<Answer> answers = {{"glassIn", 0}, {"solidIn", 0}, {"triangleIn", 0}, {"fanIn", 0}};
  Play(app, answers, kTranslucentShapes, "10 snapshot after\n12 quit\n");
  ExpectAnswers(app, answers);
  // Half the red over the rest of the green; the opaque box covers it.
  const struct {
    const char* shape;
    int32_t x, y;
    uint32_t shown;
  } cases[] = {
      {"box", 40, 40, 0x807F00u},      {"opaque box", 120, 40, 0xFF0000u}, {"triangle", 190, 30, 0x807F00u},
      {"fan", 300, 60, 0x807F00u},     {"ground", 10, 10, 0x00FF00u},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown("after", c.x, c.y), c.shown) << c.shape;
}

// The program run from a folder of its own, where no pixel-operation
// library lies beside it: MAIN draws a 16 x 16 picture into another through
// the library's operations and writes their answers to PIXELOPS.DAT. Each
// answers 2 (no library), the mirrors 1, the true-or-false ones 0 (false),
// and the level-0 form of 352 answers 0 before it asks for the library; the
// picture read back is what was there before.
constexpr const char* kWithoutTheLibrary = R"(
vars
  int result = 0
  int value = 0
  int digit = 0
  str record size 256
  int at = &record
  int picture = 0
  int source = 0
library
appendNumber:
  mov $value @d1.1
d1:
  div 0 10000 $digit
  call @digitOf
  mov $value @d2.1
d2:
  div 0 1000 $digit
  call @digitOf
  mov $value @d3.1
d3:
  div 0 100 $digit
  call @digitOf
  mov $value @d4.1
d4:
  div 0 10 $digit
  call @digitOf
  mov $value $digit
  call @digitOf
  set 32 $digit
  call @put
  ret
digitOf:
  mov $digit @tenth.1
tenth:
  rem 0 10 $digit
  mov $digit @toChar.1
toChar:
  add 0 48 $digit
put:
  mov $digit @store.1
store:
  setind 0 $at
  inc $at
  ret
scene MAIN
  native !NativeCreateSurface @sourceArgs $picture
  native !NativeCreateSurface @sourceArgs $source
  mov $picture @fillBlue
  native !NativeFillRect @fillBlue $result
  mov $source @fillRed
  native !NativeFillRect @fillRed $result
  mov $picture @drawArgs
  mov $source @drawArgs+4
  native !NativeDrawImageOp @drawArgs $value
  call lib:appendNumber
  mov $picture @stretchArgs
  mov $source @stretchArgs+4
  native !NativeStretchDrawImageOp @stretchArgs $value
  call lib:appendNumber
  mov $picture @fixedArgs
  mov $source @fixedArgs+4
  native !NativeTransformDrawImageOpFixed @fixedArgs $value
  call lib:appendNumber
  mov $picture @op13Args
  native !NativeApplyPixelOp13 @op13Args $value
  call lib:appendNumber
  mov $picture @mirrorArgs
  native !NativeMirrorImageA @mirrorArgs $value
  call lib:appendNumber
  mov $picture @mirrorArgs
  native !NativeMirrorImageB @mirrorArgs $value
  call lib:appendNumber
  mov $picture @op21Args
  native !NativeApplyPixelOp21 @op21Args $value
  call lib:appendNumber
  mov $picture @crossArgs
  mov $source @crossArgs+4
  mov $source @crossArgs+8
  native !NativeApplyPixelOp25 @crossArgs $value
  call lib:appendNumber
  mov $picture @op7Args
  native !NativeApplyPixelOp7 @op7Args $value
  call lib:appendNumber
  mov $picture @op5Args
  native !NativeApplyPixelOp5 @op5Args $value
  call lib:appendNumber
  mov $picture @op5Zero
  native !NativeApplyPixelOp5 @op5Zero $value
  call lib:appendNumber
  mov $picture @pixelAt
  native !NativeGetPixel @pixelAt $value
  mov $value @lowByte.1
lowByte:
  and 0 255 $value
  call lib:appendNumber
  native !WriteStateFile @stateArgs $result
  yield
  yield
  ret
data
sourceArgs:  word 16 16 32 0
fillBlue:    word 0 0xFF0000FF 65535 0 0 0
fillRed:     word 0 0xFFFF0000 65535 0 0 0
drawArgs:    word 0 0 0 255 0 0 0 65535 0 0 0
stretchArgs: word 0 0 0 0 255 0 0 0 16 16 65535 0 0 0
fixedArgs:   word 0 0 65536 0 0 65536 0 0 0 0 255 0 0 0 65535 0 0 0 65535 0 0 0
op13Args:    word 0 1 1 0 65535 0 0 0
mirrorArgs:  word 0 65535 0 0 0
op21Args:    word 0 0
crossArgs:   word 0 0 0 128 0 0 0 16 16 0 0 0 0
op7Args:     word 0 128 65535 0 0 0
op5Args:     word 0 0x808080 128 0 65535 0 0 0
op5Zero:     word 0 0x808080 0 0 65535 0 0 0
pixelAt:     word 0 3 3
stateArgs:   word @stateName 2 $value $record
stateName:   string "PIXELOPS.DAT"
)";

// The path of the file named `name` under folder, wherever the player's
// folder put it.
std::optional<std::filesystem::path> FindUnder(const std::filesystem::path& folder, const std::string& name) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->path().filename() == name) return it->path();
  return std::nullopt;
}

// The text of the state file the scripts wrote, wherever the player's
// folder put it.
std::optional<std::string> StateText(const std::filesystem::path& folder, const std::string& name) {
  const std::optional<std::filesystem::path> path = FindUnder(folder, name);
  if (!path) return std::nullopt;
  const std::string bytes = test::ReadText(*path);
  const auto u32 = [&bytes](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
  };
  if (bytes.size() < 20 || u32(8) != 4) return std::nullopt;
  const uint32_t length = u32(16);
  if (length == 0 || bytes.size() < 20 + size_t(length)) return std::nullopt;
  return bytes.substr(20, length - 1);
}

class PixelOpsWithoutTheLibraryProgramTest : public ::testing::Test {
 protected:
  PixelOpsWithoutTheLibraryProgramTest() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ~PixelOpsWithoutTheLibraryProgramTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // The program, a second name of it in a folder of its own beside which
  // lies `beside` (put there as tvpgl.so) or nothing, plays the scripts
  // headless for twenty frames; the player's files go under root / "data".
  void RunAlone(const std::filesystem::path& root, const char* beside, const char* scripts) {
    namespace fs = std::filesystem;
    const fs::path game = root / "game", alone = root / "alone";
    fs::create_directories(game / "script");
    fs::create_directories(alone);
    std::error_code linked;
    fs::create_hard_link(ORRIVEL_PROGRAM, alone / "orrivel", linked);
    if (linked) fs::copy_file(ORRIVEL_PROGRAM, alone / "orrivel", linked);
    ASSERT_FALSE(linked) << linked.message();
    if (beside != nullptr) {
      std::error_code copied;
      fs::copy_file(fs::path(ORRIVEL_PROGRAM).parent_path() / beside, alone / "tvpgl.so", copied);
      ASSERT_FALSE(copied) << copied.message();
    }
    AppSettings settings;
    settings.SetSaveFolderMode(3);
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = 2;
    const auto write = [](const fs::path& path, const std::vector<uint8_t>& bytes) {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write(game / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
    write(game / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    write(game / "USER.CFG", EncodeUserConfig(settings));
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(scripts, project, error)) << error;
    for (auto& [name, bytes] : sob::ProjectFiles(project)) write(game / "script" / name, bytes);
    const fs::path input = root / "run.input";
    std::ofstream(input) << "20 quit\n";
    test::ProgramOptions options;
    options.program = alone / "orrivel";
    test::Child run = test::StartProgramInWindow("", root, {"--headless", "--input", input.string(), "/L" + game.string()},
                                                 options);
    const std::optional<int> status = run.Wait(test::kSlowMachine);
    ASSERT_TRUE(status) << "the run did not end";
    EXPECT_EQ(test::Describe(*status), "exit 0") << run.Err();
    err_ = run.Err();
  }

  const std::filesystem::path root_ =
      std::filesystem::temp_directory_path() / ("orrivel-no-pixelops-" + std::to_string(::getpid()));
  // What the last run wrote on its standard error.
  std::string err_;
};

// Beside the program stands no library, or one that faults in its set-up
// (GetLibrary reads through a null pointer): the program runs on without
// it, the same in both cases.
TEST_F(PixelOpsWithoutTheLibraryProgramTest, TheLibrarysOperationsAnswerThatThereIsNone) {
  struct Case {
    const char* name;
    const char* beside;  // the library put beside the program as tvpgl.so, or none
  };
  const Case cases[] = {{"nothing beside the program", nullptr},
                        {"a library that faults in its set-up", "tvpgl_faultlibrary.so"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path root = root_ / (c.beside != nullptr ? "faulting" : "none");
    RunAlone(root, c.beside, kWithoutTheLibrary);
    const std::optional<std::string> text = StateText(root / "data", "PIXELOPS.DAT");
    ASSERT_TRUE(text) << err_;
    // 387, 388, 390, 391: 2; the mirrors 392, 393: 1; 394: false; 397, 322,
    // 352: 2; 352 at level 0: 0; the picture's pixel still blue (255).
    EXPECT_EQ(*text, "00002 00002 00002 00002 00001 00001 00000 00002 00002 00002 00000 00255 ");
  }
}

// A save made without the library: the screen it shows is scaled into the
// thumbnail through the library, and without it the save is written all
// the same, its thumbnail left black.
TEST_F(PixelOpsWithoutTheLibraryProgramTest, ASaveIsWrittenWithABlackThumbnail) {
  RunAlone(root_, nullptr, R"(
vars
  int canvas = 0
  int box = 0
  int result = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeCreateColorBoxSprite @boxArgs $box
  mov $canvas @named
  mov $canvas @addArgs
  mov $box @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  native !NativeSetSaveThumbnailSource @named $result
  native !NativeWriteSave @slot $result
  yield
  ret
data
canvasArgs: word 640 480 32 1
boxArgs:    word 640 480 0xFF30A050 0 0
addArgs:    word 0 0 100 0 0
named:      word 0 0
slot:       word 3 1
)");
  const std::optional<std::filesystem::path> save = FindUnder(root_ / "data", "DATA0301.SAV");
  ASSERT_TRUE(save) << err_;
  const std::string bytes = test::ReadText(*save);
  ASSERT_GE(bytes.size(), 8u + 29304u);
  EXPECT_EQ(bytes.substr(8, 29304), std::string(29304, '\0'));
}

}  // namespace
}  // namespace orrivel
