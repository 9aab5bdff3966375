#include "platform/sdl/X11Library.h"

// The table first: the X headers' macros (DisableScreenSaver and others)
// would otherwise rewrite the names of its entries.
#include "platform/sdl/SdlApi.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace orrivel::platform::sdl {

bool X11WindowOf(SDL_Window* window, X11Window& out) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!Api().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  out.display = info.info.x11.display;
  out.window = info.info.x11.window;
  return out.display != nullptr;
}

void* FindX11Function(const char* name) {
  void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  void* function = ::dlsym(library, name);
  // The library stays loaded by SDL; this handle only counts a reference.
  ::dlclose(library);
  return function;
}

}  // namespace orrivel::platform::sdl
