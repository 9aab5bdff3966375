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

// Watches every X connection of the program from before SDL opens its
// own (SDL's video not started yet): a connection that breaks before it is
// kept (below), at start-up, writes what the program's last action for a
// lost display writes, says so in one line and ends the process. Nothing
// where no X server is named.
void WatchForLostDisplays();

// Keeps the connection of SDL's windows (and the program's others) running
// when it breaks; any thread, any number of times. Nothing where SDL's
// windows are not on X.
void WatchForLostDisplay(_XDisplay* display);

// True once an X connection of the program broke.
bool DisplayLost();
// The same, and true as well when the server has hung up on a kept
// connection that the X library has not read from since (noting the loss
// then): asked before the GL driver's calls, which would meet the broken
// connection unwarned and go on with what its failed requests left.
bool DisplayLostNow();

// While one lives on a thread, that thread is in the GL driver's calls
// (through SDL's renderer or a window's surface). The driver goes on
// after a failed request with whatever its memory held (a window's size)
// and draws past the end of its images: a connection that breaks under it
// cannot be kept, and the process ends there as on a connection that
// cannot (the last action's writes, then the end).
class GlDriverCalls {
 public:
  GlDriverCalls();
  ~GlDriverCalls();
  GlDriverCalls(const GlDriverCalls&) = delete;
  GlDriverCalls& operator=(const GlDriverCalls&) = delete;
};

}  // namespace orrivel::platform::sdl
