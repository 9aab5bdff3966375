/*
 * Keeps the window records, classes, menus, accelerator tables and message queue of a
 * desktop-style window layer in memory under one mutex, and calls the Native hooks with the mutex
 * released to carry each change to the back end. Posted messages go to a queue that PeekMessage
 * and GetMessage drain, after first running sends made from other threads. A send to a window
 * owned by the calling thread is delivered at once; any other send waits in sends_ until the
 * owner's next peek delivers it. When the queue is empty, WM_PAINT is made on demand from the
 * calling thread's windows that are invalid, visible and not minimized. Deliver hands each message
 * to the window's client, or to DefWindowProc when there is none, and DefWindowProc turns keys and
 * system commands into further sends.
 */
#include "platform/WindowSystem.h"

#include <algorithm>
#include <chrono>

#include "platform/Clock.h"
#include "platform/ImeService.h"
#include "platform/KeyMessage.h"
#include "platform/TextCodec.h"
#include "platform/ThreadId.h"

namespace orrivel::platform {
namespace {

constexpr uint32_t kVirtualKeyLeftBracket = 0xDB;
constexpr uint32_t kVirtualKeyRightBracket = 0xDD;

// The character a key types that the text input never reports, as the
// desktop's keyboard layouts make it; -1 for none. With Ctrl held, Enter
// gives a line feed, Backspace the delete character 127, a letter its
// control character (Ctrl+A 1 to Ctrl+Z 26: Ctrl+J is a line feed too,
// Ctrl+H a backspace, Ctrl+M a carriage return), and the brackets 27 and
// 29. The text controls refuse the control characters they have no use for.
int32_t ControlCharacterOfKey(uint32_t key, bool control) {
  // Without Ctrl only these four keys make characters, and each key code equals its character:
  // Backspace 8, Tab 9, Enter 13, Escape 27.
  if (!control) {
    switch (key) {
      case VK_BACK:
      case VK_TAB:
      case VK_RETURN:
      case VK_ESCAPE:
        return int32_t(key);
      default:
        return -1;
    }
  }
  // Letter key codes are their uppercase ASCII codes, so Ctrl+C gives 'C' - 'A' + 1 = 3; letters
  // are handled first, so the switch below sees only Enter, Backspace, Escape and the brackets.
  if (key >= 'A' && key <= 'Z') return int32_t(key - 'A' + 1);
  switch (key) {
    case VK_RETURN:
      return 10;
    case VK_BACK:
      return 0x7F;
    case VK_ESCAPE:
    case kVirtualKeyLeftBracket:
      return 27;
    case kVirtualKeyRightBracket:
      return 29;
    default:
      return -1;
  }
}

}  // namespace

WindowSystem::WindowSystem() = default;

WindowSystem::~WindowSystem() {
  // Release any thread still waiting on a send: its window is gone.
  std::lock_guard lock(mutex_);
  // Each waiting SendMessage wakes, sees done and returns without a delivery.
  for (PendingSend* send : sends_) send->done = true;
  sends_.clear();
  sendDone_.notify_all();
}

// Both Find overloads expect mutex_ to be held by the caller; the pointer they return stays valid
// until the record is erased from windows_.
WindowSystem::WindowRecord* WindowSystem::Find(WindowId window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.get();
}

const WindowSystem::WindowRecord* WindowSystem::Find(WindowId window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.get();
}

bool WindowSystem::RegisterClass(const WindowClass& windowClass) {
  {
    std::lock_guard lock(mutex_);
    // An empty or already known class name is refused before the back end sees it; the class is
    // stored only after NativeRegisterClass succeeds.
    if (windowClass.name.empty() || classes_.count(windowClass.name)) return false;
  }
  if (!NativeRegisterClass(windowClass)) return false;
  std::lock_guard lock(mutex_);
  classes_[windowClass.name] = windowClass;
  return true;
}

bool WindowSystem::IsClassRegistered(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return classes_.count(name) != 0;
}

WindowId WindowSystem::CreateWindow(const WindowCreateParams& params) {
  WindowId id;
  {
    std::lock_guard lock(mutex_);
    auto cls = classes_.find(params.className);
    if (cls == classes_.end()) return kNoWindow;
    // A parent that is given must exist, or no window is made.
    if (params.parent != kNoWindow && !Find(params.parent)) return kNoWindow;
    auto record = std::make_unique<WindowRecord>();
    id = nextId_++;
    record->id = id;
    record->client = params.client;
    record->className = params.className;
    record->text = params.text;
    // WS_VISIBLE is stripped, so the window stays hidden through creation until the ShowWindow
    // call at the end.
    record->style = params.style & ~WS_VISIBLE;
    record->exStyle = params.exStyle;
    record->rect = Rect{params.x, params.y, params.x + params.width, params.y + params.height};
    record->parent = params.parent;
    record->ownerThread = CurrentThreadId();
    record->brush = cls->second.brush;
    // The class's menu resource is copied into a new menu object for each window; a resource id
    // that was never registered leaves kNoMenu.
    if (cls->second.menuId != 0) record->menu = NewMenuLocked(cls->second.menuId);
    record->topMost = (params.exStyle & WS_EX_TOPMOST) != 0;
    record->order = nextOrder_++;
    windows_[id] = std::move(record);
  }
  WindowRecord* record;
  {
    std::lock_guard lock(mutex_);
    record = Find(id);
  }
  // The back end builds its native window with the mutex released; if it fails, the record is
  // dropped before any message is delivered.
  if (!NativeCreate(*record)) {
    std::lock_guard lock(mutex_);
    windows_.erase(id);
    return kNoWindow;
  }
  // As on the desktop, WM_NCCREATE answering 0 or WM_CREATE answering -1 aborts creation, and
  // DestroyWindow then sends WM_DESTROY and WM_NCDESTROY as it does for any window.
  if (Deliver(id, WM_NCCREATE, 0, 0) == 0 || Deliver(id, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(id);
    return kNoWindow;
  }
  // Showing last lets the client handle creation before the window becomes visible and possibly
  // active.
  if (params.style & WS_VISIBLE) ShowWindow(id, SW_SHOW);
  return id;
}

bool WindowSystem::DestroyWindow(WindowId window) {
  std::vector<WindowId> children;
  WindowId owner = kNoWindow;
  {
    std::lock_guard lock(mutex_);
    WindowRecord* record = Find(window);
    // The destroying flag makes a second call during the teardown (from a WM_DESTROY handler, say)
    // return false instead of starting over.
    if (!record || record->destroying) return false;
    record->destroying = true;
    owner = record->parent;
    // Children are gathered under the lock but destroyed after it is released, because destroying
    // them delivers messages.
    for (auto& [id, other] : windows_) {
      if (other->parent == window) children.push_back(id);
    }
  }
  // Children go first and recursively, so each gets WM_DESTROY before its parent does.
  for (WindowId child : children) DestroyWindow(child);
  if (GetActiveWindow() == window) {
    // An owned window that goes while active hands the activation back to
    // its owner, as the owner of a modal window expects once it closes; an
    // owner that is going too, hidden or still disabled takes nothing.
    bool ownerTakes = false;
    {
      std::lock_guard lock(mutex_);
      const WindowRecord* next = Find(owner);
      ownerTakes = next && !next->destroying && next->visible && next->enabled;
    }
    ActivateWindow(ownerTakes ? owner : kNoWindow);
  }
  // WM_DESTROY and WM_NCDESTROY reach the client while the record still exists, so its handlers
  // can still query the window.
  Deliver(window, WM_DESTROY, 0, 0);
  Deliver(window, WM_NCDESTROY, 0, 0);
  DestroyRecord(window);
  return true;
}

void WindowSystem::DestroyRecord(WindowId window) {
  WindowRecord* record;
  {
    std::lock_guard lock(mutex_);
    record = Find(window);
  }
  if (!record) return;
  // The native side is torn down with the lock released, before the record is erased.
  NativeDestroy(*record);
  std::lock_guard lock(mutex_);
  windows_.erase(window);
  // A thread waiting on a send to this window gets its 0 now.
  for (auto it = sends_.begin(); it != sends_.end();) {
    if ((*it)->message.window == window) {
      (*it)->done = true;
      it = sends_.erase(it);
    } else {
      ++it;
    }
  }
  sendDone_.notify_all();
}

bool WindowSystem::IsWindow(WindowId window) const {
  std::lock_guard lock(mutex_);
  return Find(window) != nullptr;
}

WindowClient* WindowSystem::GetWindowClient(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record ? record->client : nullptr;
}

WindowClient* WindowSystem::SetWindowClient(WindowId window, WindowClient* client) {
  std::lock_guard lock(mutex_);
  WindowRecord* record = Find(window);
  if (!record) return nullptr;
  WindowClient* previous = record->client;
  record->client = client;
  return previous;
}

void WindowSystem::PostTextInput(WindowId window, std::string_view utf8) {
  // Each byte of the CP932 text becomes its own WM_CHAR, so a two-byte character arrives as its
  // lead byte and then its trail byte; lParam 1 is the repeat count.
  for (unsigned char byte : Utf8ToCp932Lossy(utf8)) PostMessage(window, WM_CHAR, byte, 1);
}

bool WindowSystem::ShowWindow(WindowId window, int32_t command) {
  WindowRecord* record;
  bool wasVisible;
  {
    std::lock_guard lock(mutex_);
    record = Find(window);
    if (!record) return false;
    wasVisible = record->visible;
    // A minimized window still counts as visible; every command other than SW_HIDE and SW_MINIMIZE
    // restores the window and marks it for repaint.
    if (command == SW_HIDE) {
      record->visible = false;
    } else if (command == SW_MINIMIZE) {
      record->visible = true;
      record->minimized = true;
    } else {
      record->visible = true;
      record->minimized = false;
      record->invalid = true;
    }
    // The WS_VISIBLE bit of the style is kept in step with the visible flag.
    if (record->visible) record->style |= WS_VISIBLE; else record->style &= ~WS_VISIBLE;
  }
  NativeShow(*record, command);
  bool topLevel = GetParent(window) == kNoWindow;
  // Hiding or minimizing the active window leaves no window active; showing a top-level window
  // while none is active makes it the active one, and a child that is shown never takes
  // activation.
  if (command == SW_HIDE || command == SW_MINIMIZE) {
    if (GetActiveWindow() == window) ActivateWindow(kNoWindow);
  } else if (topLevel && GetActiveWindow() == kNoWindow) {
    ActivateWindow(window);
  }
  NotifyActivity();
  // Returns the visibility before the call, as the desktop's ShowWindow does.
  return wasVisible;
}

bool WindowSystem::IsVisible(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record && record->visible;
}

bool WindowSystem::IsMinimized(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record && record->minimized;
}

std::string WindowSystem::GetWindowText(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record ? record->text : std::string();
}

uint32_t WindowSystem::GetStyle(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record ? record->style : 0;
}

void WindowSystem::SetStyle(WindowId window, uint32_t style) {
  std::lock_guard lock(mutex_);
  if (WindowRecord* record = Find(window)) {
    // WS_VISIBLE can be neither set nor cleared through the style; only ShowWindow changes it.
    record->style = (style & ~WS_VISIBLE) | (record->visible ? WS_VISIBLE : 0);
  }
}

uint32_t WindowSystem::GetExStyle(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record ? record->exStyle : 0;
}

void WindowSystem::SetExStyle(WindowId window, uint32_t exStyle) {
  std::lock_guard lock(mutex_);
  if (WindowRecord* record = Find(window)) record->exStyle = exStyle;
}

Rect WindowSystem::GetWindowRect(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record ? record->rect : Rect{};
}

Rect WindowSystem::GetClientRect(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  if (!record) return Rect{};
  // The client size is the outer size less the frame that AdjustWindowRect adds around an empty
  // rect. Example: a 640x480 window with a caption of 20, frames of 3 and no menu gives a frame 6
  // wide and 26 high, so the client is 634x454; a negative result clamps to 0.
  Rect outer{0, 0, record->rect.Width(), record->rect.Height()};
  Rect frame = AdjustWindowRect(Rect{0, 0, 0, 0}, record->style, record->exStyle, HasMenu(*record));
  int32_t width = std::max(0, outer.Width() - frame.Width());
  int32_t height = std::max(0, outer.Height() - frame.Height());
  return Rect{0, 0, width, height};
}

Point WindowSystem::ClientToScreen(WindowId window, Point point) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  if (!record) return point;
  Rect frame = AdjustWindowRect(Rect{0, 0, 0, 0}, record->style, record->exStyle, HasMenu(*record));
  // frame.left and frame.top are zero or negative, so subtracting them moves the point right and
  // down past the border, the caption and the menu.
  return Point{point.x + record->rect.left - frame.left, point.y + record->rect.top - frame.top};
}

Point WindowSystem::ScreenToClient(WindowId window, Point point) const {
  Point origin = ClientToScreen(window, Point{0, 0});
  // For an unknown window ClientToScreen gives the point back as it is, and so does this method.
  if (!IsWindow(window)) return point;
  return Point{point.x - origin.x, point.y - origin.y};
}

bool WindowSystem::MoveWindow(WindowId window, const Rect& outer) {
  WindowRecord* record;
  {
    std::lock_guard lock(mutex_);
    record = Find(window);
    if (!record) return false;
    record->rect = outer;
    // The invalid flag takes the visibility: a move repaints a visible window and clears any
    // pending repaint of a hidden one.
    record->invalid = record->visible;
  }
  NativeMove(*record);
  return true;
}

bool WindowSystem::SetTopMost(WindowId window, bool topMost) {
  std::lock_guard lock(mutex_);
  WindowRecord* record = Find(window);
  if (!record) return false;
  record->topMost = topMost;
  // topMost and the WS_EX_TOPMOST bit are kept in step; no native call is made here.
  if (topMost) record->exStyle |= WS_EX_TOPMOST; else record->exStyle &= ~WS_EX_TOPMOST;
  return true;
}

bool WindowSystem::SetFullScreen(WindowId window, bool fullScreen) {
  WindowRecord* record;
  {
    std::lock_guard lock(mutex_);
    record = Find(window);
    if (!record) return false;
    record->fullScreen = fullScreen;
  }
  NativeSetFullScreen(*record);
  return true;
}

bool WindowSystem::SetKeyboardGrab(WindowId window, bool grab) {
  WindowRecord* record;
  {
    std::lock_guard lock(mutex_);
    record = Find(window);
    if (!record) return false;
    record->keyboardGrab = grab;
  }
  // When the back end cannot take the grab, the flag is cleared again, so HasKeyboardGrab reports
  // only a grab that took effect; the record is looked up again because the window may have gone
  // in the meantime.
  if (NativeSetKeyboardGrab(*record)) return true;
  std::lock_guard lock(mutex_);
  if (WindowRecord* again = Find(window)) again->keyboardGrab = false;
  return false;
}

bool WindowSystem::HasKeyboardGrab(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record && record->keyboardGrab;
}

bool WindowSystem::IsFullScreen(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record && record->fullScreen;
}

bool WindowSystem::IsTopMost(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record && record->topMost;
}

bool WindowSystem::EnableWindow(WindowId window, bool enable) {
  std::lock_guard lock(mutex_);
  WindowRecord* record = Find(window);
  if (!record) return false;
  // Returns whether the window was disabled before the call, as the desktop's EnableWindow does;
  // no message is sent.
  bool wasDisabled = !record->enabled;
  record->enabled = enable;
  return wasDisabled;
}

bool WindowSystem::IsWindowEnabled(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record && record->enabled;
}

bool WindowSystem::SetForegroundWindow(WindowId window) {
  WindowRecord* record;
  {
    std::lock_guard lock(mutex_);
    record = Find(window);
    if (!record) return false;
  }
  NativeRaise(*record);
  // A minimized window is raised but not activated.
  if (!IsMinimized(window)) ActivateWindow(window);
  return true;
}

WindowId WindowSystem::GetActiveWindow() const {
  std::lock_guard lock(mutex_);
  return active_;
}

void WindowSystem::ActivateWindow(WindowId window) {
  WindowId previous;
  {
    std::lock_guard lock(mutex_);
    // Nothing is delivered when the target is unknown or already active; activating kNoWindow
    // deactivates the program.
    if (window != kNoWindow && !Find(window)) return;
    if (active_ == window) return;
    previous = active_;
    active_ = window;
  }
  // The losing window gets WM_ACTIVATE with WA_INACTIVE, and WM_ACTIVATEAPP 0 only when no window
  // of the program takes over; the gaining window gets WM_ACTIVATEAPP 1 only when none was active,
  // then WM_ACTIVATE with WA_ACTIVE and the previous window in lParam.
  if (previous != kNoWindow) {
    Deliver(previous, WM_ACTIVATE, WA_INACTIVE, intptr_t(window));
    if (window == kNoWindow) Deliver(previous, WM_ACTIVATEAPP, 0, 0);
  }
  if (window != kNoWindow) {
    if (previous == kNoWindow) Deliver(window, WM_ACTIVATEAPP, 1, 0);
    Deliver(window, WM_ACTIVATE, WA_ACTIVE, intptr_t(previous));
  }
  // The input context goes with the keyboard, which follows the activation:
  // the desktop's message flow tells the window losing it after
  // WM_ACTIVATE, then the one gaining it, before WM_SETFOCUS. A window that
  // an activation handler made active in between has been told already.
  const WindowId active = GetActiveWindow();
  if (previous != kNoWindow && previous != active) Deliver(previous, WM_IME_SETCONTEXT, 0, ISC_SHOW_SYSTEM_WINDOWS);
  if (window != kNoWindow && window == active) Deliver(window, WM_IME_SETCONTEXT, 1, ISC_SHOW_SYSTEM_WINDOWS);
}

WindowId WindowSystem::FindWindow(const std::string& className, const std::string& text) const {
  std::lock_guard lock(mutex_);
  for (auto& [id, record] : windows_) {
    // Only top-level windows match, by exact class name and exact text; the first one the loop
    // reaches is returned.
    if (record->parent == kNoWindow && record->className == className && record->text == text) return id;
  }
  return kNoWindow;
}

std::vector<WindowId> WindowSystem::TopLevelWindows() const {
  std::lock_guard lock(mutex_);
  std::vector<WindowId> found;
  for (auto& [id, record] : windows_) {
    if (record->parent == kNoWindow && !record->destroying) found.push_back(id);
  }
  return found;
}

WindowId WindowSystem::GetParent(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record ? record->parent : kNoWindow;
}

WindowId WindowSystem::GetTopChild(WindowId window) const {
  std::lock_guard lock(mutex_);
  WindowId best = kNoWindow;
  uint64_t bestOrder = 0;
  for (auto& [id, record] : windows_) {
    // Picks the child with the highest creation order, which is the most recently created, since
    // the order counter only grows.
    if (record->parent == window && record->order > bestOrder) {
      best = id;
      bestOrder = record->order;
    }
  }
  return best;
}

void WindowSystem::InvalidateWindow(WindowId window) {
  {
    std::lock_guard lock(mutex_);
    WindowRecord* record = Find(window);
    if (!record) return;
    record->invalid = true;
  }
  NotifyActivity();
}

bool WindowSystem::IsInvalid(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record && record->invalid;
}

Rect WindowSystem::BeginPaint(WindowId window) {
  ClassBrush brush;
  Rect client = GetClientRect(window);
  {
    std::lock_guard lock(mutex_);
    WindowRecord* record = Find(window);
    if (!record) return Rect{};
    brush = record->brush;
  }
  // Only a class with a black brush has its client filled before the client paints.
  if (brush == ClassBrush::Black) FillClient(window, client, 0x000000);
  return client;
}

void WindowSystem::EndPaint(WindowId window) {
  std::lock_guard lock(mutex_);
  // Clearing invalid is what stops TakePaintMessage from producing WM_PAINT for this window again.
  if (WindowRecord* record = Find(window)) record->invalid = false;
}

void WindowSystem::FillClient(WindowId, const Rect&, uint32_t) {}

void WindowSystem::RegisterMenuResource(uint16_t id, Menu menu) {
  std::lock_guard lock(mutex_);
  menus_[id] = std::move(menu);
}

void WindowSystem::RegisterAcceleratorResource(uint16_t id, AcceleratorTable table) {
  std::lock_guard lock(mutex_);
  accelerators_[id] = std::move(table);
}

bool WindowSystem::LoadAccelerators(uint16_t id, AcceleratorTable& out) const {
  std::lock_guard lock(mutex_);
  auto it = accelerators_.find(id);
  if (it == accelerators_.end()) return false;
  out = it->second;
  return true;
}

// Expects mutex_ to be held. Each call copies the registered resource into a new object under a
// new handle, so two windows never share one menu object.
MenuHandle WindowSystem::NewMenuLocked(uint16_t id) {
  auto resource = menus_.find(id);
  if (resource == menus_.end()) return kNoMenu;
  const MenuHandle handle{nextMenu_++};
  menuObjects_[handle] = std::make_unique<Menu>(resource->second);
  return handle;
}

MenuHandle WindowSystem::LoadMenu(uint16_t id) {
  std::lock_guard lock(mutex_);
  return NewMenuLocked(id);
}

bool WindowSystem::HasMenu(const WindowRecord& record) const {
  // A handle counts only while its menu object exists, so the handle of a destroyed menu reads as
  // no menu.
  return record.menu != kNoMenu && menuObjects_.count(record.menu) != 0;
}

bool WindowSystem::SetMenu(WindowId window, MenuHandle menu) {
  std::lock_guard lock(mutex_);
  WindowRecord* record = Find(window);
  if (!record) return false;
  if (menu != kNoMenu && menuObjects_.count(menu) == 0) return false;
  record->menu = menu;
  return true;
}

MenuHandle WindowSystem::GetMenuHandle(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record && HasMenu(*record) ? record->menu : kNoMenu;
}

Menu* WindowSystem::GetMenu(WindowId window) {
  std::lock_guard lock(mutex_);
  WindowRecord* record = Find(window);
  // The returned pointer is used after the lock is released; it stays valid until DestroyMenu
  // erases the object.
  if (!record || record->menu == kNoMenu) return nullptr;
  auto it = menuObjects_.find(record->menu);
  return it == menuObjects_.end() ? nullptr : it->second.get();
}

Menu* WindowSystem::MenuOf(MenuHandle menu) {
  std::lock_guard lock(mutex_);
  auto it = menuObjects_.find(menu);
  return it == menuObjects_.end() ? nullptr : it->second.get();
}

bool WindowSystem::IsMenu(MenuHandle menu) const {
  std::lock_guard lock(mutex_);
  return menu != kNoMenu && menuObjects_.count(menu) != 0;
}

bool WindowSystem::DestroyMenu(MenuHandle menu) {
  std::lock_guard lock(mutex_);
  if (menuObjects_.erase(menu) == 0) return false;
  // Windows holding the destroyed menu are detached from it, which also changes their client size
  // and origin.
  for (auto& [id, record] : windows_) {
    if (record->menu == menu) record->menu = kNoMenu;
  }
  return true;
}

bool WindowSystem::PostMessage(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  {
    std::lock_guard lock(mutex_);
    // kNoWindow is allowed, for thread messages such as WM_QUIT; posting to an unknown window
    // fails without queueing anything.
    if (window != kNoWindow && !Find(window)) return false;
    Message m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = Clock().TickMs();
    queue_.push_back(m);
  }
  NotifyActivity();
  return true;
}

// The exit code goes into wParam through intptr_t, so a negative code keeps its sign when it is
// read back as intptr_t.
void WindowSystem::PostQuitMessage(int32_t code) { PostMessage(kNoWindow, WM_QUIT, uintptr_t(intptr_t(code)), 0); }

intptr_t WindowSystem::SendMessage(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  uint32_t owner;
  {
    std::lock_guard lock(mutex_);
    WindowRecord* record = Find(window);
    if (!record) return 0;
    owner = record->ownerThread;
  }
  // A send to a window owned by the calling thread calls its procedure directly, without queueing.
  if (owner == CurrentThreadId()) return Deliver(window, message, wParam, lParam);

  // The pending send lives in this stack frame; sends_ holds its address until
  // ProcessSentMessages, DestroyRecord or the destructor takes it out and sets done, and this
  // method does not return before that happens.
  PendingSend send;
  send.message.window = window;
  send.message.message = message;
  send.message.wParam = wParam;
  send.message.lParam = lParam;
  const uint32_t me = CurrentThreadId();
  std::unique_lock lock(mutex_);
  sends_.push_back(&send);
  // A window thread asleep in WaitForActivity wakes and counts a non-empty sends_ as work.
  activity_.notify_all();
  NotifyActivity();
  // The window thread may be busy with a box for a long while: work handed
  // to this thread meanwhile (the session's files) is not kept waiting.
  const auto workWaiting = [&] {
    const auto found = threadWork_.find(me);
    return found != threadWork_.end() && !found->second.empty();
  };
  for (;;) {
    sendDone_.wait(lock, [&] { return send.done || workWaiting(); });
    if (send.done) return send.result;
    // The lock is released while the work runs, because the work may itself post or send.
    lock.unlock();
    RunThreadWork();
    lock.lock();
  }
}

bool WindowSystem::HandToThread(uint32_t thread, std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    // A thread that called StopThreadWork refuses further work, and the caller learns of it from
    // the false result.
    if (workRefused_.count(thread) != 0) return false;
    threadWork_[thread].push_back(std::move(work));
    ++threadWorkPending_;
  }
  // The thread may be waiting for the answer to a send.
  sendDone_.notify_all();
  return true;
}

