/*
 * Holds a connection opened as the display's window manager and never maps a window by itself; map
 * requests that reach it are only collected. MapsAsked and AnswerMaps first drain the events that
 * have arrived, so the count and the list are current. AnswerMaps then maps every collected
 * window, clears the list and ignores errors while doing so. Nothing happens before Start
 * succeeds.
 */
#include "XSilentWindowManager.h"

#include <vector>

#include "XWindowManagerRequests.h"

#if defined(ORRIVEL_TEST_X11)
#include <X11/Xlib.h>
#endif

namespace orrivel::test {

#if defined(ORRIVEL_TEST_X11)

namespace {

// A window gone before its answer is no fault of the test.
int Ignore(::Display*, XErrorEvent*) { return 0; }

}  // namespace

struct SilentWindowManager::State {
  ::Display* x = nullptr;
  // Windows asked for but not mapped yet; maps counts every request, answered or not.
  std::vector<Window> asked;
  int maps = 0;

  void TakeRequests() {
    // Reads only what has already arrived, without blocking; events other than map requests are
    // dropped.
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      if (event.type == MapRequest) {
        asked.push_back(event.xmaprequest.window);
        ++maps;
      }
    }
  }
};

SilentWindowManager::SilentWindowManager() : state_(std::make_unique<State>()) {}

SilentWindowManager::~SilentWindowManager() {
  if (state_->x != nullptr) XCloseDisplay(state_->x);
}

bool SilentWindowManager::Start(const std::string& display) {
  state_->x = OpenAsWindowManager(display, 0);
  return state_->x != nullptr;
}

int SilentWindowManager::MapsAsked() {
  if (state_->x == nullptr) return 0;
  state_->TakeRequests();
  return state_->maps;
}

void SilentWindowManager::AnswerMaps() {
  if (state_->x == nullptr) return;
  state_->TakeRequests();
  // The old handler comes back only after the sync, so errors from these maps arrive while Ignore
  // is set.
  auto previous = XSetErrorHandler(Ignore);
  for (Window window : state_->asked) XMapWindow(state_->x, window);
  state_->asked.clear();
  XSync(state_->x, False);
  XSetErrorHandler(previous);
}

#else

struct SilentWindowManager::State {};
SilentWindowManager::SilentWindowManager() : state_(std::make_unique<State>()) {}
SilentWindowManager::~SilentWindowManager() = default;
bool SilentWindowManager::Start(const std::string&) { return false; }
int SilentWindowManager::MapsAsked() { return 0; }
void SilentWindowManager::AnswerMaps() {}

#endif

}  // namespace orrivel::test
