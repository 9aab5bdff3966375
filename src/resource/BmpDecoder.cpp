/*
 * Parses bitmap files from memory and either decodes them into the decoder's own header and pixel
 * blocks, decodes them into a buffer the caller allocates, or writes a bitmap through a caller's
 * write callback. ReadLayout checks every header field and size against the data once and fills a
 * Layout, which Decode (through DecodeChecked) and DecodeInto then trust when they index the data.
 * Run-length rows are expanded by ExpandRle into a padded buffer, and bit-field pixels are turned
 * into bytes per channel through Channel. Save works alone and writes one padded row at a time.
 */
#include "resource/BmpDecoder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "resource/DibConversion.h"

namespace orrivel {
namespace {

constexpr std::uint64_t kFileHeaderBytes = 14;
// Both headers together; 54 is also the file offset where the masks of a bit-field file start,
// whatever the information header's length.
constexpr std::uint64_t kHeadersBytes = kFileHeaderBytes + BitmapInfoHeader::kSize;  // 54
constexpr std::uint64_t kMaskBytes = 12;

std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}

// Rows in the file are padded to a multiple of four bytes: 5 becomes 8, 8 stays 8.
std::uint64_t RoundUp4(std::uint64_t n) { return (n + 3) & ~std::uint64_t(3); }

bool HasMagic(const std::uint8_t* data, std::uint64_t size) {
  // 0x4D42 is the two bytes "BM" read little-endian, the bitmap signature.
  return size >= 2 && Get16(data) == 0x4D42;
}

// The information headers that begin with the 40-byte one: the 40-byte
// header itself, the two that add the masks (52 and 56 bytes, the second
// with an alpha mask) and the colour-space ones (108 and 124 bytes), which
// ImageMagick and image editors write by default. Their masks lie at the
// same place in the file as the masks that follow a 40-byte header.
bool IsKnownInfoHeaderSize(std::uint32_t size) {
  return size == BitmapInfoHeader::kSize || size == 52 || size == 56 || size == 108 || size == 124;
}

// One bit-field channel: value = ((pixel & mask) >> shift) << (8 - bits).
// A mask of more than 8 bits (10 bits a channel, say) keeps its top 8:
// the shift then drops the low bits and nothing moves up. Masks are
// checked to hold at least one bit, so both shifts are in range.
struct Channel {
  std::uint32_t mask;
  int shift;
  // Left shift that brings a short channel up to 8 bits; 0 for channels of 8 bits or more.
  int up;
  std::uint8_t From(std::uint32_t pixel) const {
    return std::uint8_t(((pixel & mask) >> shift) << up);
  }
};

// Example: the 5-bit red mask 0xF800 gives shift 11 and up 3, so a full red pixel 0xF800 yields
// 0x1F << 3 = 0xF8. A 10-bit mask 0x3FF00000 gives shift 20 + 2 = 22 and up 0, keeping its top 8
// bits.
Channel MakeChannel(std::uint32_t mask) {
  const int bits = std::popcount(mask);
  if (bits > 8) return Channel{mask, std::countr_zero(mask) + bits - 8, 0};
  return Channel{mask, std::countr_zero(mask), 8 - bits};
}

// Reads a 2-, 3- or 4-byte little-endian pixel; any other size is read as 4 bytes.
std::uint32_t ReadPixel(const std::uint8_t* p, std::uint32_t bytes) {
  switch (bytes) {
    case 2:
      return Get16(p);
    case 3:
      return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    default:
      return Get32(p);
  }
}

// Run-length expansion shared by the 8- and 4-bit forms. A run may reach
// past the picture's width into the row's padding: encoders that compress
// whole padded rows (ImageMagick's among them) write such runs, and the
// padding is there to take them. Only a run past the padded row or below
// the last row is refused.
template <int Bits>
bool ExpandRle(std::uint8_t* destination, std::uint32_t height, std::uint64_t pitch,
               const std::uint8_t* source, std::uint64_t size) {
  // The number of pixels a padded row can hold, which is the bound every run is checked against: a
  // 5-pixel 8-bit row has pitch 8 and takes 8, and a 5-pixel 4-bit row has pitch 4 and takes 8.
  const std::uint32_t rowPixels = std::uint32_t(std::min<std::uint64_t>(pitch * (8 / Bits), UINT32_MAX));
  auto put = [&](std::uint32_t y, std::uint32_t x, std::uint8_t v) {
    std::uint8_t* row = destination + std::uint64_t(y) * pitch;
    if (Bits == 8) {
      row[x] = v;
    } else if (x & 1) {
      // In 4-bit rows the first pixel of each byte is the high nibble; the other nibble is kept.
      row[x / 2] = std::uint8_t((row[x / 2] & 0xF0) | v);
    } else {
      row[x / 2] = std::uint8_t((row[x / 2] & 0x0F) | v << 4);
    }
  };
  std::uint64_t at = 0;
  std::uint32_t x = 0;
  std::uint64_t y = 0;
  for (;;) {
    // Every command is two bytes; running out before an end-of-picture marker fails.
    if (size - at < 2) return false;
    const std::uint32_t count = source[at];
    const std::uint8_t value = source[at + 1];
    at += 2;
    if (count != 0) {
      // x never passes rowPixels, so rowPixels - x cannot wrap, and a run that would overflow the
      // padded row fails before anything is written.
      if (y >= height || count > rowPixels - x) return false;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t v =
            Bits == 8 ? value : std::uint8_t(i % 2 ? value & 0x0F : value >> 4);
        put(std::uint32_t(y), x + i, v);
      }
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of row
        x = 0;
        // y may now equal height; only a later write checks it, so a final end-of-row just before
        // end-of-picture is accepted.
        ++y;
        break;
      case 1:  // end of picture
        // Rows the data never reaches keep whatever the destination held.
        return true;
      case 2:  // position jump: not supported
        return false;
      default: {
        const std::uint32_t n = value;
        // Absolute mode: a value of 3 or more is a literal count of pixels that follow, packed two
        // per byte in 4-bit data.
        const std::uint64_t bytes = Bits == 8 ? n : (n + 1) / 2;
        if (size - at < bytes || y >= height || n > rowPixels - x) return false;
        for (std::uint32_t i = 0; i < n; ++i) {
          const std::uint8_t b = source[at + (Bits == 8 ? i : i / 2)];
          const std::uint8_t v = Bits == 8 ? b : std::uint8_t(i % 2 ? b & 0x0F : b >> 4);
          put(std::uint32_t(y), x + i, v);
        }
        x += n;
        const std::uint64_t padded = (bytes + 1) & ~std::uint64_t(1);
        // Literal data is padded to an even length; when the padding byte is missing at the very
        // end, only the data bytes are skipped and the next command check fails.
        at += padded <= size - at ? padded : bytes;
        break;
      }
    }
  }
}

}  // namespace