void WindowSystem::StopThreadWork() {
  {
    std::lock_guard lock(mutex_);
    // The calling thread is marked first and then runs what was handed to it before the mark, so
    // no work accepted for it is left behind.
    workRefused_.insert(CurrentThreadId());
  }
  RunThreadWork();
}

void WindowSystem::RunThreadWork() {
  const uint32_t me = CurrentThreadId();
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      const auto found = threadWork_.find(me);
      // Work is taken one item at a time under the lock and run without it, so work handed over
      // during a run is still done in the same call.
      if (found == threadWork_.end() || found->second.empty()) return;
      work = std::move(found->second.front());
      found->second.pop_front();
    }
    work();
    {
      std::lock_guard lock(mutex_);
      // threadWorkPending_ counts across all threads and drops only once the work has finished, so
      // ThreadWorkPending stays true while the work runs.
      --threadWorkPending_;
    }
    // Whoever waits for the work to be done looks again.
    NotifyActivity();
  }
}

bool WindowSystem::ThreadWorkPending() const {
  std::lock_guard lock(mutex_);
  return threadWorkPending_ > 0;
}

namespace {

// The sent messages the calling thread is handling now, nested.
thread_local int sentMessagesInHand = 0;

}  // namespace

// True inside a procedure called for another thread's send; the count is per thread, so nested
// deliveries unwind in step.
bool WindowSystem::InSendMessage() const { return sentMessagesInHand > 0; }

