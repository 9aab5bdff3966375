// Controls, sprites and canvases a script builds with its natives, in the
// running game, with the player's pointer: a text list dragged by its
// frame, a group of radio buttons, sprites turned about their anchors and
// panned over their pictures, a canvas background stretched and turned,
// sprite actions paused, resumed and repeated, and the answers the natives
// give at their edges. The probe scripts keep what the natives answered in
// their variables; the test reads them and the screen the player sees.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "RunningGame.h"
#include "ScrollBarProbe.h"
#include "SnapshotGolden.h"
#include "elg/BmpWriter.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"
#include "layout/LayoutWriter.h"
#include "natives/GameControlHost.h"
#include "natives/ProcessObjects.h"
#include "script/ScriptAddressSpace.h"
#include "platform/Backend.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

class ControlNativesProgramTest : public RunningGameTest {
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
  // The pointer's own event, as the window system brings it to the main
  // window (the road the input file's clicks take), for a press the input
  // file cannot hold over several frames.
  static void Pointer(GameApplication& app, platform::SyntheticInput::Kind kind, int32_t x, int32_t y) {
    platform::SyntheticInput input;
    input.kind = kind;
    input.x = x;
    input.y = y;
    platform::CurrentBackend().InjectInput(app.mainWindow.GetHandle(), input);
  }
  // The frame the window shows now, as the input file's snapshot writes it.
  void Snap(GameApplication& app, const std::string& name) {
    EXPECT_TRUE(platform::CurrentBackend().ScreenPresenter().WriteSnapshot(app.mainWindow.GetHandle(),
                                                                           (folder_ / (name + ".png")).string()));
  }
  // Snapshots named "stageN" of each stage the script reaches (variable
  // `stage` holds N, from 1), taken 4 frames after it got there.
  std::function<void()> SnapEachStage(GameApplication& app, size_t stage) {
    return [this, &app, stage, seen = int32_t(0), since = uint32_t(0), shot = false]() mutable {
      const std::vector<int32_t> v = Variables(app);
      if (v.size() <= stage) return;
      if (v[stage] != seen) {
        seen = v[stage];
        since = app.framesRun;
        shot = false;
      }
      if (seen > 0 && !shot && app.framesRun >= since + 4) {
        Snap(app, "stage" + std::to_string(seen));
        shot = true;
      }
    };
  }
};

// A top-down 32-bit bitmap of `width` x `height` whose pixel (x, y) is
// colour(x, y) as 0xAARRGGBB.
std::vector<uint8_t> Bitmap32(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colour) {
  tools::BmpFile file;
  file.width = width;
  file.height = -height;
  file.bitCount = 32;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      file.data.insert(file.data.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
    }
  return tools::WriteBmpFile(file);
}

// ---- a text list dragged by its frame ------------------------------------------------------------

// MAIN makes a text list of one line at (100, 100) whose line picture is
// FRAME.BMP (one cell of 120 x 40: an opaque red border of 8 pixels round
// an opaque dark blue middle), with margins of 8 on every side, so the
// border is the list's frame; the frame starts a drag from alpha 128
// (native 783). It registers the list as the message window (786) and
// links the list to the window's choice memory (787); then it registers a
// text button instead, which unregisters the list, and links again. Every
// frame the controls take their input.
constexpr const char* kDraggableList = R"sas(
vars
  int font = 0
  int canvas = 0
  int list = 0
  int result = 0
  int framed = -7
  int margins = -7
  int draggable = -7
  int registered = -7
  int linked = -7
  int button = 0
  int unregistered = -7
  int linkedAfter = -7
scene MAIN
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  mov $font @listArgs+20
  native !NativeCreateTextList @listArgs $list
  mov $list @frameArgs
  native !NativeSetTextListStyle @frameArgs $framed
  mov $list @marginArgs
  native !NativeSetWindowMargins @marginArgs $margins
  mov $list @dragArgs
  native !NativeSetTextListValues @dragArgs $draggable
  mov $list @line
  native !NativeAddTextListLine @line $result
  mov $list @attachArgs
  native !NativeAttachControl @attachArgs $result
  mov $list @registerArgs
  native !NativeRegisterMessageWindow @registerArgs $registered
  mov $list @linkArgs
  native !NativeLinkTextList @linkArgs $linked
  native !NativeCreateTextButton @buttonArgs $button
  mov $button @registerArgs
  native !NativeRegisterMessageWindow @registerArgs $unregistered
  native !NativeLinkTextList @linkArgs $linkedAfter
loop:
  native !NativeUpdateControls @none $result
  yield
  jmp @loop
data
fontArgs:     word @face 16
face:         string ""
canvasArgs:   word 640 480 32 1
listArgs:     word 100 100 120 40 0 0 0
frameArgs:    word 0 1 0 0 @frame 0 0 0 0 0 0 0 0
frame:        string "FRAME.BMP"
marginArgs:   word 0 8 8 8 8 0 0 0 0
dragArgs:     word 0 128 0
line:         word 0 @text 0 -1
text:         string "line"
attachArgs:   word 0 -1
registerArgs: word 0
linkArgs:     word 0
buttonArgs:   word 400 400 80 30 65535
none:         word 0
)sas";

constexpr uint32_t kFrameRed = 0xFF0000u;

// The frame as the screen shows it: red over the black canvas.
bool Reddish(uint32_t rgb) { return (rgb >> 16) >= 0x60 && ((rgb >> 8) & 0xFF) < 0x20 && (rgb & 0xFF) < 0x20; }

// Where the list's frame shows on the screen: the top-left red pixel of
// a snapshot ((-1, -1) when none).
struct Place {
  int32_t x = -1, y = -1;
};

