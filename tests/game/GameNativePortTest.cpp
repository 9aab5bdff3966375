// The application natives see the running game: its settings blocks in
// place, its pacing nestings and its live screen mode.
#include "game/GameNativePort.h"

#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <vector>

#include "../scene/BlockFont.h"
#include "../scene/SceneTestSupport.h"
#include "GameNativeCalls.h"
#include "RunningGame.h"
#include "game/AppSettings.h"
#include "game/GameApplication.h"
#include "game/GameMenu.h"
#include "game/MessageColours.h"
#include "game/SettingsSheet.h"
#include "game/SettingsSheetWindow.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/GameScriptHost.h"
#include "natives/SystemNativePort.h"
#include "natives/WindowCommandRecords.h"
#include "platform/Clipboard.h"
#include "platform/DisplayMachine.h"
#include "platform/Messages.h"
#include "platform/headless/HeadlessBackend.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/SpriteList.h"
#include "raster/SurfaceDrawing.h"
#include "raster/pixelops/LibraryCallCount.h"
#include "scene/ControlFactory.h"
#include "scene/HotSpotControl.h"
#include "scene/SpriteCanvas.h"
#include "scene/TextListControl.h"
#include "scene/WindowControl.h"
#include "script/ScriptAddressSpace.h"
#include "text/OutlineFont.h"
#include "text/SurfaceText.h"

