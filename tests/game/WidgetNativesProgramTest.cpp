// Fonts, sprites and controls a script builds with their natives, in the
// running game: the probe scripts keep what the natives answered in their
// variables, the player's input comes from an input file, and the test reads
// the answers and the screen the player sees.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "RunningGame.h"
#include "elg/BmpWriter.h"
#include "elg/PngFile.h"
#include "base/InputManager.h"
#include "base/MouseDevice.h"
#include "natives/GameControlHost.h"
#include "natives/ProcessObjects.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "script/ScriptAddressSpace.h"
#include "sound/OggFixture.h"
#include "sound/SoundManager.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

class WidgetNativesProgramTest : public RunningGameTest {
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
  // The text variable `index` (in declaration order) holds.
  static std::string Text(GameApplication& app, size_t index) {
    std::string text;
    const auto& records = app.scripts->LiveRecords();
    uint32_t characters = 0;
    if (index < records.size() && app.scripts->Space().Read32(records[index].address, characters))
      app.scripts->Space().ReadString(characters, text, records[index].size);
    return text;
  }
};

// An 8-bit strip of `cells` cells of 16 x 16, cell i all palette index
// `levels[i]`: the pixel values are the picture glyphs' coverage.
std::vector<uint8_t> GlyphStrip(const std::vector<uint8_t>& levels) {
  tools::BmpFile file;
  file.width = int32_t(16 * levels.size());
  file.height = 16;
  file.bitCount = 8;
  file.colorsUsed = 256;
  for (int32_t i = 0; i < 256; ++i) file.colors.insert(file.colors.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  const int32_t pad = (4 - file.width % 4) % 4;
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < file.width; ++x) file.data.push_back(levels[size_t(x / 16)]);
    file.data.insert(file.data.end(), size_t(pad), uint8_t(0));
  }
  return tools::WriteBmpFile(file);
}

// MAIN shows a 64 x 64 blue picture through a sprite at the screen's
// top-left, makes an outline font of 16 pixels and asks the font natives:
// the size of two lines (184), picture glyphs from GLYPHS.BMP (181: two
// cells of 16 x 16) and a text of two of them measured (184) and drawn into
// the picture (189), the installed faces (190, 191), and a text turned to
// vertical (171, 185).
constexpr const char* kAsksTheFontNatives = R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int font = 0
  int lines = -7
  int width = -7
  int height = -7
  int glyphs = -7
  int glyphLines = -7
  int glyphWidth = -7
  int glyphHeight = -7
  int drawn = -7
  int faces = -7
  int named = -7
  int angle = -7
  int turnedLines = -7
  int turnedWidth = -7
  int turnedHeight = -7
  str face size 64
  int faceAt = &face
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
  mov $font @measureArgs
  native !NativeMeasureText @measureArgs $lines
  mov $font @glyphArgs
  native !NativeLoadPictureGlyphs @glyphArgs $glyphs
  mov $font @glyphMeasure
  native !NativeMeasureText @glyphMeasure $glyphLines
  mov $picture @drawArgs
  mov $font @drawArgs+16
  native !NativeDrawOutlineText @drawArgs $drawn
  native !NativeEnumFontFaces @enumArgs $faces
  mov $faceAt @nameArgs+4
  native !NativeGetFontFaceName @nameArgs $named
  mov $font @angleArgs
  native !NativeSetFontAngle @angleArgs $angle
  mov $font @turnArgs
  native !NativeMeasureRotatedText @turnArgs $turnedLines
loop:
  yield
  jmp @loop
data
canvasArgs:   word 640 480 32 1
pictureArgs:  word 64 64 32 2
blue:         word 0 0 0 64 64 0 0 255
spriteArgs:   word 0 65535 0 0 0 0 0
addArgs:      word 0 0 100 0 0
fontArgs:     word @noFace 16
noFace:       string ""
measureArgs:  word 0 @twoLines $width $height 0 0
twoLines:     string "ab\ncd"
glyphArgs:    word 0 @strip 2 16 16 1
strip:        string "GLYPHS.BMP"
glyphMeasure: word 0 @twoGlyphs $glyphWidth $glyphHeight 0 0
twoGlyphs:    string "@0@1"
drawArgs:     word 0 8 8 @twoGlyphs 0
enumArgs:     word 0 0
nameArgs:     word 0 0
angleArgs:    word 0 2700
turnArgs:     word 0 @three $turnedWidth $turnedHeight 0 0
three:        string "abc"
)";

