#include "XPointerWarp.h"

#if defined(ORRIVEL_TEST_X11)
#include <X11/Xlib.h>
#endif

namespace orrivel::test {

#if defined(ORRIVEL_TEST_X11)

bool WarpPointer(const std::string& display, int x, int y) {
  // An empty name would make the library open $DISPLAY: not the test's own.
  if (display.empty()) return false;
  ::Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XWarpPointer(connection, None, DefaultRootWindow(connection), 0, 0, 0, 0, x, y);
  // Done once the server has answered a later request.
  XSync(connection, False);
  XCloseDisplay(connection);
  return true;
}

#else

bool WarpPointer(const std::string&, int, int) { return false; }

#endif

}  // namespace orrivel::test