namespace orrivel {
namespace {

using testing::CallNative;

TEST(GameNativePort, NativesReachTheGameWhileThePortLives) {
  platform::HeadlessBackend backend;
  platform::ScopedBackend scoped(backend);
  GameApplication app;
  GameHostSetup setup;
  setup.logSink = [](const std::string&) {};
  GameScriptHost host(setup);
  AppNativePort* const before = &AppPort();
  SystemNativePort* const systemBefore = &SystemPort();
  {
    GameNativePort port(app);
    EXPECT_EQ(&AppPort(), &port);
    // The sound natives drive the game's own sound system; saves go to
    // the game's save service, which without booted scripts has no screen
    // object to save (1), no file to load (-1) and no snapshot to take (1).
    EXPECT_EQ(SystemSounds(), &app.sound);
    EXPECT_EQ(CallNative(host, 593, {0, 0, 0}), 0u);
    EXPECT_TRUE(app.sound.HasPrimaryBuffer());
    EXPECT_EQ(CallNative(host, 40, {1, 2}), 1u);
    EXPECT_EQ(CallNative(host, 41, {1, 2}), uint32_t(-1));
    EXPECT_EQ(CallNative(host, 47, {}), 1u);
    EXPECT_EQ(CallNative(host, 49, {}), 0u);
    // Group 3 index 17, the master level, is the block's word at 88.
    EXPECT_EQ(CallNative(host, 5, {3, 17, 0x00C0FFEE}), 0u);
    EXPECT_EQ(BlockU32(app.settings.blocks.appConfig, 88), 0x00C0FFEEu);
    app.settings.blocks.appConfig[130] = 2;
    EXPECT_EQ(CallNative(host, 6, {4, 0}), 2u);
    // The nestings are the application's.
    CallNative(host, 12, {});
    EXPECT_EQ(app.pacing.ForcedVSyncCount(), 1);
    CallNative(host, 13, {});
    EXPECT_EQ(app.pacing.ForcedVSyncCount(), 0);
    // The live mode: 2 (window) reads as 1.
    app.screenMode = 2;
    EXPECT_EQ(CallNative(host, 3, {9}), 1u);
    app.screenMode = 1;
    EXPECT_EQ(CallNative(host, 3, {9}), 0u);
    // Native 69's text reaches the back end's clipboard.
    const uint32_t text = host.Space().Allocate(8);
    host.Space().WriteBytes(text, "\x82\xa0" "abc", 6);
    EXPECT_EQ(CallNative(host, 69, {text, 0}), 0u);
    host.Space().Free(text);
    EXPECT_EQ(platform::CurrentClipboard().GetText().value_or(""), "\x82\xa0" "abc");
  }
  EXPECT_EQ(&SystemPort(), systemBefore);
  EXPECT_EQ(&AppPort(), before);
}

// Native 71 describes the request, native 70 asks the player through the
// main window's text-input dialog and gets the accepted text within its
// buffer.
class GameNativePortRun : public testing::RunningGameTest {};

TEST_F(GameNativePortRun, TheTextInputDialogAnswersNative70) {
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_NE(app.scripts, nullptr);
    GameScriptHost& host = *app.scripts;
    std::string caption;
    platform::WindowId owner = platform::kNoWindow;
    app.textInputOpened = [&](platform::WindowId window) {
      caption = backend().GetWindowText(window);
      owner = backend().GetParent(window);
      // End keeps the initial text, which opens selected.
      backend().PostMessage(window, platform::WM_KEYDOWN, platform::VK_END, 0);
      backend().PostTextInput(window, "\xE3\x81\x84\xE3\x81\x86x");  // two full-width letters, then x
      backend().PostMessage(window, platform::WM_COMMAND, 1, 0);
    };
    const uint32_t texts = host.Space().Allocate(16);
    host.Space().WriteBytes(texts, "Cap\0Ask", 8);
    EXPECT_EQ(CallNative(host, 71, {texts, texts + 4, 1, 4, 1, 0, uint32_t(-1), uint32_t(-1)}), 0u);
    const uint32_t buffer = host.Space().Allocate(8);
    host.Space().WriteBytes(buffer, "\x82\xa0", 3);  // the edit starts with it
    EXPECT_EQ(CallNative(host, 70, {buffer}), 0u);
    std::string answer;
    ASSERT_TRUE(host.Space().ReadString(buffer, answer));
    EXPECT_EQ(answer, "\x82\xa0\x82\xa2");  // full width only, four bytes at most
    EXPECT_EQ(caption, "Cap");
    EXPECT_EQ(owner, app.mainWindow.GetHandle());
    EXPECT_EQ(AppPort().textInput.prompt, "Ask");
    // The initial text erased: an empty answer leaves the buffer as it was.
    app.textInputOpened = [&](platform::WindowId window) {
      for (int i = 0; i < 3; ++i) backend().PostMessage(window, platform::WM_CHAR, platform::VK_BACK, 0);
      backend().PostMessage(window, platform::WM_COMMAND, 1, 0);
    };
    EXPECT_EQ(CallNative(host, 70, {buffer}), 1u);
    ASSERT_TRUE(host.Space().ReadString(buffer, answer));
    EXPECT_EQ(answer, "\x82\xa0\x82\xa2");
    host.Space().Free(buffer);
    host.Space().Free(texts);
  });
}