bool ExpandRle8(std::uint8_t* destination, std::uint32_t height, std::uint64_t pitch, const std::uint8_t* source,
                std::uint64_t sourceSize) {
  return ExpandRle<8>(destination, height, pitch, source, sourceSize);
}

bool ExpandRle4(std::uint8_t* destination, std::uint32_t height, std::uint64_t pitch, const std::uint8_t* source,
                std::uint64_t sourceSize) {
  return ExpandRle<4>(destination, height, pitch, source, sourceSize);
}

BmpDecoder::~BmpDecoder() = default;

bool BmpDecoder::IsSupported(const std::uint8_t* data, std::uint64_t size, const char*) {
  return data && HasMagic(data, size);
}

bool BmpDecoder::CanSave() const { return true; }

std::int32_t BmpDecoder::ReadLayout(const std::uint8_t* data, std::uint64_t size, Layout* out) {
  // Code 1 (not this format) only for a missing signature or an unknown information-header size;
  // every other problem is code 3 or 6, so Decode can tell another format from a broken bitmap.
  if (!HasMagic(data, size)) return kGllNotThisFormat;
  if (size < kFileHeaderBytes + 4 || !IsKnownInfoHeaderSize(Get32(data + kFileHeaderBytes))) {
    return kGllNotThisFormat;
  }
  Layout l;
  l.headerSize = Get32(data + kFileHeaderBytes);
  // The colour table follows the file's own information header, which may be longer than 40 bytes.
  const std::uint64_t tableAt = kFileHeaderBytes + l.headerSize;
  if (size < tableAt) return kGllMissingData;
  l.header = BitmapInfoHeader::Read(data + kFileHeaderBytes);
  // The picture's header block holds the 40-byte header alone.
  l.header.size = BitmapInfoHeader::kSize;
  l.offBits = Get32(data + 10);
  const BitmapInfoHeader& h = l.header;
  // INT_MIN is refused because its negation below would overflow; a negative height means rows
  // stored top-down.
  if (h.width <= 0 || h.height == 0 || h.height == INT_MIN) return kGllMissingData;
  l.width = std::uint32_t(h.width);
  l.bottomUp = h.height > 0;
  l.height = std::uint32_t(h.height > 0 ? h.height : -h.height);
  const std::uint32_t bits = h.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return kGllMissingData;
  }
  switch (h.compression) {
    case BitmapInfoHeader::kCompressionRgb:
      break;
    case BitmapInfoHeader::kCompressionRle8:
      if (bits != 8) return kGllMissingData;
      break;
    case BitmapInfoHeader::kCompressionRle4:
      if (bits != 4) return kGllMissingData;
      break;
    case BitmapInfoHeader::kCompressionBitFields:
      if (bits < 16) return kGllMissingData;
      l.bitFields = true;
      break;
    default:
      return kGllMissingData;
  }
  if (bits < 16) {
    const std::uint32_t full = 1u << bits;
    l.colorsInUse = h.colorsUsed ? h.colorsUsed : full;
    if (l.colorsInUse > full) return kGllMissingData;
    // Each table entry is 4 bytes, so 8-bit data with colorsUsed 0 needs 1024 bytes after the
    // information header.
    if (size - tableAt < std::uint64_t(l.colorsInUse) * 4) return kGllMissingData;
  }
  if (l.bitFields) {
    // tableAt has already proved size is at least 54, so this subtraction cannot wrap.
    if (size - kHeadersBytes < kMaskBytes) return kGllMissingData;
    for (int i = 0; i < 3; ++i) {
      l.masks[i] = Get32(data + kHeadersBytes + 4 * i);
      // A zero mask is refused so MakeChannel always has at least one bit to count.
      if (l.masks[i] == 0) return kGllMissingData;
    }
  }
  const std::uint64_t storedRow = (std::uint64_t(l.width) * bits + 7) / 8;
  l.sourcePitch = RoundUp4(storedRow);
  // Bit-field pixels decode to 3 bytes each; example: a 3-pixel 16-bit file stores 6 bytes padded
  // to 8, and decodes to 9 bytes padded to 12.
  l.rowBytes = l.bitFields ? std::uint64_t(l.width) * 3 : storedRow;
  l.pitch = RoundUp4(l.rowBytes);
  const std::uint64_t imageBytes = l.pitch * l.height;
  if (imageBytes > PictureBlock::kMaxPictureBlockBytes) return kGllOutOfMemory;
  if (l.offBits > size) return kGllMissingData;
  const bool runLength = h.compression == BitmapInfoHeader::kCompressionRle8 ||
                         h.compression == BitmapInfoHeader::kCompressionRle4;
  // Run-length data has no fixed size; its bounds are checked while it is expanded.
  if (!runLength && size - l.offBits < l.sourcePitch * l.height) return kGllMissingData;
  *out = l;
  return kGllOk;
}

