// The player's settings bytes where the running program acts on them: the
// history length the settings sheet changes and the text style reach an
// open text-adventure run through native 9, and the game's frame pump passes the mouse
// messages to the window or drops them as the boot block says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameNativeCalls.h"
#include "RunningGame.h"
#include "cfg/SettingsText.h"
#include "TobCompiler.h"
#include "base/MessageRecord.h"
#include "frame/TgsFrame.h"
#include "game/SettingsSheet.h"
#include "game/SettingsSheetWindow.h"
#include "platform/Messages.h"
#include "text/OutlineFont.h"

namespace orrivel {
namespace {

using testing::CallNative;
using testing::RunningGameTest;

constexpr uint32_t kApplyMessageSettings = 9;
constexpr uint32_t kCreateFrame = 788;
constexpr uint32_t kRunScript = 790;
constexpr size_t kHistoryLength = 29;
constexpr size_t kShadow = 68;
constexpr size_t kEdgeStyle = 70;

class SettingsBytesProgramTest : public RunningGameTest {
 protected:
  // The module "T", which waits while the test looks at its run.
  void WriteStory() {
    tob::Story story;
    std::string error;
    ASSERT_TRUE(tob::Compile("module T\n[wait 300]\n", story, error)) << error;
    for (auto& [name, bytes] : tob::StoryFiles(story)) Write("script/" + name, bytes);
  }
  // Plays "T" as a script does (create the frame, run the module); the
  // game's frames go on while it plays. The native's result.
  static uint32_t PlayStory(GameScriptHost& host) {
    if (CallNative(host, kCreateFrame, {0, 0, 0}) != 0) return uint32_t(-1);
    const uint32_t name = host.Space().Allocate(2);
    host.Space().WriteBytes(name, "T", 2);
    const uint32_t result = CallNative(host, kRunScript, {0, name});
    host.Space().Free(name);
    return result;
  }
  // USER.CFG, written with the settings tool: a window, and boot byte n
  // set to value.
  void WriteBootByte(size_t n, int value) {
    std::vector<uint8_t> user;
    std::string error;
    const std::string text = "window.0 = 2\nboot." + std::to_string(n) + " = " + std::to_string(value) + "\n";
    ASSERT_TRUE(tools::BuildSettingsFile(tools::SettingsFileKind::UserConfig, text, &user, &error)) << error;
    Write("USER.CFG", user);
  }
  // Native 9 as a script calls it: only when changed (or always), no list,
  // no window, sprite or text object, the fonts with their colours, the
  // history.
  static void ApplyMessageSettings(GameScriptHost& host, bool onlyWhenChanged, bool fonts, bool history) {
    CallNative(host, kApplyMessageSettings,
               {onlyWhenChanged ? 1u : 0u, 0, uint32_t(-1), 0, 0, fonts ? 1u : 0u, history ? 1u : 0u});
  }
  static void ApplyHistory(GameScriptHost& host, bool onlyWhenChanged) {
    ApplyMessageSettings(host, onlyWhenChanged, false, true);
  }
};

// The player sets the text history to 20 pages on the settings sheet while
// a run plays. Native 9 asked to apply only changed settings gives the
// run's history 20 pages and the current one, and clears the
// settings-changed byte; a byte changed behind the sheet's back waits for a
// call that applies always.
TEST_F(SettingsBytesProgramTest, Native9GivesTheRunningFrameTheSheetsHistoryLength) {
  WriteStory();
  GameApplication app;
  using W = SettingsSheetWindow;
  app.settingsSheetOpened = [&](platform::WindowId window) {
    backend().PostMessage(window, platform::WM_COMMAND, W::kFirstPageCommand + SettingsSheet::kOtherPage, 0);
    backend().PostMessage(window, W::kSetValueMessage, kHistoryLength, 20);
    backend().PostMessage(window, platform::WM_COMMAND, W::kOkId, 0);
  };
  RunWith(app, [&] {
    ASSERT_TRUE(app.scripts);
    GameScriptHost& host = *app.scripts;
    const uint32_t shipped = DefaultAppConfigBlock()[kHistoryLength] + 1u;
    std::vector<uint32_t> seen;  // the run's history capacity at each look
    uint8_t changedAfterSheet = 0, changedAfterApply = 1;
    bool looked = false;
    app.framePump = [&] {
      TgsFrame* frame = host.TextFrameSlot().frame.get();
      if (looked || frame == nullptr || !host.TextFrameSlot().running) return 1;
      looked = true;
      seen.push_back(frame->HistoryCapacity());
      if (app.ShowSettingsSheet() != 1) return 1;
      changedAfterSheet = app.nativePort->settingsChanged;
      seen.push_back(frame->HistoryCapacity());  // the sheet alone leaves the run as it is
      ApplyHistory(host, true);
      changedAfterApply = app.nativePort->settingsChanged;
      seen.push_back(frame->HistoryCapacity());
      app.settings.blocks.appConfig[kHistoryLength] = 40;
      ApplyHistory(host, true);
      seen.push_back(frame->HistoryCapacity());
      ApplyHistory(host, false);
      seen.push_back(frame->HistoryCapacity());
      return 1;
    };
    EXPECT_EQ(PlayStory(host), 0u);
    app.framePump = [] { return 0; };
    EXPECT_TRUE(looked);
    EXPECT_EQ(app.settings.blocks.appConfig[kHistoryLength], 40);
    EXPECT_EQ(changedAfterSheet, 1);
    EXPECT_EQ(changedAfterApply, 0);
    EXPECT_EQ(seen, (std::vector<uint32_t>{shipped, shipped, 21, 21, 41}));
  });
}

// The player turns the text shadow on while a run plays. Native 9 without
// its fonts flag leaves the run's page fonts as they are; with it both
// page fonts take the shadow distance and the edge style the settings
// hold, and the history is left alone.
TEST_F(SettingsBytesProgramTest, Native9GivesTheRunningFramesPageFontsThePlayersStyle) {
  WriteStory();
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_TRUE(app.scripts);
    GameScriptHost& host = *app.scripts;
    struct Look {
      int32_t shadow[2];
      uint8_t edge[2];
      uint32_t history;
      bool operator==(const Look&) const = default;
    };
    std::vector<Look> seen;
    bool looked = false;
    app.framePump = [&] {
      TgsFrame* frame = host.TextFrameSlot().frame.get();
      if (looked || frame == nullptr || !host.TextFrameSlot().running) return 1;
      looked = true;
      const auto look = [&] {
        Look l{};
        for (int i = 0; i < 2; ++i) {
          const OutlineFont* font = frame->GetFont(TgsFrame::FontSlot(TgsFrame::kPageFont1 + i));
          if (font == nullptr) return l;
          l.shadow[i] = font->shadowX;
          l.edge[i] = font->effectMode;
        }
        l.history = frame->HistoryCapacity();
        return l;
      };
      seen.push_back(look());
      app.settings.blocks.appConfig[kShadow] = 2;
      app.settings.blocks.appConfig[kEdgeStyle] = 1;
      app.settings.blocks.appConfig[kHistoryLength] = 7;
      ApplyMessageSettings(host, false, false, false);
      seen.push_back(look());
      ApplyMessageSettings(host, false, true, false);
      seen.push_back(look());
      return 1;
    };
    EXPECT_EQ(PlayStory(host), 0u);
    app.framePump = [] { return 0; };
    ASSERT_TRUE(looked);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[1] == seen[0]) << "nothing asked, nothing applied";
    EXPECT_EQ(seen[2].shadow[0], 4);
    EXPECT_EQ(seen[2].shadow[1], 4);
    EXPECT_EQ(seen[2].edge[0], 1);
    EXPECT_EQ(seen[2].edge[1], 1);
    EXPECT_EQ(seen[2].history, seen[0].history);
  });
}

