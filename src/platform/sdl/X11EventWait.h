#pragma once

// The window thread's wait for events, woken by other threads without a
// word to the X server. SDL's own wait is woken by an event that SDL sends
// through the server to the window it noted when the wait began (the
// newest one: a box, while one is open); one sent as that window is being
// destroyed reaches the server after it is gone and fails, and an X error
// ends the program by default. This wait watches SDL's X connection and a
// wake of the process's own, so another thread's wake never goes near the
// server, and SDL never notes a window to wake.

struct SDL_Window;
union SDL_Event;
struct _XDisplay;

namespace orrivel::platform::sdl {

// Waits at most `ms` milliseconds until SDL has events to take, the
// connection has brought events, or another thread wakes the wait. True
// when something may have come, which the caller's next pump takes (the
// caller pumps just before it waits, as PollSdlEvent does). Window thread
// only. Where there is
// no X connection (another video driver) SDL's own wait stands in, which
// the wake does not reach: the caller keeps its waits short there, or
// pushes an event as well.
bool WaitForSdlEvents(_XDisplay* display, int ms);
bool WaitForSdlEvents(SDL_Window* window, int ms);

// SDL's next event, after pumping what the connection holds; false when
// there is none. Bound to the display (X11DisplayLoss.h): SDL's pump goes
// on with the events it read after a request of theirs failed.
bool PollSdlEvent(SDL_Event* event);

// Wakes the window thread's wait, or its next one. Any thread.
void WakeSdlEventWait();

}  // namespace orrivel::platform::sdl
