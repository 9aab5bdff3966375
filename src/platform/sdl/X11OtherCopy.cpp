#include "platform/sdl/X11OtherCopy.h"

// The table first: the X headers' macros (DisableScreenSaver and others)
// would otherwise rewrite the names of its entries.
#include "platform/sdl/SdlApi.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "platform/sdl/X11Library.h"
#include "platform/sdl/X11WindowName.h"

namespace orrivel::platform::sdl {
namespace {

struct XCopyFunctions {
  decltype(&::XOpenDisplay) openDisplay = nullptr;
  decltype(&::XCloseDisplay) closeDisplay = nullptr;
  decltype(&::XDefaultRootWindow) defaultRoot = nullptr;
  decltype(&::XInternAtom) internAtom = nullptr;
  decltype(&::XGetWindowProperty) getProperty = nullptr;
  decltype(&::XQueryTree) queryTree = nullptr;
  decltype(&::XSendEvent) sendEvent = nullptr;
  decltype(&::XMapRaised) mapRaised = nullptr;
  decltype(&::XSetInputFocus) setInputFocus = nullptr;
  decltype(&::XSetErrorHandler) setErrorHandler = nullptr;
  decltype(&::XSync) sync = nullptr;
  decltype(&::XFree) free = nullptr;
  decltype(&::XGetWindowAttributes) getAttributes = nullptr;
  decltype(&::XGetTransientForHint) getTransientFor = nullptr;
};

bool FindXCopyFunctions(XCopyFunctions& x) {
  return FindX11Function("XOpenDisplay", x.openDisplay) && FindX11Function("XCloseDisplay", x.closeDisplay) &&
         FindX11Function("XDefaultRootWindow", x.defaultRoot) && FindX11Function("XInternAtom", x.internAtom) &&
         FindX11Function("XGetWindowProperty", x.getProperty) && FindX11Function("XQueryTree", x.queryTree) &&
         FindX11Function("XSendEvent", x.sendEvent) && FindX11Function("XMapRaised", x.mapRaised) &&
         FindX11Function("XSetInputFocus", x.setInputFocus) &&
         FindX11Function("XSetErrorHandler", x.setErrorHandler) && FindX11Function("XSync", x.sync) &&
         FindX11Function("XFree", x.free) && FindX11Function("XGetWindowAttributes", x.getAttributes) &&
         FindX11Function("XGetTransientForHint", x.getTransientFor);
}

// _NET_ACTIVE_WINDOW's source: a pager or task bar, a request the player
// made (starting the program again is one).
constexpr long kSourcePager = 2;

// Windows of other programs may go while they are looked at; the X
// library's own handler would end this program on the error that gives.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A property's bytes; empty when the window has none of that type.
std::string ReadProperty(const XCopyFunctions& x, Display* display, Window window, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  // Titles and class names are short; a longer one is no match anyway.
  if (x.getProperty(display, window, property, 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      actual == type && format == 8 && data != nullptr) {
    value.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) x.free(data);
  return value;
}

// The windows a property of the root lists (XA_WINDOW); false when it has
// none.
bool ReadWindowList(const XCopyFunctions& x, Display* display, Window root, Atom property,
                    std::vector<Window>& out) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = x.getProperty(display, root, property, 0, 65536, False, XA_WINDOW, &actual, &format, &count,
                                   &after, &data) == Success &&
                     actual == XA_WINDOW && format == 32 && data != nullptr;
  if (found) {
    const auto* windows = reinterpret_cast<const unsigned long*>(data);
    out.assign(windows, windows + count);
  }
  if (data != nullptr) x.free(data);
  return found;
}

// The top-level windows: the window manager's list of the windows it
// manages (its frames hide them from the root's children), else the
// root's own children.
std::vector<Window> TopLevelWindows(const XCopyFunctions& x, Display* display, Window root) {
  std::vector<Window> windows;
  if (ReadWindowList(x, display, root, x.internAtom(display, "_NET_CLIENT_LIST", False), windows)) return windows;
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (x.queryTree(display, root, &rootReturn, &parent, &children, &count) && children != nullptr) {
    windows.assign(children, children + count);
  }
  if (children != nullptr) x.free(children);
  return windows;
}

bool ManagerRuns(const XCopyFunctions& x, Display* display, Window root) {
  std::vector<Window> check;
  return ReadWindowList(x, display, root, x.internAtom(display, "_NET_SUPPORTING_WM_CHECK", False), check) &&
         !check.empty();
}

Window FindWindowOfCopy(const XCopyFunctions& x, Display* display, Window root, const std::string& className,
                        const std::string& title) {
  const Atom classProperty = x.internAtom(display, kX11WindowClassProperty, False);
  const Atom name = x.internAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = x.internAtom(display, "UTF8_STRING", False);
  for (Window window : TopLevelWindows(x, display, root)) {
    if (ReadProperty(x, display, window, classProperty, utf8) == className &&
        ReadProperty(x, display, window, name, utf8) == title) {
      return window;
    }
  }
  return 0;
}

// A window's title as UTF-8: its _NET_WM_NAME, else its legacy WM_NAME
// (Latin-1, as the X standard writes a STRING property).
std::string WindowTitle(const XCopyFunctions& x, Display* display, Window window) {
  std::string title = ReadProperty(x, display, window, x.internAtom(display, "_NET_WM_NAME", False),
                                   x.internAtom(display, "UTF8_STRING", False));
  if (!title.empty()) return title;
  for (const unsigned char c : ReadProperty(x, display, window, XA_WM_NAME, XA_STRING)) {
    if (c < 0x80) {
      title += char(c);
    } else {
      title += char(0xC0 | (c >> 6));
      title += char(0x80 | (c & 0x3F));
    }
  }
  return title;
}

// Shown as a desktop's own list shows windows: one the window manager
// manages (a minimised window is still one), or without a manager one that
// is mapped; a dialog or other window kept above an owner has an owner.
bool ShownWithoutOwner(const XCopyFunctions& x, Display* display, Window window, bool managed) {
  if (!managed) {
    XWindowAttributes attributes{};
    if (!x.getAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  }
  Window owner = 0;
  return !x.getTransientFor(display, window, &owner) || owner == 0;
}

void Activate(const XCopyFunctions& x, Display* display, Window root, Window window) {
  if (ManagerRuns(x, display, root)) {
    // The window manager shows a minimised window again as it activates it.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x.internAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourcePager;
    event.xclient.data.l[1] = CurrentTime;
    x.sendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return;
  }
  // Without a window manager a hidden window is mapped by whoever asks; the
  // focus then goes to it once it can be seen (the sync makes it so).
  x.mapRaised(display, window);
  x.sync(display, False);
  x.setInputFocus(display, window, RevertToParent, CurrentTime);
}

}  // namespace

bool ActivateX11WindowOfOtherCopy(const std::string& className, const std::string& title) {
  // Asked before this program has a window: SDL's video start loaded the X
  // library when it reached an X display.
  const XCopyFunctions* functions = ResolveX11FunctionsOnce(&FindXCopyFunctions);
  if (functions == nullptr) return false;
  const XCopyFunctions& x = *functions;
  // A connection of its own, on the display SDL opened: SDL's own is not
  // reachable before it has a window.
  Display* display = x.openDisplay(nullptr);
  if (display == nullptr) return false;
  // The handler is the process's: nothing else talks to X at this point of
  // the start, and SDL's handler is put back before anything does.
  auto* const previous = x.setErrorHandler(&IgnoreXError);
  const Window root = x.defaultRoot(display);
  const Window window = FindWindowOfCopy(x, display, root, className, title);
  if (window != 0) Activate(x, display, root, window);
  x.sync(display, False);
  x.setErrorHandler(previous);
  x.closeDisplay(display);
  return window != 0;
}

std::optional<std::vector<std::string>> ListX11WindowTitles() {
  const XCopyFunctions* functions = ResolveX11FunctionsOnce(&FindXCopyFunctions);
  if (functions == nullptr) return std::nullopt;
  const XCopyFunctions& x = *functions;
  Display* display = x.openDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  // Other programs' windows may go while they are read (see above); the
  // list is made during the start, before any other thread talks to X.
  auto* const previous = x.setErrorHandler(&IgnoreXError);
  const Window root = x.defaultRoot(display);
  std::vector<Window> windows;
  const bool managed =
      ReadWindowList(x, display, root, x.internAtom(display, "_NET_CLIENT_LIST", False), windows);
  if (!managed) windows = TopLevelWindows(x, display, root);
  std::vector<std::string> titles;
  for (Window window : windows) {
    if (!ShownWithoutOwner(x, display, window, managed)) continue;
    std::string title = WindowTitle(x, display, window);
    if (!title.empty()) titles.push_back(std::move(title));
  }
  x.sync(display, False);
  x.setErrorHandler(previous);
  x.closeDisplay(display);
  return titles;
}

}  // namespace orrivel::platform::sdl
