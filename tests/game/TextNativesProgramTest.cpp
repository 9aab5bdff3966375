// What a script's text reaches in the running game: fonts with shadow,
// outline and gradient, picture glyphs of both arrays, the installed faces
// a script lists with filters, the message text's items, text drawn into a
// texture that a quad shows, pages recalled from a save with their read
// marks, formatted text, and the display's groups, picture cache and image
// loaders. The probe scripts keep what the natives answered in their
// variables; the test reads them and the snapshots the player would see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "GlyphStrip.h"
#include "RunningGame.h"
#include "SaveScreen.h"
#include "TestBuildDirs.h"
#include "elg/BmpWriter.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"
#include "game/GameSaveService.h"
#include "game/SaveFile.h"
#include "natives/GameScriptHost.h"
#include "natives/SaveService.h"
#include "platform/PathResolver.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

class TextNativesProgramTest : public RunningGameTest {
 protected:
  void Play(GameApplication& app, const std::string& script, const std::string& input,
            const std::function<void()>& eachFrame = [] {}) {
    WriteScripts(script.c_str());
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    RunInput(app, run, eachFrame);
  }
  // The text variable `index` (in declaration order) holds.
  static std::string Text(GameApplication& app, size_t index) {
    std::string text;
    const auto& records = app.scripts->LiveRecords();
    uint32_t characters = 0;
    if (index < records.size() && app.scripts->Space().Read32(records[index].address, characters))
      app.scripts->Space().ReadString(characters, text, records[index].size);
    return text;
  }
  // The snapshot's pixels of the rectangle, as 0xRRGGBB, row by row.
  std::vector<uint32_t> Area(const std::string& shot, int32_t left, int32_t top, int32_t width, int32_t height) const {
    tools::PngPicture picture;
    std::string error;
    EXPECT_TRUE(tools::ReadPng((folder_ / (shot + ".png")).string(), &picture, &error)) << error;
    std::vector<uint32_t> pixels;
    for (int32_t y = top; y < top + height; ++y)
      for (int32_t x = left; x < left + width; ++x) {
        if (picture.width == 0) return pixels;
        const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + size_t(x)) * 4];
        pixels.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
      }
    return pixels;
  }
};

uint32_t Red(uint32_t rgb) { return rgb >> 16 & 0xFF; }
uint32_t Green(uint32_t rgb) { return rgb >> 8 & 0xFF; }
uint32_t Blue(uint32_t rgb) { return rgb & 0xFF; }

// Bytes as the "word" lines of a probe script's data (little-endian, the
// last word padded with zeros).
std::string Words(const std::vector<uint8_t>& bytes) {
  std::string out = "word";
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4 && i + k < bytes.size(); ++k) word |= uint32_t(bytes[i + k]) << (8 * k);
    out += " " + std::to_string(word);
  }
  return out + "\n";
}

// MAIN shows a 256 x 64 blue picture through a sprite at the screen's
// top-left and makes an outline font of 16 pixels with picture glyphs from
// GLYPHS.BMP: the first array (for antialiased text) one full cell, the
// second (for level 0) one cell covered on its left half only. It draws
// glyph 0 into the picture (189) four times:
//   at (8, 8)   with a shadow 4 pixels right and down in red (174, 175);
//   at (48, 8)  with an outline 2 pixels wide in green (174, 183);
//   at (88, 8)  with a gradient from red at the top to blue at the bottom (182);
//   at (128, 8) at antialias level 0 (172) without effects.
// Then it turns the glyph cache off (180) and draws "Hi" at (168, 8), after
// drawing it with the cache on at (168, 40). A device font refuses 180.
// Last it turns the font to vertical (171) and draws glyph 0 with the
// gradient once more at (232, 8): the glyph lies left of the pen.
constexpr const char* kDrawsWithEffects = R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int font = 0
  int glyphs = -7
  int shadowSet = -7
  int shadowDrawn = -7
  int edgeSet = -7
  int outlineDrawn = -7
  int gradientSet = -7
  int gradientDrawn = -7
  int levelSet = -7
  int levelDrawn = -7
  int cachedDrawn = -7
  int cacheOff = -7
  int uncachedDrawn = -7
  int deviceFont = 0
  int deviceCache = -7
  int turned = -7
  int turnedDrawn = -7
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
  native !NativeLoadPictureGlyphs @glyphArgs $glyphs
  mov $font @shadowArgs
  native !NativeSetFontEffect @shadowArgs $shadowSet
  mov $font @redArgs
  native !NativeSetFontEffectColor @redArgs $result
  mov $picture @drawShadow
  mov $font @drawShadow+16
  native !NativeDrawOutlineText @drawShadow $shadowDrawn
  mov $font @outlineArgs
  native !NativeSetFontEffect @outlineArgs $result
  mov $font @edgeArgs
  native !NativeSetFontEdge @edgeArgs $edgeSet
  mov $font @greenArgs
  native !NativeSetFontEffectColor @greenArgs $result
  mov $picture @drawOutline
  mov $font @drawOutline+16
  native !NativeDrawOutlineText @drawOutline $outlineDrawn
  mov $font @plainArgs
  native !NativeSetFontEffect @plainArgs $result
  mov $font @gradientArgs
  native !NativeSetFontGradient @gradientArgs $gradientSet
  mov $picture @drawGradient
  mov $font @drawGradient+16
  native !NativeDrawOutlineText @drawGradient $gradientDrawn
  mov $font @gradientOff
  native !NativeSetFontGradient @gradientOff $result
  mov $font @levelArgs
  native !NativeSetFontAntialias @levelArgs $levelSet
  mov $picture @drawLevel
  mov $font @drawLevel+16
  native !NativeDrawOutlineText @drawLevel $levelDrawn
  mov $font @smoothArgs
  native !NativeSetFontAntialias @smoothArgs $result
  mov $picture @drawCached
  mov $font @drawCached+16
  native !NativeDrawOutlineText @drawCached $cachedDrawn
  mov $font @cacheArgs
  native !NativeSetGlyphCacheLimit @cacheArgs $cacheOff
  mov $picture @drawUncached
  mov $font @drawUncached+16
  native !NativeDrawOutlineText @drawUncached $uncachedDrawn
  native !NativeCreateGdiFont @fontArgs $deviceFont
  mov $deviceFont @cacheArgs
  native !NativeSetGlyphCacheLimit @cacheArgs $deviceCache
  mov $font @turnArgs
  native !NativeSetFontAngle @turnArgs $turned
  mov $font @gradientArgs
  native !NativeSetFontGradient @gradientArgs $result
  mov $picture @drawTurned
  mov $font @drawTurned+16
  native !NativeDrawOutlineText @drawTurned $turnedDrawn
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
hi:           string "Hi"
shadowArgs:   word 0 1 4 4
redArgs:      word 0 255 0 0
drawShadow:   word 0 8 8 @glyph 0
outlineArgs:  word 0 2 0 0
edgeArgs:     word 0 1024 2
greenArgs:    word 0 0 255 0
drawOutline:  word 0 48 8 @glyph 0
plainArgs:    word 0 0 0 0
gradientArgs: word 0 1 0xFF0000 0x0000FF
gradientOff:  word 0 0 0 0
drawGradient: word 0 88 8 @glyph 0
levelArgs:    word 0 0
smoothArgs:   word 0 2
drawLevel:    word 0 128 8 @glyph 0
drawCached:   word 0 168 40 @hi 0
cacheArgs:    word 0 0
drawUncached: word 0 168 8 @hi 0
turnArgs:     word 0 2700
drawTurned:   word 0 232 8 @glyph 0
)";

