/*
 * Provides the back-end behaviour that the SDL and headless back ends share, and the process-wide
 * choice of back end. A global pointer holds the installed back end: CurrentBackend falls back to
 * a static headless one when none is set, and SetBackend swaps it in and hands back the previous
 * one. Scripted input runs from InjectInput through PostInputMessages, which turns each action
 * into the window messages a device would post. Pointer events over the drawn menu bar become
 * their non-client forms, and held-modifier and lone-Alt state carry over between key events.
 * CreateBackend picks SDL unless headless is asked for or SDL fails.
 */
#include "platform/Backend.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/ImeService.h"
#include "platform/KeyMessage.h"
#include "platform/KeyTable.h"
#include "platform/Messages.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"

namespace orrivel::platform {
namespace {

// Not owned; nullptr means CurrentBackend's fallback.
Backend* g_backend = nullptr;

}  // namespace

std::string Backend::RuntimeFolder() {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  // An empty XDG_RUNTIME_DIR counts as unset.
  if (folder && *folder) return folder;
  return PrivateRuntimeFolder(HostTempFolder());
}

std::string PrivateRuntimeFolder(const std::string& root) {
  // A folder of the user's own under the shared one: files of several
  // users cannot collide there, and nobody else can plant or hold them.
  const std::string folder = root + (root.empty() || root.back() != '/' ? "/" : "") + "orrivel-" +
                             std::to_string(unsigned(::geteuid()));
  // A folder that is already there passes this step and is checked below exactly like a new one.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  struct stat info;
  // lstat does not follow a symlink at the path, so a link fails S_ISDIR and is refused; so is a
  // folder of another owner or one with any group or other permission bit set.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0)
    return std::string();
  return folder;
}

bool Backend::EnumerateDisplayDevices(std::vector<DisplayDeviceDesc>& out) {
  out.clear();
  std::vector<MonitorDesc> monitors;
  // On failure `out` is left empty, as it was cleared above.
  if (!EnumerateMonitors(monitors)) return false;
  for (const MonitorDesc& monitor : monitors) {
    DisplayDeviceDesc device;
    device.deviceName = monitor.deviceName;
    device.description = monitor.description;
    device.isPrimary = monitor.isPrimary;
    out.push_back(device);
  }
  return true;
}

Rect Backend::SystemWorkArea() {
  std::vector<MonitorDesc> monitors;
  // Primary monitor's work area first, then the first monitor's, then the whole desktop mode from
  // the origin.
  if (EnumerateMonitors(monitors)) {
    for (const MonitorDesc& monitor : monitors) {
      if (monitor.isPrimary) return monitor.workArea;
    }
    if (!monitors.empty()) return monitors.front().workArea;
  }
  DisplayMode desktop = DesktopMode();
  return Rect{0, 0, desktop.width, desktop.height};
}

Backend& CurrentBackend() {
  if (g_backend) return *g_backend;
  // Made on the first call that finds no back end set, and reused by every later one.
  static HeadlessBackend fallback;
  return fallback;
}

Backend* SetBackend(Backend* backend) {
  Backend* previous = g_backend;
  g_backend = backend;
  return previous;
}

namespace {

intptr_t PackClientPoint(int32_t x, int32_t y) {
  // Each coordinate keeps its low 16 bits: x=10, y=20 gives 0x0014000A, and x=-1 fills the low
  // half with 0xFFFF.
  return intptr_t(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16));
}

}  // namespace

void Backend::InjectInput(WindowId window, const SyntheticInput& input) { PostInputMessages(window, input, 0); }

void Backend::NoteModifierKey(uint8_t key, bool down) {
  uint8_t bit = 0;
  switch (key) {
    case DIK_LSHIFT: bit = 1u << 0; break;
    case DIK_RSHIFT: bit = 1u << 1; break;
    case DIK_LCONTROL: bit = 1u << 2; break;
    case DIK_RCONTROL: bit = 1u << 3; break;
    case DIK_LMENU: bit = 1u << 4; break;
    case DIK_RMENU: bit = 1u << 5; break;
    default: return;
  }
  // Bits 0-1 are Shift, 2-3 Ctrl, 4-5 Alt, so releasing left Shift while right Shift is held
  // leaves Shift on.
  heldModifierKeys_ = down ? uint8_t(heldModifierKeys_ | bit) : uint8_t(heldModifierKeys_ & ~bit);
  SetModifierState((heldModifierKeys_ & 0x03) != 0, (heldModifierKeys_ & 0x0C) != 0, (heldModifierKeys_ & 0x30) != 0);
}

bool Backend::OverMenuBar(WindowId window, Point client) { return ScreenPresenter().MenuBarContains(window, client); }

