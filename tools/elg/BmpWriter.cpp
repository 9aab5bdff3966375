/*
 * Builds bitmap files byte by byte from a BmpFile description, without checking that its fields
 * agree, and makes run-length pixel data for them. EncodeRle8 and EncodeRle4 share one encoder
 * whose output is meant for BmpFile::data. WriteBmpFile then lays out, in order, the file and info
 * headers, the masks, the colour table, the gap and the data.
 */
#include "elg/BmpWriter.h"

#include <algorithm>

namespace orrivel::tools {
namespace {

// Little-endian, the byte order of every bitmap header field.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Shared by both run-length forms; `nibbles` packs two pixels a byte.
std::vector<std::uint8_t> EncodeRle(const std::uint8_t* px, std::uint32_t width,
                                    std::uint32_t height, bool nibbles) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = px + std::size_t(y) * width;
    std::uint32_t x = 0;
    while (x < width) {
      std::uint32_t run = 1;
      while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
      // A run of two or more pixels is coded as count then value, and so is a pixel among the last
      // two of a row, since a literal group needs at least three. In 4-bit form the value byte
      // holds the index in both nibbles, keeping only its low four bits.
      if (run >= 2 || width - x < 3) {
        const std::uint32_t n = std::min<std::uint32_t>(run, width - x);
        out.push_back(std::uint8_t(n));
        out.push_back(nibbles ? std::uint8_t(row[x] << 4 | (row[x] & 0x0F)) : row[x]);
        x += n;
        continue;
      }
      // A literal group: up to the next run of two, at least 3 pixels.
      std::uint32_t n = 1;
      while (x + n < width && n < 255 && !(x + n + 1 < width && row[x + n] == row[x + n + 1])) ++n;
      if (n < 3) n = std::min<std::uint32_t>(3, width - x);
      out.push_back(0);
      out.push_back(std::uint8_t(n));
      std::size_t bytes = 0;
      if (nibbles) {
        for (std::uint32_t i = 0; i < n; i += 2, ++bytes) {
          const std::uint8_t hi = row[x + i] & 0x0F;
          const std::uint8_t lo = i + 1 < n ? row[x + i + 1] & 0x0F : 0;
          out.push_back(std::uint8_t(hi << 4 | lo));
        }
      } else {
        out.insert(out.end(), row + x, row + x + n);
        bytes = n;
      }
      // Literal data is padded to an even byte count: three 8-bit pixels take 3 bytes plus one
      // pad, while three 4-bit pixels take 2 bytes and need none.
      if (bytes % 2) out.push_back(0);
      x += n;
    }
    if (y + 1 < height) {
      out.push_back(0);
      out.push_back(0);
    }
  }
  out.push_back(0);
  out.push_back(1);
  return out;
}

}  // namespace

std::vector<std::uint8_t> WriteFlatBmp32(std::int32_t width, std::int32_t height, std::uint8_t value) {
  BmpFile file;
  file.width = width;
  // A negative height marks top-down rows. A 2-by-3 picture with value 7 gives 24 data bytes of 7
  // and a 78-byte file.
  file.height = -height;
  file.bitCount = 32;
  file.data.assign(std::size_t(width) * std::size_t(height) * 4, value);
  return WriteBmpFile(file);
}

std::vector<std::uint8_t> WriteBmpFile(const BmpFile& f) {
  const std::uint32_t tables =
      std::uint32_t(f.colors.size()) + (f.writeMasks ? 12 : 0);
  // 54 is the 14-byte file header plus the 40-byte info header. With a 1024-byte colour table and
  // no masks or gap, the pixel data starts at 1078.
  const std::uint32_t offBits = 54 + tables + f.gap;
  std::vector<std::uint8_t> out;
  Put16(out, 0x4D42);
  Put32(out, offBits + std::uint32_t(f.data.size()));
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, std::uint32_t(f.width));
  Put32(out, std::uint32_t(f.height));
  Put16(out, 1);
  Put16(out, f.bitCount);
  Put32(out, f.compression);
  Put32(out, std::uint32_t(f.data.size()));
  // 2835 pixels per metre in both directions, about 72 per inch.
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, f.colorsUsed);
  Put32(out, 0);
  if (f.writeMasks) {
    for (std::uint32_t m : f.masks) Put32(out, m);
  }
  out.insert(out.end(), f.colors.begin(), f.colors.end());
  // The gap is filled with 0xEE bytes.
  out.insert(out.end(), f.gap, 0xEE);
  out.insert(out.end(), f.data.begin(), f.data.end());
  return out;
}

std::vector<std::uint8_t> EncodeRle8(const std::uint8_t* indices, std::uint32_t width,
                                     std::uint32_t height) {
  return EncodeRle(indices, width, height, false);
}

std::vector<std::uint8_t> EncodeRle4(const std::uint8_t* indices, std::uint32_t width,
                                     std::uint32_t height) {
  return EncodeRle(indices, width, height, true);
}

}  // namespace orrivel::tools