TEST_F(TextNativesProgramTest, ShadowOutlineGradientAndTheLevelZeroGlyphsReachTheScreen) {
  Write("GLYPHS.BMP", test::GlyphColumn({{255, 255}, {255, 0}}));
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kDrawsWithEffects, "6 snapshot drawn\n8 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 21u);
  EXPECT_EQ(v[5], 0) << "both glyph arrays loaded";
  EXPECT_EQ(v[6], 1);
  EXPECT_EQ(v[8], 1) << "the edge set";
  EXPECT_EQ(v[10], 0) << "the gradient on";
  EXPECT_EQ(v[12], 1);
  for (size_t drawn : {7u, 9u, 11u, 13u, 14u, 16u}) EXPECT_EQ(v[drawn], 0) << "drawing " << drawn;
  EXPECT_EQ(v[15], 1) << "an outline font takes a cache limit";
  EXPECT_NE(v[17], 0);
  EXPECT_EQ(v[18], 0) << "a device font has no glyph cache";

  // Shadow: the glyph white over its red shadow 4 pixels right and down.
  EXPECT_EQ(Shown("drawn", 8, 8), 0xFFFFFFu);
  EXPECT_EQ(Shown("drawn", 23, 23), 0xFFFFFFu);
  EXPECT_EQ(Shown("drawn", 25, 25), 0xFF0000u);
  EXPECT_EQ(Shown("drawn", 26, 14), 0xFF0000u);
  EXPECT_EQ(Shown("drawn", 14, 26), 0xFF0000u);
  EXPECT_EQ(Shown("drawn", 28, 28), 0x0000FFu) << "nothing past the shadow";
  EXPECT_EQ(Shown("drawn", 7, 7), 0x0000FFu);
  // Outline: green around the white glyph, as far as the edge reaches.
  EXPECT_EQ(Shown("drawn", 56, 16), 0xFFFFFFu);
  for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{47, 16}, {64, 16}, {56, 7}, {56, 24}}) {
    const uint32_t edge = Shown("drawn", x, y);
    EXPECT_GT(Green(edge), 0x80u) << x << "," << y << " " << std::hex << edge;
    EXPECT_LT(Red(edge), 0x40u) << x << "," << y << " " << std::hex << edge;
  }
  EXPECT_EQ(Shown("drawn", 43, 16), 0x0000FFu) << "nothing past the edge";
  // Gradient: the glyph's top row is red, its bottom row blue, rows between
  // pass from one to the other.
  const uint32_t top = Shown("drawn", 96, 8), middle = Shown("drawn", 96, 16), bottom = Shown("drawn", 96, 23);
  EXPECT_GT(Red(top), 0xE0u) << std::hex << top;
  EXPECT_LT(Blue(top), 0x20u) << std::hex << top;
  EXPECT_GT(Blue(bottom), 0xE0u) << std::hex << bottom;
  EXPECT_LT(Red(bottom), 0x20u) << std::hex << bottom;
  EXPECT_LT(Red(middle), Red(top));
  EXPECT_GT(Red(middle), Red(bottom));
  EXPECT_EQ(Green(middle), 0u);
  // Level 0: the second array's glyph, covered on its left half only.
  EXPECT_EQ(Shown("drawn", 128, 16), 0xFFFFFFu);
  EXPECT_EQ(Shown("drawn", 135, 23), 0xFFFFFFu);
  EXPECT_EQ(Shown("drawn", 136, 16), 0x0000FFu);
  EXPECT_EQ(Shown("drawn", 143, 8), 0x0000FFu);
  // Without the cache the text draws as it did with it.
  const std::vector<uint32_t> cached = Area("drawn", 168, 40, 32, 20);
  const std::vector<uint32_t> uncached = Area("drawn", 168, 8, 32, 20);
  EXPECT_EQ(cached, uncached);
  int lit = 0;
  for (uint32_t p : uncached) lit += p != 0x0000FFu ? 1 : 0;
  EXPECT_GT(lit, 20) << "the text is drawn";
  // Vertical, the ramp runs across the columns from the line's top, the
  // pen's side, to its foot: red at the right, blue at the left.
  EXPECT_EQ(v[19], 0) << "turned";
  EXPECT_EQ(v[20], 0);
  const uint32_t head = Shown("drawn", 231, 16), foot = Shown("drawn", 216, 16), across = Shown("drawn", 224, 16);
  EXPECT_GT(Red(head), 0xE0u) << std::hex << head;
  EXPECT_LT(Blue(head), 0x20u) << std::hex << head;
  EXPECT_GT(Blue(foot), 0xE0u) << std::hex << foot;
  EXPECT_LT(Red(foot), 0x20u) << std::hex << foot;
  EXPECT_LT(Red(across), Red(head));
  EXPECT_GT(Red(across), Red(foot));
  EXPECT_EQ(Shown("drawn", 232, 16), 0x0000FFu) << "nothing right of the pen";
  EXPECT_EQ(Shown("drawn", 215, 16), 0x0000FFu);
}


