#include "platform/pixelops/EngineBlends.h"

#include "raster/CompositeWeights.h"

namespace pixelops {

namespace {

// [destination alpha][source weight]: the source's share of the union
// (255 for a transparent destination) and the union itself, from the same
// formulas the engine builds its tables with, so every entry is the engine's.
struct CompositeTables {
  uint8_t weight[256][256];
  uint8_t alpha[256][256];
  CompositeTables() {
    for (int c = 0; c < 256; ++c) weight[0][c] = 255;
    for (int r = 1; r < 256; ++r)
      for (int c = 0; c < 256; ++c) weight[r][c] = orrivel::CompositeWeight(r, c);
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) alpha[a][b] = orrivel::CompositeAlpha(a, b);
  }
};

const CompositeTables& Tables() {
  static const CompositeTables tables;
  return tables;
}

}  // namespace

uint32_t EngineComposite(uint32_t d, uint32_t s, uint32_t level) {
  const CompositeTables& t = Tables();
  const uint32_t da = d >> 24, sa = Rounded255(level, s >> 24);
  const uint32_t colour = EngineBlend(d, s, EngineMultiplier(t.weight[da][sa])) & 0x00FFFFFFu;
  return colour | uint32_t(t.alpha[da][sa]) << 24;
}

}  // namespace pixelops
