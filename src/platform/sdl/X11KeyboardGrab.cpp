/*
 * Grabs the keyboard for an SDL window by calling XGrabKeyboard on SDL's own X connection, after
 * looking it up once in SDL's X library, and maps the server's reply to held, refused or not on X.
 */
#include "platform/sdl/X11KeyboardGrab.h"

#include <X11/Xlib.h>

#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {
namespace {

struct GrabFunctions {
  decltype(&::XGrabKeyboard) grab = nullptr;
};

bool FindGrabFunctions(GrabFunctions& x) { return FindX11Function("XGrabKeyboard", x.grab); }

}  // namespace

X11KeyboardGrab GrabX11Keyboard(SDL_Window* window) {
  X11Window x11;
  if (!X11WindowOf(window, x11)) return X11KeyboardGrab::kNotOnX;
  const GrabFunctions* functions = ResolveX11FunctionsOnce(&FindGrabFunctions);
  // Null while the lookup fails; the lookup is tried again on the next call.
  if (functions == nullptr) return X11KeyboardGrab::kNotOnX;
  // The answer comes back with the request: no flush or sync is needed.
  const int answer = functions->grab(x11.display, x11.window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  // Any reply other than GrabSuccess, such as AlreadyGrabbed or GrabNotViewable, counts as
  // refused.
  return answer == GrabSuccess ? X11KeyboardGrab::kHeld : X11KeyboardGrab::kRefused;
}

}  // namespace orrivel::platform::sdl
