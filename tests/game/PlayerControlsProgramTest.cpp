// The controls a script builds with the control natives, as a player meets
// them in the running program: the pointer's click, the wheel and the keys
// reach each kind made with the defaults a script gets when it gives none
// (the option markers), and each reports its activation to the script
// through the control host (native 704). One table of steps is played
// headless from an input file and in a window on a virtual X display with
// the real X pointer and keyboard (through xdotool); the probe scripts
// write what the controls reported after every frame, so both roads are
// checked at every step and must give the same record.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ProbeGameFiles.h"
#include "ProgramRun.h"
#include "RunningGame.h"
#include "SobAssembler.h"
#include "WindowOnDisplay.h"
#include "elg/BmpWriter.h"
#include "game/AppSettings.h"
#include "natives/ProcessObjects.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "script/VariableRecord.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

// MAIN makes a screen canvas of 640 x 480 and a font, then one control of
// each kind a script can give something to click, with the defaults of the
// option markers where the native has them, each tagged, in the control
// host in this order (the keys' focus order):
//   1  text button     (20, 20) 80 x 30
//   2  colour box      (120, 20) 80 x 30
//   3  image button    (220, 20) three 40 x 30 cells of BUTTON.BMP
//   4  check box       (320, 20) four 40 x 30 cells of CHECK.BMP, style 1
//   5  hot spot        (420, 20) 80 x 30, hit test and activation on
//   30 text button     (520, 20) 80 x 30, disabled (native 724)
//   6  text list       (20, 100) lines of 200 x 24 spaced 4, tag 6 + the
//                      line; the list is centred on its y: line 0 spans
//                      74..97, line 1 102..125
//   10 item menu       (260, 80) the map ITEMS.BMP of 200 x 30: item 0 its
//                      left half, item 1 its right half; tag 10 + the item
//   20 text panel      (20, 200) 200 wide, three lines of the font (16) and
//                      the marker's spacing (3) high: 54; five lines, so
//                      its bar (THUMB.BMP, at (222, 200)) scrolls
// The window control (kind 5) is not among them: no native gives it items
// a player could choose (native 766 only switches them all on or off).
//
// Every frame the list and the menu are unlocked (both lock themselves once
// chosen), the host takes its input, and an activation (native 704) is
// appended to $record as its number and a space; the panel's, which reports
// only its tag, also with "=" and the line it selected (native 758). $frames
// counts the frames; both go to CONTROLS.DAT (native 28) every frame.
constexpr const char* kControlsProbe = R"(
vars
  int event = -1
  int font = 0
  int canvas = 0
  int result = 0
  int control = 0
  int flag = 0
  int value = 0
  int digit = 0
  int frames = 0
  str record size 512
  int at = &record
library
appendNumber:
  mov $value @big.1
big:
  ge 0 10 $flag
  mov $flag @hasTens.1
hasTens:
  bz 0 @units
  mov $value @tens.1
tens:
  div 0 10 $digit
  call @appendDigit
units:
  mov $value @ones.1
ones:
  rem 0 10 $digit
  call @appendDigit
  ret
appendDigit:
  mov $digit @toChar.1
toChar:
  add 0 48 $digit
appendChar:
  mov $digit @put.1
put:
  setind 0 $at
  inc $at
  ret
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
  native !NativeCreateTextButton @offArgs $control
  mov $control @tag30
  native !NativeSetControlTag @tag30 $result
  mov $control @disable
  native !NativeSetControlEnabled @disable $result
  mov $control @attachArgs
  native !NativeAttachControl @attachArgs $result
  mov $font @listArgs+20
  native !NativeCreateTextList @listArgs $control
  mov $control @tag6
  native !NativeSetControlTag @tag6 $result
  mov $control @unlockList
  mov $control @line1
  native !NativeAddTextListLine @line1 $result
  mov $control @line2
  native !NativeAddTextListLine @line2 $result
  mov $control @attachArgs
  native !NativeAttachControl @attachArgs $result
  native !NativeCreateItemMenu @menuArgs $control
  mov $control @tag10
  native !NativeSetControlTag @tag10 $result
  mov $control @unlockMenu
  mov $control @attachArgs
  native !NativeAttachControl @attachArgs $result
  mov $font @panelArgs+8
  native !NativeCreateTextPanel @panelArgs $control
  mov $control @tag20
  native !NativeSetControlTag @tag20 $result
  mov $control @panel1
  native !NativeSetTextPanelTexts @panel1 $result
  mov $control @panel2
  native !NativeSetTextPanelTexts @panel2 $result
  mov $control @panel3
  native !NativeSetTextPanelTexts @panel3 $result
  mov $control @panel4
  native !NativeSetTextPanelTexts @panel4 $result
  mov $control @panel5
  native !NativeSetTextPanelTexts @panel5 $result
  mov $control @selectedArgs
  mov $control @attachArgs
  native !NativeAttachControl @attachArgs $result
