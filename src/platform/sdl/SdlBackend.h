#pragma once
// The back end for a real display: each top-level window is an SDL window,
// and SDL's events become the engine's messages.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/Backend.h"
#include "platform/sdl/SdlDisplayModeSwitch.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SessionManagerClient.h"
#include "platform/sdl/X11KeyEventState.h"
#include "platform/sdl/X11WindowPlace.h"
#include "platform/sdl/X11Pointer.h"

struct _XDisplay;
struct SDL_Window;

namespace orrivel::platform {

class SdlBackend : public Backend {
 public:
  // Nullptr (with the reason) when the video system cannot start.
  static std::unique_ptr<SdlBackend> Create(std::string* error);
  // The SDL window behind a window, or null.
  void* NativeWindow(WindowId window);
  ~SdlBackend() override;

  const char* Name() const override { return "sdl"; }
  bool IsHeadless() const override { return false; }
  DisplayMode DesktopMode() override;
  bool EnumerateMonitors(std::vector<MonitorDesc>& out) override;
  bool GetCursorPos(Point& out) override;
  bool SetCursorPos(Point to) override;
  DriveKind GetDriveKind(const std::string& path) override;
  bool GetPowerSetting(PowerSetting setting) override;
  void SetPowerSetting(PowerSetting setting, bool active) override;
  uint32_t SetExecutionState(uint32_t state) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void FillClient(WindowId window, const Rect& area, uint32_t rgb) override;
  Presenter& ScreenPresenter() override { return presenter_; }
  DisplayModeSwitch* ModeSwitch() override { return &modeSwitch_; }
  // Scripted input enters SDL's own event queue, so it takes the same road
  // into window messages as the devices' events.
  void InjectInput(WindowId window, const SyntheticInput& input) override;
  // Wakes the window thread from its wait for events (work was handed to it).
  void WakeWindowThread() { NotifyActivity(); }

 protected:
  bool NativeCreate(WindowRecord& record) override;
  void NativeDestroy(WindowRecord& record) override;
  void NativeShow(WindowRecord& record, int32_t command) override;
  void NativeMove(WindowRecord& record) override;
  void NativeSetFullScreen(WindowRecord& record) override;
  // Takes a full-screen window to the monitor its rectangle lies on.
  void MoveFullScreenWindow(WindowRecord& record);
  // Moves a window so that its client area stands at x, y.
  static void MoveClientArea(SDL_Window* window, int32_t x, int32_t y);
  // The display that holds the rectangle's centre; -1 for none.
  static int DisplayHolding(const Rect& rect);
  bool NativeSetKeyboardGrab(WindowRecord& record) override;
  void NativeRaise(WindowRecord& record) override;
  void NativeSetTextInput(WindowRecord& record) override;
  void NativeSetTextInputSpot(WindowRecord& record) override;
  void NativeSetImeSystemWindows(WindowRecord& record) override;
  void PumpNativeEvents() override;
  void WaitForActivity(uint32_t ms) override;
  void NotifyActivity() override;

 private:
  SdlBackend() = default;
  // `xKey`: the X key event the event was made of, when SDL handed it
  // just before (for a text, that of the key it was typed with).
  void TranslateEvent(const void* event, const sdl::X11KeyEventState* xKey);
  WindowId WindowFromSdl(uint32_t sdlWindowId);
  // The session manager's request to save, as the windows hear a session
  // about to end.
  void QueryEndSession();
  // Rows of the SDL window above the client area (the menu bar).
  int32_t ClientTop(WindowId window) const;
  void UpdateScreenSaver();
  // Where the pointer is on the desktop: the X server's answer while the
  // windows are on X (SDL's copy misses warps), SDL's elsewhere.
  Point PointerOnDesktop();
  // The window manager offers its maximise for a window whose style has
  // the maximise box, while it is not in full screen. Window thread only.
  void ApplyMaximizeBox(WindowId window);
  void ApplyMaximizeBoxes();
  void ApplyDropAcceptance();
  // Asks the X server again for the keyboard of each window that wants it
  // held and has the focus, while the last answer was a refusal (another
  // client held the keyboard for a moment) or is old. Window thread only.
  void KeepKeyboardGrabs();
  // The window manager's own actions on a window, turned into the system
  // commands its buttons send.
  void OnManagerMaximized(WindowId window, uint32_t sdlWindowId);
  // The manager changed the state of an X window: one it no longer has
  // maximised may be maximised anew.
  void NoteManagerState(unsigned long xWindow);
  void OnManagerMinimized(WindowId window);
  void OnManagerRestored(WindowId window);
  // A size the window manager gave a window that offers its maximise goes
  // back to the size the window has; a maximise of one axis is taken back
  // as a maximise.
  void KeepWindowSize(WindowId window, uint32_t sdlWindowId, int32_t width, int32_t height);
  // Where work that takes long stops between two changes of what a session
  // save writes (platform/SessionFiles.h).
  static void TakeSessionSaveHere();
  // Once its size is taken back, the window stands where the server has
  // its client area.
  void KeepPlaceOfSizeTakenBack(WindowId window, SDL_Window* native);
  // A window placed on its way back from full screen is held at that
  // place until the window manager is done with it (KeepPlaces). Window
  // thread only.
  void HoldPlace(const WindowRecord& record);
  // Where the X server has the window's client area now; told (SDL's word)
  // when it cannot say.
  Point ClientAreaPlaceNow(uint32_t sdlWindowId, Point told);
  // Whether the window manager has the window (not full screen) at a size
  // other than its own, as the X server says now: stretching it for a
  // maximise, which also takes it to the work area's corner.
  bool StretchedByManager(WindowId window, uint32_t sdlWindowId);
  // The window manager put a window somewhere: at the window's own size
  // and out of full screen, that is where the window stands, even when
  // the manager has stretched it since.
  void NoteManagerPlace(const sdl::X11ManagerPlaceReport& report);
  void KeepPlaces();
  // Windows another program destroyed end as the program's own end: their
  // handlers hear of it (WM_DESTROY: the game keeps its place and stops
  // in order) and they are let go. Window thread only.
  void EndWindowsLostToOthers();
  // A full-screen request the window manager lost is asked again
  // (KeepFullScreens), window thread only.
  void WatchFullScreen(const WindowRecord& record);
  void KeepFullScreens();
  // A hold that ends with the window at its place leaves the window's
  // rectangle saying that place, whatever SDL last reported.
  void EndPlaceHold(WindowId window, Point place);

