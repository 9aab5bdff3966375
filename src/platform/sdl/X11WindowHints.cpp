#include "platform/sdl/X11WindowHints.h"

// The table first: the X headers' macros (DisableScreenSaver and others)
// would otherwise rewrite the names of its entries.
#include "platform/sdl/SdlApi.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <initializer_list>

#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {
namespace {

// The X library's functions these hints need, looked up once for the
// process (the library stays loaded by SDL as long as the process runs).
struct XHintFunctions {
  decltype(&::XInternAtom) internAtom = nullptr;
  decltype(&::XChangeProperty) changeProperty = nullptr;
  decltype(&::XGetWindowProperty) getProperty = nullptr;
  decltype(&::XGetWindowAttributes) getAttributes = nullptr;
  decltype(&::XSendEvent) sendEvent = nullptr;
  decltype(&::XSetInputFocus) setInputFocus = nullptr;
  decltype(&::XFree) free = nullptr;
  decltype(&::XFlush) flush = nullptr;
  bool found = false;
};

const XHintFunctions& HintFunctions() {
  static const XHintFunctions functions = [] {
    XHintFunctions x;
    x.found = FindX11Function("XInternAtom", x.internAtom) && FindX11Function("XChangeProperty", x.changeProperty) &&
              FindX11Function("XGetWindowProperty", x.getProperty) &&
              FindX11Function("XGetWindowAttributes", x.getAttributes) &&
              FindX11Function("XSendEvent", x.sendEvent) && FindX11Function("XSetInputFocus", x.setInputFocus) &&
              FindX11Function("XFree", x.free) && FindX11Function("XFlush", x.flush);
    return x;
  }();
  return functions;
}

// The size hints' functions, apart: a library without them takes nothing
// from the other hints.
struct XSizeHintFunctions {
  decltype(&::XGetWMNormalHints) getNormalHints = nullptr;
  decltype(&::XSetWMNormalHints) setNormalHints = nullptr;
  decltype(&::XFlush) flush = nullptr;
  bool found = false;
};

const XSizeHintFunctions& SizeHintFunctions() {
  static const XSizeHintFunctions functions = [] {
    XSizeHintFunctions x;
    x.found = FindX11Function("XGetWMNormalHints", x.getNormalHints) &&
              FindX11Function("XSetWMNormalHints", x.setNormalHints) && FindX11Function("XFlush", x.flush);
    return x;
  }();
  return functions;
}

// The window on X and the functions to reach it; false off X.
bool Reach(SDL_Window* window, X11Window& x11) {
  if (!X11WindowOf(window, x11)) return false;
  // Only asked once a window exists on X: SDL loaded the library by then.
  return HintFunctions().found;
}

// The Motif hints' words (flags, functions, decorations, input mode,
// status) and their bits, as window managers read them.
constexpr long kMotifFunctions = 1L << 0;
constexpr long kMotifDecorations = 1L << 1;
constexpr long kFunctionResize = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kFunctionMinimize = 1L << 3;
constexpr long kFunctionMaximize = 1L << 4;
constexpr long kFunctionClose = 1L << 5;
constexpr long kDecorBorder = 1L << 1;
constexpr long kDecorTitle = 1L << 3;
constexpr long kDecorMenu = 1L << 4;
constexpr long kDecorMinimize = 1L << 5;
constexpr long kDecorMaximize = 1L << 6;

// _NET_ACTIVE_WINDOW's source: a pager or task bar, a request the player
// made.
constexpr long kSourcePager = 2;
// _NET_WM_STATE's actions that remove and add a state, and the request's source: an
// application.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;

Window RootOf(const XHintFunctions& x, const X11Window& x11, XWindowAttributes* attributes) {
  XWindowAttributes own{};
  XWindowAttributes& read = attributes != nullptr ? *attributes : own;
  if (!x.getAttributes(x11.display, x11.window, &read)) return 0;
  return read.root;
}

// Whether a window manager that follows the desktop conventions runs.
bool ManagerRuns(const XHintFunctions& x, Display* display, Window root) {
  const Atom check = x.internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = x.getProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                   &data) == Success &&
                     type == XA_WINDOW && count == 1;
  if (data != nullptr) x.free(data);
  return found;
}

// Whether the window's _NET_WM_STATE holds any of the states.
bool StateHolds(const XHintFunctions& x, const X11Window& x11, std::initializer_list<Atom> wanted) {
  const Atom state = x.internAtom(x11.display, "_NET_WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool holds = false;
  if (x.getProperty(x11.display, x11.window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_ATOM && format == 32 && data != nullptr) {
    // Format 32 comes as longs, whatever the machine's word.
    const long* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count && !holds; ++i) {
      holds = std::find(wanted.begin(), wanted.end(), Atom(atoms[i])) != wanted.end();
    }
  }
  if (data != nullptr) x.free(data);
  return holds;
}

}  // namespace

void SetX11MaximizeOffered(SDL_Window* window, bool offered) {
  X11Window x11;
  if (!Reach(window, x11)) return;
  const XHintFunctions& x = HintFunctions();
  long functions = kFunctionMove | kFunctionMinimize | kFunctionClose;
  long decorations = kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize;
  if (offered) {
    // Window managers offer a maximise only to a window they may resize.
    functions |= kFunctionMaximize | kFunctionResize;
    decorations |= kDecorMaximize;
  }
  const long hints[5] = {kMotifFunctions | kMotifDecorations, functions, decorations, 0, 0};
  const Atom motif = x.internAtom(x11.display, "_MOTIF_WM_HINTS", False);
  x.changeProperty(x11.display, x11.window, motif, motif, 32, PropModeReplace,
                   reinterpret_cast<const unsigned char*>(hints), 5);
  x.flush(x11.display);
}

