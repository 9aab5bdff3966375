// Drawing entries: the stretched draw, which steps through the source as the
// engine's own stretched kernels do, and the transformed draw of rotated
// pictures.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/pixelops/EngineBlends.h"
#include "platform/pixelops/Entries.h"
#include "raster/StretchStep.h"

namespace pixelops {

using orrivel::PixelOpImage;
using orrivel::Rect;

namespace {

// d + (((t - d) * m) >> 8) on the colour channels, destination alpha kept.
uint32_t BlendColour(uint32_t d, uint32_t t, int32_t m) {
  uint32_t out = d & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t dc = int32_t((d >> shift) & 0xFF);
    const int32_t tc = int32_t((t >> shift) & 0xFF);
    out |= uint32_t((dc + (((tc - dc) * m) >> 8)) & 0xFF) << shift;
  }
  return out;
}

// How a stretched texel lands: blended toward at the level (mode 0; an
// image draw's copies the whole word at the full level), blended by its
// alpha times the level (mode 2) or composited over at the level (mode 3),
// each as the engine's own kernel rounds it (modes 0 and 2 as the caller
// asks).
struct TexelPut {
  int32_t mode = 0;
  uint32_t level = 255;
  int32_t rounding = orrivel::kPixelOpRoundAsImageDraw;
  void operator()(uint32_t& out, uint32_t texel) const {
    switch (mode) {
      case 0:
        out = EngineOpacityAs(out, texel, level, rounding);
        return;
      case 2:
        out = EngineBlendByAlpha(out, texel, level, rounding);
        return;
      default:
        out = EngineComposite(out, texel, level);
        return;
    }
  }
};

// The engine's stretch stepping along one axis: each destination pixel
// reads the source pixel `step` (plus a carry) past the one before, the
// error starting one below minus the destination length, so that a carry
// comes only once it has passed 0. A walk that starts `skipped` pixels in
// reads what the whole walk reads there.
struct EngineWalk {
  int64_t step = 0, remainder = 0, denominator = 1, error = 0;

  EngineWalk(int64_t sourceLength, int64_t destLength)
      : step(sourceLength / destLength),
        remainder(sourceLength % destLength),
        denominator(destLength),
        error(-destLength - 1) {}

  // Source pixels passed over by the first `skipped` destination pixels,
  // by the engine's own rule for a cut walk.
  int64_t Skip(int64_t skipped) { return orrivel::SkipStretched(skipped, step, remainder, denominator, &error); }

  // Source offsets, from the first one read, of `count` destination pixels.
  std::vector<int64_t> Offsets(int64_t count) const {
    std::vector<int64_t> out(static_cast<size_t>(count));
    int64_t e = error, at = 0;
    for (int64_t i = 0; i < count; ++i) {
      out[size_t(i)] = at;
      at += step;
      e += remainder;
      if (e >= 0) {
        ++at;
        e -= denominator;
      }
    }
    return out;
  }
};

}  // namespace

int32_t StretchDraw(const PixelOpImage* target, const PixelOpImage* source, int32_t destX,
                    int32_t destY, int32_t destWidth, int32_t destHeight, int32_t sourceX,
                    int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, int32_t mode, int32_t,
                    int32_t opacity, int32_t rounding) {
  CountCall(orrivel::kPixelOpStretchDrawImage);
  if (!Usable32(target) || !Usable32(source)) return kRefused;
  if (mode != 0 && mode != 2 && mode != 3) return kRefused;
  const TexelPut put{mode, uint32_t(std::clamp(opacity, 0, 255)), rounding};
  if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return kRefused;
  if (sourceX < 0 || sourceY < 0 || int64_t{sourceX} + sourceWidth > source->width ||
      int64_t{sourceY} + sourceHeight > source->height)
    return kRefused;
  // Only destination pixels inside the target are visited.
  const int64_t i0 = std::max<int64_t>(0, -int64_t{destX});
  const int64_t i1 = std::min<int64_t>(destWidth, int64_t{target->width} - destX);
  const int64_t j0 = std::max<int64_t>(0, -int64_t{destY});
  const int64_t j1 = std::min<int64_t>(destHeight, int64_t{target->height} - destY);
  if (i0 >= i1 || j0 >= j1 || put.level == 0) {
    ChangedRect() = {};
    return kDone;
  }
  // Clipped at the target's left and top, the walks go on where the whole
  // ones would be; right and bottom only end them.
  EngineWalk across(sourceWidth, destWidth), down(sourceHeight, destHeight);
  const int64_t firstColumn = sourceX + across.Skip(i0);
  const int64_t firstRow = sourceY + down.Skip(j0);
  const std::vector<int64_t> columns = across.Offsets(i1 - i0);
  const std::vector<int64_t> rows = down.Offsets(j1 - j0);
  for (int64_t j = j0; j < j1; ++j) {
    const uint32_t* in = Row32(source, firstRow + rows[size_t(j - j0)]) + firstColumn;
    uint32_t* out = Row32(target, destY + j) + destX;
    for (int64_t i = i0; i < i1; ++i) put(out[i], in[columns[size_t(i - i0)]]);
  }
  ChangedRect() = {int32_t(destX + i0), int32_t(destY + j0), int32_t(destX + i1),
                   int32_t(destY + j1)};
  return kDone;
}