TEST_F(WidgetNativesProgramTest, TheFontNativesMeasureDrawPictureGlyphsAndListFaces) {
  Write("GLYPHS.BMP", GlyphStrip({255, 128}));
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kAsksTheFontNatives, "6 snapshot glyphs\n8 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 21u);
  EXPECT_EQ(v[5], 2) << "two lines";
  EXPECT_GT(v[6], 0);
  EXPECT_EQ(v[7], 16 + 16) << "two lines of 16 without spacing";
  EXPECT_EQ(v[8], 0) << "the picture glyphs loaded";
  EXPECT_EQ(v[9], 1);
  EXPECT_EQ(v[10], 32) << "two picture glyphs of 16";
  EXPECT_EQ(v[11], 16);
  EXPECT_EQ(v[12], 0) << "drawn";
  EXPECT_GT(v[13], 0) << "faces are installed";
  EXPECT_EQ(v[14], 1);
  EXPECT_FALSE(Text(app, 19).empty()) << "the first face has a name";
  EXPECT_EQ(v[15], 0) << "the font turned";
  EXPECT_EQ(v[16], 1);
  EXPECT_LT(v[17], v[18]) << "a vertical line is taller than wide";
  // The first glyph is full coverage in the text colour (white), the
  // second half of it over the blue; past them the picture stays blue.
  EXPECT_EQ(Shown("glyphs", 16, 16), 0xFFFFFFu);
  const uint32_t half = Shown("glyphs", 32, 16);
  EXPECT_NE(half, 0xFFFFFFu);
  EXPECT_NE(half, 0x0000FFu);
  EXPECT_GT(half >> 16, 0x60u) << std::hex << half;
  EXPECT_EQ(Shown("glyphs", 48, 16), 0x0000FFu);
  EXPECT_EQ(Shown("glyphs", 16, 40), 0x0000FFu);
}

// MAIN shows the blue picture through a sprite at (100, 100) and starts a
// size action (445) to 128 x 128 over 100 ms with the defaults (the centre
// stays); each frame it reads the sprite's bounds (441).
constexpr const char* kGrowsASprite = R"sas(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int action = 0
  int left = -7
  int top = -7
  int right = -7
  int bottom = -7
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
  mov $sprite @moveArgs
  native !NativeMoveDrawable @moveArgs $result
  mov $sprite @sizeArgs
  native !NativeStartSpriteSize @sizeArgs $action
loop:
  mov $sprite @boundsArgs
  native !NativeGetDrawableBounds @boundsArgs $result
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 64 32 2
blue:        word 0 0 0 64 64 0 0 255
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
moveArgs:    word 0 100 100
sizeArgs:    word 0 100 @keys 0 0 65535
keys:        string "(128,128,255)"
boundsArgs:  word 0 $left $top $right $bottom
)sas";

TEST_F(WidgetNativesProgramTest, ASizeActionGrowsASpriteAboutItsCentreOnTheScreen) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kGrowsASprite, "2 snapshot before\n30 snapshot after\n32 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_NE(v[4], 0) << "the action started";
  EXPECT_EQ(v[5], 100 - 32);
  EXPECT_EQ(v[6], 100 - 32);
  EXPECT_EQ(v[7], 100 - 32 + 128);
  EXPECT_EQ(v[8], 100 - 32 + 128);
  EXPECT_EQ(Shown("before", 80, 80), 0u);
  EXPECT_EQ(Shown("after", 80, 80), 0x0000FFu);
  EXPECT_EQ(Shown("after", 190, 190), 0x0000FFu);
  EXPECT_EQ(Shown("after", 200, 200), 0u);
}