TEST_F(ControlNativesProgramTest, ThePlayerDragsATextListByItsFrame) {
  Write("FRAME.BMP", Bitmap32(120, 40, [](int32_t x, int32_t y) {
          const bool border = x < 8 || y < 8 || x >= 112 || y >= 32;
          return border ? 0xFF000000u | kFrameRed : 0xFF000040u;
        }));
  testing::ProgramObjects program;
  GameApplication app;
  // The list's top-left on the screen, as the first snapshot shows it; the
  // test presses on its left frame, 3 pixels in and halfway down, and
  // drags by (60, 30) in three steps while holding the button; then it
  // presses on the line's middle and moves by (30, 20).
  Place at;
  auto findFrame = [&](const char* shot) {
    Place found;
    tools::PngPicture picture;
    std::string error;
    if (!tools::ReadPng((folder_ / (std::string(shot) + ".png")).string(), &picture, &error)) return found;
    for (uint32_t y = 0; y < picture.height && found.x < 0; ++y)
      for (uint32_t x = 0; x < picture.width; ++x) {
        const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
        if (Reddish(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])) {
          found = {int32_t(x), int32_t(y)};
          break;
        }
      }
    return found;
  };
  using Kind = platform::SyntheticInput::Kind;
  int32_t cursorOnFrame = -1;
  Play(app, kDraggableList, "6 snapshot before\n40 snapshot dropped\n60 snapshot after\n62 quit\n", [&] {
    const uint32_t frame = app.framesRun;
    if (frame == 8) at = findFrame("before");
    if (at.x < 0) return;
    const int32_t x = at.x + 3, y = at.y + 20;
    if (frame == 13) cursorOnFrame = program.objects.ControlHost().GetCursorKind();
    if (frame == 10) Pointer(app, Kind::Move, x, y);
    if (frame == 14) Pointer(app, Kind::ButtonDown, x, y);
    if (frame == 18) Pointer(app, Kind::Move, x + 20, y + 10);
    if (frame == 22) Pointer(app, Kind::Move, x + 40, y + 20);
    if (frame == 26) Pointer(app, Kind::Move, x + 60, y + 30);
    if (frame == 30) Pointer(app, Kind::ButtonUp, x + 60, y + 30);
    // Moves after the release leave the list where it was dropped.
    if (frame == 34) Pointer(app, Kind::Move, x + 90, y + 60);
    // A press on the line itself, inside the margins, drags nothing.
    if (frame == 42) Pointer(app, Kind::Move, x + 117, y + 30);
    if (frame == 44) Pointer(app, Kind::ButtonDown, x + 117, y + 30);
    if (frame == 48) Pointer(app, Kind::Move, x + 147, y + 50);
    if (frame == 52) Pointer(app, Kind::ButtonUp, x + 147, y + 50);
  });
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[4], 0) << "the frame picture taken";
  EXPECT_EQ(v[5], 1);
  EXPECT_EQ(v[6], 1) << "native 783 took the drag alpha";
  EXPECT_EQ(v[7], 0) << "a text list is registered as the message window";
  EXPECT_EQ(v[8], 0) << "linked to the window's choices";
  EXPECT_EQ(v[10], 1) << "a button is refused";
  EXPECT_EQ(v[11], 1) << "and the list it replaced is no longer the window";
  ASSERT_GE(at.x, 0) << "the list's frame was not on the screen";
  EXPECT_EQ(cursorOnFrame, 3) << "the drag cursor over the frame";
  const Place dropped = findFrame("dropped");
  EXPECT_EQ(dropped.x, at.x + 60);
  EXPECT_EQ(dropped.y, at.y + 30);
  const Place after = findFrame("after");
  EXPECT_EQ(after.x, at.x + 60) << "the list followed the pointer while the button was held, and only then";
  EXPECT_EQ(after.y, at.y + 30);
  EXPECT_EQ(Shown("after", at.x + 2, at.y + 2), 0u) << "its old place is bare";
  EXPECT_TRUE(Reddish(Shown("after", after.x + 2, after.y + 20))) << std::hex << Shown("after", after.x + 2, after.y + 20);
  const uint32_t middle = Shown("after", after.x + 60, after.y + 20);
  EXPECT_TRUE(middle != 0 && middle <= 0x40) << "the middle came with the frame: " << std::hex << middle;
}


// The same list whose frame starts a drag from alpha 200 (native 783). The
// frame picture is opaque: the screen shows it as drawn, at full strength,
// and the player drags the list by it. Both pictures are checked against
// reviewed ones: the list at (100, 80), then 40 pixels right and 20 down.
TEST_F(ControlNativesProgramTest, AnOpaqueListFrameShowsAsDrawnAndDragsFromAlpha200) {
  Write("FRAME.BMP", Bitmap32(120, 40, [](int32_t x, int32_t y) {
          const bool border = x < 8 || y < 8 || x >= 112 || y >= 32;
          return border ? 0xFF000000u | kFrameRed : 0xFF000040u;
        }));
  std::string script = kDraggableList;
  const std::string drag = "dragArgs:     word 0 128 0";
  script.replace(script.find(drag), drag.size(), "dragArgs:     word 0 200 0");
  testing::ProgramObjects program;
  GameApplication app;
  using Kind = platform::SyntheticInput::Kind;
  // On the left frame, 3 pixels in and halfway down.
  constexpr int32_t x = 103, y = 100;
  Play(app, script.c_str(), "6 snapshot before\n36 snapshot dropped\n38 quit\n", [&] {
    const uint32_t frame = app.framesRun;
    if (frame == 10) Pointer(app, Kind::Move, x, y);
    if (frame == 14) Pointer(app, Kind::ButtonDown, x, y);
    if (frame == 18) Pointer(app, Kind::Move, x + 20, y + 10);
    if (frame == 22) Pointer(app, Kind::Move, x + 40, y + 20);
    if (frame == 26) Pointer(app, Kind::ButtonUp, x + 40, y + 20);
  });
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[6], 1) << "native 783 took the drag alpha";
  EXPECT_EQ(Shown("before", 102, 82), kFrameRed) << "the frame at full strength";
  EXPECT_EQ(Shown("dropped", 142, 102), kFrameRed) << "the list followed the pointer";
  EXPECT_EQ(Shown("dropped", 102, 82), 0u) << "its old place is bare";
  test::ExpectSnapshotPart(folder_ / "before.png", {96, 76, 264, 144}, "text_list_opaque_frame");
  test::ExpectSnapshotPart(folder_ / "dropped.png", {96, 76, 264, 144}, "text_list_opaque_frame_dragged");
}

// ---- a group of radio buttons --------------------------------------------------------------------

// MAIN makes three style-2 radio buttons of RADIO.BMP (four cells of
// 40 x 30) at (20, 20), (120, 20) and (220, 20): the first leads the group,
// the other two join it (cell 5 of native 685 names the leader). Every frame
// the controls take their input and the three values (741) are read. It
// also asks a check button for a scroll bar's range (746) and registers it
// as the message window (786).
constexpr const char* kRadioGroup = R"sas(
vars
  int canvas = 0
  int result = 0
  int leader = 0
  int first = 0
  int second = 0
  int leaderValue = -7
  int firstValue = -7
  int secondValue = -7
  int ranged = -7
  int maximum = -7
  int thumb = -7
  int registered = -7
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeCreateImageCheckButton @leaderArgs $leader
  mov $leader @firstArgs+20
  mov $leader @secondArgs+20
  native !NativeCreateImageCheckButton @firstArgs $first
  native !NativeCreateImageCheckButton @secondArgs $second
  mov $leader @attach
  native !NativeAttachControl @attach $result
  mov $first @attach
  native !NativeAttachControl @attach $result
  mov $second @attach
  native !NativeAttachControl @attach $result
  mov $leader @rangeArgs
  native !NativeGetScrollBarRange @rangeArgs $ranged
  mov $leader @registerArgs
  native !NativeRegisterMessageWindow @registerArgs $registered
loop:
  native !NativeUpdateControls @none $result
  mov $leader @valueArgs
  native !NativeGetCheckButtonValue @valueArgs $leaderValue
  mov $first @valueArgs
  native !NativeGetCheckButtonValue @valueArgs $firstValue
  mov $second @valueArgs
  native !NativeGetCheckButtonValue @valueArgs $secondValue
  yield
  jmp @loop
data
canvasArgs:   word 640 480 32 1
leaderArgs:   word 20 20 @name 2 65535
firstArgs:    word 120 20 @name 2 0 0 2 -1 -1 0
secondArgs:   word 220 20 @name 2 0 0 2 -1 -1 0
name:         string "RADIO.BMP"
attach:       word 0 -1
rangeArgs:    word 0 $maximum $thumb
registerArgs: word 0
valueArgs:    word 0
none:         word 0
)sas";

// Cell i of the radio strip (off, hovered, pressed, on; no disabled
// cells) is all kCellColours[i].
constexpr uint32_t kCellColours[4] = {0x202020, 0x404040, 0x606060, 0x00C000};

