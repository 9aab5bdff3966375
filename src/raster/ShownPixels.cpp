/*
 * Makes a 32-bit copy of a rectangle of an 8- or 32-bit picture in which every pixel is fully
 * opaque or fully clear, for alpha-blended drawing. ShowsOwnAlpha tells callers when the picture's
 * own alpha can be used instead.
 */
#include "raster/ShownPixels.h"

#include <cstring>

#include "raster/Surface.h"

namespace orrivel {

bool ShowsOwnAlpha(Surface* picture) {
  return picture != nullptr && picture->GetBitsPerPixel() == 32 && picture->HasAlpha();
}

std::unique_ptr<Surface> ShownPixels(Surface* picture, const Rect& rect) {
  // The rectangle must be non-empty and lie wholly inside the picture.
  if (picture == nullptr || picture->GetBits() == nullptr || rect.IsEmpty() || rect.left < 0 || rect.top < 0 ||
      rect.right > picture->GetWidth() || rect.bottom > picture->GetHeight())
    return nullptr;
  const uint8_t bits = picture->GetBitsPerPixel();
  if (bits != 8 && bits != 32) return nullptr;
  auto shown = std::make_unique<Surface>();
  if (shown->Create(rect.Width(), rect.Height(), 32, 0) != 0) return nullptr;
  shown->SetHasAlpha(true);
  const uint32_t key = picture->GetColorKey();
  // An 8-bit picture without a palette shows through the grey ramp, as a
  // copy of it would.
  uint32_t grey[256];
  const uint32_t* palette = picture->GetPalette();
  if (bits == 8 && palette == nullptr) {
    // Index i becomes grey i in each colour byte, so 0x80 gives 0x808080.
    for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
    palette = grey;
  }
  for (int32_t y = 0; y < rect.Height(); ++y) {
    const uint8_t* from = picture->GetScanLine(rect.top + y);
    auto* to = reinterpret_cast<uint32_t*>(shown->GetScanLine(y));
    for (int32_t x = 0; x < rect.Width(); ++x) {
      uint32_t value;
      uint32_t colour;
      if (bits == 8) {
        value = from[rect.left + x];
        colour = palette[value];
      } else {
        std::memcpy(&value, from + size_t(rect.left + x) * 4, 4);
        colour = value;
      }
      // The key is matched against the raw value: a palette index on 8 bits, or the whole word on
      // 32 bits. A match becomes 0, and any other pixel gets 0xFF in its top byte.
      to[x] = value == key ? 0u : (colour | 0xFF000000u);
    }
  }
  return shown;
}

}  // namespace orrivel