loop:
  native !NativeSetControlOption @unlockList $result
  native !NativeSetControlOption @unlockMenu $result
  native !NativeUpdateControls @none $result
  native !NativeTakeControlEvent @none $event
  mov $event @taken.1
taken:
  eq 0 -1 $flag
  mov $flag @anything.1
anything:
  bz 0 @record
  jmp @write
record:
  mov $event $value
  call lib:appendNumber
  mov $event @isPanel.1
isPanel:
  eq 0 20 $flag
  mov $flag @panel.1
panel:
  bz 0 @separate
  set 61 $digit
  call lib:appendChar
  native !NativeGetTextPanelValue @selectedArgs $value
  call lib:appendNumber
separate:
  set 32 $digit
  call lib:appendChar
write:
  inc $frames
  native !WriteStateFile @stateArgs $result
  yield
  jmp @loop
data
fontArgs:     word @face 16
face:         string ""
canvasArgs:   word 640 480 32 1
buttonArgs:   word 20 20 80 30 65535
offArgs:      word 520 20 80 30 65535
boxArgs:      word 120 20 80 30 0x00C08040 -1 -1 0
imageArgs:    word 220 20 @imageName 65535
imageName:    string "BUTTON.BMP"
checkArgs:    word 320 20 @checkName 1 65535
checkName:    string "CHECK.BMP"
spotArgs:     word 420 20 80 30 -2 -2 1 1
listArgs:     word 20 100 200 24 4 0 0
line1:        word 0 @first 0 -1
line2:        word 0 @second 1 -1
first:        string "first"
second:       string "second"
menuArgs:     word @menuName 2 260 80 1
menuName:     string "ITEMS.BMP"
panelArgs:    word 20 200 0 -3 200 @thumbName 0 0 54 222 200 65535
thumbName:    string "THUMB.BMP"
panel1:       word 0 @one 0 0
panel2:       word 0 @two 0 0
panel3:       word 0 @three 0 0
panel4:       word 0 @four 0 0
panel5:       word 0 @five 0 1
one:          string "one"
two:          string "two"
three:        string "three"
four:         string "four"
five:         string "five"
tag1:         word 0 1
tag2:         word 0 2
tag3:         word 0 3
tag4:         word 0 4
tag5:         word 0 5
tag6:         word 0 6
tag10:        word 0 10
tag20:        word 0 20
tag30:        word 0 30
disable:      word 0 0
attachArgs:   word 0 -1
unlockList:   word 0 0
unlockMenu:   word 0 0
selectedArgs: word 0
none:         word 0
stateArgs:    word @stateName 2 $frames $record
stateName:    string "CONTROLS.DAT"
)";

// The panel's top; its lines are the font's 16 pixels and the marker's
// spacing of 3 apart.
constexpr int32_t kPanelY = 200;

// A 24-bit picture of `cells` cells of `width` x `height`, each a shade of
// its own (stored bottom-up, rows a multiple of four bytes).
std::vector<uint8_t> CellStrip(int32_t cells, int32_t width = 40, int32_t height = 30) {
  tools::BmpFile file;
  file.width = width * cells;
  file.height = height;
  file.bitCount = 24;
  const int32_t pad = (4 - (file.width * 3) % 4) % 4;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < file.width; ++x) {
      const auto shade = uint8_t(0x40 + 0x30 * (x / width));
      file.data.insert(file.data.end(), {shade, uint8_t(0x80), uint8_t(0xC0)});
    }
    file.data.insert(file.data.end(), size_t(pad), uint8_t(0));
  }
  return tools::WriteBmpFile(file);
}

// The item menu's map: an 8-bit picture of 200 x 30 whose left half is
// palette index 0 (item 0) and right half index 1 (item 1).
std::vector<uint8_t> ItemMap() {
  tools::BmpFile file;
  file.width = 200;
  file.height = 30;
  file.bitCount = 8;
  file.colorsUsed = 256;
  for (int32_t i = 0; i < 256; ++i) file.colors.insert(file.colors.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 200; ++x) file.data.push_back(x < 100 ? 0 : 1);
  return tools::WriteBmpFile(file);
}

