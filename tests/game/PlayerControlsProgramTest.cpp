// The controls a script builds with the control natives, as a player meets
// them in the running program: the pointer's click, the wheel and the keys
// reach each kind made with the defaults a script gets when it gives none
// (the option markers), and each reports its activation to the script
// through the control host (native 704).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "elg/BmpWriter.h"
#include "natives/GameControlHost.h"
#include "natives/ProcessObjects.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

// MAIN makes a screen canvas and a font, then one control of each kind that
// a script makes without pictures of its own or with one picture file, all
// with the defaults of the option markers, each tagged with its number, and
// puts them in the control host. Every frame the controls take their input
// and the activation they report lands in $event (-1: none); $code gathers
// the activations as decimal digits in order, and the scripts end once it
// reads ALLTAKEN (activation 1 starts the digits again, so that a player
// who starts over is counted afresh). The list is unlocked every frame: it
// locks itself once chosen.
//   1 text button     (20, 20) 80 x 30
//   2 colour box      (120, 20) 80 x 30
//   3 image button    (220, 20) three 40 x 30 cells of BUTTON.BMP
//   4 check box       (320, 20) four 40 x 30 cells of CHECK.BMP, style 1
//   5 hot spot        (420, 20) 80 x 30, hit test and activation on
//   6 text list       (20, 100) lines of 200 x 24, tag 6 + the line; the
//                     list is centred on its y: its two lines and their
//                     spacing of 4 span 74..125, line 0 at 74..97 and
//                     line 1 at 102..125
constexpr const char* kControlsOfEachKind = R"(
vars
  int event = -1
  int font = 0
  int canvas = 0
  int result = 0
  int control = 0
  int code = 0
  int flag = 0
scene MAIN
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeCreateTextButton @buttonArgs $control
  mov $control @tag1
  native !NativeSetControlTag @tag1 $result
  mov $control @attachArgs
  native !NativeAttachControl @attachArgs $result
  native !NativeCreateColorBox @boxArgs $control
  mov $control @tag2
  native !NativeSetControlTag @tag2 $result
  mov $control @attachArgs
  native !NativeAttachControl @attachArgs $result
  native !NativeCreateImageButton @imageArgs $control
  mov $control @tag3
  native !NativeSetControlTag @tag3 $result
  mov $control @attachArgs
  native !NativeAttachControl @attachArgs $result
  native !NativeCreateImageCheckButton @checkArgs $control
  mov $control @tag4
  native !NativeSetControlTag @tag4 $result
  mov $control @attachArgs
  native !NativeAttachControl @attachArgs $result
  native !NativeCreateHotSpot @spotArgs $control
  mov $control @tag5
  native !NativeSetControlTag @tag5 $result
  mov $control @attachArgs
  native !NativeAttachControl @attachArgs $result
  mov $font @listArgs+20
  native !NativeCreateTextList @listArgs $control
  mov $control @tag6
  native !NativeSetControlTag @tag6 $result
  mov $control @unlock
  mov $control @line1
  native !NativeAddTextListLine @line1 $result
  mov $control @line2
  native !NativeAddTextListLine @line2 $result
  mov $control @attachArgs
  native !NativeAttachControl @attachArgs $result
loop:
  native !NativeSetControlOption @unlock $result
  native !NativeUpdateControls @none $result
  native !NativeTakeControlEvent @none $event
  mov $event @taken.1
taken:
  eq 0 -1 $flag
  mov $flag @anything.1
anything:
  bz 0 @record
  jmp @wait
record:
  mov $event @startsOver.1
startsOver:
  eq 0 1 $flag
  mov $flag @restart.1
restart:
  bz 0 @shift
  set 0 $code
shift:
  mov $code @times.1
times:
  mul 0 10 $code
  mov $code @append.1
  mov $event @append.2
append:
  add 0 0 $code
  mov $code @complete.1
complete:
  eq 0 ALLTAKEN $flag
  mov $flag @end.1
