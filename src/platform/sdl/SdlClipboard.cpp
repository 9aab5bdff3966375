/*
 * Clipboard text moves between the engine's CP932 strings and SDL's UTF-8 clipboard; each call
 * first needs SDL loaded, its video system running and the display not lost, and otherwise reports
 * failure or no text.
 */
#include "platform/sdl/SdlClipboard.h"

#include "platform/sdl/SdlApi.h"

#include "platform/TextCodec.h"
#include "platform/sdl/X11DisplayLoss.h"

namespace orrivel::platform {

// The clipboard lives on the X server: none once it is gone.
bool SdlClipboard::SetText(std::string_view cp932) {
  if (!sdl::Load() || sdl::Api().WasInit(SDL_INIT_VIDEO) == 0 || sdl::DisplayLostNow()) return false;
  const std::string utf8 = Cp932ToUtf8Lossy(cp932);
  return sdl::Api().SetClipboardText(utf8.c_str()) == 0;
}

std::optional<std::string> SdlClipboard::GetText() {
  if (!sdl::Load() || sdl::Api().WasInit(SDL_INIT_VIDEO) == 0 || sdl::DisplayLostNow() ||
      sdl::Api().HasClipboardText() != SDL_TRUE)
    return std::nullopt;
  char* utf8 = sdl::Api().GetClipboardText();
  if (utf8 == nullptr) return std::nullopt;
  std::string text = Utf8ToCp932Lossy(utf8);
  // The SDL buffer is released with SDL's own free, once the converted copy no longer needs it.
  sdl::Api().free(utf8);
  return text;
}

}  // namespace orrivel::platform
