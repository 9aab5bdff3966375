// Object cells that name who is told of a native's drawing, in the running
// game: the probe script draws, the frames render the screen, and the test
// reads the screen the player sees.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "RunningGame.h"
#include "elg/PngFile.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

class NativeOwnerCellsProgramTest : public RunningGameTest {
 protected:
  void Play(GameApplication& app, const std::string& script, const std::string& input) {
    WriteScripts(script.c_str());
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    RunInput(app, run, [] {});
  }
  // Pixels of the snapshot inside the rectangle that are lighter than the
  // blue picture in red and green: the white text's coverage.
  int LitPixels(const std::string& shot, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) const {
    tools::PngPicture picture;
    std::string error;
    EXPECT_TRUE(tools::ReadPng((folder_ / (shot + ".png")).string(), &picture, &error)) << error;
    int lit = 0;
    for (uint32_t y = top; y < bottom && y < picture.height; ++y)
      for (uint32_t x = left; x < right && x < picture.width; ++x) {
        const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
        lit += p[0] > 0x40 && p[1] > 0x40 ? 1 : 0;
      }
    return lit;
  }
};

// MAIN shows a blue 64 x 64 picture made without a changed area of its own
// (creation flags 1: a DIB section only) through a sprite at the screen's
// top-left, sets the
// message text to draw "abc" into it from (8, 8) with the sprite as the
// text's owner (467, cell 1), and on the fifth frame reveals the whole page
// at once (470 with skip). Nothing marks the sprite changed but the text.
constexpr const char* kOwnedText = R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int font = 0
  int setup = -7
  int frames = 0
  int early = 0
  int reached = -7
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
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeSetMessageText @pageArgs $result
  mov $picture @setupArgs
  mov $sprite @setupArgs+4
  mov $font @setupArgs+16
  native !NativeSetupTextDrawing @setupArgs $setup
wait:
  inc $frames
  mov $frames @isEarly.1
isEarly:
  lt 0 5 $early
  mov $early @stay.1
stay:
  bz 0 @reveal
  yield
  jmp @wait
reveal:
  native !NativeAdvanceText @skip $reached
done:
  yield
  jmp @done
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 64 32 1
blue:        word 0 0 0 64 64 0 0 255
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
fontArgs:    word @noFace 16
noFace:      string ""
pageArgs:    word @page
page:        string "abc"
setupArgs:   word 0 0 8 8 0 1 0 0
skip:        word 1
)";

// The drawn rectangles reach the owning sprite, so the next render shows
// the text although the picture keeps no changed area.
TEST_F(NativeOwnerCellsProgramTest, TextDrawnIntoAPictureShowsThroughItsOwningSprite) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kOwnedText, "3 snapshot before\n12 snapshot typed\n14 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 9u);
  ASSERT_NE(v[3], 0) << "the sprite shows the picture";
  ASSERT_EQ(v[5], 0) << "native 467 set the drawing up";
  ASSERT_EQ(v[8], 5) << "the whole page was read";
  EXPECT_EQ(Shown("before", 30, 30), 0x0000FFu) << "the blue picture shows";
  EXPECT_EQ(LitPixels("before", 0, 0, 64, 64), 0);
  EXPECT_GT(LitPixels("typed", 8, 8, 40, 26), 20) << "the text shows on the screen";
  EXPECT_EQ(LitPixels("typed", 40, 26, 64, 64), 0) << "only where it was drawn";
}

}  // namespace
}  // namespace orrivel
