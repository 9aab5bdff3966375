/*
 * Implements the parts every font kind shares: building a platform face request from the logical
 * record, storing record bytes that require the font to be remade, and the geometry used by
 * measuring and drawing. TurnOffset and GetRotatedBounds rotate through the cosine and sine tables
 * at the escapement's table index, shifting products right by 16. Both fall back to unturned
 * values when the tables are missing or the angle is 0. AddEffectToMeasure grows a measured box
 * for a shadow or an outline.
 */
#include "text/Font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/MathTables.h"
#include "platform/font/FontFace.h"

namespace orrivel {

Font::Font() = default;
Font::~Font() = default;

// Only height, width, escapement, italic and face come from the record. The weight comes from the
// caller, so the same record serves any weight.
std::unique_ptr<platform::FontFace> Font::OpenFace(int32_t weight) const {
  platform::FontRequest request;
  request.height = logFont_.height;
  request.width = logFont_.width;
  request.escapement = logFont_.escapement;
  request.weight = weight;
  request.italic = logFont_.italic != 0;
  request.face = logFont_.faceName;
  return platform::FontFace::Open(request);
}

void Font::CopyFaceName(const char* face) {
  // Zeroing the whole array and copying at most size - 1 bytes keeps the last byte zero. A 40-byte
  // name therefore keeps its first 31 bytes and stays NUL-terminated.
  std::memset(logFont_.faceName, 0, sizeof logFont_.faceName);
  if (face) std::strncpy(logFont_.faceName, face, sizeof logFont_.faceName - 1);
}

int Font::SetUnderlineStrikeOut(uint8_t underline, uint8_t strikeOut) {
  logFont_.underline = underline;
  logFont_.strikeOut = strikeOut;
  // The new bytes stay in the record even when remaking fails. The result is CreateGdiFont's code.
  return CreateGdiFont();
}

int Font::SetQuality(uint8_t quality) {
  logFont_.quality = quality;
  return CreateGdiFont();
}

void Font::SetBackground(uint8_t mode, uint8_t red, uint8_t green, uint8_t blue) {
  backgroundMode = mode;
  backgroundRed = red;
  backgroundGreen = green;
  backgroundBlue = blue;
}

void Font::AddEffectToMeasure(int32_t outlineWidth, int32_t* width, int32_t* height, int32_t* left,
                              int32_t* top) const {
  // A negative shadow offset is written to left or top, while width and height grow by its
  // magnitude: shadowX -3 on width 50 gives width 53 and left -3. Left and top are written only
  // when negative (shadow) or for an outline, so callers must zero them first. An outline of width
  // 1 adds 2 to each size and sets both offsets to -1.
  if (effectMode == kEffectShadow) {
    *width += std::abs(shadowX);
    *height += std::abs(shadowY);
    if (shadowX < 0) *left = shadowX;
    if (shadowY < 0) *top = shadowY;
  } else if (effectMode == kEffectOutline) {
    *width += 2 * outlineWidth;
    *height += 2 * outlineWidth;
    *left = *top = -outlineWidth;
  }
}

Point Font::LineStep() const {
  // Height -16 with spacing 4 at angle 0 gives the step (0, 20).
  const int32_t step = PixelHeight() + lineSpacing;
  return TurnOffset(0, step);
}

Point Font::TurnOffset(int32_t dx, int32_t dy) const {
  const MathTables* tables = GetMathTables();
  // Without tables or at angle 0 the offset is returned as given.
  if (!tables || logFont_.escapement == 0) return {dx, dy};
  const int32_t k = EscapementIndex(logFont_.escapement);
  const int64_t c = tables->Cos(k), s = tables->Sin(k);
  // Same rotation as GetRotatedBounds. For c = 0 and s = 65536, the step (0, 20) becomes (20, 0):
  // a line step then runs along x.
  return {int32_t((c * dx + s * dy) >> 16), int32_t((c * dy - s * dx) >> 16)};
}

Rect* Font::GetRotatedBounds(Rect* out, int32_t x, int32_t y, int32_t width, int32_t height) const {
  const MathTables* tables = GetMathTables();
  if (!tables || logFont_.escapement == 0) {
    *out = Rect{x, y, x + width, y + height};
    return out;
  }
  // The sense the glyphs are drawn in: a step along the text goes to
  // (c, -s), a step down the text to (s, c), anticlockwise on screen.
  const int32_t k = EscapementIndex(logFont_.escapement);
  const int64_t c = tables->Cos(k), s = tables->Sin(k);
  // The corner (x, y) is turned with the same formula as TurnOffset.
  const int32_t x0 = int32_t((c * x + s * y) >> 16);
  const int32_t y0 = int32_t((c * y - s * x) >> 16);
  // Offsets of the other three corners from the turned origin: width times (c, -s), height times
  // (s, c), and both added together. The rectangle is the min and max over all four corners, so a
  // corner that swings negative at any angle extends that side.
  const int32_t xs[4] = {0, int32_t((c * width) >> 16), int32_t((s * height) >> 16),
                         int32_t((c * width + s * height) >> 16)};
  const int32_t ys[4] = {0, int32_t((-s * width) >> 16), int32_t((c * height) >> 16),
                         int32_t((c * height - s * width) >> 16)};
  *out = Rect{x0 + *std::min_element(xs, xs + 4), y0 + *std::min_element(ys, ys + 4),
              x0 + *std::max_element(xs, xs + 4), y0 + *std::max_element(ys, ys + 4)};
  return out;
}

}  // namespace orrivel