// MAIN makes three sound channels, each with a sound of its own, a text
// button whose activate, hover and leave sounds are channels 0, 1 and 2
// (native 723), and a style-1 check box; the controls take their input
// every frame and the check box's value (741) is read.
constexpr const char* kControlSounds = R"(
vars
  int canvas = 0
  int result = 0
  int button = 0
  int check = 0
  int value = -7
  int loaded0 = -7
  int loaded1 = -7
  int loaded2 = -7
  int sounds = -7
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeSetChannelCount @three $result
  native !NativeLoadChannel @load0 $loaded0
  native !NativeLoadChannel @load1 $loaded1
  native !NativeLoadChannel @load2 $loaded2
  native !NativeCreateTextButton @buttonArgs $button
  mov $button @attach
  native !NativeAttachControl @attach $result
  mov $button @soundArgs
  native !NativeSetControlColors @soundArgs $sounds
  native !NativeCreateImageCheckButton @checkArgs $check
  mov $check @attach
  native !NativeAttachControl @attach $result
  mov $check @valueArgs
loop:
  native !NativeUpdateControls @none $result
  native !NativeGetCheckButtonValue @valueArgs $value
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 1
three:      word 3
load0:      word 0 @sound0
load1:      word 1 @sound1
load2:      word 2 @sound2
sound0:     string "SE0.OGG"
sound1:     string "SE1.OGG"
sound2:     string "SE2.OGG"
buttonArgs: word 20 20 80 30 65535
soundArgs:  word 0 0 1 2
checkArgs:  word 320 20 @checkName 1 65535
checkName:  string "CHECK.BMP"
attach:     word 0 -1
valueArgs:  word 0
none:       word 0
)";

// A 24-bit strip of `cells` cells of 40 x 30.
std::vector<uint8_t> CellStrip(int32_t cells) {
  tools::BmpFile file;
  file.width = 40 * cells;
  file.height = 30;
  file.bitCount = 24;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < file.width; ++x) file.data.insert(file.data.end(), {0x40, 0x80, 0xC0});
  return tools::WriteBmpFile(file);
}

TEST_F(WidgetNativesProgramTest, AButtonPlaysItsOwnSoundsAndACheckBoxKeepsItsValue) {
  constexpr uint32_t kRate = 22050;
  for (const char* name : {"SE0.OGG", "SE1.OGG", "SE2.OGG"})
    Write(name, testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate * 2, 440, 8000)));
  Write("CHECK.BMP", CellStrip(6));
  testing::ProgramObjects program;
  GameApplication app;
  // The frame each channel was first heard, and the check box's values.
  int32_t firstHeard[3] = {0, 0, 0};
  int32_t frame = 0;
  std::vector<int32_t> values;
  const std::string input =
      "10 move 60 35\n"     // onto the button: its hover sound
      "30 click 60 35\n"    // its activate sound
      "50 move 300 200\n"   // off it: its leave sound
      "70 move 340 35\n"
      "72 click 340 35\n"   // the check box on
      "90 move 300 200\n"
      "100 move 340 35\n"
      "102 click 340 35\n"  // and off
      "120 quit\n";
  Play(app, kControlSounds, input, [&] {
    ++frame;
    if (SoundManager* sounds = GetSoundManager()) {
      for (int32_t i = 0; i < 3; ++i)
        if (firstHeard[i] == 0 && sounds->IsChannelPlaying(i)) firstHeard[i] = frame;
    }
    const std::vector<int32_t> v = Variables(app);
    if (v.size() == 9 && v[4] != -7 && (values.empty() || values.back() != v[4])) values.push_back(v[4]);
  });
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(v[5], 0) << "the channels loaded";
  EXPECT_EQ(v[6], 0);
  EXPECT_EQ(v[7], 0);
  EXPECT_EQ(v[8], 0) << "native 723 took the codes";
  EXPECT_GE(firstHeard[1], 10) << "hover";
  EXPECT_LT(firstHeard[1], 30);
  EXPECT_GE(firstHeard[0], 30) << "activate";
  EXPECT_LT(firstHeard[0], 50);
  EXPECT_GE(firstHeard[2], 50) << "leave";
  EXPECT_LT(firstHeard[2], 70);
  EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 0}));
}

// MAIN makes a text entry at (40, 40), 200 wide, in the control host with
// the main window's typing hooked; the controls take their input every
// frame. Nothing gives the entry the focus but the pointer.
constexpr const char* kEntryUnderThePointer = R"(
vars
  int font = 0
  int canvas = 0
  int entry = 0
  int result = 0
