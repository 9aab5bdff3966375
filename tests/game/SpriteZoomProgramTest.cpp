// A script zooms a sprite the screen shows (native 51): it grows round its
// centre, or shrinks towards its far corner, to its size times the scale,
// over half the time asked, and the screen shows it at each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "RunningGame.h"
#include "elg/PngFile.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

class SpriteZoomProgramTest : public testing::RunningGameTest {};

// MAIN shows two 64 x 32 pictures through sprites on a black screen: red at
// (100, 100) and green at (300, 100). It zooms the red one to 2.0 in mode 1
// over 400 ms (the action runs 200 ms) and the green one to 0.5 in mode 0
// over 400 ms after a start delay of 100 ms; a third zoom in mode 2 and one
// of a null sprite make nothing. Every frame it reads both sprites' bounds.
constexpr const char* kZooms = R"(
vars
  int canvas = 0
  int result = 0
  int red = 0
  int green = 0
  int redSprite = 0
  int greenSprite = 0
  int grown = -7
  int shrunk = -7
  int badMode = -7
  int noSprite = -7
  int redLeft = -7
  int redTop = -7
  int redRight = -7
  int redBottom = -7
  int greenLeft = -7
  int greenTop = -7
  int greenRight = -7
  int greenBottom = -7
  int redLeftAt = &redLeft
  int redTopAt = &redTop
  int redRightAt = &redRight
  int redBottomAt = &redBottom
  int greenLeftAt = &greenLeft
  int greenTopAt = &greenTop
  int greenRightAt = &greenRight
  int greenBottomAt = &greenBottom
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $red
  mov $red @redFill
  native !NativeFillRectRgb @redFill $result
  native !NativeCreateSurface @pictureArgs $green
  mov $green @greenFill
  native !NativeFillRectRgb @greenFill $result
  mov $red @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $redSprite
  mov $green @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $greenSprite
  mov $canvas @addArgs
  mov $redSprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $greenSprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $redSprite @moveRed
  native !NativeMoveDrawable @moveRed $result
  mov $greenSprite @moveGreen
  native !NativeMoveDrawable @moveGreen $result
  mov $redSprite @grow
  native !NativeZoomSprite @grow $grown
  mov $greenSprite @shrink
  native !NativeZoomSprite @shrink $shrunk
  mov $redSprite @badModeArgs
  native !NativeZoomSprite @badModeArgs $badMode
  native !NativeZoomSprite @nullArgs $noSprite
  mov $redSprite @redBounds
  mov $redLeftAt @redBounds+4
  mov $redTopAt @redBounds+8
  mov $redRightAt @redBounds+12
  mov $redBottomAt @redBounds+16
  mov $greenSprite @greenBounds
  mov $greenLeftAt @greenBounds+4
  mov $greenTopAt @greenBounds+8
  mov $greenRightAt @greenBounds+12
  mov $greenBottomAt @greenBounds+16
loop:
  native !NativeGetDrawableBounds @redBounds $result
  native !NativeGetDrawableBounds @greenBounds $result
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 32 32 2
redFill:     word 0 0 0 64 32 255 0 0
greenFill:   word 0 0 0 64 32 0 255 0
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
moveRed:     word 0 100 100
moveGreen:   word 0 300 100
two:         string "2.0"
half:        string "0.5"
delay:       string "100"
grow:        word 0 1 400 @two 0
shrink:      word 0 0 400 @half @delay
badModeArgs: word 0 2 400 @two 0
nullArgs:    word 0 1 400 @two 0
redBounds:   word 0 0 0 0 0
greenBounds: word 0 0 0 0 0
)";

// Where a colour fills the snapshot: the smallest rectangle holding every
// pixel of it, as left, top, right, bottom (right and bottom exclusive).
struct Box {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Box&) const = default;
};
uint32_t Rgb(const tools::PngPicture& picture, int32_t x, int32_t y) {
  const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + size_t(x)) * 4];
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "(" << box.left << "," << box.top << ")-(" << box.right << "," << box.bottom << ")";
}

TEST_F(SpriteZoomProgramTest, ASpriteGrowsRoundItsCentreAndShrinksToItsFarCorner) {
  testing::ProgramObjects program;
  GameApplication app;
  WriteScripts(kZooms);
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput("6 snapshot midway\n60 snapshot after\n62 quit\n", events, &error))
      << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  RunInput(app, run, [] {});
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 26u);
  EXPECT_NE(v[6], 0) << "the growing action";
  EXPECT_NE(v[7], 0) << "the shrinking action";
  EXPECT_EQ(v[8], 0) << "mode 2 makes nothing";
  EXPECT_EQ(v[9], 0) << "no sprite";
  // The red sprite doubled round its centre: 128 x 64 from (68, 84).
  EXPECT_EQ((Box{v[10], v[11], v[12], v[13]}), (Box{68, 84, 196, 148}));
  // The green one halved with its right and bottom edges kept: 32 x 16.
  EXPECT_EQ((Box{v[14], v[15], v[16], v[17]}), (Box{332, 116, 364, 132}));

  auto filled = [&](const std::string& shot, uint32_t colour) {
    tools::PngPicture picture;
    std::string error;
    EXPECT_TRUE(tools::ReadPng((folder_ / (shot + ".png")).string(), &picture, &error)) << error;
    Box box{int32_t(picture.width), int32_t(picture.height), 0, 0};
    for (int32_t y = 0; y < int32_t(picture.height); ++y)
      for (int32_t x = 0; x < int32_t(picture.width); ++x)
        if (Rgb(picture, x, y) == colour) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  };
  // Midway the red one is between its sizes, round the same centre; the
  // green one still waits out its delay.
  const Box midway = filled("midway", 0xFF0000u);
  EXPECT_GT(midway.right - midway.left, 64) << midway;
  EXPECT_LT(midway.right - midway.left, 128) << midway;
  EXPECT_EQ(midway.left + midway.right, 100 + 164) << midway;
  EXPECT_EQ(midway.top + midway.bottom, 100 + 132) << midway;
  EXPECT_EQ((midway.right - midway.left), 2 * (midway.bottom - midway.top)) << midway;
  EXPECT_EQ(filled("midway", 0x00FF00u), (Box{300, 100, 364, 132}));
  EXPECT_EQ(filled("after", 0xFF0000u), (Box{68, 84, 196, 148}));
  EXPECT_EQ(filled("after", 0x00FF00u), (Box{332, 116, 364, 132}));
  // Filled whole, not only its corners.
  EXPECT_EQ(Shown("after", 132, 116), 0xFF0000u);
  EXPECT_EQ(Shown("after", 348, 124), 0x00FF00u);
  EXPECT_EQ(Shown("after", 320, 110), 0x000000u) << "the shrunk sprite leaves the screen black";
}

}  // namespace
}  // namespace orrivel
