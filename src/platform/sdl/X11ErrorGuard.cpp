#include "platform/sdl/X11ErrorGuard.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/sdl/X11DisplayLoss.h"
#include "platform/sdl/X11Library.h"

// Last: its macros would rewrite names of the standard library. It holds
// the connection's range of ids (which windows are this client's own).
#include <X11/Xlibint.h>

namespace orrivel::platform::sdl {
namespace {

struct ErrorFunctions {
  decltype(&::XSetErrorHandler) setHandler = nullptr;
};

bool FindErrorFunctions(ErrorFunctions& x) { return FindX11Function("XSetErrorHandler", x.setHandler); }

// The windows the program holds, and those destroyed lately, by the
// program or by another. X gives out window ids anew only once a
// connection has used up its whole range, so an id once destroyed names
// no other window for the rest of the run; the oldest are let go only to
// keep the lists short, long after any request about them is answered.
class ProgramWindows {
 public:
  void NoteMade(unsigned long window) {
    std::lock_guard lock(mutex_);
    if (std::find(held_.begin(), held_.end(), window) == held_.end()) held_.push_back(window);
  }
  void NoteGone(unsigned long window) {
    std::lock_guard lock(mutex_);
    held_.erase(std::remove(held_.begin(), held_.end(), window), held_.end());
    unended_.erase(std::remove(unended_.begin(), unended_.end(), window), unended_.end());
    Keep(gone_, window);
  }
  // A window the program held is gone though it never destroyed it:
  // another program did. False for any other window.
  bool NoteLostIfHeld(unsigned long window) {
    std::lock_guard lock(mutex_);
    const auto held = std::find(held_.begin(), held_.end(), window);
    if (held == held_.end()) return false;
    held_.erase(held);
    Keep(gone_, window);
    Keep(lost_, window);
    unended_.push_back(window);
    losses_.fetch_add(1);
    return true;
  }
  // Whether a window lost to another program is still waiting for the
  // program to end it (the program destroys it as its own).
  bool LostAndNotYetEnded() const {
    std::lock_guard lock(mutex_);
    return !unended_.empty();
  }
  // SDL made a window's X window anew: the new one stands for the old one,
  // which SDL destroyed, and is lost and waits for its end as it did.
  void NoteMadeAnew(unsigned long before, unsigned long now) {
    std::lock_guard lock(mutex_);
    if (std::find(gone_.begin(), gone_.end(), before) == gone_.end()) Keep(gone_, before);
    const auto held = std::find(held_.begin(), held_.end(), before);
    if (held != held_.end()) *held = now;
    const auto unended = std::find(unended_.begin(), unended_.end(), before);
    if (unended != unended_.end()) {
      *unended = now;
      Keep(lost_, now);
    }
  }
  bool Held(unsigned long window) const {
    std::lock_guard lock(mutex_);
    return std::find(held_.begin(), held_.end(), window) != held_.end();
  }
  bool Gone(unsigned long window) const {
    std::lock_guard lock(mutex_);
    return std::find(gone_.begin(), gone_.end(), window) != gone_.end();
  }
  bool Lost(unsigned long window) const {
    std::lock_guard lock(mutex_);
    return std::find(lost_.begin(), lost_.end(), window) != lost_.end();
  }
  uint64_t Losses() const { return losses_.load(); }

