#include "platform/sdl/SdlBackend.h"

#include "platform/sdl/SdlApi.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/DialogService.h"
#include "platform/SessionFiles.h"
#include "platform/DriveProbe.h"
#include "platform/FileDrop.h"
#include "platform/ImeService.h"
#include "platform/KeyMessage.h"
#include "platform/StopSignals.h"
#include "platform/TextCodec.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/VideoDriverChoice.h"
#include "platform/sdl/SdlFileDrop.h"
#include "platform/sdl/X11ErrorGuard.h"
#include "platform/sdl/X11EventWait.h"
#include "platform/sdl/X11KeyboardGrab.h"
#include "platform/sdl/X11DisplayLoss.h"
#include "platform/sdl/X11Library.h"
#include "platform/sdl/X11Pointer.h"
#include "platform/sdl/X11WindowHints.h"
#include "platform/sdl/X11WindowName.h"
#include "platform/sdl/X11WindowMap.h"
#include "platform/sdl/X11WindowPlace.h"

namespace orrivel::platform {
namespace {

SDL_Window* AsSdl(void* native) { return static_cast<SDL_Window*>(native); }

// The longest single wait for events, with and without a wake-up event
// for other threads' posts.
constexpr uint32_t kLongestWaitSliceMs = 50;
constexpr uint32_t kShortWaitSliceMs = 10;

intptr_t PackPoint(int32_t x, int32_t y) { return intptr_t(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16)); }

uintptr_t MouseKeyState() {
  uint32_t buttons = sdl::Api().GetMouseState(nullptr, nullptr);
  SDL_Keymod mod = sdl::Api().GetModState();
  uintptr_t state = 0;
  if (buttons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) state |= MK_MBUTTON;
  if (mod & KMOD_SHIFT) state |= MK_SHIFT;
  if (mod & KMOD_CTRL) state |= MK_CONTROL;
  return state;
}

// The modifiers of a key that came from X: those its X event holds, which
// SDL's state loses when a focus change read between queued keys
// reconciles it with the server as it is now. A modifier key's own group
// keeps SDL's word: the X event holds the state before that key.
SDL_Keymod ModifiersOfXKey(SDL_Keymod sdlMod, const sdl::X11KeyEventState& xKey, uint16_t ownModifier) {
  uint16_t mod = uint16_t(sdlMod);
  const auto take = [&](uint16_t group, uint16_t left, bool held) {
    if (ownModifier & group) return;
    mod = uint16_t(mod & ~group);
    // X does not tell the left key from the right one here.
    if (held) mod = uint16_t(mod | ((sdlMod & group) ? (sdlMod & group) : left));
  };
  take(KMOD_SHIFT, KMOD_LSHIFT, xKey.shift);
  take(KMOD_CTRL, KMOD_LCTRL, xKey.ctrl);
  take(KMOD_ALT, KMOD_LALT, xKey.alt);
  return SDL_Keymod(mod);
}

// SDL's video has started on a driver: one that shows windows to the
// player, or else it is stopped again and the display counts as one that
// could not be opened (SDL falls back to a driver without a screen when no
// window system answers, and the game would run on unseen for ever).
bool TookAWindowSystem(std::string* error) {
  const char* driver = sdl::Api().GetCurrentVideoDriver();
  if (sdl::DriverShowsWindows(driver, std::getenv("SDL_VIDEODRIVER"), std::getenv("WAYLAND_DISPLAY"))) return true;
  if (error) {
    *error = std::string("no window system answered (SDL could only start its \"") + (driver ? driver : "") +
             "\" video, which shows no window)";
  }
  sdl::Api().QuitSubSystem(SDL_INIT_VIDEO);
  sdl::Api().Quit();
  return false;
}

// The back end whose session manager's saves the points of rest take.
std::atomic<SdlBackend*> g_sessionWindows{nullptr};

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(std::string* error) {
  // The display's connection (and the session manager's) may break at any
  // moment from here on, the first write to it included.
  IgnoreFailedWriteSignals();
  if (!sdl::Load(error)) return nullptr;
  // Whole compositions in one event, however long.
  sdl::Api().SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // The close button goes through the window's own close handling (which
  // may ask the player first); a quit event then only comes from outside:
  // the session ending.
  sdl::Api().SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Signals are the program's own (platform/StopSignals.h): SDL's handlers
  // would turn every interrupt into one more quit event, so a run stuck in
  // its scripts could never be interrupted.
  sdl::Api().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The player's screen saver is held off only when the game's settings
  // ask for it (UpdateScreenSaver): SDL would hold it off for every run.
  sdl::Api().SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A window that holds the keyboard in full screen keeps Alt+Tab too:
  // SDL would otherwise minimise it on that chord and let the desktop
  // switch away, which is what holding the keyboard is there to stop.
  sdl::Api().SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
  // The display may go away while SDL's video starts, before any window
  // of the program is there to keep its connection running.
  sdl::WatchForLostDisplays();
  if (sdl::Api().InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = sdl::Api().GetError();
    return nullptr;
  }
  if (!TookAWindowSystem(error)) return nullptr;
  sdl::Api().StopTextInput();
  // The modifiers of a key are those its X event holds.
  sdl::AskForWindowSystemEvents();
  // SDL's X connection is open: an X error about a window already gone no
  // longer ends the program.
  sdl::GuardX11Errors();
  std::unique_ptr<SdlBackend> backend(new SdlBackend());
  // The window system draws each window's frame outside it; a menu is the
  // program's drawn bar inside the SDL window, above the client area.
  backend->SetMetrics(FrameMetrics{0, 0, 0, kMenuBarHeight});
  const uint32_t wake = sdl::Api().RegisterEvents(1);
  backend->wakeEventType_ = wake == uint32_t(-1) ? 0 : wake;
  // The session's end reaches the windows as it does on other desktops;
  // the manager's order to end is a stop like a termination signal.
  SdlBackend* windows = backend.get();
  backend->sessionManager_.Connect({[windows] { windows->QueryEndSession(); },
                                    [windows] { return !windows->ThreadWorkPending(); },
                                    [windows] {
                                      NoteOrderlyStop();
                                      windows->WakeWindowThread();
                                    },
                                    [windows] { windows->WakeWindowThread(); }});
  g_sessionWindows.store(windows);
  SetSessionSavePointAction(&TakeSessionSaveHere);
  return backend;
}

// A session save waits, and this thread is at rest for it inside a long
// piece of work: the window thread hands the save over to the windows
// (which write, or hand the writes on to their owners), and any thread
// writes what was handed to it.
void SdlBackend::TakeSessionSaveHere() {
  SdlBackend* windows = g_sessionWindows.load();
  if (windows == nullptr) return;
  windows->sessionManager_.Pump();
  windows->RunThreadWork();
}

SdlBackend::~SdlBackend() {
  SetSessionSavePointAction(nullptr);
  g_sessionWindows.store(nullptr);
  // The manager's thread calls on the windows: it ends first.
  sessionManager_.Close();
  // SDL would wait forever for the answers of a display that went away:
  // the process ends with its windows as they are.
  if (sdl::DisplayLost()) return;
  modeSwitch_.Restore();
  presenter_.ForgetAll();
  sdl::Api().EnableScreenSaver();
  // SDL closes its connection with its video.
  sdl::StopKeeping(xDisplay_.load());
  sdl::Api().QuitSubSystem(SDL_INIT_VIDEO);
  // Also ends SDL's desktop-bus connection, which would otherwise outlive us.
  sdl::Api().Quit();
}

DisplayMode SdlBackend::DesktopMode() {
  SDL_DisplayMode mode;
  DisplayMode result;
  if (sdl::Api().GetDesktopDisplayMode(0, &mode) == 0) {
    result.width = mode.w;
    result.height = mode.h;
    result.depth = uint8_t(SDL_BITSPERPIXEL(mode.format) == 24 && SDL_BYTESPERPIXEL(mode.format) == 4
                               ? 32
                               : SDL_BITSPERPIXEL(mode.format));
    result.refresh = uint16_t(mode.refresh_rate < 2 ? 0 : mode.refresh_rate);
  }
  return result;
}

bool SdlBackend::EnumerateMonitors(std::vector<MonitorDesc>& out) {
  out.clear();
  int count = sdl::Api().GetNumVideoDisplays();
  if (count < 1) return false;
  for (int i = 0; i < count; ++i) {
    MonitorDesc monitor;
    SDL_Rect bounds, usable;
    if (sdl::Api().GetDisplayBounds(i, &bounds) != 0) return false;
    if (sdl::Api().GetDisplayUsableBounds(i, &usable) != 0) usable = bounds;
    monitor.bounds = Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    monitor.workArea = Rect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    SDL_DisplayMode mode;
    if (sdl::Api().GetCurrentDisplayMode(i, &mode) == 0) {
      int bits = SDL_BITSPERPIXEL(mode.format);
      monitor.depth = uint8_t(bits == 24 && SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : bits);
      monitor.refresh = uint16_t(mode.refresh_rate < 2 ? 0 : mode.refresh_rate);
    }
    const char* name = sdl::Api().GetDisplayName(i);
    monitor.deviceName = "display-" + std::to_string(i);
    monitor.description = name ? name : "";
    monitor.isPrimary = i == 0;
    out.push_back(monitor);
  }
  return true;
}

bool SdlBackend::GetCursorPos(Point& out) {
  out = PointerOnDesktop();
  return true;
}

Point SdlBackend::PointerOnDesktop() {
  int x = 0, y = 0;
  if (pointerWatch_.Place(xDisplay_.load(), x, y)) return Point{x, y};
  // SDL asks on the windows' connection, which a frame on the worker must
  // not wait on once the server went away: nobody would wake it.
  if (!sdl::DisplayLost()) sdl::Api().GetGlobalMouseState(&x, &y);
  return Point{x, y};
}

bool SdlBackend::SetCursorPos(Point to) {
  pointerWatch_.NoteMayHaveMoved();
  if (sdl::DisplayLostNow()) return false;
  return sdl::Api().WarpMouseGlobal(to.x, to.y) == 0;
}

DriveKind SdlBackend::GetDriveKind(const std::string& path) { return FolderDriveKind(path); }

// Screen saver, display power saving and "keep awake" all map onto SDL's one
// switch: the screen stays on while any of them asks for it.
void SdlBackend::UpdateScreenSaver() {
  if (screenSaverOn_ && lowPowerOn_ && powerOffOn_ && executionState_ == 0) {
    sdl::Api().EnableScreenSaver();
  } else {
    sdl::Api().DisableScreenSaver();
  }
}

bool SdlBackend::GetPowerSetting(PowerSetting setting) {
  switch (setting) {
    case PowerSetting::ScreenSaver: return screenSaverOn_;
    case PowerSetting::LowPower: return lowPowerOn_;
    case PowerSetting::PowerOff: return powerOffOn_;
  }
  return false;
}

void SdlBackend::SetPowerSetting(PowerSetting setting, bool active) {
  switch (setting) {
    case PowerSetting::ScreenSaver: screenSaverOn_ = active; break;
    case PowerSetting::LowPower: lowPowerOn_ = active; break;
    case PowerSetting::PowerOff: powerOffOn_ = active; break;
  }
  UpdateScreenSaver();
}

uint32_t SdlBackend::SetExecutionState(uint32_t state) {
  uint32_t previous = executionState_;
  executionState_ = state;
  UpdateScreenSaver();
  return previous;
}

int SdlBackend::ShowMessageBox(const MessageBoxRequest& request) {
  std::string text = Cp932ToUtf8Lossy(request.text);
  std::string caption = Cp932ToUtf8Lossy(request.caption);
  // Whoever started the program reads it at once, even when nobody is at
  // the display to dismiss the box.
  std::fprintf(stderr, "orrivel: [message box] %s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  // An input file's answer presses the box's button, as it does headless.
  if (const std::optional<int> scripted = CurrentDialogs().TakeMessageBoxAnswer(request)) return *scripted;
  WindowRecord* owner = nullptr;
  if (request.owner != kNoWindow && request.owner != kDesktopWindow) {
    std::lock_guard lock(mutex_);
    owner = Find(request.owner);
  }
  // The engine draws the box itself: the toolkit's own box renders with
  // the X server's core fonts, which show Japanese text as another
  // encoding, and runs in a forked child that no signal ends.
  // The session manager is still heard while the player takes their time.
  const int drawnAnswer =
      ShowSdlMessageBox(request, owner ? owner->native : nullptr, [this] { sessionManager_.Pump(); },
                        [this](uint32_t sdlWindowId) {
                          if (const WindowId window = WindowFromSdl(sdlWindowId)) presenter_.ShowAgain(window);
                        });
  if (drawnAnswer >= 0) return drawnAnswer;
  SDL_MessageBoxData data{};
  switch (request.icon) {
    case MessageBoxIcon::Stop: data.flags = SDL_MESSAGEBOX_ERROR; break;
    case MessageBoxIcon::Exclamation: data.flags = SDL_MESSAGEBOX_WARNING; break;
    case MessageBoxIcon::Information: case MessageBoxIcon::Question: data.flags = SDL_MESSAGEBOX_INFORMATION; break;
    default: data.flags = 0; break;
  }
  SDL_MessageBoxButtonData buttons[3];
  int count = 0;
  // "OK (do not show again)": the first button's answer with the check.
  const std::string checkLabel = Cp932ToUtf8Lossy(request.checkText);
  std::string checkedButton;
  if (!checkLabel.empty()) {
    const bool yes = request.buttons == MessageBoxButtons::YesNo;
    checkedButton = std::string(yes ? "はい" : "OK") + "（" + checkLabel + "）";
    buttons[count++] = {0, (yes ? IDYES : IDOK) | kAnswerChecked, checkedButton.c_str()};
  }
  switch (request.buttons) {
    case MessageBoxButtons::Ok:
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
                          "OK"};
      break;
    case MessageBoxButtons::YesNo:
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "はい"};
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "いいえ"};
      break;
    case MessageBoxButtons::OkCancel:
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "キャンセル"};
      break;
  }
  data.window = owner ? AsSdl(owner->native) : nullptr;
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int answer = 0;
  if (sdl::Api().ShowMessageBox(&data, &answer) != 0 || answer < 0) {
    // No box could be shown: the cancelling answer.
    return request.buttons == MessageBoxButtons::Ok ? IDOK
           : request.buttons == MessageBoxButtons::YesNo ? IDNO : IDCANCEL;
  }
  return answer;
}