// MAIN lists the installed faces (190) with each filter and reads the first
// name (191) of two of the lists: all faces; TrueType only (1); fixed pitch
// only (2); Shift-JIS faces (8, charset 128); those without the vertical
// "@" faces (4 + 8); and the fixed-pitch ones among them (2 + 4 + 8).
constexpr const char* kListsFaces = R"(
vars
  int all = -7
  int trueType = -7
  int fixed = -7
  int japanese = -7
  int horizontal = -7
  int fixedJapanese = -7
  int named = -7
  int fixedNamed = -7
  str face size 64
  str fixedFace size 64
  int faceAt = &face
  int fixedFaceAt = &fixedFace
scene MAIN
  native !NativeEnumFontFaces @allArgs $all
  native !NativeEnumFontFaces @trueTypeArgs $trueType
  native !NativeEnumFontFaces @fixedArgs $fixed
  native !NativeEnumFontFaces @japaneseArgs $japanese
  native !NativeEnumFontFaces @horizontalArgs $horizontal
  mov $faceAt @nameArgs+4
  native !NativeGetFontFaceName @nameArgs $named
  native !NativeEnumFontFaces @fixedJapaneseArgs $fixedJapanese
  mov $fixedFaceAt @nameArgs+4
  native !NativeGetFontFaceName @nameArgs $fixedNamed
loop:
  yield
  jmp @loop
data
allArgs:           word 0 0
trueTypeArgs:      word 1 0
fixedArgs:         word 2 0
japaneseArgs:      word 8 128
horizontalArgs:    word 12 128
fixedJapaneseArgs: word 14 128
nameArgs:          word 0 0
)";

// The filters keep only the faces asked for. The Japanese faces the game
// needs are installed with the program (IPA Gothic and Mincho, each with
// its proportional twin); the fixed-pitch ones among them answer as fixed
// pitch, as a Japanese system's own Gothic does, so a script that offers
// its player the fixed-pitch Japanese faces finds some.
TEST_F(TextNativesProgramTest, FaceFiltersListOnlyTheFacesAskedFor) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kListsFaces, "4 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 12u);
  const int32_t all = v[0], trueType = v[1], fixed = v[2], japanese = v[3], horizontal = v[4],
                fixedJapanese = v[5];
  EXPECT_GT(all, 0);
  EXPECT_LE(trueType, all);
  EXPECT_GT(trueType, 0);
  EXPECT_GT(fixed, 0);
  EXPECT_LT(fixed, all);
  EXPECT_GT(horizontal, 0);
  EXPECT_EQ(japanese, 2 * horizontal) << "each Japanese face with its vertical twin";
  EXPECT_EQ(v[6], 1);
  const std::string face = Text(app, 8);
  EXPECT_FALSE(face.empty());
  EXPECT_NE(face[0], '@');
  EXPECT_GE(fixedJapanese, 2) << "the fixed-pitch Gothic and Mincho";
  EXPECT_LT(fixedJapanese, horizontal) << "not their proportional twins";
  EXPECT_EQ(v[7], 1);
  const std::string fixedFace = Text(app, 9);
  EXPECT_TRUE(fixedFace == "IPAGothic" || fixedFace == "IPAMincho") << fixedFace;
}

