#include "XKeyboardProbe.h"

#if defined(ORRIVEL_TEST_X11)
#include <X11/Xlib.h>
#endif

namespace orrivel::test {

#if defined(ORRIVEL_TEST_X11)

std::optional<bool> KeyboardFreeForAnotherClient(const std::string& display) {
  // An empty name would make the library open $DISPLAY: not the test's own.
  if (display.empty()) return std::nullopt;
  ::Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return std::nullopt;
  const int result =
      XGrabKeyboard(x, DefaultRootWindow(x), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (result == GrabSuccess) XUngrabKeyboard(x, CurrentTime);
  XCloseDisplay(x);
  if (result == GrabSuccess) return true;
  if (result == AlreadyGrabbed || result == GrabFrozen) return false;
  return std::nullopt;
}

#else

std::optional<bool> KeyboardFreeForAnotherClient(const std::string&) { return std::nullopt; }

#endif

}  // namespace orrivel::test