// The player turns the second button on, then the third; a click on the
// third, now on, is no click at all; a click on the leader turns it on and
// the third off. Then Tab passes over the leader, the selected one, to the
// second button, and Enter turns that on. One button of the group is on at a time, and the screen
// shows the on cell (3) on that one and the off cell (0) on the others.
TEST_F(ControlNativesProgramTest, ARadioGroupKeepsOneButtonOnAsThePlayerClicks) {
  Write("RADIO.BMP", Bitmap32(160, 30, [](int32_t x, int32_t) { return 0xFF000000u | kCellColours[x / 40]; }));
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<std::vector<int32_t>> values;  // each change of the three values
  const std::string input =
      "6 snapshot start\n"
      "10 move 140 35\n12 click 140 35\n20 move 300 200\n24 snapshot first\n"
      "30 move 240 35\n32 click 240 35\n40 move 300 200\n44 snapshot second\n"
      "50 move 241 36\n52 click 241 36\n60 move 300 200\n"
      "70 move 40 35\n72 click 40 35\n80 move 300 200\n84 snapshot leader\n"
      "90 key Tab\n96 key Enter\n110 snapshot keys\n112 quit\n";
  Play(app, kRadioGroup, input, [&] {
    const std::vector<int32_t> v = Variables(app);
    if (v.size() != 12 || v[5] == -7) return;
    const std::vector<int32_t> now(v.begin() + 5, v.begin() + 8);
    if (values.empty() || values.back() != now) values.push_back(now);
  });
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(values, (std::vector<std::vector<int32_t>>{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(v[8], 0) << "a check button has no scroll range";
  EXPECT_EQ(v[9], 0) << "and 746 writes 0 to both places";
  EXPECT_EQ(v[10], 0);
  EXPECT_EQ(v[11], 1) << "a check button is no message window";
  struct Seen {
    const char* shot;
    uint32_t leader, first, second;
  };
  for (const Seen& seen : {Seen{"start", kCellColours[0], kCellColours[0], kCellColours[0]},
                           Seen{"first", kCellColours[0], kCellColours[3], kCellColours[0]},
                           Seen{"second", kCellColours[0], kCellColours[0], kCellColours[3]},
                           Seen{"leader", kCellColours[3], kCellColours[0], kCellColours[0]},
                           Seen{"keys", kCellColours[0], kCellColours[3], kCellColours[0]}}) {
    SCOPED_TRACE(seen.shot);
    EXPECT_EQ(Shown(seen.shot, 40, 35), seen.leader);
    EXPECT_EQ(Shown(seen.shot, 140, 35), seen.first);
    EXPECT_EQ(Shown(seen.shot, 240, 35), seen.second);
  }
}

// ---- sprites turned about their anchors and panned over their pictures --------------------------

// MAIN shows a 64 x 32 blue picture through two sprites at (100, 100) and
// (300, 100): the first anchored at its top-left corner (code 0), the
// second at (64, 32) by an explicit point (code 7); both then turn a quarter
// (455) and their bounds are read (441). A 64 x 32 picture, red on its left
// half and green on its right, shows its left half through three sprites of
// 32 x 32 at (100, 300), (300, 300) and (450, 300); the second pans its
// source by (32, 0), the third by (48, 0), past the picture's edge (452).
// The first sprite goes in with order -1 and the overlay flag set on a
// canvas without an overlay list (406); a sixth sprite is put in and taken
// out again before its state is asked (431); tags are swapped (437).
constexpr const char* kAnchorsAndOffsets = R"sas(
vars
  int canvas = 0
  int result = 0
  int blue = 0
  int halves = 0
  int turned0 = 0
  int turned7 = 0
  int plain = 0
  int panned = 0
  int beyond = 0
  int spare = 0
  int anchored0 = -7
  int anchored7 = -7
  int left0 = -7
  int top0 = -7
  int right0 = -7
  int bottom0 = -7
  int left7 = -7
  int top7 = -7
  int right7 = -7
  int bottom7 = -7
  int pan = -7
  int panBeyond = -7
  int addedWithoutOrder = -7
  int listed = -7
  int removed = -7
  int unlisted = -7
  int firstTag = -7
  int oldTag = -7
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @blueArgs $blue
  mov $blue @blueFill
  native !NativeFillRectRgb @blueFill $result
  native !NativeCreateSurface @blueArgs $halves
  mov $halves @redFill
  native !NativeFillRectRgb @redFill $result
  mov $halves @greenFill
  native !NativeFillRectRgb @greenFill $result
  mov $blue @wholeArgs
  native !NativeCreateImageSprite @wholeArgs $turned0
  native !NativeCreateImageSprite @wholeArgs $turned7
  mov $halves @halfArgs
  native !NativeCreateImageSprite @halfArgs $plain
  native !NativeCreateImageSprite @halfArgs $panned
  native !NativeCreateImageSprite @halfArgs $beyond
  native !NativeCreateImageSprite @halfArgs $spare
  mov $canvas @overlayArgs
  mov $turned0 @overlayArgs+4
  native !NativeAddToCanvas @overlayArgs $addedWithoutOrder
  mov $canvas @addArgs
  mov $turned7 @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $plain @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $panned @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $beyond @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $spare @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $spare @stateArgs
  native !NativeGetDrawableState @stateArgs $listed
  mov $canvas @removeArgs
  mov $spare @removeArgs+4
  native !NativeRemoveFromCanvas @removeArgs $removed
  native !NativeGetDrawableState @stateArgs $unlisted
  mov $spare @tag5
  native !NativeSetDrawableTag @tag5 $firstTag
  mov $spare @tag9
  native !NativeSetDrawableTag @tag9 $oldTag
  mov $turned0 @move
  set 100 @move+4
  set 100 @move+8
  native !NativeMoveDrawable @move $result
  mov $turned7 @move
  set 300 @move+4
  native !NativeMoveDrawable @move $result
  mov $plain @move
  set 100 @move+4
  set 300 @move+8
  native !NativeMoveDrawable @move $result
  mov $panned @move
  set 300 @move+4
  native !NativeMoveDrawable @move $result
  mov $beyond @move
  set 450 @move+4
  native !NativeMoveDrawable @move $result
  mov $turned0 @anchor0
  native !NativeSetSpriteAnchor @anchor0 $anchored0
  mov $turned7 @anchor7
  native !NativeSetSpriteAnchor @anchor7 $anchored7
  mov $turned0 @turn
  native !NativeSetSpriteRotation @turn $result
  mov $turned7 @turn
  native !NativeSetSpriteRotation @turn $result
  mov $turned0 @bounds0
  native !NativeGetDrawableBounds @bounds0 $result
  mov $turned7 @bounds7
  native !NativeGetDrawableBounds @bounds7 $result
  mov $panned @pan32
  native !NativeSetSpriteSourceOffset @pan32 $pan
  mov $beyond @pan48
  native !NativeSetSpriteSourceOffset @pan48 $panBeyond
loop:
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
blueArgs:    word 64 32 32 2
blueFill:    word 0 0 0 64 32 0 0 255
redFill:     word 0 0 0 32 32 255 0 0
greenFill:   word 0 32 0 64 32 0 255 0
wholeArgs:   word 0 65535 0 0 0 0 0
halfArgs:    word 0 0 0 32 32 0 0
overlayArgs: word 0 0 -1 5 1
addArgs:     word 0 0 100 0 0
stateArgs:   word 0
removeArgs:  word 0 0
tag5:        word 0 5
tag9:        word 0 9
move:        word 0 0 0
anchor0:     word 0 0 0 0
anchor7:     word 0 7 64 32
turn:        word 0 128 0
bounds0:     word 0 $left0 $top0 $right0 $bottom0
bounds7:     word 0 $left7 $top7 $right7 $bottom7
pan32:       word 0 32 0
pan48:       word 0 48 0
)sas";

TEST_F(ControlNativesProgramTest, SpritesTurnAboutTheirAnchorsAndPanOverTheirPictures) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kAnchorsAndOffsets, "6 snapshot shown\n8 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 28u);
  EXPECT_EQ(v[10], 1) << "the top-left anchor moved the centre";
  EXPECT_EQ(v[11], 1) << "the explicit anchor moved the centre";
  // A quarter turn of 64 x 32 about a corner: 32 x 64 with that corner
  // (the pivot stays where it was on the screen) as a corner of its bounds.
  struct Turned {
    int32_t left, top, right, bottom, pivotX, pivotY;
  };
  for (const Turned& t : {Turned{v[12], v[13], v[14], v[15], 100, 100}, Turned{v[16], v[17], v[18], v[19], 364, 132}}) {
    SCOPED_TRACE(t.pivotX);
    EXPECT_NEAR(t.right - t.left, 32, 1);
    EXPECT_NEAR(t.bottom - t.top, 64, 1);
    EXPECT_TRUE(std::abs(t.left - t.pivotX) <= 1 || std::abs(t.right - t.pivotX) <= 1) << t.left << " " << t.right;
    EXPECT_TRUE(std::abs(t.top - t.pivotY) <= 1 || std::abs(t.bottom - t.pivotY) <= 1) << t.top << " " << t.bottom;
    // On the screen: blue in the middle of the turned bounds, nothing at
    // the far end of where the unturned picture lay.
    EXPECT_EQ(Shown("shown", (t.left + t.right) / 2, (t.top + t.bottom) / 2), 0x0000FFu);
  }
  EXPECT_EQ(Shown("shown", 160, 110), 0u);
  EXPECT_EQ(Shown("shown", 304, 104), 0u);
  // The pans: the same place shows the right half; past the picture's edge
  // the sprite shows nothing.
  EXPECT_EQ(v[20], 0);
  EXPECT_EQ(v[21], 0);
  EXPECT_EQ(Shown("shown", 116, 316), 0xFF0000u);
  EXPECT_EQ(Shown("shown", 316, 316), 0x00FF00u);
  EXPECT_EQ(Shown("shown", 331, 331), 0x00FF00u);
  EXPECT_EQ(Shown("shown", 332, 316), 0u);
  EXPECT_EQ(Shown("shown", 450, 300), 0x00FF00u);
  EXPECT_EQ(Shown("shown", 465, 316), 0x00FF00u);
  EXPECT_EQ(Shown("shown", 466, 316), 0u) << "the pan is not clipped, the drawing is";
  EXPECT_EQ(Shown("shown", 481, 316), 0u);
  // Order -1 puts the sprite in the main list whatever the overlay flag
  // says; the first sprite is on the screen.
  EXPECT_EQ(v[22], 0);
  EXPECT_EQ(v[23], 2) << "listed and visible";
  EXPECT_EQ(v[24], 1) << "taken out";
  EXPECT_EQ(v[25], 0) << "in no list";
  EXPECT_EQ(v[26], 0) << "the first tag replaced 0";
  EXPECT_EQ(v[27], 5) << "the old tag comes back";
}

// ---- a canvas background stretched and turned -----------------------------------------------------

// Ten frames of each stage: `stage` tells the test which one is shown.
std::string Stages(const std::vector<std::string>& stages) {
  std::string text;
  for (size_t i = 0; i < stages.size(); ++i) {
    text += stages[i];
    text += "  set " + std::to_string(i + 1) + " $stage\n";
    for (int frame = 0; frame < 10; ++frame) text += "  yield\n";
  }
  return text;
}

// MAIN gives the screen canvas dark grey as its background colour (416
// mode 1), then a 64 x 64 background picture of four quadrants (red, green
// / blue, white) at (0, 0) in its place (415). Stage 2 records teal as the colour with mode 2 (the picture
// stays, nothing is redrawn). Stage 3 stretches the picture to 128 x 128 at
// (100, 100) (418). Stage 4 turns it a half turn about its centre (419 code
// 4, 420) at (200, 200); stage 5 about its top-left corner (code 0) at
// (400, 200). Beside the background it asks the display-object natives at
// their edges: a picture filled (248) shown through a sprite at (560, 400);
// a picture deleted (240) and then deleted again through a copy of its
// handle; a canvas linked to a loaded canvas (250) asked for it (251).
std::string BackgroundScript() {
  return std::string(R"sas(
vars
  int stage = 0
  int canvas = 0
  int result = 0
  int picture = 0
  int placed = -7
  int coloured = -7
  int recoloured = -7
  int stretched = -7
  int pivoted = -7
  int turned = -7
  int pivotedAgain = -7
  int turnedAgain = -7
  int red = -7
  int green = -7
  int blue = -7
  int filledPicture = 0
  int filled = -7
  int doomed = 0
  int kept = 0
  int deleted = -7
  int deletedAgain = -7
  int linkFrom = 0
  int loaded = 0
  int linked = -7
  int askedLink = -7
  int sprite = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  mov $picture @redFill
  native !NativeFillRectRgb @redFill $result
  mov $picture @greenFill
  native !NativeFillRectRgb @greenFill $result
  mov $picture @blueFill
  native !NativeFillRectRgb @blueFill $result
  mov $picture @whiteFill
  native !NativeFillRectRgb @whiteFill $result
  mov $canvas @greyArgs
  native !NativeSetCanvasBackgroundColor @greyArgs $coloured
  mov $canvas @imageArgs
  mov $picture @imageArgs+4
  native !NativeSetCanvasBackgroundImage @imageArgs $placed
  native !NativeCreateSurface @smallArgs $filledPicture
  mov $filledPicture @fillArgs
  native !NativeFillImage @fillArgs $filled
  mov $filledPicture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $canvas @addArgs
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $sprite @moveArgs
  native !NativeMoveDrawable @moveArgs $result
  native !NativeCreateSurface @smallArgs $doomed
  mov $doomed @copy.1
copy:
  add 0 0 $kept
  native !NativeDeleteImage @deleteArgs $deleted
  native !NativeDeleteImage @deleteAgain $deletedAgain
  native !NativeCreateCanvasImage @smallCanvas $linkFrom
  native !NativeLoadCanvasImage @smallCanvas $loaded
  mov $linkFrom @linkArgs
  mov $loaded @linkArgs+4
  native !NativeLinkCanvasImages @linkArgs $linked
  mov $linkFrom @askLink
  native !NativeGetLinkedCanvasImage @askLink $askedLink
)sas") + Stages({"",
                R"sas(  mov $canvas @tealArgs
  native !NativeSetCanvasBackgroundColor @tealArgs $recoloured
  mov $canvas @askArgs
  native !NativeGetCanvasBackground @askArgs $result
)sas",
                R"sas(  mov $canvas @stretchArgs
  native !NativeSetCanvasBackgroundStretch @stretchArgs $stretched
)sas",
                R"sas(  mov $canvas @centreArgs
  native !NativeSetCanvasBackgroundPivot @centreArgs $pivoted
  mov $canvas @turnArgs
  native !NativeSetCanvasBackgroundRotation @turnArgs $turned
)sas",
                R"sas(  mov $canvas @cornerArgs
  native !NativeSetCanvasBackgroundPivot @cornerArgs $pivotedAgain
  mov $canvas @turnAgainArgs
  native !NativeSetCanvasBackgroundRotation @turnAgainArgs $turnedAgain
)sas"}) +
         R"sas(loop:
  yield
  jmp @loop
