#pragma once

// Where the X server has a window now, asked of the server itself, and
// where a window manager said it put a window.

#include <optional>

struct SDL_Window;
union SDL_Event;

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

// A window manager's word that it put a window somewhere (its synthetic
// ConfigureNotify): the client area's place on the screen and its size as
// they were at that moment. SDL folds the moves it makes of these into the
// latest one and works its place out when it is read; a move the player
// made just before a maximise is gone by then, while these keep it.
struct X11ManagerPlaceReport {
  unsigned long window = 0;
  int x = 0, y = 0;
  int width = 0, height = 0;
};

// The report a window-system event carries; nothing for any other event.
std::optional<X11ManagerPlaceReport> X11ManagerPlaceReportOf(const SDL_Event& event);

}  // namespace orrivel::platform::sdl
