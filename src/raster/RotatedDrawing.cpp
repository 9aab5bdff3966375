/*
 * Draws a source surface turned by an angle and scaled about one of five anchor points. Check
 * validates the pair and the anchor. Place works out, in 64 bits, the scaled size, the centre of
 * rotation and the unturned corners, which start at (x, y) whatever the anchor. With the
 * pixel-operation library's transform draw present, three corners are turned in double precision,
 * and the library draws and reports its changed rectangle. Otherwise four corners are turned in
 * 16.16 fixed point and handed to the quad mapper, which marks its own damage.
 */
#include "raster/RotatedDrawing.h"

#include <algorithm>

#include "base/MathTables.h"
#include "base/WrappingInt32.h"
#include "raster/LibraryImageOps.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/QuadMapper.h"
#include "raster/Surface.h"

namespace orrivel {

namespace {

constexpr int kModeCopy = 0;
constexpr int kModeBlend = 2;

struct Placement {
  int64_t cx, cy;       // centre of rotation
  // The corner order matches QuadCornersOf's Z order, so each turned corner pairs with the
  // matching texture corner in the quad mapper.
  int64_t corners[4][2];  // (x, y), (x + sw, y), (x, y + sh), (x + sw, y + sh)
};

int Check(Surface* dest, Surface* source, uint8_t anchor) {
  if (GetMathTables() == nullptr || dest == nullptr || dest->GetBits() == nullptr ||
      source == nullptr || source->GetBits() == nullptr)
    return 1;
  if (dest->GetBitsPerPixel() != 32 || source->GetBitsPerPixel() != 32) return 2;
  // The anchor indexes the five-entry tables in Place, so anything above 4 is refused before they
  // are read.
  if (anchor > 4) return 3;
  return 0;
}

Placement Place(Surface* source, const Rect* sourceRect, uint8_t anchor, int32_t x, int32_t y,
                int32_t scale) {
  // A script's rectangle may be wider than a cell holds.
  const int64_t w = sourceRect != nullptr ? int64_t(sourceRect->right) - sourceRect->left : source->GetWidth();
  const int64_t h = sourceRect != nullptr ? int64_t(sourceRect->bottom) - sourceRect->top : source->GetHeight();
  // scale is 16.16 with 0x10000 as one, so a width of 100 at 0x18000 gives sw = 150.
  const int64_t sw = (w * scale) >> 16;
  const int64_t sh = (h * scale) >> 16;
  // Per anchor, 0 adds nothing, 1 adds half the scaled extent and 2 adds all of it. Anchor 0 turns
  // about the top-left, 1 the top-right, 2 the bottom-left, 3 the bottom-right and 4 the centre.
  // With sw 150 and sh 80, anchor 4 puts the centre at (x + 75, y + 40).
  static constexpr int kAnchorX[5] = {0, 2, 0, 2, 1};  // halves of sw
  static constexpr int kAnchorY[5] = {0, 0, 2, 2, 1};
  Placement p;
  p.cx = x + (kAnchorX[anchor] == 1 ? sw >> 1 : kAnchorX[anchor] == 2 ? sw : 0);
  p.cy = y + (kAnchorY[anchor] == 1 ? sh >> 1 : kAnchorY[anchor] == 2 ? sh : 0);
  const int64_t xs[4] = {x, x + sw, x, x + sw};
  const int64_t ys[4] = {y, y, y + sh, y + sh};
  for (int i = 0; i < 4; ++i) {
    p.corners[i][0] = xs[i];
    p.corners[i][1] = ys[i];
  }
  return p;
}

// 16.16 turn of the four corners. A script's rectangle (up to 2^32 a side)
// under the largest scale puts a corner 2^47 from the centre: the products
// and their sums take 128 bits.
void TurnFixed(const Placement& p, int32_t angle, Point out[4]) {
  const MathTables& tables = *GetMathTables();
  // The turn is read modulo the table, so any 32-bit angle negates.
  const int32_t t = WrappingMinus(0, angle);
  // The mask gives a period of 512 entries. s reads the same table a quarter period (128 entries)
  // behind c, so the pair acts as sine and cosine; the entries are 16.16, hence the >> 16 below.
  const __int128 c = tables.CosTable()[uint32_t(t) & 511];
  const __int128 s = tables.CosTable()[(uint32_t(t) - 128) & 511];
  for (int i = 0; i < 4; ++i) {
    const __int128 dx = p.corners[i][0] - p.cx, dy = p.corners[i][1] - p.cy;
    const __int128 px = p.cx + ((dx * c - dy * s) >> 16);
    const __int128 py = p.cy + ((dx * s + dy * c) >> 16);
    // Corners beyond the 32-bit range saturate at INT32_MIN or INT32_MAX instead of wrapping.
    out[i] = {int32_t(std::clamp<__int128>(px, INT32_MIN, INT32_MAX)),
              int32_t(std::clamp<__int128>(py, INT32_MIN, INT32_MAX))};
  }
}

int DrawThroughLibrary(Surface* dest, Surface* source, const Placement& p, int32_t angle,
                       const Rect* sourceRect, int mode, uint8_t opacity) {
  MathTables& tables = *GetMathTables();
  // If GetSinCosTable fails, the draw returns 2 without touching the destination.
  if (!tables.GetSinCosTable()) return 2;
  const double* table = tables.DoubleCosTable();
  const int32_t t = WrappingMinus(0, angle);
  const double c = table[uint32_t(t) & 511];
  const double s = table[(uint32_t(t) - 128) & 511];
  double turned[3][2];
  // Only top-left, top-right and bottom-left are turned, because the library call takes three
  // points.
  for (int i = 0; i < 3; ++i) {
    const double dx = double(p.corners[i][0] - p.cx), dy = double(p.corners[i][1] - p.cy);
    turned[i][0] = double(p.cx) + (dx * c - dy * s);
    turned[i][1] = double(p.cy) + (dx * s + dy * c);
  }
  auto fn = reinterpret_cast<PixelOpTransformDrawFn>(LibraryEntry(kPixelOpTransformDrawImage));
  const PixelOpImage d = ViewForLibrary(dest), src = ViewForLibrary(source);
  Rect changed;
  // A nonzero result from CallPixelOp gives 2 and marks nothing; otherwise the rectangle it
  // reports is marked dirty.
  if (CallPixelOp([&] {
        return fn(&d, &src, turned[0][0], turned[0][1], turned[1][0], turned[1][1], turned[2][0],
                  turned[2][1], sourceRect, mode, 0, opacity, 0, 0, 0, nullptr);
      }, &changed) != 0)
    return 2;
  dest->MarkDirty(changed);
  return 0;
}

Rect SourceArea(Surface* source, const Rect* sourceRect) {
  return sourceRect != nullptr ? *sourceRect : *source->GetClipRectPtr();
}

}  // namespace

int DrawRotated(Surface* dest, Surface* source, uint8_t anchor, int32_t x, int32_t y,
                int32_t angle, int32_t scale, const Rect* sourceRect, const Rect* destClip) {
  if (const int code = Check(dest, source, anchor); code != 0) return code;
  const Placement p = Place(source, sourceRect, anchor, x, y, scale);
  // Only an unkeyed source goes to the library. A keyed one takes the fixed-point quad path, where
  // SurfaceMapQuadTexture skips key-coloured texels.
  if (source->GetColorKey() == kNoColorKey && LibraryEntry(kPixelOpTransformDrawImage) != nullptr)
    return DrawThroughLibrary(dest, source, p, angle, sourceRect, kModeCopy, 255);
  Point corners[4];
  TurnFixed(p, angle, corners);
  const Rect area = SourceArea(source, sourceRect);
  return SurfaceMapQuad(dest, source, corners, &area, destClip);
}

int DrawRotatedAlt(Surface* dest, Surface* source, uint8_t anchor, int32_t x, int32_t y,
                   int32_t angle, int32_t scale, uint8_t opacity, const Rect* sourceRect,
                   const Rect* destClip) {
  if (const int code = Check(dest, source, anchor); code != 0) return code;
  const Placement p = Place(source, sourceRect, anchor, x, y, scale);
  // Here the library is used whenever it is present, in blend mode at the given opacity, keyed
  // source or not.
  if (LibraryEntry(kPixelOpTransformDrawImage) != nullptr)
    return DrawThroughLibrary(dest, source, p, angle, sourceRect, kModeBlend, opacity);
  Point corners[4], texels[4];
  TurnFixed(p, angle, corners);
  QuadCornersOf(SourceArea(source, sourceRect), texels);
  // The fallback blends by texel alpha through the opacity's table, with span flag 0.
  return SurfaceMapQuadTextureAlt(dest, source, corners, texels, opacity, destClip, 0);
}

int Surface::DrawRotated(Surface* source, uint8_t anchor, int32_t x, int32_t y, int32_t angle,
                         int32_t scale, const Rect* sourceRect, const Rect* destClip) {
  return orrivel::DrawRotated(this, source, anchor, x, y, angle, scale, sourceRect, destClip);
}

int Surface::DrawRotatedAlt(Surface* source, uint8_t anchor, int32_t x, int32_t y, int32_t angle,
                            int32_t scale, uint8_t opacity, const Rect* sourceRect,
                            const Rect* destClip) {
  return orrivel::DrawRotatedAlt(this, source, anchor, x, y, angle, scale, opacity, sourceRect,
                                 destClip);
}

}  // namespace orrivel
