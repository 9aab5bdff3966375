#pragma once

// Whether the window manager took a window's full screen, and asking it
// again when it did not.
//
// SDL asks for full screen once: by the window's state before its first
// map, or by a message to the manager once it is mapped. A manager busy
// with the map can lose that one request (the state read before it
// reached the server, the message taken while the window was still being
// managed), and the window then stays on the desktop in its frame with
// nothing to tell anyone. Nothing is done off X or without a manager that
// follows the desktop conventions.

struct SDL_Window;

namespace orrivel::platform::sdl {

enum class X11FullScreenLook {
  Taken,      // the manager has the window full screen
  NotTaken,   // mapped, under a manager, and not full screen
  Unmapped,   // not mapped yet: its show asks for full screen itself
  NotAsked,   // off X, no X library, or no manager to ask
};

X11FullScreenLook LookAtX11FullScreen(SDL_Window* window);

// Asks the manager once more to add full screen to the window's state.
void AskX11FullScreen(SDL_Window* window);

}  // namespace orrivel::platform::sdl