// MAIN (a scene with 64 item flags) sets a page (465) and hands the message
// text an item record of two items, "Yes" and "No", flag mode 0 (the
// scene's own flags), flag base 10, limit 8 (494). It counts them (500),
// copies item 1 (502), takes item 0's and item 5's strings (503), adds
// "Maybe" (498), refuses an item of 253 characters and takes one of 252,
// fills the list to its 8 and is refused a ninth. It marks item 1 chosen
// (504), reads both items' flags (506) and the flag mode (505), draws item
// 0 into the shown picture (501), clears the items (499), then sets the
// record again and reads item 1's flag once more. With items refused (495
// with 0) both 494 and 498 answer -1; with the text refused (466 with 0)
// 465 answers -1 and the page stays (475).
std::string ItemsScript() {
  std::string longItem(253, 'a');
  std::string fullItem(252, 'b');
  std::vector<uint8_t> record{0, 10, 0, 8, 2};
  for (const std::string item : {"Yes", "No"}) {
    record.push_back(uint8_t(item.size() + 3));
    record.push_back(0);
    record.insert(record.end(), item.begin(), item.end());
    record.push_back(0);
  }
  return R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int font = 0
  int setPage = -7
  int items = -7
  int count = -7
  int copied = -7
  int itemZero = -7
  int itemFive = -7
  int added = -7
  int tooLong = -7
  int longest = -7
  int full = -7
  int ninth = -7
  int flagSet = -7
  int flagOne = -7
  int flagZero = -7
  int flagMode = -7
  int drawn = -7
  int clearedCount = -7
  int clearedMode = -7
  int again = -7
  int flagKept = -7
  int refusedItems = -7
  int refusedAdd = -7
  int refusedPage = -7
  int source = -7
  int nullItem = -7
  str copy size 64
  str page size 64
  int copyAt = &copy
  int pageAt = &page
scene MAIN flags 64 64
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
  native !NativeSetMessageText @pageArgs $setPage
  native !NativeSetTextItems @itemArgs $items
  native !NativeGetTextItemCount @none $count
  mov $copyAt @copyArgs+4
  native !NativeCopyTextItem @copyArgs $copied
  native !NativeGetTextItem @zero $itemZero
  native !NativeGetTextItem @five $itemFive
  native !NativeAddTextItem @maybeArgs $added
  native !NativeAddTextItem @longArgs $tooLong
  native !NativeAddTextItem @fullArgs $longest
  native !NativeAddTextItem @maybeArgs $result
  native !NativeAddTextItem @maybeArgs $result
  native !NativeAddTextItem @maybeArgs $result
  native !NativeAddTextItem @maybeArgs $result
  native !NativeGetTextItemCount @none $full
  native !NativeAddTextItem @maybeArgs $ninth
  native !NativeSetTextItemFlag @one $flagSet
  native !NativeGetTextItemFlag @one $flagOne
  native !NativeGetTextItemFlag @zero $flagZero
  native !NativeGetTextItemFlagMode @none $flagMode
  mov $picture @drawArgs+12
  mov $font @drawArgs+20
  native !NativeDrawTextItem @drawArgs $drawn
  native !NativeClearTextItems @none $result
  native !NativeGetTextItemCount @none $clearedCount
  native !NativeGetTextItemFlagMode @none $clearedMode
  native !NativeSetTextItems @itemArgs $again
  native !NativeGetTextItemFlag @one $flagKept
  native !NativeSetTextItemsEnabled @zero $result
  native !NativeSetTextItems @itemArgs $refusedItems
  native !NativeAddTextItem @maybeArgs $refusedAdd
  native !NativeSetTextItemsEnabled @one $result
  native !NativeSetTextEnabled @zero $result
  native !NativeSetMessageText @otherArgs $refusedPage
  native !NativeSetTextEnabled @one $result
  mov $pageAt @sourceArgs
  native !NativeCopySourceText @sourceArgs $source
  native !NativeAddTextItem @zero $nullItem
loop:
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 128 64 32 2
blue:        word 0 0 0 128 64 0 0 255
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
fontArgs:    word @noFace 16
noFace:      string ""
pageArgs:    word @hello
hello:       string "Hello"
otherArgs:   word @other
other:       string "Other"
itemArgs:    word @record
none:        word 0
zero:        word 0
one:         word 1
five:        word 5
copyArgs:    word 1 0 64
maybeArgs:   word @maybe
maybe:       string "Maybe"
longArgs:    word @longText
longText:    string ")" + longItem + R"("
fullArgs:    word @fullText
fullText:    string ")" + fullItem + R"("
drawArgs:    word 8 8 0 0 1 0
sourceArgs:  word 0
record:      )" + Words(record);
}

TEST_F(TextNativesProgramTest, MessageItemsAreSetCountedCopiedFlaggedAndDrawn) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, ItemsScript(), "4 snapshot items\n6 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 34u);
  EXPECT_EQ(v[5], 0) << "the page set";
  EXPECT_EQ(v[6], 2) << "494 answers the items it set";
  EXPECT_EQ(v[7], 2);
  EXPECT_EQ(v[8], 0) << "item 1 copied";
  EXPECT_EQ(Text(app, 30), "No");
  EXPECT_NE(v[9], 0) << "item 0's string";
  EXPECT_EQ(v[10], 0) << "no item 5";
  EXPECT_EQ(v[11], 0) << "Maybe added";
  EXPECT_EQ(v[12], 3) << "an item of 253 characters is refused";
  EXPECT_EQ(v[13], 0) << "one of 252 is taken";
  EXPECT_EQ(v[14], 8);
  EXPECT_EQ(v[15], 2) << "the ninth item finds the list full";
  EXPECT_EQ(v[16], 0) << "item 1's flag set";
  EXPECT_EQ(v[17], 1);
  EXPECT_EQ(v[18], 0);
  EXPECT_EQ(v[19], 0) << "flag mode 0: the scene's own flags";
  EXPECT_EQ(v[20], 0) << "item 0 drawn";
  EXPECT_EQ(v[21], 0) << "no items after 499";
  EXPECT_EQ(v[22], 255);
  EXPECT_EQ(v[23], 2);
  EXPECT_EQ(v[24], 1) << "the flag stays in the scene's flags";
  EXPECT_EQ(v[25], -1) << "items refused";
  EXPECT_EQ(v[26], -1);
  EXPECT_EQ(v[27], -1) << "text refused";
  EXPECT_EQ(v[28], 1);
  EXPECT_EQ(Text(app, 31), "Hello") << "the page stays";
  EXPECT_EQ(v[29], 1) << "a null item";
  // "Yes" in white on the blue picture from (8, 8).
  int lit = 0;
  for (uint32_t p : Area("items", 8, 8, 40, 20)) lit += Red(p) > 0x80 ? 1 : 0;
  EXPECT_GT(lit, 10);
  EXPECT_EQ(Shown("items", 100, 40), 0x0000FFu);
}

// MAIN takes the screen canvas away, so the display shows the scene, and
// lays a black ground over it. An outline font of 16 pixels in white with
// a full 16 x 16 picture glyph and a green background writes "@0@0" into
// two text textures (226): one of a format with alpha (A8R8G8B8, 256), shown
// by a quad (258) at (100, 50), one opaque (X8R8G8B8, 32), shown by a quad
// at (100, 150). A device font of 16 pixels writes "H" into a third, with
// alpha, shown at (200, 50). A canvas image of the texture kind (227), 24 x
// 24, filled red, is shown by the quad of its kind (265) at (300, 50), and
// a picture file loaded as a texture (224) by a quad at (400, 50). A text
// of 140 glyphs, wider than the largest texture (2048), is shown at (0,
// 300); the font turned to vertical (171) writes "@0@0" once more, shown at
// (500, 50).
constexpr const char* kShowsTextTextures = R"(
vars
  int result = 0
  int font = 0
  int deviceFont = 0
  int alphaText = 0
  int opaqueText = 0
  int deviceText = 0
  int canvas = 0
  int filled = -7
  int media = 0
  int turnedText = 0
  int quad5 = 0
  int shown5 = -7
  int longText = 0
  int quad6 = 0
  int shown6 = -7
  int quad0 = 0
  int shown0 = -7
  int quad1 = 0
  int shown1 = -7
  int quad2 = 0
  int shown2 = -7
  int quad3 = 0
  int shown3 = -7
  int quad4 = 0
  int shown4 = -7
