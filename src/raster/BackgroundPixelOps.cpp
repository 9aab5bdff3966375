/*
 * Pixel operations on 32-bit surfaces. A two-source cross-fade runs in the engine itself, four
 * pixels at a time under SSE2 and one at a time for the rest. Affine and stretched draws go to the
 * pixel-op library when it has the entry, and the stretch falls back to the surface's own kernels.
 * Each operation checks its surfaces first and returns one of four codes. The operations in use
 * come from a process-wide pointer, and the built-in set answers while it is null.
 */
#include "raster/BackgroundPixelOps.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/LibraryImageOps.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/Surface.h"

namespace orrivel {
namespace {

// gBuiltin answers whenever gCurrent is null; gCurrent is only swapped by SetBackgroundPixelOps,
// never deleted here.
BackgroundPixelOps gBuiltin;
BackgroundPixelOps* gCurrent = nullptr;

// Zero also means nothing needed drawing: an empty area, zero opacity or a source rectangle wholly
// outside.
constexpr int kDone = 0;
constexpr int kMissing = 1;
constexpr int kUnsupported = 2;
constexpr int kRefused = 3;

// A surface without bits, or with a zero width or height, counts as missing rather than empty.
bool HasPixels(Surface* s) { return s != nullptr && s->GetBits() != nullptr && s->GetWidth() > 0 && s->GetHeight() > 0; }

// Missing is reported before a depth other than 32 bits on either side.
int Check(Surface* dest, Surface* source) {
  if (!HasPixels(dest) || !HasPixels(source)) return kMissing;
  if (dest->GetBitsPerPixel() != 32 || source->GetBitsPerPixel() != 32) return kUnsupported;
  return kDone;
}

// Rounds x ÷ 255 to the nearest integer for 0 ≤ x ≤ 65535; the packed twin
// uses the same steps.
inline uint32_t Div255(uint32_t x) {
  // Example: x = 255 × 255 = 65025 gives t = 65153, and (65153 + 254) >> 8 = 255. x = 128 gives
  // (256 + 1) >> 8 = 1, as 128 ÷ 255 ≈ 0.50 rounds.
  const uint32_t t = x + 128;
  return (t + (t >> 8)) >> 8;
}

// The three low bytes become (a × (255 − level) + b × level) ÷ 255, so level 0 gives a and 255
// gives b; the top byte is a's unchanged.
inline uint32_t BlendPixel(uint32_t a, uint32_t b, uint32_t level) {
  uint32_t out = a & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= Div255(ca * (255 - level) + cb * level) << shift;
  }
  return out;
}

}  // namespace

void BlendTwoRows32(uint32_t* dest, const uint32_t* a, const uint32_t* b, int32_t width, uint32_t level) {
  for (int32_t i = 0; i < width; ++i) dest[i] = BlendPixel(a[i], b[i], level);
}

void BlendTwoRows32Packed(uint32_t* dest, const uint32_t* a, const uint32_t* b, int32_t width, uint32_t level) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Each 16-bit lane holds at most 65025 + 128 + 254 = 65407, so the unsigned shifts round exactly
  // as Div255 does.
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(int16_t(255 - level)), wb = _mm_set1_epi16(int16_t(level));
  const __m128i half = _mm_set1_epi16(128);
  // The top byte of each result is taken from a, as in the one-pixel blend.
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  auto mix = [&](__m128i pa, __m128i pb) {
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(pa, wa), _mm_mullo_epi16(pb, wb));
    x = _mm_add_epi16(x, half);
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  };
  // Whatever is left over, fewer than four pixels or all of them without SSE2, goes through the
  // one-pixel loop below.
  for (; i + 4 <= width; i += 4) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i low = mix(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
    const __m128i high = mix(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
    const __m128i mixed = _mm_packus_epi16(low, high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i),
                     _mm_or_si128(_mm_andnot_si128(alpha, mixed), _mm_and_si128(alpha, va)));
  }
#endif
  BlendTwoRows32(dest + i, a + i, b + i, width - i, level);
}

int BackgroundPixelOps::BlendTwoSources(Surface* dest, Surface* a, Surface* b, uint8_t level, const Rect* rect) {
  if (const int code = Check(dest, a); code != kDone) return code;
  if (const int code = Check(dest, b); code != kDone) return code;
  // The blended area is the destination, clipped to rect when one is given, then to the size both
  // sources share. An empty area returns done with nothing marked.
  Rect area{0, 0, dest->GetWidth(), dest->GetHeight()};
  if (rect != nullptr && !IntersectRects(&area, area, *rect)) return kDone;
  const Rect common{0, 0, std::min(a->GetWidth(), b->GetWidth()), std::min(a->GetHeight(), b->GetHeight())};
  if (!IntersectRects(&area, area, common)) return kDone;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    auto row = [y, &area](Surface* s) { return reinterpret_cast<uint32_t*>(s->GetScanLine(y)) + area.left; };
    BlendTwoRows32Packed(row(dest), row(a), row(b), area.Width(), level);
  }
  dest->MarkDirty(area);
  return kDone;
}

