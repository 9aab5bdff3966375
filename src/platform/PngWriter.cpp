#include "platform/PngWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace orrivel::platform {
namespace {

// CRC-32 (the PNG chunks' checksum), eight bytes a step: a snapshot is a
// few megabytes, and a byte a step spent more time on it than the frame.
class Crc32Tables {
 public:
  Crc32Tables() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table_[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
      for (size_t t = 1; t < table_.size(); ++t) table_[t][n] = (table_[t - 1][n] >> 8) ^ table_[0][table_[t - 1][n] & 0xFF];
  }

  // Carries a running (not inverted) CRC over the bytes.
  uint32_t Update(uint32_t crc, const uint8_t* data, size_t size) const {
    for (; size >= 8; data += 8, size -= 8) {
      const uint32_t low = crc ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                  uint32_t(data[3]) << 24);
      crc = table_[7][low & 0xFF] ^ table_[6][(low >> 8) & 0xFF] ^ table_[5][(low >> 16) & 0xFF] ^
            table_[4][low >> 24] ^ table_[3][data[4]] ^ table_[2][data[5]] ^ table_[1][data[6]] ^
            table_[0][data[7]];
    }
    for (; size > 0; ++data, --size) crc = table_[0][(crc ^ *data) & 0xFF] ^ (crc >> 8);
    return crc;
  }

 private:
  std::array<std::array<uint32_t, 256>, 8> table_{};
};

const Crc32Tables& Crc32() {
  static const Crc32Tables tables;
  return tables;
}

// Adler-32 (the zlib stream's checksum). The sums are reduced once every
// 5552 bytes, the most that cannot overflow 32 bits, instead of per byte.
class Adler32 {
 public:
  void Update(const uint8_t* data, size_t size) {
    while (size > 0) {
      const size_t run = std::min<size_t>(size, 5552);
      for (size_t i = 0; i < run; ++i) {
        a_ += data[i];
        b_ += a_;
      }
      a_ %= 65521;
      b_ %= 65521;
      data += run;
      size -= run;
    }
  }
  uint32_t Value() const { return (b_ << 16) | a_; }

 private:
  uint32_t a_ = 1, b_ = 0;
};

// The PNG's bytes in order, handed to `put` (a file or a buffer) in pieces
// as they are made: no picture-sized buffer is needed between the frame
// and the file. Each chunk's CRC runs along with its bytes.
template <class Put>
class PngStream {
 public:
  explicit PngStream(Put& put) : put_(put) {}

  void Signature() {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put_(kSignature, sizeof kSignature);
  }
  // The chunk's length, then its type; its body follows through Body.
  void BeginChunk(const char type[4], size_t bodySize) {
    BigEndian(uint32_t(bodySize));
    crc_ = 0xFFFFFFFFu;
    Body(reinterpret_cast<const uint8_t*>(type), 4);
  }
  void Body(const uint8_t* data, size_t size) {
    crc_ = Crc32().Update(crc_, data, size);
    put_(data, size);
  }
  void BodyBigEndian(uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    Body(bytes, 4);
  }
  void EndChunk() { BigEndian(~crc_); }

 private:
  void BigEndian(uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    put_(bytes, 4);
  }

  Put& put_;
  uint32_t crc_ = 0;
};

// A zlib stream of stored blocks (at most 65535 bytes each).
constexpr size_t kStoredBlock = 65535;

size_t StoredZlibSize(size_t rawSize) {
  const size_t blocks = std::max<size_t>(1, (rawSize + kStoredBlock - 1) / kStoredBlock);
  return 2 + blocks * 5 + rawSize + 4;
}

// The picture as 8-bit RGB rows, each behind its filter byte (none), laid
// into the IDAT chunk as stored blocks, row by row.
template <class Put>
void PutPictureData(PngStream<Put>& png, const uint32_t* pixels, uint32_t width, uint32_t height) {
  const size_t rowBytes = size_t(width) * 3 + 1;
  const size_t rawSize = size_t(height) * rowBytes;
  png.BeginChunk("IDAT", StoredZlibSize(rawSize));
  static constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};
  png.Body(kZlibHeader, 2);
  std::unique_ptr<uint8_t[]> row(new uint8_t[rowBytes]);
  Adler32 adler;
  size_t written = 0, blockLeft = 0;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* to = row.get();
    *to++ = 0;  // no filter
    const uint32_t* from = pixels + size_t(y) * width;
    for (uint32_t x = 0; x < width; ++x, to += 3) {
      to[0] = uint8_t(from[x] >> 16);
      to[1] = uint8_t(from[x] >> 8);
      to[2] = uint8_t(from[x]);
    }
    adler.Update(row.get(), rowBytes);
    for (size_t at = 0; at < rowBytes;) {
      if (blockLeft == 0) {
        blockLeft = std::min(rawSize - written, kStoredBlock);
        const bool last = written + blockLeft == rawSize;
        const uint8_t header[5] = {uint8_t(last ? 1 : 0), uint8_t(blockLeft), uint8_t(blockLeft >> 8),
                                   uint8_t(~blockLeft), uint8_t(~blockLeft >> 8)};
        png.Body(header, 5);
      }
      const size_t piece = std::min(blockLeft, rowBytes - at);
      png.Body(row.get() + at, piece);
      at += piece;
      written += piece;
      blockLeft -= piece;
    }
  }
  // A picture without bytes still ends its stream with a (last, empty) block.
  if (rawSize == 0) {
    static constexpr uint8_t kEmptyLastBlock[5] = {1, 0, 0, 0xFF, 0xFF};
    png.Body(kEmptyLastBlock, 5);
  }
  png.BodyBigEndian(adler.Value());
  png.EndChunk();
}

template <class Put>
void PutPng(Put& put, const uint32_t* pixels, uint32_t width, uint32_t height) {
  PngStream<Put> png(put);
  png.Signature();
  png.BeginChunk("IHDR", 13);
  png.BodyBigEndian(width);
  png.BodyBigEndian(height);
  static constexpr uint8_t kFormat[5] = {8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, no filter, no interlace
  png.Body(kFormat, sizeof kFormat);
  png.EndChunk();
  PutPictureData(png, pixels, width, height);
  png.BeginChunk("IEND", 0);
  png.EndChunk();
}

size_t PngSize(uint32_t width, uint32_t height) {
  const size_t rawSize = size_t(height) * (size_t(width) * 3 + 1);
  return 8 + (12 + 13) + (12 + StoredZlibSize(rawSize)) + 12;
}

}  // namespace

std::vector<uint8_t> EncodePngRgb(const uint32_t* pixels, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out;
  out.reserve(PngSize(width, height));
  auto put = [&out](const uint8_t* data, size_t size) { out.insert(out.end(), data, data + size); };
  PutPng(put, pixels, width, height);
  return out;
}

// Snapshots are taken every few frames in the program's tests: the bytes go
// to the file as they are made, through one buffer of a fixed size, so a
// snapshot allocates (and the system clears) no picture-sized memory.
bool WritePngRgb(const std::string& path, const uint32_t* pixels, uint32_t width, uint32_t height) {
  if (pixels == nullptr || width == 0 || height == 0) return false;
  const std::string temp = path + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return false;
  std::unique_ptr<char[]> buffer(new char[1 << 16]);
  std::setvbuf(file, buffer.get(), _IOFBF, 1 << 16);
  bool ok = true;
  auto put = [file, &ok](const uint8_t* data, size_t size) {
    if (ok && std::fwrite(data, 1, size, file) != size) ok = false;
  };
  PutPng(put, pixels, width, height);
  ok = std::fclose(file) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

}  // namespace orrivel::platform
