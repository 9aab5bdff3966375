#pragma once
// The picture glyphs a test game gives a font (native 181): an 8-bit strip
// of one column of 16 x 16 cells.
#include <cstdint>
#include <utility>
#include <vector>

#include "elg/BmpWriter.h"

namespace orrivel::test {

// `cells` gives each cell's pixel value (the coverage) for its left and its
// right half.
inline std::vector<uint8_t> GlyphColumn(const std::vector<std::pair<uint8_t, uint8_t>>& cells) {
  tools::BmpFile file;
  file.width = 16;
  file.height = int32_t(16 * cells.size());
  file.bitCount = 8;
  file.colorsUsed = 256;
  for (int32_t i = 0; i < 256; ++i) file.colors.insert(file.colors.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  // Bottom-up rows: the last cell first.
  for (int32_t y = file.height - 1; y >= 0; --y)
    for (int32_t x = 0; x < 16; ++x) {
      const auto& cell = cells[size_t(y / 16)];
      file.data.push_back(x < 8 ? cell.first : cell.second);
    }
  return tools::WriteBmpFile(file);
}

}  // namespace orrivel::test
