// The keys whose meaning lies in more than their virtual key, as a player
// meets them in the running program: Ctrl+Enter and Ctrl+J type a line
// feed into a multi-line text entry (and nothing into a single-line one),
// and the keys that share a virtual key with another (Numpad Enter and
// Enter, the right and left Ctrl, Alt and Shift) reach the actions bound
// to each on its own, beside keys whose twins differ in their virtual key
// (the arrows and the number pad, the two slashes). Each walk is played
// headless from an input file and in a window on a virtual X display with
// the real X keyboard (through xdotool), and must give the same record.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProbeGameFiles.h"
#include "ProgramRun.h"
#include "SobAssembler.h"
#include "WindowOnDisplay.h"
#include "game/AppSettings.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using test::Child;
using test::kSlowMachine;
using test::ProbeState;
using test::ReadProbeState;
using test::WaitFor;

// MAIN makes a screen canvas of 640 x 480, a font, a single-line text entry
// at (40, 40) and a multi-line one of three lines at (40, 100), both 200
// long, puts both in the control host and gives the multi-line one the
// focus; then the controls take their input every frame, and each entry's
// text goes to a state file of its own (MULTI.DAT, SINGLE.DAT) with the
// frame count.
constexpr const char* kTwoEntries = R"(
vars
  int font = 0
  int canvas = 0
  int single = 0
  int multi = 0
  int result = 0
  int typed = 0
  int frames = 0
  str multiText size 256
  str singleText size 256
  int multiAt = &multiText
  int singleAt = &singleText
scene MAIN
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  mov $font @singleArgs+8
  native !NativeCreateTextEntry @singleArgs $single
  mov $font @multiArgs+8
  native !NativeCreateTextEntryAlt @multiArgs $multi
  mov $single @attachArgs
  native !NativeAttachControl @attachArgs $result
  mov $multi @attachArgs
  native !NativeAttachControl @attachArgs $result
  native !NativeSetControlFocus $multi $result
  native !NativeSetTextInputHook @one $result
loop:
  native !NativeUpdateControls @none $result
  native !NativeGetControlValue $multi $typed
  mov $multiAt @multiCopy
  mov $typed @multiCopy+4
  native !StrCopy @multiCopy $result
  native !NativeGetControlValue $single $typed
  mov $singleAt @singleCopy
  mov $typed @singleCopy+4
  native !StrCopy @singleCopy $result
  inc $frames
  native !WriteStateFile @multiState $result
  native !WriteStateFile @singleState $result
  yield
  jmp @loop
data
fontArgs:    word @face 16
face:        string ""
canvasArgs:  word 640 480 32 1
singleArgs:  word 40 40 0 200 65535
multiArgs:   word 40 100 0 3 200 65535
attachArgs:  word 0 -1
multiCopy:   word 0 0
singleCopy:  word 0 0
one:         word 1
none:        word 0
multiState:  word @multiName 2 $frames $multiText
multiName:   string "MULTI.DAT"
singleState: word @singleName 2 $frames $singleText
singleName:  string "SINGLE.DAT"
)";

// MAIN takes Enter (0x1C) off action 4, which keeps Numpad Enter (0x9C)
// and gets Space instead, binds Enter alone to action 6 and one key each
// to actions 7 to 16 (the table of KeySteps; what the player's settings
// bound to them goes first), and then, every frame, appends each
// of the actions 4 to 16 newly pressed (native 548) to $record as its
// number and a space; the record goes to KEYS.DAT with the frame count.
constexpr const char* kActionsProbe = R"(
vars
  int result = 0
  int action = 0
  int pressed = 0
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
  mov $digit @put.1
put:
  setind 0 $at
  inc $at
  ret
scene MAIN
  native !ChangeActionBinding @enterOff $result
  native !ClearAction @bind6 $result
  native !SetActionBinding @bind6 $result
  native !ClearAction @bind7 $result
  native !SetActionBinding @bind7 $result
  native !ClearAction @bind8 $result
  native !SetActionBinding @bind8 $result
  native !ClearAction @bind9 $result
  native !SetActionBinding @bind9 $result
  native !ClearAction @bind10 $result
  native !SetActionBinding @bind10 $result
  native !ClearAction @bind11 $result
  native !SetActionBinding @bind11 $result
  native !ClearAction @bind12 $result
  native !SetActionBinding @bind12 $result
  native !ClearAction @bind13 $result
  native !SetActionBinding @bind13 $result
  native !ClearAction @bind14 $result
  native !SetActionBinding @bind14 $result
  native !ClearAction @bind15 $result
  native !SetActionBinding @bind15 $result
  native !ClearAction @bind16 $result
  native !SetActionBinding @bind16 $result
