#pragma once
// Text onto surfaces with either kind of font: the Surface's text
// operations (CreateFromText, DrawText, DrawGdiText, DrawFontText, declared
// with the surface) are defined here, beside the two roads CreateFromText
// takes. Each records the changed area in the surface's dirty region and
// marks it changed. A null font means the process-wide default font.
#include <cstdint>

#include "raster/Surface.h"
#include "text/Font.h"

namespace orrivel {

// The font every caller that passes none draws with (not owned; null until
// the application sets one). Returns the previous one.
Font* SetDefaultFont(Font* font);
Font* DefaultFont();

// Surface::CreateFromText results.
inline constexpr int kTextEmpty = 1;
inline constexpr int kTextNoFont = 2;
inline constexpr int kTextNoSurface = 3;
inline constexpr int kTextDrawFailed = 4;
inline constexpr int kTextFontKindUnknown = 5;

// The outline font's road into a surface made for the text, the box's
// top-left at (left, top) from the pen. 0; 5 when drawing fails.
int DrawTextOutlinePath(Surface* surface, const char* text, Font* font, int32_t left, int32_t top);
// The device font's road. 0; 4 or 5 when drawing fails.
int DrawTextGdiPath(Surface* surface, const char* text, Font* font, int32_t width, int32_t height, int32_t x,
                    int32_t y);

}  // namespace orrivel
