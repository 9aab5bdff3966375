#pragma once

// Where the X server has the pointer. SDL's own copy of the place follows
// only the pointer device's motion: a pointer the window manager, a remote
// control or a tool warped elsewhere is seen where it was, and controls
// under its true place neither light up nor take a press.

#include <chrono>
#include <mutex>

struct _XDisplay;

namespace orrivel::platform::sdl {

// The pointer's place on the desktop (the root window's coordinates, the
// ones SDL's global place uses) as the server of this connection knows it.
// False without a connection, without the X library SDL loaded, or when
// the pointer is on another screen of the server. Each call is a round
// trip to the server.
bool QueryX11Pointer(_XDisplay* display, int& x, int& y);

// The pointer's place, asked of the server only when it may have changed.
// A pointer moves, warped or not, with an event to the window it is over
// or leaves (motion, enter, leave), which SDL reports; the owner notes
// those, and the program's own warps. A window that only waits on a page
// then makes no round trip a frame for a place that did not change. As a
// safety net for a move no window of the program heard of (the pointer
// warped from one place outside the window to another), the place is
// asked again when it is older than a moment.
class X11PointerWatch {
 public:
  // The pointer may have moved since the last place was asked for.
  void NoteMayHaveMoved();
  // The place as QueryX11Pointer gives it, from the last answer while it
  // still holds.
  bool Place(_XDisplay* display, int& x, int& y);

 private:
  static constexpr std::chrono::milliseconds kLongestTrust{500};

  _XDisplay* OwnConnection(_XDisplay* display);

  std::mutex mutex_;
  _XDisplay* askedOf_ = nullptr;
  bool known_ = false;
  bool stale_ = true;
  int x_ = 0, y_ = 0;
  std::chrono::steady_clock::time_point askedAt_{};
  // The connection the place is asked on (left open for the run: closing
  // one whose server went away would wait on it), and the windows'
  // connection it was opened for.
  _XDisplay* own_ = nullptr;
  _XDisplay* server_ = nullptr;
};

}  // namespace orrivel::platform::sdl