void WindowSystem::ProcessSentMessages() {
  for (;;) {
    PendingSend* send;
    {
      std::lock_guard lock(mutex_);
      // Sends are taken in arrival order, and each is delivered on the calling thread.
      if (sends_.empty()) return;
      send = sends_.front();
      sends_.pop_front();
    }
    ++sentMessagesInHand;
    intptr_t result = Deliver(send->message.window, send->message.message, send->message.wParam,
                              send->message.lParam);
    --sentMessagesInHand;
    std::lock_guard lock(mutex_);
    send->result = result;
    send->done = true;
    sendDone_.notify_all();
  }
}

bool WindowSystem::TakePaintMessage(Message& out) {
  std::lock_guard lock(mutex_);
  uint32_t me = CurrentThreadId();
  for (auto& [id, record] : windows_) {
    // Paint messages come only for the calling thread's windows, one window per call. The message
    // is made fresh and never queued, so any number of invalidations give a single WM_PAINT until
    // EndPaint clears the flag.
    if (record->invalid && record->visible && !record->minimized && record->ownerThread == me) {
      out = Message{};
      out.window = id;
      out.message = WM_PAINT;
      out.time = Clock().TickMs();
      return true;
    }
  }
  return false;
}

bool WindowSystem::PeekMessage(Message& out, bool remove) {
  // Sent messages run first, then the back end's native events are taken, then the queue is read.
  ProcessSentMessages();
  PumpNativeEvents();
  return PeekQueuedMessage(out, remove);
}

