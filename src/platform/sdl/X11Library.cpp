#include "platform/sdl/X11Library.h"

// The table first: the X headers' macros (DisableScreenSaver and others)
// would otherwise rewrite the names of its entries.
#include "platform/sdl/SdlApi.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include "platform/SharedLibrary.h"

namespace orrivel::platform::sdl {
namespace {

constexpr const char* kX11Library = "libX11.so.6";

// The X library SDL loaded, opened by this program once and then kept
// (`flags` add to the loader's flags of the first opening).
void* X11LibraryHandle(int flags = RTLD_NOLOAD) {
  static std::atomic<void*> held{nullptr};
  if (void* library = held.load(std::memory_order_acquire)) return library;
  // Found only when it is loaded already, unless the caller brings it in.
  void* library = OpenSystemLibrary(kX11Library, RTLD_LAZY | flags);
  if (library == nullptr) return nullptr;
  void* expected = nullptr;
  if (!held.compare_exchange_strong(expected, library, std::memory_order_acq_rel)) {
    // Another thread kept its handle first; this one only counted a
    // reference.
    ::dlclose(library);
    return expected;
  }
  return library;
}

}  // namespace

const _XEvent* X11EventOf(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT) return nullptr;
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return nullptr;
  return &message->msg.x11.event;
}

bool X11WindowOf(SDL_Window* window, X11Window& out) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!Api().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  out.display = info.info.x11.display;
  out.window = info.info.x11.window;
  return out.display != nullptr;
}

bool LoadX11Library() { return X11LibraryHandle(0) != nullptr; }

void* FindX11Function(const char* name) {
  void* library = X11LibraryHandle();
  return library != nullptr ? ::dlsym(library, name) : nullptr;
}

}  // namespace orrivel::platform::sdl
