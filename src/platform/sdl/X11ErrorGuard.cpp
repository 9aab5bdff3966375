#include "platform/sdl/X11ErrorGuard.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/sdl/X11DisplayLoss.h"
#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {
namespace {

struct ErrorFunctions {
  decltype(&::XSetErrorHandler) setHandler = nullptr;
};

bool FindErrorFunctions(ErrorFunctions& x) { return FindX11Function("XSetErrorHandler", x.setHandler); }

// The windows destroyed lately. X gives out window ids anew only once a
// connection has used up its whole range, so an id once destroyed names
// no other window for the rest of the run; the oldest are let go only to
// keep the list short, long after any request about them is answered.
class GoneWindows {
 public:
  void Note(unsigned long window) {
    std::lock_guard lock(mutex_);
    if (gone_.size() >= kKept) gone_.pop_front();
    gone_.push_back(window);
  }
  bool Has(unsigned long window) const {
    std::lock_guard lock(mutex_);
    for (unsigned long gone : gone_)
      if (gone == window) return true;
    return false;
  }

 private:
  static constexpr size_t kKept = 256;
  mutable std::mutex mutex_;
  std::deque<unsigned long> gone_;
};

GoneWindows& Gone() {
  static GoneWindows gone;
  return gone;
}

std::atomic<XErrorHandler> previousHandler{nullptr};

// Errors that name a window (or a drawable: a window is one) as the
// resource the request was about; others carry no resource to match.
bool AboutAWindow(const XErrorEvent& error) {
  return error.error_code == BadWindow || error.error_code == BadDrawable;
}

int OnX11Error(Display* display, XErrorEvent* error) {
  // Once the display is gone, every request fails for that alone (the GL
  // driver makes up errors of its own about the windows it can no longer
  // find): the run is ending, and said why.
  if (error == nullptr || DisplayLost()) return 0;
  if (AboutAWindow(*error) && Gone().Has(error->resourceid)) {
    std::fprintf(stderr,
                 "orrivel: an X request (code %u.%u) about window 0x%lx failed (error %u): the window was "
                 "destroyed meanwhile; passed over\n",
                 unsigned(error->request_code), unsigned(error->minor_code), error->resourceid,
                 unsigned(error->error_code));
    return 0;
  }
  // The X library never hands back an empty handler; one is there unless
  // this one was never put in place. A handler behind that calls the one
  // it replaced, which was this one (put in place before SDL opened its
  // connection and never taken back), would bring the error round again:
  // the second time it is only written out.
  static thread_local bool passing = false;
  const XErrorHandler previous = previousHandler.load();
  if (previous == nullptr || passing) {
    std::fprintf(stderr, "orrivel: an X request (code %u.%u) failed (error %u, resource 0x%lx)\n",
                 unsigned(error->request_code), unsigned(error->minor_code), unsigned(error->error_code),
                 error->resourceid);
    return 0;
  }
  passing = true;
  const int result = previous(display, error);
  passing = false;
  return result;
}

}  // namespace

bool GuardX11Errors() {
  const ErrorFunctions* x = ResolveX11FunctionsOnce(&FindErrorFunctions);
  if (x == nullptr) return false;
  static std::mutex installing;
  std::lock_guard lock(installing);
  // The X library tells the handler in place only by replacing it.
  const XErrorHandler replaced = x->setHandler(&OnX11Error);
  // Already in front (put back by SDL after a handler of its own): the
  // one behind stays the one it had.
  if (replaced != &OnX11Error) previousHandler.store(replaced);
  return true;
}

void NoteX11WindowGone(SDL_Window* window) {
  X11Window x11;
  if (X11WindowOf(window, x11)) NoteX11WindowGone(x11.window);
}

void NoteX11WindowGone(unsigned long xWindow) {
  if (xWindow != 0) Gone().Note(xWindow);
}

bool X11WindowNotedGone(unsigned long xWindow) { return Gone().Has(xWindow); }

}  // namespace orrivel::platform::sdl
