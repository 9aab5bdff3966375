#pragma once

// The modifiers an X key event carries: those held on the server when that
// key went down or up. SDL's own modifier state is the keyboard as SDL
// last reconciled it, and a focus change read between two queued keys
// reconciles it with the server as it is when the change is read, not as
// it was when the keys were pressed: a held Alt can be lost that way.
//
// Once asked, SDL hands each X event in a window-system event of its own,
// pushed just before the key event it makes of it.

#include <optional>

union SDL_Event;

namespace orrivel::platform::sdl {

struct X11KeyEventState {
  bool press = false;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Asks SDL for the window-system events (window thread).
void AskForWindowSystemEvents();

// The state of the X key event a window-system event carries; nothing for
// any other event.
std::optional<X11KeyEventState> X11KeyEventStateOf(const SDL_Event& event);

}  // namespace orrivel::platform::sdl