bool Backend::PostMenuBarInput(WindowId window, Point client, uint32_t clientMessage) {
  if (!OverMenuBar(window, client)) return false;
  // The bar is no part of the client area: its messages carry the point
  // on the desktop, as the window's frame's do.
  const Point screen = ClientToScreen(window, client);
  switch (clientMessage) {
    case WM_MOUSEMOVE: PostMessage(window, WM_NCMOUSEMOVE, HTMENU, PackClientPoint(screen.x, screen.y)); break;
    case WM_LBUTTONDOWN: PostMessage(window, WM_NCLBUTTONDOWN, HTMENU, PackClientPoint(screen.x, screen.y)); break;
    case WM_LBUTTONUP: PostMessage(window, WM_NCLBUTTONUP, HTMENU, PackClientPoint(screen.x, screen.y)); break;
    // Any other message still returns true below, so it is dropped while over the bar.
    default: break;
  }
  return true;
}

uint32_t Backend::KeyMessageOf(uint32_t virtualKey, bool down, bool alt) {
  if (virtualKey == VK_MENU) {
    // A held Alt repeats its press only until another key goes down.
    const bool alone = altAlone_;
    // Example: Alt down sets the flag, Enter down clears it, so Alt up gives WM_KEYUP; Alt down
    // then up gives WM_SYSKEYUP.
    altAlone_ = down;
    return down ? WM_SYSKEYDOWN : (alone ? WM_SYSKEYUP : WM_KEYUP);
  }
  if (down) altAlone_ = false;
  // Alt chords and F10 are system keys, as the window expects.
  const bool system = alt || virtualKey == VK_F10;
  return down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
}

void Backend::PostInputMessages(WindowId window, const SyntheticInput& input, uintptr_t keyState) {
  using Kind = SyntheticInput::Kind;
  const intptr_t at = PackClientPoint(input.x, input.y);
  switch (input.kind) {
    case Kind::Move:
      if (PostMenuBarInput(window, Point{input.x, input.y}, WM_MOUSEMOVE)) return;
      PostMessage(window, WM_MOUSEMOVE, keyState, at);
      return;
    case Kind::ButtonDown:
    case Kind::ButtonUp: {
      const bool down = input.kind == Kind::ButtonDown;
      // A right button passes 0, which posts nothing on the bar and so drops the click there.
      const uint32_t barMessage = input.button != 0 ? 0 : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      if (PostMenuBarInput(window, Point{input.x, input.y}, barMessage)) return;
      const uint32_t message =
          input.button == 0 ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
      PostMessage(window, message, keyState, at);
      return;
    }
    case Kind::KeyDown:
    case Kind::KeyUp: {
      const KeyTableRow* row = FindKeyRow(input.key);
      // A code missing from the key table posts nothing and leaves the modifier state unchanged.
      if (row == nullptr) return;
      const bool down = input.kind == Kind::KeyDown;
      // The modifiers held go with the keys pressed after them, as a
      // keyboard's do: shortcuts and Alt chords read them.
      NoteModifierKey(input.key, down);
      // Read after NoteModifierKey, so this key's own press or release is already counted.
      const bool alt = HeldModifiers().alt;
      uint32_t lParam = 1u | KeyMessageBits(input.key);
      if (alt) lParam |= KF_ALTDOWN_BIT;
      if (HeldModifiers().control) lParam |= KF_CONTROL_HELD_BIT;
      // Releases carry the repeat and up bits; presses always carry a repeat count of 1.
      if (!down) lParam |= KF_REPEAT_BIT | KF_UP_BIT;
      PostMessage(window, KeyMessageOf(row->virtualKey, down, alt), row->virtualKey, intptr_t(lParam));
      return;
    }
    case Kind::Wheel: {
      // The wheel message carries the pointer in desktop coordinates.
      const Point screen = ClientToScreen(window, Point{input.x, input.y});
      const int32_t delta = input.notches * WHEEL_DELTA;
      // The delta goes as signed 16 bits in the high word of wParam, with the key state in the low
      // word.
      PostMessage(window, WM_MOUSEWHEEL, (uintptr_t(uint16_t(int16_t(delta))) << 16) | keyState,
                  PackClientPoint(screen.x, screen.y));
      return;
    }
    case Kind::Text:
      PostTextInput(window, input.text);
      return;
    case Kind::Composition:
      Ime().SetComposition(window, input.text, input.cursor);
      return;
  }
}

bool HeadlessRequested(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] && std::strcmp(argv[i], "--headless") == 0) return true;
  }
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Headless when neither DISPLAY nor WAYLAND_DISPLAY is set to a non-empty value.
  return !(x11 && *x11) && !(wayland && *wayland);
}

std::unique_ptr<Backend> CreateBackend(bool headless, std::string* why) {
  if (!headless) {
    std::string error;
    if (auto sdl = SdlBackend::Create(&error)) {
      if (why) *why = "SDL display";
      return sdl;
    }
    // The SDL error is reported, and the headless back end below is made instead.
    if (why) *why = "headless (the display could not be opened: " + error + ")";
  } else if (why) {
    *why = "headless (no display, or --headless given)";
  }
  auto backend = std::make_unique<HeadlessBackend>();
  // Set both when headless is asked for and when it is fallen back to.
  backend->SetEchoMessageBoxes(true);
  return backend;
}

}  // namespace orrivel::platform
