// The control natives that make controls, move the focus and set the
// factory's creation defaults, seen in the running game: a text button made
// with its option marker shows the factory's default face colour until a
// script sets a new pair, controls made under a group value go with that
// group, the overlay flag answers what it was, the focus goes where the
// script puts it, and a drawn scroll bar made with the marker is the bar of
// the fixed defaults: 16 pixels wide in the default colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InputLinesGame.h"
#include "elg/PngFile.h"
#include "scene/ControlFactory.h"

namespace orrivel {
namespace {

// MAIN makes, on a black screen canvas that the controls draw on:
//   first   (682, marker) a 48 x 24 text button at (40, 40);
//   pairSet (739) the default pair 0x00336699, 0x40FF0000;
//   second  (682, marker) the same button at (120, 40);
//   grouped (682, marker) at (200, 40) made under the group value 7 (710,
//           set back to 0 after), then the group deleted (711);
//   flagWas (709 with 1) the overlay flag before, flagNow (709 with 0) the
//           flag that 1 set;
//   focusEmpty (705) focus asked of the empty host;
//   the three buttons put into the host (713), then
//   focusSet (705 first), focused (706), focusStranger (705 of a button
//   not in the host), focusKept (706), focusCleared (705 with 0),
//   unfocused (706), captured (707);
//   two vertical drawn scroll bars laid out on 200 pixels (692): one made
//   with the marker at (300, 40), one with the defaults written out at
//   (340, 40);
//   then, on its second frame, the factory's other defaults (742 to 745).
constexpr const char* kControls = R"(
vars
  int first = -9
  int pairSet = -9
  int second = -9
  int grouped = -9
  int groupDeleted = -9
  int flagWas = -9
  int flagNow = -9
  int focusEmpty = -9
  int focusSet = -9
  int focused = -9
  int stranger = -9
  int focusStranger = -9
  int focusKept = -9
  int focusCleared = -9
  int unfocused = -9
  int captured = -9
  int markedBar = -9
  int writtenBar = -9
  int canvas = 0
  int result = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeCreateTextButton @firstArgs $first
  native !NativeSetControlDefaults1 @pair $pairSet
  native !NativeCreateTextButton @secondArgs $second
  native !NativeSetControlDefaultValue @group7 $result
  native !NativeCreateTextButton @groupedArgs $grouped
  native !NativeSetControlDefaultValue @group0 $result
  native !NativeDeleteControlGroup @deleteGroup7 $groupDeleted
  native !NativeSetControlDefaultFlag @one $flagWas
  native !NativeSetControlDefaultFlag @zero $flagNow
  mov $first @focusFirst
  native !NativeSetControlFocus @focusFirst $focusEmpty
  mov $first @attach
  native !NativeAttachControl @attach $result
  mov $second @attach
  native !NativeAttachControl @attach $result
  native !NativeCreateTextButton @strangerArgs $stranger
  native !NativeSetControlFocus @focusFirst $focusSet
  native !NativeGetFocusedControl @none $focused
  mov $stranger @focusStrangerArgs
  native !NativeSetControlFocus @focusStrangerArgs $focusStranger
  native !NativeGetFocusedControl @none $focusKept
  native !NativeSetControlFocus @zero $focusCleared
  native !NativeGetFocusedControl @none $unfocused
  native !NativeGetCapturedControl @none $captured
  native !NativeCreateDrawnScrollBar @markedArgs $markedBar
  mov $markedBar @track
  native !NativeSetScrollBarTrack @track $result
  mov $markedBar @attach
  native !NativeAttachControl @attach $result
  native !NativeCreateDrawnScrollBar @writtenArgs $writtenBar
  mov $writtenBar @track
  native !NativeSetScrollBarTrack @track $result
  mov $writtenBar @attach
  native !NativeAttachControl @attach $result
  yield
  native !NativeSetControlDefaults2 @entryColours $result
  native !NativeSetControlDefaults3 @entryLook $result
  native !NativeSetControlDefaults4 @scrollKeys $result
  native !NativeSetControlDefaults5 @panelColours $result
loop:
  native !NativeUpdateControls @none $result
  yield
  jmp @loop
data
entryColours: word 0x11223344 0x55667788 1
entryLook:    word 20 0x00ABCDEF 0x00123456
scrollKeys:   word 2 24
panelColours: word 0x01020304 0x05060708 0x090A0B0C 0
canvasArgs:   word 640 480 32 1
firstArgs:    word 40 40 48 24 65535
secondArgs:   word 120 40 48 24 65535
groupedArgs:  word 200 40 48 24 65535
strangerArgs: word 40 100 48 24 65535
pair:         word 0x00336699 0x40FF0000
group7:       word 7
group0:       word 0
deleteGroup7: word 7 0
one:          word 1
zero:         word 0
focusFirst:   word 0
focusStrangerArgs: word 0
attach:       word 0 -1
track:        word 0 200 1000 100 0 0 0
markedArgs:   word 300 40 1 65535
writtenArgs:  word 340 40 1 16 0x00D4D0C8 0x00E2DFDA 0x400080FF 0x4000FF80 0 0
none:         word 0
)";

class ControlHostNativesProgramTest : public testing::InputLinesGameTest {};

TEST_F(ControlHostNativesProgramTest, CreationDefaultsFocusAndTheScrollBarsMarker) {
  testing::ProgramObjects program;
  GameApplication app;
  // The factory's creation defaults before MAIN's first step and after its
  // second: the overlay flag, the group value, the button pair, the text
  // entry's colours and look, the scroll keys, the panel colours and state.
  using Defaults = std::vector<uint32_t>;
  const auto defaults = [&program] {
    const ControlFactory& f = program.objects.Controls();
    return Defaults{f.useOverlay, uint32_t(f.currentGroup), f.buttonFace, f.buttonHighlight, f.textEntryTextColour,
                    f.textEntryFillColour, f.textEntryImeOnFocus, uint32_t(f.textEntrySize),
                    uint32_t(f.textEntryCompositionColour), uint32_t(f.textEntryCompositionBackColour),
                    f.scrollClickMode, f.scrollKeyStep, f.panelBackColour, f.panelHoverColour, f.panelSelectColour,
                    f.panelDefaultState};
  };
  Defaults atStart, set;
  // The pointer rests far from every control.
  PlayLines(app, kControls, "1 move 600 400\n4 snapshot controls\n5 quit\n", [&](uint32_t frame) {
    if (frame == 1) atStart = defaults();
    if (frame == 3) set = defaults();
  });
  // The text entry's look and the scroll keys have no fixed start.
  ASSERT_EQ(atStart.size(), 16u);
  atStart.erase(atStart.begin() + 7, atStart.begin() + 12);
  EXPECT_EQ(atStart, (Defaults{0, 0, 0x00D4D0C8, 0x400080FF, 0x000000FF, 0xC0C0DCC0, 0, 0xC0C0DCC0, 0xFFFF9CBF,
                               0xC00B2BD7, 1}));
  EXPECT_EQ(set, (Defaults{0, 0, 0x00336699, 0x40FF0000, 0x11223344, 0x55667788, 1, 20, 0x00ABCDEF, 0x00123456, 2,
                           24, 0x01020304, 0x05060708, 0x090A0B0C, 0}));

  const std::vector<int32_t> v = Variables(app);
  ASSERT_GE(v.size(), 18u);
  const auto at = [&v](size_t i) { return v[i]; };
  EXPECT_GT(at(0), 0) << "first button";
  EXPECT_EQ(at(1), 0) << "739";
  EXPECT_GT(at(2), 0) << "second button";
  EXPECT_GT(at(3), 0) << "grouped button";
  EXPECT_EQ(at(4), 0) << "711";
  EXPECT_EQ(at(5), 0) << "the overlay flag starts clear";
  EXPECT_EQ(at(6), 1) << "the flag the script set";
  EXPECT_EQ(at(7), 1) << "focus in the empty host";
  EXPECT_EQ(at(8), 0) << "focus on the first button";
  EXPECT_EQ(at(9), at(0)) << "the focused control";
  EXPECT_GT(at(10), 0) << "the button left out of the host";
  EXPECT_EQ(at(11), 2) << "focus on a control not in the host";
  EXPECT_EQ(at(12), at(0)) << "the focus stays";
  EXPECT_EQ(at(13), 0) << "focus taken away";
  EXPECT_EQ(at(14), 0) << "nothing focused";
  EXPECT_EQ(at(15), 0) << "nothing captured";
  EXPECT_GT(at(16), 0) << "the bar made with the marker";
  EXPECT_GT(at(17), 0) << "the bar made with the defaults written out";

  tools::PngPicture shot;
  std::string error;
  ASSERT_TRUE(tools::ReadPng((folder_ / "controls.png").string(), &shot, &error)) << error;
  const auto pixel = [&shot](int32_t x, int32_t y) {
    const size_t i = (size_t(y) * shot.width + size_t(x)) * 4;
    return uint32_t(shot.pixels[i + 2]) << 16 | uint32_t(shot.pixels[i + 1]) << 8 | shot.pixels[i];
  };
  // The first button's face in the factory's first default colour, the
  // second's in the colour of the pair the script set; the grouped one is
  // gone with its group.
  EXPECT_EQ(pixel(64, 52), 0xD4D0C8u);
  EXPECT_EQ(pixel(144, 52), 0x336699u);
  EXPECT_EQ(pixel(224, 52), 0x000000u);
  // The marked bar is the bar of the written-out defaults, pixel for pixel,
  // and 16 pixels wide.
  int differing = 0;
  for (int32_t y = 40; y < 240; ++y)
    for (int32_t x = 0; x < 20; ++x) differing += pixel(300 + x, y) != pixel(340 + x, y) ? 1 : 0;
  EXPECT_EQ(differing, 0);
  for (int32_t y = 40; y < 240; y += 20) {
    EXPECT_NE(pixel(315, y), 0u) << y;
    EXPECT_EQ(pixel(316, y), 0u) << y;
    EXPECT_EQ(pixel(299, y), 0u) << y;
  }
}

}  // namespace
}  // namespace orrivel