loop:
  set 4 $action
each:
  native !IsActionPressed $action $pressed
  mov $pressed @any.1
any:
  bz 0 @next
  mov $action $value
  call lib:appendNumber
  set 32 $digit
  mov $digit @space.1
space:
  setind 0 $at
  inc $at
next:
  inc $action
  mov $action @more.1
more:
  lt 0 17 $flag
  mov $flag @again.1
again:
  bz 0 @write
  jmp @each
write:
  inc $frames
  native !WriteStateFile @stateArgs $result
  yield
  jmp @loop
data
enterOff:  word 4 0 0x1C 0x39
bind6:     word 6 0 0x1C
bind7:     word 7 0 0x9D
bind8:     word 8 0 0x1D
bind9:     word 9 0 0xB8
bind10:    word 10 0 0x38
bind11:    word 11 0 0x36
bind12:    word 12 0 0x2A
bind13:    word 13 0 0xC8
bind14:    word 14 0 0x48
bind15:    word 15 0 0xB5
bind16:    word 16 0 0x35
stateArgs: word @stateName 2 $frames $record
stateName: string "KEYS.DAT"
)";

// Every frame MAIN writes the three lock keys as the keyboard holds them
// (natives 571 to 573: Scroll Lock, Caps Lock, Num Lock) to LOCKS.DAT as
// three digits, with the frame count.
constexpr const char* kLocksProbe = R"(
vars
  int result = 0
  int flag = 0
  int frames = 0
  str record size 16
  int start = &record
  int at = 0
library
appendFlag:
  mov $flag @toChar.1
toChar:
  add 0 48 $flag
  mov $flag @put.1
put:
  setind 0 $at
  inc $at
  ret
scene MAIN
loop:
  mov $start $at
  native !GetKeyboardByteA @none $flag
  call lib:appendFlag
  native !GetKeyboardByteB @none $flag
  call lib:appendFlag
  native !GetKeyboardByteC @none $flag
  call lib:appendFlag
  inc $frames
  native !WriteStateFile @stateArgs $result
  yield
  jmp @loop
data
none:      word 0
stateArgs: word @stateName 2 $frames $record
stateName: string "LOCKS.DAT"
)";

// One thing the player does: the xdotool words of the real keyboard or
// pointer (a pointer move as MOVE(x y) at the game's client coordinates)
// and the input file's line (without its frame).
struct PlayerAct {
  std::string xdotool;
  std::string input;
};

PlayerAct Key(const std::string& xName, const std::string& inputName) { return {"key " + xName, "key " + inputName}; }
PlayerAct Type(const std::string& text) { return {"type " + text, "text " + text}; }
PlayerAct MoveTo(int32_t x, int32_t y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return {"MOVE(" + at + ")", "move " + at};
}

// A step of a walk: what the player does, and what the probe holds after it.
struct Step {
  const char* name;
  std::vector<PlayerAct> acts;
  std::vector<std::pair<std::string, std::string>> files;  // state file, its text
};

// The typing: the multi-line entry has the focus; the pointer then moves
// onto the single-line one, which takes it.
std::vector<Step> TypingSteps() {
  return {
      {"a line, Ctrl+Enter, a line",
       {Type("a"), Key("ctrl+Return", "Ctrl+Enter"), Type("b")},
       {{"MULTI.DAT", "a\nb"}, {"SINGLE.DAT", ""}}},
      {"Ctrl+J, a third line", {Key("ctrl+j", "Ctrl+J"), Type("c")}, {{"MULTI.DAT", "a\nb\nc"}, {"SINGLE.DAT", ""}}},
      // Three lines are all the box has.
      {"Ctrl+J and Ctrl+Enter on the last line",
       {Key("ctrl+j", "Ctrl+J"), Key("ctrl+Return", "Ctrl+Enter"), Type("d")},
       {{"MULTI.DAT", "a\nb\ncd"}, {"SINGLE.DAT", ""}}},
      {"onto the single-line entry, Ctrl+J and Ctrl+Enter between two letters",
       {MoveTo(100, 50), Type("x"), Key("ctrl+j", "Ctrl+J"), Key("ctrl+Return", "Ctrl+Enter"), Type("y")},
       {{"MULTI.DAT", "a\nb\ncd"}, {"SINGLE.DAT", "xy"}}},
  };
}