// In the running program the fill, colour-blend and draw natives work
// through the pixel-operation library the device step loaded: each reaches
// the library's entry (its own count says so) and leaves the pixels the
// engine's kernels would have left.
TEST_F(GameNativePortRun, FillAndDrawNativesDrawThroughTheLoadedLibrary) {
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_NE(app.scripts, nullptr);
    ASSERT_NE(app.pixelOps, nullptr);
    ASSERT_EQ(CurrentPixelOpLibrary(), app.pixelOps.get());
    GameScriptHost& host = *app.scripts;
    uint32_t seed = 0x9E3779B9u;
    auto randomImage = [&](int32_t width, int32_t height) {
      const uint32_t image = testing::RandomScriptImage(host, seed, width, height);
      EXPECT_NE(image, 0u);
      return image;
    };
    const uint32_t source = randomImage(14, 12);
    Surface& picture = *GetObjectSurface(source);
    struct Case {
      const char* name;
      uint32_t native;
      int entry;
      uint32_t answer;
      std::function<std::vector<uint32_t>(uint32_t image)> cells;
      std::function<void(Surface&)> engine;
    };
    const Rect band{2, 1, 9, 6}, part{1, 2, 12, 11};
    const Case cases[] = {
        {"FillRectRgb", 319, kPixelOpFillRect, 1, [](uint32_t h) { return std::vector<uint32_t>{h, 2, 1, 9, 6, 0x12, 0x34, 0x56}; },
         [&](Surface& s) { s.FillRgb(0x12, 0x34, 0x56, &band); }},
        {"FillRect", 320, kPixelOpFillRect, 1, [](uint32_t h) { return std::vector<uint32_t>{h, 0x80FEDCBAu, 2, 1, 9, 6}; },
         [&](Surface& s) { s.FillRect(0x80FEDCBAu, &band); }},
        {"FillRectKeepAlpha", 321, kPixelOpBlendColor, 1,
         [](uint32_t h) { return std::vector<uint32_t>{h, 0x9A, 0xBC, 0xDE, 2, 1, 9, 6}; },
         [&](Surface& s) { s.FillColorKeepAlpha(0x9A, 0xBC, 0xDE, &band); }},
        {"FillAlpha", 349, kPixelOpBlendColor, 0,
         [](uint32_t h) { return std::vector<uint32_t>{h, 0x30, 0x60, 0x90, 77, 2, 1, 9, 6}; },
         [&](Surface& s) { FillAlpha(&s, 0x30, 0x60, 0x90, 77, &band); }},
        {"DrawAdd", 360, kPixelOpDrawImage, 0,
         [&](uint32_t h) { return std::vector<uint32_t>{h, source, 150, uint32_t(-2), 3, 1, 2, 12, 11}; },
         [&](Surface& s) { DrawAdd(&s, &picture, 150, -2, 3, &part); }},
        {"DrawAlphaBlend", 362, kPixelOpDrawImage, 0,
         [&](uint32_t h) { return std::vector<uint32_t>{0, h, source, 200, 4, uint32_t(-1), 1, 2, 12, 11}; },
         [&](Surface& s) { DrawAlphaBlend(&s, 0, &picture, 200, 4, -1, &part); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const uint32_t image = randomImage(13, 9);
      Surface* drawn = GetObjectSurface(image);
      ASSERT_NE(drawn, nullptr);
      Surface engine;
      ASSERT_EQ(engine.CreateLike(drawn, 0), 0);
      SetCurrentPixelOpLibrary(nullptr);
      c.engine(engine);
      SetCurrentPixelOpLibrary(app.pixelOps.get());

      const int64_t before = testing::LibraryCallCount(c.entry);
      EXPECT_EQ(CallNative(host, c.native, c.cells(image)), c.answer);
      EXPECT_EQ(testing::LibraryCallCount(c.entry), before + 1);
      for (int y = 0; y < 9; ++y)
        ASSERT_EQ(std::memcmp(drawn->GetScanLine(y), engine.GetScanLine(y), 13 * 4), 0) << "row " << y;
    }
  });
}

// Native 593 has the main window remake the sound device (its command
// 40030), so a device made again is made on the window's thread: the cells'
// format is the one the device takes, and the result lands in cell 0.
TEST_F(GameNativePortRun, Native593RemakesTheSoundDeviceThroughTheMainWindow) {
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_NE(app.scripts, nullptr);
    GameScriptHost& host = *app.scripts;
    const auto restartCommands = [&] {
      int count = 0;
      for (const platform::Message& m : backend().Transcript()) {
        count += m.window == app.mainWindow.GetHandle() && m.message == platform::WM_COMMAND &&
                 (m.wParam & 0xFFFF) == kCommandRestartSound;
      }
      return count;
    };
    const int before = restartCommands();
    const uint32_t cells = host.Space().Allocate(12);
    const uint32_t values[] = {1, 22, 8};  // one channel, 22 kHz, 8 bits
    for (uint32_t i = 0; i < 3; ++i) host.Space().Write32(cells + 4 * i, values[i]);
    NativeArgs args(host.Space(), nullptr, cells);
    EXPECT_EQ(host.Natives()[593 + 3](args), 0u);
    uint32_t result = 1;
    ASSERT_TRUE(host.Space().Read32(cells, result));
    EXPECT_EQ(result, 0u);
    host.Space().Free(cells);
    EXPECT_EQ(restartCommands(), before + 1);
    EXPECT_EQ(app.sound.PrimaryFormat().channels, 1);
    EXPECT_EQ(app.sound.PrimaryFormat().samplesPerSec, 22050u);
  });
}

