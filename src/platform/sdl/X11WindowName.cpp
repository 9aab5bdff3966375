#include "platform/sdl/X11WindowName.h"

// The table first: the X headers' macros (DisableScreenSaver and others)
// would otherwise rewrite the names of its entries.
#include "platform/sdl/SdlApi.h"

#include <X11/Xutil.h>

#include <mutex>
#include <set>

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

// The functions that write the class property.
struct XClassFunctions {
  decltype(&::XInternAtom) internAtom = nullptr;
  decltype(&::XChangeProperty) changeProperty = nullptr;
  decltype(&::XFlush) flush = nullptr;
};

bool FindXClassFunctions(XClassFunctions& x) {
  return FindX11Function("XInternAtom", x.internAtom) && FindX11Function("XChangeProperty", x.changeProperty) &&
         FindX11Function("XFlush", x.flush);
}

// The window's class as SDL keeps it with the window, so that it outlives
// a remade X window.
constexpr const char* kClassData = "orrivel-class";

// Class names kept for the process: a window's data points into this set,
// whose entries never move or go. A program registers few classes.
const char* KeptClassName(const std::string& className) {
  static std::mutex guard;
  static std::set<std::string> kept;
  std::lock_guard lock(guard);
  return kept.insert(className).first->c_str();
}

void WriteX11WindowClass(SDL_Window* window) {
  const auto* className = static_cast<const char*>(Api().GetWindowData(window, kClassData));
  if (className == nullptr) return;
  X11Window x11;
  if (!X11WindowOf(window, x11)) return;
  const XClassFunctions* functions = ResolveX11FunctionsOnce(&FindXClassFunctions);
  if (functions == nullptr) return;
  const XClassFunctions& x = *functions;
  const Atom property = x.internAtom(x11.display, kX11WindowClassProperty, False);
  const Atom utf8 = x.internAtom(x11.display, "UTF8_STRING", False);
  x.changeProperty(x11.display, x11.window, property, utf8, 8, PropModeReplace,
                   reinterpret_cast<const unsigned char*>(className), int(std::char_traits<char>::length(className)));
  x.flush(x11.display);
}

}  // namespace

void SetX11WindowClass(SDL_Window* window, const std::string& className) {
  if (window == nullptr) return;
  Api().SetWindowData(window, kClassData, const_cast<char*>(KeptClassName(className)));
  WriteX11WindowClass(window);
}

void WriteX11WindowName(SDL_Window* window) {
  X11Window x11;
  if (!X11WindowOf(window, x11)) return;
  WriteX11WindowClass(window);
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
