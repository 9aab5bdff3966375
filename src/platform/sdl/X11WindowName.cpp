#include "platform/sdl/X11WindowName.h"

// The table first: the X headers' macros (DisableScreenSaver and others)
// would otherwise rewrite the names of its entries.
#include "platform/sdl/SdlApi.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace orrivel::platform::sdl {
namespace {

// The X library's functions the name needs, found in the copy SDL loaded
// (the program does not link the X library: a headless run never loads it).
struct XNameFunctions {
  decltype(&::Xutf8TextListToTextProperty) toProperty = nullptr;
  decltype(&::XSetWMName) setName = nullptr;
  decltype(&::XFree) free = nullptr;
  decltype(&::XFlush) flush = nullptr;
};

bool FindXNameFunctions(XNameFunctions& x) {
  void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return false;
  x.toProperty = reinterpret_cast<decltype(x.toProperty)>(::dlsym(library, "Xutf8TextListToTextProperty"));
  x.setName = reinterpret_cast<decltype(x.setName)>(::dlsym(library, "XSetWMName"));
  x.free = reinterpret_cast<decltype(x.free)>(::dlsym(library, "XFree"));
  x.flush = reinterpret_cast<decltype(x.flush)>(::dlsym(library, "XFlush"));
  // The library stays loaded by SDL; this handle only counts a reference.
  ::dlclose(library);
  return x.toProperty != nullptr && x.setName != nullptr && x.free != nullptr && x.flush != nullptr;
}

}  // namespace

void WriteX11WindowName(SDL_Window* window) {
  if (window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!Api().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XNameFunctions x;
  if (!FindXNameFunctions(x)) return;
  const char* title = Api().GetWindowTitle(window);
  char* list[] = {const_cast<char*>(title != nullptr ? title : "")};
  XTextProperty name{};
  // Characters no X encoding holds make a positive count (they are left
  // out); only a failure leaves SDL's name in place.
  if (x.toProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &name) < Success) return;
  x.setName(info.info.x11.display, info.info.x11.window, &name);
  x.free(name.value);
  x.flush(info.info.x11.display);
}

}  // namespace orrivel::platform::sdl
