#include "platform/sdl/X11Pointer.h"

#include <X11/Xlib.h>

#include "platform/sdl/X11DisplayLoss.h"
#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {
namespace {

struct PointerFunctions {
  decltype(&::XDefaultRootWindow) rootOf = nullptr;
  decltype(&::XQueryPointer) query = nullptr;
};

bool FindPointerFunctions(PointerFunctions& x) {
  return FindX11Function("XDefaultRootWindow", x.rootOf) && FindX11Function("XQueryPointer", x.query);
}

struct ConnectionFunctions {
  decltype(&::XOpenDisplay) open = nullptr;
  decltype(&::XDisplayString) name = nullptr;
};

bool FindConnectionFunctions(ConnectionFunctions& x) {
  return FindX11Function("XOpenDisplay", x.open) && FindX11Function("XDisplayString", x.name);
}

}  // namespace

bool QueryX11Pointer(_XDisplay* display, int& x, int& y) {
  if (display == nullptr) return false;
  const PointerFunctions* functions = ResolveX11FunctionsOnce(&FindPointerFunctions);
  if (functions == nullptr) return false;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  if (!functions->query(display, functions->rootOf(display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                        &buttons)) {
    return false;
  }
  x = rootX;
  y = rootY;
  return true;
}

void X11PointerWatch::NoteMayHaveMoved() {
  std::lock_guard lock(mutex_);
  stale_ = true;
}

// The place is asked on a connection of the watch's own, to the server of
// the windows' connection. The frames may ask from another thread than the
// one that reads the windows' events: on a shared connection, a thread
// waiting for its answer when the server goes away is never woken, and
// the program could not end. On its own connection the asking thread reads
// the answer itself and hears of the loss at once.
_XDisplay* X11PointerWatch::OwnConnection(_XDisplay* display) {
  if (display != server_) {
    server_ = display;
    own_ = nullptr;
    const ConnectionFunctions* x = ResolveX11FunctionsOnce(&FindConnectionFunctions);
    if (x != nullptr) own_ = x->open(x->name(display));
    // Its loss ends the run the orderly way, as the windows' does.
    WatchForLostDisplay(own_);
  }
  return own_;
}

bool X11PointerWatch::Place(_XDisplay* display, int& x, int& y) {
  std::lock_guard lock(mutex_);
  if (display == nullptr || DisplayLost()) return false;
  const auto now = std::chrono::steady_clock::now();
  if (stale_ || display != askedOf_ || now - askedAt_ >= kLongestTrust) {
    askedOf_ = display;
    askedAt_ = now;
    stale_ = false;
    // A failed answer (the pointer on another screen) holds as long as a
    // place does.
    known_ = QueryX11Pointer(OwnConnection(display), x_, y_);
  }
  if (!known_) return false;
  x = x_;
  y = y_;
  return true;
}

}  // namespace orrivel::platform::sdl
