#pragma once

// Where the X server has the pointer. SDL's own copy of the place follows
// only the pointer device's motion: a pointer the window manager, a remote
// control or a tool warped elsewhere is seen where it was, and controls
// under its true place neither light up nor take a press.

struct _XDisplay;

namespace orrivel::platform::sdl {

// The pointer's place on the desktop (the root window's coordinates, the
// ones SDL's global place uses) as the server of this connection knows it.
// False without a connection, without the X library SDL loaded, or when
// the pointer is on another screen of the server.
bool QueryX11Pointer(_XDisplay* display, int& x, int& y);

}  // namespace orrivel::platform::sdl
