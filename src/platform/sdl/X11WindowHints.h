#pragma once

// What the window manager is told about a window beyond what SDL tells it:
// whether its frame offers the maximise button, where a new window stands,
// and that a message box is a modal dialog of the window it belongs to
// which takes the focus as it appears; and what the manager has done with
// a window. Nothing is done off X or without the X library SDL loaded.

#include <optional>

struct SDL_Window;
union SDL_Event;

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

// Whether the window manager took a window's full screen. SDL asks for full
// screen once: by the window's state before its first map, or by a message
// to the manager once it is mapped. A manager busy with the map can lose
// that one request (the state read before it reached the server, the
// message taken while the window was still being managed), and the window
// then stays on the desktop in its frame with nothing to tell anyone.
enum class X11FullScreenLook {
  Taken,      // the manager has the window full screen
  NotTaken,   // mapped, under a manager, and not full screen
  Unmapped,   // not mapped yet: its show asks for full screen itself
  NotAsked,   // off X, no X library, or no manager that follows the desktop conventions
};
X11FullScreenLook LookAtX11FullScreen(SDL_Window* window);

// Asks the manager once more to add full screen to the window's state.
void AskX11FullScreen(SDL_Window* window);

// Whether the window manager has the window maximised (either way) at this
// moment, as the window's state on the server says; nothing off X.
std::optional<bool> X11ManagerHasMaximized(SDL_Window* window);

// Asks the manager to take back a maximise of either axis. SDL's own
// restore asks only when it saw both axes maximised.
void TakeBackX11Maximize(SDL_Window* window);

// The X window whose manager state a window-system event says changed;
// nothing for any other event.
std::optional<unsigned long> X11ManagerStateChangeOf(const SDL_Event& event);

}  // namespace orrivel::platform::sdl
