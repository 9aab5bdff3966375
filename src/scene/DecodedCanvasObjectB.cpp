/*
 * A texture variant of the decoded canvas: the object is itself the SurfaceImage that holds the
 * texture, beside the composed surface of the canvas base. CreateTexture asks the screen device
 * for the format and size and remembers the requested format, which Resize and Restore use again
 * later. SetColorKeyAt remembers where a key colour was picked. Restore rebuilds the texture at
 * the stored width and height and copies the composed picture in whole. It then sets the RGB key
 * again or, failing that, picks the key again from the remembered position.
 */
#include "scene/DecodedCanvasObjectB.h"

#include "display/DisplayScreenDevice.h"
#include "display/DrawObjectManager.h"
#include "raster/PixelFormat.h"
#include "raster/Surface.h"
#include "scene/CanvasSurfaceImage.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {

namespace {

// Composed surfaces of textures with alpha never get a device context:
// drawing through one would clear their alpha.
bool DcAllowed(uint32_t formatCode) { return formatCode <= kPixelFormatX8R8G8B8; }

}  // namespace

DecodedCanvasObjectB::~DecodedCanvasObjectB() { SurfaceImage::Release(); }

int DecodedCanvasObjectB::CreateTexture(uint32_t formatCode, int32_t width, int32_t height) {
  // Codes: no device, unknown format, a size the device would have to shrink, and CreateBlank
  // refused.
  DisplayScreenDevice* device = ScreenDevice();
  if (device == nullptr || !device->HasDevice()) return kTextureNoDevice;
  const platform::SurfacePixelFormat* format = device->GetTextureFormat(formatCode);
  if (format == nullptr) return kTextureNoFormat;
  const TextureSize size = TextureSizeFor(*device, width, height);
  // A texture that would be smaller than asked for is refused rather than made.
  if (size.shrunk) return kTextureTooLarge;
  if (CreateBlank(size.width, size.height, 0, 1, format) != 0) return kTextureRefused;
  // Recorded only on success.
  requestedFormat_ = formatCode;
  return 0;
}

int DecodedCanvasObjectB::Load(uint32_t formatCode, int32_t width, int32_t height, uint8_t depth,
                               uint8_t mode) {
  DisplayScreenDevice* device = ScreenDevice();
  if (device == nullptr || !device->HasDevice()) return kLoadNoDevice;
  SurfaceImage::Release();
  Reset();
  // Every texture failure becomes the one code kLoadNoTexture.
  if (CreateTexture(formatCode, width, height) != 0) return kLoadNoTexture;
  if (const int r = Setup(width, height, depth, ComposedSurfaceFlags(DcAllowed(formatCode)),
                          mode > 2 ? 1 : mode);
      r != 0) {
    SurfaceImage::Release();
    // A mode above 2 is treated as 1, and Setup's codes are shifted by 2 as in Load's other
    // results.
    return r + 2;
  }
  SurfaceImage::surface_->ColorFill(nullptr, 0);
  return 0;
}

int DecodedCanvasObjectB::Update(uint8_t dirtyOnly) {
  return UpdateComposedCopy(*this, SurfaceImage::surface_.get(), formatCode_, dirtyOnly);
}

int DecodedCanvasObjectB::Resize(uint8_t depth) {
  // The device-context decision follows the format asked for at Load.
  if (RecreateComposedSurface(*this, depth, DcAllowed(requestedFormat_)) == 0) return 0;
  SurfaceImage::Release();
  Reset();
  return 2;
}

int DecodedCanvasObjectB::SetColorKeyRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return SurfaceImage::SetColorKeyRgb(red, green, blue);
}

int DecodedCanvasObjectB::SetColorKeyAt(int32_t x, int32_t y) {
  uint32_t rgb = 0;
  if (!ComposedColorAt(*CanvasDrawObject::GetSurface(), x, y, &rgb)) return 1;
  const int r = SetColorKeyRgb(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
  // The position is remembered only when the key was set.
  if (r == 0) {
    keyX_ = x;
    keyY_ = y;
  }
  return r;
}

int DecodedCanvasObjectB::Restore(uint8_t checkLost) {
  if (!SurfaceImage::surface_) return 0;
  if (checkLost != 0 && !SurfaceImage::surface_->IsLost()) return 0;
  const uint32_t key = RgbColorKey();
  // These values are read before the texture is made again.
  const int32_t keyX = keyX_;
  const int32_t keyY = keyY_;
  const int32_t width = width_;
  const int32_t height = height_;
  DisplayScreenDevice* device = ScreenDevice();
  const platform::SurfacePixelFormat* format =
      device != nullptr ? device->GetTextureFormat(requestedFormat_) : nullptr;
  // The texture is made again at width_ and height_ directly, without TextureSizeFor.
  if (format == nullptr || CreateBlank(width, height, 0, 1, format) != 0) return 1;
  // The picture as it was composed: no sprite is drawn again.
  if (CopyComposedWhole(*this, SurfaceImage::surface_.get(), formatCode_) != 0) return 2;
  // An RGB key is set again; otherwise a remembered position, where keyX is 0 or more, is picked
  // again from the composed picture.
  if (key != kNoColorKey) {
    if (SetColorKeyRgb(uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key)) != 0) return 3;
    // The position stays as it was before the texture was made again.
    keyX_ = keyX;
    keyY_ = keyY;
  } else if (keyX >= 0 && SetColorKeyAt(keyX, keyY) != 0) {
    return 4;
  }
  return 0;
}

int CreateDecodedCanvasObjectB(DrawObjectManager& manager, uint32_t* out, uint32_t formatCode,
                               int32_t width, int32_t height, uint8_t depth, uint8_t mode) {
  return manager.CreateImage<DecodedCanvasObjectB>(out, 4, [&](DecodedCanvasObjectB& image) {
    // Load's code comes back unchanged.
    return image.Load(formatCode, width, height, depth, mode);
  });
}

}  // namespace orrivel