std::int32_t BmpDecoder::Decode(const std::uint8_t* data, std::uint64_t size, PictureBlock* info,
                                PictureBlock* pixels, PictureProgressFn progress,
                                void* progressUser) {
  ProgressReport report(progress, progressUser);
  if (!data) return kGllMissingData;
  // Either both output blocks are given or neither.
  if ((info == nullptr) != (pixels == nullptr)) return kGllMissingCallback;
  Layout layout;
  std::int32_t code = ReadLayout(data, size, &layout);
  // A file that is not a bitmap returns before Free, so the decoder's previous result survives;
  // any later failure frees it.
  if (code == kGllNotThisFormat) return code;
  Free();
  // The progress report starts with the header's signed height, not the row count.
  if (code == kGllOk && !report.Begin(layout.header.height)) code = kGllCancelled;
  if (code == kGllOk) code = DecodeChecked(data, size, layout);
  if (code != kGllOk) {
    Free();
    return code;
  }
  HandOver(info, pixels);
  return kGllOk;
}

std::int32_t BmpDecoder::DecodeChecked(const std::uint8_t* data, std::uint64_t size,
                                       const Layout& l) {
  const std::uint16_t bits = l.header.bitCount;
  // The info block is the 40-byte header followed by the colour table, or by four extra bytes at
  // 16 bits and above.
  const std::uint64_t headerBytes =
      bits < 16 ? BitmapInfoHeader::kSize + 4ull * l.colorsInUse : BitmapInfoHeader::kSize + 4;
  const std::uint64_t imageBytes = l.pitch * l.height;
  const std::uint32_t compression = l.header.compression;
  const bool runLength = compression == BitmapInfoHeader::kCompressionRle8 ||
                         compression == BitmapInfoHeader::kCompressionRle4;
  if (!info_.Allocate(headerBytes, true) || !pixels_.Allocate(imageBytes, runLength)) {
    return kGllOutOfMemory;
  }
  BitmapInfoHeader header = l.header;
  // The stored size is the decoded, padded size, not what the file declared.
  header.imageSize = std::uint32_t(imageBytes);
  if (bits < 16) {
    header.colorsUsed = l.colorsInUse;
    // The table is copied from after the file's own header into place right after the 40-byte one.
    std::memcpy(info_.Data() + BitmapInfoHeader::kSize, data + kFileHeaderBytes + l.headerSize,
                4ull * l.colorsInUse);
  }
  std::uint8_t* out = pixels_.Data();
  const std::uint8_t* stored = data + l.offBits;
  if (l.bitFields) {
    header.bitCount = 24;
    header.compression = BitmapInfoHeader::kCompressionRgb;
    const Channel red = MakeChannel(l.masks[0]);
    const Channel green = MakeChannel(l.masks[1]);
    const Channel blue = MakeChannel(l.masks[2]);
    const std::uint32_t step = bits / 8;
    for (std::uint32_t y = 0; y < l.height; ++y) {
      const std::uint8_t* s = stored + std::uint64_t(y) * l.sourcePitch;
      std::uint8_t* d = out + std::uint64_t(y) * l.pitch;
      for (std::uint32_t x = 0; x < l.width; ++x, s += step, d += 3) {
        const std::uint32_t p = ReadPixel(s, step);
        d[0] = blue.From(p);
        d[1] = green.From(p);
        d[2] = red.From(p);
      }
      // Zeroes the padding after the 3-byte pixels so each decoded row is exactly pitch bytes.
      std::memset(d, 0, l.pitch - l.rowBytes);
    }
  } else if (runLength) {
    // The pixel block now holds expanded rows, so the header describes them as uncompressed.
    header.compression = BitmapInfoHeader::kCompressionRgb;
    const bool ok = compression == BitmapInfoHeader::kCompressionRle8
                        ? ExpandRle8(out, l.height, l.pitch, stored, size - l.offBits)
                        : ExpandRle4(out, l.height, l.pitch, stored, size - l.offBits);
    // Any malformed run stream is reported as code 2, unlike the layout errors.
    if (!ok) return kGllBadArgument;
  } else {
    // Without bit fields or runs, rowBytes equals the stored row, so pitch equals sourcePitch and
    // the file's rows are copied as they are.
    std::memcpy(out, stored, imageBytes);
  }
  header.Write(info_.Data());
  pitch_ = std::uint32_t(l.pitch);
  // Records the padded row length and the combined size of both blocks.
  totalBytes_ = headerBytes + imageBytes;
  return kGllOk;
}

