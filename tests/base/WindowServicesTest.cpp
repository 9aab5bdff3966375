// Message boxes with their modal state, the cursor in game coordinates, the
// full-screen menu bar at the top edge, dialog centring and the keyboard hook.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AppTestSupport.h"
#include "platform/Clock.h"

namespace orrivel::test {
namespace {

using namespace platform;

// Fixture on a 1280x1024 desktop, the size that the full-screen cases' monitor rectangles below
// assume.
class WindowServicesTest : public HeadlessTest {
 protected:
  WindowServicesTest() { backend.SetDesktop(DisplayMode{1280, 1024, 32, 60}); }
  // Init must succeed, and the recorded calls and message transcript are then emptied, so that the
  // counts each test checks (six OnModalBegin, six modal notices) hold only what the test itself
  // caused.
  void Start(RecordingApp& app) {
    ASSERT_EQ(app.Init(), 0);
    app.calls.clear();
    backend.ClearTranscript();
  }
  // Tests place the cursor relative to this rectangle's left and top.
  Rect ClientOnScreen(RecordingApp& app) {
    Rect client;
    app.GetClientScreenRect(client);
    return client;
  }
};

TEST_F(WindowServicesTest, MessageBoxesCarryTheirIconButtonsAndModalState) {
  RecordingApp app;
  Start(app);
  // Filled by the observer, which runs while the box is up, so it captures the app's state during
  // the box, not after it.
  struct Seen {
    bool modal, menuLoop, canPaint;
  };
  std::vector<Seen> seen;
  backend.SetMessageBoxObserver([&](const MessageBoxRequest&) {
    seen.push_back(Seen{app.modalBoxOpen, app.menuLoopActive, app.canPaint});
  });
  struct Case {
    int call;  // 0 ShowMessageBox, 1 AskYesNo, 2 AskOkCancel
    uint8_t iconKind;
    int answer;
    MessageBoxIcon icon;
    MessageBoxButtons buttons;
    bool result;
  };
  // The table pins the icon mapping: kinds 1 to 4 give Exclamation, Information, Question and
  // Stop, and kinds 0 and 5 give no icon.
  const Case cases[] = {
      {0, 1, IDOK, MessageBoxIcon::Exclamation, MessageBoxButtons::Ok, false},
      {0, 2, IDOK, MessageBoxIcon::Information, MessageBoxButtons::Ok, false},
      {1, 3, IDYES, MessageBoxIcon::Question, MessageBoxButtons::YesNo, true},
      {1, 4, IDNO, MessageBoxIcon::Stop, MessageBoxButtons::YesNo, false},
      {2, 0, IDOK, MessageBoxIcon::None, MessageBoxButtons::OkCancel, true},
      {2, 5, IDCANCEL, MessageBoxIcon::None, MessageBoxButtons::OkCancel, false},
  };
  for (const Case& c : cases) {
    // The backend answers the next box from this queue. IDYES and IDOK count as true, and IDNO and
    // IDCANCEL as false.
    backend.QueueMessageBoxAnswer(c.answer);
    bool result = false;
    switch (c.call) {
      case 0: EXPECT_EQ(app.ShowMessageBox("text", c.iconKind), 0); break;
      case 1: result = app.AskYesNo("text", c.iconKind); break;
      default: result = app.AskOkCancel("text", c.iconKind, kNoWindow, "caption"); break;
    }
    // The newest request is the box that this case's call just showed.
    const MessageBoxRequest& box = backend.MessageBoxes().back();
    EXPECT_EQ(box.icon, c.icon) << int(c.iconKind);
    EXPECT_EQ(box.buttons, c.buttons) << int(c.iconKind);
    EXPECT_EQ(box.owner, app.mainWindow.GetHandle());
    EXPECT_FALSE(box.systemModal);
    // Only AskOkCancel is given a caption here; the other calls fall back to "Test Game".
    EXPECT_EQ(box.caption, c.call == 2 ? "caption" : "Test Game");
    if (c.call != 0) {
      EXPECT_EQ(result, c.result) << int(c.iconKind);
    }
    ASSERT_FALSE(seen.empty());
    // While the box is up, the modal and menu-loop flags are set and painting is off. Once the
    // call returns, all three are restored.
    EXPECT_TRUE(seen.back().modal && seen.back().menuLoop && !seen.back().canPaint);
    EXPECT_FALSE(app.modalBoxOpen || app.menuLoopActive);
    EXPECT_TRUE(app.canPaint);
  }
  // Each of the six cases brackets its box with one begin and one end.
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "OnModalBegin"), 6);
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "OnModalEnd"), 6);
  // The window heard "show the system cursor" before each box.
  int shows = 0;
  for (const Message& m : backend.Transcript()) shows += m.message == WM_APP_MODAL_NOTIFY && m.wParam == 1;
  EXPECT_EQ(shows, 6);
  app.Exit(0);
}

