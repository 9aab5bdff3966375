#pragma once

// The X library as SDL loaded it. The program does not link the X library
// (a headless run never loads it): the few X calls SDL has no word for find
// their functions in SDL's copy, and none is made where SDL loaded none.

struct SDL_Window;
struct _XDisplay;

namespace orrivel::platform::sdl {

// The X connection and window behind an SDL window.
struct X11Window {
  _XDisplay* display = nullptr;
  unsigned long window = 0;
};

// False when the window is not on X.
bool X11WindowOf(SDL_Window* window, X11Window& out);

// The function of that name in the X library SDL loaded; null when SDL
// loaded none or the library has no such function.
void* FindX11Function(const char* name);

// The same, as a pointer of the function's own type (`decltype(&::XFree)`).
template <typename Function>
bool FindX11Function(const char* name, Function& out) {
  out = reinterpret_cast<Function>(FindX11Function(name));
  return out != nullptr;
}

}  // namespace orrivel::platform::sdl
