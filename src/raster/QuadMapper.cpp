/*
 * Draws a source surface's texels into a destination quadrilateral by giving quad_map::MapQuad a
 * per-pixel writer: a plain store, a store that skips texels equal to a colour key, or a blend
 * whose strength comes from the texel's top byte. The Surface-level functions check both surfaces
 * for pixels and 32-bit depth, take the given clip or else the destination's own clip rectangle,
 * and pick the writer from the source's colour key or the MMX flag. After drawing they mark the
 * clipped bounding box of the destination points dirty. The Surface members only forward here with
 * this as the destination.
 */
#include "raster/QuadMapper.h"

#include "base/WrappingInt32.h"
#include "raster/BlendTables.h"
#include "raster/KernelFlags.h"
#include "raster/QuadMapLoop.h"
#include "raster/Surface.h"

namespace orrivel {

int MapQuadTexture(Image* dest, Surface* source, const Point destPoints[4],
                   const Point sourcePoints[4], const Rect& clip, uint8_t spanFlag) {
  return quad_map::MapQuad(dest, source, destPoints, sourcePoints, clip, spanFlag,
                           [](uint32_t* d, uint32_t t) { *d = t; });
}

int MapQuadTextureKeyed(Image* dest, Surface* source, const Point destPoints[4],
                        const Point sourcePoints[4], const Rect& clip, uint8_t spanFlag,
                        uint32_t key) {
  return quad_map::MapQuad(dest, source, destPoints, sourcePoints, clip, spanFlag,
                           [key](uint32_t* d, uint32_t t) {
                             // The whole 32-bit texel is compared, top byte included; a match
                             // leaves the destination pixel as it was.
                             if (t != key) *d = t;
                           });
}

int MapQuadTextureB(Image* dest, Surface* source, const Point destPoints[4],
                    const Point sourcePoints[4], const Rect& clip, uint8_t spanFlag,
                    const uint8_t* levelMap) {
  return quad_map::MapQuad(
      dest, source, destPoints, sourcePoints, clip, spanFlag,
      [levelMap](uint32_t* d, uint32_t t) {
        // The texel's top byte indexes the level map, whose value picks the multiplier m. Each of
        // the three low channels moves from the destination toward the texel by m/256 of the
        // signed difference, and the destination's top byte is kept. For example, dc 100, tc 200,
        // m 128 gives 100 + 50 = 150, and dc 200, tc 100 gives 200 - 50 = 150.
        const int32_t m = OpacityMultiplierTable[levelMap[t >> 24]].blue;
        uint32_t out = *d & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
          const int32_t dc = int32_t((*d >> shift) & 0xFF);
          const int32_t tc = int32_t((t >> shift) & 0xFF);
          out |= uint32_t((dc + (((tc - dc) * m) >> 8)) & 0xFF) << shift;
        }
        *d = out;
      });
}

// Right and bottom are exclusive, so {0, 0, 10, 5} gives (0,0), (9,0), (0,4), (9,4) in the Z order
// the mapper expects.
void QuadCornersOf(const Rect& rect, Point out[4]) {
  out[0] = {rect.left, rect.top};
  // The last column and row of a rectangle a script gave, any 32-bit one.
  const int32_t lastX = WrappingMinus(rect.right, 1), lastY = WrappingMinus(rect.bottom, 1);
  out[1] = {lastX, rect.top};
  out[2] = {rect.left, lastY};
  out[3] = {lastX, lastY};
}

namespace {

// Pixels and depths of both sides: 0 usable, 1 no pixels, 2 not 32 bits.
int CheckPair(Surface* dest, Surface* source) {
  if (dest == nullptr || dest->GetBits() == nullptr || source == nullptr ||
      source->GetBits() == nullptr)
    return 1;
  if (dest->GetBitsPerPixel() != 32 || source->GetBitsPerPixel() != 32) return 2;
  return 0;
}

// The bounding box of the destination points, clipped, marked dirty.
void MarkQuadBox(Surface* dest, const Point destPoints[4], const Rect& clip) {
  Rect box{destPoints[0].x, destPoints[0].y, destPoints[0].x, destPoints[0].y};
  for (int i = 1; i < 4; ++i) {
    box.left = std::min(box.left, destPoints[i].x);
    box.top = std::min(box.top, destPoints[i].y);
    box.right = std::max(box.right, destPoints[i].x);
    box.bottom = std::max(box.bottom, destPoints[i].y);
  }
  // The mapper draws only inside the clip cut to the destination, so the
  // damage never leaves the surface either.
  const Rect bounds{0, 0, dest->GetWidth(), dest->GetHeight()};
  // The box must overlap the clip and then the surface; an empty overlap at either step marks
  // nothing.
  if (IntersectRects(&box, box, clip) && IntersectRects(&box, box, bounds)) dest->MarkDirty(box);
}

// A null destClip falls back to the destination's clip rectangle, so the returned reference lives
// as long as dest.
const Rect& ClipOf(Surface* dest, const Rect* destClip) {
  return destClip != nullptr ? *destClip : *dest->GetClipRectPtr();
}

}  // namespace

