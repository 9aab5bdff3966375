#pragma once
// Sums, differences and products of 32-bit cells that wrap the way the
// cells themselves do. A script or a data file may hand over any 32-bit
// number, and what is built from it (a position plus an offset, a step times
// a count) stays a 32-bit number of the same kind instead of overflowing.
#include <cstdint>

namespace orrivel {

constexpr int32_t WrappingPlus(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
constexpr int32_t WrappingMinus(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
constexpr int32_t WrappingTimes(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// The absolute value, unsigned: defined for -2^31 too (2^31).
constexpr uint32_t Magnitude(int32_t a) { return a < 0 ? 0u - uint32_t(a) : uint32_t(a); }

}  // namespace orrivel
