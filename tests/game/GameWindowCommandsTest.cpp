// The main window's commands, switches and prompts on a running headless
// game.
#include "game/GameWindowCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "GameNativeCalls.h"
#include "RunningGame.h"
#include "base/InputManager.h"
#include "base/MouseDevice.h"
#include "game/GameMenu.h"
#include "natives/AppNativePort.h"
#include "natives/ProcessObjects.h"
#include "natives/WindowCommandRecords.h"
#include "platform/Messages.h"
#include "platform/ScriptedInput.h"
#include "resource/BaseFolder.h"
#include "script/ScriptAddressSpace.h"
#include "sound/MovieBinding.h"
#include "sound/movies/MoviePlayerRig.h"
#include "platform/DisplayMachine.h"
#include "platform/FileDialogs.h"

namespace orrivel {
namespace {

using platform::DialogRequest;
using testing::ObservedDialogs;
using testing::Utf8;

// Adds nothing to RunningGameTest, so each test gets that fixture's headless backend and helpers
// as they are.
class WindowCommandsTest : public testing::RunningGameTest {};

using testing::CallNative;

// Native 578 hands its flag to the mouse device through the main window.
TEST_F(WindowCommandsTest, Native578PassesItsFlagToTheMouse) {
  ProcessObjects objects;
  // SetProcessObjects hands back the objects installed before. They are kept here and put back
  // only after the inner block has ended the game, so the game never outlives the objects it was
  // run with.
  ProcessObjects* const previous = SetProcessObjects(&objects);
  {
    // The game lets go of the run's objects when it ends.
    GameApplication app;
    // Everything in the lambda runs inside the running game, where app.scripts and the input
    // devices exist.
    RunWith(app, [&] {
      ASSERT_NE(app.scripts, nullptr);
      MouseDevice* mouse = app.Input().Mouse();
      ASSERT_NE(mouse, nullptr);
      // Setting the flag to 7 leaves the cursor state at 1, not 7, so the device keeps only
      // whether the flag is non-zero.
      EXPECT_EQ(CallNative(*app.scripts, 578, {7}), 0u);
      EXPECT_EQ(mouse->CursorState(), 1u);
      EXPECT_EQ(CallNative(*app.scripts, 578, {0}), 0u);
      EXPECT_EQ(mouse->CursorState(), 0u);
      // Setting it again after clearing it shows the flag follows each call both ways, rather than
      // sticking at its first value.
      EXPECT_EQ(CallNative(*app.scripts, 578, {7}), 0u);
      EXPECT_EQ(mouse->CursorState(), 1u);
    });
  }
  SetProcessObjects(previous);
}

// Native 10 asking for the window: on a monitor whose work area is just as
// wide as the game the window is centred on it (its height does not fit,
// so it stays where it is vertically). The window is the game's 640 x 480
// and its menu bar above.
TEST_F(WindowCommandsTest, Native10CentresAWindowAsWideAsTheWorkArea) {
  platform::MonitorDesc monitor;
  // The monitor is exactly 640 wide and as tall as the game plus the menu bar. Its work area is 40
  // pixels shorter, so the window's width can fit it but its height cannot.
  monitor.bounds = platform::Rect{0, 0, 640, 480 + platform::kMenuBarHeight};
  monitor.workArea = platform::Rect{0, 0, 640, 440 + platform::kMenuBarHeight};
  monitor.depth = 32;
  monitor.refresh = 60;
  monitor.deviceName = "headless-0";
  monitor.isPrimary = true;
  // The monitor list is replaced before the app is made, so this is the only monitor the game
  // sees.
  backend().SetMonitors({monitor});
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_NE(app.scripts, nullptr);
    ASSERT_EQ(app.gameWidth, 640);
    const platform::WindowId window = app.mainWindow.GetHandle();
    // The window is moved to (30, 7) at its own size, so a centring shows as the left edge leaving
    // 30 while the top stays at 7.
    backend().MoveWindow(window, platform::Rect{30, 7, 30 + backend().GetWindowRect(window).Width(),
                                                7 + backend().GetWindowRect(window).Height()});
    // Without the scripts' permission the mode stays and nothing moves.
    app.systemKeyFlags &= uint8_t(~AppNativePort::kOptionModeChange);
    // With kOptionModeChange cleared the native answers 1 and the window keeps its left edge of
    // 30.
    EXPECT_EQ(CallNative(*app.scripts, 10, {3}), 1u);
    EXPECT_EQ(backend().GetWindowRect(window).left, 30);
    app.systemKeyFlags |= AppNativePort::kOptionModeChange;
    // With the option set the same call answers 0 and moves the window.
    EXPECT_EQ(CallNative(*app.scripts, 10, {3}), 0u);
    const platform::Rect outer = backend().GetWindowRect(window);
    // The outer rect includes the frame, so the expected left is worked out from its width. An
    // outer width of exactly 640 would give a left of 0.
    EXPECT_EQ(outer.left, (640 - outer.Width()) / 2);
    EXPECT_EQ(outer.top, 7);
    // Mode 2 is the windowed mode here; the Alt+Enter tests below reach 1 for full screen and come
    // back to 2.
    EXPECT_EQ(app.screenMode, 2);
  });
}