scene MAIN
  native !NativeSetScreenImage @none $result
  native !NativeCreateD3DColorBox @groundArgs $result
  mov $result @groundReg
  native !NativeRegisterSceneObject @groundReg $result
  native !NativeCreateOutlineFont @fontArgs $font
  mov $font @glyphArgs
  native !NativeLoadPictureGlyphs @glyphArgs $result
  mov $font @backArgs
  native !NativeSetFontBackground @backArgs $result
  mov $font @alphaArgs
  native !NativeCreateTextImage @alphaArgs $alphaText
  mov $font @opaqueArgs
  native !NativeCreateTextImage @opaqueArgs $opaqueText
  native !NativeCreateGdiFont @fontArgs $deviceFont
  mov $deviceFont @deviceArgs
  native !NativeCreateTextImage @deviceArgs $deviceText
  native !NativeCreateDecodedCanvasObjectB @canvasArgs $canvas
  mov $canvas @red
  native !NativeFillRectRgb @red $filled
  native !NativeLoadMediaImage @mediaArgs $media
  mov $font @longArgs
  native !NativeCreateTextImage @longArgs $longText
  mov $longText @quadArgs6
  native !NativeCreateD3DQuad @quadArgs6 $quad6
  mov $quad6 @placeArgs6
  native !NativeSetSceneObjectPosition @placeArgs6 $result
  mov $quad6 @quadReg6
  native !NativeRegisterSceneObject @quadReg6 $shown6
  mov $font @turnArgs
  native !NativeSetFontAngle @turnArgs $result
  mov $font @alphaArgs
  native !NativeCreateTextImage @alphaArgs $turnedText
  mov $turnedText @quadArgs5
  native !NativeCreateD3DQuad @quadArgs5 $quad5
  mov $quad5 @placeArgs5
  native !NativeSetSceneObjectPosition @placeArgs5 $result
  mov $quad5 @quadReg5
  native !NativeRegisterSceneObject @quadReg5 $shown5
  mov $alphaText @quadArgs0
  native !NativeCreateD3DQuad @quadArgs0 $quad0
  mov $quad0 @placeArgs0
  native !NativeSetSceneObjectPosition @placeArgs0 $result
  mov $quad0 @quadReg0
  native !NativeRegisterSceneObject @quadReg0 $shown0
  mov $opaqueText @quadArgs1
  native !NativeCreateD3DQuad @quadArgs1 $quad1
  mov $quad1 @placeArgs1
  native !NativeSetSceneObjectPosition @placeArgs1 $result
  mov $quad1 @quadReg1
  native !NativeRegisterSceneObject @quadReg1 $shown1
  mov $deviceText @quadArgs2
  native !NativeCreateD3DQuad @quadArgs2 $quad2
  mov $quad2 @placeArgs2
  native !NativeSetSceneObjectPosition @placeArgs2 $result
  mov $quad2 @quadReg2
  native !NativeRegisterSceneObject @quadReg2 $shown2
  mov $canvas @quadArgs3
  native !NativeCreateD3DQuadSubclass @quadArgs3 $quad3
  mov $quad3 @placeArgs3
  native !NativeSetSceneObjectPosition @placeArgs3 $result
  mov $quad3 @quadReg3
  native !NativeRegisterSceneObject @quadReg3 $shown3
  mov $media @quadArgs4
  native !NativeCreateD3DQuad @quadArgs4 $quad4
  mov $quad4 @placeArgs4
  native !NativeSetSceneObjectPosition @placeArgs4 $result
  mov $quad4 @quadReg4
  native !NativeRegisterSceneObject @quadReg4 $shown4
loop:
  yield
  jmp @loop
data
none:       word 0
groundArgs: word 640 480 0xFF000000 0 0
groundReg:  word 0 30 0
fontArgs:   word @noFace 16
noFace:     string ""
glyphArgs:  word 0 @strip 1 16 16 1
strip:      string "GLYPHS.BMP"
backArgs:   word 0 1 0 255 0
glyph:      string "@0@0"
letter:     string "H"
alphaArgs:  word 0 @glyph 256
opaqueArgs: word 0 @glyph 32
deviceArgs: word 0 @letter 256
canvasArgs: word 32 24 24 32 0
red:        word 0 0 0 24 24 255 0 0
mediaArgs:  word @picture 32
picture:    string "PIC.BMP"
turnArgs:   word 0 2700
longArgs:   word 0 @longGlyphs 256
longGlyphs: string "@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0@0"
quadArgs6: word 0 65535 0 0 0 0 0
placeArgs6: word 0 0 300
quadReg6: word 0 10 0
quadArgs5: word 0 65535 0 0 0 0 0
placeArgs5: word 0 500 50
quadReg5: word 0 10 0
quadArgs0: word 0 65535 0 0 0 0 0
placeArgs0: word 0 100 50
quadReg0: word 0 10 0
quadArgs1: word 0 65535 0 0 0 0 0
placeArgs1: word 0 100 150
quadReg1: word 0 10 0
quadArgs2: word 0 65535 0 0 0 0 0
placeArgs2: word 0 200 50
quadReg2: word 0 10 0
quadArgs3: word 0 65535 0 0 0 0 0
placeArgs3: word 0 300 50
quadReg3: word 0 10 0
quadArgs4: word 0 65535 0 0 0 0 0
placeArgs4: word 0 400 50
quadReg4: word 0 10 0
)";

