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

// The connection is about to be closed (SDL's video ends): it is no longer
// looked at.
void StopKeeping(_XDisplay* display);

// True once an X connection of the program broke.
bool DisplayLost();
// The same, and true as well when the server has hung up on a kept
// connection that the X library has not read from since (noting the loss
// then): asked before the GL driver's calls, which would meet the broken
// connection unwarned and go on with what its failed requests left.
bool DisplayLostNow();

// While one lives on a thread, that thread is in calls that cannot be
// returned to once the connection breaks under them: the GL driver's
// (through SDL's renderer or a window's surface), which go on after a
// failed request with whatever their memory held (a window's size) and
// draw past the end of their images, and SDL's event pump, which goes on
// handling the events it read with the failed answers of its requests. A
// loss met there ends the process there as on a connection that cannot be
// kept (the last action's writes, then the end), as does a fault there
// once the server is seen gone.
class DisplayBoundCalls {
 public:
  DisplayBoundCalls();
  ~DisplayBoundCalls();
  DisplayBoundCalls(const DisplayBoundCalls&) = delete;
  DisplayBoundCalls& operator=(const DisplayBoundCalls&) = delete;
};

}  // namespace orrivel::platform::sdl
