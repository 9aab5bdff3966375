/*
 * Keeps one line of text as a surface image and draws it into an off-screen surface. SetText
 * stores the text and an optional font; Upload measures it with that font or the default, makes a
 * surface the size of the text's turned bounds, and draws by one of two routes. A device font
 * without antialiasing and with a drawer draws straight into the surface's device context; every
 * other case draws into a 32-bit memory image that is copied into that context. Afterwards the
 * font's background mode decides whether the colour key is set to the background colour or
 * cleared. Restore repeats Upload after a loss and puts the saved key back.
 */
#include "display/DdSurface.h"

#include "display/DisplayScreenDevice.h"
#include "raster/DibImage.h"
#include "raster/MemoryDc.h"
#include "raster/PixelFormat.h"
#include "platform/font/DeviceContext.h"
#include "text/Font.h"
#include "text/GdiFont.h"
#include "text/SurfaceText.h"

namespace orrivel {

namespace {

// Process-wide, set by SetDeviceTextDrawer and read at every device-font draw; null leaves the
// choice to the font's kind.
DdSurface::DeviceTextDrawer g_deviceTextDrawer = nullptr;

// The device font's own route: its one-bit text output straight into the
// surface's context, as a device font draws on a real display surface.
int DrawWithDeviceFont(Font* font, const platform::SurfaceDc& dc, int32_t x, int32_t y, const char* text) {
  // A font that is not a GdiFont answers 1, which the caller takes as a failed line.
  auto* device = dynamic_cast<GdiFont*>(font);
  if (device == nullptr) return 1;
  platform::DeviceContext context;
  context.SelectTarget(dc);
  return device->DrawToDc(&context, x, y, text);
}

// A drawer a test installed wins; otherwise device fonts take their own
// route and any other font goes through a memory image.
DdSurface::DeviceTextDrawer DrawerFor(Font* font) {
  if (g_deviceTextDrawer != nullptr) return g_deviceTextDrawer;
  // Null for other fonts sends DrawGdiText through the memory image.
  return dynamic_cast<GdiFont*>(font) != nullptr ? &DrawWithDeviceFont : nullptr;
}

// The font's background settings, put back when the drawing is done.
class BackgroundKeeper {
 public:
  // The settings are read once here and written back by the destructor on every exit, including
  // the early return of a failed DrawText.
  explicit BackgroundKeeper(Font* font)
      : font_(font),
        mode_(font->backgroundMode),
        red_(font->backgroundRed),
        green_(font->backgroundGreen),
        blue_(font->backgroundBlue) {}
  BackgroundKeeper(const BackgroundKeeper&) = delete;
  BackgroundKeeper& operator=(const BackgroundKeeper&) = delete;
  ~BackgroundKeeper() { font_->SetBackground(mode_, red_, green_, blue_); }

