#include "platform/sdl/X11FullScreen.h"

// The table first: the X headers' macros would otherwise rewrite the
// names of its entries.
#include "platform/sdl/SdlApi.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/sdl/X11Library.h"
#include "platform/sdl/X11WindowHints.h"

namespace orrivel::platform::sdl {
namespace {

struct FullScreenFunctions {
  decltype(&::XInternAtom) internAtom = nullptr;
  decltype(&::XGetWindowProperty) getProperty = nullptr;
  decltype(&::XGetWindowAttributes) getAttributes = nullptr;
  decltype(&::XSendEvent) sendEvent = nullptr;
  decltype(&::XFree) free = nullptr;
  decltype(&::XFlush) flush = nullptr;
};

bool FindFullScreenFunctions(FullScreenFunctions& x) {
  return FindX11Function("XInternAtom", x.internAtom) && FindX11Function("XGetWindowProperty", x.getProperty) &&
         FindX11Function("XGetWindowAttributes", x.getAttributes) && FindX11Function("XSendEvent", x.sendEvent) &&
         FindX11Function("XFree", x.free) && FindX11Function("XFlush", x.flush);
}

// _NET_WM_STATE's action that adds a state.
constexpr long kStateAdd = 1;
// The request's source: an application.
constexpr long kSourceApplication = 1;

bool Reach(SDL_Window* window, X11Window& x11, const FullScreenFunctions*& x) {
  if (!X11WindowOf(window, x11)) return false;
  x = ResolveX11FunctionsOnce(&FindFullScreenFunctions);
  return x != nullptr;
}

bool StateHolds(const FullScreenFunctions& x, const X11Window& x11, Atom wanted) {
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
    for (unsigned long i = 0; i < count && !holds; ++i) holds = Atom(atoms[i]) == wanted;
  }
  if (data != nullptr) x.free(data);
  return holds;
}

}  // namespace

X11FullScreenLook LookAtX11FullScreen(SDL_Window* window) {
  X11Window x11;
  const FullScreenFunctions* x = nullptr;
  if (!Reach(window, x11, x)) return X11FullScreenLook::NotAsked;
  XWindowAttributes attributes{};
  if (!x->getAttributes(x11.display, x11.window, &attributes)) return X11FullScreenLook::NotAsked;
  // Without a manager nobody answers the request, and asking again is no
  // use.
  if (!X11DesktopManagerRuns(window)) return X11FullScreenLook::NotAsked;
  if (attributes.map_state == IsUnmapped) return X11FullScreenLook::Unmapped;
  const Atom fullScreen = x->internAtom(x11.display, "_NET_WM_STATE_FULLSCREEN", False);
  return StateHolds(*x, x11, fullScreen) ? X11FullScreenLook::Taken : X11FullScreenLook::NotTaken;
}

void AskX11FullScreen(SDL_Window* window) {
  X11Window x11;
  const FullScreenFunctions* x = nullptr;
  if (!Reach(window, x11, x)) return;
  XWindowAttributes attributes{};
  if (!x->getAttributes(x11.display, x11.window, &attributes)) return;
  // To the root, as the conventions ask of a mapped window: the manager
  // reads the state property itself only as it first manages a window.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = x11.window;
  event.xclient.message_type = x->internAtom(x11.display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = kStateAdd;
  event.xclient.data.l[1] = long(x->internAtom(x11.display, "_NET_WM_STATE_FULLSCREEN", False));
  event.xclient.data.l[2] = 0;
  event.xclient.data.l[3] = kSourceApplication;
  x->sendEvent(x11.display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  x->flush(x11.display);
}

}  // namespace orrivel::platform::sdl