end:
  bz 0 @wait
  ret
wait:
  yield
  jmp @loop
data
fontArgs:    word @face 16
face:        string ""
canvasArgs:  word 640 480 32 1
buttonArgs:  word 20 20 80 30 65535
boxArgs:     word 120 20 80 30 0x00C08040 -1 -1 0
imageArgs:   word 220 20 @imageName 65535
imageName:   string "BUTTON.BMP"
checkArgs:   word 320 20 @checkName 1 65535
checkName:   string "CHECK.BMP"
spotArgs:    word 420 20 80 30 -2 -2 1 1
listArgs:    word 20 100 200 24 4 0 0
line1:       word 0 @first 0 -1
line2:       word 0 @second 1 -1
first:       string "first"
second:      string "second"
tag1:        word 0 1
tag2:        word 0 2
tag3:        word 0 3
tag4:        word 0 4
tag5:        word 0 5
tag6:        word 0 6
attachArgs:  word 0 -1
unlock:      word 0 0
none:        word 0
)";

// A 24-bit picture of `cells` cells of 40 x 30, each a shade of its own
// (stored bottom-up, rows a multiple of four bytes).
std::vector<uint8_t> CellStrip(int32_t cells) {
  tools::BmpFile file;
  file.width = 40 * cells;
  file.height = 30;
  file.bitCount = 24;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < file.width; ++x) {
      const auto shade = uint8_t(0x40 + 0x30 * (x / 40));
      file.data.insert(file.data.end(), {shade, uint8_t(0x80), uint8_t(0xC0)});
    }
  return tools::WriteBmpFile(file);
}

// The script that ends once the activations taken read `all`.
std::string ControlsScript(const std::string& all) {
  std::string script = kControlsOfEachKind;
  script.replace(script.find("ALLTAKEN"), 8, all);
  return script;
}

class PlayerControlsProgramTest : public RunningGameTest {
 protected:
  // The scripts here never end on their own (no activation leaves the
  // digits at 0): the input file's quit ends the run, every frame seen.
  void SetUp() override {
    WriteScripts(ControlsScript("0").c_str());
    Write("BUTTON.BMP", CellStrip(3));
    Write("CHECK.BMP", CellStrip(4));
  }
  // Runs the input text; the activations the script took, in order.
  std::vector<int32_t> Activations(const std::string& text) {
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    EXPECT_TRUE(platform::ParseScriptedInput(text, events, &error)) << error;
    platform::ScriptedRun input(std::move(events), true);
    testing::ProgramObjects program;
    GameApplication app;
    std::vector<int32_t> taken;
    RunInput(app, input, [&] {
      const std::vector<int32_t> values = Variables(app);
      if (!values.empty() && values[0] != -1) taken.push_back(values[0]);
    });
    return taken;
  }
};

// A click on each control in turn: each reports its own number once (a line
// of the text list its tag plus its line). The buttons made from a picture
// file without alpha (a 24-bit file) take the pointer all over their cells,
// as the buttons drawn by the engine do.
TEST_F(PlayerControlsProgramTest, AClickOnEachKindReportsItsActivation) {
  const std::vector<int32_t> taken = Activations(
      "10 move 60 35\n"
      "14 click 60 35\n"
      "30 move 160 35\n"
      "34 click 160 35\n"
      "50 move 240 35\n"
      "54 click 240 35\n"
      "70 move 340 35\n"
      "74 click 340 35\n"
      "90 move 460 35\n"
      "94 click 460 35\n"
      "110 move 60 114\n"
      "114 click 60 114\n"
      "130 move 60 86\n"
      "134 click 60 86\n"
      "150 move 60 140\n"
      "154 click 60 140\n"
      "170 quit\n");
  // The last click falls below the list (whose anchor is its centre, not
  // its top) and reports nothing.
  EXPECT_EQ(taken, (std::vector<int32_t>{1, 2, 3, 4, 5, 7, 6}));
}

}  // namespace
}  // namespace orrivel
