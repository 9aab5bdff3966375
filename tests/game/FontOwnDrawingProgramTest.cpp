// A script's text drawn by the font's own drawing (the road that takes any
// picture with pixels, and at antialias level 0 sets every pixel the glyph
// covers at least half): its shadow, outline and gradient reach the screen
// as the main text drawing's do, and the level-0 gradient colours each row
// of the glyph by its ramp entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GlyphStrip.h"
#include "RunningGame.h"
#include "elg/BmpWriter.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

class FontOwnDrawingProgramTest : public testing::RunningGameTest {};

uint32_t Red(uint32_t rgb) { return rgb >> 16 & 0xFF; }
uint32_t Green(uint32_t rgb) { return rgb >> 8 & 0xFF; }
uint32_t Blue(uint32_t rgb) { return rgb & 0xFF; }

// MAIN shows a 256 x 64 blue picture through a sprite at the screen's
// top-left and makes an outline font of 16 pixels whose glyph 0 is a full
// cell in the first array and a cell covered on its left half in the
// second (level 0). It draws glyph 0 into the picture with the font's own
// drawing (188):
//   at (8, 8)   with a shadow 4 pixels right and down in red;
//   at (48, 8)  with an outline 2 pixels wide in green;
//   at (88, 8)  with a gradient from red at the top to blue at the bottom;
//   at (128, 8) with that gradient at antialias level 0.
// A null picture answers -1.
constexpr const char* kFontDraws = R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int font = 0
  int shadowDrawn = -7
  int outlineDrawn = -7
  int gradientDrawn = -7
  int levelDrawn = -7
  int noPicture = -7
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
  mov $font @glyphArgs
  native !NativeLoadPictureGlyphs @glyphArgs $result
  mov $font @shadowArgs
  native !NativeSetFontEffect @shadowArgs $result
  mov $font @redArgs
  native !NativeSetFontEffectColor @redArgs $result
  mov $picture @drawShadow
  mov $font @drawShadow+16
  native !NativeDrawFontText @drawShadow $shadowDrawn
  mov $font @outlineArgs
  native !NativeSetFontEffect @outlineArgs $result
  mov $font @edgeArgs
  native !NativeSetFontEdge @edgeArgs $result
  mov $font @greenArgs
  native !NativeSetFontEffectColor @greenArgs $result
  mov $picture @drawOutline
  mov $font @drawOutline+16
  native !NativeDrawFontText @drawOutline $outlineDrawn
  mov $font @plainArgs
  native !NativeSetFontEffect @plainArgs $result
  mov $font @gradientArgs
  native !NativeSetFontGradient @gradientArgs $result
  mov $picture @drawGradient
  mov $font @drawGradient+16
  native !NativeDrawFontText @drawGradient $gradientDrawn
  mov $font @levelArgs
  native !NativeSetFontAntialias @levelArgs $result
  mov $picture @drawLevel
  mov $font @drawLevel+16
  native !NativeDrawFontText @drawLevel $levelDrawn
  mov $font @drawNowhere+16
  native !NativeDrawFontText @drawNowhere $noPicture
loop:
  yield
  jmp @loop
data
canvasArgs:   word 640 480 32 1
pictureArgs:  word 256 64 32 2
blue:         word 0 0 0 256 64 0 0 255
spriteArgs:   word 0 65535 0 0 0 0 0
addArgs:      word 0 0 100 0 0
fontArgs:     word @noFace 16
noFace:       string ""
glyphArgs:    word 0 @strip 1 16 16 3
strip:        string "GLYPHS.BMP"
glyph:        string "@0"
shadowArgs:   word 0 1 4 4
redArgs:      word 0 255 0 0
drawShadow:   word 0 8 8 @glyph 0
outlineArgs:  word 0 2 0 0
edgeArgs:     word 0 1024 2
greenArgs:    word 0 0 255 0
drawOutline:  word 0 48 8 @glyph 0
plainArgs:    word 0 0 0 0
gradientArgs: word 0 1 0xFF0000 0x0000FF
drawGradient: word 0 88 8 @glyph 0
levelArgs:    word 0 0
drawLevel:    word 0 128 8 @glyph 0
drawNowhere:  word 0 8 40 @glyph 0
)";

TEST_F(FontOwnDrawingProgramTest, TheFontsOwnDrawingShowsShadowOutlineAndGradientOnAScriptPicture) {
  Write("GLYPHS.BMP", test::GlyphColumn({{255, 255}, {255, 0}}));
  testing::ProgramObjects program;
  GameApplication app;
  WriteScripts(kFontDraws);
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput("6 snapshot drawn\n8 quit\n", events, &error)) << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  RunInput(app, run, [] {});
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 10u);
  for (size_t drawn : {5u, 6u, 7u, 8u}) EXPECT_EQ(v[drawn], 0) << "drawing " << drawn;
  EXPECT_EQ(v[9], -1) << "no picture";

  // Shadow: the white glyph over its red copy 4 pixels right and down.
  EXPECT_EQ(Shown("drawn", 8, 8), 0xFFFFFFu);
  EXPECT_EQ(Shown("drawn", 23, 23), 0xFFFFFFu);
  EXPECT_EQ(Shown("drawn", 25, 25), 0xFF0000u);
  EXPECT_EQ(Shown("drawn", 26, 14), 0xFF0000u);
  EXPECT_EQ(Shown("drawn", 14, 26), 0xFF0000u);
  EXPECT_EQ(Shown("drawn", 28, 28), 0x0000FFu) << "nothing past the shadow";
  EXPECT_EQ(Shown("drawn", 7, 7), 0x0000FFu);
  // Outline: green round the white glyph, as far as the edge reaches.
  EXPECT_EQ(Shown("drawn", 56, 16), 0xFFFFFFu);
  for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{47, 16}, {64, 16}, {56, 7}, {56, 24}}) {
    const uint32_t edge = Shown("drawn", x, y);
    EXPECT_GT(Green(edge), 0x80u) << x << "," << y << " " << std::hex << edge;
    EXPECT_LT(Red(edge), 0x40u) << x << "," << y << " " << std::hex << edge;
  }
  EXPECT_EQ(Shown("drawn", 43, 16), 0x0000FFu) << "nothing past the edge";
  // Gradient: top row red, bottom row blue, the rows between on the way.
  for (int32_t left : {88, 128}) {
    const uint32_t top = Shown("drawn", left + 2, 8), middle = Shown("drawn", left + 2, 16),
                   bottom = Shown("drawn", left + 2, 23);
    EXPECT_GT(Red(top), 0xE0u) << left << " " << std::hex << top;
    EXPECT_LT(Blue(top), 0x20u) << left << " " << std::hex << top;
    EXPECT_GT(Blue(bottom), 0xE0u) << left << " " << std::hex << bottom;
    EXPECT_LT(Red(bottom), 0x20u) << left << " " << std::hex << bottom;
    EXPECT_LT(Red(middle), Red(top)) << left;
    EXPECT_GT(Red(middle), Red(bottom)) << left;
    EXPECT_EQ(Green(middle), 0u) << left;
  }
  // Level 0 draws the second array's glyph, its left half only, each row
  // in one colour.
  EXPECT_EQ(Shown("drawn", 128, 16), Shown("drawn", 135, 16));
  EXPECT_EQ(Shown("drawn", 136, 16), 0x0000FFu);
  EXPECT_EQ(Shown("drawn", 143, 8), 0x0000FFu);
  EXPECT_EQ(Shown("drawn", 8, 40), 0x0000FFu) << "the null picture drew nowhere";
}

}  // namespace
}  // namespace orrivel
