#pragma once
// The colours of a part of a snapshot, for tests that compare what the
// program showed with a golden picture a part at a time.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include "elg/PngFile.h"

namespace orrivel::test {

// A part of a picture.
struct Crop {
  uint32_t left, top, right, bottom;
};

// The blue, green and red bytes of a part of a picture, row by row (an
// indexed picture through its palette); empty when the file cannot be read
// or does not hold the part.
inline std::vector<uint8_t> PictureColours(const std::filesystem::path& path, const Crop& crop) {
  tools::PngPicture picture;
  std::string error;
  if (!tools::ReadPng(path.string(), &picture, &error) || crop.right > picture.width || crop.bottom > picture.height)
    return {};
  std::vector<uint8_t> colours;
  for (uint32_t y = crop.top; y < crop.bottom; ++y) {
    for (uint32_t x = crop.left; x < crop.right; ++x) {
      const size_t at = size_t(y) * picture.width + x;
      const uint8_t* pixel =
          picture.indexed ? &picture.palette[size_t(picture.pixels[at]) * 4] : &picture.pixels[at * 4];
      colours.insert(colours.end(), pixel, pixel + 3);
    }
  }
  return colours;
}

}  // namespace orrivel::test
