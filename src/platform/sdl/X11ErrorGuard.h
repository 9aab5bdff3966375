#pragma once

// X errors that must not end the program. The X library reports a failed
// request some time after it was made, and by default ends the process on
// any. A request about a window the program has destroyed since it was
// made (a wake, a hint or a focus request on its way while a box closes)
// can fail that way through no fault of the game: such an error is written
// to the error output and passed over. Every other X error goes on to the
// handler that was in place before (SDL's, whose own goes on to the X
// library's: the message and the end of the process).
//
// Any X client may destroy any window, so a window can go through no
// fault of the game in two more ways, and errors about it are passed over
// too: one of the program's windows destroyed by another program (closed
// by force), which is noted lost for its owner to end it in order as it
// ends a window it destroyed itself; and another program's window (one
// that asked for the clipboard, the source of a drag) gone before the
// game's answer reached it. From a window's loss until the program ends
// it, the GL library's own error about a context it can no longer make
// current (it names no window), and about a graphics context it made on
// the window, are passed over as well; at any other time they still end
// the program.

#include <cstdint>

struct SDL_Window;
union SDL_Event;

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

// Notes the X window of an SDL window the program has made and holds, once
// SDL has made it for good (SDL makes a window anew when a renderer wants
// other flags): while held, an error about it or the server's word of its
// destruction means another program destroyed it. Nothing for a window
// not on X.
void NoteX11WindowMade(SDL_Window* window);

// After a call in which SDL may have made the window's X window anew (a
// renderer that wants other flags): given the X window before it, the new
// one is held in its place, lost if the old one was. Nothing when it is
// the same or not on X.
void NoteX11WindowMadeAnew(SDL_Window* window, unsigned long before);

// Looks at an event SDL read from the X server: the destruction of a
// window the program holds marks it lost. Every event SDL hands over goes
// through here (PollSdlEvent), whichever loop takes it.
void NoteX11WindowLosses(const SDL_Event& event);

// How many of the program's windows were lost to another program so far:
// a change says one more is to be looked for.
uint64_t X11WindowsLost();

// Whether that SDL window's X window was destroyed by another program.
bool X11WindowLost(SDL_Window* window);

}  // namespace orrivel::platform::sdl