// Counts the mouse moves that reach the main window.
struct MoveCounter {
  int OnMouseMove(MessageRecord&) {
    ++moves;
    return 0;
  }
  int moves = 0;
};

// Boot byte 4 (written with the settings tool): set (the default), the
// game's frame pump hands the window every mouse message; clear, it drops
// the pointer's moves unseen, and the game also starts with the pointer
// hidden.
TEST_F(SettingsBytesProgramTest, BootByteFourPassesOrDropsThePointersMoves) {
  for (const int byte : {1, 0}) {
    SCOPED_TRACE(byte);
    WriteBootByte(4, byte);
    WriteScripts("scene MAIN\n  yield\n  yield\n  yield\n  yield\n  ret\n");
    GameApplication app;
    MoveCounter counter;
    uint32_t frame = 0;
    app.framePump = [&] {
      if (++frame == 1) {
        app.mainWindow.RegisterMessageHandler(platform::WM_MOUSEMOVE, &counter, &MoveCounter::OnMouseMove);
        for (int i = 0; i < 3; ++i)
          backend().PostMessage(app.mainWindow.GetHandle(), platform::WM_MOUSEMOVE, 0, (20 + i) | (30 << 16));
      }
      return 1;
    };
    RunToEnd(app);
    EXPECT_EQ(app.scriptResult, ScriptHost::kStepEnded);
    EXPECT_EQ(counter.moves, byte != 0 ? 3 : 0);
    EXPECT_EQ(app.keepSystemCursor, byte != 0);
  }
}

// MAIN doubles $value through the library (whose code writes its own
// operands), calls SUB, which adds one to it, and jumps to END, which marks
// $atEnd and ends the scripts with native 2; what follows the end is never
// reached.
constexpr const char* kTranslationProbe = R"(
vars
  int value = 21
  int inSub = 0
  int atEnd = 0
library
twice:
  mov $value @twiceAdd.1
  mov $value @twiceAdd.2
twiceAdd:
  add 0 0 $value
  ret
scene MAIN
  call lib:twice
  native !0 @callSub @scratch
  yield
  native !1 @jumpEnd @scratch
  ret
data
scratch: word 0
callSub: word @subName
jumpEnd: word @endName
subName: string "SUB"
endName: string "END"
scene SUB
  mov $value @addOne.1
addOne:
  add 0 1 $value
  set 1 $inSub
  yield
  ret
scene END
  set 7 $atEnd
  native !2 @scratch @scratch
  yield
  set 99 $atEnd
  ret
data
scratch: word 0
)";

// Boot byte 0 asks for the scripts translated to processor code. The
// program answers that translation failed and runs them interpreted: set,
// the scripts call, jump, compute through their own operands and end as
// with the byte clear, no message is shown, and the player's byte stays as
// it was for the next start.
TEST_F(SettingsBytesProgramTest, BootByteZeroRunsTheScriptsInterpretedAsWithout) {
  std::vector<std::vector<int32_t>> seen;
  for (const int byte : {0, 1}) {
    SCOPED_TRACE(byte);
    WriteBootByte(0, byte);
    WriteScripts(kTranslationProbe);
    GameApplication app;
    app.framePump = [] { return 1; };
    RunToEnd(app);
    EXPECT_EQ(app.scriptResult, ScriptHost::kStepEnded);
    EXPECT_EQ(app.settings.blocks.boot[0], byte);
    EXPECT_TRUE(dialogs_.Texts().empty());
    seen.push_back(Variables(app));
  }
  EXPECT_EQ(seen[0], (std::vector<int32_t>{43, 1, 7}));
  EXPECT_EQ(seen[1], seen[0]);
}

}  // namespace
}  // namespace orrivel
