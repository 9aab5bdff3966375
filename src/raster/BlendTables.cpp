/*
 * Fills the raster code's shared lookup tables: rounded byte products, clamping, per-opacity
 * multipliers, and the composite blend's weights and alphas. EnsureBlendTables builds them at most
 * once across threads. ResetBlendTables zeroes them and clears the built flag, so the next
 * EnsureBlendTables rebuilds them.
 */
#include "raster/BlendTables.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "raster/CompositeWeights.h"

namespace orrivel {

uint8_t ProductTable[256][256];
uint8_t ClampTable[1792];
OpacityLanes OpacityMultiplierTable[256];
uint8_t CompositeWeightTable[256][256];
uint8_t CompositeAlphaTable[256][256];

namespace {

void BuildProductTable() {
  // Each entry is a*b/255 rounded to nearest: 255 and 128 give (32640+127)/255 = 128.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ProductTable[a][b] = static_cast<uint8_t>((a * b + 127) / 255);
}

void BuildClampTable() {
  // Negative indices read 0 and values above 255 read 255; the offset lets negatives index the
  // array.
  for (int i = -kClampTableOffset; i < 1024; ++i)
    ClampTable[i + kClampTableOffset] = static_cast<uint8_t>(i < 0 ? 0 : (i > 255 ? 255 : i));
}

void BuildOpacityMultiplierTable() {
  OpacityMultiplierTable[0] = {0, 0, 0, 0};
  for (int k = 1; k < 256; ++k) {
    // Each lane holds k+1, so full opacity 255 becomes 256; opacity 0 gets all-zero lanes, and the
    // fourth lane is always 0.
    const auto m = static_cast<uint16_t>(k + 1);
    OpacityMultiplierTable[k] = {m, m, m, 0};
  }
}

void BuildCompositeWeightTable() {
  // Row 0 is all 255 rather than CompositeWeight(0, c), which would divide by a zero destination
  // alpha.
  std::memset(CompositeWeightTable[0], 255, 256);
  for (int r = 1; r < 256; ++r)
    for (int c = 0; c < 256; ++c) CompositeWeightTable[r][c] = CompositeWeight(r, c);
}

void BuildCompositeAlphaTable() {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) CompositeAlphaTable[a][b] = CompositeAlpha(a, b);
}

}  // namespace

namespace {

std::atomic<bool> gBuilt{false};
std::mutex gBuilding;

}  // namespace

void BuildBlendTables() {
  BuildProductTable();
  BuildClampTable();
  BuildOpacityMultiplierTable();
  BuildCompositeWeightTable();
  BuildCompositeAlphaTable();
  gBuilt.store(true, std::memory_order_release);
}

void EnsureBlendTables() {
  // This acquire load pairs with BuildBlendTables' release store, so a thread that sees true also
  // sees the filled tables. The check repeated under the lock keeps two first callers from both
  // building.
  if (gBuilt.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::mutex> lock(gBuilding);
  if (!gBuilt.load(std::memory_order_relaxed)) BuildBlendTables();
}

void ResetBlendTables() {
  gBuilt.store(false, std::memory_order_release);
  std::memset(ProductTable, 0, sizeof ProductTable);
  std::memset(ClampTable, 0, sizeof ClampTable);
  std::memset(OpacityMultiplierTable, 0, sizeof OpacityMultiplierTable);
  std::memset(CompositeWeightTable, 0, sizeof CompositeWeightTable);
  std::memset(CompositeAlphaTable, 0, sizeof CompositeAlphaTable);
}

}  // namespace orrivel
