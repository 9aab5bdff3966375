#pragma once
// The per-pixel arithmetic of the engine's own kernels, for the entries the
// engine hands its draws to: a draw done here must look as the engine's
// plain kernel would have drawn it.
#include <cstdint>

#include "raster/PixelOpEntries.h"
#include "raster/PixelOps32.h"

namespace pixelops {

// a * b / 255 rounded to the nearest.
inline uint32_t Rounded255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

// The multiplier of a weight in the engine's blends: 0 stays 0, any other
// weight k counts k + 1 over 256.
inline int64_t EngineMultiplier(uint32_t k) { return k == 0 ? 0 : int64_t{k} + 1; }

// d + (s - d) * m / 256 rounded down, per colour channel; alpha of d kept.
inline uint32_t EngineBlend(uint32_t d, uint32_t s, int64_t m) {
  uint32_t out = d & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int64_t dc = (d >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
    out |= uint32_t(dc + (((sc - dc) * m) >> 8)) << shift;
  }
  return out;
}

// The blend at an opacity: each colour channel is the sum of two rounded
// products, d * (255 - k) / 255 + s * k / 255; alpha of d kept.
inline uint32_t EngineOpacity(uint32_t d, uint32_t s, uint32_t k) {
  uint32_t out = d & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = Rounded255(255 - k, (d >> shift) & 0xFF) + Rounded255(k, (s >> shift) & 0xFF);
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}

// Mode 0 of entries 9 and 10, s toward at the level as the caller's kernel
// rounds (the entries' last word). The surface's opacity blend keeps the
// destination's alpha even at the full level, as both its kernels do; an
// image draw at the full level copies the whole word.
inline uint32_t EngineOpacityAs(uint32_t d, uint32_t s, uint32_t level, int32_t rounding) {
  switch (rounding) {
    case orrivel::kPixelOpRoundAsBlit:
      return EngineOpacity(d, s, level);
    case orrivel::kPixelOpRoundAsBlitPacked:
      return EngineBlend(d, s, EngineMultiplier(level));
    default:
      return level == 255 ? s : EngineOpacity(d, s, level);
  }
}

// Whether mode 0 at the full level is a copy of the whole word.
inline bool CopiesAtFullLevel(int32_t rounding) {
  return rounding != orrivel::kPixelOpRoundAsBlit && rounding != orrivel::kPixelOpRoundAsBlitPacked;
}

// Mode 2 of entries 9 and 10, s blended over d by its alpha times the
// level, rounded as the caller's kernel rounds (the entries' last word).
inline uint32_t EngineBlendByAlpha(uint32_t d, uint32_t s, uint32_t level, int32_t rounding) {
  const uint32_t a = Rounded255(level, s >> 24);
  const uint32_t weighed = (s & 0x00FFFFFFu) | a << 24;
  switch (rounding) {
    case orrivel::kPixelOpRoundAsBlit:
      return orrivel::pixel_ops::BlendByAlpha<false>(d, weighed);
    case orrivel::kPixelOpRoundAsBlitPacked:
      return orrivel::pixel_ops::BlendByAlpha<true>(d, weighed);
    default:
      return EngineBlend(d, s, EngineMultiplier(a));
  }
}

// The composite of s over d at a level: the colour moves toward s by the
// share the source has of the union of the two coverages, and the alpha
// becomes that union. Exactly the engine's composite tables.
uint32_t EngineComposite(uint32_t d, uint32_t s, uint32_t level);

}  // namespace pixelops
