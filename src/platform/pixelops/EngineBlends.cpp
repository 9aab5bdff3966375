#include "platform/pixelops/EngineBlends.h"

#include <bit>

namespace pixelops {

namespace {

// [destination alpha][source weight]: the source's share of the union
// (255 for a transparent destination) and the union itself. The share is
// worked from a single-precision 1/255 widened to double and truncated, as
// the engine builds its table, so every entry is the engine's.
struct CompositeTables {
  uint8_t weight[256][256];
  uint8_t alpha[256][256];
  CompositeTables() {
    const double f = static_cast<double>(std::bit_cast<float>(0x3B808081u));
    for (int c = 0; c < 256; ++c) weight[0][c] = 255;
    for (int r = 1; r < 256; ++r) {
      const double a = r * f;
      for (int c = 0; c < 256; ++c) {
        const double b = c * f;
        const double value = 255.0 * (b / a) / (1.0 - b + b / a);
        int truncated = static_cast<int>(value);
        weight[r][c] = static_cast<uint8_t>(truncated > 255 ? 255 : truncated < 0 ? 0 : truncated);
      }
    }
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) alpha[a][b] = static_cast<uint8_t>(255 - ((255 - a) * (255 - b)) / 255);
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