// The probe's pictures, by file name.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ProbePictures() {
  return {{"BUTTON.BMP", CellStrip(3)},
          {"CHECK.BMP", CellStrip(4)},
          {"ITEMS.BMP", ItemMap()},
          {"THUMB.BMP", CellStrip(4, 16, 16)}};
}

// One thing the player does: the xdotool words of the real pointer or
// keyboard (a pointer move as MOVE(x y) at the game's client coordinates)
// and the input file's line (without its frame).
struct PlayerAct {
  std::string xdotool;
  std::string input;
};

std::string At(int32_t x, int32_t y) { return std::to_string(x) + " " + std::to_string(y); }
PlayerAct MoveTo(int32_t x, int32_t y) { return {"MOVE(" + At(x, y) + ")", "move " + At(x, y)}; }
// The left button where the pointer is.
PlayerAct ClickAt(int32_t x, int32_t y) { return {"click 1", "click " + At(x, y)}; }
// One notch towards the player (scrolling down).
PlayerAct WheelDown() { return {"click 5", "wheel -1"}; }
PlayerAct Key(const char* xName, const char* inputName) {
  return {std::string("key ") + xName, std::string("key ") + inputName};
}
PlayerAct Tab() { return Key("Tab", "tab"); }
// Shift held over frames, as a player holds it for Shift+Tab.
PlayerAct HoldShift() { return {"keydown Shift_L", "keydown shift"}; }
PlayerAct ReleaseShift() { return {"keyup Shift_L", "keyup shift"}; }
PlayerAct Enter() { return Key("Return", "enter"); }
PlayerAct Down() { return Key("Down", "down"); }
PlayerAct Up() { return Key("Up", "up"); }

// A step of the walk: what the player does, and what the probe then adds
// to its record (nothing for a step no control answers).
struct ControlStep {
  const char* name;
  std::vector<PlayerAct> acts;
  std::string adds;
};

std::vector<PlayerAct> MoveAndClick(int32_t x, int32_t y) { return {MoveTo(x, y), ClickAt(x, y)}; }

// The steps in order; each starts where the one before left the pointer,
// the focus and the panel's scroll.
std::vector<ControlStep> ControlSteps() {
  const int32_t panelLine = kPanelY + 5;
  return {
      {"a click on the text button", MoveAndClick(60, 35), "1 "},
      {"a click on the colour box", MoveAndClick(160, 35), "2 "},
      // The buttons made from a picture file without alpha (24-bit) take
      // the pointer all over their cells, as the drawn ones do.
      {"a click on the image button", MoveAndClick(240, 35), "3 "},
      {"a click on the check box", MoveAndClick(340, 35), "4 "},
      {"a click on the hot spot", MoveAndClick(460, 35), "5 "},
      {"a click on the list's second line", MoveAndClick(60, 114), "7 "},
      {"a click on the list's first line", MoveAndClick(60, 86), "6 "},
      // The list's anchor is its centre, not its top.
      {"a click below the list", MoveAndClick(60, 140), ""},
      {"a click on the disabled button", MoveAndClick(560, 35), ""},
      {"the wheel over a button", {MoveTo(60, 35), WheelDown()}, ""},
      {"the wheel over the list", {MoveTo(60, 86), WheelDown()}, ""},
      {"a click on the menu's first item", MoveAndClick(300, 95), "10 "},
      {"a click on the menu's second item", MoveAndClick(400, 95), "11 "},
      // The keys: the first Tab takes the first control; a control that
      // takes the focus by keys shows its hover, and Enter activates it.
      {"Tab to the text button, Enter", {Tab(), Enter()}, "1 "},
      {"Tab to the colour box, Enter", {Tab(), Enter()}, "2 "},
      {"Tab to the image button, Enter", {Tab(), Enter()}, "3 "},
      {"Tab to the check box, Enter", {Tab(), Enter()}, "4 "},
      {"Tab to the hot spot, Enter", {Tab(), Enter()}, "5 "},
      // The list keeps Tab among its own lines before it lets it go on.
      {"Tab past the disabled button to the list, Tab to its second line, Enter", {Tab(), Tab(), Enter()}, "7 "},
      {"Up to the list's first line, Enter", {Up(), Enter()}, "6 "},
      {"Down to the list's second line, Down on to the menu's first item, Enter", {Down(), Down(), Enter()}, "10 "},
      {"Down to the menu's second item, Enter", {Down(), Enter()}, "11 "},
      {"Tab on to the text panel, Down to its first line, Enter", {Tab(), Down(), Enter()}, "20=0 "},
      // The fourth line scrolls into view: lines 1 to 3 show.
      {"Down three lines in the panel, Enter", {Down(), Down(), Down(), Enter()}, "20=3 "},
      {"Tab past the panel's bar round to the first control, Enter", {Tab(), Enter()}, "1 "},
      // The panel kept its hovered line while it lost the focus.
      {"Shift+Tab back past the bar to the panel, Enter", {HoldShift(), Tab(), ReleaseShift(), Enter()}, "20=3 "},
      {"Shift+Tab back to the menu's last item, Enter", {HoldShift(), Tab(), ReleaseShift(), Enter()}, "11 "},
      {"Shift+Tab within the menu to its first item, Enter", {HoldShift(), Tab(), ReleaseShift(), Enter()}, "10 "},
      // The panel scrolled to show lines 1 to 3: its top line is line 1.
      {"a click on the panel's top line", MoveAndClick(100, panelLine), "20=1 "},
      // A notch scrolls one line; the panel finds the line under the
      // pointer when it moves, so a click without a move takes the line
      // found before.
      {"a wheel notch over the panel, a click without a move", {WheelDown(), ClickAt(100, panelLine)}, "20=1 "},
      {"a move of a pixel, a click on the line now there", MoveAndClick(101, panelLine), "20=2 "},
  };
}