TEST_F(WindowCommandsTest, TheWindowHasTheGamesMenuAndAccelerators) {
  GameApplication app;
  RunWith(app, [&] {
    platform::Menu& menu = WindowMenu(app);
    // The bar has five top menus; the first holds the six system commands checked below.
    ASSERT_EQ(menu.Items().size(), 5u);
    const platform::MenuItem& system = menu.Items()[0];
    EXPECT_EQ(Utf8(system.text), "システム(&M)");
    ASSERT_EQ(system.children.size(), 6u);
    // The item text carries its shortcut after a tab.
    EXPECT_EQ(Utf8(system.children[0].text), "画面モード変更(&D)\tShift+D");
    // Quit and version sit at the fourth and sixth places of the system menu; their places follow
    // from the menu's build order.
    EXPECT_EQ(system.children[3].id, uint32_t(kCommandQuit));
    EXPECT_EQ(system.children[5].id, uint32_t(kCommandVersion));
    // The switches' defaults: settings and the screen mode on, the rest grey.
    EXPECT_TRUE(Enabled(app, kCommandScreenMode));
    EXPECT_FALSE(Enabled(app, kCommandReturnToTitle));
    EXPECT_TRUE(Enabled(app, kCommandSettings));
    EXPECT_FALSE(Enabled(app, kCommandSave));
    EXPECT_FALSE(Enabled(app, kCommandLoad));
    // Seven accelerators are installed for the window alongside the menu.
    EXPECT_EQ(app.accelerators.size(), 7u);
  });
}

// Alt+Enter and the maximise box both change the screen mode; with switch
// 4 clear neither does anything, the item is grey and the box is gone.
TEST_F(WindowCommandsTest, AltEnterAndTheMaximiseBoxChangeTheScreenMode) {
  // switchOn says whether switch 4 (screen mode) stays on; byKeys picks Alt+Enter over the
  // maximise system command.
  struct Case {
    const char* name;
    bool switchOn;
    bool byKeys;
  };
  for (const Case c : {Case{"keys", true, true}, Case{"box", true, false}, Case{"keys off", false, true},
                       Case{"box off", false, false}}) {
    SCOPED_TRACE(c.name);
    GameApplication app;
    RunWith(app, [&] {
      const platform::WindowId window = app.mainWindow.GetHandle();
      ASSERT_EQ(app.screenMode, 2);
      if (!c.switchOn) {
        // UpdateMenuBar answers 0 for a valid switch. Clearing switch 4 greys the item and takes
        // WS_MAXIMIZEBOX out of the window's style.
        EXPECT_EQ(app.windowCommands.UpdateMenuBar(GameWindowCommands::kSwitchScreenMode, false), 0);
        EXPECT_FALSE(Enabled(app, kCommandScreenMode));
        EXPECT_EQ(backend().GetStyle(window) & platform::WS_MAXIMIZEBOX, 0u);
      } else {
        EXPECT_NE(backend().GetStyle(window) & platform::WS_MAXIMIZEBOX, 0u);
      }
      const auto press = [&] {
        if (c.byKeys) {
          // The key is posted, not sent, so it only reaches the window when the queue is pumped
          // below.
          backend().PostMessage(window, platform::WM_SYSKEYDOWN, platform::VK_RETURN, 0);
        } else {
          // SC_MAXIMIZE goes straight to the window procedure, as the maximise box would deliver
          // it.
          app.mainWindow.SendWindowMessage(platform::WM_SYSCOMMAND, platform::SC_MAXIMIZE, 0);
        }
        // Pumping runs the posted Alt+Enter before the mode is checked.
        app.PumpMessages(true);
      };
      press();
      // The first press reaches full screen only with the switch on; with it off the mode stays 2.
      EXPECT_EQ(app.screenMode, c.switchOn ? 1 : 2);
      // The second press returns to the window in the on cases and changes nothing in the off
      // cases, so both end at 2.
      press();
      EXPECT_EQ(app.screenMode, 2);
      // Back in the window the menu shows the switches again.
      EXPECT_EQ(Enabled(app, kCommandScreenMode), c.switchOn);
      EXPECT_FALSE(Enabled(app, kCommandReturnToTitle));
    });
    // The toggling, refused or not, leaves no error code once the run ends.
    EXPECT_EQ(app.errorCode, 0);
  }
}

// MAIN draws straight into a screen canvas of its own without a scene (one
// that hands on only what changed): black with a red square at (8, 8),
// once; nothing on the screen changes afterwards.
constexpr const char* kStillPicture = R"(
vars
  int canvas = 0
  int result = 0