// Before Init there is no main window, so the box belongs to the desktop and is system modal.
TEST_F(WindowServicesTest, BoxBeforeTheWindowExistsIsSystemModal) {
  RecordingApp app;
  app.ShowMessageBox("early", 1);
  ASSERT_EQ(backend.MessageBoxes().size(), 1u);
  EXPECT_EQ(backend.MessageBoxes()[0].owner, kDesktopWindow);
  EXPECT_TRUE(backend.MessageBoxes()[0].systemModal);
  // A window command with no window returns 0 and shows no box.
  EXPECT_EQ(app.SendWindowCommand(1, "no window", 3, nullptr), 0);
  EXPECT_EQ(backend.MessageBoxes().size(), 1u);
}

// The asking thread blocks until the main thread pumps its messages. The result starts at -1
// because every real answer is 0 or 1, so -1 marks "not yet answered".
TEST_F(WindowServicesTest, BoxAskedFromAnotherThreadAnswersThroughTheWindow) {
  RecordingApp app;
  Start(app);
  struct Case {
    uint8_t kind;
    int answer;
    uint8_t result;
  };
  // Kind 0 is a plain box, kind 1 yes/no and kind 2 OK/cancel. Icon argument 2 gives Information,
  // as in the table above.
  for (const Case& c : {Case{0, IDOK, 1}, Case{1, IDYES, 1}, Case{1, IDNO, 0}, Case{2, IDCANCEL, 0}}) {
    backend.QueueMessageBoxAnswer(c.answer);
    std::atomic<int> result{-1};
    std::thread asker([&] { result = app.SendWindowCommand(c.kind, "from the job", 2, "Job"); });
    while (result < 0) {
      app.PumpMessages(true);
      std::this_thread::yield();
    }
    asker.join();
    EXPECT_EQ(result, c.result) << int(c.kind);
    EXPECT_EQ(backend.MessageBoxes().back().caption, "Job");
    EXPECT_EQ(backend.MessageBoxes().back().icon, MessageBoxIcon::Information);
    EXPECT_TRUE(app.canPaint);
  }
  app.Exit(0);
}

// Setting exclusive while in a window does not touch the saver, so the first box sees it still on.
TEST_F(WindowServicesTest, ScreenSaverIsHeldOffOnlyAroundBoxesOverAnExclusiveFullScreen) {
  RecordingApp app;
  Start(app);
  std::vector<bool> saverDuringBox;
  backend.SetMessageBoxObserver(
      [&](const MessageBoxRequest&) { saverDuringBox.push_back(backend.GetPowerSetting(PowerSetting::ScreenSaver)); });
  app.Screen().exclusive = true;
  app.ShowMessageBox("window mode", 0);
  ASSERT_EQ(app.ApplyScreenMode(1, 32, 0), 0);
  // Set again after the mode change, so that the second box is shown over an exclusive full
  // screen. There the saver is off for the box's duration and on again afterwards.
  app.Screen().exclusive = true;
  app.ShowMessageBox("full screen", 0);
  EXPECT_EQ(saverDuringBox, (std::vector<bool>{true, false}));
  EXPECT_TRUE(backend.GetPowerSetting(PowerSetting::ScreenSaver));
  EXPECT_FALSE(app.screenSaverSuspended);
  // A saver that was off stays off.
  backend.SetPowerSetting(PowerSetting::ScreenSaver, false);
  // If the saver was already off before the box, it is not turned back on afterwards.
  app.ShowMessageBox("again", 0);
  EXPECT_FALSE(backend.GetPowerSetting(PowerSetting::ScreenSaver));
  app.Exit(0);
}

