// Entries of the named transitions: a colour fill and a colour blend over a
// rectangle, the cross blend of two pictures and the rule blend through an
// 8-bit rule image (arithmetic stated in raster/PixelOpEntries.h).

#include <algorithm>

#include "platform/pixelops/BlendRows.h"
#include "platform/pixelops/Entries.h"

namespace pixelops {

using orrivel::PixelOpImage;
using orrivel::Rect;

namespace {

// A band of width x height placed at an origin in each image it touches,
// cut so that every origin + offset stays inside its image.
struct Band {
  // Offsets into the band, half-open: columns i0..i1 and rows j0..j1, starting as 0..width and
  // 0..height; 64-bit so origin plus offset cannot overflow.
  int64_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  bool Empty() const { return i0 >= i1 || j0 >= j1; }
  // Offset i lands inside the image only when 0 <= x + i < width, that is i >= -x and i < width -
  // x; e.g. x = -3, image width 5, band 0..10 becomes 3..8.
  void CutTo(const PixelOpImage* image, int64_t x, int64_t y) {
    i0 = std::max(i0, -x);
    i1 = std::min(i1, int64_t{image->width} - x);
    j0 = std::max(j0, -y);
    j1 = std::min(j1, int64_t{image->height} - y);
  }
};

// The rectangle (null: the whole image) cut to the image; false when
// nothing is left.
bool CutRect(const PixelOpImage* target, const Rect* rect, Rect* out) {
  const Rect whole{0, 0, target->width, target->height};
  // A null rect stands for the whole image.
  if (rect == nullptr) rect = &whole;
  out->left = std::max(rect->left, 0);
  out->top = std::max(rect->top, 0);
  out->right = std::min(rect->right, target->width);
  out->bottom = std::min(rect->bottom, target->height);
  // A rect that lies wholly outside the image ends with left >= right or top >= bottom and reports
  // nothing to do.
  return out->left < out->right && out->top < out->bottom;
}

// Records the written area in target coordinates, or an empty rect when the band was cut to
// nothing.
void SetChanged(const Band& band, int64_t x, int64_t y) {
  if (band.Empty()) {
    ChangedRect() = {};
    return;
  }
  ChangedRect() = {int32_t(x + band.i0), int32_t(y + band.j0), int32_t(x + band.i1),
                   int32_t(y + band.j1)};
}

}  // namespace

// Level sweeps a threshold t from 0 to 255 + v, and each rule value r gets (t - r) * 255 / v
// clamped to 0..255. For example, v = 64 and level 128 give t = 160, so r = 128 weighs 127. Level
// 0 weighs every r 0, and level 255 weighs every r 255.
void RuleWeights(uint8_t weights[256], int32_t level, int32_t vague) {
  // A vague below 1 counts as 1, which keeps the division defined and gives a hard edge at t.
  const int64_t v = std::max(vague, 1);
  const int64_t t = int64_t{std::clamp(level, 0, 255)} * (255 + v) / 255;
  for (int64_t r = 0; r < 256; ++r) weights[r] = uint8_t(std::clamp<int64_t>((t - r) * 255 / v, 0, 255));
}

int32_t FillRect(const PixelOpImage* target, uint32_t color, const Rect* rect) {
  CountCall(orrivel::kPixelOpFillRect);
  // An image that passes Usable8 is filled byte-wise with the low byte of color; Usable32 is
  // consulted only otherwise.
  const bool indexed = Usable8(target);
  if (!indexed && !Usable32(target)) return 0;
  Rect r;
  // Nothing to fill still counts as success (1), with the changed area emptied; only an unusable
  // target returns 0.
  if (!CutRect(target, rect, &r)) {
    ChangedRect() = {};
    return 1;
  }
  for (int32_t y = r.top; y < r.bottom; ++y) {
    if (indexed) {
      // Rows are found through pitch, widened to 64 bits before the multiply.
      uint8_t* row = target->bits + int64_t{y} * target->pitch;
      std::fill(row + r.left, row + r.right, uint8_t(color));
    } else {
      uint32_t* row = Row32(target, y);
      std::fill(row + r.left, row + r.right, color);
    }
  }
  ChangedRect() = r;
  return 1;
}

int32_t BlendValue(const PixelOpImage* target, int32_t value, int32_t level, const Rect* rect, int32_t flag) {
  CountCall(orrivel::kPixelOpEntry5);
  if (!Usable32(target) || level < 0 || level > 255) return 0;
  Rect r;
  // Level 0 would leave every pixel as it is, so it is handled as an empty success.
  if (!CutRect(target, rect, &r) || level == 0) {
    ChangedRect() = {};
    return 1;
  }
  // As the colour blend rounds: each channel the sum of two rounded products.
  const uint32_t keep = 255 - uint32_t(level), take = uint32_t(level), word = uint32_t(value);
  // A nonzero flag takes the alpha byte (shift 24) into the blend as well.
  const int last = flag != 0 ? 24 : 16;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint32_t* row = Row32(target, y);
    for (int32_t x = r.left; x < r.right; ++x) {
      // With flag 0 the target keeps its own alpha byte.
      uint32_t out = flag != 0 ? 0 : row[x] & 0xFF000000u;
      for (int shift = 0; shift <= last; shift += 8)
        out |= (Product(keep, (row[x] >> shift) & 0xFF) + Product(take, (word >> shift) & 0xFF)) << shift;
      row[x] = out;
    }
  }
  ChangedRect() = r;
  return 1;
}