scene MAIN
  native !NativeGetScreenImage @none $canvas
  mov $canvas @black
  native !NativeFillRect @black $result
  mov $canvas @red
  native !NativeFillRect @red $result
loop:
  yield
  jmp @loop
data
none:   word 0
black:  word 0 0xFF000000 65535 0 0 0
red:    word 0 0xFFFF0000 8 8 24 24
)";

// A window taken to full screen and back by the player's Alt+Enter shows
// the game's picture again at once, though nothing on it has changed since
// the window last showed it: the input file's snapshot after the return is
// the one taken before the switch.
TEST_F(WindowCommandsTest, AWindowBackFromFullScreenShowsThePictureAgain) {
  // The script is written into the game folder the app loads its scripts from.
  WriteScripts(kStillPicture);
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  // Snapshot "before" comes before the first Alt+Enter and "after" after the second, so the two
  // pictures bracket the whole trip to full screen and back.
  ASSERT_TRUE(platform::ParseScriptedInput("4 snapshot before\n6 key Alt+Enter\n10 key Escape\n11 key Escape\n"
                                           "14 key Alt+Enter\n18 snapshot after\n20 quit\n",
                                           events, &error))
      << error;
  // The run writes its snapshots as before.png and after.png into the test folder, where they are
  // read back below.
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  GameApplication app;
  bool wasFullScreen = false;
  // The per-frame callback only records whether full screen was ever reached, since by the end the
  // mode is back to 2.
  RunInput(app, run, [&] { wasFullScreen = wasFullScreen || app.screenMode == 1; });
  ASSERT_TRUE(wasFullScreen) << "Alt+Enter did not reach full screen";
  ASSERT_EQ(app.screenMode, 2) << "the second Alt+Enter did not bring back the window";
  // An empty list means every snapshot the input asked for was taken.
  EXPECT_EQ(run.FailedSnapshots(), std::vector<std::string>{});
  tools::PngPicture before, after;
  ASSERT_TRUE(tools::ReadPng((folder_ / "before.png").string(), &before, &error)) << error;
  ASSERT_TRUE(tools::ReadPng((folder_ / "after.png").string(), &after, &error)) << error;
  // The square's corner is red and a point away from it is black. This shows the "before" snapshot
  // holds the script's picture and not a blank screen.
  EXPECT_EQ(Shown("before", 8, 8), 0xFF0000u);
  EXPECT_EQ(Shown("before", 40, 8), 0x000000u);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  // The whole pixel arrays must match, not just the sampled points.
  EXPECT_TRUE(after.pixels == before.pixels) << "the picture after the return differs from the one before";
}

// In full screen the menu is carried by a strip window of its own; a
// command chosen there runs as it does from the main window's menu, each
// time the strip is made again.
TEST_F(WindowCommandsTest, TheFullScreenMenuStripRunsTheGamesCommands) {
  GameApplication app;
  RunWith(app, [&] {
    // Two rounds check that a strip made again after being destroyed still carries the commands.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      // Alt+Enter, as the player would press it, takes the game to full screen first.
      backend().PostMessage(app.mainWindow.GetHandle(), platform::WM_SYSKEYDOWN, platform::VK_RETURN, 0);
      app.PumpMessages(true);
      ASSERT_EQ(app.screenMode, 1);
      // ShowFullScreenMenu answers 0 once it has made the strip window tested next.
      ASSERT_EQ(app.ShowFullScreenMenu(), 0);
      ASSERT_TRUE(app.fullScreenMenuWindow.IsValid());
      // The screen-mode command sent to the strip takes the game back to the window, as it does
      // from the main menu.
      app.fullScreenMenuWindow.SendWindowMessage(platform::WM_COMMAND, kCommandScreenMode, 0);
      app.PumpMessages(true);
      EXPECT_EQ(app.screenMode, 2);
      // Destroying the strip lets the next round make a fresh one.
      app.fullScreenMenuWindow.Destroy();
    }
  });
  EXPECT_EQ(app.errorCode, 0);
}

TEST_F(WindowCommandsTest, AScreenModeTheDisplayRefusesKeepsTheWindow) {
  GameApplication app;
  std::vector<std::string> boxes;
  RunWith(app, [&] {
    // A copy of the current display machine is made with every driver set to fail creation. It is
    // installed only for this scope.
    platform::DisplayMachine machine = platform::CurrentDisplayMachine();
    for (platform::MachineDriver& driver : machine.drivers) driver.failCreate = true;
    platform::ScopedDisplayMachine refusing(machine);
    // The command tries full screen, fails, and leaves the mode at 2 (window).
    app.windowCommands.OnMenuCommand(kCommandScreenMode, 0);
    EXPECT_EQ(app.screenMode, 2);
  });
  // The failure is reported as error code 2 once the run has ended.
  EXPECT_EQ(app.errorCode, 2);
  for (const auto& box : backend().MessageBoxes()) boxes.push_back(Utf8(box.text));
  // The player is told with a message box bearing this exact text.
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "画面モード切替に失敗"), boxes.end());
}

