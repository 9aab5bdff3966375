#pragma once
// Calls one of the game's natives of a host directly, by the game's own
// number, with the given cells in a fresh argument block.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

#include "natives/DisplayObjectArguments.h"
#include "natives/GameScriptHost.h"
#include "raster/Surface.h"
#include "script/NativeArgs.h"
#include "script/ScriptAddressSpace.h"

namespace orrivel::testing {

inline uint32_t CallNative(GameScriptHost& host, uint32_t gameNumber, std::span<const uint32_t> cells) {
  const uint32_t block = host.Space().Allocate(cells.size() * 4);
  uint32_t at = block;
  for (uint32_t cell : cells) host.Space().Write32(std::exchange(at, at + 4), cell);
  NativeArgs args(host.Space(), nullptr, block);
  const uint32_t result = host.Natives()[gameNumber + 3](args);
  host.Space().Free(block);
  return result;
}

inline uint32_t CallNative(GameScriptHost& host, uint32_t gameNumber, std::initializer_list<uint32_t> cells) {
  return CallNative(host, gameNumber, std::span<const uint32_t>(cells.begin(), cells.size()));
}

// A 32-bit script image (native 236) whose colour and alpha bytes come from
// a linear congruential walk over `seed`, so each test's pictures are the
// same on every run; 0 when the image could not be made.
inline uint32_t RandomScriptImage(GameScriptHost& host, uint32_t& seed, int32_t width, int32_t height) {
  const uint32_t image = CallNative(host, 236, {uint32_t(width), uint32_t(height), 32, 1});
  Surface* s = GetObjectSurface(image);
  if (s == nullptr) return 0;
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width * 4; ++i) s->GetScanLine(y)[i] = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  return image;
}

}  // namespace orrivel::testing
