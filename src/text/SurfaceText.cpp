/*
 * Draws text onto surfaces and makes surfaces from text, falling back to a process-wide default
 * font whenever none is passed. CreateFromText checks the text and font kind, measures the text,
 * sizes a new 32-bit surface to the turned bounding box and hands it to DrawTextOutlinePath or
 * DrawTextGdiPath, freeing the buffers if drawing fails. DrawText accepts only outline fonts,
 * DrawGdiText only device fonts on a section surface, and DrawFontText any font. DrawText and
 * DrawFontText offset the font's own error codes by 2, keeping 1 and 2 for their own checks, and
 * all three record the drawn area clipped to the surface.
 */
#include "text/SurfaceText.h"

#include <algorithm>

#include "base/WrappingInt32.h"
#include "platform/font/DeviceContext.h"
#include "text/GdiFont.h"
#include "text/OutlineFont.h"

namespace orrivel {
namespace {

Font* gDefaultFont = nullptr;

// A null pointer counts as empty, the same as text whose first character is the terminator.
bool Empty(const char* text) { return !text || text[0] == '\0'; }

// Clips to the surface: {-5, -5, 10, 10} on an 8 by 8 surface becomes {0, 0, 8, 8}. A rectangle
// wholly outside can come out with right below left.
Rect CutTo(const Surface& surface, const Rect& r) {
  return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, surface.GetWidth()),
              std::min(r.bottom, surface.GetHeight())};
}

// The region ignores an empty rectangle; the changed flag is set anyway.
void Record(Surface* surface, const Rect& drawn) { surface->MarkDirty(CutTo(*surface, drawn)); }

// A memory device context over the surface's own pixels, pitch, depth and palette, so device
// drawing lands in the surface.
platform::SurfaceDc TargetOf(Surface* surface) {
  return platform::MemoryDc(surface->GetBits(), surface->GetWidth(), surface->GetHeight(), surface->GetPitch(),
                            surface->GetBitsPerPixel(), surface->GetPalette());
}

}  // namespace

// Only swaps the pointer; the caller keeps ownership of both fonts.
Font* SetDefaultFont(Font* font) {
  Font* previous = gDefaultFont;
  gDefaultFont = font;
  return previous;
}

Font* DefaultFont() { return gDefaultFont; }

int Surface::CreateFromText(const char* text, Font* font, uint8_t flags) {
  if (Empty(text)) return kTextEmpty;
  if (!font) font = gDefaultFont;
  if (!font) return kTextNoFont;
  const int kind = font->GetKind();
  // The kind is checked before measuring, so only outline and device fonts reach the draw paths.
  if (kind != kFontKindOutline && kind != kFontKindDevice) return kTextFontKindUnknown;
  Size size;
  int32_t left = 0, top = 0;
  font->MeasureText(text, &size, &left, &top, true, nullptr);
  // The turned box of either kind: the text drawn at minus its top-left
  // fills the surface. (A device font turned a quarter or half turn draws
  // away from its pen, so the unturned measure would hold none of it.)
  Rect box;
  font->GetRotatedBounds(&box, left, top, size.width, size.height);
  // Each side is at least 1, so a zero-sized box still makes a surface.
  if (Create(std::max(box.Width(), 1), std::max(box.Height(), 1), 32, flags) != 0) return kTextNoSurface;
  const int result = kind == kFontKindOutline
                         ? DrawTextOutlinePath(this, text, font, box.left, box.top)
                         : DrawTextGdiPath(this, text, font, box.Width(), box.Height(), box.left, box.top);
  if (result != 0) {
    // The buffers are freed so a failed draw leaves no half-drawn surface, and the path's code is
    // replaced by kTextDrawFailed.
    FreeBuffers();
    return kTextDrawFailed;
  }
  return 0;
}