TEST_F(WindowCommandsTest, ReturnToTitleAsksAndSetsThePendingInterrupt) {
  // answer is the button the dialog returns (1 for yes, 2 for no), texts the dialog texts expected
  // in order, and pending the expected pendingInterrupt.
  struct Case {
    const char* name;
    bool switchOn;
    bool modalOpen;
    bool clearedWhileAsking;
    uint16_t answer;
    std::vector<std::string> texts;
    uint8_t pending;
  };
  const std::string question = "タイトルに戻ります。\nよろしいですか？";
  const std::string refused =
      "現在の状態でタイトルに戻ることは出来ません。\r\n行える状態になってから再度、実行して下さい。";
  // "yes" sets the interrupt to 1, "no" leaves 0, and a cleared switch asks nothing. An open
  // notice shows only the notice, and a switch cleared during the question adds the refusal text
  // without setting the interrupt.
  const Case cases[] = {
      {"yes", true, false, false, 1, {question}, 1},
      {"no", true, false, false, 2, {question}, 0},
      {"switched off", false, false, false, 1, {}, 0},
      {"prompt open", true, true, false, 1, {"x"}, 0},
      {"cleared meanwhile", true, false, true, 1, {question, refused}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObservedDialogs dialogs;
    platform::ScopedDialogs scoped(dialogs);
    GameApplication app;
    // 0xFF is a value no case expects, so a run that never reached the read would fail.
    uint8_t pending = 0xFF;
    RunWith(app, [&] {
      app.windowCommands.UpdateMenuBar(GameWindowCommands::kSwitchReturnToTitle, c.switchOn);
      EXPECT_EQ(Enabled(app, kCommandReturnToTitle), c.switchOn);
      dialogs.Answer(c.answer);
      // While the question is open the modal command is kModalReturnToTitle. The hook clears
      // itself so that a second dialog, such as the refusal, does not run it again.
      dialogs.whileOpen = [&](const DialogRequest&) {
        EXPECT_EQ(app.windowCommands.ModalCommand(), GameWindowCommands::kModalReturnToTitle);
        if (c.clearedWhileAsking) app.windowCommands.UpdateMenuBar(GameWindowCommands::kSwitchReturnToTitle, false);
        dialogs.whileOpen = nullptr;
      };
      if (c.modalOpen) {
        // A notice sent from the scripts is open: the command waits its turn.
        dialogs.whileOpen = [&](const DialogRequest&) {
          dialogs.whileOpen = nullptr;
          app.windowCommands.OnMenuCommand(kCommandReturnToTitle, 0);
        };
        // Opens the scripts' notice with text "x"; its hook then issues the command.
        app.dialogs.SendMessageIfWindow(0, "x");
      } else {
        app.windowCommands.OnMenuCommand(kCommandReturnToTitle, 0);
      }
      // The interrupt is read inside the run, before the game ends.
      pending = app.pendingInterrupt;
      // Every path, answered, refused or skipped, must leave no modal command behind.
      EXPECT_EQ(app.windowCommands.ModalCommand(), GameWindowCommands::kModalNone);
    });
    EXPECT_EQ(dialogs.Texts(), c.texts);
    EXPECT_EQ(pending, c.pending);
  }
}

TEST_F(WindowCommandsTest, ClosingAsksAndNoKeepsTheGameRunning) {
  // Answer 2 (No) must keep the window alive and answer 1 must let it close.
  for (const uint16_t answer : {uint16_t(2), uint16_t(1)}) {
    SCOPED_TRACE(answer);
    ObservedDialogs dialogs;
    platform::ScopedDialogs scoped(dialogs);
    GameApplication app;
    bool alive = false;
    RunWith(app, [&] {
      dialogs.Answer(answer);
      dialogs.whileOpen = [&](const DialogRequest& request) {
        EXPECT_EQ(app.windowCommands.ModalCommand(), GameWindowCommands::kModalQuit);
        // The quit question uses the message template two places after kMessageDialogTemplate.
        EXPECT_EQ(request.templateId, kMessageDialogTemplate + 2);
      };
      app.windowCommands.OnMenuCommand(kCommandQuit, 0);
      // Read right after the command returns, inside the run, while a closed window would already
      // be gone.
      alive = app.mainWindow.IsValid();
    });
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"『COMMANDS』\nを終了しますか？"});
    EXPECT_EQ(alive, answer == 2);
  }
}