data
canvasArgs:    word 640 480 32 1
pictureArgs:   word 64 64 32 2
redFill:       word 0 0 0 32 32 255 0 0
greenFill:     word 0 32 0 64 32 0 255 0
blueFill:      word 0 0 32 32 64 0 0 255
whiteFill:     word 0 32 32 64 64 255 255 255
imageArgs:     word 0 0 0 0 1
greyArgs:      word 0 0x404040 1
tealArgs:      word 0 0x008080 2
askArgs:       word 0 0 0 0 $red $green $blue
stretchArgs:   word 0 100 100 128 128 65535 0 0 0
centreArgs:    word 0 4 0 0
turnArgs:      word 0 200 200 256 1
cornerArgs:    word 0 0 0 0
turnAgainArgs: word 0 400 200 256 1
smallArgs:     word 16 16 32 2
fillArgs:      word 0 200 100 50
spriteArgs:    word 0 65535 0 0 0 0 0
addArgs:       word 0 0 100 0 0
moveArgs:      word 0 560 400
smallCanvas:   word 8 8 32 1
linkArgs:      word 0 0
askLink:       word 0
deleteArgs:    word $doomed
deleteAgain:   word $kept
)sas";
}

TEST_F(ControlNativesProgramTest, TheCanvasBackgroundIsStretchedAndTurnedOnTheScreen) {
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, BackgroundScript().c_str(), "70 quit\n", SnapEachStage(app, 0));
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 26u);
  constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kTeal = 0x008080;
  constexpr uint32_t kGrey = 0x404040;
  EXPECT_EQ(v[4], 1) << "the background picture taken";
  EXPECT_EQ(v[5], 1);
  // Stage 1: the picture at the top-left over grey.
  EXPECT_EQ(Shown("stage1", 10, 10), kRed);
  EXPECT_EQ(Shown("stage1", 50, 10), kGreen);
  EXPECT_EQ(Shown("stage1", 10, 50), kBlue);
  EXPECT_EQ(Shown("stage1", 50, 50), kWhite);
  EXPECT_EQ(Shown("stage1", 300, 300), kGrey) << "the picture covers its own size only; the canvas colour shows";
  // Stage 2: mode 2 records teal and leaves the screen as it was.
  EXPECT_EQ(v[6], 1);
  EXPECT_EQ((v[12] << 16) | (v[13] << 8) | v[14], int32_t(kTeal)) << "the colour is recorded";
  EXPECT_EQ(Shown("stage2", 10, 10), kRed) << "the picture stays";
  EXPECT_EQ(Shown("stage2", 300, 300), kGrey);
  // Stage 3: stretched to (100, 100, 128, 128); the rest shows the colour
  // recorded.
  EXPECT_EQ(v[7], 1);
  EXPECT_EQ(Shown("stage3", 110, 110), kRed);
  EXPECT_EQ(Shown("stage3", 220, 110), kGreen);
  EXPECT_EQ(Shown("stage3", 110, 220), kBlue);
  EXPECT_EQ(Shown("stage3", 220, 220), kWhite);
  EXPECT_EQ(Shown("stage3", 10, 10), kTeal);
  EXPECT_EQ(Shown("stage3", 300, 300), kTeal);
  // Stage 4: half a turn about the centre at (200, 200): the quadrants
  // swap corners in the same square.
  EXPECT_EQ(v[8], 1);
  EXPECT_EQ(v[9], 1);
  EXPECT_EQ(Shown("stage4", 210, 210), kWhite);
  EXPECT_EQ(Shown("stage4", 254, 210), kBlue);
  EXPECT_EQ(Shown("stage4", 210, 254), kGreen);
  EXPECT_EQ(Shown("stage4", 254, 254), kRed);
  EXPECT_EQ(Shown("stage4", 150, 150), kTeal);
  EXPECT_EQ(Shown("stage4", 110, 110), kTeal) << "the stretch is over";
  // Stage 5: half a turn about the top-left corner puts the picture above
  // and left of (400, 200).
  EXPECT_EQ(v[10], 1);
  EXPECT_EQ(v[11], 1);
  EXPECT_EQ(Shown("stage5", 346, 146), kWhite);
  EXPECT_EQ(Shown("stage5", 390, 190), kRed);
  EXPECT_EQ(Shown("stage5", 410, 210), kTeal);
  EXPECT_EQ(Shown("stage5", 210, 210), kTeal);
  // The display objects at their edges.
  EXPECT_EQ(v[16], 0) << "a filled picture answers 0";
  EXPECT_EQ(Shown("stage1", 565, 405), 0xC86432u);
  EXPECT_EQ(v[17], 0) << "the deleted picture's variable is cleared";
  EXPECT_NE(v[18], 0) << "the copy keeps the handle";
  EXPECT_EQ(v[19], 0);
  EXPECT_EQ(v[20], 2) << "a handle no longer listed";
  EXPECT_EQ(v[23], 0) << "a canvas linked to a loaded canvas";
  EXPECT_EQ(v[24], 0) << "does not name it";
}