// Native 9 outside a text-adventure frame: a window (kind 5) and a text
// list (kind 6) the scripts hold get the player's message background, the
// list's font the shadow switch, and the default font the gradient; a
// handle of another kind or none is passed over.
class GameNativePortScene : public test::SceneTest {};

TEST_F(GameNativePortScene, MessageSettingsColourTheScriptsObjects) {
  platform::HeadlessBackend backend;
  platform::ScopedBackend scoped(backend);
  GameApplication app;
  GameHostSetup setup;
  setup.logSink = [](const std::string&) {};
  app.scripts = std::make_unique<GameScriptHost>(setup);
  GameScriptHost& host = *app.scripts;
  GameNativePort port(app);
  AppSettings::AppConfigBlock& block = app.settings.blocks.appConfig;
  block[MessageColours::kFrameMode] = 2;
  block[MessageColours::kAlpha] = 200;
  SetBlockU32(block, MessageColours::kColour, 0x00123456);
  block[MessageColours::kShadow] = 1;
  block[MessageColours::kGradient] = 1;

  // The controls are the process's, made by its factory and named by the
  // script's handles, as the control natives make them.
  test::BlockFont font;
  SpriteCanvas canvas;
  testing::ProgramObjects program;
  ControlFactory& factory = program.objects.Controls();
  factory.SetCanvas(&canvas);
  WindowControl* window = nullptr;
  ASSERT_EQ(factory.CreateWindow(&window, 0, 0, 64, 32, 0, 0, 0, &font, nullptr, 1), 0);
  HotSpotControl* otherKind = nullptr;
  ASSERT_EQ(factory.CreateHotSpot(&otherKind, 0, 0, 8, 8, 0, 0, 1, 1, 0), 0);
  TextListControl* list = nullptr;
  TextListArgs listArgs;
  listArgs.x = listArgs.y = 100;
  listArgs.lineWidth = 60;
  listArgs.lineHeight = 20;
  listArgs.font = &font;
  ASSERT_EQ(factory.CreateTextList(&list, listArgs, 2), 0);
  ScriptControls& controls = host.ControlHandles();
  const uint32_t windowHandle = controls.HandleOf(factory, window);
  const uint32_t wrongHandle = controls.HandleOf(factory, otherKind);
  const uint32_t listHandle = controls.HandleOf(factory, list);
  OutlineFont defaultFont;
  Font* const previousDefault = SetDefaultFont(&defaultFont);

  EXPECT_EQ(CallNative(host, 9, {0, 0, windowHandle, listHandle, 0, 1, 0}), 0u);
  // Stored: the same background again changes nothing (-1).
  EXPECT_EQ(window->SetBackground(2, 0x123456, 200), -1);
  EXPECT_EQ(list->SetBackground(2, 0x123456, 200), -1);
  EXPECT_EQ(font.shadowX, MessageColours::kShadowDistance);
  EXPECT_TRUE(defaultFont.GradientEnabled());
  EXPECT_EQ(defaultFont.GradientTop(), MessageColours::kGradientTop);

  // Only when changed, with nothing changed: nothing happens.
  block[MessageColours::kAlpha] = 100;
  port.settingsChanged = 0;
  EXPECT_EQ(CallNative(host, 9, {1, 0, windowHandle, listHandle, 0, 1, 0}), 0u);
  EXPECT_EQ(window->SetBackground(2, 0x123456, 200), -1);
  // A handle of another kind, the window named as a list, the list named
  // as a window and none at all are passed over.
  EXPECT_EQ(window->SetBackground(0, 0, 0), 0);
  EXPECT_EQ(CallNative(host, 9, {0, 0, wrongHandle, windowHandle, 0, 0, 0}), 0u);
  EXPECT_EQ(window->SetBackground(0, 0, 0), -1);
  EXPECT_EQ(CallNative(host, 9, {0, 0, listHandle, 0, 0, 0, 0}), 0u);
  EXPECT_EQ(list->SetBackground(2, 0x123456, 200), -1);
  EXPECT_EQ(CallNative(host, 9, {0, 0, uint32_t(-1), 0, 0, 0, 0}), 0u);
  // A control that went, by any route, is no control any more.
  ASSERT_EQ(factory.Delete(window), 0);
  EXPECT_EQ(CallNative(host, 9, {0, 0, windowHandle, 0, 0, 0, 0}), 0u);
  SetDefaultFont(previousDefault);
  factory.DeleteAll();
}