scene MAIN
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  mov $font @entryArgs+8
  native !NativeCreateTextEntry @entryArgs $entry
  mov $entry @attachArgs
  native !NativeAttachControl @attachArgs $result
  native !NativeSetTextInputHook @one $result
loop:
  native !NativeUpdateControls @none $result
  yield
  jmp @loop
data
fontArgs:   word @face 16
face:       string ""
canvasArgs: word 640 480 32 1
entryArgs:  word 40 40 0 200 65535
attachArgs: word 0 -1
one:        word 1
none:       word 0
)";

// The pointer over the entry takes the text cursor and gives the entry the
// focus; typing hides the pointer until it moves over the box again.
TEST_F(WidgetNativesProgramTest, ThePointerOverAnEntryFocusesItAndTypingHidesThePointer) {
  struct Seen {
    int32_t cursorKind = -1;
    uint32_t cursorState = 99;
    bool focused = false;
  };
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<Seen> frames;
  Play(app, kEntryUnderThePointer, "4 move 300 300\n10 move 100 50\n16 text ab\n24 move 104 51\n30 quit\n", [&] {
    Seen seen;
    GameControlHost& host = program.objects.ControlHost();
    seen.cursorKind = host.GetCursorKind();
    if (app.input && app.input->Mouse()) seen.cursorState = app.input->Mouse()->CursorState();
    seen.focused = host.GetFocused() != nullptr;
    frames.resize(app.framesRun + 1);
    frames[app.framesRun] = seen;
  });
  ASSERT_GE(frames.size(), 29u);
  EXPECT_FALSE(frames[9].focused);
  EXPECT_EQ(frames[9].cursorKind, 0);
  EXPECT_TRUE(frames[14].focused) << "the pointer gave the entry the focus";
  EXPECT_EQ(frames[14].cursorKind, 4) << "the text cursor over a horizontal entry";
  EXPECT_EQ(frames[14].cursorState, 1u);
  EXPECT_EQ(frames[22].cursorState, 0u) << "typing hid the pointer";
  EXPECT_EQ(frames[28].cursorState, 1u) << "moving over the box shows it again";
}

// MAIN makes a text list of two lines at (20, 100), lines 200 x 24 spaced
// 4 and centred on the list's y (line 0 spans y 74..97), tag 6, in the
// control host; every frame the controls take their input and what they
// report (native 704) is kept in $event.
constexpr const char* kListUnderARestingPointer = R"(
vars
  int font = 0
  int canvas = 0
  int list = 0
  int result = 0
  int event = -1
  int frames = 0
  int early = 0
scene MAIN
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
wait:
  inc $frames
  mov $frames @isEarly.1
isEarly:
  lt 0 5 $early
  mov $early @stay.1
stay:
  bz 0 @make
  yield
  jmp @wait
make:
  mov $font @listArgs+20
  native !NativeCreateTextList @listArgs $list
  mov $list @tag
  native !NativeSetControlTag @tag $result
  mov $list @line1
  native !NativeAddTextListLine @line1 $result
  mov $list @line2
  native !NativeAddTextListLine @line2 $result
  mov $list @attachArgs
  native !NativeAttachControl @attachArgs $result
loop:
  native !NativeUpdateControls @none $result
  native !NativeTakeControlEvent @none $event
  yield
  jmp @loop
data
fontArgs:   word @face 16
face:       string ""
canvasArgs: word 640 480 32 1
listArgs:   word 20 100 200 24 4 0 0
line1:      word 0 @first 0 -1
line2:      word 0 @second 1 -1
first:      string "first"
second:     string "second"
tag:        word 0 6
attachArgs: word 0 -1
none:       word 0
)";