// The keys one at a time; the probe's record grows by the actions each
// fires. xdotool holds a right modifier key's left twin with it (it takes
// the modifier the key is for as one to hold), so the input file holds
// the left key over the right one in the same way: both fire, the right
// one's own action among them.
std::vector<Step> KeySteps() {
  struct Row {
    const char* name;
    const char* xName;
    const char* inputName;
    const char* adds;
  };
  const Row rows[] = {
      {"Numpad Enter", "KP_Enter", "NumpadEnter", "4 "},
      {"Enter", "Return", "Enter", "6 "},
      {"Space", "space", "Space", "4 "},
      {"right Ctrl", "Control_R", "Ctrl+RightCtrl", "7 8 "},
      {"left Ctrl", "Control_L", "LeftCtrl", "8 "},
      {"right Alt", "Alt_R", "Alt+RightAlt", "9 10 "},
      {"left Alt", "Alt_L", "LeftAlt", "10 "},
      {"right Shift", "Shift_R", "Shift+RightShift", "11 12 "},
      {"left Shift", "Shift_L", "LeftShift", "12 "},
      {"Up", "Up", "Up", "13 "},
      {"Numpad 8", "KP_8", "Numpad8", "14 "},
      {"Numpad /", "KP_Divide", "NumpadDivide", "15 "},
      {"/ beside the letters", "slash", "Slash", "16 "},
  };
  std::vector<Step> steps;
  std::string record;
  for (const Row& row : rows) {
    record += row.adds;
    steps.push_back({row.name, {Key(row.xName, row.inputName)}, {{"KEYS.DAT", record}}});
  }
  return steps;
}

// The same keys read by polling the keyboard each frame (the player's
// input method 1): a key is held for a few frames, since a poll sees only
// what is down when it looks, and the keys that share a virtual key are
// one key to it, so each fires the actions of both.
std::vector<Step> PolledKeySteps() {
  struct Row {
    const char* name;
    const char* xName;
    const char* inputName;
    const char* adds;
  };
  const Row rows[] = {
      {"Numpad Enter", "KP_Enter", "NumpadEnter", "4 6 "},
      {"Enter", "Return", "Enter", "4 6 "},
      {"Space", "space", "Space", "4 "},
      {"right Ctrl", "Control_R", "RightCtrl", "7 8 "},
      {"left Ctrl", "Control_L", "LeftCtrl", "7 8 "},
      {"right Shift", "Shift_R", "RightShift", "11 12 "},
      {"left Shift", "Shift_L", "LeftShift", "11 12 "},
      {"Up", "Up", "Up", "13 "},
      {"Numpad 8", "KP_8", "Numpad8", "14 "},
      {"Numpad /", "KP_Divide", "NumpadDivide", "15 "},
      {"/ beside the letters", "slash", "Slash", "16 "},
  };
  std::vector<Step> steps;
  std::string record;
  for (const Row& row : rows) {
    record += row.adds;
    steps.push_back({row.name,
                     {{std::string("keydown ") + row.xName, std::string("keydown ") + row.inputName},
                      {std::string("keyup ") + row.xName, std::string("keyup ") + row.inputName}},
                     {{"KEYS.DAT", record}}});
  }
  return steps;
}

// The lock keys one at a time, Caps Lock and Num Lock pressed twice, Scroll
// Lock once: the probe shows Scroll Lock, Caps Lock and Num Lock as each
// press leaves them.
std::vector<Step> LockSteps() {
  return {
      {"Caps Lock on", {Key("Caps_Lock", "CapsLock")}, {{"LOCKS.DAT", "010"}}},
      {"Num Lock on", {Key("Num_Lock", "NumLock")}, {{"LOCKS.DAT", "011"}}},
      {"Scroll Lock on", {Key("Scroll_Lock", "ScrollLock")}, {{"LOCKS.DAT", "111"}}},
      {"a letter leaves them", {Key("a", "A")}, {{"LOCKS.DAT", "111"}}},
      {"Caps Lock off", {Key("Caps_Lock", "CapsLock")}, {{"LOCKS.DAT", "101"}}},
      {"Num Lock off", {Key("Num_Lock", "NumLock")}, {{"LOCKS.DAT", "100"}}},
  };
}

// What a state file held after the last step of a window walk: as the steps
// give it, and as it was read then.
struct StepRecord {
  std::string expected;
  std::string read;
};

// The words of a record's text, sorted.
std::vector<std::string> SortedWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> list{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
  std::sort(list.begin(), list.end());
  return list;
}

