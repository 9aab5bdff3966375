#pragma once

// Showing a window on X without waiting for ever for the window manager.
//
// SDL shows a window by asking for it to be mapped and then waiting, with
// no limit, for the server's word that it is. Under a window manager the
// map is only a request the manager answers; one that never answers it
// (one that dropped the request while it was still letting go of a window
// of the same id, or that had not yet finished taking over the screen)
// leaves the program waiting for good. Here the map is asked for and
// waited on for a while only, asked again meanwhile, and SDL is left to
// show the window only once it is mapped, when SDL has nothing to wait for.

#include <chrono>

struct SDL_Window;

namespace orrivel::platform::sdl {

enum class X11MapOutcome {
  Mapped,    // mapped now (or was already)
  NotOnX,    // no X window or no X library: SDL shows it its own way
  NoAnswer,  // the map was asked for, and the window is not mapped yet
};

// Asks for the window to be mapped (and raised) and waits at most `limit`
// for the server to map it, asking again now and then. The server's word
// of the map is taken off the queue as SDL's own show does, so SDL's
// event loop hears of it no differently.
X11MapOutcome MapX11WindowWithin(SDL_Window* window, std::chrono::milliseconds limit);

// Shows the window through SDL once it is mapped; one SDL shows already
// is left to SDL. Unmapped at the end of the wait, the window is left to
// the manager: SDL hears of the map when it comes, as of any map, and
// takes the window as shown then. False when the window is not shown yet.
bool ShowSdlWindowWithoutHanging(SDL_Window* window);

// The same for a restore, which maps a minimized window again: restored
// and shown through SDL once it is mapped.
bool RestoreSdlWindowWithoutHanging(SDL_Window* window);

// Destroys through SDL a window another program destroyed already. SDL
// hides a window it takes as shown before destroying it, and waits, with
// no limit, for the server's word of the unmap, which came (and was read)
// long before: the word is given again first.
void DestroyLostSdlWindow(SDL_Window* window);

}  // namespace orrivel::platform::sdl
