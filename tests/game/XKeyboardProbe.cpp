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
  // The grab is asked for a window that is never shown. The server
  // answers that another client holds the keyboard before it looks at the
  // window, and refuses a window that cannot be seen: the answer tells
  // whether the keyboard is held, and no grab is ever taken that a program
  // asking for the keyboard at the same moment would be refused by.
  const Window unseen = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  const int result = XGrabKeyboard(x, unseen, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (result == GrabSuccess) XUngrabKeyboard(x, CurrentTime);
  XCloseDisplay(x);
  if (result == GrabNotViewable || result == GrabSuccess) return true;
  if (result == AlreadyGrabbed || result == GrabFrozen) return false;
  return std::nullopt;
}

XKeyboardHolder::~XKeyboardHolder() { LetGo(); }

bool XKeyboardHolder::Hold(const std::string& display) {
  LetGo();
  if (display.empty()) return false;
  connection_ = XOpenDisplay(display.c_str());
  if (connection_ == nullptr) return false;
  if (XGrabKeyboard(connection_, DefaultRootWindow(connection_), False, GrabModeAsync, GrabModeAsync,
                    CurrentTime) == GrabSuccess) {
    return true;
  }
  LetGo();
  return false;
}

void XKeyboardHolder::LetGo() {
  if (connection_ == nullptr) return;
  // Closing the connection ends its grab; the sync makes sure the server
  // has done so before the caller goes on.
  XUngrabKeyboard(connection_, CurrentTime);
  XSync(connection_, False);
  XCloseDisplay(connection_);
  connection_ = nullptr;
}

#else

std::optional<bool> KeyboardFreeForAnotherClient(const std::string&) { return std::nullopt; }

XKeyboardHolder::~XKeyboardHolder() = default;
bool XKeyboardHolder::Hold(const std::string&) { return false; }
void XKeyboardHolder::LetGo() {}

#endif

}  // namespace orrivel::test