bool WindowSystem::PeekQueuedMessage(Message& out, bool remove) {
  ProcessSentMessages();
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
      out = queue_.front();
      if (remove) queue_.pop_front();
      return true;
    }
  }
  // WM_PAINT is produced only when no posted message waits, so posted input goes first; remove has
  // no effect on it, since the paint lasts until EndPaint.
  return TakePaintMessage(out);
}

int WindowSystem::GetMessage(Message& out) {
  for (;;) {
    // getMessageFailures_ makes a set number of calls return -1 before any message is looked at.
    if (getMessageFailures_ > 0) {
      --getMessageFailures_;
      return -1;
    }
    // Returns 0 for WM_QUIT and 1 for anything else, as the desktop's GetMessage does; when there
    // is nothing to take, it sleeps until a post or a send arrives.
    if (PeekMessage(out, true)) return out.message == WM_QUIT ? 0 : 1;
    WaitForActivity(UINT32_MAX);
  }
}

bool WindowSystem::WaitMessage(uint32_t timeoutMs) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The native events are not taken here: the back end's wait looks at
  // them first and comes back at once when some are waiting.
  Message probe;
  // A posted message, a send or a needed paint answers at once without waiting; the peek also runs
  // any pending sends.
  if (PeekQueuedMessage(probe, false)) return true;
  for (;;) {
    const auto now = steady_clock::now();
    if (now >= deadline) return false;
    // Rounded up, so that one wait reaches the time: one that ended a
    // fraction of a millisecond short would be followed by another.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
    // Example: 2.3 ms left is 2300 microseconds, and (2300 + 999) / 1000 gives a 3 ms wait; under
    // 1 ms left still waits 1 ms.
    WaitForActivity(uint32_t(std::max<int64_t>(1, (left + 999) / 1000)));
    // A wait that ran its time saw nothing: whoever waited looks at the
    // queue next anyway, and every look costs a round of the native events.
    if (steady_clock::now() >= deadline) return false;
    // A wake before the deadline peeks with native events included; false for remove leaves the
    // message in the queue for the caller.
    if (PeekMessage(probe, false)) return true;
  }
}

