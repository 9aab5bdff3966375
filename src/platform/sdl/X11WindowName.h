#pragma once

// The legacy X name of a window (WM_NAME), which window managers, task
// bars and tools that predate _NET_WM_NAME read (`xdotool search --name`
// among them), and the window's class as the program registered it, which
// another copy of the program finds it by.

#include <string>

struct SDL_Window;

namespace orrivel::platform::sdl {

// The X property that holds a window's class (UTF-8). WM_CLASS is not it:
// it names the program for the window manager, the same for every window.
inline constexpr const char* kX11WindowClassProperty = "_ORRIVEL_WINDOW_CLASS";

// Gives the window its class (UTF-8) on X; WriteX11WindowName writes it
// again whenever SDL may have made the window anew. Nothing is written off
// X or without the X library SDL loaded.
void SetX11WindowClass(SDL_Window* window, const std::string& className);

// Writes the window's title (as SDL holds it, UTF-8) into WM_NAME in the
// X standard's own encoding: STRING where Latin-1 holds every character,
// COMPOUND_TEXT otherwise. SDL writes the property as a Latin-1 STRING
// converted through the C library's locale: in the "C" locale this
// program runs in, every character outside ASCII is lost (a Japanese title
// becomes a few stray bytes), and under any other locale it would still
// label the bytes wrong. Nothing is done off X or without the X library
// SDL loaded. Called again whenever SDL may have made the window anew; the
// class given by SetX11WindowClass is written with it.
void WriteX11WindowName(SDL_Window* window);

}  // namespace orrivel::platform::sdl