TEST_F(WindowServicesTest, WindowModeCursorGivesGamePointsOrTheSideItLeftBy) {
  RecordingApp app;
  Start(app);
  const Rect client = ClientOnScreen(app);
  ASSERT_EQ(client.Width(), 640);
  struct Case {
    int32_t dx, dy;  // from the client's top-left corner
    bool valid;
    uint8_t zone;
  };
  // Zones follow a numeric keypad: 7, 8 and 9 along the top, 4 and 6 at the sides, 1, 2 and 3
  // along the bottom, and 0 inside. For example, (640, -1) is past the right edge and above the
  // top, so it gives 9.
  const Case cases[] = {
      {0, 0, true, 0},     {639, 479, true, 0}, {-1, -1, false, 7}, {640, -1, false, 9}, {300, -5, false, 8},
      {-1, 480, false, 1}, {640, 480, false, 3}, {300, 480, false, 2}, {-1, 200, false, 4}, {640, 200, false, 6},
  };
  for (const Case& c : cases) {
    // Reset on each case because the zone sticks once set, as the next steps show.
    app.cursorZone = 0;
    backend.PlaceCursor(Point{client.left + c.dx, client.top + c.dy});
    EXPECT_EQ(app.UpdateWindowState(), c.valid) << c.dx << "," << c.dy;
    EXPECT_EQ(app.cursorZone, c.zone) << c.dx << "," << c.dy;
    EXPECT_EQ(app.cursorX, c.valid ? c.dx : -1);
    EXPECT_EQ(app.cursorY, c.valid ? c.dy : -1);
  }
  // The zone keeps the side it first left by until the cursor is back.
  backend.PlaceCursor(Point{client.left + 10, client.top + 10});
  app.UpdateWindowState();
  EXPECT_EQ(app.cursorZone, 0);
  backend.PlaceCursor(Point{client.left - 1, client.top - 1});
  app.UpdateWindowState();
  // After leaving by the top-left, moving round to the right side (700, 200) still reports 7.
  backend.PlaceCursor(Point{client.left + 700, client.top + 200});
  app.UpdateWindowState();
  EXPECT_EQ(app.cursorZone, 7);
  // A menu loop or a minimised window: no position.
  backend.PlaceCursor(Point{client.left + 10, client.top + 10});
  // A menu loop, or a minimised window, gives no position even with the cursor inside the client.
  app.menuLoopActive = true;
  EXPECT_FALSE(app.UpdateWindowState());
  EXPECT_EQ(app.cursorX, -1);
  app.menuLoopActive = false;
  backend.ShowWindow(app.mainWindow.GetHandle(), SW_MINIMIZE);
  EXPECT_FALSE(app.UpdateWindowState());
  app.Exit(0);
}

TEST_F(WindowServicesTest, StretchedPictureScalesBothWays) {
  RecordingApp app;
  Start(app);
  const Rect client = ClientOnScreen(app);
  struct Case {
    Rect shown;
    int32_t screenX, screenY;  // client point
    int32_t gameX, gameY;
  };
  // Twice the game size, and half of it.
  for (const Case& c : {Case{Rect{0, 0, 1280, 960}, 200, 101, 100, 50}, Case{Rect{0, 0, 320, 240}, 50, 25, 100, 50}}) {
    app.Screen().stretched = true;
    app.Screen().displayRect = c.shown;
    backend.PlaceCursor(Point{client.left + c.screenX, client.top + c.screenY});
    ASSERT_TRUE(app.UpdateWindowState());
    EXPECT_EQ(app.cursorX, c.gameX);
    EXPECT_EQ(app.cursorY, c.gameY);
    Point p{c.gameX, c.gameY};
    app.GameToScreen(p);
    // The reverse mapping scales by the shown size over 640x480: 100 × 1280 / 640 = 200.
    EXPECT_EQ(p, (Point{client.left + c.gameX * c.shown.Width() / 640, client.top + c.gameY * c.shown.Height() / 480}));
  }
  // At half size, game points 100 and 101 share one screen pixel.
  EXPECT_TRUE(app.IsCursorAt(100, 50));
  EXPECT_TRUE(app.IsCursorAt(101, 51));
  EXPECT_FALSE(app.IsCursorAt(102, 50));
  app.Screen().stretched = false;
  EXPECT_FALSE(app.IsCursorAt(101, 51));

  app.SetCursorClientPos(30, 40);
  EXPECT_EQ(backend.CursorMoves().back(), (Point{client.left + 30, client.top + 40}));
  EXPECT_EQ(app.cursorX, 30);
  // 640 is one past the last game column.
  app.SetCursorClientPos(640, 40);  // outside the game: no game position
  EXPECT_EQ(app.cursorX, -1);
  EXPECT_EQ(app.cursorY, -1);
  app.SetCursorClientPos(-3, 40);
  EXPECT_EQ(app.cursorX, -1);
  app.Exit(0);
}