// ---- sprite actions paused, resumed and repeated -----------------------------------------------

// MAIN shows the blue 64 x 64 picture through three sprites at (0, 0),
// (200, 0) and (400, 0), and grows each to 128 x 128 about its centre with
// a size action (445): the first two over a second, the third over 300 ms
// with the repeat option. On its 20th frame it pauses the first action
// (211) and on its 50th resumes it (213); it also asks to pause no task.
// Every frame it reads the three sprites' left and right edges (441) and
// whether the second and third actions still run (208).
constexpr const char* kPausedAndRepeated = R"sas(
vars
  int canvas = 0
  int result = 0
  int picture = 0
  int paused = 0
  int plain = 0
  int repeated = 0
  int pausedAction = 0
  int plainAction = 0
  int repeatedAction = 0
  int frames = 0
  int flag = 0
  int pauseAnswer = -7
  int resumeAnswer = -7
  int pauseNothing = -7
  int pausedLeft = -7
  int pausedRight = -7
  int plainLeft = -7
  int plainRight = -7
  int repeatedLeft = -7
  int repeatedRight = -7
  int plainRuns = -7
  int repeatedRuns = -7
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeCreateSurface @pictureArgs $picture
  mov $picture @blue
  native !NativeFillRectRgb @blue $result
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $paused
  native !NativeCreateImageSprite @spriteArgs $plain
  native !NativeCreateImageSprite @spriteArgs $repeated
  mov $canvas @addArgs
  mov $paused @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $plain @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $repeated @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $plain @moveArgs
  native !NativeMoveDrawable @moveArgs $result
  mov $repeated @moveArgs
  set 400 @moveArgs+4
  native !NativeMoveDrawable @moveArgs $result
  mov $paused @sizeArgs
  native !NativeStartSpriteSize @sizeArgs $pausedAction
  mov $plain @sizeArgs
  native !NativeStartSpriteSize @sizeArgs $plainAction
  mov $repeated @repeatArgs
  native !NativeStartSpriteSize @repeatArgs $repeatedAction
  mov $pausedAction @taskArgs
  mov $plainAction @plainTask
  mov $repeatedAction @repeatedTask
  mov $paused @pausedBounds
  mov $plain @plainBounds
  mov $repeated @repeatedBounds
loop:
  inc $frames
  mov $frames @isPause.1
isPause:
  eq 0 20 $flag
  mov $flag @pause.1
pause:
  bz 0 @checkResume
  native !NativePauseTask @taskArgs $pauseAnswer
  native !NativePauseTask @noTask $pauseNothing
checkResume:
  mov $frames @isResume.1
isResume:
  eq 0 50 $flag
  mov $flag @resume.1
resume:
  bz 0 @read
  native !NativeResumeTask @taskArgs $resumeAnswer
read:
  native !NativeGetDrawableBounds @pausedBounds $result
  native !NativeGetDrawableBounds @plainBounds $result
  native !NativeGetDrawableBounds @repeatedBounds $result
  native !NativeTaskExists @plainTask $plainRuns
  native !NativeTaskExists @repeatedTask $repeatedRuns
  yield
  jmp @loop
data
canvasArgs:     word 640 480 32 1
pictureArgs:    word 64 64 32 2
blue:           word 0 0 0 64 64 0 0 255
spriteArgs:     word 0 65535 0 0 0 0 0
addArgs:        word 0 0 100 0 0
moveArgs:       word 0 200 0
sizeArgs:       word 0 1000 @keys 0 0 65535
repeatArgs:     word 0 300 @keys 0 0 1 1 1 1 0 1 0
keys:           string "(128,128,255)"
taskArgs:       word 0
noTask:         word 0
plainTask:      word 0
repeatedTask:   word 0
pausedBounds:   word 0 $pausedLeft 0 $pausedRight 0
plainBounds:    word 0 $plainLeft 0 $plainRight 0
repeatedBounds: word 0 $repeatedLeft 0 $repeatedRight 0
)sas";