// The choices appear under a pointer at rest: a click there chooses
// nothing, nor after a move of 3 pixels or less; once the pointer has
// moved further, a click chooses the line under it.
TEST_F(WidgetNativesProgramTest, ChoicesAppearingUnderARestingPointerWaitForItToMove) {
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<std::pair<uint32_t, int32_t>> reports;  // frame, what the list reported
  Play(app, kListUnderARestingPointer,
       "1 move 60 86\n10 click 60 86\n20 move 63 88\n24 click 63 88\n34 move 64 86\n38 click 64 86\n50 quit\n", [&] {
         const std::vector<int32_t> v = Variables(app);
         if (v.size() == 7 && v[4] != -1) reports.emplace_back(app.framesRun, v[4]);
       });
  ASSERT_FALSE(reports.empty()) << "the list never reported";
  EXPECT_EQ(reports.front().second, 6) << "the first line";
  EXPECT_GE(reports.front().first, 38u) << "chosen only after the pointer moved away from where it rested";
}

// MAIN shows the blue picture through a sprite at the screen's top-left,
// gives the message text the page "abc" (465), sets it to draw into the
// picture from (8, 8) with an outline font (467), and reveals the page a
// piece at a time (470), one call a frame from the fifth frame, reading
// the typewriter's cursor (474) after each call.
constexpr const char* kRevealsAPage = R"(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int font = 0
  int setup = -7
  int frames = 0
  int early = 0
  int calls = 0
  int reached = -7
  int x = -7
  int y = -7
  str record size 64
  int at = &record
library
appendDigit:
  mov $reached @toChar.1
toChar:
  add 0 48 $reached
  mov $reached @put.1
put:
  setind 0 $at
  inc $at
  ret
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
  native !NativeAdvanceText @zero $reached
  native !NativeGetTextCursor @cursorArgs $result
  call lib:appendDigit
  inc $calls
  mov $calls @more.1
more:
  lt 0 4 $early
  mov $early @again.1
again:
  bz 0 @done
  yield
  jmp @reveal
done:
  yield
  jmp @done
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 64 32 2
blue:        word 0 0 0 64 64 0 0 255
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
fontArgs:    word @noFace 16
noFace:      string ""
pageArgs:    word @page
page:        string "abc"
setupArgs:   word 0 0 8 8 0 1 0 0
zero:        word 0
cursorArgs:  word $x $y
)";

// Each call draws the next character and answers 0; the fourth reaches
// the page's end (5) and puts the cursor back at the start. The screen
// shows the characters drawn.
TEST_F(WidgetNativesProgramTest, TheMessageTextRevealsAPageACharacterAtATime) {
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<int32_t> cursorX;  // after each call, as the frames see it
  Play(app, kRevealsAPage, "4 snapshot empty\n12 snapshot page\n14 quit\n", [&] {
    const std::vector<int32_t> v = Variables(app);
    if (v.size() == 14 && v[8] > int32_t(cursorX.size())) cursorX.push_back(v[10]);
  });
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 14u);
  EXPECT_EQ(v[5], 0) << "native 467 set the drawing up";
  EXPECT_EQ(Text(app, 12), "0005");
  ASSERT_EQ(cursorX.size(), 4u);
  EXPECT_GT(cursorX[0], 8);
  EXPECT_GT(cursorX[1], cursorX[0]);
  EXPECT_GT(cursorX[2], cursorX[1]);
  EXPECT_EQ(cursorX[3], 8) << "the end puts the cursor back";
  EXPECT_EQ(v[11], 8);
  // The white text over the blue in the first line, nothing before.
  auto whiteIn = [&](const std::string& shot) {
    tools::PngPicture picture;
    std::string error;
    EXPECT_TRUE(tools::ReadPng((folder_ / (shot + ".png")).string(), &picture, &error)) << error;
    int white = 0;
    for (uint32_t y = 8; y < 26 && y < picture.height; ++y)
      for (uint32_t x = 8; x < 40 && x < picture.width; ++x) {
        const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
        // Lighter than the blue: the white text's coverage.
        white += p[2] > 0x40 && p[1] > 0x40 ? 1 : 0;
      }
    return white;
  };
  EXPECT_EQ(whiteIn("empty"), 0);
  EXPECT_GT(whiteIn("page"), 5);
}

// MAIN shows a 64 x 32 blue picture through a sprite at (100, 100) and
// starts a rotate action (447) to a quarter turn (128 of 512) at scale 1.0
// over a second with the defaults; each frame it reads the sprite's bounds.
constexpr const char* kTurnsASprite = R"sas(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int sprite = 0
  int action = 0
  int left = -7
  int top = -7
  int right = -7
  int bottom = -7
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
  mov $sprite @moveArgs
  native !NativeMoveDrawable @moveArgs $result
  mov $sprite @turnArgs
  native !NativeStartSpriteRotate @turnArgs $action
