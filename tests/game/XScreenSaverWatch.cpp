/*
 * Opens its own connection to the named display and keeps it only when the server has the
 * screen-saver extension; with no connection, every method does nothing or answers false.
 * SetTimeout and Reset change the server's saver settings and then sync, so an On right after sees
 * what they did. On asks the extension for the saver's state on the default root.
 */
#include "XScreenSaverWatch.h"

#if defined(ORRIVEL_TEST_XSS)
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace orrivel::test {

#if defined(ORRIVEL_TEST_XSS)

namespace {
::Display* AsDisplay(void* connection) { return static_cast<::Display*>(connection); }
}  // namespace

XScreenSaverWatch::XScreenSaverWatch(const std::string& display) {
  // An empty name would make the library open $DISPLAY: not the test's own.
  if (display.empty()) return;
  ::Display* x = XOpenDisplay(display.c_str());
  int eventBase = 0, errorBase = 0;
  if (x != nullptr && !XScreenSaverQueryExtension(x, &eventBase, &errorBase)) {
    XCloseDisplay(x);
    x = nullptr;
  }
  connection_ = x;
}

XScreenSaverWatch::~XScreenSaverWatch() {
  if (connection_ != nullptr) XCloseDisplay(AsDisplay(connection_));
}

void XScreenSaverWatch::SetTimeout(int seconds) {
  ::Display* x = AsDisplay(connection_);
  if (x == nullptr) return;
  // A zero interval keeps the saver from cycling, and blanking is preferred over a pattern.
  XSetScreenSaver(x, seconds, 0, PreferBlanking, AllowExposures);
  XSync(x, False);
}

void XScreenSaverWatch::Reset() {
  ::Display* x = AsDisplay(connection_);
  if (x == nullptr) return;
  XResetScreenSaver(x);
  XSync(x, False);
}

bool XScreenSaverWatch::On() {
  ::Display* x = AsDisplay(connection_);
  if (x == nullptr) return false;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (info == nullptr) return false;
  // A failed query counts as off, and so does any state but on.
  const bool on = XScreenSaverQueryInfo(x, DefaultRootWindow(x), info) != 0 && info->state == ScreenSaverOn;
  XFree(info);
  return on;
}

#else

XScreenSaverWatch::XScreenSaverWatch(const std::string&) {}
XScreenSaverWatch::~XScreenSaverWatch() = default;
void XScreenSaverWatch::SetTimeout(int) {}
void XScreenSaverWatch::Reset() {}
bool XScreenSaverWatch::On() { return false; }

#endif

}  // namespace orrivel::test