// Native 1's window options are the running game's at once and are the
// ones stored at exit.
TEST(GameNativePort, WindowOptionsOfNative1AreLiveAndStored) {
  platform::HeadlessBackend backend;
  platform::ScopedBackend scoped(backend);
  GameApplication app;
  GameHostSetup setup;
  setup.logSink = [](const std::string&) {};
  GameScriptHost host(setup);
  GameNativePort port(app);
  app.centreCursorAfterModeChange = true;
  app.pauseWhenInactive = false;
  EXPECT_EQ(CallNative(host, 1, {0, 0}), 0u);
  EXPECT_EQ(CallNative(host, 1, {2, 1}), 0u);
  EXPECT_EQ(CallNative(host, 1, {3, 1234}), 0u);
  EXPECT_FALSE(app.centreCursorAfterModeChange);
  EXPECT_TRUE(app.pauseWhenInactive);
  EXPECT_EQ(app.menuHoverDelay, 1234);
  StoreFromApplication(app, app.settings.blocks);
  const AppSettings::WindowBlock& window = app.settings.blocks.window;
  EXPECT_EQ(window[10], 0);
  EXPECT_EQ(window[13], 1);
  EXPECT_EQ(window[11] | window[12] << 8, 1234);
  EXPECT_EQ(CallNative(host, 2, {0}), 0u);
  EXPECT_EQ(CallNative(host, 2, {2}), 1u);
  EXPECT_EQ(CallNative(host, 2, {3}), 1234u);
}

// A probe reads native 3's items from the running game: its screen mode,
// the two values the host publishes, its frame rate, the display's free
// video memory and the game's size, each as the game has it.
TEST_F(GameNativePortRun, Native3AnswersTheRunningGamesState) {
  std::string script = "vars\n";
  for (int item = 0; item <= 22; ++item) script += "  int item" + std::to_string(item) + " = -7\n";
  script += "scene MAIN\n";
  for (int item = 0; item <= 22; ++item)
    script += "  native !GetAppState @a" + std::to_string(item) + " $item" + std::to_string(item) + "\n";
  script += "  ret\ndata\n";
  for (int item = 0; item <= 22; ++item) script += "a" + std::to_string(item) + ": word " + std::to_string(item) + "\n";
  WriteScripts(script.c_str());
  GameApplication app;
  RunToEnd(app);
  const std::vector<int32_t> items = Variables(app);
  ASSERT_EQ(items.size(), 23u);
  ASSERT_NE(app.Display(), nullptr);
  const struct {
    int item;
    int32_t expected;
  } cases[] = {
      {0, 1},   // the machine's display driver has hardware
      {1, 1},   // the window is active
      {2, 1},   // both screen modes offered
      {3, 0},   // in a window
      {4, 2},   // user byte 16's default
      {5, 0},   // not minimised
      {7, 18},
      {8, 19},
      {9, 1},   // window
      {15, 60},
      {16, int32_t(48u << 20)},
      {19, app.gameWidth},
      {20, app.gameHeight},
  };
  for (const auto& c : cases) EXPECT_EQ(items[size_t(c.item)], c.expected) << "item " << c.item;
}

