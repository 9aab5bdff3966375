/*
 * Pixel kernels over 32-bit destinations: fills, copies, 8-bit palette expansion and blends, each
 * walking a width × height block row by row. A row advances by width*4 bytes plus a skip, the
 * bytes between the end of one row's pixels and the start of the next. Stretched kernels take the
 * full source pitch and a StretchStep instead of a source skip. Most kernels only choose a
 * per-pixel op and hand it to a kernel_loops walker (straight, mirrored or stretched); the keyed
 * forms wrap that same op with the key.
 */
#include "raster/Kernels32.h"

#include <cstring>

#include "raster/CopyBytes.h"
#include "raster/KernelLoops.h"
#include "raster/PixelOps32.h"

namespace orrivel {

namespace loops = kernel_loops;
namespace ops = pixel_ops;

// Writes value into every pixel of each row; a width or height of zero or less writes nothing. For
// a 640-pixel row in a 2600-byte pitch, dstSkip is 2600 - 2560 = 40.
void FillPixels32(void* dst, int dstSkip, int width, int height, uint32_t value) {
  uint8_t* row = static_cast<uint8_t*>(dst);
  for (int y = 0; y < height; ++y) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < width; ++x) d[x] = value;
    row += ptrdiff_t(width) * 4 + dstSkip;
  }
}

// Keeps each destination pixel's top byte and replaces its low three bytes with color's; color's
// own top byte is dropped. A pixel 0xAB112233 filled with 0x12345678 becomes 0xAB345678.
void FillColorKeepAlpha32(void* dst, int dstSkip, int width, int height, uint32_t color) {
  const uint32_t low = color & 0x00FFFFFFu;
  uint8_t* row = static_cast<uint8_t*>(dst);
  for (int y = 0; y < height; ++y) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < width; ++x) d[x] = (d[x] & 0xFF000000u) | low;
    row += ptrdiff_t(width) * 4 + dstSkip;
  }
}

namespace {
// The per-pixel op of every unblended copy below: the source pixel replaces the destination pixel.
constexpr auto kCopy = [](uint32_t& d, uint32_t s) { d = s; };
}

// Unkeyed straight copies skip kernel_loops, because each row is a plain run of bytes for
// CopyBytes.
void CopyPixels32(void* dst, const void* src, int dstSkip, int srcSkip, int width, int height) {
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dst);
  const size_t rowBytes = size_t(width) * 4;
  // With rows back to back on both sides, a 10 × 3 block is one 120-byte copy instead of three
  // 40-byte ones.
  if (dstSkip == 0 && srcSkip == 0) {  // contiguous rows: one block
    CopyBytes(d, s, rowBytes * size_t(height));
    return;
  }
  for (int y = 0; y < height; ++y) {
    CopyBytes(d, s, rowBytes);
    d += ptrdiff_t(rowBytes) + dstSkip;
    s += ptrdiff_t(rowBytes) + srcSkip;
  }
}

// The keyed copy is kCopy wrapped by kernel_loops::Keyed and walked straight, over the same skips
// as the plain copy.
void CopyPixels32Keyed(void* dst, const void* src, int dstSkip, int srcSkip, int width, int height,
                       uint32_t key) {
  loops::Straight<uint32_t, uint32_t>(dst, src, dstSkip, srcSkip, width, height,
                                      loops::Keyed(key, kCopy));
}

// Stretched kernels take srcPitch where the others take a source skip, and leave to step which
// source pixel feeds each destination pixel. The bool template argument is false here and true in
// the stretched-mirror kernels.
void StretchCopyPixels32(void* dst, const void* src, int dstSkip, int srcPitch, int width, int height,
                         const StretchStep& step) {
  loops::Stretched<uint32_t, uint32_t, false>(dst, src, dstSkip, srcPitch, width, height, step, kCopy);
}