// The paused action holds its sprite's size while paused and goes on from
// there when resumed, reaching the end as much later as it was paused; the
// repeated action starts over each time it reaches its end and never ends.
TEST_F(ControlNativesProgramTest, SpriteActionsPauseResumeAndRepeat) {
  testing::ProgramObjects program;
  GameApplication app;
  // Per frame of the script: the widths of the three sprites, and whether
  // the plain and the repeated actions run.
  struct Frame {
    int32_t paused, plain, repeated, plainRuns, repeatedRuns;
  };
  std::vector<Frame> frames;
  Play(app, kPausedAndRepeated, "140 snapshot end\n142 quit\n", [&] {
    const std::vector<int32_t> v = Variables(app);
    if (v.size() != 22 || v[9] <= int32_t(frames.size())) return;
    frames.push_back({v[15] - v[14], v[17] - v[16], v[19] - v[18], v[20], v[21]});
  });
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 22u);
  ASSERT_GT(frames.size(), 120u);
  EXPECT_NE(v[6], 0);
  EXPECT_NE(v[7], 0);
  EXPECT_NE(v[8], 0) << "the actions started";
  EXPECT_EQ(v[11], 1) << "paused";
  EXPECT_EQ(v[12], 1) << "resumed";
  EXPECT_EQ(v[13], 0) << "no task to pause";
  // The frame (index) each sprite first reaches 128.
  auto reached = [&](int32_t Frame::*width) {
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i].*width == 128) return int32_t(i);
    return -1;
  };
  const int32_t plainEnd = reached(&Frame::plain), pausedEnd = reached(&Frame::paused);
  ASSERT_GT(plainEnd, 40);
  EXPECT_NEAR(pausedEnd - plainEnd, 30, 2) << "the end comes as much later as the pause lasted";
  // While paused (frames 20 to 49 of the script, indices 20 to 48 after
  // the pause took) the size stands; it goes on from there, without a jump.
  const int32_t held = frames[21].paused;
  EXPECT_GT(held, 64);
  EXPECT_LT(held, 128);
  for (int32_t i = 21; i < 49; ++i) EXPECT_EQ(frames[size_t(i)].paused, held) << i;
  EXPECT_LE(frames[52].paused - held, 8) << "resumed where it stood";
  EXPECT_GT(frames[60].paused, held);
  EXPECT_EQ(frames.back().plainRuns, 0) << "the plain action ended";
  EXPECT_EQ(frames.back().plain, 128);
  // The repeated action grows and starts over again and again.
  int32_t restarts = 0;
  for (size_t i = 1; i < frames.size(); ++i)
    if (frames[i].repeated < frames[i - 1].repeated) ++restarts;
  EXPECT_GE(restarts, 4) << "a 300 ms action over more than 2 seconds";
  EXPECT_EQ(frames.back().repeatedRuns, 1) << "a repeated action never ends";
}

// ---- the scene-object registry at its edges ----------------------------------------------------

// MAIN takes the screen canvas away, so the display shows the scene drawn
// into its back surface, and registers a black ground over the whole
// screen (priority 30), an opaque red box of 40 x 30 at (100, 50) with
// priority -1 and flag cell 9 (268), a green one at (200, 50) with priority
// 5 and flag 9, and a white triangle at (300, 50) with priority 5 and flag
// 2. It colours the triangle blue and asks an image object for a colour
// (289), and reads the red box's left edge alone (311). It hides and shows
// every object whatever its flag (275 with priority 65535) and asks whether
// the red box is visible after each. Stage 2 takes away the objects of
// flag 9 (272) and hides priority 5 with flag 2 (275).
std::string RegistryScript() {
  return std::string(R"sas(
vars
  int stage = 0
  int result = 0
  int ground = 0
  int red = 0
  int green = 0
  int triangle = 0
  int picture = 0
  int image = 0
  int redIn = -7
  int greenIn = -7
  int triangleIn = -7
  int imageColoured = -7
  int triangleColoured = -7
  int bounded = -7
  int redLeft = -7
  int hiddenAll = -7
  int shownAll = -7
  int groundShown = -7
scene MAIN
  native !NativeSetScreenImage @none $result
  native !NativeCreateD3DColorBox @groundArgs $ground
  mov $ground @groundReg
  native !NativeRegisterSceneObject @groundReg $result
  native !NativeCreateD3DColorBox @redArgs $red
  mov $red @redReg
  native !NativeRegisterSceneObject @redReg $redIn
  native !NativeCreateD3DColorBox @greenArgs $green
  mov $green @greenReg
  native !NativeRegisterSceneObject @greenReg $greenIn
  native !NativeCreateD3DTriangle @triangleArgs $triangle
  mov $triangle @triangleReg
  native !NativeRegisterSceneObject @triangleReg $triangleIn
  mov $triangle @triangleColour
  native !NativeSetSceneColor @triangleColour $triangleColoured
  native !NativeCreateBlankSurfaceImage @pictureArgs $picture
  mov $picture @imageArgs
  native !NativeCreateD3DImage @imageArgs $image
  mov $image @imageColour
  native !NativeSetSceneColor @imageColour $imageColoured
  mov $red @boundsArgs
  native !NativeGetSceneObjectBounds @boundsArgs $bounded
  mov $red @visibleArgs
  native !NativeSetVisibleWhere @hideAll $result
  native !NativeIsSceneObjectVisible @visibleArgs $hiddenAll
  native !NativeSetVisibleWhere @showAll $result
  native !NativeIsSceneObjectVisible @visibleArgs $shownAll
  mov $ground @visibleArgs
  native !NativeIsSceneObjectVisible @visibleArgs $groundShown
)sas") + Stages({"", R"sas(  native !NativeUnregisterFlag @flag9 $result
  native !NativeSetVisibleWhere @hideFlag2 $result
)sas"}) + R"sas(loop:
  yield
  jmp @loop
data
none:           word 0
groundArgs:     word 640 480 0xFF000000 0 0
groundReg:      word 0 30 0
redArgs:        word 40 30 0xFFFF0000 100 50
redReg:         word 0 -1 9
greenArgs:      word 40 30 0xFF00FF00 200 50
greenReg:       word 0 5 9
triangleArgs:   word 0 0 32 0 0 32 0xFFFFFFFF 300 50
triangleReg:    word 0 5 2
triangleColour: word 0 0x0000FF
pictureArgs:    word 16 16
imageArgs:      word 0 65535 0 0 0 0 0
imageColour:    word 0 0x123456
boundsArgs:     word 0 $redLeft 0 0 0
visibleArgs:    word 0
hideAll:        word 0 65535 7
showAll:        word 1 65535 0
flag9:          word 9
hideFlag2:      word 0 5 2
)sas";
}

