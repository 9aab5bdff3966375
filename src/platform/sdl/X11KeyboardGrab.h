#pragma once

// The keyboard grab of a window, asked of the X server through SDL's own
// connection. SDL asks once, as a window that wants the keyboard gains
// the focus, and lets the answer stand: a grab refused because another
// client held the keyboard for a moment stays refused until the focus
// goes and comes back. Asking here again, on the same connection and
// window, gives the answer SDL never looks at.

struct SDL_Window;

namespace orrivel::platform::sdl {

enum class X11KeyboardGrab {
  kHeld,     // the window's connection holds the keyboard now
  kRefused,  // another client holds it, or the window cannot be seen
  kNotOnX,   // the window is not on X, or the X library is not there
};

// Grabs the keyboard for the window as SDL's grab does (the keys go to
// the window); a grab the connection already holds for the window is only
// taken again, with no focus change. Window thread only: the connection
// is SDL's.
X11KeyboardGrab GrabX11Keyboard(SDL_Window* window);

}  // namespace orrivel::platform::sdl