// A close while the full-screen display is still given back (the window is
// minimised) waits until the window is active again, then asks.
TEST_F(WindowCommandsTest, AMinimisedFullScreenCloseWaitsForTheDisplay) {
  GameApplication app;
  RunWith(app, [&] {
    const platform::WindowId window = app.mainWindow.GetHandle();
    // The window is minimised and pendingDisplayRestore is set, the state of a full-screen game
    // whose display was given back.
    backend().ShowWindow(window, platform::SW_MINIMIZE);
    app.pendingDisplayRestore = 1;
    bool deferredWhileRestoring = false;
    // The watcher sits in front of the window's procedure. On activation (WM_ACTIVATEAPP with a
    // non-zero wParam) it notes whether the close is deferred, then forwards every message
    // unchanged.
    struct Watcher : platform::WindowClient {
      intptr_t WindowProcedure(platform::WindowId w, uint32_t m, uintptr_t wp, intptr_t lp) override {
        if (m == platform::WM_ACTIVATEAPP && wp != 0) *seen = commands->CloseDeferred();
        return next->WindowProcedure(w, m, wp, lp);
      }
      platform::WindowClient* next = nullptr;
      GameWindowCommands* commands = nullptr;
      bool* seen = nullptr;
    } watcher;
    watcher.commands = &app.windowCommands;
    watcher.seen = &deferredWhileRestoring;
    // SetWindowClient hands back the client it replaces; the watcher chains to it and puts it back
    // once the close has been sent.
    watcher.next = backend().SetWindowClient(window, &watcher);
    // A stored mode is given to the screen so the restore has a mode to go back to.
    app.screen->storedModes[0] = {1024, 768, 32, 60};
    // By the time this send returns the window has been restored and activated while the close was
    // still deferred, and no dialog has been shown.
    app.mainWindow.SendWindowMessage(platform::WM_CLOSE, 0, 0);
    backend().SetWindowClient(window, watcher.next);
    EXPECT_TRUE(deferredWhileRestoring);
    EXPECT_FALSE(backend().IsMinimized(window));
    EXPECT_TRUE(dialogs_.Transcript().empty());
    // The window came back: the close goes on and asks.
    EXPECT_FALSE(app.windowCommands.CloseDeferred());
    dialogs_.Answer(2);
    app.PumpMessages(true);
    EXPECT_EQ(dialogs_.Transcript().size(), 1u);
    EXPECT_TRUE(app.mainWindow.IsValid());
  });
}

TEST_F(WindowCommandsTest, SessionEndWritesTheSettingsAndDestroyStoresThePlace) {
  WriteSettings(1);
  GameApplication app;
  RunWith(app, [&] {
    // The settings file is removed first, so its presence afterwards proves the end-session query
    // wrote it.
    std::filesystem::remove(folder_ / "USER.CFG");
    // Answering 1 allows the session to end; the settings and APP_CFG.DAT are written before the
    // answer.
    intptr_t allowed = app.mainWindow.SendWindowMessage(platform::WM_QUERYENDSESSION, 0, 0);
    EXPECT_EQ(allowed, 1);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "USER.CFG"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "SAVEDATA" / "APP_CFG.DAT"));
    const platform::WindowId window = app.mainWindow.GetHandle();
    // The window is placed at (37, 41) and then destroyed. The place it had at destruction is what
    // savedWindowX and savedWindowY hold after the run.
    backend().MoveWindow(window, platform::Rect{37, 41, 37 + 700, 41 + 500});
    backend().DestroyWindow(window);
  });
  EXPECT_EQ(app.savedWindowX, 37);
  EXPECT_EQ(app.savedWindowY, 41);
}

TEST_F(WindowCommandsTest, MenuSwitchesGreyTheirItems) {
  GameApplication app;
  RunWith(app, [&] {
    GameWindowCommands& commands = app.windowCommands;
    // Switches run from 0 to 4, so 5 is refused with -1.
    EXPECT_EQ(commands.UpdateMenuBar(5, true), -1);
    const uint32_t redraws = WindowMenu(app).Redraws();
    // Setting a switch to the state it already has answers 0 and does not redraw the menu, as the
    // unchanged count shows.
    EXPECT_EQ(commands.UpdateMenuBar(GameWindowCommands::kSwitchSettings, true), 0);  // unchanged
    EXPECT_EQ(WindowMenu(app).Redraws(), redraws);
    struct Row {
      uint32_t which;
      std::vector<uint32_t> items;
    };
    // Switch 0 greys both settings items; each of the others greys a single item. Switch 3 is
    // return to title and 4 the screen mode.
    for (const Row& row : {Row{0, {kCommandSettings, kCommandSettingsFromMenu}}, Row{1, {kCommandSave}},
                           Row{2, {kCommandLoad}}, Row{3, {kCommandReturnToTitle}}, Row{4, {kCommandScreenMode}}}) {
      // On, off, on takes each switch through both transitions and leaves it on.
      for (const bool on : {true, false, true}) {
        commands.UpdateMenuBar(row.which, on);
        EXPECT_EQ(commands.SwitchState(row.which), on ? 1 : 0);
        for (uint32_t id : row.items) EXPECT_EQ(Enabled(app, id), on) << id;
      }
    }
    // The changes above did redraw the menu.
    EXPECT_GT(WindowMenu(app).Redraws(), redraws);
    // The natives see the same switches and run the commands through them.
    ASSERT_NE(app.nativePort, nullptr);
    // The natives keep their own menuEnabled copy; applyMenuState carries it to the window's
    // switches.
    app.nativePort->menuEnabled[1] = false;
    app.nativePort->applyMenuState();
    EXPECT_FALSE(Enabled(app, kCommandSave));
    // runMenuCommand answers 0 for a command whose switch is off. Its indices are not the switch
    // indices: 3 below is the close command.
    EXPECT_EQ(app.nativePort->runMenuCommand(1, true), 0);  // save is off
    dialogs_.Answer(2);
    // The close runs its question; answered No, the call answers 1 and the game keeps running.
    EXPECT_EQ(app.nativePort->runMenuCommand(3, true), 1);  // close, answered No
    EXPECT_EQ(dialogs_.Transcript().size(), 1u);
  });
}