// The record the probe holds after each step.
std::vector<std::string> RecordsAfterEachStep(const std::vector<ControlStep>& steps) {
  std::vector<std::string> records;
  std::string record;
  for (const ControlStep& step : steps) {
    record += step.adds;
    records.push_back(record);
  }
  return records;
}

// The input file of the steps: the pointer at the screen's centre first,
// then a step every 40 frames, its acts 5 frames apart.
constexpr int32_t kFirstStepFrame = 60, kStepFrames = 40, kActFrames = 5;

int32_t StepFrame(size_t step) { return kFirstStepFrame + kStepFrames * int32_t(step); }
// Frames enough for the whole walk.
constexpr uint32_t kWalkFrames = 2000;

std::string InputOf(const std::vector<ControlStep>& steps) {
  std::string text = "1 move 320 240\n";
  for (size_t i = 0; i < steps.size(); ++i) {
    int32_t frame = StepFrame(i);
    for (const PlayerAct& act : steps[i].acts) {
      text += std::to_string(frame) + " " + act.input + "\n";
      frame += kActFrames;
    }
  }
  text += std::to_string(StepFrame(steps.size())) + " quit\n";
  return text;
}

class PlayerControlsProgramTest : public RunningGameTest {
 protected:
  void SetUp() override {
    WriteScripts(kControlsProbe);
    for (const auto& [name, bytes] : ProbePictures()) Write(name, bytes);
  }
  // Runs the input text; the probe's record at every frame, from frame 1.
  std::vector<std::string> RecordsOfEachFrame(const std::string& text) {
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    EXPECT_TRUE(platform::ParseScriptedInput(text, events, &error)) << error;
    platform::ScriptedRun input(std::move(events), true);
    testing::ProgramObjects program;
    GameApplication app;
    std::vector<std::string> records;
    RunInput(app, input, [&] { records.push_back(TextVariables(app)); }, kWalkFrames);
    return records;
  }
};

// Every step gives the record its table says: the pointer's clicks on each
// kind, on nothing and on a disabled button, the wheel, the item menu's
// items, the keys across the kinds and through the lists, and the text
// panel by keys, click and wheel.
TEST_F(PlayerControlsProgramTest, EachKindAnswersAnInputFilesClicksWheelAndKeys) {
  const std::vector<ControlStep> steps = ControlSteps();
  const std::vector<std::string> expected = RecordsAfterEachStep(steps);
  const std::vector<std::string> records = RecordsOfEachFrame(InputOf(steps));
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    // The last frame before the next step: the step's activations (the
    // decide key's 100 ms included) are long taken by then.
    const size_t frame = size_t(StepFrame(i + 1) - 1);
    ASSERT_LT(frame, records.size());
    ASSERT_EQ(records[frame - 1], expected[i]);
  }
}

// --- the same walk in a window ------------------------------------------------------------------

namespace fs = std::filesystem;
using test::Child;
using test::kSlowMachine;
using test::ProbeState;
using test::WaitFor;
using test::WriteBytes;

