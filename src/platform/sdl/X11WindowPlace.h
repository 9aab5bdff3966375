#pragma once

// Where the X server has a window now, asked of the server itself.

struct SDL_Window;

namespace orrivel::platform::sdl {

// The place of the window's client area on the screen, as the X server
// has it at this moment; false off X or without the X library SDL loaded.
// SDL's own idea of the place lags behind the server while a window
// manager moves the window, and can be wrong for good: it adds a place
// the window held earlier within its frame to where the frame stands now.
bool QueryX11ClientAreaPlace(SDL_Window* window, int& x, int& y);

// The size of the window's client area as the X server has it at this
// moment (a window manager may be stretching it); false as above.
bool QueryX11ClientAreaSize(SDL_Window* window, int& width, int& height);

}  // namespace orrivel::platform::sdl