void* SdlBackend::NativeWindow(WindowId window) {
  std::lock_guard lock(mutex_);
  WindowRecord* record = Find(window);
  return record ? record->native : nullptr;
}

void SdlBackend::FillClient(WindowId window, const Rect& area, uint32_t rgb) {
  // A window the presenter draws through a renderer has no surface of its own.
  if (presenter_.Fill(window, area, rgb) || sdl::DisplayLostNow()) return;
  SDL_Window* sdl = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (WindowRecord* record = Find(window)) sdl = AsSdl(record->native);
  }
  if (!sdl) return;
  const sdl::DisplayBoundCalls driver;
  SDL_Surface* surface = sdl::Api().GetWindowSurface(sdl);
  if (!surface) return;
  SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
  sdl::Api().FillRect(surface, &rect,
                      sdl::Api().MapRGB(surface->format, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
  sdl::Api().UpdateWindowSurface(sdl);
}

bool SdlBackend::NativeCreate(WindowRecord& record) {
  // Owned windows (the full-screen menu strip) have nothing to show without a
  // native menu bar; they stay in memory. So does every window made once
  // the display is gone: the run ends on the stop its loss noted.
  if (record.parent != kNoWindow || sdl::DisplayLost()) return true;
  std::string title = Cp932ToUtf8Lossy(record.text);
  int x = record.rect.left < 0 ? int(SDL_WINDOWPOS_CENTERED) : record.rect.left;
  int y = record.rect.top < 0 ? int(SDL_WINDOWPOS_CENTERED) : record.rect.top;
  SDL_Window* window = sdl::Api().CreateWindow(title.c_str(), x, y, std::max(1, record.rect.Width()),
                                        std::max(1, record.rect.Height()), SDL_WINDOW_HIDDEN);
  if (!window) return false;
  // Every window of SDL's shares its one X connection, kept running from
  // here on if it breaks.
  sdl::X11Window x11;
  if (sdl::X11WindowOf(window, x11)) {
    xDisplay_ = x11.display;
    sdl::WatchForLostDisplay(x11.display);
  }
  // Before it is shown or goes full screen: the first frame then finds the
  // window as its renderer wants it.
  presenter_.ReadyWindow(record.id, window);
  // Made for good: the window is the program's from here on.
  sdl::NoteX11WindowMade(window);
  // The class first: the name's writer writes it again whenever SDL makes
  // the window anew.
  sdl::SetX11WindowClass(window, Cp932ToUtf8Lossy(record.className));
  sdl::WriteX11WindowName(window);
  sdl::Api().SetWindowData(window, "orrivel", reinterpret_cast<void*>(uintptr_t(record.id)));
  record.native = window;
  maximizeOffered_[record.id] = false;
  // The place the window is given, reports and the game keeps is its
  // client area's: shown, it stands there with the frame around it.
  sdl::SetX11PlacedByClientArea(window);
  ApplyMaximizeBox(record.id);
  if (record.rect.left < 0 || record.rect.top < 0) {
    int wx = 0, wy = 0;
    sdl::Api().GetWindowPosition(window, &wx, &wy);
    int32_t width = record.rect.Width(), height = record.rect.Height();
    record.rect = Rect{wx, wy, wx + width, wy + height};
  }
  return true;
}

void SdlBackend::NativeDestroy(WindowRecord& record) {
  if (modeSwitch_.Holds(record.id) && !sdl::DisplayLost()) modeSwitch_.Restore();
  presenter_.ForgetDestroyedWindow(record.id);
  maximizeOffered_.erase(record.id);
  maximizesTakenBack_.erase(record.id);
  keyboardAsks_.erase(record.id);
  fullScreenWatches_.erase(record.id);
  leftFullScreen_.erase(record.id);
  placeHolds_.erase(record.id);
  if (record.native) {
    sdl::NoteX11WindowGone(AsSdl(record.native));
    SDL_Window* window = AsSdl(record.native);
    // On a display that is gone SDL would wait for the server for ever;
    // for a window another program destroyed, for a word long gone.
    if (sdl::X11WindowLost(window) && !sdl::DisplayLost()) {
      sdl::DestroyLostSdlWindow(window);
    } else if (!sdl::DisplayLost()) {
      sdl::Api().DestroyWindow(window);
    }
  }
  record.native = nullptr;
}

void SdlBackend::NativeShow(WindowRecord& record, int32_t command) {
  // SDL shows and hides a window by waiting for the server's word, which
  // never comes for a window that is no longer there.
  if (!record.native || sdl::DisplayLost()) return;
  SDL_Window* window = AsSdl(record.native);
  if (sdl::X11WindowLost(window)) return;
  switch (command) {
    case SW_HIDE: sdl::Api().HideWindow(window); break;
    case SW_MINIMIZE: sdl::Api().MinimizeWindow(window); break;
    case SW_RESTORE: sdl::RestoreSdlWindowWithoutHanging(window); break;
    default: sdl::ShowSdlWindowWithoutHanging(window); break;
  }
}

void SdlBackend::MoveClientArea(SDL_Window* window, int32_t x, int32_t y) {
  // SDL takes off the frame it last heard of before it asks the window
  // manager: it is given back, so the manager gets the client area's own
  // place, which it reads as such (static gravity, asked again in case
  // something rewrote the hints). SDL's knowledge of the frame can be out
  // of date (just out of full screen, on a busy machine); the manager's
  // never is.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (sdl::Api().GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = 0;
  sdl::SetX11PlacedByClientArea(window);
  sdl::Api().SetWindowPosition(window, x + left, y + top);
}

void SdlBackend::NativeMove(WindowRecord& record) {
  if (!record.native || sdl::DisplayLost()) return;
  // A full-screen window covers its display whatever its rectangle says;
  // sizing it would only overwrite the size SDL gives back on leaving. A
  // rectangle on another monitor takes it to that one.
  if (record.fullScreen) {
    MoveFullScreenWindow(record);
    return;
  }
  // Sized first, placed last: SDL resizes a window that is not resizable
  // by moving it again to the place it last saw, and while the manager
  // brings the window back from full screen that can be a passing place
  // of the manager's (the screen's corner, the frame's corner). Placed
  // last, the window stands where it was asked to.
  sdl::Api().SetWindowSize(AsSdl(record.native), std::max(1, record.rect.Width()), std::max(1, record.rect.Height()));
  MoveClientArea(AsSdl(record.native), record.rect.left, record.rect.top);
  // A later placement of a held window takes over its hold.
  if (leftFullScreen_.erase(record.id) > 0 || placeHolds_.count(record.id) > 0) HoldPlace(record);
}

void SdlBackend::HoldPlace(const WindowRecord& record) {
  PlaceHold hold;
  hold.place = Point{record.rect.left, record.rect.top};
  // Where the server has it now: the placement is still on its way.
  if (!sdl::QueryX11ClientAreaPlace(AsSdl(record.native), hold.lastSeen.x, hold.lastSeen.y)) return;
  hold.until = std::chrono::steady_clock::now() + kPlaceHoldSpan;
  placeHolds_[record.id] = hold;
}

void SdlBackend::KeepPlaces() {
  const auto now = std::chrono::steady_clock::now();
  // Told after the walk: the window's procedure may place or drop windows,
  // and with them holds the walk would still go through.
  std::vector<std::pair<WindowId, Point>> ended;
  for (auto held = placeHolds_.begin(); held != placeHolds_.end();) {
    PlaceHold& hold = held->second;
    SDL_Window* native = nullptr;
    {
      std::lock_guard lock(mutex_);
      const WindowRecord* record = Find(held->first);
      if (record != nullptr && !record->fullScreen) native = AsSdl(record->native);
    }
    Point at;
    if (native == nullptr || !sdl::QueryX11ClientAreaPlace(native, at.x, at.y)) {
      held = placeHolds_.erase(held);
      continue;
    }
    if (now >= hold.until) {
      // Read before the erase: the hold goes with its entry.
      if (at.x == hold.place.x && at.y == hold.place.y) ended.emplace_back(held->first, at);
      held = placeHolds_.erase(held);
      continue;
    }
    const bool movedSinceLastLook = at.x != hold.lastSeen.x || at.y != hold.lastSeen.y;
    hold.lastSeen = at;
    // Moved away after the placement (not merely still on its way), and
    // not by the player dragging it (a button is down for that).
    const bool away = at.x != hold.place.x || at.y != hold.place.y;
    const bool dragged = sdl::Api().GetGlobalMouseState(nullptr, nullptr) != 0;
    if (away && movedSinceLastLook && !dragged && hold.asks < kMostPlaceAsks) {
      ++hold.asks;
      hold.until = now + kPlaceHoldSpan;
      MoveClientArea(native, hold.place.x, hold.place.y);
    }
    ++held;
  }
  for (const auto& [window, place] : ended) EndPlaceHold(window, place);
}

void SdlBackend::EndPlaceHold(WindowId window, Point place) {
  {
    std::lock_guard lock(mutex_);
    WindowRecord* record = Find(window);
    if (record == nullptr || (record->rect.left == place.x && record->rect.top == place.y)) return;
    const int32_t width = record->rect.Width(), height = record->rect.Height();
    record->rect = Rect{place.x, place.y, place.x + width, place.y + height};
  }
  Deliver(window, WM_MOVE, 0, PackPoint(place.x, place.y));
}

void SdlBackend::MoveFullScreenWindow(WindowRecord& record) {
  // A display mode of its own belongs to the display it was set on.
  if (modeSwitch_.Holds(record.id)) return;
  SDL_Window* window = AsSdl(record.native);
  const int target = DisplayHolding(record.rect);
  if (target < 0 || target == sdl::Api().GetWindowDisplayIndex(window)) return;
  // SDL keeps a full-screen window on its display: it leaves full screen,
  // goes over and covers the other.
  SDL_Rect bounds;
  if (sdl::Api().GetDisplayBounds(target, &bounds) != 0) return;
  sdl::Api().SetWindowFullscreen(window, 0);
  MoveClientArea(window, bounds.x, bounds.y);
  sdl::Api().SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int SdlBackend::DisplayHolding(const Rect& rect) {
  const int x = rect.left + rect.Width() / 2, y = rect.top + rect.Height() / 2;
  for (int index = 0; index < sdl::Api().GetNumVideoDisplays(); ++index) {
    SDL_Rect b;
    if (sdl::Api().GetDisplayBounds(index, &b) != 0) continue;
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return index;
  }
  return -1;
}

void SdlBackend::NativeSetFullScreen(WindowRecord& record) {
  if (sdl::DisplayLost()) return;
  // A window in a display mode of its own is full screen already; leaving
  // full screen gives the desktop its mode back.
  if (modeSwitch_.Holds(record.id)) {
    if (record.fullScreen) return;
    modeSwitch_.Restore();
  }
  if (record.native) {
    SDL_Window* window = AsSdl(record.native);
    const bool wasFullScreen = (sdl::Api().GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    sdl::Api().SetWindowFullscreen(window, record.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The window's next placement is held (HoldPlace).
    if (record.fullScreen) {
      leftFullScreen_.erase(record.id);
      placeHolds_.erase(record.id);
      WatchFullScreen(record);
    } else {
      fullScreenWatches_.erase(record.id);
      if (wasFullScreen) leftFullScreen_.insert(record.id);
    }
  }
  // SDL changes no window's frame while it covers the screen: the box its
  // style gave it meanwhile comes with the window back on the desktop.
  ApplyMaximizeBox(record.id);
}

void SdlBackend::WatchFullScreen(const WindowRecord& record) {
  // SDL's own request goes first: the manager is given a while for it.
  FullScreenWatch watch;
  sdl::X11Window x11;
  if (sdl::X11WindowOf(AsSdl(record.native), x11)) watch.xWindow = x11.window;
  watch.askAfter = std::chrono::steady_clock::now() + kFullScreenAskAgain;
  fullScreenWatches_[record.id] = watch;
}

void SdlBackend::KeepFullScreens() {
  const auto now = std::chrono::steady_clock::now();
  for (auto watched = fullScreenWatches_.begin(); watched != fullScreenWatches_.end();) {
    FullScreenWatch& watch = watched->second;
    // Each look asks the server: not on every frame.
    if (now < watch.nextLook) {
      ++watched;
      continue;
    }
    watch.nextLook = now + kFullScreenLookEvery;
    SDL_Window* native = nullptr;
    {
      std::lock_guard lock(mutex_);
      const WindowRecord* record = Find(watched->first);
      if (record != nullptr && record->fullScreen) native = AsSdl(record->native);
    }
    sdl::X11Window x11;
    // A display mode of its own covers the screen without the manager.
    if (native == nullptr || modeSwitch_.Holds(watched->first) || sdl::DisplayLost() ||
        !sdl::X11WindowOf(native, x11)) {
      watched = fullScreenWatches_.erase(watched);
      continue;
    }
    if (x11.window != watch.xWindow) {
      // Made anew: SDL asks for the new window as it shows it.
      watch = FullScreenWatch{};
      watch.xWindow = x11.window;
      watch.askAfter = now + kFullScreenAskAgain;
    }
    if (watch.taken) {
      ++watched;
      continue;
    }
    const sdl::X11FullScreenLook look = sdl::LookAtX11FullScreen(native);
    if (look == sdl::X11FullScreenLook::NotAsked ||
        (look == sdl::X11FullScreenLook::NotTaken && now >= watch.askAfter && watch.asks >= kMostFullScreenAsks)) {
      watched = fullScreenWatches_.erase(watched);
      continue;
    }
    if (look == sdl::X11FullScreenLook::Taken) {
      watch.taken = true;
    } else if (look == sdl::X11FullScreenLook::Unmapped) {
      // SDL asks as it shows the window; the manager's while starts there.
      watch.askAfter = now + kFullScreenAskAgain;
    } else if (now >= watch.askAfter) {
      ++watch.asks;
      watch.askAfter = now + kFullScreenAskAgain;
      sdl::AskX11FullScreen(native);
    }
    ++watched;
  }
}

void SdlBackend::ApplyMaximizeBox(WindowId window) {
  auto offered = maximizeOffered_.find(window);
  if (offered == maximizeOffered_.end()) return;
  SDL_Window* native = nullptr;
  bool wanted = false;
  Point place;
  {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = Find(window);
    // A window covering the screen has no frame: it takes its box when it
    // comes back (NativeSetFullScreen).
    if (record == nullptr || record->native == nullptr || record->fullScreen) return;
    native = AsSdl(record->native);
    wanted = (record->style & WS_MAXIMIZEBOX) != 0;
    place = Point{record->rect.left, record->rect.top};
  }
  if (sdl::Api().GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN) return;
  if (offered->second == wanted) return;
  offered->second = wanted;
  // Window managers offer a maximise only to windows they may resize; the
  // frame shows no handles for it, and a size the manager gives otherwise
  // is taken back (KeepWindowSize).
  sdl::Api().SetWindowResizable(native, wanted ? SDL_TRUE : SDL_FALSE);
  // SDL moves the window again as it changes the hints, to its own place
  // less the frame it last heard of; the window's client area is placed
  // by its own corner, so that would take it up and left by the frame's
  // size each time. The manager takes the moves in order: this one last.
  // A window not shown yet is placed as it shows.
  if (sdl::Api().GetWindowFlags(native) & SDL_WINDOW_SHOWN) MoveClientArea(native, place.x, place.y);
  sdl::SetX11MaximizeOffered(native, wanted);
}

void SdlBackend::ApplyMaximizeBoxes() {
  for (const auto& [window, offered] : maximizeOffered_) ApplyMaximizeBox(window);
}

bool SdlBackend::NativeSetKeyboardGrab(WindowRecord& record) {
  if (!record.native) return false;
  // SDL holds the grab only while the window has the input focus: it
  // gives the keyboard back when the focus goes and takes it again when it
  // comes back (on X11 a grab of the keyboard for the window).
  sdl::Api().SetWindowKeyboardGrab(AsSdl(record.native), record.keyboardGrab ? SDL_TRUE : SDL_FALSE);
  // SDL's answer is not known: the next pump asks once more.
  if (record.keyboardGrab) keyboardAsks_[record.id] = KeyboardAsk{}; else keyboardAsks_.erase(record.id);
  return true;
}

void SdlBackend::KeepKeyboardGrabs() {
  const auto now = std::chrono::steady_clock::now();
  for (auto ask = keyboardAsks_.begin(); ask != keyboardAsks_.end();) {
    SDL_Window* native = nullptr;
    {
      std::lock_guard lock(mutex_);
      const WindowRecord* record = Find(ask->first);
      if (record != nullptr && record->keyboardGrab) native = AsSdl(record->native);
    }
    if (native == nullptr) {
      ask = keyboardAsks_.erase(ask);
      continue;
    }
    // SDL holds the grab only while the window has the focus (and while
    // no other window of the program took it over); it asks again itself
    // as the focus comes back, with an answer to be seen.
    constexpr uint32_t kHolding = SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_KEYBOARD_GRABBED;
    const bool sdlHolds = (sdl::Api().GetWindowFlags(native) & kHolding) == kHolding;
    if (sdlHolds && !ask->second.sdlHolds) ask->second.next = now;
    ask->second.sdlHolds = sdlHolds;
    if (!sdlHolds || now < ask->second.next) {
      ++ask;
      continue;
    }
    const sdl::X11KeyboardGrab answer = sdl::GrabX11Keyboard(native);
    if (answer == sdl::X11KeyboardGrab::kNotOnX) {
      ask = keyboardAsks_.erase(ask);
      continue;
    }
    ask->second.next = now + (answer == sdl::X11KeyboardGrab::kHeld ? kHeldGrabRecheck : kRefusedGrabRetry);
    ++ask;
  }
}

void SdlBackend::NativeRaise(WindowRecord& record) {
  if (record.native) sdl::Api().RaiseWindow(AsSdl(record.native));
}

void SdlBackend::NativeSetTextInput(WindowRecord& record) {
  textInputUsers_ += record.textInput ? 1 : -1;
  textInputUsers_ = std::max(0, textInputUsers_);
  if (textInputUsers_ > 0) sdl::Api().StartTextInput(); else sdl::Api().StopTextInput();
}

void SdlBackend::NativeSetTextInputSpot(WindowRecord& record) {
  SDL_Rect spot{record.textInputSpot.left, record.textInputSpot.top, record.textInputSpot.Width(),
                record.textInputSpot.Height()};
  sdl::Api().SetTextInputRect(&spot);
}

void SdlBackend::NativeSetImeSystemWindows(WindowRecord& record) {
  // The desktop's input method draws the composition itself only when the
  // window leaves it its composition window; otherwise the composition
  // comes as text-editing events for the window to draw. Its candidate
  // list it always draws itself, and it has no guideline.
  const bool ownComposition = (record.imeSystemWindows & ISC_SHOWUICOMPOSITIONWINDOW) != 0;
  sdl::Api().SetHint(SDL_HINT_IME_INTERNAL_EDITING, ownComposition ? "1" : "0");
}

void SdlBackend::InjectInput(WindowId window, const SyntheticInput& input) {
  using Kind = SyntheticInput::Kind;
  const WindowRecord* record = Find(window);
  if (record == nullptr || record->native == nullptr) return;
  SDL_Window* native = AsSdl(record->native);
  const uint32_t id = sdl::Api().GetWindowID(native);
  SDL_Event event{};
  switch (input.kind) {
    case Kind::Move:
    case Kind::ButtonDown:
    case Kind::ButtonUp:
    case Kind::Wheel: {
      // Client pixels, which start below the window's menu bar.
      const int32_t y = input.y + ClientTop(window);
      sdl::Api().WarpMouseInWindow(native, input.x, y);
      if (input.kind == Kind::Move) {
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = id;
        event.motion.x = input.x;
        event.motion.y = y;
      } else if (input.kind == Kind::Wheel) {
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = id;
        event.wheel.y = input.notches;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      } else {
        event.type = input.kind == Kind::ButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = id;
        event.button.button = input.button == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
        event.button.state = input.kind == Kind::ButtonDown ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = input.x;
        event.button.y = y;
      }
      break;
    }
    case Kind::KeyDown:
    case Kind::KeyUp: {
      const int32_t scancode = SdlScancodeFromKeyCode(input.key);
      if (scancode == 0) return;
      // A pushed key does not pass through SDL's keyboard: the modifier
      // state it keeps is set here as a pressed modifier key sets it.
      if (const uint16_t modifier = SdlModifierOfScancode(scancode)) {
        const uint16_t held = uint16_t(sdl::Api().GetModState());
        sdl::Api().SetModState(
            SDL_Keymod(input.kind == Kind::KeyDown ? held | modifier : held & ~modifier));
      }
      event.type = input.kind == Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
      event.key.keysym.mod = uint16_t(sdl::Api().GetModState());
      event.key.windowID = id;
      event.key.state = input.kind == Kind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
      event.key.keysym.scancode = SDL_Scancode(scancode);
      event.key.keysym.sym = sdl::Api().GetKeyFromScancode(SDL_Scancode(scancode));
      break;
    }
    case Kind::Text:
      // One event holds a short text; longer texts go in pieces that do
      // not split a character.
      for (size_t at = 0; at < input.text.size();) {
        size_t end = std::min(input.text.size(), at + sizeof(event.text.text) - 1);
        while (end > at && end < input.text.size() && (uint8_t(input.text[end]) & 0xC0) == 0x80) --end;
        SDL_Event piece{};
        piece.type = SDL_TEXTINPUT;
        piece.text.windowID = id;
        std::memcpy(piece.text.text, input.text.data() + at, end - at);
        sdl::Api().PushEvent(&piece);
        at = end;
      }
      return;
    case Kind::Composition:
      // As an input method sends it: a short text in the event itself, a
      // longer one in the extended event that owns a copy of it.
      if (input.text.size() < sizeof(event.edit.text)) {
        event.type = SDL_TEXTEDITING;
        event.edit.windowID = id;
        std::memcpy(event.edit.text, input.text.data(), input.text.size());
        event.edit.start = input.cursor;
      } else {
        event.type = SDL_TEXTEDITING_EXT;
        event.editExt.windowID = id;
        event.editExt.text = sdl::Api().strdup(input.text.c_str());
        event.editExt.start = input.cursor;
        if (event.editExt.text == nullptr) return;
      }
      break;
  }
  sdl::Api().PushEvent(&event);
}

int32_t SdlBackend::ClientTop(WindowId window) const {
  // The SDL window holds the menu bar above the client area.
  return ClientToScreen(window, Point{0, 0}).y - GetWindowRect(window).top;
}

WindowId SdlBackend::WindowFromSdl(uint32_t sdlWindowId) {
  SDL_Window* window = sdl::Api().GetWindowFromID(sdlWindowId);
  if (!window) return kNoWindow;
  return WindowId(reinterpret_cast<uintptr_t>(sdl::Api().GetWindowData(window, "orrivel")));
}

void SdlBackend::QueryEndSession() {
  // Every window may keep what it would lose; the session manager hears
  // the program saved once all were asked, and once what a window handed
  // to the thread it belongs to is written (ThreadWorkPending).
  for (const WindowId window : TopLevelWindows()) Deliver(window, WM_QUERYENDSESSION, 0, 0);
}

// A window that does not take files tells the file manager so while the
// player drags over it (no XdndAware on it), as one without
// DragAcceptFiles shows the refusing cursor. SDL takes drops for all its
// windows or none: they are taken while any window asked for them, and
// PostDroppedFiles passes the others over.
void SdlBackend::ApplyDropAcceptance() {
  const bool take = AnyWindowAcceptsDroppedFiles();
  if (dropsTaken_ == int(take)) return;
  dropsTaken_ = int(take);
  const int state = take ? SDL_ENABLE : SDL_DISABLE;
  sdl::Api().EventState(SDL_DROPFILE, state);
  sdl::Api().EventState(SDL_DROPTEXT, state);
}

void SdlBackend::PumpNativeEvents() {
  sessionManager_.Pump();
  // A stop signal ends the message loop as an outside quit event does.
  if (TakeStopRequest()) PostQuitMessage(0);
  // Once the display is gone SDL reads nothing more from it: its pump
  // would work on what the broken connection left half read. What other
  // threads handed over is still taken (the presenter draws none of it),
  // so that none of them waits for it.
  if (sdl::DisplayLostNow()) {
    presenter_.RunHandedWork();
    return;
  }
  // Scripts change the style from whichever thread runs them; SDL's
  // windows change on the window thread only.
  ApplyMaximizeBoxes();
  ApplyDropAcceptance();
  SDL_Event event;
  // SDL pushes the X event of a key just before the key event it makes of
  // it; it holds for that next event only (a key SDL drops, such as the
  // release of a key it already let go of, makes none).
  std::optional<sdl::X11KeyEventState> xKey;
  // The X event of the key whose key event came last: the text SDL makes
  // of a key follows the key's own event.
  std::optional<sdl::X11KeyEventState> pressedKey;
  while (sdl::PollSdlEvent(&event)) {
    if (event.type == SDL_SYSWMEVENT) {
      if (const auto report = sdl::X11ManagerPlaceReportOf(event)) NoteManagerPlace(*report);
      if (!maximizesTakenBack_.empty()) {
        if (const auto changed = sdl::X11ManagerStateChangeOf(event)) NoteManagerState(*changed);
      }
      xKey = sdl::X11KeyEventStateOf(event);
      pressedKey.reset();
      continue;
    }
    // The pointer moves with an event to the window it is over or leaves
    // (a warp too); a window's own change can put it over another place.
    if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
        event.type == SDL_MOUSEWHEEL || event.type == SDL_WINDOWEVENT) {
      pointerWatch_.NoteMayHaveMoved();
    }
    const bool text = event.type == SDL_TEXTINPUT;
    TranslateEvent(&event, xKey ? &*xKey : text && pressedKey ? &*pressedKey : nullptr);
    if (event.type == SDL_KEYDOWN) {
      pressedKey = xKey;
    } else if (!text) {
      pressedKey.reset();
    }
    xKey.reset();
  }
  EndWindowsLostToOthers();
  KeepPlaces();
  KeepFullScreens();
  // After the events: the windows' focus is SDL's latest.
  KeepKeyboardGrabs();
  // The worker's frames reach the screen here: the renderers are this
  // thread's, as SDL's handling of the windows' events above uses them.
  presenter_.RunHandedWork();
}

void SdlBackend::WaitForActivity(uint32_t ms) {
  // Marked before the queue is looked at: a post after the look sees the
  // mark and wakes the wait.
  waiting_.store(true);
  bool work;
  {
    std::lock_guard lock(mutex_);
    work = HasWork();
  }
  if (!work && !StopRequestPending() && !presenter_.HasHandedWork()) {
    // Posts and sends from other threads wake the wait with an event (when
    // SDL gave us an event type); without one, short slices see them soon.
    // A stop signal is seen between slices.
    const uint32_t slice = wakeEventType_ != 0 ? kLongestWaitSliceMs : kShortWaitSliceMs;
    sdl::WaitForSdlEvents(xDisplay_.load(), int(std::min(ms, slice)));
  }
  waiting_.store(false);
}

void SdlBackend::NotifyActivity() {
  WindowSystem::NotifyActivity();
  if (!waiting_.load() || wakeEventType_ == 0) return;
  sdl::WakeSdlEventWait();
  // SDL's own wait, where there is no X connection to watch, hears an event.
  SDL_Event wake{};
  wake.type = wakeEventType_;
  sdl::Api().PushEvent(&wake);
}

// The window manager minimised the window (its button, a key of its own,
// a task bar): the window hears it as the minimise command, as the box on
// its frame sends it. A window the program minimised itself hears nothing.
void SdlBackend::OnManagerMinimized(WindowId window) {
  bool already = false;
  {
    std::lock_guard lock(mutex_);
    WindowRecord* record = Find(window);
    if (record == nullptr) return;
    already = record->minimized;
  }
  if (!already) Deliver(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  std::lock_guard lock(mutex_);
  if (WindowRecord* record = Find(window)) record->minimized = true;
}

// The window manager maximised the window (its button, a double click on
// the title, a request from a task bar). The window keeps its size: the
// maximise is taken back at once and the window hears the maximise
// command, which the game turns into full screen (or ignores).
void SdlBackend::OnManagerMaximized(WindowId window, uint32_t sdlWindowId) {
  if (sdl::DisplayLost()) return;
  {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = Find(window);
    if (record == nullptr || record->fullScreen) return;
  }
  SDL_Window* native = sdl::Api().GetWindowFromID(sdlWindowId);
  // SDL reads the manager's state at each change of it and, its own mark
  // taken back by the restore below, reports the maximise once more for
  // each change until the manager has taken the restore; a report read
  // before the manager took it can also come after. Each would turn the
  // game's screen mode over again. Off X every report is a maximise.
  const std::optional<bool> maximizedNow =
      native != nullptr ? sdl::X11ManagerHasMaximized(native) : std::optional<bool>();
  const bool heardAlready = maximizedNow && (!*maximizedNow || maximizesTakenBack_.count(window) > 0);
  // Undone before anything else: SDL would maximise the window again when
  // it leaves a full screen it entered maximised. SDL takes back only a
  // maximise of both axes, the one it reports itself; one axis alone (the
  // manager's middle button, a task bar's vertical maximise) is taken back
  // here.
  if (native != nullptr) {
    const bool sdlSawIt = (sdl::Api().GetWindowFlags(native) & SDL_WINDOW_MAXIMIZED) != 0;
    sdl::Api().RestoreWindow(native);
    if (!sdlSawIt && maximizedNow == true) sdl::TakeBackX11Maximize(native);
  }
  if (heardAlready) return;
  if (maximizedNow) maximizesTakenBack_.insert(window);
  Deliver(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

void SdlBackend::NoteManagerState(unsigned long xWindow) {
  if (sdl::DisplayLost()) return;
  for (auto taken = maximizesTakenBack_.begin(); taken != maximizesTakenBack_.end();) {
    SDL_Window* native = nullptr;
    {
      std::lock_guard lock(mutex_);
      const WindowRecord* record = Find(*taken);
      if (record != nullptr) native = AsSdl(record->native);
    }
    if (native == nullptr) {
      taken = maximizesTakenBack_.erase(taken);
      continue;
    }
    sdl::X11Window x11;
    if (!sdl::X11WindowOf(native, x11) || x11.window != xWindow) {
      ++taken;
      continue;
    }
    // No longer maximised: a maximise from now on is a new one.
    if (sdl::X11ManagerHasMaximized(native) != true) maximizesTakenBack_.erase(taken);
    return;
  }
}

// Back from minimised, the window hears the restore command first (while
// it still counts as minimised, as a restore of a window that is not
// minimised means something else to the game). A maximise taken back
// restores nothing.
void SdlBackend::OnManagerRestored(WindowId window) {
  bool minimized = false;
  {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = Find(window);
    if (record == nullptr) return;
    minimized = record->minimized;
  }
  if (minimized) Deliver(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  {
    std::lock_guard lock(mutex_);
    if (WindowRecord* record = Find(window)) record->minimized = false;
  }
  InvalidateWindow(window);
}

void SdlBackend::KeepWindowSize(WindowId window, uint32_t sdlWindowId, int32_t width, int32_t height) {
  auto offered = maximizeOffered_.find(window);
  if (offered == maximizeOffered_.end() || !offered->second) return;
  SDL_Window* native = nullptr;
  Size size;
  {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = Find(window);
    if (record == nullptr || record->native == nullptr || record->fullScreen) return;
    native = AsSdl(record->native);
    size = Size{std::max(1, record->rect.Width()), std::max(1, record->rect.Height())};
  }
  if (sdl::Api().GetWindowFlags(native) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
  if (width == size.width && height == size.height) return;
  // A maximise of one axis reaches SDL as a mere change of size: it is a
  // maximise all the same, taken back (and heard) as the whole one is. The
  // manager would not give up the axis it holds for a size.
  const bool maximizeUnderWay = maximizesTakenBack_.count(window) > 0;
  if (!maximizeUnderWay && sdl::X11ManagerHasMaximized(native) == true) {
    OnManagerMaximized(window, sdlWindowId);
    return;
  }
  sdl::Api().SetWindowSize(native, size.width, size.height);
  // A maximise moves the window as it stretches it: not a place of its own.
  if (!maximizeUnderWay) KeepPlaceOfSizeTakenBack(window, native);
}

// A resize by the frame's top or left edge (or a corner) moves the window
// as it stretches it; SDL's move then came while the window was stretched,
// which is passed over (StretchedByManager), and none follows once the size
// is taken back: the client area stays where the drag left it, and that is
// the window's place from now on. Passed over while a place is held (on
// the way back from full screen), where the server's place is still the
// manager's passing one.
void SdlBackend::KeepPlaceOfSizeTakenBack(WindowId window, SDL_Window* native) {
  if (leftFullScreen_.count(window) > 0 || placeHolds_.count(window) > 0) return;
  Point at;
  if (!sdl::QueryX11ClientAreaPlace(native, at.x, at.y)) return;
  {
    std::lock_guard lock(mutex_);
    WindowRecord* record = Find(window);
    if (record == nullptr || record->fullScreen || (record->rect.left == at.x && record->rect.top == at.y)) return;
    const int32_t width = record->rect.Width(), height = record->rect.Height();
    record->rect = Rect{at.x, at.y, at.x + width, at.y + height};
  }
  Deliver(window, WM_MOVE, 0, PackPoint(at.x, at.y));
}

Point SdlBackend::ClientAreaPlaceNow(uint32_t sdlWindowId, Point told) {
  // SDL works a move's place out from the window's parent as it is when
  // the event is read, not as it was when the move was made: while the
  // window manager reframes the window (on the way back from full screen,
  // on a busy machine) a move read late lands on the frame's corner, and
  // the window would be kept, and come back at the next start, there. The
  // X server says where the client area is now; the last move read is
  // then where the window stands.
  if (sdl::DisplayLost()) return told;
  SDL_Window* native = sdl::Api().GetWindowFromID(sdlWindowId);
  Point at = told;
  if (native == nullptr || !sdl::QueryX11ClientAreaPlace(native, at.x, at.y)) return told;
  return at;
}

bool SdlBackend::StretchedByManager(WindowId window, uint32_t sdlWindowId) {
  if (sdl::DisplayLost()) return false;
  SDL_Window* native = sdl::Api().GetWindowFromID(sdlWindowId);
  Size own;
  {
    std::lock_guard lock(mutex_);
    const WindowRecord* record = Find(window);
    if (native == nullptr || record == nullptr || record->fullScreen) return false;
    own = Size{std::max(1, record->rect.Width()), std::max(1, record->rect.Height())};
  }
  int width = 0, height = 0;
  if (!sdl::QueryX11ClientAreaSize(native, width, height)) return false;
  return width != own.width || height != own.height;
}

void SdlBackend::EndWindowsLostToOthers() {
  const uint64_t losses = sdl::X11WindowsLost();
  if (losses == lossesEnded_) return;
  lossesEnded_ = losses;
  for (const WindowId window : TopLevelWindows()) {
    SDL_Window* native = nullptr;
    {
      std::lock_guard lock(mutex_);
      const WindowRecord* record = Find(window);
      if (record != nullptr && !record->destroying) native = AsSdl(record->native);
    }
    if (native != nullptr && sdl::X11WindowLost(native)) DestroyWindow(window);
  }
}

void SdlBackend::NoteManagerPlace(const sdl::X11ManagerPlaceReport& report) {
  if (sdl::DisplayLost()) return;
  const Point at{report.x, report.y};
  for (const WindowId window : TopLevelWindows()) {
    {
      std::lock_guard lock(mutex_);
      WindowRecord* record = Find(window);
      sdl::X11Window x11;
      if (record == nullptr || record->native == nullptr || !sdl::X11WindowOf(AsSdl(record->native), x11) ||
          x11.window != report.window) {
        continue;
      }
      // Stretched (a maximise on its way to full screen), or covering the
      // screen: not a place the window comes back to.
      if (record->fullScreen || report.width != record->rect.Width() || report.height != record->rect.Height()) return;
      if (record->rect.left == at.x && record->rect.top == at.y) return;
      const int32_t width = record->rect.Width(), height = record->rect.Height();
      record->rect = Rect{at.x, at.y, at.x + width, at.y + height};
    }
    Deliver(window, WM_MOVE, 0, PackPoint(at.x, at.y));
    return;
  }
}

void SdlBackend::TranslateEvent(const void* raw, const sdl::X11KeyEventState* xKey) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
  SDL_Keymod mod = sdl::Api().GetModState();
  SetModifierState(mod & KMOD_SHIFT, mod & KMOD_CTRL, mod & KMOD_ALT);
  switch (event.type) {
    case SDL_QUIT:
      // Asked from outside to stop: end the message loop so the program
      // exits in order (settings saved) without asking anyone.
      PostQuitMessage(0);
      break;
    case SDL_WINDOWEVENT: {
      WindowId window = WindowFromSdl(event.window.windowID);
      if (!window) return;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // The close button: the system command that ends in WM_CLOSE,
          // after the input that came before it (a box the close asks
          // must not take a key pressed before it opened as its answer).
          PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
          // What the window showed is drawn again at once (a present made
          // before the window was on screen is lost): a game whose picture
          // does not change presents no frame that would.
          presenter_.ShowAgain(window);
          InvalidateWindow(window);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          ActivateWindow(window);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (GetActiveWindow() == window) ActivateWindow(kNoWindow);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          OnManagerMinimized(window);
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          OnManagerMaximized(window, event.window.windowID);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          OnManagerRestored(window);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          KeepWindowSize(window, event.window.windowID, event.window.data1, event.window.data2);
          break;
        case SDL_WINDOWEVENT_MOVED: {
          // A maximise moves the window to the work area's corner as the
          // manager stretches it, and the game turns the maximise into
          // full screen: the place the window comes back to is the one it
          // stood at before, so a place passed through while stretched is
          // not the window's.
          if (StretchedByManager(window, event.window.windowID)) break;
          const Point at = ClientAreaPlaceNow(event.window.windowID, Point{event.window.data1, event.window.data2});
          {
            std::lock_guard lock(mutex_);
            if (WindowRecord* record = Find(window)) {
              int32_t w = record->rect.Width(), h = record->rect.Height();
              record->rect = Rect{at.x, at.y, at.x + w, at.y + h};
            }
          }
          Deliver(window, WM_MOVE, 0, PackPoint(at.x, at.y));
          break;
        }
        default:
          break;
      }
      return;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The renderer's textures are gone: what the screen showed must be drawn again.
      presenter_.NoteDeviceReset();
      return;
    case SDL_DISPLAYEVENT: {
      DisplayMode mode = DesktopMode();
      WindowId window = GetActiveWindow();
      if (window) PostMessage(window, WM_DISPLAYCHANGE, mode.depth, PackPoint(mode.width, mode.height));
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The modifiers as they were when this key went down or up: the
      // state SDL keeps now may be that of keys queued after it.
      mod = SDL_Keymod(event.key.keysym.mod);
      if (xKey != nullptr && xKey->press == (event.type == SDL_KEYDOWN)) {
        mod = ModifiersOfXKey(mod, *xKey, SdlModifierOfScancode(event.key.keysym.scancode));
      }
      SetModifierState(mod & KMOD_SHIFT, mod & KMOD_CTRL, mod & KMOD_ALT);
      WindowId window = WindowFromSdl(event.key.windowID);
      uint32_t key = VirtualKeyFromSdlKey(event.key.keysym.scancode, event.key.keysym.sym);
      if (!window || !key) return;
      bool down = event.type == SDL_KEYDOWN;
      bool alt = (mod & KMOD_ALT) != 0;
      // The key's code in the keyboard's own numbering, as the keys of an
      // input file carry it (a key field takes it from there when the press
      // was too short for a reading of the keyboard).
      uint32_t lParam = 1u | KeyMessageBits(KeyCodeFromSdlScancode(event.key.keysym.scancode));
      if (alt) lParam |= KF_ALTDOWN_BIT;
      if (mod & KMOD_CTRL) lParam |= KF_CONTROL_HELD_BIT;
      if (!down) lParam |= KF_REPEAT_BIT | KF_UP_BIT;
      else if (event.key.repeat) lParam |= KF_REPEAT_BIT;
      PostMessage(window, KeyMessageOf(key, down, alt), key, intptr_t(lParam));
      return;
    }
    case SDL_TEXTINPUT: {
      WindowId window = WindowFromSdl(event.text.windowID);
      if (!window) return;
      // A key pressed with Alt or Ctrl is a chord, not typing (Alt and a
      // letter go to the menu as a system character): its text types
      // nothing. The modifiers are those of the key the text was made of,
      // as its X event holds them; SDL's own may already be those of keys
      // queued after it.
      const bool chord = xKey != nullptr ? xKey->alt || xKey->ctrl : (mod & (KMOD_ALT | KMOD_CTRL)) != 0;
      if (chord) return;
      PostTextInput(window, event.text.text);
      return;
    }
    case SDL_TEXTEDITING: {
      // The input method's composition, as it changes; empty when it ends.
      if (WindowId window = WindowFromSdl(event.edit.windowID)) {
        Ime().SetComposition(window, event.edit.text, event.edit.start);
      }
      return;
    }
    case SDL_TEXTEDITING_EXT: {
      if (WindowId window = WindowFromSdl(event.editExt.windowID)) {
        Ime().SetComposition(window, event.editExt.text ? event.editExt.text : "", event.editExt.start);
      }
      sdl::Api().free(event.editExt.text);
      return;
    }
    case SDL_MOUSEMOTION: {
      WindowId window = WindowFromSdl(event.motion.windowID);
      if (!window) return;
      const Point client{event.motion.x, event.motion.y - ClientTop(window)};
      if (PostMenuBarInput(window, client, WM_MOUSEMOVE)) return;
      PostMessage(window, WM_MOUSEMOVE, MouseKeyState(), PackPoint(client.x, client.y));
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      WindowId window = WindowFromSdl(event.button.windowID);
      if (!window) return;
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      uint32_t message = 0;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: return;
      }
      const Point client{event.button.x, event.button.y - ClientTop(window)};
      if (PostMenuBarInput(window, client, event.button.button == SDL_BUTTON_LEFT ? message : 0)) return;
      PostMessage(window, message, MouseKeyState(), PackPoint(client.x, client.y));
      return;
    }
    case SDL_MOUSEWHEEL: {
      WindowId window = WindowFromSdl(event.wheel.windowID);
      if (!window) return;
      int32_t delta = event.wheel.y * WHEEL_DELTA;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      const Point at = PointerOnDesktop();
      PostMessage(window, WM_MOUSEWHEEL, (uintptr_t(uint16_t(int16_t(delta))) << 16) | MouseKeyState(),
                  PackPoint(at.x, at.y));
      return;
    }
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE: {
      WindowId window = event.drop.windowID ? WindowFromSdl(event.drop.windowID) : GetActiveWindow();
      CollectSdlDropEvent(*this, window, event.type, event.type == SDL_DROPFILE ? event.drop.file : nullptr);
      if (event.drop.file) sdl::Api().free(event.drop.file);
      return;
    }
    default:
      return;
  }
}

}  // namespace orrivel::platform