void SetX11PlacedByClientArea(SDL_Window* window) {
  X11Window x11;
  if (!X11WindowOf(window, x11)) return;
  const XSizeHintFunctions& x = SizeHintFunctions();
  if (!x.found) return;
  // Read first: SDL keeps its minimum and maximum sizes in the same hints.
  XSizeHints hints{};
  long supplied = 0;
  if (!x.getNormalHints(x11.display, x11.window, &hints, &supplied)) hints = XSizeHints{};
  if ((hints.flags & PWinGravity) != 0 && hints.win_gravity == StaticGravity) return;
  hints.flags |= PWinGravity;
  hints.win_gravity = StaticGravity;
  x.setNormalHints(x11.display, x11.window, &hints);
  x.flush(x11.display);
}

void MarkX11Dialog(SDL_Window* window, bool modal) {
  X11Window x11;
  if (!Reach(window, x11)) return;
  const XHintFunctions& x = HintFunctions();
  const Atom type = x.internAtom(x11.display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = x.internAtom(x11.display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  x.changeProperty(x11.display, x11.window, type, XA_ATOM, 32, PropModeReplace,
                   reinterpret_cast<const unsigned char*>(&dialog), 1);
  if (modal) {
    // Added to what SDL put there (kept above others, for instance); the
    // window manager reads it when the window is first shown.
    const Atom state = x.internAtom(x11.display, "_NET_WM_STATE", False);
    const Atom modalState = x.internAtom(x11.display, "_NET_WM_STATE_MODAL", False);
    x.changeProperty(x11.display, x11.window, state, XA_ATOM, 32, PropModeAppend,
                     reinterpret_cast<const unsigned char*>(&modalState), 1);
  }
  x.flush(x11.display);
}

X11FullScreenLook LookAtX11FullScreen(SDL_Window* window) {
  X11Window x11;
  if (!Reach(window, x11)) return X11FullScreenLook::NotAsked;
  const XHintFunctions& x = HintFunctions();
  XWindowAttributes attributes{};
  const Window root = RootOf(x, x11, &attributes);
  // Without a manager nobody answers the request, and asking again is no
  // use.
  if (root == 0 || !ManagerRuns(x, x11.display, root)) return X11FullScreenLook::NotAsked;
  if (attributes.map_state == IsUnmapped) return X11FullScreenLook::Unmapped;
  const Atom fullScreen = x.internAtom(x11.display, "_NET_WM_STATE_FULLSCREEN", False);
  return StateHolds(x, x11, {fullScreen}) ? X11FullScreenLook::Taken : X11FullScreenLook::NotTaken;
}

namespace {

// Asks the manager to add or remove up to two states of the window. To the
// root, as the conventions ask of a mapped window: the manager reads the
// state property itself only as it first manages a window.
void AskX11States(SDL_Window* window, long action, const char* first, const char* second) {
  X11Window x11;
  if (!Reach(window, x11)) return;
  const XHintFunctions& x = HintFunctions();
  const Window root = RootOf(x, x11, nullptr);
  if (root == 0) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = x11.window;
  event.xclient.message_type = x.internAtom(x11.display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = action;
  event.xclient.data.l[1] = long(x.internAtom(x11.display, first, False));
  event.xclient.data.l[2] = second != nullptr ? long(x.internAtom(x11.display, second, False)) : 0;
  event.xclient.data.l[3] = kSourceApplication;
  x.sendEvent(x11.display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  x.flush(x11.display);
}

}  // namespace

void AskX11FullScreen(SDL_Window* window) { AskX11States(window, kStateAdd, "_NET_WM_STATE_FULLSCREEN", nullptr); }

void TakeBackX11Maximize(SDL_Window* window) {
  AskX11States(window, kStateRemove, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

void ActivateX11Window(SDL_Window* window) {
  X11Window x11;
  if (!Reach(window, x11)) return;
  const XHintFunctions& x = HintFunctions();
  XWindowAttributes attributes{};
  const Window root = RootOf(x, x11, &attributes);
  if (root == 0) return;
  if (ManagerRuns(x, x11.display, root)) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x11.window;
    event.xclient.message_type = x.internAtom(x11.display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourcePager;
    event.xclient.data.l[1] = CurrentTime;
    x.sendEvent(x11.display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else if (attributes.map_state == IsViewable) {
    // Only a window that can be seen may take the focus.
    x.setInputFocus(x11.display, x11.window, RevertToParent, CurrentTime);
  }
  x.flush(x11.display);
}

std::optional<bool> X11ManagerHasMaximized(SDL_Window* window) {
  X11Window x11;
  if (!Reach(window, x11)) return std::nullopt;
  const XHintFunctions& x = HintFunctions();
  const Atom vertical = x.internAtom(x11.display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horizontal = x.internAtom(x11.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  return StateHolds(x, x11, {vertical, horizontal});
}

std::optional<unsigned long> X11ManagerStateChangeOf(const SDL_Event& event) {
  const XEvent* change = X11EventOf(event);
  if (change == nullptr || change->type != PropertyNotify || !HintFunctions().found) return std::nullopt;
  // The X library keeps the atoms it was told: no round trip after the
  // first.
  const Atom state = HintFunctions().internAtom(change->xproperty.display, "_NET_WM_STATE", False);
  if (change->xproperty.atom != state) return std::nullopt;
  return change->xproperty.window;
}

}  // namespace orrivel::platform::sdl