// Called with mutex_ held by WaitForActivity.
bool WindowSystem::HasWork() const { return !queue_.empty() || !sends_.empty(); }

void WindowSystem::WaitForActivity(uint32_t ms) {
  std::unique_lock lock(mutex_);
  if (HasWork()) return;
  // UINT32_MAX waits with no timeout; NotifyActivity wakes the waiter, which then checks HasWork
  // again.
  if (ms == UINT32_MAX) {
    activity_.wait(lock, [&] { return HasWork(); });
  } else {
    activity_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return HasWork(); });
  }
}

void WindowSystem::NotifyActivity() { activity_.notify_all(); }

intptr_t WindowSystem::Deliver(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowClient* client;
  {
    // The client is read under the lock but called without it, so a procedure can call back into
    // this class.
    std::lock_guard lock(mutex_);
    WindowRecord* record = Find(window);
    if (!record) return 0;
    client = record->client;
  }
  Message m;
  m.window = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  // OnDeliver sees every delivered message, direct sends included, before the procedure does.
  OnDeliver(m);
  if (!client) return DefWindowProc(window, message, wParam, lParam);
  return client->WindowProcedure(window, message, wParam, lParam);
}

intptr_t WindowSystem::DispatchMessage(const Message& message) {
  // A message with no window, such as WM_QUIT, is not dispatched.
  if (message.window == kNoWindow) return 0;
  NoteMenuKey(message);
  return Deliver(message.window, message.message, message.wParam, message.lParam);
}

