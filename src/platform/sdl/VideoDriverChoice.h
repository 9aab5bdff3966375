#pragma once

// Which of SDL's video drivers a run in a window may take. SDL starts the
// first driver of its list that comes up, and when no window system
// answers (an X server that has just gone, a desktop not yet there) one
// of its drivers that need none comes up instead: "offscreen" draws into
// memory, "dummy" and "evdev" draw nothing, "kmsdrm" takes over a screen
// no desktop holds. The game would then run on unseen, with nothing to
// tell it or the player that its window is nowhere.

namespace orrivel::platform::sdl {

// Whether SDL's video, started on `driver` (SDL's own name of it), shows
// the program's windows to the player: X, or Wayland where the desktop is
// one (`waylandDisplay`, the environment's WAYLAND_DISPLAY, names it).
// Any other driver only when `askedDrivers` (the environment's
// SDL_VIDEODRIVER: one name or a list with commas) names it: whoever set
// that chose it knowingly, and no player does. Null or empty arguments
// name nothing.
bool DriverShowsWindows(const char* driver, const char* askedDrivers, const char* waylandDisplay);

}  // namespace orrivel::platform::sdl