TEST_F(ControlNativesProgramTest, TheSceneRegistryAtItsEdgesOnTheScreen) {
  // The player's Direct3D byte with blits also when not enlarged: the
  // display draws a scene.
  WriteSceneSettings();
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, RegistryScript().c_str(), "30 quit\n", SnapEachStage(app, 0));
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 18u);
  EXPECT_EQ(v[8], 0) << "priority -1 registers";
  EXPECT_EQ(v[9], 0);
  EXPECT_EQ(v[10], 0);
  EXPECT_EQ(v[11], 0) << "an image object takes no colour";
  EXPECT_EQ(v[12], 1) << "a triangle does";
  EXPECT_EQ(v[13], 1);
  EXPECT_EQ(v[14], 100) << "the one edge asked for";
  EXPECT_EQ(v[15], 0) << "65535 hides an object of flag 0";
  EXPECT_EQ(v[16], 1) << "and shows it again";
  EXPECT_EQ(v[17], 1);
  // Stage 1: everything drawn, the red box of priority 0 over all.
  EXPECT_EQ(Shown("stage1", 110, 60), 0xFF0000u);
  EXPECT_EQ(Shown("stage1", 210, 60), 0x00FF00u);
  EXPECT_EQ(Shown("stage1", 304, 54), 0x0000FFu) << "the triangle took its colour";
  EXPECT_EQ(Shown("stage1", 400, 300), 0u);
  // Stage 2: flag 9 took the green box, not the red one registered with
  // priority -1 (flag 0); the triangle of priority 5 and flag 2 is hidden.
  EXPECT_EQ(Shown("stage2", 110, 60), 0xFF0000u);
  EXPECT_EQ(Shown("stage2", 210, 60), 0u);
  EXPECT_EQ(Shown("stage2", 304, 54), 0u);
}

// ---- animation tasks and layouts at their edges ------------------------------------------------

// A LAG animation of one sequence: red for 200 ms, then blue for 200 ms, at
// (100, 50); then its end.
std::vector<uint8_t> ShortAnimation() {
  auto solid = [](uint32_t colour) { return Bitmap32(16, 16, [colour](int32_t, int32_t) { return 0xFF000000u | colour; }); };
  tools::LagDocument document;
  document.SetSequenceCount(1);
  document.frames = {{0, 200, tools::LagPlace(100, 50), 0}, {1, 200, tools::LagPlace(100, 50), 0}, {-1, 0, 0, 0}};
  document.pictures = {{solid(0xFF0000), -1, 0}, {solid(0x0000FF), -1, 0}};
  return tools::WriteLag(document);
}

// MAIN plays the animation's sequence once on the screen canvas (native
// 511 with cell 4 = -1: removed when done) and asks native 513 to chain it:
// for no task, with cell 1 set, for the live task, and for a sprite size
// action; 80 frames later, with the task gone, once more. It loads a layout
// of five parts (519) whose records hold (10 + i, 4 + i, flag 200 + i), and
// asks for the part at the count (522) and for the parts from 2 on (523,
// count 0) into arrays of five.
constexpr const char* kAnimationEdges = R"sas(
vars
  int canvas = 0
  int result = 0
  int animation = 0
  int task = 0
  int picture = 0
  int sprite = 0
  int action = 0
  int chainNone = -7
  int chainFlagged = -7
  int chainLive = -7
  int chainOther = -7
  int chainGone = -7
  int loaded = -7
  int count = -7
  int atCount = -7
  int partX = -7
  int ranged = -7
  int frames = 0
  int early = 0
  str xs size 20
  str ys size 20
  str flags size 20
  int xsAt = &xs
  int ysAt = &ys
  int flagsAt = &flags
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeLoadLagAnimation @loadArgs $animation
  mov $canvas @taskArgs
  mov $animation @taskArgs+4
  native !NativeStartLagAnimationTask @taskArgs $task
  native !NativeChainLagAnimationSequence @chainArgs $chainNone
  mov $task @chainArgs
  set 1 @chainArgs+4
  native !NativeChainLagAnimationSequence @chainArgs $chainFlagged
  set 0 @chainArgs+4
  native !NativeChainLagAnimationSequence @chainArgs $chainLive
  native !NativeCreateSurface @pictureArgs $picture
  mov $picture @spriteArgs
  native !NativeCreateImageSprite @spriteArgs $sprite
  mov $sprite @sizeArgs
  native !NativeStartSpriteSize @sizeArgs $action
  mov $action @chainArgs
  native !NativeChainLagAnimationSequence @chainArgs $chainOther
  mov $canvas @layoutArgs
  native !NativeLoadLayout @layoutArgs $loaded
  native !NativeGetLayoutPartCount @none $count
  native !NativeGetLayoutPart @partArgs $atCount
  mov $xsAt @rangeArgs+16
  mov $ysAt @rangeArgs+20
  mov $flagsAt @rangeArgs+24
  native !NativeGetLayoutParts @rangeArgs $ranged
wait:
  inc $frames
  mov $frames @isLate.1
isLate:
  lt 0 80 $early
  mov $early @stay.1
stay:
  bz 0 @late
  yield
  jmp @wait
late:
  mov $task @chainArgs
  native !NativeChainLagAnimationSequence @chainArgs $chainGone
loop:
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
loadArgs:    word @name 0
name:        string "ANIM.LAG"
taskArgs:    word 0 0 0 0 -1 0 0 0 0 0
chainArgs:   word 0 0 0
pictureArgs: word 16 16 32 2
spriteArgs:  word 0 65535 0 0 0 0 0
sizeArgs:    word 0 100000 @keys 0 0 65535
keys:        string "(32,32,255)"
layoutArgs:  word 0 @layout 0 0 0
layout:      string "SCREEN.LGM"
none:        word 0
partArgs:    word 5 0 0 $partX 0 0
rangeArgs:   word 2 0 0 0 0 0 0
)sas";

TEST_F(ControlNativesProgramTest, AnimationTasksAndLayoutsAnswerAtTheirEdges) {
  Write("ANIM.LAG", ShortAnimation());
  Write("P.BMP", Bitmap32(16, 16, [](int32_t, int32_t) { return 0xFF808080u; }));
  tools::LgmDocument document;
  for (int16_t i = 0; i < 5; ++i)
    document.parts.push_back({"P.BMP", 2, int16_t(300 + 20 * i), 300, 255, 1, int16_t(10 + i), int16_t(4 + i),
                              uint8_t(200 + i)});
  Write("SCREEN.LGM", tools::WriteLgm(document, tools::LgmForm::kSprite));
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kAnimationEdges, "4 snapshot early\n90 snapshot late\n92 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 25u);
  ASSERT_NE(v[3], 0) << "the task started";
  EXPECT_NE(v[6], 0) << "the size action started";
  EXPECT_EQ(v[7], -1) << "no task";
  EXPECT_EQ(v[8], -4) << "cell 1 set";
  EXPECT_EQ(v[9], 0) << "the live task chains";
  EXPECT_EQ(v[10], -3) << "a task of another kind";
  EXPECT_EQ(v[11], -2) << "the task removed when done";
  EXPECT_EQ(Shown("early", 108, 58), 0xFF0000u);
  EXPECT_EQ(Shown("late", 108, 58), 0u) << "its sprite went with it";
  EXPECT_EQ(v[12], 0) << "the layout loaded";
  EXPECT_EQ(v[13], 5);
  EXPECT_EQ(v[14], 0) << "the index equal to the count";
  EXPECT_EQ(v[15], -7) << "writes nothing";
  EXPECT_EQ(v[16], 1);
  // Parts 2, 3 and 4 at the head of each array; the rest untouched.
  auto words = [&](size_t variable) {
    std::vector<int32_t> read;
    uint32_t at = 0;
    app.scripts->Space().Read32(app.scripts->LiveRecords()[variable].address, at);
    for (uint32_t i = 0; i < 5; ++i) {
      uint32_t word = 0;
      app.scripts->Space().Read32(at + 4 * i, word);
      read.push_back(int32_t(word));
    }
    return read;
  };
  EXPECT_EQ(words(19), (std::vector<int32_t>{12, 13, 14, 0, 0}));
  EXPECT_EQ(words(20), (std::vector<int32_t>{6, 7, 8, 0, 0}));
  EXPECT_EQ(words(21), (std::vector<int32_t>{202, 203, 204, 0, 0}));
}

// ---- an item menu asked for nothing ------------------------------------------------------------