// A record that grows from step to step by what each step adds: then the
// text a step must leave is the one read after the last step followed by
// what this step adds (else the step's text itself).
bool Grows(const std::string& text, const StepRecord& last) {
  return text.size() > last.expected.size() && text.compare(0, last.expected.size(), last.expected) == 0;
}

// Whether a window walk's record reads as the step gives it. The X server
// may deliver a key the step presses over two frames (xdotool presses the
// modifier a keysym needs before the key), so the actions one step adds to
// a record that grows from step to step may come in either order; the
// next step then adds to the record as it was read.
bool ReadsAsStep(const std::string& now, const std::string& text, const StepRecord& last) {
  if (now == text) return true;
  if (!Grows(text, last)) return false;
  const std::string adds = text.substr(last.expected.size());
  return now.size() == last.read.size() + adds.size() && now.compare(0, last.read.size(), last.read) == 0 &&
         SortedWords(now.substr(last.read.size())) == SortedWords(adds);
}

// Whether the record may still become what the step gives: shorter than
// that, and holding what it held before.
bool OnItsWay(const std::string& now, const std::string& text, const StepRecord& last) {
  const bool grows = Grows(text, last);
  const std::string& held = grows ? last.read : last.expected;
  const size_t size = grows ? last.read.size() + text.size() - last.expected.size() : text.size();
  return now.size() < size && now.compare(0, held.size(), held) == 0;
}

// The input file of a walk: the pointer at the screen's centre first, then
// a step every 40 frames, its acts 5 frames apart.
constexpr int32_t kFirstStepFrame = 30, kStepFrames = 40, kActFrames = 5;

std::string InputOf(const std::vector<Step>& steps) {
  std::string text = "1 move 320 240\n";
  for (size_t i = 0; i < steps.size(); ++i) {
    int32_t frame = kFirstStepFrame + kStepFrames * int32_t(i);
    for (const PlayerAct& act : steps[i].acts) {
      text += std::to_string(frame) + " " + act.input + "\n";
      frame += kActFrames;
    }
  }
  text += std::to_string(kFirstStepFrame + kStepFrames * int32_t(steps.size())) + " quit\n";
  return text;
}

class KeyMessagesProgramTest : public ::testing::Test {
 protected:
  KeyMessagesProgramTest() {
    root_ = fs::temp_directory_path() / ("orrivel-keys-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    game_ = root_ / "game";
    fs::create_directories(root_);
  }
  ~KeyMessagesProgramTest() override {
    run_ = Child();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The probe's game: a 640 x 480 screen in a window named PROGRAM.
  // The input method is the player's (USER.CFG byte 16): 2 the window's
  // key messages, 1 the keyboard polled each frame.
  void WriteGame(const char* scripts, uint8_t inputMethod = 2) {
    AppSettings settings = test::ProbeGameSettings();
    settings.user[16] = inputMethod;
    test::WriteSettingsFiles(game_, settings);
    std::string error;
    ASSERT_TRUE(test::WriteScripts(game_, scripts, error)) << error;
  }

  std::optional<ProbeState> Probe(const std::string& name) const { return ReadProbeState(root_ / "data", name); }

  // The walk from an input file, headless, to its end: what each state
  // file holds then.
  void ExpectHeadlessWalk(const std::vector<Step>& steps) {
    const fs::path input = root_ / "walk.input";
    std::ofstream(input) << InputOf(steps);
    run_ = test::StartProgramInWindow("", root_, {"--headless", "--input", input.string(), "/L" + game_.string()});
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "the run did not end";
    EXPECT_EQ(test::Describe(*status), "exit 0") << run_.Err();
    for (const auto& [file, text] : steps.back().files) {
      SCOPED_TRACE(file);
      const std::optional<ProbeState> state = Probe(file);
      ASSERT_TRUE(state) << run_.Err();
      EXPECT_EQ(state->text, text);
    }
  }

  // --- the same walk in a window ---
  bool StartDisplay() {
    if (!test::OnPath("Xvfb") || !test::OnPath("xdotool")) return false;
    if (!xServer_.Start("1024x768x24")) return false;
    display_ = xServer_.Name();
    return true;
  }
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
  // Waits until the probe has lived `frames` frames more than now.
  bool FramesPass(const std::string& file, uint32_t frames) { return test::ProbeFramesPass(root_ / "data", file, frames); }
  std::string Words(const PlayerAct& act) const {
    const size_t at = act.xdotool.find("MOVE(");
    if (at == std::string::npos) return act.xdotool;
    int32_t x = 0, y = 0;
    std::sscanf(act.xdotool.c_str() + at + 5, "%d %d", &x, &y);
    return "mousemove " + std::to_string(left_ + x) + " " + std::to_string(top_ + y);
  }

  // The walk by the real X keyboard and pointer, each step's record
  // checked once it has stood a few frames.
  void ExpectWindowWalk(const std::vector<Step>& steps) {
    const std::string clock = steps.front().files.front().first;
    run_ = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()});
    ASSERT_TRUE(WaitFor([&] { return Locate(); }, kSlowMachine)) << "no window\n" << run_.Err();
    ASSERT_TRUE(WaitFor([&] { return Probe(clock).has_value(); }, kSlowMachine)) << "no probe\n" << run_.Err();
    ASSERT_TRUE(Xdotool(Words(MoveTo(320, 240)))) << XdotoolOutput();
    ASSERT_TRUE(FramesPass(clock, kActFrames));
    std::map<std::string, StepRecord> recorded;  // each file's text after the last step
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      for (const PlayerAct& act : step.acts) {
        ASSERT_TRUE(Xdotool(Words(act))) << XdotoolOutput();
        ASSERT_TRUE(FramesPass(clock, kActFrames)) << run_.Err();
      }
      for (const auto& [file, text] : step.files) {
        SCOPED_TRACE(file);
        StepRecord& last = recorded[file];
        // Waiting longer changes nothing once the text is what the step
        // gives, or no longer on its way there.
        WaitFor(
            [&] {
              const std::optional<ProbeState> state = Probe(file);
              const std::string now = state ? state->text : std::string();
              return ReadsAsStep(now, text, last) || !OnItsWay(now, text, last);
            },
            kSlowMachine);
        ASSERT_TRUE(FramesPass(clock, kActFrames)) << run_.Err();
        const std::optional<ProbeState> state = Probe(file);
        ASSERT_TRUE(state);
        ASSERT_TRUE(ReadsAsStep(state->text, text, last)) << state->text << " for " << text << "\n" << run_.Err();
        last = {text, state->text};
      }
    }
    run_.Signal(SIGTERM);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status);
    EXPECT_EQ(test::Describe(*status), "exit 0") << run_.Err();
  }

  fs::path root_, game_;
  std::string display_;
  int32_t left_ = 0, top_ = 0;
  test::VirtualDisplay xServer_;
  Child run_;

 private:
  static inline int counter_ = 0;
};

