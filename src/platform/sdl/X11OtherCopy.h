#pragma once

// Another running copy of the program on the same X display: its window is
// found by the class and title it was given (X11WindowName.h) and brought
// forward, as a second start does before it ends.

#include <optional>
#include <string>
#include <vector>

namespace orrivel::platform::sdl {

// Finds a top-level window of the display with that class and title
// (UTF-8), shows it normally (out of its minimised state) and makes it the
// active window: through the window manager when one runs, else by mapping
// and raising it and giving it the input focus. False when there is no X
// library loaded, no display or no such window.
bool ActivateX11WindowOfOtherCopy(const std::string& className, const std::string& title);

// The titles (UTF-8) of the display's top-level windows of every program
// that are shown and have no owner, in the window manager's order; nullopt
// when there is no X library loaded or no display.
std::optional<std::vector<std::string>> ListX11WindowTitles();

}  // namespace orrivel::platform::sdl
