// A joystick as the running program reads it: the real game, headless, with
// a joystick plugged into the headless input devices that the program polls
// every frame. A probe script asks the joystick natives and the action
// bindings every frame; the test moves the stick and presses its buttons
// between frames and reads what the scripts saw.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ProbeGameFiles.h"
#include "ProgramRun.h"
#include "RunningGame.h"
#include "base/JoystickSlots.h"
#include "game/AppSettings.h"
#include "game/DialogPainter.h"
#include "game/GameMenu.h"
#include "game/SettingsSheet.h"
#include "game/SettingsSheetLayout.h"
#include "game/SettingsSheetWindow.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "platform/headless/HeadlessInput.h"

namespace orrivel::testing {
namespace {

// Every frame MAIN keeps what the scripts see of the first joystick and of
// the actions: the joystick's button count (native 590), the lowest action
// held and the lowest newly pressed (natives 551 and 550 over actions
// 0-19), button 0 newly pressed and held (591, 592), button 7 held and
// button 252 held (its code would pass the last a byte holds: none, never
// the stick's up that a wrapped code would read). First it binds action 7 to button 2
// (device 2, code 6) and adds a binding of action 9 to button 7 (code 11,
// native 553), and keeps both answers.
constexpr const char* kJoystickProbe = R"(
vars
  int result = 0
  int buttons = -7
  int held = -7
  int pressed = -7
  int buttonPressed = -7
  int buttonDown = -7
  int button7Down = -7
  int button252Down = -7
  int bound = -7
  int added = -7
scene MAIN
  native !SetActionBinding @bind7 $bound
  native !AddActionBinding @add9 $added
loop:
  native !GetJoystickValue @none $buttons
  native !FindHeldAction @range $held
  native !FindPressedAction @range $pressed
  native !IsJoystickButtonPressed @button0 $buttonPressed
  native !IsJoystickButtonDown @button0 $buttonDown
  native !IsJoystickButtonDown @button7 $button7Down
  native !IsJoystickButtonDown @button252 $button252Down
  yield
  jmp @loop
data
none:       word 0
range:      word 0 19
bind7:      word 7 2 6
add9:       word 9 2 11
button0:    word 0
button7:    word 7
button252:  word 252
)";

enum Variable : size_t {
  kButtons = 1,
  kHeld,
  kPressed,
  kButtonPressed,
  kButtonDown,
  kButton7Down,
  kButton252Down,
  kBound,
  kAdded
};

// An 8-button stick over 0..65535: thresholds 21845 and 43690.
platform::JoystickCaps EightButtonStick() {
  platform::JoystickCaps caps;
  caps.buttons = 8;
  caps.name = "Pad";
  return caps;
}

class JoystickProgramTest : public RunningGameTest {
 protected:
  JoystickProgramTest() : scopedSource_(source_) { JoystickSlots::Reset(); }
  ~JoystickProgramTest() override { JoystickSlots::Reset(); }

  // The game wants a joystick (user byte 17) and the player's settings
  // switch joysticks on (byte 132), with decide (action 4) on button 1
  // (code 5, byte 133).
  void WriteGame(bool wanted = true, uint8_t joysticksOn = 1, uint8_t decideButton = 5,
                 const std::function<void(AppSettings::AppConfigBlock&)>& adjust = {}) {
    WriteSettings(5, 2, [&](AppSettings& settings) { settings.user[17] = wanted ? 1 : 0; });
    AppSettings::AppConfigBlock block = DefaultAppConfigBlock();
    block[132] = joysticksOn;
    block[133] = decideButton;
    if (adjust) adjust(block);
    Write("APP_CFG.DAT", EncodeAppConfig(block));
    WriteScripts(kJoystickProbe);
  }

  // Runs the game; before frame n the test does what the n-th entry of
  // acts says (when it has one); afterwards trace[n] holds what the scripts
  // saw in the frame before frame n.
  void Play(GameApplication& app, const std::vector<std::function<void()>>& acts) {
    size_t frame = 0;
    app.framePump = [&] {
      trace.push_back(Variables(app));
      if (frame < acts.size() && acts[frame]) acts[frame]();
      ++frame;
      return frame > acts.size() ? 0 : 1;
    };
    RunToEnd(app);
  }

  platform::HeadlessInput source_;
  std::vector<std::vector<int32_t>> trace;

