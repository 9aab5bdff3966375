#pragma once
// A part of a snapshot the running program wrote, checked against a golden
// picture in tests/game/golden/ that was reviewed by eye (see
// GoldenSupport.h for writing it again).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "../scene/GoldenSupport.h"
#include "PictureColours.h"
#include "elg/PngFile.h"
#include "raster/Surface.h"

namespace orrivel::test {

inline void ExpectSnapshotPart(const std::filesystem::path& shot, const Crop& crop, const std::string& golden) {
  tools::PngPicture picture;
  std::string error;
  ASSERT_TRUE(tools::ReadPng(shot.string(), &picture, &error)) << error;
  ASSERT_FALSE(picture.indexed);
  ASSERT_TRUE(crop.left < crop.right && crop.top < crop.bottom && crop.right <= picture.width &&
              crop.bottom <= picture.height)
      << shot.string() << " is " << picture.width << " x " << picture.height;
  const uint32_t width = crop.right - crop.left, height = crop.bottom - crop.top;
  Surface part;
  ASSERT_EQ(part.Create(int32_t(width), int32_t(height), 32, 0), 0);
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(part.GetScanLine(int32_t(y)), &picture.pixels[(size_t(crop.top + y) * picture.width + crop.left) * 4],
                size_t(width) * 4);
  ExpectGolden(part, golden, "game");
}

}  // namespace orrivel::test