// A 24 x 24 picture, the left half magenta and the right cyan.
std::vector<uint8_t> HalvesPicture() {
  tools::BmpFile file;
  file.width = 24;
  file.height = 24;
  file.bitCount = 24;
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x) {
      if (x < 12) file.data.insert(file.data.end(), {255, 0, 255});
      else file.data.insert(file.data.end(), {255, 255, 0});
    }
  return tools::WriteBmpFile(file);
}

TEST_F(TextNativesProgramTest, TextTexturesAndTextureImagesAreShownByTheirQuads) {
  WriteSceneSettings();
  Write("GLYPHS.BMP", test::GlyphColumn({{255, 255}}));
  Write("PIC.BMP", HalvesPicture());
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kShowsTextTextures, "6 snapshot quads\n8 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 25u);
  EXPECT_NE(v[3], 0) << "the text texture with alpha";
  EXPECT_NE(v[4], 0) << "the opaque text texture";
  EXPECT_NE(v[5], 0) << "the device font's text texture";
  EXPECT_NE(v[6], 0) << "the canvas image";
  EXPECT_EQ(v[7], 1) << "filled";
  EXPECT_NE(v[8], 0) << "the picture texture";
  EXPECT_NE(v[9], 0) << "the vertical text texture";
  EXPECT_NE(v[12], 0) << "the text wider than the largest texture";
  for (size_t at : {10u, 13u, 15u, 17u, 19u, 21u, 23u}) {
    EXPECT_NE(v[at], 0) << "quad " << at << " made";
    EXPECT_EQ(v[at + 1], 0) << "quad " << at << " registered";
  }
  // "@0@0": two full glyphs, 32 x 16, whatever the texture's own size.
  for (int32_t top : {50, 150}) {
    EXPECT_EQ(Shown("quads", 100, top), 0xFFFFFFu) << top;
    EXPECT_EQ(Shown("quads", 131, top + 15), 0xFFFFFFu) << top;
    EXPECT_EQ(Shown("quads", 132, top + 8), 0x000000u) << top;
    EXPECT_EQ(Shown("quads", 116, top + 16), 0x000000u) << top;
    EXPECT_EQ(Shown("quads", 99, top + 8), 0x000000u) << top;
  }
  // "H" in white, the rest of its box the ground.
  int lit = 0, box = 0;
  for (uint32_t p : Area("quads", 200, 50, 16, 20)) {
    lit += p == 0xFFFFFFu ? 1 : 0;
    box += p != 0x000000u ? 1 : 0;
  }
  EXPECT_GT(lit, 10);
  EXPECT_LT(box, 16 * 20 / 2) << "the background is transparent";
  EXPECT_EQ(Shown("quads", 300, 50), 0xFF0000u);
  EXPECT_EQ(Shown("quads", 323, 73), 0xFF0000u);
  EXPECT_EQ(Shown("quads", 324, 60), 0x000000u);
  EXPECT_EQ(Shown("quads", 400, 50), 0xFF00FFu);
  EXPECT_EQ(Shown("quads", 423, 73), 0x00FFFFu);
  EXPECT_EQ(Shown("quads", 424, 60), 0x000000u);
  // Turned to vertical, the two glyphs stand one over the other: 16 x 32,
  // all inside the texture.
  EXPECT_EQ(Shown("quads", 500, 50), 0xFFFFFFu);
  EXPECT_EQ(Shown("quads", 515, 81), 0xFFFFFFu);
  EXPECT_EQ(Shown("quads", 516, 60), 0x000000u);
  EXPECT_EQ(Shown("quads", 508, 82), 0x000000u);
  // 140 glyphs, 2240 pixels, drawn whole and shrunk into the largest
  // texture, shown at their own size again: white along the screen's width.
  for (int32_t x : {0, 320, 639}) {
    EXPECT_EQ(Shown("quads", x, 300), 0xFFFFFFu) << x;
    EXPECT_EQ(Shown("quads", x, 315), 0xFFFFFFu) << x;
    EXPECT_EQ(Shown("quads", x, 317), 0x000000u) << x;
  }
}

// A picture in the test plug-in's format: "SPIC", width, height, 24-bit
// rows top-down.
std::vector<uint8_t> SpicPicture() {
  std::vector<uint8_t> bytes{'S', 'P', 'I', 'C', 4, 4};
  for (int i = 0; i < 16; ++i) bytes.insert(bytes.end(), {0, 255, 0});
  return bytes;
}

// MAIN stamps the group 5 on what it makes next (198) and makes a picture,
// stamps 0 again and makes another, then deletes group 5's pictures (199
// with its pictures' bit) and asks both sizes (241). One frame at a time
// it sets the picture cache's size (200) to -2 (the player's setting), -1
// (by memory), 7 and 0. With the cache off, so that every load reads its
// file, it loads the plug-in's picture and a bitmap (229),
// unloads the plug-in's loader type (204 with 5) and loads both again,
// then unloads every loader plug-in (204 with -1) and loads the bitmap once
// more.
constexpr const char* kGroupsCachesAndLoaders = R"(
vars
  int firstGroup = -7
  int secondGroup = -7
  int grouped = 0
  int loose = 0
  int groupedWidth = -7
  int looseWidth = -7
  int spic = 0
  int bitmap = 0
  int typeGone = -7
  int spicAfter = 0
  int bitmapAfter = 0
  int allGone = -7
  int bitmapLast = 0
  int result = 0