 private:
  Font* font_;
  uint8_t mode_, red_, green_, blue_;
};

}  // namespace

DdSurface::DdSurface(Font* font, DisplayScreenDevice* device) : SurfaceImage(device) {
  if (font != nullptr) SetDefaultFont(font);
}

DdSurface::~DdSurface() {
  // The qualified call runs this class's Release directly, not through virtual dispatch.
  DdSurface::Release();
  ForgetText();
}

void DdSurface::SetDeviceTextDrawer(DeviceTextDrawer drawer) { g_deviceTextDrawer = drawer; }
DdSurface::DeviceTextDrawer DdSurface::DeviceDrawerFor(Font* font) { return DrawerFor(font); }

void DdSurface::Release() {
  DropSurface();
  formatCode_ = 0;
}

void DdSurface::ForgetText() {
  text_.reset();
  font_ = nullptr;
}

int DdSurface::Create(int32_t width, int32_t height, uint8_t texture,
                      const platform::SurfacePixelFormat* format) {
  // A restore draws into a new surface: the lost one goes first.
  Release();
  DisplayDevice* device = ScreenDevice();
  if (device == nullptr || device->DirectDraw() == nullptr) return 1;
  platform::SurfaceRequest request;
  request.caps = texture ? platform::kSurfaceTexture : platform::kSurfaceOffscreen;
  // On device class 0 textures are asked for in system memory.
  if (texture && device->DeviceClass() == 0) request.caps |= platform::kSurfaceSystemMemory;
  // Off-screen surfaces get the width AllocatedWidth gives; textures keep the asked width.
  request.width = texture ? width : AllocatedWidth(width);
  request.height = height;
  if (format != nullptr) {
    request.hasFormat = true;
    request.format = *format;
  }
  platform::SurfacePixelFormat described;
  // A surface made but not described is released too, so failure never leaves a half-made image.
  if (MakeSurface(request, &surface_) != platform::kDdOk ||
      surface_->GetPixelFormat(&described) != platform::kSurfaceOk) {
    Release();
    return 2;
  }
  width_ = width;
  height_ = height;
  pitch_ = surface_->Pitch();
  formatCode_ = ClassifyPixelFormat(described);
  clipRect_ = Rect{0, 0, width, height};
  return 0;
}

int DdSurface::SetText(const char* text, Font* font) {
  if (ScreenDevice() == nullptr || text == nullptr) return 1;
  // The old surface and text are dropped before the new text is tried, so a failed SetText leaves
  // nothing held.
  Release();
  ForgetText();
  text_.emplace(text);
  if (font != nullptr) font_ = font;
  // Example: Upload's 3 becomes 5.
  const int r = Upload();
  if (r != 0) {
    Release();
    ForgetText();
    return r + 2;
  }
  return 0;
}

int DdSurface::Upload() {
  // An empty font link, including one whose font was deleted, falls back to the default font.
  Font* font = font_ ? font_.Get() : DefaultFont();
  if (!text_ || font == nullptr) {
    Release();
    return 3;
  }
  Size size;
  int32_t left = 0;
  int32_t top = 0;
  font->MeasureText(text_->c_str(), &size, &left, &top, true, nullptr);
  const int kind = font->GetKind();
  // Only device and outline fonts draw; any other kind releases and answers 3.
  if (kind != kFontKindDevice && kind != kFontKindOutline) {
    Release();
    return 3;
  }
  // Both kinds get the box the text covers once turned by the font's angle:
  // turned text runs away from its pen, out of the unturned measure.
  Rect bounds;
  font->GetRotatedBounds(&bounds, left, top, size.width, size.height);
  // Create's codes 1 and 2 pass unchanged; drawing codes shift by 3, so a key failure 6 becomes 9.
  int r = Create(bounds.Width(), bounds.Height(), 0, nullptr);
  if (r != 0) return r;
  r = kind == kFontKindDevice ? DrawGdiText(font, GetWidth(), GetHeight(), bounds.left, bounds.top)
                              : DrawOutlineText(font, GetWidth(), GetHeight(), bounds.left, bounds.top);
  if (r != 0) {
    Release();
    return r + 3;
  }
  return 0;
}

int DdSurface::BlitFromMemory(DibImage* image, int32_t width, int32_t height) {
  platform::SurfaceDc dc;
  if (surface_->GetDC(&dc) != platform::kSurfaceOk) return 3;
  platform::DcBitBlt(dc, 0, 0, width, height, MemoryDcOf(image), 0, 0);
  return surface_->ReleaseDC(dc) == platform::kSurfaceOk ? 0 : 4;
}

int DdSurface::DrawThroughMemoryImage(Font* font, int32_t width, int32_t height, int32_t x,
                                      int32_t y, bool opaqueBackground) {
  DibImage memory;
  // The image must exist before drawing; without it the code is 1.
  if (memory.Create(width, height, 32, true) != 0) return 1;
  // A new image is already black: only another background needs a fill.
  if ((font->backgroundRed | font->backgroundGreen | font->backgroundBlue) != 0)
    memory.FillRgb(font->backgroundRed, font->backgroundGreen, font->backgroundBlue, nullptr, nullptr);
  {
    BackgroundKeeper keep(font);
    // Asked for, background mode 0 holds only for this draw; the keeper then restores the old
    // mode.
    if (opaqueBackground) {
      font->SetBackground(0, font->backgroundRed, font->backgroundGreen, font->backgroundBlue);
    }
    // Drawing at -x,-y puts the turned bounds' corner at the image's origin: bounds left -3 draws
    // at x 3.
    if (font->DrawText(&memory, -x, -y, text_->c_str(), nullptr, nullptr) != 0) return 2;
  }
  return BlitFromMemory(&memory, width, height);
}

int DdSurface::DrawGdiText(Font* font, int32_t width, int32_t height, int32_t x, int32_t y) {
  const uint8_t red = font->backgroundRed;
  const uint8_t green = font->backgroundGreen;
  const uint8_t blue = font->backgroundBlue;
  int result = 0;
  const DeviceTextDrawer drawer = DrawerFor(font);
  // The direct route needs antialiasing off and a drawer; all else goes through the memory image
  // with background mode 0.
  if (font->antialias == 0 && drawer != nullptr) {
    // Called with the background colour before any text is drawn; failure answers 5.
    if (BlitConvertFormat(surface_.get(), nullptr, red, green, blue, nullptr, 0xFF) != 0) return 5;
    platform::SurfaceDc dc;
    if (surface_->GetDC(&dc) != platform::kSurfaceOk) return 3;
    {
      BackgroundKeeper keep(font);
      // Background mode 1 holds only while the drawer runs.
      font->SetBackground(1, red, green, blue);
      // A failed line still leaves the surface usable; the result says so.
      if (drawer(font, dc, -x, -y, text_->c_str()) != 0) result = 2;
    }
    // A context that cannot be released answers 4 even though the text was drawn.
    if (surface_->ReleaseDC(dc) != platform::kSurfaceOk) return 4;
  } else {
    result = DrawThroughMemoryImage(font, width, height, x, y, font->antialias != 0);
    if (result != 0) return result;
  }
  // The font's restored mode decides: 1 keys on the background colour, 0 clears the key, any other
  // value leaves the key as it is.
  if (font->backgroundMode == 1) {
    if (SurfaceImage::SetColorKeyRgb(red, green, blue) != 0) return 6;
  } else if (font->backgroundMode == 0) {
    if (ClearColorKey() != 0) return 7;
  }
  return result;
}

int DdSurface::DrawOutlineText(Font* font, int32_t width, int32_t height, int32_t x, int32_t y) {
  // Outline text is always keyed on the background colour, whatever the background mode.
  const int r = DrawThroughMemoryImage(font, width, height, x, y, false);
  if (r != 0) return r;
  if (SurfaceImage::SetColorKeyRgb(font->backgroundRed, font->backgroundGreen,
                                   font->backgroundBlue) != 0) {
    return 6;
  }
  return 0;
}

int DdSurface::ClearColorKey() {
  // With no key this succeeds even without a surface.
  if (surfaceKey_ == kNoColorKey) return 0;
  if (!surface_) return 1;
  if (surface_->SetColorKey(nullptr) != platform::kSurfaceOk) return 2;
  surfaceKey_ = kNoColorKey;
  return 0;
}

int DdSurface::Restore(uint8_t checkLost) {
  if (!surface_) return 0;
  // A zero checkLost redraws even a surface that was not lost.
  if (checkLost && !surface_->IsLost()) return 0;
  // Saved before Upload, whose Create releases the image and with it the keys.
  const uint32_t rgbKey = colorKey_;
  const int32_t keyX = keyX_;
  const int32_t keyY = keyY_;
  if (Upload() != 0) return 1;
  // The key is set again from the saved colour and position.
  return RestoreKey(rgbKey, keyX, keyY);
}

}  // namespace orrivel
