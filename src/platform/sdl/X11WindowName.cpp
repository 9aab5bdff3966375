#include "platform/sdl/X11WindowName.h"

// The table first: the X headers' macros (DisableScreenSaver and others)
// would otherwise rewrite the names of its entries.
#include "platform/sdl/SdlApi.h"

#include <X11/Xutil.h>

#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {
namespace {

// The X library's functions the name needs.
struct XNameFunctions {
  decltype(&::Xutf8TextListToTextProperty) toProperty = nullptr;
  decltype(&::XSetWMName) setName = nullptr;
  decltype(&::XFree) free = nullptr;
  decltype(&::XFlush) flush = nullptr;
};

bool FindXNameFunctions(XNameFunctions& x) {
  return FindX11Function("Xutf8TextListToTextProperty", x.toProperty) && FindX11Function("XSetWMName", x.setName) &&
         FindX11Function("XFree", x.free) && FindX11Function("XFlush", x.flush);
}

}  // namespace

void WriteX11WindowName(SDL_Window* window) {
  X11Window x11;
  if (!X11WindowOf(window, x11)) return;
  const XNameFunctions* functions = ResolveX11FunctionsOnce(&FindXNameFunctions);
  if (functions == nullptr) return;
  const XNameFunctions& x = *functions;
  const char* title = Api().GetWindowTitle(window);
  char* list[] = {const_cast<char*>(title != nullptr ? title : "")};
  XTextProperty name{};
  // Characters no X encoding holds make a positive count (they are left
  // out); only a failure leaves SDL's name in place.
  if (x.toProperty(x11.display, list, 1, XStdICCTextStyle, &name) < Success) return;
  x.setName(x11.display, x11.window, &name);
  x.free(name.value);
  x.flush(x11.display);
}

}  // namespace orrivel::platform::sdl