TEST_F(KeyMessagesProgramTest, CtrlEnterAndCtrlJBreakTheLineOfAMultiLineEntryFromAnInputFile) {
  WriteGame(kTwoEntries);
  ExpectHeadlessWalk(TypingSteps());
}

TEST_F(KeyMessagesProgramTest, CtrlEnterAndCtrlJBreakTheLineOfAMultiLineEntryFromTheXKeyboard) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or xdotool";
  WriteGame(kTwoEntries);
  ExpectWindowWalk(TypingSteps());
}

TEST_F(KeyMessagesProgramTest, KeysSharingAVirtualKeyFireTheirOwnActionsFromAnInputFile) {
  WriteGame(kActionsProbe);
  ExpectHeadlessWalk(KeySteps());
}

TEST_F(KeyMessagesProgramTest, KeysSharingAVirtualKeyFireTheirOwnActionsFromTheXKeyboard) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or xdotool";
  WriteGame(kActionsProbe);
  ExpectWindowWalk(KeySteps());
}

TEST_F(KeyMessagesProgramTest, TheLockKeysShowAsTheyArePressedFromAnInputFile) {
  WriteGame(kLocksProbe);
  ExpectHeadlessWalk(LockSteps());
}

TEST_F(KeyMessagesProgramTest, TheLockKeysShowAsTheyArePressedFromTheXKeyboard) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or xdotool";
  WriteGame(kLocksProbe);
  ExpectWindowWalk(LockSteps());
}

TEST_F(KeyMessagesProgramTest, PolledKeysFireTheActionsOfTheirVirtualKeyFromAnInputFile) {
  WriteGame(kActionsProbe, 1);
  ExpectHeadlessWalk(PolledKeySteps());
}

TEST_F(KeyMessagesProgramTest, PolledKeysFireTheActionsOfTheirVirtualKeyFromTheXKeyboard) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or xdotool";
  WriteGame(kActionsProbe, 1);
  ExpectWindowWalk(PolledKeySteps());
}

TEST_F(KeyMessagesProgramTest, TheLockKeysShowAsTheyArePressedOnAPolledKeyboard) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or xdotool";
  WriteGame(kLocksProbe, 1);
  ExpectWindowWalk(LockSteps());
}

}  // namespace
}  // namespace orrivel
