#include "platform/sdl/X11WindowPlace.h"

#include <X11/Xlib.h>

#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {
namespace {

struct PlaceFunctions {
  decltype(&::XDefaultRootWindow) rootOf = nullptr;
  decltype(&::XTranslateCoordinates) translate = nullptr;
  decltype(&::XGetGeometry) geometry = nullptr;
};

bool FindPlaceFunctions(PlaceFunctions& x) {
  return FindX11Function("XDefaultRootWindow", x.rootOf) && FindX11Function("XTranslateCoordinates", x.translate) &&
         FindX11Function("XGetGeometry", x.geometry);
}

}  // namespace

bool QueryX11ClientAreaPlace(SDL_Window* window, int& x, int& y) {
  X11Window x11;
  if (!X11WindowOf(window, x11)) return false;
  const PlaceFunctions* functions = ResolveX11FunctionsOnce(&FindPlaceFunctions);
  if (functions == nullptr) return false;
  Window child = 0;
  int rootX = 0, rootY = 0;
  // The window's own corner carried over to the root window: where it is
  // on the screen, whatever frames hold it.
  if (!functions->translate(x11.display, x11.window, functions->rootOf(x11.display), 0, 0, &rootX, &rootY, &child)) {
    return false;
  }
  x = rootX;
  y = rootY;
  return true;
}

std::optional<X11ManagerPlaceReport> X11ManagerPlaceReportOf(const SDL_Event& event) {
  const XEvent* carried = X11EventOf(event);
  if (carried == nullptr) return std::nullopt;
  const XEvent& x = *carried;
  // The server's own notes place the window within its parent (the
  // manager's frame); only the manager's own give the screen's place.
  if (x.type != ConfigureNotify || !x.xconfigure.send_event) return std::nullopt;
  X11ManagerPlaceReport report;
  report.window = x.xconfigure.window;
  report.x = x.xconfigure.x;
  report.y = x.xconfigure.y;
  report.width = x.xconfigure.width;
  report.height = x.xconfigure.height;
  return report;
}

bool QueryX11ClientAreaSize(SDL_Window* window, int& width, int& height) {
  X11Window x11;
  if (!X11WindowOf(window, x11)) return false;
  const PlaceFunctions* functions = ResolveX11FunctionsOnce(&FindPlaceFunctions);
  if (functions == nullptr) return false;
  Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  if (!functions->geometry(x11.display, x11.window, &root, &x, &y, &w, &h, &border, &depth)) return false;
  width = int(w);
  height = int(h);
  return true;
}

}  // namespace orrivel::platform::sdl
