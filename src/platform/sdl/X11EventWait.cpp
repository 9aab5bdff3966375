#include "platform/sdl/X11EventWait.h"

// The table first: the X headers' macros would otherwise rewrite the names
// of its entries.
#include "platform/sdl/SdlApi.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/sdl/X11DisplayLoss.h"
#include "platform/sdl/X11ErrorGuard.h"
#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {
namespace {

struct WaitFunctions {
  decltype(&::XFlush) flush = nullptr;
  decltype(&::XEventsQueued) queued = nullptr;
  decltype(&::XConnectionNumber) connection = nullptr;
};

bool FindWaitFunctions(WaitFunctions& x) {
  return FindX11Function("XFlush", x.flush) && FindX11Function("XEventsQueued", x.queued) &&
         FindX11Function("XConnectionNumber", x.connection);
}

// The wake: a counter the kernel keeps, written by any thread (a write
// never blocks, never fails short) and read empty by the wait.
int WakeDescriptor() {
  static const int descriptor = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return descriptor;
}

void TakeWakes() {
  uint64_t count = 0;
  while (::read(WakeDescriptor(), &count, sizeof count) < 0 && errno == EINTR) {
  }
}

// Waits on the X connection (none when negative) and the wake.
bool PollConnectionAndWake(int connection, int ms) {
  pollfd watched[2] = {{connection, POLLIN, 0}, {WakeDescriptor(), POLLIN, 0}};
  const int ready = ::poll(watched, 2, ms < 0 ? -1 : ms);
  if (ready > 0 && (watched[1].revents & POLLIN) != 0) TakeWakes();
  return ready > 0;
}

}  // namespace

bool WaitForSdlEvents(_XDisplay* display, int ms) {
  // Once the display is gone SDL reads nothing more from it (its pump would
  // work on what the broken connection left half read): only the other
  // threads' wakes end the wait.
  if (DisplayLostNow() && WakeDescriptor() >= 0) return PollConnectionAndWake(-1, ms);
  const WaitFunctions* x = display != nullptr ? ResolveX11FunctionsOnce(&FindWaitFunctions) : nullptr;
  if (x == nullptr || WakeDescriptor() < 0) return Api().WaitEventTimeout(nullptr, ms) != 0;
  if (Api().HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  // The requests made since the last pump leave; their answers come on the
  // connection.
  x->flush(display);
  // What the connection already read (the answer to a request can bring
  // events with it) is no longer on the socket for the wait below to see:
  // such events, and any that came since the caller's last pump, end the
  // wait at once, and the caller's pump takes them. Both callers pump
  // just before they wait: a pump of SDL's here would do their pump's
  // work again, a round of system calls in each frame of an idle game.
  if (x->queued(display, QueuedAfterReading) > 0) return true;
  return PollConnectionAndWake(x->connection(display), ms);
}

bool WaitForSdlEvents(SDL_Window* window, int ms) {
  X11Window x11;
  return WaitForSdlEvents(X11WindowOf(window, x11) ? x11.display : nullptr, ms);
}

bool PollSdlEvent(SDL_Event* event) {
  const DisplayBoundCalls pump;
  if (Api().PollEvent(event) == 0) return false;
  // The word of a window destroyed by another program, whichever loop
  // takes it (a box's drops the window system's events).
  NoteX11WindowLosses(*event);
  return true;
}

void WakeSdlEventWait() {
  const int descriptor = WakeDescriptor();
  if (descriptor < 0) return;
  const uint64_t one = 1;
  while (::write(descriptor, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace orrivel::platform::sdl