// Natives 16 and 17 answer as the nesting does: 0 for the enter that
// lowers, 1 for a nested one, the count before each leave; switched off by
// boot byte 15, enter answers -1 and leave 0.
TEST_F(GameNativePortRun, LowPriorityNativesAnswerTheNesting) {
  WriteScripts(R"(
vars
  int e1 = -7
  int e2 = -7
  int l1 = -7
  int l2 = -7
  int l3 = -7
scene MAIN
  native !NativeEnterLowPriority @none $e1
  native !NativeEnterLowPriority @none $e2
  native !NativeLeaveLowPriority @none $l1
  native !NativeLeaveLowPriority @none $l2
  native !NativeLeaveLowPriority @none $l3
  ret
data
none: word 0
)");
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off);
    WriteSettings(5, 2, [&](AppSettings& settings) { settings.boot[15] = off ? 1 : 0; });
    GameApplication app;
    RunToEnd(app);
    const std::vector<int32_t> expected = off ? std::vector<int32_t>{-1, -1, 0, 0, 0}
                                              : std::vector<int32_t>{0, 1, 2, 1, 0};
    EXPECT_EQ(Variables(app), expected);
  }
}

// Native 159 answers 0 only for a folder it made: the same folder again, or
// a file standing where the folder should be, is a folder not created (2).
TEST_F(GameNativePortRun, Native159AnswersTwoWhenNoFolderIsMade) {
  WriteScripts(R"(
vars
  int made = -7
  int again = -7
  int overFile = -7
scene MAIN
  native !CreateFolder @fresh $made
  native !CreateFolder @fresh $again
  native !CreateFolder @file $overFile
  ret
data
fresh: word @freshName
file:  word @fileName
freshName: string "NEWDIR"
fileName:  string "PLAIN"
)");
  Write("PLAIN", {'x'});
  GameApplication app;
  RunToEnd(app);
  EXPECT_EQ(Variables(app), (std::vector<int32_t>{0, 2, 2}));
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "NEWDIR"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / "PLAIN"));
}

// The player shortens the text history on the settings sheet; native 9
// asked to apply only changed settings then applies it to the message
// text, and the next such call finds nothing changed.
TEST_F(GameNativePortRun, TheSheetsChangeReachesNative9) {
  WriteScripts(R"(
scene MAIN
  native !ApplyMessageSettings @always @scratch
  yield
  yield
  native !ApplyMessageSettings @changed @scratch
  ret
data
scratch: word 0
always:  word 0 0 -1 0 0 0 1
changed: word 1 0 -1 0 0 0 1
)");
  GameApplication app;
  using W = SettingsSheetWindow;
  app.settingsSheetOpened = [&](platform::WindowId window) {
    backend().PostMessage(window, platform::WM_COMMAND, W::kFirstPageCommand + SettingsSheet::kOtherPage, 0);
    backend().PostMessage(window, W::kSetValueMessage, 29, 20);
    backend().PostMessage(window, platform::WM_COMMAND, W::kOkId, 0);
  };
  uint32_t frame = 0;
  int32_t capacityBefore = -1;
  app.framePump = [&] {
    if (++frame == 2) {
      capacityBefore = app.scripts->Message().HistoryCapacity();
      // The player opens the sheet from the menu.
      backend().PostMessage(app.mainWindow.GetHandle(), platform::WM_COMMAND, kCommandSettingsFromMenu, 0);
    }
    return 1;
  };
  RunToEnd(app);
  EXPECT_EQ(app.settings.blocks.appConfig[29], 20);
  EXPECT_EQ(capacityBefore, DefaultAppConfigBlock()[29] + 1);
  ASSERT_NE(app.scripts, nullptr);
  EXPECT_EQ(app.scripts->Message().HistoryCapacity(), 21);
  EXPECT_EQ(app.nativePort->settingsChanged, 0);
}

}  // namespace
}  // namespace orrivel