int32_t FillAlphaByte(const PixelOpImage* target, int32_t value, const Rect* rect) {
  CountCall(orrivel::kPixelOpEntry7);
  if (!Usable32(target)) return 0;
  Rect r;
  if (!CutRect(target, rect, &r)) {
    ChangedRect() = {};
    return 1;
  }
  // Only the low byte of value counts, so 0x1FF writes alpha 0xFF.
  const uint32_t alpha = uint32_t(value & 0xFF) << 24;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint32_t* row = Row32(target, y);
    for (int32_t x = r.left; x < r.right; ++x) row[x] = (row[x] & 0x00FFFFFFu) | alpha;
  }
  ChangedRect() = r;
  return 1;
}

int32_t BlendColor(const PixelOpImage* target, uint32_t color, int32_t level, const Rect* rect) {
  CountCall(orrivel::kPixelOpBlendColor);
  if (!Usable32(target) || level < 0 || level > 255) return 0;
  Rect r;
  if (!CutRect(target, rect, &r) || level == 0) {
    ChangedRect() = {};
    return 1;
  }
  // Each channel is the sum of two rounded products, as the engine's own
  // tint rounds it, so a tint drawn here matches one drawn there.
  const uint32_t keep = 255 - uint32_t(level), take = uint32_t(level);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint32_t* row = Row32(target, y);
    for (int32_t x = r.left; x < r.right; ++x) {
      // The target keeps its own alpha byte, and color's alpha byte is never read.
      uint32_t out = row[x] & 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8)
        out |= (Product(keep, (row[x] >> shift) & 0xFF) + Product(take, (color >> shift) & 0xFF)) << shift;
      row[x] = out;
    }
  }
  ChangedRect() = r;
  return 1;
}

int32_t CrossBlend(const PixelOpImage* target, const PixelOpImage* from, const PixelOpImage* to,
                   int32_t level, int32_t, int32_t destX, int32_t destY, int32_t width,
                   int32_t height, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  if (!Usable32(target) || !Usable32(from) || !Usable32(to) || level < 0 || level > 255)
    return kRefused;
  // A negative width or height gives an empty band and writes nothing.
  Band band{0, std::max(width, 0), 0, std::max(height, 0)};
  // After these cuts every offset in the band is a valid pixel of all three images, so the loops
  // below need no further checks.
  band.CutTo(target, destX, destY);
  band.CutTo(from, fromX, fromY);
  band.CutTo(to, toX, toY);
  for (int64_t j = band.j0; j < band.j1; ++j) {
    // The row pointers start at each origin and are indexed by the band offset, so out[i] is the
    // pixel at destX + i.
    uint32_t* out = Row32(target, destY + j) + destX;
    const uint32_t* a = Row32(from, fromY + j) + fromX;
    const uint32_t* b = Row32(to, toY + j) + toX;
    for (int64_t i = band.i0; i < band.i1; ++i) out[i] = Mix(a[i], b[i], uint32_t(level));
  }
  SetChanged(band, destX, destY);
  return kDone;
}

int32_t BlendRows(uint32_t* destination, const uint32_t* from, const uint32_t* to, int32_t count,
                  int32_t level) {
  if (destination == nullptr || from == nullptr || to == nullptr || level < 0 || level > 255)
    return kRefused;
  // A count of zero or below writes nothing and still reports kDone.
  for (int32_t i = 0; i < count; ++i) destination[i] = Mix(from[i], to[i], uint32_t(level));
  return kDone;
}

int32_t RuleBlend(const PixelOpImage* target, const PixelOpImage* from, const PixelOpImage* to,
                  const PixelOpImage* rule, int32_t level, int32_t vague, int32_t, int32_t destX,
                  int32_t destY, int32_t width, int32_t height, int32_t fromX, int32_t fromY,
                  int32_t toX, int32_t toY, int32_t areaX, int32_t areaY) {
  if (!Usable32(target) || !Usable32(from) || !Usable32(to) || !Usable8(rule) || level < 0 ||
      level > 255)
    return kRefused;
  Band band{0, std::max(width, 0), 0, std::max(height, 0)};
  band.CutTo(target, destX, destY);
  band.CutTo(from, fromX, fromY);
  band.CutTo(to, toX, toY);
  band.CutTo(rule, areaX, areaY);
  // The weight table is built once per call, and the 8-bit rule pixel indexes it directly, so any
  // rule value is in range.
  uint8_t weights[256];
  RuleWeights(weights, level, vague);
  for (int64_t j = band.j0; j < band.j1; ++j) {
    uint32_t* out = Row32(target, destY + j) + destX;
    const uint32_t* a = Row32(from, fromY + j) + fromX;
    const uint32_t* b = Row32(to, toY + j) + toX;
    // The rule image is 8-bit, so its rows are addressed in bytes through its pitch.
    const uint8_t* r = rule->bits + (areaY + j) * rule->pitch + areaX;
    for (int64_t i = band.i0; i < band.i1; ++i) out[i] = Mix(a[i], b[i], weights[r[i]]);
  }
  SetChanged(band, destX, destY);
  return kDone;
}

}  // namespace pixelops