 private:
  platform::ScopedInputSource scopedSource_;
};

// One thing the player does with the stick, held for a few frames, and
// what the scripts see at the end of it: the lowest action held, buttons 0,
// 7 and 252 held, and in how many frames an action (and which) and button 0
// were newly pressed.
struct Move {
  const char* what;
  std::function<void(platform::HeadlessInput&)> act;
  int32_t held;
  int32_t buttonDown;
  int32_t button7Down;
  int32_t button252Down;
  int32_t pressedAction;  // -1: no action newly pressed in any frame
  int32_t buttonPressedFrames;
};

TEST_F(JoystickProgramTest, TheScriptsSeeTheStickAndButtonsThroughTheNativesAndTheBindings) {
  WriteGame();
  source_.PlugJoystick(0, EightButtonStick());
  constexpr uint32_t kCentre = 32767;
  const std::vector<Move> moves = {
      {"at rest", [](auto&) {}, -1, 0, 0, 0, -1, 0},
      {"up to the low threshold", [](auto& in) { in.MoveJoystick(0, kCentre, 21845); }, -1, 0, 0, 0, -1, 0},
      {"up past it", [](auto& in) { in.MoveJoystick(0, kCentre, 21844); }, 0, 0, 0, 0, 0, 0},
      {"right to the high threshold", [](auto& in) { in.MoveJoystick(0, 43690, kCentre); }, -1, 0, 0, 0, -1, 0},
      {"right past it", [](auto& in) { in.MoveJoystick(0, 43691, kCentre); }, 3, 0, 0, 0, 3, 0},
      {"button 0, bound to nothing",
       [](auto& in) {
         in.MoveJoystick(0, kCentre, kCentre);
         in.SetJoystickButtons(0, 1);
       },
       -1, 1, 0, 0, -1, 1},
      {"button 1, the player's decide", [](auto& in) { in.SetJoystickButtons(0, 2); }, 4, 0, 0, 0, 4, 0},
      {"button 2, bound by the scripts", [](auto& in) { in.SetJoystickButtons(0, 4); }, 7, 0, 0, 0, 7, 0},
      {"button 7, added by the scripts", [](auto& in) { in.SetJoystickButtons(0, 0x80); }, 9, 0, 1, 0, 9, 0},
      {"buttons 0 and 2 on a failing read",
       [](auto& in) {
         in.SetJoystickButtons(0, 5);
         in.FailJoystickRead(0, true);
       },
       -1, 0, 0, 0, -1, 0},
      {"the read mended", [](auto& in) { in.FailJoystickRead(0, false); }, 7, 1, 0, 0, 7, 1},
      {"button 8 of eight (none)", [](auto& in) { in.SetJoystickButtons(0, 0x100); }, -1, 0, 0, 0, -1, 0},
      {"unplugged, stick up and button 0",
       [](auto& in) {
         in.SetJoystickButtons(0, 1);
         in.MoveJoystick(0, kCentre, 0);
         in.UnplugJoystick(0);
       },
       -1, 0, 0, 0, -1, 0},
  };
  constexpr size_t kFramesPerMove = 8;
  std::vector<std::function<void()>> acts(kFramesPerMove * (moves.size() + 1));
  // The scripts boot in the first frames: the first move starts after them.
  for (size_t i = 0; i < moves.size(); ++i) acts[kFramesPerMove * (i + 1)] = [this, &moves, i] { moves[i].act(source_); };
  ProgramObjects program;
  GameApplication app;
  Play(app, acts);
  ASSERT_GE(trace.size(), acts.size());
  for (size_t i = 0; i < moves.size(); ++i) {
    SCOPED_TRACE(moves[i].what);
    const size_t first = kFramesPerMove * (i + 1) + 1;
    const size_t last = first + kFramesPerMove - 1;
    const std::vector<int32_t>& end = trace[last];
    ASSERT_GT(end.size(), kAdded);
    EXPECT_EQ(end[kButtons], 8);
    EXPECT_EQ(end[kBound], 0);
    EXPECT_EQ(end[kAdded], 0);
    EXPECT_EQ(end[kHeld], moves[i].held);
    EXPECT_EQ(end[kButtonDown], moves[i].buttonDown);
    EXPECT_EQ(end[kButton7Down], moves[i].button7Down);
    EXPECT_EQ(end[kButton252Down], moves[i].button252Down);
    int pressedFrames = 0, buttonPressedFrames = 0;
    int32_t pressedAction = -1;
    for (size_t f = first; f <= last; ++f) {
      if (trace[f][kPressed] != -1) {
        ++pressedFrames;
        pressedAction = trace[f][kPressed];
      }
      buttonPressedFrames += trace[f][kButtonPressed];
    }
    EXPECT_EQ(pressedAction, moves[i].pressedAction);
    EXPECT_EQ(pressedFrames, moves[i].pressedAction == -1 ? 0 : 1);
    EXPECT_EQ(buttonPressedFrames, moves[i].buttonPressedFrames);
  }
}

// Whether the program opens a joystick at start-up, and whether the scripts
// then see it: the game must want one, a device slot must hold one within
// the system's slot count, and the player's switch must be on for it to
// answer.
TEST_F(JoystickProgramTest, TheProgramTakesTheFirstJoystickThereWhenTheGameWantsOne) {
  struct Case {
    const char* what;
    bool wanted;
    uint8_t switchOn;
    uint32_t slot;
    uint32_t slotCount;
    int32_t buttons;  // native 590
    int32_t bound;    // a script's binding on joystick 0
    int32_t held;     // the stick up and buttons 0 and 1 held
  };
  const Case cases[] = {
      {"none plugged", true, 1, 16, 16, 0, 2, -1},
      {"in slot 3", true, 1, 3, 16, 8, 0, 0},
      {"in slot 3 of two slots", true, 1, 3, 2, 0, 2, -1},
      {"not wanted by the game", false, 1, 0, 16, 0, 2, -1},
      {"switched off by the player", true, 0, 0, 16, 8, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JoystickSlots::Reset();
    for (uint32_t slot = 0; slot < 16; ++slot) source_.UnplugJoystick(slot);
    source_.SetJoystickDeviceCount(c.slotCount);
    if (c.slot < 16) source_.PlugJoystick(c.slot, EightButtonStick());
    WriteGame(c.wanted, c.switchOn);
    trace.clear();
    std::vector<std::function<void()>> acts(16);
    acts[4] = [&] {
      source_.MoveJoystick(c.slot, 32767, 0);
      source_.SetJoystickButtons(c.slot, 3);
    };
    ProgramObjects program;
    GameApplication app;
    Play(app, acts);
    ASSERT_GE(trace.size(), acts.size());
    const std::vector<int32_t>& end = trace.back();
    ASSERT_GT(end.size(), kAdded);
    EXPECT_EQ(end[kButtons], c.buttons);
    EXPECT_EQ(end[kBound], c.bound);
    EXPECT_EQ(end[kAdded], c.bound) << "adding answers as binding does";
    EXPECT_EQ(end[kHeld], c.held);
    EXPECT_EQ(end[kButtonDown], c.held == 0 ? 1 : 0);
  }
}

// The settings sheet's joystick page over the running game, driven by an
// input file: with a joystick there its fields take the buttons pressed
// (a button another field holds moves over), Delete clears the focused
// field, and OK binds the actions at once.
TEST_F(JoystickProgramTest, TheSettingsSheetsButtonFieldsTakeButtonsAndDeleteClearsOne) {
  // Decide on nothing, cancel on button 2 (code 6), auto play on button 3.
  WriteGame(true, 1, 0, [](AppSettings::AppConfigBlock& block) {
    block[134] = 6;
    block[135] = 7;
  });
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput(
      "0 joyplug 0 8\n"
      "10 joybuttons 0 4\n"  // button 2 into decide, out of cancel
      "12 joybuttons 0 0\n"
      "14 joybuttons 0 0x2\n"  // button 1 into cancel, the field after
      "16 joybuttons 0 0\n"
      "18 key Delete\n"  // auto play, the field after, cleared
      "20 key enter\n"   // OK
      "26 joybuttons 0 4\n"
      "34 quit\n",
      events, &error))
      << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  run.HoldStartKeys();
  ProgramObjects program;
  GameApplication app;
  bool opened = false;
  int sheetResult = -1;
  std::array<uint8_t, 3> stored{};
  std::vector<int32_t> seen;
  app.settingsSheetOpened = [&](platform::WindowId window) {
    backend().PostMessage(window, platform::WM_COMMAND,
                          SettingsSheetWindow::kFirstPageCommand + SettingsSheet::kInputPage, 0);
    backend().PostMessage(window, platform::WM_COMMAND,
                          (SettingsSheetWindow::kSetFocusNotify << 16) | SettingsSheetWindow::kFirstFieldId, 0);
  };
  RunInput(app, run, [&] {
    seen = Variables(app);
    if (opened || app.framesRun < 3) return;
    opened = true;
    app.windowCommands.OnMenuCommand(kCommandSettingsFromMenu, 0);
    sheetResult = int(app.framesRun);
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = app.settings.blocks.appConfig[133 + i];
  });
  EXPECT_GE(sheetResult, 20);  // closed by the Enter key of frame 20
  EXPECT_EQ(stored, (std::array<uint8_t, 3>{6, 5, 0}));
  // Button 2 held after OK: decide (action 4), which the sheet gave it.
  ASSERT_GT(seen.size(), kBound);
  EXPECT_EQ(seen[kHeld], 4);
  EXPECT_EQ(seen[kButtonDown], 0);
}

// The settings sheet's joystick page as the player sees it over the running
// game: without a joystick its check box and button fields are greyed;
// with one the check box is live, and the fields too once it is ticked,
// whether by the player's settings or by the player's click on the sheet.
TEST_F(JoystickProgramTest, TheSettingsSheetGreysItsJoystickControlsWithoutAJoystick) {
  struct Case {
    const char* what;
    bool plugged;
    uint8_t on;   // byte 132
    bool tick;    // the player ticks the box before the second look
    bool boxLive, fieldsLive, fieldsLiveAfter;
  };
  const Case cases[] = {
      {"no joystick, switched on", false, 1, true, false, false, false},
      {"a joystick, switched off", true, 0, false, true, false, false},
      {"a joystick, switched on", true, 1, false, true, true, true},
      {"a joystick, ticked on the sheet", true, 0, true, true, false, true},
  };
  // Where the page's controls lie on the sheet's client area.
  AppSettings::AppConfigBlock defaults = DefaultAppConfigBlock();
  SettingsSheet::Memory memory;
  SettingsSheet layout(defaults, memory, SettingsSheet::Services{});
  layout.Open();
  layout.ShowPage(SettingsSheet::kInputPage);
  const platform::DialogRequest page = LayOutSettingsSheet(layout, true);
  auto rectOf = [&](uint16_t id) {
    for (const platform::DialogControl& control : page.controls)
      if (control.id == id) return control.rect;
    ADD_FAILURE() << "no control " << id;
    return platform::Rect{};
  };
  constexpr uint16_t kJoystickBox = 1068;
  const uint16_t firstField = SettingsSheetWindow::kFirstFieldId;
  const uint16_t lastField = uint16_t(firstField + SettingsSheet::kFieldCount - 1);
  constexpr uint32_t kLive = 0xFFFFFF, kGreyed = 0xD4D0C8;  // a live control's inside, a greyed one's
  // Where the sheet's client area stands on the game's (the sheet centres
  // on the game's whole window, its caption and menu bar included); the
  // input file's click needs it before the sheet opens.
  constexpr platform::Point kSheetClient{111, 51};

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteGame(true, c.on, 5);
    std::string input = c.plugged ? "0 joyplug 0 8\n" : "";
    input += "10 snapshot before\n";
    const platform::Rect box = rectOf(kJoystickBox);
    if (c.tick) {
      input += "12 click " + std::to_string(kSheetClient.x + box.left + 6) + " " +
               std::to_string(kSheetClient.y + (box.top + box.bottom) / 2) + "\n";
    }
    input += "16 snapshot after\n18 key Escape\n24 quit\n";
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    run.HoldStartKeys();
    ProgramObjects program;
    GameApplication app;
    platform::Point client{-1, -1};
    bool opened = false;
    app.settingsSheetOpened = [&](platform::WindowId window) {
      const platform::Rect placed = backend().GetWindowRect(window);
      const platform::Point corner = backend().ScreenToClient(app.mainWindow.GetHandle(), {placed.left, placed.top});
      const platform::Point origin = DialogPainter::ClientOrigin();
      client = {corner.x + origin.x, corner.y + origin.y};
      backend().PostMessage(window, platform::WM_COMMAND,
                            SettingsSheetWindow::kFirstPageCommand + SettingsSheet::kInputPage, 0);
    };
    RunInput(app, run, [&] {
      if (opened || app.framesRun < 3) return;
      opened = true;
      app.windowCommands.OnMenuCommand(kCommandSettingsFromMenu, 0);
    });
    ASSERT_TRUE(opened);
    ASSERT_EQ(client, kSheetClient);
    // Inside the box's square, left of its tick; inside each field, right
    // of its text.
    auto inside = [&](const char* shot, uint16_t id) {
      const platform::Rect r = rectOf(id);
      const bool box = id == kJoystickBox;
      return Shown(shot, client.x + (box ? r.left + 2 : r.right - 4), client.y + (r.top + r.bottom) / 2);
    };
    EXPECT_EQ(inside("before", kJoystickBox), c.boxLive ? kLive : kGreyed);
    for (const uint16_t field : {firstField, lastField}) {
      EXPECT_EQ(inside("before", field), c.fieldsLive ? kLive : kGreyed) << field;
      EXPECT_EQ(inside("after", field), c.fieldsLiveAfter ? kLive : kGreyed) << field;
    }
  }
}