scene MAIN
  native !NativeSetGroupId @five $firstGroup
  native !NativeCreateSurface @surfaceArgs $grouped
  native !NativeSetGroupId @zero $secondGroup
  native !NativeCreateSurface @surfaceArgs $loose
  native !NativeDeleteGroup @deleteArgs $result
  native !NativeGetImageWidth $grouped $groupedWidth
  native !NativeGetImageWidth $loose $looseWidth
  yield
  native !NativeSetImageCacheLimit @setting $result
  yield
  native !NativeSetImageCacheLimit @all $result
  yield
  native !NativeSetImageCacheLimit @seven $result
  yield
  native !NativeSetImageCacheLimit @zero $result
  native !NativeLoadSurface @spicArgs $spic
  native !NativeLoadSurface @bitmapArgs $bitmap
  native !NativeUnloadImageLoaderPlugins @five $typeGone
  native !NativeLoadSurface @spicArgs $spicAfter
  native !NativeLoadSurface @bitmapArgs $bitmapAfter
  native !NativeUnloadImageLoaderPlugins @all $allGone
  native !NativeLoadSurface @bitmapArgs $bitmapLast
loop:
  yield
  jmp @loop
data
zero:        word 0
five:        word 5
seven:       word 7
all:         word -1
setting:     word -2
surfaceArgs: word 16 16 32 0
deleteArgs:  word 5 1
spicArgs:    word @spicName 0
spicName:    string "A.SPC"
bitmapArgs:  word @bitmapName 0
bitmapName:  string "PIC.BMP"
)";

TEST_F(TextNativesProgramTest, GroupsThePictureCacheAndTheLoadersFollowTheScript) {
  WriteSettings(5, 2, [](AppSettings& settings) { settings.boot[10] = 3; });
  std::filesystem::create_directories(folder_ / "plugin");
  std::filesystem::copy_file(std::string(ORRIVEL_TEST_PLUGIN_DIR) + "PICTURE.SPI", folder_ / "plugin" / "PICTURE.SPI");
  Write("A.SPC", SpicPicture());
  Write("PIC.BMP", HalvesPicture());
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<uint64_t> limits;
  Play(app, kGroupsCachesAndLoaders, "12 quit\n", [&] {
    const uint64_t limit = app.images.Cache().LimitBytes();
    if (limits.empty() || limits.back() != limit) limits.push_back(limit);
  });
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 14u);
  EXPECT_EQ(v[0], 0) << "198 answers the group it replaces";
  EXPECT_EQ(v[1], 5);
  EXPECT_EQ(v[4], 0) << "group 5's picture deleted";
  EXPECT_EQ(v[5], 16) << "the other kept";
  EXPECT_NE(v[6], 0) << "the plug-in's picture loads";
  EXPECT_NE(v[7], 0);
  EXPECT_EQ(v[8], 0);
  EXPECT_EQ(v[9], 0) << "not once its loader is gone";
  EXPECT_NE(v[10], 0) << "the bitmap still loads";
  EXPECT_EQ(v[11], 0);
  EXPECT_NE(v[12], 0) << "the engine's own loaders are no plug-ins";
  constexpr uint64_t kMegabyte = 1024 * 1024;
  // The setting byte 3 gives (3 - 1) x 4 megabytes; -1 chooses by the
  // machine's memory (80 megabytes above 512); 0 turns the cache off.
  ASSERT_GE(limits.size(), 4u);
  const std::vector<uint64_t> last(limits.end() - 4, limits.end());
  EXPECT_EQ(last, (std::vector<uint64_t>{8 * kMegabyte, 80 * kMegabyte, 7 * kMegabyte, 0}));
}

// MAIN (a scene with read-text flags) keeps a text history and sets three
// pages (465): "FIRSTPAGE", "SECONDPAGE" and a third; the first two go
// into the history. It sets the text drawing up (467) and waits while the
// game is saved and the save loaded back. Then it recalls the oldest page
// (484) and reads it to its end at once (470 with skip), recalls the next
// (483) and reads it to its end, and recalls the oldest once more.
constexpr const char* kRecallsSavedPages = R"(
vars
  int result = 0
  int picture = 0
  int font = 0
  int recalled = -7
  int firstEnd = -7
  int next = -7
  int secondEnd = -7
  int again = -7
scene MAIN flags 64 64
  native !NativeSetTextHistoryCapacity @eight $result
  native !NativeSetTextHistoryEnabled @one $result
  native !NativeSetMessageText @firstArgs $result
  native !NativeSetMessageText @secondArgs $result
  native !NativeSetMessageText @thirdArgs $result
  native !NativeCreateSurface @pictureArgs $picture
  native !NativeCreateOutlineFont @fontArgs $font
  mov $picture @setupArgs
  mov $font @setupArgs+16
  native !NativeSetupTextDrawing @setupArgs $result
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  yield
  native !NativeRecallFirstText @none $recalled
  yield
  native !NativeAdvanceText @one $firstEnd
  native !NativeRecallNextText @none $next
  yield
  native !NativeAdvanceText @one $secondEnd
  native !NativeRecallFirstText @none $again
loop:
  yield
  jmp @loop
data
none:        word 0
one:         word 1
eight:       word 8
firstArgs:   word @first
first:       string "FIRSTPAGE"
secondArgs:  word @second
second:      string "SECONDPAGE"
thirdArgs:   word @third
third:       string "THIRD"
pictureArgs: word 128 32 32 2
fontArgs:    word @noFace 16
noFace:      string ""
setupArgs:   word 0 0 0 0 0 1 0 0
)";

