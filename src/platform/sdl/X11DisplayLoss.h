#pragma once
// The X connection breaking under a running program (the X server ended).
// The X library's own answer is to end the process at once, without the
// exit-time writes. The connection SDL's windows share is kept instead:
// once broken, its calls do nothing and the run ends the orderly way, as
// on a stop signal. On any other connection of SDL's (which cannot be
// kept), the program's last action for a lost display writes what it can
// before the process ends.

struct _XDisplay;

namespace orrivel::platform::sdl {

// Watches the connection of SDL's windows; any thread, any number of
// times. Nothing where SDL's windows are not on X.
void WatchForLostDisplay(_XDisplay* display);

// True once an X connection of the program broke.
bool DisplayLost();

}  // namespace orrivel::platform::sdl