  // Whether SDL takes drops now (-1 before the first pump).
  int dropsTaken_ = -1;
  bool screenSaverOn_ = true;
  bool lowPowerOn_ = true;
  bool powerOffOn_ = true;
  uint32_t executionState_ = 0;
  int textInputUsers_ = 0;
  // A thread is blocked in SDL's event wait: a post or send from another
  // thread then wakes it with an event of this type (which it ignores).
  std::atomic<bool> waiting_{false};
  uint32_t wakeEventType_ = 0;
  // SDL's X connection, once a window was made on X; it lasts as long as
  // SDL's video system, which ends with this object.
  std::atomic<_XDisplay*> xDisplay_{nullptr};
  // How many windows lost to another program were already ended.
  uint64_t lossesEnded_ = 0;
  // Whether the window manager offers its maximise, by window made here
  // (window thread only). Styles change on any thread (a script's
  // native); each pump brings the windows' frames after them.
  std::map<WindowId, bool> maximizeOffered_;
  // Windows on X whose maximise by the manager was taken back and heard
  // as the maximise command, until the manager shows the window no longer
  // maximised (window thread only). SDL hears the maximise again at each
  // change of the manager's state meanwhile: one maximise, one command.
  std::set<WindowId> maximizesTakenBack_;
  // The windows that want the keyboard held (window thread only): whether
  // SDL held it for each at the last pump (it has the focus), and when
  // its grab is next asked for. A refused grab is asked for again soon;
  // one that was held is asked for now and then all the same, as nothing
  // tells when it was lost (a message box took it over, the window was
  // hidden).
  struct KeyboardAsk {
    bool sdlHolds = false;
    std::chrono::steady_clock::time_point next{};
  };
  static constexpr std::chrono::milliseconds kRefusedGrabRetry{100};
  static constexpr std::chrono::milliseconds kHeldGrabRecheck{2000};
  std::map<WindowId, KeyboardAsk> keyboardAsks_;
  // The windows asked into full screen (window thread only). SDL asks
  // once, as the window is shown; a manager busy with the map can lose
  // that request and leave the window on the desktop. Once the window is
  // mapped it is asked again now and then until the manager has it full
  // screen, a number of times at most (a manager that refuses it for good
  // is not pestered). Taken, the window is left to the manager and the
  // player, unless SDL makes its X window anew (a renderer that wants
  // other window flags): the new one is watched as the first was.
  struct FullScreenWatch {
    unsigned long xWindow = 0;
    bool taken = false;
    int asks = 0;
    std::chrono::steady_clock::time_point nextLook{};
    std::chrono::steady_clock::time_point askAfter{};
  };
  static constexpr int kMostFullScreenAsks = 30;
  static constexpr std::chrono::milliseconds kFullScreenLookEvery{200};
  static constexpr std::chrono::milliseconds kFullScreenAskAgain{1000};
  std::map<WindowId, FullScreenWatch> fullScreenWatches_;
  // The windows that left full screen and were not placed since, and the
  // windows held at the place they were given on the way back (window
  // thread only). The manager and SDL still carry out moves asked while
  // the window left full screen or as its frame came back (the manager's
  // own place from before, SDL's moves to the place it last heard of,
  // which can be the frame's corner at the screen's corner or the frame's
  // place taken for the window's); one of them can come after the
  // placement and would leave the window, and the place the game keeps
  // for the next start, there. For a while after the placement a window
  // seen moved away from its place (not dragged by the player) is placed
  // again, a few times at most.
  struct PlaceHold {
    Point place;
    Point lastSeen;
    int asks = 1;
    std::chrono::steady_clock::time_point until{};
  };
  static constexpr int kMostPlaceAsks = 4;
  static constexpr std::chrono::milliseconds kPlaceHoldSpan{5000};
  std::set<WindowId> leftFullScreen_;
  std::map<WindowId, PlaceHold> placeHolds_;
  // The X server's pointer place, asked again only after SDL reported
  // something that may have moved it.
  sdl::X11PointerWatch pointerWatch_;
  SdlPresenter presenter_{*this};
  SdlDisplayModeSwitch modeSwitch_{*this};
  sdl::SessionManagerClient sessionManager_;
};

}  // namespace orrivel::platform