std::int32_t BmpDecoder::DecodeInto(const std::uint8_t* data, std::uint64_t size,
                                    PictureAllocateFn allocate, void* user, bool as8bit,
                                    PictureProgressFn progress, void* progressUser) {
  ProgressReport report(progress, progressUser);
  if (!data) return kGllMissingData;
  if (!allocate) return kGllMissingCallback;
  Layout l;
  std::int32_t code = ReadLayout(data, size, &l);
  if (code != kGllOk) return code;
  if (!report.Begin(std::int32_t(l.height))) return kGllCancelled;

  const std::uint16_t bits = l.header.bitCount;
  const bool wantPalette = bits < 16 && as8bit;
  std::int32_t pitch = 0;
  std::uint8_t* palette = nullptr;
  // The fourth argument is true only for plain 32-bit files; a palette pointer is asked for only
  // when an 8-bit request meets a paletted file.
  std::uint8_t* buffer =
      allocate(std::int32_t(l.width), std::int32_t(l.height), as8bit ? 8 : 32,
               bits == 32 && !l.bitFields, &pitch, wantPalette ? &palette : nullptr, user);
  const std::uint64_t rowBytes = std::uint64_t(l.width) * (as8bit ? 1 : 4);
  // The caller's pitch must hold a whole row of the requested depth, 1 or 4 bytes a pixel.
  if (!buffer || pitch < 0 || std::uint64_t(pitch) < rowBytes) return kGllOutOfMemory;
  if (palette) {
    // Unused entries of the 256-entry palette are zeroed before the file's entries are copied.
    std::memset(palette, 0, 1024);
    std::memcpy(palette, data + kFileHeaderBytes + l.headerSize, 4ull * l.colorsInUse);
  }

  const std::uint8_t* stored = data + l.offBits;
  if (l.bitFields) {
    const Channel red = MakeChannel(l.masks[0]);
    const Channel green = MakeChannel(l.masks[1]);
    const Channel blue = MakeChannel(l.masks[2]);
    const std::uint32_t step = bits / 8;
    for (std::uint32_t r = 0; r < l.height; ++r) {
      const std::uint8_t* s = stored + std::uint64_t(r) * l.sourcePitch;
      // Stored rows follow the file's height sign, as on every other path: a
      // top-down file is not turned upside down.
      const std::uint32_t y = l.bottomUp ? l.height - 1 - r : r;
      std::uint8_t* d = buffer + std::uint64_t(y) * std::uint64_t(pitch);
      for (std::uint32_t x = 0; x < l.width; ++x, s += step) {
        const std::uint32_t p = ReadPixel(s, step);
        const std::uint8_t b = blue.From(p), g = green.From(p), rr = red.From(p);
        if (as8bit) {
          // Grey weights 29, 150 and 77 add up to 256, so white (255, 255, 255) stays 255 after
          // the shift.
          d[x] = std::uint8_t((29u * b + 150u * g + 77u * rr) >> 8);
        } else {
          d[x * 4ull] = b;
          d[x * 4ull + 1] = g;
          d[x * 4ull + 2] = rr;
          // The fourth byte of each 32-bit pixel is written as zero on this path.
          d[x * 4ull + 3] = 0;
        }
      }
    }
    return kGllOk;
  }

  // The colour table as words: it follows the information header.
  std::uint32_t colors[256] = {};
  // Files of 16 bits and more have colorsInUse 0 and copy no table.
  const std::uint32_t colorCount = std::min<std::uint32_t>(l.colorsInUse, 256);
  if (colorCount != 0) std::memcpy(colors, data + kFileHeaderBytes + l.headerSize, 4ull * colorCount);
  BitmapInfoHeader header = l.header;
  header.width = std::int32_t(l.width);
  // The height's sign is restored so the conversion knows the row order of the source.
  header.height = l.bottomUp ? std::int32_t(l.height) : -std::int32_t(l.height);
  header.compression = BitmapInfoHeader::kCompressionRgb;
  DibSource source;
  source.header = &header;
  source.colors = colors;
  source.colorCount = colorCount;
  PictureBlock expanded;
  const std::uint32_t compression = l.header.compression;
  if (compression == BitmapInfoHeader::kCompressionRle8 ||
      compression == BitmapInfoHeader::kCompressionRle4) {
    // Run-length data is expanded first, with the decoded pitch, and the conversion then reads the
    // expanded rows.
    if (!expanded.Allocate(l.pitch * l.height, true)) return kGllOutOfMemory;
    const bool ok =
        compression == BitmapInfoHeader::kCompressionRle8
            ? ExpandRle8(expanded.Data(), l.height, l.pitch, stored, size - l.offBits)
            : ExpandRle4(expanded.Data(), l.height, l.pitch, stored, size - l.offBits);
    if (!ok) return kGllBadArgument;
    source.bits = expanded.Data();
    source.stride = std::int32_t(l.pitch);
    source.bitsSize = expanded.Size();
  } else {
    source.bits = stored;
    // Uncompressed rows are read in place at their stored, padded pitch.
    source.stride = std::int32_t(l.sourcePitch);
    source.bitsSize = size - l.offBits;
  }
  const bool converted = ConvertWholeDibForCaller(buffer, pitch, source, as8bit);
  return converted ? kGllOk : kGllConversionFailed;
}

