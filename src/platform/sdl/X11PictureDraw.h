#pragma once

// A picture drawn straight into an X window, for the displays SDL cannot
// draw on: a screen of 256 colours or fewer has no visual SDL knows a pixel
// format for, so neither a renderer nor the window's surface can be made.
// Each of the picture's colours is shown as the nearest the window's
// colour map holds or can be given.

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace orrivel::platform::sdl {

// Draws the picture (rows top to bottom, 0x00RRGGBB) at the window's
// top-left corner. False off X, without the X library SDL loaded, or on a
// display of more than 8 bits (SDL draws there).
bool DrawX11PictureOnFewColours(SDL_Window* window, const std::vector<uint32_t>& pixels, int32_t width,
                                int32_t height);

}  // namespace orrivel::platform::sdl
