#include "platform/sdl/X11KeyEventState.h"

// The table first: the X headers' macros would otherwise rewrite the names
// of its entries.
#include "platform/sdl/SdlApi.h"

#include <SDL_syswm.h>

#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {

void AskForWindowSystemEvents() { Api().EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

std::optional<X11KeyEventState> X11KeyEventStateOf(const SDL_Event& event) {
  const XEvent* carried = X11EventOf(event);
  if (carried == nullptr) return std::nullopt;
  const XEvent& x = *carried;
  if (x.type != KeyPress && x.type != KeyRelease) return std::nullopt;
  X11KeyEventState state;
  state.press = x.type == KeyPress;
  state.shift = (x.xkey.state & ShiftMask) != 0;
  state.ctrl = (x.xkey.state & ControlMask) != 0;
  state.alt = (x.xkey.state & Mod1Mask) != 0;
  return state;
}

}  // namespace orrivel::platform::sdl
