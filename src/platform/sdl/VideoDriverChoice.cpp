/*
 * Decides whether SDL's started video driver shows windows: x11 always, wayland only when a
 * Wayland display is named, and any other driver only when the asked list names it, with names
 * compared without regard to case.
 */
#include "platform/sdl/VideoDriverChoice.h"

#include <strings.h>

#include <string_view>

namespace orrivel::platform::sdl {
namespace {

// SDL compares driver names without regard to case.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Items are split on commas and not trimmed, so "x11, wayland" gives " wayland", which matches no
// driver.
bool ListNames(std::string_view list, std::string_view driver) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (SameName(list.substr(0, comma), driver)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

bool DriverShowsWindows(const char* driver, const char* askedDrivers, const char* waylandDisplay) {
  if (driver == nullptr || *driver == '\0') return false;
  if (SameName(driver, "x11")) return true;
  if (SameName(driver, "wayland") && waylandDisplay != nullptr && *waylandDisplay != '\0') return true;
  return askedDrivers != nullptr && ListNames(askedDrivers, driver);
}

}  // namespace orrivel::platform::sdl