int BackgroundPixelOps::AffineBlend(Surface* dest, Surface* source, const AffineMap& map, uint32_t, uint8_t blendMode,
                                    uint8_t opacity) {
  if (const int code = Check(dest, source); code != kDone) return code;
  if (opacity == 0) return kDone;
  auto draw = reinterpret_cast<PixelOpTransformDrawFn>(LibraryEntry(11));
  // A null entry means the library lacks the draw.
  if (draw == nullptr) return kUnsupported;
  const double w = source->GetWidth(), h = source->GetHeight();
  auto at = [&map](double x, double y, double* ox, double* oy) {
    *ox = map.xx * x + map.xy * y + map.tx;
    *oy = map.yx * x + map.yy * y + map.ty;
  };
  // The source's corners at the origin, top right and bottom left are carried through the map. A
  // non-finite corner drops the draw as done.
  double x0, y0, x1, y1, x2, y2;
  at(0, 0, &x0, &y0);
  at(w, 0, &x1, &y1);
  at(0, h, &x2, &y2);
  for (double v : {x0, y0, x1, y1, x2, y2})
    if (!std::isfinite(v)) return kDone;
  // The library copies in mode 0 and blends by texel alpha times the
  // opacity in mode 2; a translucent plain draw is an alpha blend of an
  // opaque picture.
  const int32_t mode = (blendMode == kBlendOpacity && opacity == 255) ? 0 : 2;
  const PixelOpImage to = ViewForLibrary(dest), from = ViewForLibrary(source);
  Rect changed;
  if (CallPixelOp([&] { return draw(&to, &from, x0, y0, x1, y1, x2, y2, nullptr, mode, 0, opacity, 0, 0, 0, nullptr); },
                  &changed) != 0)
    return kRefused;
  dest->MarkDirty(changed);
  return kDone;
}

int BackgroundPixelOps::StretchBlend(Surface* dest, Surface* source, const Rect& destRect, const Rect& sourceRect,
                                     uint32_t flags, uint8_t blendMode, uint8_t opacity) {
  if (const int code = Check(dest, source); code != kDone) return code;
  if (opacity == 0 || destRect.IsEmpty() || sourceRect.IsEmpty()) return kDone;
  Rect from = sourceRect;
  const Rect whole{0, 0, source->GetWidth(), source->GetHeight()};
  // The source rectangle must lie wholly inside the picture: partly outside is unsupported, wholly
  // outside is done.
  if (!IntersectRects(&from, from, whole) || !(from == sourceRect)) {
    // The library reads only inside the picture: a rectangle reaching past
    // it is refused rather than read outside.
    if (!IntersectRects(nullptr, sourceRect, whole)) return kDone;
    return kUnsupported;
  }
  if (blendMode == kBlendOpacity) {
    auto stretch = reinterpret_cast<PixelOpSpriteStretchFn>(LibraryEntry(kPixelOpSpriteStretch));
    if (stretch != nullptr) {
      const PixelOpImage to = ViewForLibrary(dest), view = ViewForLibrary(source);
      // kFiltered chooses resampling 1, otherwise nearest texel.
      const int32_t resampling = (flags & kFiltered) != 0 ? 1 : 0;
      Rect changed;
      if (CallPixelOp([&] { return stretch(&to, &view, &destRect, 0, 0, &from, 0, resampling, opacity, 0); },
                      &changed) != 0)
        return kRefused;
      dest->MarkDirty(changed);
      return kDone;
    }
  }
  // Without the library (or for an alpha blend) the engine's own
  // nearest-texel kernels do the work.
  const Size size{destRect.Width(), destRect.Height()};
  if (blendMode == kBlendAlpha)
    return dest->StretchAlphaBlend(source, &size, destRect.left, destRect.top, &from, false) == 0 ? kDone : kRefused;
  // Full opacity copies; any lower opacity blends.
  const int answer = opacity == 255 ? dest->StretchCopy(source, &size, destRect.left, destRect.top, &from, false)
                                    : dest->StretchBlendOpacity(source, opacity, &size, destRect.left, destRect.top,
                                                                &from);
  return answer == 0 ? kDone : kRefused;
}

BackgroundPixelOps& CurrentBackgroundPixelOps() { return gCurrent != nullptr ? *gCurrent : gBuiltin; }

// The previous pointer is returned so a caller can put it back; passing null returns to the
// built-in set.
BackgroundPixelOps* SetBackgroundPixelOps(BackgroundPixelOps* ops) {
  BackgroundPixelOps* previous = gCurrent;
  gCurrent = ops;
  return previous;
}

}  // namespace orrivel
