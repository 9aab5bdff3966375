// What the main window hears of the input method in the running game, as a
// player composes into a script's text entry (the input file's compose and
// commit lines, the road the window system's text-editing events take): the
// start of the composition with the candidate list opening, each change, and
// the list closing with the end. The main window keeps the list's state
// while it is open. The input method's status window opens with the text
// input in a window and is kept away in full screen, also across a switch of
// the screen mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "InputLinesGame.h"
#include "game/GameMenu.h"
#include "platform/ImeService.h"
#include "platform/Messages.h"

namespace orrivel {
namespace {

using namespace platform;

// MAIN makes a screen canvas, a font and a text entry at (40, 40), puts it
// in the control host, focuses it and hooks the main window's typing (which
// switches the input method on); then the controls take their input every
// frame.
constexpr const char* kOneEntry = R"(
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
  native !NativeSetControlFocus $entry $result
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

// One frame as the test saw it after the frame's input.
struct Seen {
  bool candidatesOpen = false;
  bool statusShown = false;
};

class InputMethodMessagesProgramTest : public testing::InputLinesGameTest {
 protected:
  // Runs the entry's game on the input lines; eachFrame also gets the
  // frame's number (from 1).
  std::vector<Seen> Play(GameApplication& app, const std::string& lines, uint8_t startMode,
                         const std::function<void(uint32_t)>& eachFrame = [](uint32_t) {}) {
    WriteSettings(5, 2, [&](AppSettings& settings) { settings.window[0] = startMode; });
    // Window numbers come back in each run's machine: nothing an earlier
    // run composed or showed may count.
    Ime().Reset();
    std::vector<Seen> seen;
    PlayLines(app, kOneEntry, lines, [&](uint32_t frame) {
      const WindowId window = mainWindow_ = app.mainWindow.GetHandle();
      seen.push_back({app.candidateListOpen, Ime().StatusWindowShown(window)});
      eachFrame(frame);
    });
    return seen;
  }
  // The input-method messages that reached the main window, with the
  // notices' codes.
  std::vector<std::pair<uint32_t, uintptr_t>> ImeMessages() {
    std::vector<std::pair<uint32_t, uintptr_t>> out;
    for (const Message& m : backend().Transcript()) {
      if (m.window != mainWindow_) continue;
      if (m.message == WM_IME_STARTCOMPOSITION || m.message == WM_IME_COMPOSITION ||
          m.message == WM_IME_ENDCOMPOSITION || (m.message == WM_IME_NOTIFY && m.wParam >= IMN_CLOSECANDIDATE)) {
        out.push_back({m.message, m.message == WM_IME_NOTIFY ? m.wParam : 0});
      }
    }
    return out;
  }