// The monitor sits at x 1000, so every placed point adds 1000 to the monitor-relative x.
TEST_F(WindowServicesTest, FullScreenCursorMapsThroughTheLetterboxAndNamesTheEdges) {
  RecordingApp app;
  Start(app);
  ASSERT_EQ(app.ApplyScreenMode(1, 32, 0), 0);
  ScreenDevice& screen = app.Screen();
  screen.monitorRect = Rect{1000, 0, 2280, 1024};
  struct Case {
    bool letterbox;
    Rect shown;
    int32_t x, y;  // relative to the monitor
    int32_t gameX, gameY;
    uint8_t zone;
  };
  const Rect bars{0, 32, 1280, 992};      // bars above and below
  const Rect pillars{160, 0, 1120, 1024};  // bars left and right (960 wide)
  // Without letterboxing, monitor pixels are game pixels and the outermost row or column still
  // counts as a valid point, but it names its edge's zone. With bars, (640, 512) maps to (640 ×
  // 640 / 1280, (512 − 32) × 480 / 960) = (320, 240). Points in a bar give -2 and their side's
  // zone.
  const Case cases[] = {
      {false, Rect{}, 500, 500, 500, 500, 0},
      {false, Rect{}, 0, 500, 0, 500, 4},
      {false, Rect{}, 1279, 500, 1279, 500, 6},
      {false, Rect{}, 500, 0, 500, 0, 8},
      {false, Rect{}, 500, 1023, 500, 1023, 2},
      {true, bars, 640, 512, 320, 240, 0},
      {true, bars, 640, 10, 320, -2, 8},
      {true, bars, 640, 1000, 320, -2, 2},
      {true, pillars, 100, 512, -2, 240, 4},
      {true, pillars, 1200, 512, -2, 240, 6},
      {true, pillars, 160, 512, 0, 240, 4},  // the picture's first column
  };
  for (const Case& c : cases) {
    screen.letterbox = c.letterbox;
    screen.displayRect = c.shown;
    backend.PlaceCursor(Point{1000 + c.x, c.y});
    EXPECT_TRUE(app.UpdateWindowState()) << c.x << "," << c.y;
    EXPECT_EQ(app.cursorX, c.gameX) << c.x << "," << c.y;
    EXPECT_EQ(app.cursorY, c.gameY) << c.x << "," << c.y;
    EXPECT_EQ(app.cursorZone, c.zone) << c.x << "," << c.y;
  }
  // Off the monitor altogether.
  screen.letterbox = true;
  screen.displayRect = bars;
  // A point off the monitor still returns true, but gives -1 rather than the in-bar -2.
  backend.PlaceCursor(Point{10, 10});
  EXPECT_TRUE(app.UpdateWindowState());
  EXPECT_EQ(app.cursorX, -1);
  EXPECT_EQ(app.cursorY, -1);
  // Game points go back through the same box onto the monitor.
  Point p{320, 240};
  app.GameToScreen(p);
  // Game (320, 240) maps to 1000 + 320 × 2 and 32 + 240 × 2.
  EXPECT_EQ(p, (Point{1000 + 640, 32 + 480}));
  app.Exit(0);
}

TEST_F(WindowServicesTest, MenuBarOpensAfterTheCursorRestsOnTheTopRow) {
  // The scoped manual clock lets the test step time exactly across the hover delay.
  ManualClock clock;
  ScopedClock scopedClock(clock);
  RecordingApp app;
  Start(app);
  ASSERT_EQ(app.ApplyScreenMode(1, 32, 0), 0);
  app.menuId = 7;
  app.menuHoverDelay = 500;
  app.nonClientHeight = 40;
  // Bit 0x01 in the system-key flags enables the hover menu; it is cleared at the end of the test
  // to show this.
  app.systemKeyFlags = 0x01;
  backend.PlaceCursor(Point{300, 0});
  EXPECT_TRUE(app.UpdateWindowState());  // the hover begins
  clock.Advance(499);
  EXPECT_TRUE(app.UpdateWindowState());
  EXPECT_FALSE(app.menuBarShown);
  // Leaving the row starts the wait again.
  backend.PlaceCursor(Point{300, 5});
  EXPECT_TRUE(app.UpdateWindowState());
  backend.PlaceCursor(Point{300, 0});
  app.UpdateWindowState();
  clock.Advance(499);
  app.UpdateWindowState();
  EXPECT_FALSE(app.menuBarShown);
  clock.Advance(1);
  // The bar opens once the cursor has rested on the top row for the full 500. The open call
  // returns false.
  EXPECT_FALSE(app.UpdateWindowState());
  EXPECT_TRUE(app.menuBarShown);
  // While the bar is open the game sees no cursor; moving below it closes it.
  backend.PlaceCursor(Point{300, 20});
  EXPECT_FALSE(app.UpdateWindowState());
  EXPECT_EQ(app.cursorX, -1);
  EXPECT_TRUE(app.menuBarShown);
  backend.PlaceCursor(Point{300, 40});
  EXPECT_FALSE(app.UpdateWindowState());
  EXPECT_FALSE(app.menuBarShown);
  std::vector<uint32_t> delivered = backend.DeliveredTo(app.mainWindow.GetHandle());
  // A single hover cycle sends exactly one show and one hide message.
  EXPECT_EQ(std::count(delivered.begin(), delivered.end(), WM_APP_SHOW_FULLSCREEN_MENU), 1);
  EXPECT_EQ(std::count(delivered.begin(), delivered.end(), WM_APP_HIDE_FULLSCREEN_MENU), 1);
  // With the system keys left to the system there is no hover menu.
  app.systemKeyFlags = 0;
  backend.PlaceCursor(Point{300, 0});
  app.UpdateWindowState();
  clock.Advance(1000);
  EXPECT_TRUE(app.UpdateWindowState());
  EXPECT_FALSE(app.menuBarShown);
  app.Exit(0);
}

