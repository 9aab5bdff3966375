#include "platform/sdl/X11WindowMap.h"

// The table first: the X headers' macros would otherwise rewrite the
// names of its entries.
#include "platform/sdl/SdlApi.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <thread>

#include "platform/sdl/X11DisplayLoss.h"
#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {
namespace {

struct MapFunctions {
  decltype(&::XGetWindowAttributes) getAttributes = nullptr;
  decltype(&::XMapRaised) mapRaised = nullptr;
  decltype(&::XFlush) flush = nullptr;
  decltype(&::XCheckIfEvent) checkIfEvent = nullptr;
  decltype(&::XPutBackEvent) putBack = nullptr;
};

bool FindMapFunctions(MapFunctions& x) {
  return FindX11Function("XGetWindowAttributes", x.getAttributes) && FindX11Function("XMapRaised", x.mapRaised) &&
         FindX11Function("XFlush", x.flush) && FindX11Function("XCheckIfEvent", x.checkIfEvent) &&
         FindX11Function("XPutBackEvent", x.putBack);
}

// The server's answer to a map, asked of the server itself (SDL's flags
// only say what SDL asked for). A window with an unmapped parent counts
// as mapped: it is, and SDL's show waits for nothing more.
bool IsMapped(const MapFunctions& x, const X11Window& x11) {
  XWindowAttributes attributes{};
  if (!x.getAttributes(x11.display, x11.window, &attributes)) return false;
  return attributes.map_state != IsUnmapped;
}

Bool IsMapNotifyOf(Display*, XEvent* event, XPointer window) {
  return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window*>(window) ? True : False;
}

// The manager is asked again this often while the window stays unmapped:
// a request it dropped is not asked again by anyone else.
constexpr std::chrono::milliseconds kAskAgainAfter{1000};
// How long one look at the server waits for the next.
constexpr std::chrono::milliseconds kLookEvery{5};
// A map is answered within a few milliseconds; a manager on a machine
// that is busy otherwise can take a good while longer.
constexpr std::chrono::milliseconds kShowLimit{5000};

}  // namespace

X11MapOutcome MapX11WindowWithin(SDL_Window* window, std::chrono::milliseconds limit) {
  X11Window x11;
  if (!X11WindowOf(window, x11)) return X11MapOutcome::NotOnX;
  const MapFunctions* x = ResolveX11FunctionsOnce(&FindMapFunctions);
  if (x == nullptr) return X11MapOutcome::NotOnX;
  if (IsMapped(*x, x11)) return X11MapOutcome::Mapped;
  const auto start = std::chrono::steady_clock::now();
  auto askedAt = start;
  x->mapRaised(x11.display, x11.window);
  x->flush(x11.display);
  for (;;) {
    // The reply comes after every event the server sent before it: once
    // it says mapped, the word of the map is in the queue.
    if (IsMapped(*x, x11)) {
      XEvent event;
      Window wanted = x11.window;
      x->checkIfEvent(x11.display, &event, &IsMapNotifyOf, reinterpret_cast<XPointer>(&wanted));
      return X11MapOutcome::Mapped;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - start >= limit || DisplayLost()) return X11MapOutcome::NoAnswer;
    if (now - askedAt >= kAskAgainAfter) {
      x->mapRaised(x11.display, x11.window);
      x->flush(x11.display);
      askedAt = now;
    }
    std::this_thread::sleep_for(kLookEvery);
  }
}

bool ShowSdlWindowWithoutHanging(SDL_Window* window) {
  // SDL's show waits for the server's word, which a display that is gone
  // never sends.
  if (DisplayLostNow()) return false;
  // A window SDL has shown already is left as it stands: SDL's show does
  // nothing to it (a minimized window stays minimized).
  const bool shown = (sdl::Api().GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
  if (!shown && MapX11WindowWithin(window, kShowLimit) == X11MapOutcome::NoAnswer) {
    if (DisplayLost()) return false;
    std::fprintf(stderr, "orrivel: the window manager has not mapped the window yet; it is shown when it does\n");
    return false;
  }
  sdl::Api().ShowWindow(window);
  return true;
}

bool RestoreSdlWindowWithoutHanging(SDL_Window* window) {
  // SDL maps a minimized window again on the way and waits for the map as
  // its show does.
  if (DisplayLostNow()) return false;
  const uint32_t flags = sdl::Api().GetWindowFlags(window);
  const bool mapsAgain = (flags & SDL_WINDOW_MINIMIZED) != 0 || (flags & SDL_WINDOW_SHOWN) == 0;
  if (mapsAgain && MapX11WindowWithin(window, kShowLimit) == X11MapOutcome::NoAnswer) {
    if (DisplayLost()) return false;
    std::fprintf(stderr, "orrivel: the window manager has not mapped the window yet; it is shown when it does\n");
    return false;
  }
  sdl::Api().RestoreWindow(window);
  sdl::Api().ShowWindow(window);
  return true;
}

void DestroyLostSdlWindow(SDL_Window* window) {
  X11Window x11;
  const MapFunctions* x = ResolveX11FunctionsOnce(&FindMapFunctions);
  if (x != nullptr && X11WindowOf(window, x11)) {
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = x11.display;
    unmapped.xunmap.event = x11.window;
    unmapped.xunmap.window = x11.window;
    // Left in the queue when SDL waits for none: SDL's pump passes over
    // the word of a window it no longer has.
    x->putBack(x11.display, &unmapped);
  }
  sdl::Api().DestroyWindow(window);
}

}  // namespace orrivel::platform::sdl