void StretchCopyPixels32Keyed(void* dst, const void* src, int dstSkip, int srcPitch, int width,
                              int height, const StretchStep& step, uint32_t key) {
  loops::Stretched<uint32_t, uint32_t, false>(dst, src, dstSkip, srcPitch, width, height, step,
                                              loops::Keyed(key, kCopy));
}

// Mirrored copies use the mirrored walker with unstretched skips. The keyed form wraps kCopy in
// Keyed, as the straight keyed copy does.
void MirrorCopyPixels32(void* dst, const void* src, int dstSkip, int srcSkip, int width, int height) {
  loops::Mirrored<uint32_t, uint32_t>(dst, src, dstSkip, srcSkip, width, height, kCopy);
}

void MirrorCopyPixels32Keyed(void* dst, const void* src, int dstSkip, int srcSkip, int width,
                             int height, uint32_t key) {
  loops::Mirrored<uint32_t, uint32_t>(dst, src, dstSkip, srcSkip, width, height,
                                      loops::Keyed(key, kCopy));
}

// Stretch and mirror together: the stretched walker with its mirror flag set.
void StretchMirrorCopyPixels32(void* dst, const void* src, int dstSkip, int srcPitch, int width,
                               int height, const StretchStep& step) {
  loops::Stretched<uint32_t, uint32_t, true>(dst, src, dstSkip, srcPitch, width, height, step, kCopy);
}

void StretchMirrorCopyPixels32Keyed(void* dst, const void* src, int dstSkip, int srcPitch, int width,
                                    int height, const StretchStep& step, uint32_t key) {
  loops::Stretched<uint32_t, uint32_t, true>(dst, src, dstSkip, srcPitch, width, height, step,
                                             loops::Keyed(key, kCopy));
}

// --- palette expansion ----------------------------------------------------

namespace {
// Each source byte selects a 32-bit palette entry, so the palette must cover every index the
// source uses, up to 256 entries.
auto ExpandOp(const uint32_t* palette) {
  return [palette](uint32_t& d, uint8_t index) { d = palette[index]; };
}
auto ExpandKeyedOp(const uint32_t* palette, uint32_t key) {
  // Only the key's low byte counts. It is compared with the source index, not with the expanded
  // colour, and a match leaves the destination pixel untouched. A key of 0x00000105 skips index 5.
  const uint8_t keyIndex = static_cast<uint8_t>(key);
  return [palette, keyIndex](uint32_t& d, uint8_t index) {
    if (index != keyIndex) d = palette[index];
  };
}
}  // namespace

// The eight expansion kernels follow the copy set (straight, stretched, mirrored and
// stretched-mirrored, each plain or keyed), reading one-byte sources into four-byte destinations.
void ExpandPalette8To32(void* dst, const void* src, int dstSkip, int srcSkip, int width, int height,
                        const uint32_t* palette) {
  loops::Straight<uint32_t, uint8_t>(dst, src, dstSkip, srcSkip, width, height, ExpandOp(palette));
}

void ExpandPalette8To32Keyed(void* dst, const void* src, int dstSkip, int srcSkip, int width,
                             int height, const uint32_t* palette, uint32_t key) {
  loops::Straight<uint32_t, uint8_t>(dst, src, dstSkip, srcSkip, width, height,
                                     ExpandKeyedOp(palette, key));
}

void StretchExpandPalette8To32(void* dst, const void* src, int dstSkip, int srcPitch, int width,
                               int height, const StretchStep& step, const uint32_t* palette) {
  loops::Stretched<uint32_t, uint8_t, false>(dst, src, dstSkip, srcPitch, width, height, step,
                                             ExpandOp(palette));
}

void StretchExpandPalette8To32Keyed(void* dst, const void* src, int dstSkip, int srcPitch, int width,
                                    int height, const StretchStep& step, const uint32_t* palette,
                                    uint32_t key) {
  loops::Stretched<uint32_t, uint8_t, false>(dst, src, dstSkip, srcPitch, width, height, step,
                                             ExpandKeyedOp(palette, key));
}

