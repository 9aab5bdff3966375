#pragma once

// X errors that must not end the program. The X library reports a failed
// request some time after it was made, and by default ends the process on
// any. A request about a window the program has destroyed since it was
// made (a wake, a hint or a focus request on its way while a box closes)
// can fail that way through no fault of the game: such an error is written
// to the error output and passed over. Every other X error goes on to the
// handler that was in place before (SDL's, whose own goes on to the X
// library's: the message and the end of the process).

struct SDL_Window;

namespace orrivel::platform::sdl {

// Puts the program's handler in front of the one in place, unless it is
// there already; the one it replaces gets every error not passed over.
// Made on the window thread once SDL has its X connection (SDL puts its own
// handlers in place when it opens the connection, and for a moment around
// some of its requests, each time handing back to the one before). False
// where SDL loaded no X library.
bool GuardX11Errors();

// Notes the X window of an SDL window the program is about to destroy: an
// error about it from then on is passed over. Nothing for a window not on
// X.
void NoteX11WindowGone(SDL_Window* window);
void NoteX11WindowGone(unsigned long xWindow);

// Whether an error about that X window would be passed over (tests).
bool X11WindowNotedGone(unsigned long xWindow);

}  // namespace orrivel::platform::sdl