TEST_F(WindowCommandsTest, TheSettingsCommandsOpenTheSettingsSheet) {
  GameApplication app;
  RunWith(app, [&] {
    int opened = 0;
    // The hook counts openings and posts WM_CLOSE so the sheet ends and the command returns.
    app.settingsSheetOpened = [&](platform::WindowId window) {
      ++opened;
      backend().PostMessage(window, platform::WM_CLOSE, 0, 0);
    };
    app.windowCommands.OnMenuCommand(kCommandSettingsFromMenu, 0);
    EXPECT_EQ(opened, 1);
    // Clearing switch 0 also stops kCommandSettings, so the count stays at 1.
    app.windowCommands.UpdateMenuBar(GameWindowCommands::kSwitchSettings, false);
    app.windowCommands.OnMenuCommand(kCommandSettings, 0);
    EXPECT_EQ(opened, 1);  // switched off
  });
}

TEST_F(WindowCommandsTest, AScriptsSentCommandHoldsTheFrameWhileTheWindowHandlesIt) {
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_NE(app.nativePort, nullptr);
    struct Seen {
      bool canPaint = true;
      bool pumpWaiting = false;
    };
    std::vector<Seen> seen;
    // The hook records, while the sheet is open, whether painting is allowed and whether the pump
    // is waiting.
    app.settingsSheetOpened = [&](platform::WindowId window) {
      seen.push_back({app.canPaint.load(), app.PumpWaiting()});
      backend().PostMessage(window, platform::WM_CLOSE, 0, 0);
    };
    // Index 0 opens the settings sheet and answers 1.
    EXPECT_EQ(app.nativePort->runMenuCommand(0, true), 1);
    ASSERT_EQ(seen.size(), 1u);
    // While the window handles the command the frame is held (no painting, pump waiting). Both are
    // restored once it returns.
    EXPECT_FALSE(seen[0].canPaint);
    EXPECT_TRUE(seen[0].pumpWaiting);
    EXPECT_TRUE(app.canPaint.load());
    EXPECT_FALSE(app.PumpWaiting());
  });
}

TEST_F(WindowCommandsTest, WithoutAScreenModeFacilitySwitchFourDoesNothing) {
  // With these settings the screen-mode item starts grey, and neither switch 4 nor the command can
  // change that.
  WriteSettings(5, 0);
  GameApplication app;
  RunWith(app, [&] {
    EXPECT_FALSE(Enabled(app, kCommandScreenMode));
    app.windowCommands.UpdateMenuBar(GameWindowCommands::kSwitchScreenMode, false);
    app.windowCommands.UpdateMenuBar(GameWindowCommands::kSwitchScreenMode, true);
    EXPECT_FALSE(Enabled(app, kCommandScreenMode));
    app.windowCommands.OnMenuCommand(kCommandScreenMode, 0);
    EXPECT_EQ(app.screenMode, 2);
  });
}

TEST_F(WindowCommandsTest, MonitorForFullScreenByTheSettings) {
  GameApplication app;
  RunWith(app, [&] {
    AppSettings::AppConfigBlock& config = app.settings.blocks.appConfig;
    // index starts at 7 so that each call visibly overwrites it.
    int32_t index = 7;
    // With appConfig entry 157 at 0 the call reports index -1; at 1 it reports 0 even for
    // kNoWindow.
    config[157] = 0;
    EXPECT_EQ(app.windowCommands.GetMonitorRect(app.mainWindow.GetHandle(), &index), 0);
    EXPECT_EQ(index, -1);
    config[157] = 1;
    EXPECT_EQ(app.windowCommands.GetMonitorRect(platform::kNoWindow, &index), 0);
    EXPECT_EQ(index, 0);
  });
}