void MirrorExpandPalette8To32(void* dst, const void* src, int dstSkip, int srcSkip, int width,
                              int height, const uint32_t* palette) {
  loops::Mirrored<uint32_t, uint8_t>(dst, src, dstSkip, srcSkip, width, height, ExpandOp(palette));
}

void MirrorExpandPalette8To32Keyed(void* dst, const void* src, int dstSkip, int srcSkip, int width,
                                   int height, const uint32_t* palette, uint32_t key) {
  loops::Mirrored<uint32_t, uint8_t>(dst, src, dstSkip, srcSkip, width, height,
                                     ExpandKeyedOp(palette, key));
}

void StretchMirrorExpandPalette8To32(void* dst, const void* src, int dstSkip, int srcPitch, int width,
                                     int height, const StretchStep& step, const uint32_t* palette) {
  loops::Stretched<uint32_t, uint8_t, true>(dst, src, dstSkip, srcPitch, width, height, step,
                                            ExpandOp(palette));
}

void StretchMirrorExpandPalette8To32Keyed(void* dst, const void* src, int dstSkip, int srcPitch,
                                          int width, int height, const StretchStep& step,
                                          const uint32_t* palette, uint32_t key) {
  loops::Stretched<uint32_t, uint8_t, true>(dst, src, dstSkip, srcPitch, width, height, step,
                                            ExpandKeyedOp(palette, key));
}

// --- blends ----------------------------------------------------------------

namespace {
// Per-channel factors for destination and source, mixed by pixel_ops::BlendFactorsPlain; the
// packed kernels pass the same arguments to BlendFactorsPacked.
auto FactorsOp(uint32_t df, uint32_t sf) {
  return [df, sf](uint32_t& d, uint32_t s) { d = ops::BlendFactorsPlain(d, s, df, sf); };
}
}  // namespace

void BlendFactors32(void* dst, const void* src, int dstSkip, int srcSkip, int width, int height,
                    uint32_t dstFactors, uint32_t srcFactors) {
  loops::Straight<uint32_t, uint32_t>(dst, src, dstSkip, srcSkip, width, height,
                                      FactorsOp(dstFactors, srcFactors));
}

void BlendFactors32Keyed(void* dst, const void* src, int dstSkip, int srcSkip, int width, int height,
                         uint32_t dstFactors, uint32_t srcFactors, uint32_t key) {
  loops::Straight<uint32_t, uint32_t>(dst, src, dstSkip, srcSkip, width, height,
                                      loops::Keyed(key, FactorsOp(dstFactors, srcFactors)));
}

void StretchBlendFactors32(void* dst, const void* src, int dstSkip, int srcPitch, int width,
                           int height, const StretchStep& step, uint32_t dstFactors,
                           uint32_t srcFactors) {
  loops::Stretched<uint32_t, uint32_t, false>(dst, src, dstSkip, srcPitch, width, height, step,
                                              FactorsOp(dstFactors, srcFactors));
}

void StretchBlendFactors32Keyed(void* dst, const void* src, int dstSkip, int srcPitch, int width,
                                int height, const StretchStep& step, uint32_t dstFactors,
                                uint32_t srcFactors, uint32_t key) {
  loops::Stretched<uint32_t, uint32_t, false>(dst, src, dstSkip, srcPitch, width, height, step,
                                              loops::Keyed(key, FactorsOp(dstFactors, srcFactors)));
}

// Blend at one level, straight and unkeyed only; pixel_ops::BlendLevel does the per-pixel mix.
void BlendLevel32(void* dst, const void* src, int dstSkip, int srcSkip, int width, int height,
                  uint8_t level) {
  loops::Straight<uint32_t, uint32_t>(dst, src, dstSkip, srcSkip, width, height,
                                      [level](uint32_t& d, uint32_t s) { d = ops::BlendLevel(d, s, level); });
}