TEST_F(WindowServicesTest, DialogsCentreOverTheGameOrInTheWorkArea) {
  RecordingApp app;
  Start(app);
  auto make = [&](WindowId parent) {
    WindowCreateParams params;
    params.className = "Test Game";
    params.width = 200;
    params.height = 100;
    params.parent = parent;
    return backend.CreateWindow(params);
  };
  WindowId owned = make(app.mainWindow.GetHandle());
  ASSERT_NE(owned, kNoWindow);
  app.CenterWindowOnParent(owned);
  const Rect client = ClientOnScreen(app);
  EXPECT_EQ(backend.GetWindowRect(owned),
            (Rect{client.left + 220, client.top + 190, client.left + 420, client.top + 290}));
  EXPECT_FALSE(backend.IsTopMost(owned));

  MonitorDesc monitor;
  monitor.bounds = Rect{0, 0, 1280, 1024};
  monitor.workArea = Rect{100, 0, 1280, 1000};  // a panel on the left
  monitor.isPrimary = true;
  backend.SetMonitors({monitor});
  WindowId alone = make(kNoWindow);
  app.CenterWindowOnParent(alone);
  // Unowned dialog: it is centred in the primary work area, at 100 + (1180 − 200) / 2 = 590 and
  // (1000 − 100) / 2 = 450, and made topmost.
  EXPECT_EQ(backend.GetWindowRect(alone), (Rect{590, 450, 790, 550}));
  EXPECT_TRUE(backend.IsTopMost(alone));
  backend.DestroyWindow(owned);
  backend.DestroyWindow(alone);
  app.Exit(0);
}

// The full-screen hook holds the keyboard for the main window when the
// system-key mode keeps the task-switching keys: mode 0 for a framed window
// (frame kind 1), any mode but 1 otherwise. Entering full screen takes it,
// leaving full screen gives it back; it is never held in a window.
TEST_F(WindowServicesTest, FullScreenHoldsTheKeyboardWhenTheSystemKeyModeKeepsTheKeys) {
  struct Case {
    uint8_t frameKind, keyMode;
    bool held;
  };
  RecordingApp app;
  Start(app);
  // Frame kind 2 holds the keyboard for modes 0 and 2 but not 1. Kind 0 holds it even for mode 3.
  for (const Case c : {Case{1, 0, true}, Case{1, 1, false}, Case{1, 2, false}, Case{1, 3, false},
                       Case{2, 0, true}, Case{2, 1, false}, Case{2, 2, true}, Case{0, 3, true}}) {
    SCOPED_TRACE(::testing::Message() << "frame kind " << int(c.frameKind) << ", mode " << int(c.keyMode));
    app.frameKind = c.frameKind;
    // Only the low two bits carry the mode; the other flag bits are kept.
    app.systemKeyFlags = uint8_t((app.systemKeyFlags & ~3u) | c.keyMode);
    const WindowId window = app.mainWindow.GetHandle();
    EXPECT_EQ(app.InstallKeyboardHook(), 0);  // in a window: never
    EXPECT_FALSE(backend.HasKeyboardGrab(window));
    ASSERT_EQ(app.ApplyScreenMode(1, 32, 0), 0);
    EXPECT_EQ(app.keyboardHook != 0, c.held);
    EXPECT_EQ(backend.HasKeyboardGrab(window), c.held);
    EXPECT_EQ(app.InstallKeyboardHook(), 0);  // held once
    // Mode 2 returns to a window, which releases both the hook and the grab.
    ASSERT_EQ(app.ApplyScreenMode(2, 32, 0), 0);
    EXPECT_EQ(app.keyboardHook, 0u);
    EXPECT_FALSE(backend.HasKeyboardGrab(window));
  }
  app.Exit(0);
}

}  // namespace
}  // namespace orrivel::test