TEST_F(WindowCommandsTest, RecordCommandsReachTheDialogsAndTheSound) {
  // File dialogs answer from the queue given below; ScopedFileDialogs installs them for this
  // scope.
  platform::ScriptedFileDialogs files;
  platform::ScopedFileDialogs scopedFiles(files);
  GameApplication app;
  RunWith(app, [&] {
    // The command id goes in wParam and the record's address in lParam; the window writes its
    // results back into the record.
    const auto send = [&](uint16_t id, void* record) {
      app.mainWindow.SendWindowMessage(platform::WM_COMMAND, id, reinterpret_cast<intptr_t>(record));
    };
    files.QueueAnswer({true, "C:\\games\\pick", 0});
    char path[260] = {};
    FolderCommandRecord folder;
    folder.path = path;
    send(kCommandBrowseFolder, &folder);
    EXPECT_EQ(folder.result, 1);
    // A chosen folder is stored with a trailing backslash added.
    EXPECT_STREQ(path, "C:\\games\\pick\\");
    FolderCommandRecord cancelled;
    cancelled.path = path;
    // No answer is queued for this send, and the record's result is 0.
    send(kCommandBrowseFolder, &cancelled);
    EXPECT_EQ(cancelled.result, 0);

    // The third field is the chosen filter, the second here.
    files.QueueAnswer({true, "C:\\games\\a.txt", 2});
    char file[260] = {};
    char title[256] = {};
    // The filter lists name and pattern pairs, each part ending with a tab.
    char filter[] = "text\t*.txt\tall\t*.*\t";
    FileCommandRecord save;
    save.file = file;
    save.fileTitle = title;
    save.filter = filter;
    send(kCommandSaveFile, &save);
    // A file chosen in the second filter gives a result above 2. The scripts' save below answers 3
    // for the same choice.
    EXPECT_GT(save.result, 2);
    EXPECT_STREQ(file, "C:\\games\\a.txt");

    // The text-input dialog as the request describes it, over the window.
    TextInputRequestCells request;
    request.caption = "Name";
    std::string caption;
    // The hook reads the dialog's caption, types "ab" and confirms with command 1.
    app.textInputOpened = [&](platform::WindowId window) {
      caption = backend().GetWindowText(window);
      backend().PostTextInput(window, "ab");
      backend().PostMessage(window, platform::WM_COMMAND, 1, 0);
    };
    TextEntryCommandRecord entry;
    entry.request = &request;
    entry.text = "x";
    send(kCommandTextEntry, &entry);
    // The initial text opens selected: what is typed replaces it.
    EXPECT_EQ(entry.text, "ab");
    EXPECT_EQ(caption, "Name");

    SoundRestartCommandRecord sound;
    sound.result = 1;  // one channel, at the rate and bits given
    // Rate code 22 ends as 22050 samples per second in the primary format, as checked below.
    sound.rateCode = 22;
    sound.bitsPerSample = 8;
    send(kCommandRestartSound, &sound);
    EXPECT_EQ(sound.result, 0);
    EXPECT_EQ(app.sound.PrimaryFormat().channels, 1);
    EXPECT_EQ(app.sound.PrimaryFormat().samplesPerSec, 22050u);

    // The command needs no record; the game is already in the window, mode 2, and stays there.
    send(kCommandForceWindow, nullptr);
    EXPECT_EQ(app.screenMode, 2);
  });
}

// The scripts' file and folder dialogs are shown by the main window (its
// commands 40027 to 40029), owned by it, whichever native asks; the answers
// land in the scripts' buffers.
TEST_F(WindowCommandsTest, TheScriptsDialogsAreShownByTheMainWindow) {
  platform::ScriptedFileDialogs files;
  platform::ScopedFileDialogs scopedFiles(files);
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_NE(app.scripts, nullptr);
    ScriptAddressSpace& space = app.scripts->Space();
    // Allocates room bytes in the scripts' space and writes the value with its terminator; the
    // address is what a native's cell carries.
    const auto text = [&](const std::string& value, uint32_t room) {
      const uint32_t at = space.Allocate(room);
      space.WriteBytes(at, value.c_str(), value.size() + 1);
      return at;
    };
    const auto read = [&](uint32_t at) {
      std::string value;
      space.ReadString(at, value);
      return value;
    };
    // path and name are the buffers the dialogs fill; their sizes are the room the natives may
    // write into.
    const uint32_t title = text("Pick", 8), path = text("", 260), name = text("", 64);
    const uint32_t filter = text("Data\t*.DAT\tAll\t*.*\t", 32), extension = text("DAT", 4);
    // cells are the native's arguments. A missing answer means no dialog may be shown. path and
    // fileName are the buffers' contents expected afterwards.
    struct Row {
      const char* name;
      uint32_t native;
      std::vector<uint32_t> cells;
      std::optional<platform::FileDialogAnswer> answer;  // none: no dialog
      uint32_t result;
      const char* path;
      const char* fileName;
    };
    // The rows share the buffers and run in order, so a cancelled or refused row expects what the
    // row before it left. For example, "save cancelled" still reads Z:\B.DAT.
    const Row rows[] = {
        {"open", 155, {title, path, name, 0, filter}, platform::FileDialogAnswer{true, "Z:\\G\\A.DAT", 1}, 1,
         "Z:\\G\\A.DAT", "A.DAT"},
        {"save in the second filter", 156, {title, path, name, 0, filter, extension},
         platform::FileDialogAnswer{true, "Z:\\B.DAT", 2}, 3, "Z:\\B.DAT", "B.DAT"},
        {"save cancelled", 156, {title, path, name, 0, filter, extension}, platform::FileDialogAnswer{}, 0,
         "Z:\\B.DAT", "B.DAT"},
        {"open without a name buffer", 155, {title, path, 0, 0, filter}, std::nullopt, 0, "Z:\\B.DAT", "B.DAT"},
        {"folder", 157, {title, 0, path}, platform::FileDialogAnswer{true, "Z:\\G", 0}, 1, "Z:\\G\\", "B.DAT"},
        {"folder cancelled", 157, {title, 0, path}, platform::FileDialogAnswer{}, 0, "Z:\\G\\", "B.DAT"},
        {"folder without a buffer", 157, {title, 0, 0}, std::nullopt, 0, "Z:\\G\\", "B.DAT"},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      // The request count is taken first, so each row can check it added exactly one dialog or
      // none.
      const size_t asked = files.Requests().size();
      if (row.answer) files.QueueAnswer(*row.answer);
      EXPECT_EQ(testing::CallNative(*app.scripts, row.native, row.cells), row.result);
      ASSERT_EQ(files.Requests().size(), asked + (row.answer ? 1 : 0));
      if (row.answer) {
        const platform::FileDialogRequest& request = files.Requests().back();
        EXPECT_EQ(request.owner, app.mainWindow.GetHandle());
        EXPECT_EQ(request.title, "Pick");
        // Native 157 is the folder dialog; only the file dialogs are checked for their folder and
        // the two filter pairs.
        if (row.native != 157) {
          EXPECT_EQ(request.initialFolder, BaseFolder()) << "no folder given: the game's";
          EXPECT_EQ(request.filters.size(), 2u);
        }
      }
      EXPECT_EQ(read(path), row.path);
      EXPECT_EQ(read(name), row.fileName);
    }
    // The blocks are freed so the scripts' space is left as it was found.
    for (uint32_t block : {title, path, name, filter, extension}) space.Free(block);
  });
}