void WindowSystem::NoteMenuKey(const Message& message) {
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Alt opens the menu only when no other key came between its press
      // and its release (Alt+Enter is the screen-mode switch).
      if (message.wParam == VK_MENU) {
        // Only a first Alt press, with the repeat bit clear, marks the window; auto-repeats of Alt
        // leave the mark as it is.
        if ((uint32_t(message.lParam) & KF_REPEAT_BIT) == 0) menuKeyAlone_ = message.window;
      } else {
        menuKeyAlone_ = kNoWindow;
      }
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Releasing any other key while Alt is down also cancels the menu.
      if (message.wParam != VK_MENU) menuKeyAlone_ = kNoWindow;
      return;
    default:
      return;
  }
}

bool WindowSystem::TranslateMessage(const Message& message) {
  // Printable text comes from the back end's text input; the keys whose
  // characters are control characters never do, so theirs are made here,
  // after the key message, with the modifiers held when it was posted.
  if (message.message == WM_SYSKEYDOWN) return TranslateSystemKey(message);
  if (message.message != WM_KEYDOWN) return false;
  // Example: a Ctrl+A key down with the control bit set gives 1, posted as WM_CHAR with the key
  // message's lParam.
  const bool control = (uint32_t(message.lParam) & KF_CONTROL_HELD_BIT) != 0;
  const int32_t character = ControlCharacterOfKey(uint32_t(message.wParam), control);
  if (character < 0) return false;
  return PostMessage(message.window, WM_CHAR, uintptr_t(character), message.lParam);
}

