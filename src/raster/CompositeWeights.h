#pragma once
// The entries of the composite blend's two tables, as formulas, so that the
// engine's tables and the pixel-operation library (a module of its own that
// cannot share the engine's tables) build the same bytes.
#include <bit>
#include <cstdint>

namespace orrivel {

// The source's share of the union of a destination of alpha `destination`
// (1 to 255) and a source of weight `source`. The weights come from a
// single-precision 1/255 widened to double; the truncation makes entries
// sensitive to that exact value, so it is spelled out by its bits.
inline uint8_t CompositeWeight(int destination, int source) {
  const double f = static_cast<double>(std::bit_cast<float>(0x3B808081u));
  const double a = destination * f;
  const double b = source * f;
  const double value = 255.0 * (b / a) / (1.0 - b + b / a);
  const int truncated = static_cast<int>(value);
  return static_cast<uint8_t>(truncated > 255 ? 255 : truncated < 0 ? 0 : truncated);
}

// The alpha of the union of two alphas.
inline uint8_t CompositeAlpha(int a, int b) { return static_cast<uint8_t>(255 - ((255 - a) * (255 - b)) / 255); }

}  // namespace orrivel