loop:
  mov $sprite @boundsArgs
  native !NativeGetDrawableBounds @boundsArgs $result
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 32 32 2
blue:        word 0 0 0 64 32 0 0 255
spriteArgs:  word 0 65535 0 0 0 0 0
addArgs:     word 0 0 100 0 0
moveArgs:    word 0 100 100
turnArgs:    word 0 1000 @keys 0 0 65535
keys:        string "(128,1.0,255)"
boundsArgs:  word 0 $left $top $right $bottom
)sas";

// The picture ends standing on its end about its centre (132, 116).
TEST_F(WidgetNativesProgramTest, ARotateActionTurnsASpriteAboutItsCentreOnTheScreen) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kTurnsASprite, "3 snapshot before\n90 snapshot after\n92 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_NE(v[4], 0) << "the action started";
  EXPECT_NEAR(v[7] - v[5], 32, 1) << "as wide as the picture was high";
  EXPECT_NEAR(v[8] - v[6], 64, 1);
  EXPECT_NEAR((v[5] + v[7]) / 2, 132, 1) << "about the centre";
  EXPECT_NEAR((v[6] + v[8]) / 2, 116, 1);
  EXPECT_EQ(Shown("before", 132, 90), 0u);
  EXPECT_EQ(Shown("before", 104, 116), 0x0000FFu);
  EXPECT_EQ(Shown("after", 132, 90), 0x0000FFu) << "the turned picture reaches above where it was";
  EXPECT_EQ(Shown("after", 104, 116), 0u) << "and no longer reaches its old left end";
}

// MAIN puts a text button (tag 1) at (20, 20) in the control host; on its
// 20th frame it puts the host's controls aside (718), on its 40th it brings
// them back (719) and asks once more with nothing left aside. Every frame
// the controls take their input and what they report (704) is kept.
constexpr const char* kPutsControlsAside = R"(
vars
  int canvas = 0
  int result = 0
  int button = 0
  int event = -1
  int frames = 0
  int flag = 0
  int pushed = -7
  int popped = -7
  int poppedAgain = -7
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeCreateTextButton @buttonArgs $button
  mov $button @tag
  native !NativeSetControlTag @tag $result
  mov $button @attach
  native !NativeAttachControl @attach $result
loop:
  inc $frames
  mov $frames @isPush.1
isPush:
  eq 0 20 $flag
  mov $flag @push.1
push:
  bz 0 @checkPop
  native !NativePushControls @none $pushed
checkPop:
  mov $frames @isPop.1
isPop:
  eq 0 40 $flag
  mov $flag @pop.1
pop:
  bz 0 @update
  native !NativePopControls @none $popped
  native !NativePopControls @none $poppedAgain
update:
  native !NativeUpdateControls @none $result
  native !NativeTakeControlEvent @none $event
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 1
buttonArgs: word 20 20 80 30 65535
tag:        word 0 1
attach:     word 0 -1
none:       word 0
)";

// A click on the button reports it; while its list is put aside the same
// click reaches nothing; once the list is back it reports it again.
TEST_F(WidgetNativesProgramTest, ControlsPutAsideTakeNoClicksUntilTheyComeBack) {
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<uint32_t> reportFrames;
  Play(app, kPutsControlsAside,
       "8 move 60 35\n10 click 60 35\n28 move 62 36\n30 click 62 36\n48 move 60 35\n50 click 60 35\n60 quit\n", [&] {
         const std::vector<int32_t> v = Variables(app);
         if (v.size() == 9 && v[3] == 1) reportFrames.push_back(app.framesRun);
       });
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(v[6], 0) << "718 put the list aside";
  EXPECT_EQ(v[7], 0) << "719 brought it back";
  EXPECT_EQ(v[8], 1) << "nothing left aside";
  ASSERT_EQ(reportFrames.size(), 2u);
  EXPECT_LT(reportFrames[0], 20u);
  EXPECT_GT(reportFrames[1], 50u);
}

}  // namespace
}  // namespace orrivel