// Expands to four kernels for one two-pixel function Fn: straight, straight keyed, stretched and
// stretched keyed, with no mirrored forms. The lambdas capture nothing, so Fn must be callable by
// name.
#define ORRIVEL_DEFINE_MODE_FAMILY(Name, Fn)                                                       \
  void Name(void* dst, const void* src, int dstSkip, int srcSkip, int width, int height) {         \
    loops::Straight<uint32_t, uint32_t>(dst, src, dstSkip, srcSkip, width, height,                 \
                                        [](uint32_t& d, uint32_t s) { d = Fn(d, s); });            \
  }                                                                                                \
  void Name##Keyed(void* dst, const void* src, int dstSkip, int srcSkip, int width, int height,    \
                   uint32_t key) {                                                                 \
    loops::Straight<uint32_t, uint32_t>(                                                           \
        dst, src, dstSkip, srcSkip, width, height,                                                 \
        loops::Keyed(key, [](uint32_t& d, uint32_t s) { d = Fn(d, s); }));                         \
  }                                                                                                \
  void Stretch##Name(void* dst, const void* src, int dstSkip, int srcPitch, int width, int height, \
                     const StretchStep& step) {                                                    \
    loops::Stretched<uint32_t, uint32_t, false>(dst, src, dstSkip, srcPitch, width, height, step,  \
                                                [](uint32_t& d, uint32_t s) { d = Fn(d, s); });    \
  }                                                                                                \
  void Stretch##Name##Keyed(void* dst, const void* src, int dstSkip, int srcPitch, int width,      \
                            int height, const StretchStep& step, uint32_t key) {                   \
    loops::Stretched<uint32_t, uint32_t, false>(                                                   \
        dst, src, dstSkip, srcPitch, width, height, step,                                          \
        loops::Keyed(key, [](uint32_t& d, uint32_t s) { d = Fn(d, s); }));                         \
  }

// Three modes, twelve kernels in all, with the per-pixel arithmetic left to pixel_ops.
ORRIVEL_DEFINE_MODE_FAMILY(Average32, ops::Average)
ORRIVEL_DEFINE_MODE_FAMILY(AddSaturate32, ops::AddSaturate)
ORRIVEL_DEFINE_MODE_FAMILY(SubSaturate32, ops::SubSaturate)

#undef ORRIVEL_DEFINE_MODE_FAMILY

// Blue keeps its brightening term in whole steps of the shifted-out range;
// green and red keep the fraction, as the lower channel's bits ride along.
uint32_t ShiftChannels(uint32_t color, int n) {
  // Any n above 8 acts as 8; n of 0 or less darkens by shifting right.
  if (n > 8) n = 8;
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const uint32_t c = (color >> (8 * i)) & 0xFF;
    uint32_t r;
    if (n <= 0) {
      // A shift right of 8 or more clears the channel, and the test also keeps very negative n
      // from shifting past the width of the type. For n = -3, 200 becomes 25.
      r = -n >= 8 ? 0 : c >> -n;
    } else if (c <= (255u >> n)) {
      // A channel no greater than 255 >> n still fits a byte after the shift: for n = 2, 63
      // becomes 252.
      r = c << n;
    } else {
      const uint32_t gain = (1u << n) - 1;
      // Larger channels climb toward 255 by gain / 2^n of their headroom, and gain below 2^n keeps
      // them under 256. For n = 2 and c = 200, blue gets 200 + (55 >> 2) * 3 = 239, while green
      // and red get 200 + (165 >> 2) = 241.
      r = i == 0 ? c + ((255 - c) >> n) * gain : c + ((255 - c) * gain >> n);
    }
    out |= (r & 0xFF) << (8 * i);
  }
  // Only the low three bytes are assembled, so the result's top byte is always 0, whatever color
  // held.
  return out;
}

}  // namespace orrivel