// The pen is set at minus the box's top-left so the box starts at (0, 0): a box at left -2, top
// -12 puts the pen at (2, 12). Antialiased text draws with alpha; other text is drawn on the
// background colour, which then becomes the colour key.
int DrawTextOutlinePath(Surface* surface, const char* text, Font* font, int32_t left, int32_t top) {
  if (font->antialias) {
    if (font->effectMode == kEffectNone) surface->FillRect(0, nullptr);
    if (font->DrawTextClipped(surface, -left, -top, text, nullptr, nullptr) != 0) return 5;
    surface->SetHasAlpha(true);
    surface->MarkAllDirty();
    return 0;
  }
  surface->FillRgb(font->backgroundRed, font->backgroundGreen, font->backgroundBlue, nullptr);
  if (surface->DrawFontText(-left, -top, text, font) != 0) return 5;
  surface->SetColorKeyRgb(font->backgroundRed, font->backgroundGreen, font->backgroundBlue);
  return 0;
}

// Width and height are unused. Non-antialiased text is drawn with the background mode forced to 1,
// and the font's own mode is restored afterwards, also after a failure, so the font leaves this
// call as it came. The colour key is set only when that saved mode was 1.
int DrawTextGdiPath(Surface* surface, const char* text, Font* font, int32_t width, int32_t height, int32_t x,
                    int32_t y) {
  (void)width;
  (void)height;
  if (font->antialias) {
    surface->MarkAllDirty();
    if (font->DrawTextClipped(surface, -x, -y, text, nullptr, nullptr) != 0) return 5;
    surface->SetHasAlpha(true);
    return 0;
  }
  const uint8_t mode = font->backgroundMode;
  surface->FillRgb(font->backgroundRed, font->backgroundGreen, font->backgroundBlue, nullptr);
  font->backgroundMode = 1;
  int result = 0;
  // Section surfaces take the device context road (failure 4); other surfaces use the font's own
  // drawing (failure 5).
  if (surface->IsSection()) {
    if (surface->DrawGdiText(-x, -y, text, font) != 0) result = 4;
  } else if (surface->DrawFontText(-x, -y, text, font) != 0) {
    result = 5;
  }
  font->backgroundMode = mode;
  if (mode == 1) surface->SetColorKeyRgb(font->backgroundRed, font->backgroundGreen, font->backgroundBlue);
  return result;
}

int Surface::DrawText(int32_t x, int32_t y, const char* text, Font* font) {
  if (!GetBits() || Empty(text)) return 1;
  if (!font) font = gDefaultFont;
  // A null default font also fails the cast and yields 2.
  auto* outline = dynamic_cast<OutlineFont*>(font);
  if (!outline) return 2;
  Rect drawn;
  // Font errors are offset by 2: a font error of 1 returns 3.
  if (const int e = outline->DrawTextToSurface(this, x, y, text, &drawn, nullptr); e != 0) return e + 2;
  Record(this, drawn);
  return 0;
}

int Surface::DrawGdiText(int32_t x, int32_t y, const char* text, Font* font) {
  if (!GetBits() || !IsSection() || Empty(text)) return 1;
  if (!font) font = gDefaultFont;
  auto* device = dynamic_cast<GdiFont*>(font);
  if (!device) return 2;
  platform::DeviceContext dc;
  dc.SelectTarget(TargetOf(this));
  if (device->DrawToDc(&dc, x, y, text) != 0) return 3;
  Size size;
  int32_t left = 0, top = 0;
  // A measure result of 0 gives 4 after the text is already drawn, and no area is recorded then.
  if (device->MeasureText(text, &size, &left, &top, true, nullptr) == 0) return 4;
  Rect box;
  // The turned box is relative to the pen, so it is moved by (x, y): a left of -3 at x 100 records
  // from 97.
  device->GetRotatedBounds(&box, left, top, size.width, size.height);
  // The script's place may be any 32-bit one.
  Record(this, Rect{WrappingPlus(box.left, x), WrappingPlus(box.top, y), WrappingPlus(box.right, x),
                    WrappingPlus(box.bottom, y)});
  return 0;
}

int Surface::DrawFontText(int32_t x, int32_t y, const char* text, Font* font) {
  if (!GetBits() || Empty(text)) return 1;
  if (!font) font = gDefaultFont;
  if (!font) return 2;
  Rect drawn;
  // Any font kind draws through its own DrawText here.
  if (const int e = font->DrawText(this, x, y, text, &drawn, nullptr); e != 0) return e + 2;
  Record(this, drawn);
  return 0;
}

}  // namespace orrivel
