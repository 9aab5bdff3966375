#include "platform/OtherCopy.h"

#include <cstring>

#include "platform/TextCodec.h"
#include "platform/sdl/X11OtherCopy.h"

namespace orrivel::platform {

bool ActivateOtherCopysWindow(Backend& backend, const std::string& className, const std::string& text) {
  // Only the SDL back end shows windows on a desktop that other programs
  // share; its windows carry their class and title in UTF-8.
  if (backend.IsHeadless() || std::strcmp(backend.Name(), "sdl") != 0) return false;
  return sdl::ActivateX11WindowOfOtherCopy(Cp932ToUtf8Lossy(className), Cp932ToUtf8Lossy(text));
}

std::optional<std::vector<std::string>> DesktopWindowTitles(Backend& backend) {
  if (backend.IsHeadless() || std::strcmp(backend.Name(), "sdl") != 0) return std::vector<std::string>{};
  return sdl::ListX11WindowTitles();
}

}  // namespace orrivel::platform
