// The blend by alpha that a script draws with natives 334 and 336, read
// back from the screen pixel by pixel and compared with the blend worked
// out here from its rule: the source colour weighed by its alpha a (255
// counting as 256), the destination colour by 255 - a (0 counting as 256)
// or, for the packed kernels, by 256 - that weight; each product shifted
// down by 8 before the two are added, and the destination's alpha cleared.
// Both natives use the kernel the player's processor setting chose: 336
// (mirrored, flipped or both) always, 334 where no pixel-operation library
// stands beside the program; with one, 334 hands the blend to the library,
// which rounds it as that kernel would, so the picture is the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../frame/FramePictures.h"
#include "InputLinesGame.h"
#include "base/ProcessorInfo.h"
#include "elg/PngFile.h"
#include "raster/KernelFlags.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/pixelops/LibraryCallCount.h"

namespace orrivel {
namespace {

constexpr int kWidth = 256;

// The blend of one source pixel over one destination pixel, by the rule.
uint32_t Blend(uint32_t source, uint32_t destination, bool packed) {
  const uint32_t a = source >> 24;
  const uint32_t w = a == 255 ? 256 : a;
  const uint32_t v = packed ? 256 - w : (a == 0 ? 256 : 255 - a);
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t s = (source >> shift) & 0xFF, d = (destination >> shift) & 0xFF;
    out |= std::min<uint32_t>(255, (s * w >> 8) + (d * v >> 8)) << shift;
  }
  return out;
}

// The pictures: a source of two rows whose alphas run through every value
// (x, then 7x + 3), colours from a fixed walk; a destination of eight rows
// of walked colours and alphas. The pair from the rule's own example sits
// at source (128, 0): 0x80FF0000 over 0x000000FF, under which destination
// (128, 0) and (127, 2) lie.
struct Pictures {
  std::vector<uint32_t> source = std::vector<uint32_t>(kWidth * 2);
  std::vector<uint32_t> destination = std::vector<uint32_t>(kWidth * 8);
  Pictures() {
    uint32_t seed = 0x13572468u;
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int x = 0; x < kWidth; ++x) {
      source[x] = uint32_t(x) << 24 | (next() & 0xFFFFFF);
      source[kWidth + x] = uint32_t((7 * x + 3) & 0xFF) << 24 | (next() & 0xFFFFFF);
    }
    for (uint32_t& pixel : destination) pixel = next() | uint32_t(next()) << 24;
    source[128] = 0x80FF0000;
    destination[128] = destination[2 * kWidth + 127] = 0x000000FF;
  }
  uint32_t Source(int x, int row) const { return source[size_t(row * kWidth + x)]; }
  uint32_t Destination(int x, int y) const { return destination[size_t(y * kWidth + x)]; }
};

std::vector<uint8_t> Elg(int height, const std::vector<uint32_t>& pixels) {
  return test::ElgPicture(kWidth, uint16_t(height), 0, 0, [&](int x, int y) { return pixels[size_t(y * kWidth + x)]; });
}

// MAIN loads DEST.ELG into a 256 x 8 picture shown at the top-left of the
// screen and SOURCE.ELG into a 256 x 2 one, then blends the source over
// rows 0-1 with 334, and with 336 over rows 2-3 (mode 0: mirrored), 4-5
// (mode 1: flipped) and 6-7 (mode 2: both). It reads back (128, 0) and
// (127, 2), where the rule's own example lands. The picture is shown from
// the third frame on.
constexpr const char* kBlends = R"(
vars
  int straight = -9
  int mirrored = -9
  int flipped = -9
  int both = -9
  int straightPixel = -9
  int mirroredPixel = -9
  int canvas = 0
  int result = 0
  int picture = 0
  int source = 0
  int sprite = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  native !NativeCreateSurface @sourceArgs $source
  mov $picture @loadDestination
  native !NativeLoadIntoSurface @loadDestination $result
  mov $source @loadSource
  native !NativeLoadIntoSurface @loadSource $result
  mov $picture @straightArgs
  mov $source @straightArgs+4
  native !NativeAlphaBlend @straightArgs $straight
  mov $picture @mirrorArgs
  mov $source @mirrorArgs+4
  native !NativeAlphaBlendMirrored @mirrorArgs $mirrored
  mov $picture @flipArgs
  mov $source @flipArgs+4
  native !NativeAlphaBlendMirrored @flipArgs $flipped
  mov $picture @bothArgs
  mov $source @bothArgs+4
  native !NativeAlphaBlendMirrored @bothArgs $both
  mov $picture @atExample
  native !NativeGetPixel @atExample $straightPixel
  mov $picture @atMirroredExample
  native !NativeGetPixel @atMirroredExample $mirroredPixel
  yield
  yield
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
loop:
  yield
  jmp @loop
