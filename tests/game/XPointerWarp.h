#pragma once
// Moves the pointer of a virtual X display as a window manager or a remote
// control does: a warp by another X client, with no motion of the pointer
// device itself.
#include <string>

namespace orrivel::test {

// Puts the pointer at (x, y) of the display's screen; false when the
// display cannot be reached (or none is named) or the X library is not
// built in.
bool WarpPointer(const std::string& display, int x, int y);

}  // namespace orrivel::test