  // The main window of the last run.
  WindowId mainWindow_ = kNoWindow;
};

TEST_F(InputMethodMessagesProgramTest, ACompositionReachesTheMainWindowAndItsStatusWindowStaysOutOfFullScreen) {
  const struct {
    const char* name;
    uint8_t startMode;  // the settings' start: 1 full screen, 2 a window
    bool statusShown;
  } cases[] = {{"in a window", 2, true}, {"in full screen", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ProgramObjects program;
    GameApplication app;
    const std::vector<Seen> seen = Play(app, "4 compose かな\n6 compose かなに\n8 commit\n12 quit\n", c.startMode);
    ASSERT_GE(seen.size(), 11u);
    using Entry = std::pair<uint32_t, uintptr_t>;
    EXPECT_EQ(ImeMessages(), (std::vector<Entry>{{WM_IME_STARTCOMPOSITION, 0},
                                                    {WM_IME_NOTIFY, IMN_OPENCANDIDATE},
                                                    {WM_IME_COMPOSITION, 0},
                                                    {WM_IME_COMPOSITION, 0},
                                                    {WM_IME_NOTIFY, IMN_CLOSECANDIDATE},
                                                    {WM_IME_ENDCOMPOSITION, 0}}));
    // The candidate list counts as open from the composition's start to
    // its end, and only then.
    for (size_t frame = 1; frame <= seen.size(); ++frame) {
      const bool open = seen[frame - 1].candidatesOpen;
      if (frame < 4 || frame > 9) {
        EXPECT_FALSE(open) << "frame " << frame;
      }
      if (frame == 7) {
        EXPECT_TRUE(open) << "frame " << frame;
      }
    }
    EXPECT_EQ(seen.back().statusShown, c.statusShown);
  }
}

// In a window the status window shows while the text input is on; the
// switch to full screen closes it and the switch back opens it again.
TEST_F(InputMethodMessagesProgramTest, TheScreenModeSwitchClosesAndReopensTheStatusWindow) {
  testing::ProgramObjects program;
  GameApplication app;
  const std::vector<Seen> seen =
      Play(app, "12 quit\n", 2, [&](uint32_t frame) {
        if (frame == 4 || frame == 8)
          CurrentBackend().PostMessage(app.mainWindow.GetHandle(), WM_COMMAND, kCommandScreenMode, 0);
      });
  ASSERT_GE(seen.size(), 11u);
  EXPECT_TRUE(seen[3].statusShown) << "in the window, before the switch";
  EXPECT_FALSE(seen[6].statusShown) << "in full screen";
  EXPECT_TRUE(seen[10].statusShown) << "back in the window";
}

// The text entry places the candidate list through the application's one
// input context, so the list opens where the entry asked: when the list
// opens again for a new composition, the context places it at the place it
// holds before the entry has had its frame, and that place must be the
// entry's, not a corner of the window.
TEST_F(InputMethodMessagesProgramTest, TheCandidateListOpensWhereTheEntryAskedThroughTheApplicationsContext) {
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<std::pair<int32_t, int32_t>> held;
  Rect spot{};
  Play(app, "4 compose かな\n6 commit\n8 compose かな\n10 commit\n12 quit\n", 2, [&](uint32_t frame) {
    if (frame == 5 || frame == 9) held.push_back({app.ime.CandidateX(), app.ime.CandidateY()});
    if (frame == 9) spot = CurrentBackend().TextInputSpot(app.mainWindow.GetHandle());
  });
  ASSERT_EQ(held.size(), 2u);
  // Below the composition drawn at the entry's caret (the entry is at
  // (40, 40)); the second composition starts after the committed text.
  EXPECT_GE(held[0].first, 40);
  EXPECT_LT(held[0].first, 60);
  EXPECT_GT(held[0].second, 40);
  EXPECT_GT(held[1].first, held[0].first);
  EXPECT_EQ(held[1].second, held[0].second);
  EXPECT_EQ(spot.left, held[1].first);
  EXPECT_EQ(spot.top, held[1].second);
}

// MAIN asks the player for a text with the text-input dialog (native 70)
// on its third frame, then runs on.
constexpr const char* kAsksText = R"(
vars
  int asked = -9
scene MAIN
  yield
  yield
  native !AskText @buffer $asked
loop:
  yield
  jmp @loop
data
buffer: word @text
text:   space 64
)";

// The input context follows the active window in the running game. The
// main window hears WM_IME_SETCONTEXT as it becomes active, asked for every
// window of the input method's own, and takes them all away: the game
// draws the composition and the candidate list itself. The text-input
// dialog takes the context while it is open and leaves the input method
// its own windows (it draws no composition); once it closes, the main
// window has the context back with none of them shown.
TEST_F(InputMethodMessagesProgramTest, TheInputContextFollowsTheActiveWindowAndTheMainWindowShowsNoneOfTheSystems) {
  WriteSettings(5, 2, [&](AppSettings& settings) { settings.window[0] = 2; });
  testing::ProgramObjects program;
  GameApplication app;
  PlayLines(app, kAsksText, "10 text Ａ\n14 key Enter\n30 quit\n",
            [&](uint32_t) { mainWindow_ = app.mainWindow.GetHandle(); });
  ASSERT_NE(mainWindow_, kNoWindow);
  EXPECT_EQ(Variables(app).at(0), 0) << "the dialog did not answer";

  // What reached the main window's procedure: the whole request, on and
  // off (the last as the run ends), each right after its activation
  // messages.
  std::vector<std::pair<uintptr_t, intptr_t>> requests;
  uint32_t before = 0;
  for (const Message& m : backend().Transcript()) {
    if (m.window != mainWindow_) continue;
    if (m.message == WM_IME_SETCONTEXT) {
      requests.push_back({m.wParam, m.lParam});
      EXPECT_TRUE(before == WM_ACTIVATE || before == WM_ACTIVATEAPP) << "after message " << before;
    }
    before = m.message;
  }
  using Request = std::pair<uintptr_t, intptr_t>;
  const auto all = intptr_t(ISC_SHOW_SYSTEM_WINDOWS);
  EXPECT_EQ(requests, (std::vector<Request>{{1, all}, {0, all}, {1, all}, {0, all}}));

  // What the input method was then told to show, window by window.
  using Change = HeadlessBackend::ImeContextChange;
  std::vector<Change> changes = backend().ImeContextChanges();
  ASSERT_EQ(changes.size(), 6u);
  const WindowId dialog = changes[2].window;
  EXPECT_NE(dialog, mainWindow_);
  EXPECT_EQ(changes, (std::vector<Change>{{mainWindow_, true, 0},
                                          {mainWindow_, false, 0},
                                          {dialog, true, ISC_SHOW_SYSTEM_WINDOWS},
                                          {dialog, false, 0},
                                          {mainWindow_, true, 0},
                                          {mainWindow_, false, 0}}));
}

}  // namespace
}  // namespace orrivel