// A page the scripts set carries no read mark, and a save holds its pages
// as they were. A save whose oldest page names read mark 5 (a save of a
// page that had one) gives it back with that mark: reading it to its end
// marks flag 5 of the scene's read-text flags, and recalled again it is a
// page read before. The next page, without a mark, marks nothing and is
// never read before.
TEST_F(TextNativesProgramTest, ARecalledSavedPageKeepsItsReadMark) {
  testing::ProgramObjects program;
  GameApplication app;
  bool saved = false;
  bool secondRead = true;
  bool firstReadBeforeReading = true;
  Play(app, kRecallsSavedPages, "20 quit\n", [&] {
    if (!app.scripts) return;
    const std::vector<int32_t> v = Variables(app);
    if (!saved && app.framesRun >= 3) {
      saved = true;
      app.settings.blocks.appConfig[GameSaveService::kSaveHistory] = 1;
      ASSERT_NE(testing::NameSaveScreen(app), 0u);
      ASSERT_EQ(SystemSaves().WriteSave(11, -1), 0);
      const std::string folder =
          *platform::ResolveHostPath(app.GetSaveFolder(), platform::ResolveMode::Existing);
      const std::filesystem::path file = std::filesystem::path(folder) / "DATA1105.SAV";
      std::ifstream in(file, std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      in.close();
      std::vector<uint8_t> blob;
      ASSERT_EQ(ParseSaveFile(bytes, blob), kSaveFileOk);
      SaveFileInfo info;
      ASSERT_TRUE(ReadSaveFileInfo(bytes, info));
      // The oldest page's entry: its head, an empty name, then its body.
      const std::string body = "FIRSTPAGE";
      const auto at = std::search(blob.begin(), blob.end(), body.begin(), body.end());
      ASSERT_NE(at, blob.end());
      const size_t pos = size_t(at - blob.begin());
      ASSERT_GE(pos, 21u);
      ASSERT_EQ(blob[pos - 15], 0xFF) << "saved without a mark";
      ASSERT_EQ(blob[pos - 14], 0xFF);
      blob[pos - 15] = 5;
      blob[pos - 14] = 0;
      const std::vector<uint8_t> marked = BuildSaveFile(info, blob, true);
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(marked.data()),
                                                  std::streamsize(marked.size()));
      ASSERT_EQ(SystemSaves().LoadSave(11, -1), 0);
    }
    // Once the first page is recalled, before it is read to its end.
    if (v.size() == 8 && v[3] == 0 && v[4] == -7) firstReadBeforeReading = app.scripts->Message().PageRead();
    if (v.size() == 8 && v[5] == 0 && v[6] == -7) secondRead = app.scripts->Message().PageRead();
  });
  ASSERT_TRUE(saved);
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(v[3], 0) << "the oldest page recalled";
  EXPECT_EQ(v[4], 5) << "read to its end";
  EXPECT_EQ(v[5], 0);
  EXPECT_EQ(v[6], 5);
  EXPECT_EQ(v[7], 0);
  EXPECT_FALSE(firstReadBeforeReading) << "flag 5 was not set yet";
  EXPECT_FALSE(secondRead) << "a page without a mark is never read before";
  for (uint32_t bit = 0; bit < 64; ++bit)
    EXPECT_EQ(app.scripts->TestSceneFlagA(bit, false), bit == 5) << "flag " << bit;
  EXPECT_TRUE(app.scripts->Message().PageRead()) << "the page with its mark, read, is read before";
  EXPECT_EQ(app.scripts->Message().Body(), "FIRSTPAGE");
}

// MAIN shows a 256 x 64 blue picture with a device context and makes a
// device font of 16 pixels
// the default text font (167). It measures 509 spaces (184) and draws, each
// from 8 minus that width so that what follows the spaces starts at x 8:
//   at y 8  (186) "%509s%s" with "" and "1AB": 512 characters formatted, of
//           which 511 are drawn;
//   at y 24 (187) the 509 spaces and "1A";
//   at y 40 (187) the 509 spaces and "1AB".
std::string FormatsScript() {
  const std::string spaces(509, ' ');
  return R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int font = 0
  int made = -7
  int width = -7
  int height = -7
  int x = 0
  int formatted = -7
  int cut = -7
  int whole = -7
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
  native !NativeCreateGdiFont @fontArgs $font
  native !NativeSetDefaultTextFont $font $made
  mov $font @measureArgs
  native !NativeMeasureText @measureArgs $result
  mov $width @take.2
take:
  sub 8 0 $x
  mov $picture @formatArgs
  mov $x @formatArgs+4
  native !NativeDrawFormattedText @formatArgs $formatted
  mov $picture @cutArgs
  mov $x @cutArgs+4
  native !NativeDrawText @cutArgs $cut
  mov $picture @wholeArgs
  mov $x @wholeArgs+4
  native !NativeDrawText @wholeArgs $whole
loop:
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 256 64 32 3
blue:        word 0 0 0 256 64 0 0 255
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
fontArgs:    word @noFace 16
noFace:      string ""
measureArgs: word 0 @spaces $width $height 0 0
spaces:      string ")" + spaces + R"("
formatArgs:  word 0 0 8 @format @empty @tail
format:      string "%509s%s"
empty:       string ""
tail:        string "1AB"
cutArgs:     word 0 0 24 @cutText 0
cutText:     string ")" + spaces + R"(1A"
wholeArgs:   word 0 0 40 @wholeText 0
wholeText:   string ")" + spaces + R"(1AB"
)";
}

// The formatted text keeps 511 characters: the line drawn is the cut one,
// not the whole one.
TEST_F(TextNativesProgramTest, AFormattedTextIsDrawnWithTheDefaultFontUpTo511Characters) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, FormatsScript(), "4 snapshot formatted\n6 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[5], 1) << "the default text font set";
  EXPECT_GT(v[6], 509) << "the spaces measured";
  EXPECT_EQ(v[9], 0) << "the formatted text drawn";
  EXPECT_EQ(v[10], 0);
  EXPECT_EQ(v[11], 0);
  const std::vector<uint32_t> formatted = Area("formatted", 0, 8, 80, 16);
  const std::vector<uint32_t> cut = Area("formatted", 0, 24, 80, 16);
  const std::vector<uint32_t> whole = Area("formatted", 0, 40, 80, 16);
  EXPECT_EQ(formatted, cut);
  EXPECT_NE(formatted, whole);
  int lit = 0;
  for (uint32_t p : formatted) lit += p != 0x0000FFu ? 1 : 0;
  EXPECT_GT(lit, 20) << "\"1A\" is drawn";
}

}  // namespace
}  // namespace orrivel
