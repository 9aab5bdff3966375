/*
 * Renders a string in a font into a texture and draws it again after the display surfaces were
 * lost. Create keeps the text, the font and the requested format, then Render measures the box the
 * text covers once rotated, creates a texture sized for the device, and draws into it, or into a
 * full-size surface that is then shrunk into it. Non-antialiased device fonts with a drawer go
 * through a device context. Other fonts are drawn into a 32-bit memory image, which is then either
 * blitted through a device context or converted into the locked surface. Formats with alpha get
 * their transparency from the alpha channel, the others from a colour key on the background
 * colour.
 */
#include "display/TextImage.h"

#include <new>

#include "display/DisplayScreenDevice.h"
#include "display/SurfacePixelOps.h"
#include "raster/DibImage.h"
#include "raster/MemoryDc.h"
#include "raster/PixelFormat.h"
#include "text/Font.h"
#include "text/SurfaceText.h"

namespace orrivel {

namespace {

// Decides between transparency through alpha and transparency through a colour key.
bool HasAlpha(uint32_t formatCode) {
  return formatCode == kPixelFormatA1R5G5B5 || formatCode == kPixelFormatA4R4G4B4 ||
         formatCode == kPixelFormatA8R8G8B8;
}

// A 32-bit memory image of the size, every byte 0 (transparent black): a
// new image starts that way.
bool MakeClearImage(DibImage* image, int32_t width, int32_t height) {
  return image->Create(width, height, 32, true) == 0;
}

// Copies a 32-bit memory image into the target's device context: 3 no
// context, 4 not released.
int BlitThroughDc(SurfaceImage& target, DibImage* image) {
  platform::SoftSurface* surface = target.GetDirectDrawSurface();
  platform::SurfaceDc dc;
  if (surface->GetDC(&dc) != platform::kSurfaceOk) return 3;
  // Copies the whole memory image from its memory device context to the surface's top-left corner.
  platform::DcBitBlt(dc, 0, 0, image->GetWidth(), image->GetHeight(), MemoryDcOf(image), 0, 0);
  return surface->ReleaseDC(dc) == platform::kSurfaceOk ? 0 : 4;
}

// Converts a 32-bit memory image into the locked target: 6 no lock, 7 not unlocked.
int ConvertInto(SurfaceImage& target, DibImage* image) {
  platform::SoftSurface* surface = target.GetDirectDrawSurface();
  platform::SurfaceLock lock;
  if (surface->Lock(nullptr, &lock) != platform::kSurfaceOk) return 6;
  SurfaceImage::CopyToImageAlt(surface, target.FormatCode(), nullptr, image, 0, 0, nullptr, &lock);
  return surface->Unlock() == platform::kSurfaceOk ? 0 : 7;
}

// The font's background settings, put back when the drawing is done.
class BackgroundScope {
 public:
  // Keeps the current mode and switches to the given one with the same colours. The destructor
  // puts the kept mode back with the colours current at that time.
  BackgroundScope(Font* font, uint8_t mode)
      : font_(font), mode_(font->backgroundMode) {
    font_->SetBackground(mode, font->backgroundRed, font->backgroundGreen, font->backgroundBlue);
  }
  BackgroundScope(const BackgroundScope&) = delete;
  BackgroundScope& operator=(const BackgroundScope&) = delete;
  ~BackgroundScope() {
    font_->SetBackground(mode_, font_->backgroundRed, font_->backgroundGreen, font_->backgroundBlue);
  }

