#include "platform/sdl/X11Pointer.h"

#include <X11/Xlib.h>

#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {

bool QueryX11Pointer(_XDisplay* display, int& x, int& y) {
  if (display == nullptr) return false;
  decltype(&::XDefaultRootWindow) rootOf = nullptr;
  decltype(&::XQueryPointer) query = nullptr;
  if (!FindX11Function("XDefaultRootWindow", rootOf) || !FindX11Function("XQueryPointer", query)) return false;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  if (!query(display, rootOf(display), &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons)) return false;
  x = rootX;
  y = rootY;
  return true;
}

}  // namespace orrivel::platform::sdl