bool WindowSystem::TranslateSystemKey(const Message& message) {
  // A letter or a digit pressed with Alt makes its character as a system
  // character, which the default handling takes to the window's menu.
  if ((uint32_t(message.lParam) & KF_ALTDOWN_BIT) == 0) return false;
  const uint32_t key = uint32_t(message.wParam);
  uint32_t character;
  if (key >= 'A' && key <= 'Z') {
    // Example: Alt+F gives 'f' and Alt+Shift+F gives 'F'; Shift is read as it is held now, not
    // from lParam.
    character = HeldModifiers().shift ? key : key - 'A' + 'a';
  } else if (key >= '0' && key <= '9') {
    character = key;
  } else {
    return false;
  }
  return PostMessage(message.window, WM_SYSCHAR, character, message.lParam);
}

void WindowSystem::SetModifierState(bool shift, bool control, bool alt) {
  std::lock_guard lock(mutex_);
  shift_ = shift;
  control_ = control;
  alt_ = alt;
}

WindowSystem::ModifierKeys WindowSystem::HeldModifiers() const {
  std::lock_guard lock(mutex_);
  return ModifierKeys{shift_, control_, alt_};
}

bool WindowSystem::TranslateAccelerator(WindowId window, const AcceleratorTable& table, const Message& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  // A key the table takes is never dispatched, yet it came between Alt's
  // press and release all the same.
  NoteMenuKey(message);
  bool shift, control, alt;
  {
    std::lock_guard lock(mutex_);
    if (!Find(window)) return false;
    shift = shift_;
    control = control_;
    // WM_SYSKEYDOWN counts as Alt held even when the stored modifier state says otherwise.
    alt = alt_ || message.message == WM_SYSKEYDOWN;
  }
  for (const Accelerator& entry : table) {
    // Only virtual-key entries match, and all three modifiers must agree exactly, so an entry
    // without FSHIFT does not fire while Shift is held.
    if (!(entry.flags & FVIRTKEY) || entry.key != message.wParam) continue;
    if (bool(entry.flags & FSHIFT) != shift || bool(entry.flags & FCONTROL) != control ||
        bool(entry.flags & FALT) != alt) {
      continue;
    }
    // A command whose menu item is disabled is swallowed without WM_COMMAND.
    if (Menu* menu = GetMenu(window)) {
      if (MenuItem* item = menu->Find(entry.command); item && !item->enabled) return true;
    }
    // A high word of 1 marks the command as coming from an accelerator, as WM_COMMAND does on the
    // desktop.
    SendMessage(window, WM_COMMAND, uintptr_t(entry.command) | (1u << 16), 0);
    return true;
  }
  return false;
}

