#pragma once

// What the window manager is told about a window beyond what SDL tells it:
// whether its frame offers the maximise button, where a new window stands,
// and that a message box is a modal dialog of the window it belongs to
// which takes the focus as it appears. Nothing is done off X or without
// the X library SDL loaded.

struct SDL_Window;

namespace orrivel::platform::sdl {

// Offers or withdraws the window manager's maximise (its button and its
// action) through the window's Motif hints. Moving, minimising and closing
// stay offered; resize handles never are (the game's window keeps its
// size: a maximise only asks for full screen).
void SetX11MaximizeOffered(SDL_Window* window, bool offered);

// The window manager takes the place the window asks for as its client
// area's (static gravity), not as its frame's corner (X's default): the
// place a window reports, and the game keeps for the next start, is its
// client area's, so it comes back there with the frame around it. The
// size hints SDL keeps there stay as they are.
void SetX11PlacedByClientArea(SDL_Window* window);

// Before a message box is first shown: a dialog of its owner (a modal one
// when it has an owner), so the window manager keeps it above the owner
// and sends the owner's focus to it while it is open.
void MarkX11Dialog(SDL_Window* window, bool modal);

// After the box is shown: asks the window manager to make it the active
// window (as a task bar asks: the player's own action opened it); without
// a window manager the box takes the input focus itself.
void ActivateX11Window(SDL_Window* window);

// Whether a window manager that follows the desktop conventions runs on the
// window's screen; false off X.
bool X11DesktopManagerRuns(SDL_Window* window);

}  // namespace orrivel::platform::sdl