// Every frame MAIN writes JOY.DAT: three digits, the first joystick's
// button count, the lowest action held plus one (0: none) and whether
// button 2 (code 6) is held.
constexpr const char* kJoystickStateProbe = R"(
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
  native !GetJoystickValue @none $flag
  call lib:appendFlag
  native !FindHeldAction @range $flag
  inc $flag
  call lib:appendFlag
  native !IsJoystickButtonDown @button2 $flag
  call lib:appendFlag
  inc $frames
  native !WriteStateFile @stateArgs $result
  yield
  jmp @loop
data
none:      word 0
range:     word 0 19
button2:   word 2
stateArgs: word @stateName 2 $frames $record
stateName: string "JOY.DAT"
)";

// The program itself on an input file: a joystick there from the start
// with its stick up, then button 2 pressed and the stick let go. Decide
// (action 4) is on button 2 in the player's settings. Headless the file's
// joystick is the headless back end's; in a window on a virtual X display
// it is a virtual joystick of SDL's, read through SDL as a player's stick
// is (skipped without Xvfb).
class JoystickInputFileTest : public ::testing::TestWithParam<bool> {};

TEST_P(JoystickInputFileTest, TheProgramReadsAJoystickFromAnInputFile) {
  namespace fs = std::filesystem;
  const bool inWindow = GetParam();
  test::VirtualDisplay display;
  if (inWindow && !display.Start()) GTEST_SKIP() << "no virtual display";
  const fs::path root = fs::temp_directory_path() /
                        ("orrivel-joystick-" + std::to_string(::getpid()) + (inWindow ? "-window" : ""));
  const fs::path game = root / "game";
  fs::create_directories(game / "script");
  AppSettings settings = test::ProbeGameSettings();
  settings.SetSaveFolderMode(5);
  settings.user[17] = 1;
  test::WriteSettingsFiles(game, settings);
  AppSettings::AppConfigBlock block = DefaultAppConfigBlock();
  block[132] = 1;
  block[133] = 6;
  test::WriteBytes(game / "APP_CFG.DAT", EncodeAppConfig(block));
  std::string error;
  ASSERT_TRUE(test::WriteScripts(game, kJoystickStateProbe, error)) << error;
  struct Walk {
    const char* input;
    const char* state;
  };
  const Walk walks[] = {
      {"0 joyplug 0 8\n0 joymove 0 32767 0\n8 quit\n", "810"},
      {"0 joyplug 0 8\n0 joymove 0 32767 0\n5 joybuttons 0 4\n10 joymove 0 32767 32767\n16 quit\n", "851"},
      {"5 joyplug 0 8\n8 joybuttons 0 4\n12 quit\n", "000"},  // plugged after the start: not opened
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.input);
    std::error_code ignored;
    fs::remove(game / "JOY.DAT", ignored);
    const fs::path input = root / "walk.input";
    std::ofstream(input) << walk.input;
    std::vector<std::string> args = {"--input", input.string(), "/L" + game.string()};
    if (!inWindow) args.insert(args.begin(), "--headless");
    test::Child run = test::StartProgramInWindow(display.Name(), root, args);
    const std::optional<int> status = run.Wait(test::kSlowMachine);
    ASSERT_TRUE(status) << "the run did not end";
    EXPECT_EQ(test::Describe(*status), "exit 0") << run.Err();
    const std::optional<test::ProbeState> state = test::ReadProbeState(root, "JOY.DAT");
    ASSERT_TRUE(state) << run.Err();
    EXPECT_EQ(state->text, walk.state);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

INSTANTIATE_TEST_SUITE_P(HeadlessOrInAWindow, JoystickInputFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "InAWindow" : "Headless";
                         });

}  // namespace
}  // namespace orrivel::testing