data
canvasArgs:        word 640 480 32 1
pictureArgs:       word 256 8 32 2
sourceArgs:        word 256 2 32 0
loadDestination:   word 0 @destinationName 0 0 0
destinationName:   string "DEST.ELG"
loadSource:        word 0 @sourceName 0 0 0
sourceName:        string "SOURCE.ELG"
straightArgs:      word 0 0 0 0 65535 0 0 0
mirrorArgs:        word 0 0 0 0 2 65535 0 0 0
flipArgs:          word 0 0 1 0 4 65535 0 0 0
bothArgs:          word 0 0 2 0 6 65535 0 0 0
atExample:         word 0 128 0
atMirroredExample: word 0 127 2
spriteArgs:        word 0 65535 0 0 0 0 0
addArgs:           word 0 0 100 0 0
)";

class AlphaBlendNativesProgramTest : public testing::InputLinesGameTest {};

TEST_F(AlphaBlendNativesProgramTest, EveryBlendedPixelIsTheRulesBlend) {
  const Pictures pictures;
  Write("DEST.ELG", Elg(8, pictures.destination));
  Write("SOURCE.ELG", Elg(2, pictures.source));
  for (const bool withLibrary : {false, true}) for (const uint8_t allowPacked : {0, 1}) {
    SCOPED_TRACE(allowPacked ? "packed kernels allowed" : "plain kernels only");
    SCOPED_TRACE(withLibrary ? "with the library" : "without the library");
    // The player's processor setting (USER.CFG user byte 2).
    WriteSettings(5, 2, [&](AppSettings& settings) { settings.user[2] = allowPacked; });
    testing::ProgramObjects program;
    GameApplication app;
    bool packed = false;
    int64_t libraryDraws = 0;
    // The processor is identified afresh, as at each start of the program.
    ResetProcessorInfoForTest();
    PlayLines(app, kBlends, "6 snapshot blended\n7 quit\n", [&](uint32_t frame) {
      // The blends of MAIN's first step draw with the library beside the
      // program or as without it; the screen shows them through it.
      if (frame == 1) {
        packed = MmxFlag();
        libraryDraws = testing::LibraryCallCount(kPixelOpDrawImage);
      }
      if (frame == 2) libraryDraws = testing::LibraryCallCount(kPixelOpDrawImage) - libraryDraws;
      SetCurrentPixelOpLibrary(frame == 1 && !withLibrary ? nullptr : app.pixelOps.get());
    });
    // Every processor this program runs on has the packed kernels.
    EXPECT_EQ(packed, allowPacked != 0);
    ASSERT_NE(app.pixelOps, nullptr);
    // 334 alone reaches the library's drawing, and only when it is there.
    EXPECT_EQ(libraryDraws, withLibrary ? 1 : 0);

    const std::vector<int32_t> v = Variables(app);
    ASSERT_GE(v.size(), 6u);
    EXPECT_EQ(v[0], 0) << "334";
    EXPECT_EQ(v[1], 0) << "336 mode 0";
    EXPECT_EQ(v[2], 0) << "336 mode 1";
    EXPECT_EQ(v[3], 0) << "336 mode 2";
    // Red (255 x 128) >> 8 = 127; blue (255 x 127) >> 8 = 126 in the plain
    // blend, (255 x 128) >> 8 = 127 in the packed one; alpha 0.
    const uint32_t example = packed ? 0x007F007Fu : 0x007F007Eu;
    EXPECT_EQ(uint32_t(v[4]), example);
    EXPECT_EQ(uint32_t(v[5]), example);

    tools::PngPicture shot;
    std::string error;
    ASSERT_TRUE(tools::ReadPng((folder_ / "blended.png").string(), &shot, &error)) << error;
    ASSERT_GE(shot.width, uint32_t(kWidth));
    ASSERT_GE(shot.height, 8u);
    int wrong = 0;
    for (int y = 0; y < 8 && wrong < 8; ++y) {
      const int pair = y / 2, row = y % 2;
      const bool mirror = pair == 1 || pair == 3, flip = pair >= 2;
      for (int x = 0; x < kWidth && wrong < 8; ++x) {
        const uint32_t expected =
            Blend(pictures.Source(mirror ? kWidth - 1 - x : x, flip ? 1 - row : row), pictures.Destination(x, y),
                  packed);
        const size_t at = (size_t(y) * shot.width + size_t(x)) * 4;
        const uint32_t shown = uint32_t(shot.pixels[at + 2]) << 16 | uint32_t(shot.pixels[at + 1]) << 8 | shot.pixels[at];
        if (shown != expected) {
          ++wrong;
          ADD_FAILURE() << "at (" << x << ", " << y << "): shown " << std::hex << shown << ", the rule gives "
                        << expected;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orrivel
