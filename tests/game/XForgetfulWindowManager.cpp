/*
 * Acts as a window manager on a test display: it ignores the first request from any client to go
 * full screen and honours the later ones. Start advertises _NET_WM_STATE support; after that,
 * requests are handled only when a caller runs Pump or one of the queries, each of which first
 * handles every queued map, configure and state request. Maps are carried out at once with the
 * state cleared, and configure requests are passed on as asked. The asks and dropped counters
 * record the full-screen requests seen and the ones ignored.
 */
#include "XForgetfulWindowManager.h"

#include <vector>

#include "XWindowManagerRequests.h"

#if defined(ORRIVEL_TEST_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace orrivel::test {

#if defined(ORRIVEL_TEST_X11)

namespace {

// A window gone before its answer is no fault of the test.
int Ignore(::Display*, XErrorEvent*) { return 0; }

// These are the action codes of a _NET_WM_STATE client message; any other action gets no handling
// here.
constexpr long kStateAdd = 1, kStateToggle = 2;

}  // namespace

struct ForgetfulWindowManager::State {
  ::Display* x = nullptr;
  Window check = 0;
  Atom wmState = 0, fullScreen = 0;
  std::vector<Window> mapped;
  int asks = 0, dropped = 0;

  void Map(Window window) {
    // The state is the manager's from the map on: nothing asked before.
    XChangeProperty(x, window, wmState, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    XMapWindow(x, window);
    mapped.push_back(window);
  }
  // Forwards a client's configure request unchanged. The value mask limits the change to the
  // fields the client set.
  void Configure(const XConfigureRequestEvent& request) {
    XWindowChanges changes{};
    changes.x = request.x;
    changes.y = request.y;
    changes.width = request.width;
    changes.height = request.height;
    changes.border_width = request.border_width;
    changes.sibling = request.above;
    changes.stack_mode = request.detail;
    XConfigureWindow(x, request.window, unsigned(request.value_mask), &changes);
  }
  // Counts only add or toggle requests that name the full-screen atom in either property slot, and
  // treats toggle the same as add.
  void TakeState(const XClientMessageEvent& message) {
    if (message.message_type != wmState) return;
    const long action = message.data.l[0];
    const bool full = Atom(message.data.l[1]) == fullScreen || Atom(message.data.l[2]) == fullScreen;
    if (!full || (action != kStateAdd && action != kStateToggle)) return;
    // The first such request is dropped, whichever window sends it: asks goes from 0 to 1, dropped
    // becomes 1, and nothing changes. The second request sets the state to full screen alone and
    // resizes the window to cover the default screen.
    if (asks++ == 0) {
      ++dropped;
      return;
    }
    const long state = long(fullScreen);
    XChangeProperty(x, message.window, wmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&state), 1);
    const int screen = DefaultScreen(x);
    XMoveResizeWindow(x, message.window, 0, 0, unsigned(DisplayWidth(x, screen)), unsigned(DisplayHeight(x, screen)));
  }
  void TakeRequests() {
    // Errors from windows destroyed before their request is handled go to Ignore. The sync lets
    // those errors arrive before the previous handler is restored.
    auto previous = XSetErrorHandler(Ignore);
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      if (event.type == MapRequest) Map(event.xmaprequest.window);
      if (event.type == ConfigureRequest) Configure(event.xconfigurerequest);
      if (event.type == ClientMessage) TakeState(event.xclient);
    }
    XSync(x, False);
    XSetErrorHandler(previous);
  }
  // Returns true only if _NET_WM_STATE lists the full-screen atom and the window is viewable at
  // exactly the display's size, so a state set without the resize does not count.
  bool FullScreen(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool holds = false;
    if (XGetWindowProperty(x, window, wmState, 0, 16, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && data != nullptr) {
      // Xlib returns 32-bit property items as longs, hence the long array.
      const long* atoms = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < count; ++i) holds = holds || Atom(atoms[i]) == fullScreen;
    }
    if (data != nullptr) XFree(data);
    XWindowAttributes attributes{};
    if (!holds || !XGetWindowAttributes(x, window, &attributes)) return false;
    const int screen = DefaultScreen(x);
    return attributes.map_state == IsViewable && attributes.width == DisplayWidth(x, screen) &&
           attributes.height == DisplayHeight(x, screen);
  }
};

ForgetfulWindowManager::ForgetfulWindowManager() : state_(std::make_unique<State>()) {}

ForgetfulWindowManager::~ForgetfulWindowManager() {
  if (state_->x != nullptr) XCloseDisplay(state_->x);
}

bool ForgetfulWindowManager::Start(const std::string& display) {
  State& s = *state_;
  // On a null connection Start reports false, and Pump and the queries then do nothing.
  s.x = OpenAsWindowManager(display, SubstructureNotifyMask);
  if (s.x == nullptr) return false;
  const Window root = DefaultRootWindow(s.x);
  s.wmState = XInternAtom(s.x, "_NET_WM_STATE", False);
  s.fullScreen = XInternAtom(s.x, "_NET_WM_STATE_FULLSCREEN", False);
  // Named on the root and on a window of its own, as the conventions ask.
  s.check = XCreateSimpleWindow(s.x, root, -10, -10, 1, 1, 0, 0, 0);
  const Atom supporting = XInternAtom(s.x, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(s.x, root, supporting, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&s.check), 1);
  XChangeProperty(s.x, s.check, supporting, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&s.check), 1);
  // _NET_SUPPORTED lists only the state atom and the full-screen atom.
  const Atom supported[] = {s.wmState, s.fullScreen};
  XChangeProperty(s.x, root, XInternAtom(s.x, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(supported), 2);
  // The sync makes sure the properties exist on the server before Start returns, so a client
  // started next finds them.
  XSync(s.x, False);
  return true;
}

void ForgetfulWindowManager::Pump() {
  if (state_->x != nullptr) state_->TakeRequests();
}

// Each query pumps first, so its count includes every request queued up to now.
int ForgetfulWindowManager::FullScreenAsks() {
  Pump();
  return state_->asks;
}

int ForgetfulWindowManager::FullScreenDropped() {
  Pump();
  return state_->dropped;
}

bool ForgetfulWindowManager::AnyWindowFullScreen() {
  if (state_->x == nullptr) return false;
  Pump();
  // A mapped window may already be gone; its errors are ignored, and it counts as not full screen.
  auto previous = XSetErrorHandler(Ignore);
  bool any = false;
  for (Window window : state_->mapped) any = any || state_->FullScreen(window);
  XSetErrorHandler(previous);
  return any;
}

#else

// Without ORRIVEL_TEST_X11, Start fails and every query reports zero or false.
struct ForgetfulWindowManager::State {};
ForgetfulWindowManager::ForgetfulWindowManager() : state_(std::make_unique<State>()) {}
ForgetfulWindowManager::~ForgetfulWindowManager() = default;
bool ForgetfulWindowManager::Start(const std::string&) { return false; }
void ForgetfulWindowManager::Pump() {}
int ForgetfulWindowManager::FullScreenAsks() { return 0; }
int ForgetfulWindowManager::FullScreenDropped() { return 0; }
bool ForgetfulWindowManager::AnyWindowFullScreen() { return false; }

#endif

}  // namespace orrivel::test
