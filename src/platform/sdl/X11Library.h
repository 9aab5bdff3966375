#pragma once

// The X library as SDL loaded it. The program does not link the X library
// (a headless run never loads it; a run in a window on X brings it in just
// before SDL does): the few X calls SDL has no word for find
// their functions in SDL's copy, and none is made where SDL loaded none.
//
// Finding a function goes through the dynamic loader, whose lookups take
// its lock and walk every loaded object: a caller resolves the functions it
// needs once (ResolveX11FunctionsOnce) and keeps them for the process,
// never on each call of a frame.

#include <atomic>
#include <mutex>

struct SDL_Window;
struct _XDisplay;
union SDL_Event;
union _XEvent;

namespace orrivel::platform::sdl {

// The X connection and window behind an SDL window.
struct X11Window {
  _XDisplay* display = nullptr;
  unsigned long window = 0;
};

// False when the window is not on X.
bool X11WindowOf(SDL_Window* window, X11Window& out);

// The X event an SDL window-system event carries; null for any other event
// (and off X).
const _XEvent* X11EventOf(const SDL_Event& event);

// Brings the X library in before SDL does (SDL then finds it loaded), for
// what must be in place before SDL's connection opens; false when there is
// none.
bool LoadX11Library();

// The function of that name in the X library SDL loaded; null when SDL
// loaded none or the library has no such function. The library, once
// found, is held open to the end of the process, so the functions found
// in it stay valid even after SDL lets go of its own copy.
void* FindX11Function(const char* name);

// The same, as a pointer of the function's own type (`decltype(&::XFree)`).
template <typename Function>
bool FindX11Function(const char* name, Function& out) {
  out = reinterpret_cast<Function>(FindX11Function(name));
  return out != nullptr;
}

// A set of X functions (a struct of function pointers), resolved once per
// process by `resolve`, which fills it and says whether every one was
// found. Null while it fails: it is tried again on a later call, since the
// X library may not be loaded yet. Any thread may ask; the set is filled
// by one thread alone and never changes once handed out.
template <typename Set>
const Set* ResolveX11FunctionsOnce(bool (*resolve)(Set&)) {
  static std::atomic<bool> ready{false};
  static std::mutex resolving;
  static Set set{};
  if (ready.load(std::memory_order_acquire)) return &set;
  std::lock_guard lock(resolving);
  if (!ready.load(std::memory_order_relaxed)) {
    Set found{};
    if (!resolve(found)) return nullptr;
    set = found;
    ready.store(true, std::memory_order_release);
  }
  return &set;
}

}  // namespace orrivel::platform::sdl