class PlayerControlsWindowTest : public ::testing::Test {
 protected:
  PlayerControlsWindowTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-controls-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    game_ = root_ / "game";
    fs::create_directories(root_ / "runtime");
    fs::create_directories(root_ / "home");
  }
  ~PlayerControlsWindowTest() override {
    run_ = Child();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The probe's game: a 640 x 480 screen in a window named PROGRAM.
  void WriteGame() {
    test::WriteSettingsFiles(game_, test::ProbeGameSettings());
    std::string error;
    ASSERT_TRUE(test::WriteScripts(game_, kControlsProbe, error)) << error;
    for (const auto& [name, bytes] : ProbePictures()) WriteBytes(game_ / name, bytes);
  }
  bool StartDisplay() {
    if (!test::OnPath("Xvfb") || !test::OnPath("xdotool")) return false;
    if (!xServer_.Start("1024x768x24")) return false;
    display_ = xServer_.Name();
    return true;
  }
  void StartInWindow() { run_ = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()}); }
  bool Xdotool(const std::string& words) {
    const std::string command =
        test::XdotoolOn(display_, 60) + words + " > " + (root_ / "xdotool.txt").string() + " 2>&1";
    return std::system(command.c_str()) == 0;
  }
  std::string XdotoolOutput() const { return test::ReadText(root_ / "xdotool.txt"); }
  // The game's window, focused, and where its client area lies.
  bool Locate() {
    const std::optional<test::WindowPlace> window = test::LocateWindow(display_, "--sync --name '^PROGRAM$'");
    if (!window) return false;
    left_ = window->left;
    top_ = window->top;
    return window->width == 640 && window->height == 480 && Xdotool("windowfocus --sync " + window->id);
  }
  // CONTROLS.DAT's header (the state file's int and text), nothing until
  // the probe wrote it.
  std::optional<ProbeState> Probe() const { return test::ReadProbeState(root_ / "data", "CONTROLS.DAT"); }
  // Waits until the probe has lived `frames` frames more than now: what
  // the X server held for the game by then has reached the scripts.
  bool FramesPass(uint32_t frames) { return test::ProbeFramesPass(root_ / "data", "CONTROLS.DAT", frames); }
  // The act's xdotool words, its pointer move at the window's place.
  std::string Words(const PlayerAct& act) const {
    std::string words = act.xdotool;
    const size_t at = words.find("MOVE(");
    if (at == std::string::npos) return words;
    int32_t x = 0, y = 0;
    std::sscanf(words.c_str() + at + 5, "%d %d", &x, &y);
    return "mousemove " + std::to_string(left_ + x) + " " + std::to_string(top_ + y);
  }
  std::string Err() const { return run_.Err(); }
  std::string Stop() {
    run_.Signal(SIGTERM);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    return status ? test::Describe(*status) : "still running after the signal";
  }

  fs::path root_, game_;
  std::string display_;
  int32_t left_ = 0, top_ = 0;
  test::VirtualDisplay xServer_;
  Child run_;

 private:
  static inline int counter_ = 0;
};

// The walk by the real X pointer and keyboard gives the record the input
// file gives, step by step. Each act follows the one before a few frames
// later (two keys are two presses, a move is seen before the click), and a
// step's record is checked once it has stood a few frames.
TEST_F(PlayerControlsWindowTest, EachKindAnswersThePlayersClicksWheelAndKeysAsAnInputFileDoes) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or xdotool";
  WriteGame();
  StartInWindow();
  ASSERT_TRUE(WaitFor([&] { return Locate(); }, kSlowMachine)) << "no window\n" << Err();
  ASSERT_TRUE(WaitFor([&] { return Probe().has_value(); }, kSlowMachine)) << "no probe\n" << Err();
  ASSERT_TRUE(Xdotool(Words(MoveTo(320, 240)))) << XdotoolOutput();
  ASSERT_TRUE(FramesPass(kActFrames));
  const std::vector<ControlStep> steps = ControlSteps();
  const std::vector<std::string> expected = RecordsAfterEachStep(steps);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    for (const PlayerAct& act : steps[i].acts) {
      ASSERT_TRUE(Xdotool(Words(act))) << XdotoolOutput();
      ASSERT_TRUE(FramesPass(kActFrames)) << Err();
    }
    // The record only grows: once it is no longer on its way to the
    // step's, waiting longer changes nothing.
    WaitFor(
        [&] {
          const std::optional<ProbeState> state = Probe();
          const std::string record = state ? state->text : std::string();
          return record == expected[i] || expected[i].compare(0, record.size(), record) != 0;
        },
        kSlowMachine);
    ASSERT_TRUE(FramesPass(kActFrames)) << Err();
    const std::optional<ProbeState> state = Probe();
    ASSERT_TRUE(state);
    ASSERT_EQ(state->text, expected[i]) << Err();
  }
  EXPECT_EQ(Stop(), "exit 0") << Err();
}

}  // namespace
}  // namespace orrivel