 private:
  Font* font_;
  uint8_t mode_;
};

}  // namespace

TextImage::~TextImage() { ReleaseText(); }

// Clears the text and font too, so a later Render answers kRenderNoText until Create runs again.
void TextImage::ReleaseText() {
  text_.reset();
  font_ = nullptr;
  DdSurface::Release();
  drawnWidth_ = 0;
  drawnHeight_ = 0;
}

// Without a surface it answers 1 before the base class is asked.
int TextImage::ClearColorKey() {
  if (!surface_) return 1;
  return DdSurface::ClearColorKey();
}

int TextImage::Create(const char* text, Font* font, uint32_t formatCode) {
  DisplayScreenDevice* device = ScreenDevice();
  // A null text is refused before any release, so the previous text stays drawn.
  if (device == nullptr || device->DirectDraw() == nullptr || !device->HasDevice() || text == nullptr) {
    return 1;
  }
  ReleaseText();
  try {
    text_.emplace(text);
  } catch (const std::bad_alloc&) {
    return 2;
  }
  // ReleaseText has already cleared the font, so a null font leaves it null and Render then uses
  // DefaultFont.
  if (font != nullptr) font_ = font;
  requestedFormat_ = formatCode;
  const int r = Render();
  if (r != 0) {
    ReleaseText();
    // A Render code r comes back as r + 2, past Create's own codes 1 and 2.
    return r + 2;
  }
  return 0;
}

int TextImage::Render() {
  Font* font = font_ ? font_.Get() : DefaultFont();
  if (!text_ || font == nullptr) return kRenderNoText;
  // Only device and outline fonts can be drawn; any other kind counts as no text.
  if (font->GetKind() != kFontKindDevice && font->GetKind() != kFontKindOutline) return kRenderNoText;
  DisplayScreenDevice* device = ScreenDevice();
  const platform::SurfacePixelFormat* format =
      device != nullptr ? device->GetTextureFormat(requestedFormat_) : nullptr;
  if (format == nullptr) return kRenderNoFormat;
  Size size;
  int32_t left = 0;
  int32_t top = 0;
  font->MeasureText(text_->c_str(), &size, &left, &top, true, nullptr);
  // Either kind: the box the text covers once turned by the font's angle.
  Rect bounds;
  font->GetRotatedBounds(&bounds, left, top, size.width, size.height);
  // The text is later drawn at (-left, -top) so that the box's corner lands at (0, 0), e.g. bounds
  // starting at (-5, -3) put the text at (5, 3).
  size = Size{bounds.Width(), bounds.Height()};
  left = bounds.left;
  top = bounds.top;
  const TextureSize texture = TextureSizeFor(*device, size.width, size.height);
  if (const int r = DdSurface::Create(texture.width, texture.height, 1, format); r != 0) {
    return kRenderTextureBase + r;
  }
  if (!texture.shrunk) {
    if (const int r = DrawInto(*this, font, left, top); r != 0) return kRenderDrawBase + r;
  } else {
    // Drawn whole at its own size, then shrunk into the texture.
    DdSurface full;
    // The full-size surface is created with 0 where the texture was created with 1.
    if (const int r = full.Create(size.width, size.height, 0, format); r != 0) {
      return kRenderTextureBase + r;
    }
    if (const int r = DrawInto(full, font, left, top); r != 0) return kRenderDrawBase + r;
    const Rect from{0, 0, size.width, size.height};
    // A null target rectangle makes the whole texture the destination of the full-size drawing.
    if (surface_->Blt(nullptr, full.GetDirectDrawSurface(), &from, platform::kBltWait) != platform::kSurfaceOk) {
      return kRenderShrinkFailed;
    }
  }
  // Only device fonts are keyed here; outline fonts without alpha set their key in
  // DrawOutlineFont.
  if (font->GetKind() == kFontKindDevice) {
    if (const int r = KeyBackground(font); r != 0) return kRenderDrawBase + r;
  }
  // The drawn size is the rotated text box, not the texture size.
  drawnWidth_ = size.width;
  drawnHeight_ = size.height;
  return 0;
}

int TextImage::DrawInto(SurfaceImage& target, Font* font, int32_t left, int32_t top) {
  return font->GetKind() == kFontKindDevice ? DrawDeviceFont(target, font, left, top)
                                            : DrawOutlineFont(target, font, left, top);
}

int TextImage::DrawDeviceFont(SurfaceImage& target, Font* font, int32_t left, int32_t top) {
  platform::SoftSurface* surface = target.GetDirectDrawSurface();
  const bool alpha = HasAlpha(requestedFormat_);
  const int32_t width = target.GetWidth();
  const int32_t height = target.GetHeight();
  const DeviceTextDrawer drawer = DeviceDrawerFor(font);
  // Antialiased device fonts, or those without a drawer, take the memory-image path further down.
  if (font->antialias == 0 && drawer != nullptr) {
    // The whole surface gets the background colour, with alpha 0xFF for alpha formats and 0
    // otherwise.
    if (BlitConvertFormat(surface, nullptr, font->backgroundRed, font->backgroundGreen,
                          font->backgroundBlue, nullptr, alpha ? 0xFF : 0) != 0) {
      return 5;
    }
    platform::SurfaceDc dc;
    if (surface->GetDC(&dc) != platform::kSurfaceOk) return 3;
    {
      // The background is already there: the text alone goes on.
      BackgroundScope transparent(font, 1);
      drawer(font, dc, -left, -top, text_->c_str());
    }
    if (surface->ReleaseDC(dc) != platform::kSurfaceOk) return 4;
    if (!alpha) return 0;
    // Device drawing clears the alpha of what it writes: inverted, the
    // background becomes transparent and the text opaque.
    platform::SurfaceLock lock;
    if (surface->Lock(nullptr, &lock) != platform::kSurfaceOk) return 6;
    const Rect whole{0, 0, width, height};
    NegateSurfaceRect(2, target.FormatCode(), lock.bits, lock.pitch, &whole, nullptr);
    return surface->Unlock() == platform::kSurfaceOk ? 0 : 7;
  }
  DibImage memory;
  // The same failure gives 1 for alpha formats and 2 otherwise.
  if (!MakeClearImage(&memory, width, height)) return alpha ? 1 : 2;
  if (!alpha) {
    // Without alpha the memory image takes the background colour and the text is drawn with an
    // opaque background.
    memory.FillRgb(font->backgroundRed, font->backgroundGreen, font->backgroundBlue, nullptr, nullptr);
    {
      BackgroundScope opaque(font, 0);
      font->DrawText(&memory, -left, -top, text_->c_str(), nullptr, nullptr);
    }
    return BlitThroughDc(target, &memory);
  }
  // Coverage as alpha, with the font's shadow or outline in its effect colour.
  font->DrawTextClipped(&memory, -left, -top, text_->c_str(), nullptr, nullptr);
  return ConvertInto(target, &memory);
}

int TextImage::DrawOutlineFont(SurfaceImage& target, Font* font, int32_t left, int32_t top) {
  DibImage memory;
  // The outline path returns 2 when the memory image cannot be made.
  if (!MakeClearImage(&memory, target.GetWidth(), target.GetHeight())) return 2;
  if (HasAlpha(requestedFormat_)) {
    // Cleared whatever the effect: only the text, its shadow or its outline
    // leave any alpha.
    font->DrawTextClipped(&memory, -left, -top, text_->c_str(), nullptr, nullptr);
    return ConvertInto(target, &memory);
  }
  // Without alpha the background colour is filled in and then made the colour key, so it drops out
  // when drawn. A refused key gives 8.
  memory.FillRgb(font->backgroundRed, font->backgroundGreen, font->backgroundBlue, nullptr, nullptr);
  font->DrawText(&memory, -left, -top, text_->c_str(), nullptr, nullptr);
  if (const int r = BlitThroughDc(target, &memory); r != 0) return r;
  return SetColorKeyRgb(font->backgroundRed, font->backgroundGreen, font->backgroundBlue) != 0 ? 8 : 0;
}

int TextImage::KeyBackground(Font* font) {
  // Mode 1 keys the background colour and mode 0 clears the key; any other mode leaves the key as
  // it was.
  if (font->backgroundMode == 1) {
    return SetColorKeyRgb(font->backgroundRed, font->backgroundGreen, font->backgroundBlue) != 0 ? 8 : 0;
  }
  if (font->backgroundMode == 0 && ClearColorKey() != 0) return 8;
  return 0;
}

int TextImage::Restore(uint8_t checkLost) {
  if (!surface_) return 0;
  // With checkLost 0 the text is rendered again unconditionally; any Render failure answers 1.
  if (checkLost != 0 && !surface_->IsLost()) return 0;
  return Render() == 0 ? 0 : 1;
}

}  // namespace orrivel