int SurfaceMapQuadTexture(Surface* dest, Surface* source, const Point destPoints[4],
                          const Point sourcePoints[4], const Rect* destClip, uint8_t spanFlag) {
  if (const int code = CheckPair(dest, source); code != 0) return code;
  const Rect& clip = ClipOf(dest, destClip);
  const uint32_t key = source->GetColorKey();
  // A keyed source takes the keyed writer; kNoColorKey means no key is set, and every texel is
  // stored.
  if (key != kNoColorKey)
    MapQuadTextureKeyed(dest, source, destPoints, sourcePoints, clip, spanFlag, key);
  else
    MapQuadTexture(dest, source, destPoints, sourcePoints, clip, spanFlag);
  // The damage comes from the destination points and the clip alone, not from what the mapper
  // drew.
  MarkQuadBox(dest, destPoints, clip);
  return 0;
}

int SurfaceMapQuad(Surface* dest, Surface* source, const Point destPoints[4],
                   const Rect* sourceRect, const Rect* destClip, bool flagged) {
  if (const int code = CheckPair(dest, source); code != 0) return code;
  Point corners[4];
  // A null source rectangle maps the source's clip rectangle, and its corners become the texture
  // points, so that whole area stretches over the quad.
  QuadCornersOf(sourceRect != nullptr ? *sourceRect : *source->GetClipRectPtr(), corners);
  return SurfaceMapQuadTexture(dest, source, destPoints, corners, destClip, flagged ? 1 : 0);
}

int SurfaceMapQuadTextureAlt(Surface* dest, Surface* source, const Point destPoints[4],
                             const Point sourcePoints[4], uint8_t opacity, const Rect* destClip,
                             uint8_t spanFlag) {
  if (const int code = CheckPair(dest, source); code != 0) return code;
  const Rect& clip = ClipOf(dest, destClip);
  // The opacity picks one ProductTable row, which the writer indexes with each texel's top byte.
  // This path never looks at the colour key.
  const uint8_t* map = ProductTable[opacity];
  if (MmxFlag())
    MapQuadTextureBMmx(dest, source, destPoints, sourcePoints, clip, spanFlag, map);
  else
    MapQuadTextureB(dest, source, destPoints, sourcePoints, clip, spanFlag, map);
  MarkQuadBox(dest, destPoints, clip);
  return 0;
}

int Surface::MapQuad(Surface* source, const Point destPoints[4], const Rect* sourceRect,
                     const Rect* destClip) {
  return SurfaceMapQuad(this, source, destPoints, sourceRect, destClip, false);
}

int Surface::MapQuadFlagged(Surface* source, const Point destPoints[4], const Rect* sourceRect,
                            const Rect* destClip) {
  return SurfaceMapQuad(this, source, destPoints, sourceRect, destClip, true);
}

int Surface::MapQuadTexture(Surface* source, const Point destPoints[4],
                            const Point sourcePoints[4], const Rect* destClip, uint8_t spanFlag) {
  return SurfaceMapQuadTexture(this, source, destPoints, sourcePoints, destClip, spanFlag);
}

int Surface::MapQuadTextureAlt(Surface* source, const Point destPoints[4],
                               const Point sourcePoints[4], uint8_t opacity, const Rect* destClip,
                               uint8_t spanFlag) {
  return SurfaceMapQuadTextureAlt(this, source, destPoints, sourcePoints, opacity, destClip,
                                  spanFlag);
}

}  // namespace orrivel
