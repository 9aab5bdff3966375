#include "platform/sdl/X11KeyEventState.h"

// The table first: the X headers' macros would otherwise rewrite the names
// of its entries.
#include "platform/sdl/SdlApi.h"

#include <SDL_syswm.h>

namespace orrivel::platform::sdl {

void AskForWindowSystemEvents() { Api().EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

std::optional<X11KeyEventState> X11KeyEventStateOf(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT) return std::nullopt;
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return std::nullopt;
  const XEvent& x = message->msg.x11.event;
  if (x.type != KeyPress && x.type != KeyRelease) return std::nullopt;
  X11KeyEventState state;
  state.press = x.type == KeyPress;
  state.shift = (x.xkey.state & ShiftMask) != 0;
  state.ctrl = (x.xkey.state & ControlMask) != 0;
  state.alt = (x.xkey.state & Mod1Mask) != 0;
  return state;
}

}  // namespace orrivel::platform::sdl
