#include "XWindowChurn.h"

#include <chrono>

#if defined(ORRIVEL_TEST_X11)
#include <X11/Xlib.h>
#endif

namespace orrivel::test {

#if defined(ORRIVEL_TEST_X11)

// One connection per thread: the library is not asked to lock for threads.
struct XWindowChurn::Connections {
  ::Display* staying = nullptr;
  ::Display* churning = nullptr;
  ~Connections() {
    if (churning != nullptr) XCloseDisplay(churning);
    if (staying != nullptr) XCloseDisplay(staying);
  }
};

XWindowChurn::XWindowChurn(const std::string& display, const std::string& stayingName)
    : connections_(std::make_unique<Connections>()) {
  // An empty name would make the library open $DISPLAY: not the test's own.
  if (display.empty()) return;
  connections_->staying = XOpenDisplay(display.c_str());
  connections_->churning = XOpenDisplay(display.c_str());
  if (connections_->staying == nullptr || connections_->churning == nullptr) return;
  ::Display* staying = connections_->staying;
  const Window shown = XCreateSimpleWindow(staying, DefaultRootWindow(staying), 10, 10, 64, 48, 0, 0, 0);
  XStoreName(staying, shown, stayingName.c_str());
  XMapWindow(staying, shown);
  XSync(staying, False);
  running_ = true;
  churn_ = std::thread([this] {
    ::Display* churning = connections_->churning;
    const Window root = DefaultRootWindow(churning);
    // Windows that live about a millisecond: a search lists some of them
    // and asks after them once they are gone.
    while (!stop_.load()) {
      Window windows[64];
      for (Window& window : windows) {
        window = XCreateSimpleWindow(churning, root, 0, 0, 8, 8, 0, 0, 0);
        XStoreName(churning, window, "CHURN");
        XMapWindow(churning, window);
      }
      XSync(churning, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      for (Window window : windows) XDestroyWindow(churning, window);
      XSync(churning, False);
      churned_ += 64;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

XWindowChurn::~XWindowChurn() {
  stop_ = true;
  if (churn_.joinable()) churn_.join();
}

#else

struct XWindowChurn::Connections {};

XWindowChurn::XWindowChurn(const std::string&, const std::string&) {}
XWindowChurn::~XWindowChurn() = default;

#endif

}  // namespace orrivel::test