intptr_t WindowSystem::DefWindowProc(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_NCCREATE:
      // WM_NCCREATE answers 1, so creation goes on for a window whose client does not handle it.
      return 1;
    case WM_NCHITTEST:
      // Every point counts as client area by default.
      return HTCLIENT;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT:
      BeginPaint(window);
      EndPaint(window);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 becomes SC_CLOSE, which the WM_SYSCOMMAND case turns into WM_CLOSE and, by default,
      // destruction.
      if (wParam == VK_F4) SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP: {
      // Alt released alone, or F10: the keyboard works the window's menu.
      const bool alone = wParam == VK_MENU && menuKeyAlone_ == window;
      if (wParam == VK_MENU) menuKeyAlone_ = kNoWindow;
      if ((alone || wParam == VK_F10) && GetMenu(window) != nullptr && !GetMenu(window)->Items().empty()) {
        SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    }
    case WM_IME_NOTIFY:
      // What the window let through reaches the input method.
      if (wParam == IMN_OPENSTATUSWINDOW || wParam == IMN_CLOSESTATUSWINDOW) {
        Ime().ShowStatusWindow(window, wParam == IMN_OPENSTATUSWINDOW);
      }
      return 0;
    case WM_IME_SETCONTEXT:
      // The input method shows those of its own windows that the window
      // left asked for while it is active, none once it is not.
      SetImeContext(window, wParam != 0, uint32_t(lParam) & ISC_SHOW_SYSTEM_WINDOWS);
      return 0;
    case WM_IME_CONTROL:
      // The input method answers a request for its status window with the
      // notice, which the window sees before the window opens or closes.
      if (wParam == IMC_OPENSTATUSWINDOW || wParam == IMC_CLOSESTATUSWINDOW) {
        // The notice is sent to the same window, so it passes through that window's procedure
        // before reaching the WM_IME_NOTIFY case.
        SendMessage(window, WM_IME_NOTIFY, wParam == IMC_OPENSTATUSWINDOW ? IMN_OPENSTATUSWINDOW : IMN_CLOSESTATUSWINDOW,
                    0);
      }
      return 0;
    case WM_SYSCHAR:
      // Alt and a letter as one chord: the window's menu is worked from
      // the item of that letter. A window without a menu has nothing to
      // work (a dialog's chords stay with the dialog).
      if (GetMenu(window) != nullptr && !GetMenu(window)->Items().empty()) {
        SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, intptr_t(wParam));
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      // A press on the menu bar: the pointer works the menu from there.
      if (wParam == HTMENU) SendMessage(window, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off, as on the desktop.
      switch (wParam & 0xFFF0u) {
        case SC_KEYMENU:
        case SC_MOUSEMENU:
          // A menu strip that another window owns is worked by its owner.
          if (WindowId owner = GetParent(window)) SendMessage(owner, WM_SYSCOMMAND, wParam, lParam);
          break;
        case SC_CLOSE:
          SendMessage(window, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(window, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    default:
      return 0;
  }
}

size_t WindowSystem::QueuedCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

Rect WindowSystem::AdjustWindowRect(const Rect& client, uint32_t style, uint32_t, bool hasMenu) const {
  FrameMetrics m = Metrics();
  Rect r = client;
  // The caption height is added only when both bits of WS_CAPTION are set; a dialog frame goes on
  // every side when either of them or WS_SYSMENU is set; the menu height goes on top. The extended
  // style is ignored.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top -= m.captionHeight;
  if (style & (WS_CAPTION | WS_SYSMENU)) {
    r.left -= m.dialogFrameX;
    r.right += m.dialogFrameX;
    r.top -= m.dialogFrameY;
    r.bottom += m.dialogFrameY;
  }
  if (hasMenu) r.top -= m.menuHeight;
  return r;
}

void WindowSystem::SetTextInputEnabled(WindowId window, bool enabled) {
  WindowRecord* record;
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    record = Find(window);
    if (!record) return;
    changed = record->textInput != enabled;
    record->textInput = enabled;
  }
  NativeSetTextInput(*record);
  // The notice is posted only when the state changes, so repeated calls do not flood the queue;
  // DefWindowProc passes it on to the input method's status window.
  if (changed) PostMessage(window, WM_IME_NOTIFY, enabled ? IMN_OPENSTATUSWINDOW : IMN_CLOSESTATUSWINDOW, 0);
}

void WindowSystem::SetTextInputSpot(WindowId window, const Rect& spot) {
  WindowRecord* record;
  {
    std::lock_guard lock(mutex_);
    record = Find(window);
    if (!record) return;
    record->textInputSpot = spot;
  }
  NativeSetTextInputSpot(*record);
}

Rect WindowSystem::TextInputSpot(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record ? record->textInputSpot : Rect{};
}

void WindowSystem::SetImeContext(WindowId window, bool active, uint32_t shown) {
  WindowRecord* record;
  {
    std::lock_guard lock(mutex_);
    record = Find(window);
    if (!record) return;
    record->imeContextActive = active;
    // An inactive context shows no system windows, whatever was asked.
    record->imeSystemWindows = active ? shown : 0;
  }
  NativeSetImeSystemWindows(*record);
}

uint32_t WindowSystem::ImeSystemWindows(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record ? record->imeSystemWindows : 0;
}

bool WindowSystem::ImeContextActive(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record && record->imeContextActive;
}

bool WindowSystem::IsTextInputEnabled(WindowId window) const {
  std::lock_guard lock(mutex_);
  const WindowRecord* record = Find(window);
  return record && record->textInput;
}

}  // namespace orrivel::platform