// 0x9006: the object movie has events waiting; the window reads them under
// the movie lock, and the end of a movie that does not loop stops it. The
// movie state follows the object's answer to its paint query.
TEST_F(WindowCommandsTest, TheObjectMoviesMessageReadsItsEvents) {
  // The fake library stands in for the object movie player; its State() records calls, paint
  // answers and events.
  testing::FakeLibraryHandle fake{"good", "QUORRA"};
  testing::FakeArchives archives;
  archives.AddMember("OP.MPG");
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_NE(app.scripts, nullptr);
    MovieLibraries libraries;
    libraries.Bind(true, &archives, testing::FakeLibraryFolder("good"));
    ASSERT_NE(CurrentMovieBinding(MovieLibraryId::kObject), nullptr);
    ScriptAddressSpace& space = app.scripts->Space();
    const uint32_t file = space.Allocate(8);
    // Seven bytes carry the name and its terminator.
    space.WriteBytes(file, "OP.MPG", 7);
    // Native 629 opens OP.MPG from the archive as the object movie and answers 0.
    ASSERT_EQ(testing::CallNative(*app.scripts, 629, {file, 1, 0}), 0u);
    space.Free(file);
    ASSERT_TRUE(app.movies.object);
    // Native 632 asks the object after it plays whether it paints itself:
    // the movie state says so.
    fake.State().paintQuery = 1;
    EXPECT_EQ(testing::CallNative(*app.scripts, 632, {}), 0u);
    EXPECT_EQ(app.movieState.load(), 2);
    EXPECT_EQ(testing::CallNative(*app.scripts, 633, {}), 0u);
    EXPECT_EQ(app.movieState.load(), 0);
    fake.State().paintQuery = 0;
    EXPECT_EQ(testing::CallNative(*app.scripts, 632, {}), 0u);
    EXPECT_EQ(app.movieState.load(), 1);
    // One event waits; the Stop count is taken before the message so the single stop it causes can
    // be counted.
    fake.State().events.push_back({1, 0, 0});
    const int32_t stops = fake.State().Count("Stop");
    // Handling the message drains the waiting events and stops the movie once.
    app.mainWindow.SendWindowMessage(platform::WM_APP_OBJECT_MOVIE, 0, 0);
    EXPECT_EQ(fake.State().Count("Stop"), stops + 1);
    EXPECT_TRUE(fake.State().events.empty());
    // A message with nothing waiting changes nothing.
    app.mainWindow.SendWindowMessage(platform::WM_APP_OBJECT_MOVIE, 0, 0);
    EXPECT_EQ(fake.State().Count("Stop"), stops + 1);
    // Native 630 releases the object, leaving no live instance in the fake.
    EXPECT_EQ(testing::CallNative(*app.scripts, 630, {}), 0u);
    EXPECT_EQ(fake.State().live, 0);
  });
}

}  // namespace
}  // namespace orrivel