std::int32_t BmpDecoder::Save(std::int32_t mode, const std::uint8_t* pixels, std::int32_t width,
                              std::int32_t height, std::int32_t bitCount, std::int32_t pitch,
                              PictureWriteFn write, void* writeUser, const std::uint8_t* palette,
                              PictureProgressFn progress, void* progressUser) {
  // Only 8-, 24- and 32-bit sources are written.
  if (!pixels || bitCount < 8 || bitCount > 32 || bitCount == 16) return kGllMissingData;
  if (bitCount != 8 && bitCount != 24 && bitCount != 32) return kGllMissingData;
  if (!write) return kGllMissingCallback;
  // The two non-default modes need 32-bit sources, since they keep or extract the fourth byte.
  if (mode != kSaveAsIs && bitCount != 32) return kGllBadArgument;
  if (mode != kSaveAsIs && mode != kSave32 && mode != kSaveAlphaMask) return kGllBadArgument;
  if (width <= 0 || height == 0 || height == INT_MIN) return kGllMissingData;
  const std::uint32_t rows = std::uint32_t(height > 0 ? height : -height);
  const std::uint32_t sourceBytes = std::uint32_t(bitCount / 8);
  const std::uint64_t sourceRowBytes = std::uint64_t(width) * sourceBytes;
  // The caller's rows must hold a whole picture row; a shorter pitch would
  // make the file read past them.
  if (pitch < 0 || std::uint64_t(pitch) < sourceRowBytes) return kGllMissingData;

  // Example: 32-bit in kSaveAsIs writes 24-bit rows, kSave32 keeps 32, kSaveAlphaMask and any
  // 8-bit source write 8.
  std::uint32_t fileBits = 24;
  if (mode == kSave32) {
    fileBits = 32;
  } else if (mode == kSaveAlphaMask || bitCount == 8) {
    fileBits = 8;
  }
  const std::uint32_t entries = fileBits == 8 ? 256 : 0;
  const std::uint64_t fileRow = RoundUp4(std::uint64_t(width) * (fileBits / 8));
  const std::uint64_t imageBytes = fileRow * rows;
  // 8-bit files add a 256-entry table, so their pixels start at 54 + 1024 = 1078.
  const std::uint64_t dataOffset = kHeadersBytes + 4ull * entries;
  // The file size has to fit the 32-bit field in the file header.
  if (dataOffset + imageBytes > 0xFFFFFFFFu) return kGllMissingData;
  PictureBlock row;
  if (!row.Allocate(fileRow, true)) return kGllOutOfMemory;

  // A nonzero answer from the progress callback cancels, here before anything is written.
  if (progress && progress(0, std::int32_t(rows), progressUser) != 0) return kGllCancelled;

  std::uint8_t head[kHeadersBytes] = {};
  Put16(head, 0x4D42);
  Put32(head + 2, std::uint32_t(dataOffset + imageBytes));
  Put32(head + 10, std::uint32_t(dataOffset));
  BitmapInfoHeader info;
  info.width = width;
  // The written height is always positive, so the file is always bottom-up.
  info.height = std::int32_t(rows);
  info.bitCount = std::uint16_t(fileBits);
  info.imageSize = std::uint32_t(imageBytes);
  info.Write(head + kFileHeaderBytes);
  if (!write(head, sizeof head, writeUser)) return kGllBadArgument;
  if (entries) {
    std::uint8_t ramp[1024];
    if (!palette) {
      // Without a caller's palette, entry i is the grey (i, i, i) with a zero fourth byte.
      for (std::uint32_t i = 0; i < 256; ++i) Put32(ramp + i * 4, i * 0x010101u);
    }
    if (!write(palette ? palette : ramp, 1024, writeUser)) return kGllBadArgument;
  }

  // True for 8-bit to 8-bit, 24 to 24 and 32 to 32 in kSave32; the padding bytes of the row buffer
  // are never written here.
  const bool copyRows = fileBits == std::uint32_t(bitCount);
  for (std::uint32_t i = 0; i < rows; ++i) {
    // A non-negative height means the caller's rows run top-down, so the file
    // (bottom-up) starts with the caller's last row.
    const std::uint32_t sourceRow = height > 0 ? rows - 1 - i : i;
    const std::uint8_t* s = pixels + std::uint64_t(sourceRow) * std::uint64_t(pitch);
    std::uint8_t* d = row.Data();
    if (copyRows) {
      std::memcpy(d, s, sourceRowBytes);
    } else if (fileBits == 24) {
      for (std::int32_t x = 0; x < width; ++x, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    } else {
      // Alpha-mask mode keeps only the fourth byte of each 32-bit pixel as the grey value.
      for (std::int32_t x = 0; x < width; ++x) d[x] = s[x * 4ull + 3];
    }
    if (!write(row.Data(), fileRow, writeUser)) return kGllBadArgument;
    // Progress is reported with the index of the row just written, and a nonzero answer stops
    // after that row.
    if (progress && progress(std::int32_t(i), std::int32_t(rows), progressUser) != 0) {
      return kGllCancelled;
    }
  }
  // The closing progress call reports every row, and its answer is ignored.
  if (progress) progress(std::int32_t(rows), std::int32_t(rows), progressUser);
  return kGllOk;
}

}  // namespace orrivel