// MAIN makes an item menu at (100, 100) of two items over MAP.BMP (an 8-bit
// map of 100 x 40: item 0 on its left half, item 1 on its right), tag 10,
// in the control host. It disables item 0 (759 with selection 0), then asks
// 759 for item 0 with a negative selection and no text, which must change
// nothing. Every frame the controls take their input and what they report
// (704) is kept.
constexpr const char* kItemMenu = R"sas(
vars
  int canvas = 0
  int result = 0
  int menu = 0
  int event = -1
  int disabled = -7
  int untouched = -7
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeCreateItemMenu @menuArgs $menu
  mov $menu @tag
  native !NativeSetControlTag @tag $result
  mov $menu @attach
  native !NativeAttachControl @attach $result
  mov $menu @disable
  native !NativeSetItemMenuItem @disable $disabled
  mov $menu @nothing
  native !NativeSetItemMenuItem @nothing $untouched
loop:
  native !NativeUpdateControls @none $result
  native !NativeTakeControlEvent @none $event
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 1
menuArgs:   word @map 2 100 100 1
map:        string "MAP.BMP"
tag:        word 0 10
attach:     word 0 -1
disable:    word 0 0 0 0
nothing:    word 0 0 -1 0
none:       word 0
)sas";

// The player's click on item 0 reaches nothing, as the item was disabled;
// the click on item 1 reports it (tag 10 + 1).
TEST_F(ControlNativesProgramTest, AMenuItemAskedForNothingStaysAsItWas) {
  tools::BmpFile map;
  map.width = 100;
  map.height = 40;
  map.bitCount = 8;
  map.colorsUsed = 256;
  for (int32_t i = 0; i < 256; ++i) map.colors.insert(map.colors.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 100; ++x) map.data.push_back(x < 50 ? 0 : 1);
  Write("MAP.BMP", tools::WriteBmpFile(map));
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<std::pair<uint32_t, int32_t>> reports;  // frame, what was reported
  Play(app, kItemMenu, "8 move 120 120\n10 click 120 120\n20 move 180 120\n22 click 180 120\n32 quit\n", [&] {
    const std::vector<int32_t> v = Variables(app);
    if (v.size() == 6 && v[3] != -1) reports.emplace_back(app.framesRun, v[3]);
  });
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NE(v[2], 0) << "the menu made";
  EXPECT_EQ(v[4], 0);
  EXPECT_EQ(v[5], 0) << "nothing asked, nothing refused";
  ASSERT_FALSE(reports.empty()) << "the menu never reported";
  EXPECT_EQ(reports.front().second, 11) << "item 1 (tag 10 + 1)";
  EXPECT_GE(reports.front().first, 22u) << "the click on the disabled item reached nothing";
}

// ---- a drawn scroll bar's arrow colour ------------------------------------------------------------

// The scroll-bar probe's bar with a dark red arrow colour (cell 8 of
// native 690): its forward (down) arrow button covers (100, 284) to
// (115, 299) and is enabled at the start. The arrow buttons take the
// script's arrow colour as their second colour and paint the arrow in it:
// the down arrow's tip and widest row show it, the face beside them does
// not.
TEST_F(ControlNativesProgramTest, ADrawnScrollBarsArrowsShowTheScriptsArrowColour) {
  testing::ProgramObjects program;
  GameApplication app;
  const std::string script = test::ScrollBarScript("16 0xFFD4D0C8 0xFFE2DFDA 0x400080FF 0x4000FF80 0xFFC00000 0");
  Play(app, script.c_str(), "6 snapshot bar\n7 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 5u);
  ASSERT_NE(v[1], 0) << "the bar made";
  EXPECT_EQ(Shown("bar", 107, 294), 0xC00000u) << "the tip";
  EXPECT_EQ(Shown("bar", 102, 289), 0xC00000u) << "the widest row";
  EXPECT_NE(Shown("bar", 102, 294), 0xC00000u) << "the face beside the tip";
}

// ---- texts a script gives as 0 -------------------------------------------------------------------

// MAIN makes a text panel at (20, 200) with state icons (ICONS.BMP, four
// cells of 16 x 16) and gives it two lines of face names alone (native 754
// with a 0 text cell), asks to set line 0's state to 5 (756) and reads it
// (757) into $before; then a text list whose text it measures with a 0
// text cell (753). The panel is the only control: the first Tab gives it
// the focus. Every frame the controls take their input and $after reads
// line 0's state again.
constexpr const char* kFacesOnlyPanel = R"sas(
vars
  int font = 0
  int canvas = 0
  int panel = 0
  int result = 0
  int appended = -7
  int setState = -7
  int before = -7
  int after = -7
  int list = 0
  int measured = -7
  int width = -7
  int height = -7
  int widthAt = &width
  int heightAt = &height
scene MAIN
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  mov $font @panelArgs+8
  native !NativeCreateTextPanel @panelArgs $panel
  mov $panel @faces1
  native !NativeSetTextPanelTexts @faces1 $appended
  mov $panel @faces2
  native !NativeSetTextPanelTexts @faces2 $result
  mov $panel @stateArgs
  native !NativeSetTextPanelItemState @stateArgs $setState
  mov $panel @readArgs
  native !NativeGetTextPanelItemState @readArgs $before
  mov $panel @attachArgs
  native !NativeAttachControl @attachArgs $result
  mov $font @listArgs+20
  native !NativeCreateTextList @listArgs $list
  mov $list @measureArgs
  mov $widthAt @measureArgs+4
  mov $heightAt @measureArgs+8
  native !NativeMeasureWindowText @measureArgs $measured
loop:
  native !NativeUpdateControls @none $result
  native !NativeGetTextPanelItemState @readArgs $after
  yield
  jmp @loop
data
fontArgs:    word @face 16
face:        string ""
canvasArgs:  word 640 480 32 1
panelArgs:   word 20 200 0 -3 200 @thumbName 0 0 54 222 200 2 @iconName 3 0
thumbName:   string "THUMB.BMP"
iconName:    string "ICONS.BMP"
faces1:      word 0 0 @face 0
faces2:      word 0 0 @face 1
stateArgs:   word 0 0 5 1
readArgs:    word 0 0
attachArgs:  word 0 -1
listArgs:    word 20 100 200 24 4 0 0
measureArgs: word 0 0 0 0 0
none:        word 0
)sas";

// A 0 text cell is no text. The panel given face names alone keeps no texts
// list: it has no state of line 0 to set (756 answers 1), and the player's
// Space over line 0 toggles no icon (its state reads as it was). The list
// measures no text as no lines: 0 answered and a size of 0 x 0, where an
// empty text is one line of the font's height.
TEST_F(ControlNativesProgramTest, ATextCellOfZeroIsNoText) {
  Write("THUMB.BMP", Bitmap32(64, 16, [](int32_t x, int32_t) { return 0xFF000000u | uint32_t(0x40 + 0x30 * (x / 16)); }));
  Write("ICONS.BMP", Bitmap32(64, 16, [](int32_t x, int32_t) { return 0xFF000000u | (0x40u << (8 * (x / 16 % 3))); }));
  testing::ProgramObjects program;
  GameApplication app;
  Play(app, kFacesOnlyPanel, "6 key Tab\n10 key Down\n14 key Space\n20 quit\n");
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 14u);
  ASSERT_NE(v[2], 0) << "the panel made";
  EXPECT_EQ(v[4], 0) << "the faces appended";
  EXPECT_EQ(v[5], 1) << "no texts list: no state to set";
  EXPECT_EQ(v[7], v[6]) << "Space toggled no state";
  ASSERT_NE(v[8], 0) << "the list made";
  EXPECT_EQ(v[9], 0) << "no text measures no lines";
  EXPECT_EQ(v[10], 0);
  EXPECT_EQ(v[11], 0);
}

}  // namespace
}  // namespace orrivel