int32_t TransformDraw(const PixelOpImage* target, const PixelOpImage* source, double x0,
                      double y0, double x1, double y1, double x2, double y2,
                      const Rect* sourceRect, int32_t mode, int32_t, int32_t opacity, int32_t, int32_t,
                      int32_t, const Rect* clip) {
  if (!Usable32(target) || !Usable32(source)) return kRefused;
  if (mode != 0 && mode != 2) return kRefused;
  const Rect area = sourceRect != nullptr ? *sourceRect : Rect{0, 0, source->width, source->height};
  if (area.IsEmpty()) return kRefused;
  for (double v : {x0, y0, x1, y1, x2, y2})
    if (!std::isfinite(v)) return kRefused;
  ChangedRect() = {};
  const double ax = x1 - x0, ay = y1 - y0;  // along the source rows
  const double bx = x2 - x0, by = y2 - y0;  // down the source columns
  const double det = ax * by - ay * bx;
  if (det == 0.0) return kDone;  // a collapsed picture covers no pixel centre
  const double x3 = x1 + bx, y3 = y1 + by;
  auto span = [](double a, double b, double c, double d, int32_t limit, int32_t* lo, int32_t* hi) {
    const double least = std::min({a, b, c, d}), most = std::max({a, b, c, d});
    *lo = int32_t(std::clamp(std::floor(least), 0.0, double(limit)));
    *hi = int32_t(std::clamp(std::ceil(most), 0.0, double(limit)));
  };
  Rect box;
  span(x0, x1, x2, x3, target->width, &box.left, &box.right);
  span(y0, y1, y2, y3, target->height, &box.top, &box.bottom);
  box = ClipBox(box, clip);
  if (box.IsEmpty()) return kDone;
  // In 64 bits: a source rectangle spanning most of the 32-bit range is
  // refused texel by texel below, not wrapped here.
  const int64_t w = int64_t(area.right) - area.left, h = int64_t(area.bottom) - area.top;
  const int32_t level = std::clamp(opacity, 0, 255);
  for (int32_t py = box.top; py < box.bottom; ++py) {
    uint32_t* out = Row32(target, py);
    for (int32_t px = box.left; px < box.right; ++px) {
      const double cx = px + 0.5 - x0, cy = py + 0.5 - y0;
      const double s = (cx * by - cy * bx) / det;
      const double t = (ax * cy - ay * cx) / det;
      if (!(s >= 0.0 && s < 1.0 && t >= 0.0 && t < 1.0)) continue;
      const int64_t col = area.left + std::min<int64_t>(int64_t(s * double(w)), w - 1);
      const int64_t row = area.top + std::min<int64_t>(int64_t(t * double(h)), h - 1);
      if (col < 0 || col >= source->width || row < 0 || row >= source->height) continue;
      const uint32_t texel = Row32(source, row)[col];
      if (mode == 0) {
        out[px] = texel;
      } else {
        const int32_t k = (level * int32_t(texel >> 24) + 127) / 255;
        out[px] = BlendColour(out[px], texel, k == 0 ? 0 : k + 1);
      }
    }
  }
  ChangedRect() = box;
  return kDone;
}

}  // namespace pixelops