 private:
  static void Keep(std::deque<unsigned long>& list, unsigned long window) {
    if (list.size() >= kKept) list.pop_front();
    list.push_back(window);
  }
  static constexpr size_t kKept = 256;
  mutable std::mutex mutex_;
  std::vector<unsigned long> held_;
  std::deque<unsigned long> gone_;
  std::deque<unsigned long> lost_;
  std::vector<unsigned long> unended_;
  std::atomic<uint64_t> losses_{0};
};

ProgramWindows& Windows() {
  static ProgramWindows windows;
  return windows;
}

std::atomic<XErrorHandler> previousHandler{nullptr};

// Errors that say no window (or drawable: a window is one) of the id the
// request named is there; others carry no resource to match.
bool AboutAWindow(const XErrorEvent& error) {
  return error.error_code == BadWindow || error.error_code == BadDrawable;
}

// An extension's error (the GL driver's about the window it draws to, which
// it makes up itself once the window is no longer there): it names the
// window as a core one does, but does not alone say the window is gone.
bool AnExtensionsAboutAWindow(const XErrorEvent& error) { return error.error_code >= FirstExtensionError; }

// The GL library's own error about a context it could not make current
// (GLXBadContext, the first of the extension's errors): it makes it up
// itself, naming no resource, when the window it is to draw to is no
// longer there. The extension's codes are the ones the X library keeps for
// it; none where the GL library never opened it.
bool TheGlLibrarysAboutAContext(const Display* display, const XErrorEvent& error) {
  constexpr int kBadContext = 0;
  if (display == nullptr || error.resourceid != 0) return false;
  for (const _XExtension* extension = display->ext_procs; extension != nullptr; extension = extension->next) {
    if (extension->name != nullptr && std::strcmp(extension->name, "GLX") == 0) {
      return error.request_code == extension->codes.major_opcode &&
             error.error_code == extension->codes.first_error + kBadContext;
    }
  }
  return false;
}

// What the GL library made on a window another program destroyed (the
// graphics context it draws with) may never have been made: the library
// lets it go when it gives up on the window. Only an id of this client's
// own names one.
bool AboutAGraphicsContextOfOurs(const Display* display, const XErrorEvent& error) {
  return error.error_code == BadGC && display != nullptr &&
         (error.resourceid & ~display->resource_mask) == display->resource_base;
}

// Whether the id is another client's: the server hands each connection
// its own range of ids.
bool OfAnotherClient(const Display* display, unsigned long id) {
  return (id & ~display->resource_mask) != display->resource_base;
}

// Why an error about a window that is gone, or may be, is passed over;
// null when it is not one.
const char* WhyPassedOver(const Display* display, const XErrorEvent& error) {
  const unsigned long window = error.resourceid;
  if (AboutAWindow(error) && Windows().NoteLostIfHeld(window)) return "another program destroyed the window";
  // Another program's window can go at any moment (a program that asked
  // for the clipboard's text, the source of a drag): the answer the game
  // sends it fails through no fault of either.
  if (error.error_code == BadWindow && display != nullptr && OfAnotherClient(display, window)) {
    return "it was another program's, and is gone";
  }
  if (AnExtensionsAboutAWindow(error) && Windows().Held(window)) return "the window may be gone meanwhile";
  if ((AboutAWindow(error) || AnExtensionsAboutAWindow(error)) && Windows().Gone(window)) {
    return "the window was destroyed meanwhile";
  }
  // Between a window's loss and its end the GL library may still be asked
  // to draw to it (a frame, a renderer made for it as the loss comes to
  // light): it can no longer make its context current there. At any other
  // time the same error is a fault of the program's own.
  if (Windows().LostAndNotYetEnded() &&
      (TheGlLibrarysAboutAContext(display, error) || AboutAGraphicsContextOfOurs(display, error))) {
    return "the GL library lost the window it drew to";
  }
  return nullptr;
}

int OnX11Error(Display* display, XErrorEvent* error) {
  // Once the display is gone, every request fails for that alone (the GL
  // driver makes up errors of its own about the windows it can no longer
  // find): the run is ending, and said why.
  if (error == nullptr || DisplayLost()) return 0;
  if (const char* why = WhyPassedOver(display, *error)) {
    std::fprintf(stderr, "orrivel: an X request (code %u.%u) about window 0x%lx failed (error %u): %s; passed over\n",
                 unsigned(error->request_code), unsigned(error->minor_code), error->resourceid,
                 unsigned(error->error_code), why);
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
  if (xWindow != 0) Windows().NoteGone(xWindow);
}

bool X11WindowNotedGone(unsigned long xWindow) { return Windows().Gone(xWindow); }

void NoteX11WindowMade(SDL_Window* window) {
  X11Window x11;
  if (X11WindowOf(window, x11) && x11.window != 0) Windows().NoteMade(x11.window);
}

void NoteX11WindowLosses(const SDL_Event& event) {
  const XEvent* carried = X11EventOf(event);
  if (carried == nullptr || carried->type != DestroyNotify) return;
  if (Windows().NoteLostIfHeld(carried->xdestroywindow.window)) {
    std::fprintf(stderr, "orrivel: another program destroyed window 0x%lx\n", carried->xdestroywindow.window);
  }
}

void NoteX11WindowMadeAnew(SDL_Window* window, unsigned long before) {
  X11Window x11;
  if (before != 0 && X11WindowOf(window, x11) && x11.window != 0 && x11.window != before) {
    Windows().NoteMadeAnew(before, x11.window);
  }
}

uint64_t X11WindowsLost() { return Windows().Losses(); }

bool X11WindowLost(SDL_Window* window) {
  X11Window x11;
  return X11WindowOf(window, x11) && Windows().Lost(x11.window);
}

}  // namespace orrivel::platform::sdl
