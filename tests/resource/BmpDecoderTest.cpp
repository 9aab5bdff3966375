/*
 * Tests for BmpDecoder's writing of bitmaps, its two reading paths and its run-length expanders.
 * Save sends the file through the Append callback into a byte vector. DecodeBmp runs Decode, which
 * yields an info block holding the header and palette plus a pixel block, and reads the header
 * back only when the code is 0. DecodeInto instead hands rows to a TestCanvas through its Allocate
 * callback. The suite covers round trips for every save mode, refused arguments, row order,
 * run-length and bit-field input, short colour tables, corrupt files, expander bounds and longer
 * headers.
 */
#include "resource/BmpDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "elg/BmpWriter.h"
#include "resource/BitmapInfoHeader.h"
#include "resource/PictureTestSupport.h"

namespace orrivel {
namespace {

using testing::TestCanvas;
using Bytes = std::vector<std::uint8_t>;

// Write callback for Save: user must point at a Bytes vector, each chunk is appended in order, and
// true lets Save go on writing.
bool Append(const std::uint8_t* data, std::uint64_t size, void* user) {
  auto* out = static_cast<Bytes*>(user);
  out->insert(out->end(), data, data + size);
  return true;
}
// Write callback that reports every chunk as failed, so Save must stop and return an error.
bool FailWrite(const std::uint8_t*, std::uint64_t, void*) { return false; }

// Same seed gives the same bytes, so the palette made with seed 99 can be compared byte for byte
// after decoding.
Bytes Noise(std::size_t n, std::uint32_t seed) {
  testing::Lcg rng(seed);
  Bytes out(n);
  for (auto& b : out) b = rng.Next();
  return out;
}

// code starts at -99 so a field never set by Decode cannot pass for success; header stays
// default-built unless code is 0.
struct Decoded {
  std::int32_t code = -99;
  BitmapInfoHeader header;
  PictureBlock info, pixels;
};

Decoded DecodeBmp(const Bytes& file) {
  Decoded d;
  BmpDecoder decoder;
  d.code = decoder.Decode(file.data(), file.size(), &d.info, &d.pixels, nullptr, nullptr);
  // The header is the first part of the info block; the palette, if any, follows it at byte 40.
  if (d.code == 0) d.header = BitmapInfoHeader::Read(d.info.Data());
  return d;
}

// Save, then read back: every mode, both row orders, a caller pitch with
// spare bytes at the end of each row.
TEST(BmpDecoderTest, SaveThenDecodeRoundTripsEveryMode) {
  struct Case {
    std::int32_t mode, bitCount, fileBits;
  };
  // Each case is the save mode, the caller's bits per pixel and the depth the file must hold: mode
  // 0 with 32-bit input drops the fourth byte to give 24 bits, mode 1 keeps 32, and mode 2 writes
  // 8 bits from the fourth byte with a grey palette.
  const Case cases[] = {{0, 8, 8}, {0, 24, 24}, {0, 32, 24}, {1, 32, 32}, {2, 32, 8}};
  const std::int32_t width = 7, rows = 5;
  for (const Case& c : cases) {
    for (bool topDown : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", " << c.bitCount << " bits"
                                        << (topDown ? ", top-down" : ", bottom-up"));
      // Nine spare bytes per row: for 24 bits, 7 * 3 + 9 = 30 bytes, so the decoder fails if Save
      // copied pitch bytes instead of the row.
      const std::int32_t pitch = width * (c.bitCount / 8) + 9;
      const Bytes source = Noise(std::size_t(pitch) * rows, 5 + c.mode);
      const Bytes palette = Noise(1024, 99);
      Bytes file;
      BmpDecoder saver;
      ASSERT_EQ(saver.Save(c.mode, source.data(), width, topDown ? rows : -rows, c.bitCount, pitch,
                           &Append, &file, c.bitCount == 8 ? palette.data() : nullptr, nullptr,
                           nullptr),
                0);
      // File rows round up to 4 bytes: width 7 gives 8 bytes at 8 bits, 24 at 24 bits and 28 at 32
      // bits.
      const std::size_t fileRow = (std::size_t(width) * (c.fileBits / 8) + 3) & ~std::size_t(3);
      const std::size_t entries = c.fileBits == 8 ? 256 : 0;
      // 54 is the 14-byte file header plus the 40-byte information header, then 256 four-byte
      // entries for 8-bit files: mode 0 at 8 bits gives 54 + 1024 + 8 * 5 = 1118.
      ASSERT_EQ(file.size(), 54 + entries * 4 + fileRow * rows);

      const Decoded d = DecodeBmp(file);
      ASSERT_EQ(d.code, 0);
      EXPECT_EQ(d.header.width, width);
      EXPECT_EQ(d.header.height, rows);
      EXPECT_EQ(d.header.bitCount, c.fileBits);
      if (c.mode == 2) {  // grey ramp
        for (int i = 0; i < 256; ++i) {
          std::uint32_t e;
          // Grey entry i repeats i in its three low bytes, e.g. entry 2 is 0x00020202.
          std::memcpy(&e, d.info.Data() + 40 + i * 4, 4);
          ASSERT_EQ(e, std::uint32_t(i) * 0x010101u);
        }
      } else if (c.bitCount == 8) {
        EXPECT_EQ(Bytes(d.info.Data() + 40, d.info.Data() + 1064), palette);
      }
      bool same = true;
      for (std::int32_t y = 0; y < rows; ++y) {  // y: picture row, top-down
        const std::uint8_t* src = source.data() + std::size_t(topDown ? y : rows - 1 - y) * pitch;
        // The decoded block is bottom-up whatever the caller's order, so picture row y sits at
        // stored row rows - 1 - y.
        const std::uint8_t* got = d.pixels.Data() + std::size_t(rows - 1 - y) * fileRow;
        for (std::int32_t x = 0; x < width; ++x) {
          if (c.mode == 2) {
            same = same && got[x] == src[x * 4 + 3];
          } else {
            const std::size_t out = std::size_t(c.fileBits / 8), in = std::size_t(c.bitCount / 8);
            same = same && std::memcmp(got + x * out, src + x * in, out) == 0;
          }
        }
        // Bytes between the last pixel and the 4-byte row end must be zero, not copies of the
        // caller's spare bytes.
        for (std::size_t x = std::size_t(width) * (c.fileBits / 8); x < fileRow; ++x) same = same && got[x] == 0;
      }
      EXPECT_TRUE(same);
    }
  }
}

TEST(BmpDecoderTest, SaveRefusals) {
  const Bytes px(64, 1);
  Bytes file;
  BmpDecoder d;
  // A 16-bit source depth is refused like missing pixels.
  EXPECT_EQ(d.Save(0, px.data(), 2, 2, 16, 8, &Append, &file, nullptr, nullptr, nullptr), kGllMissingData);
  EXPECT_EQ(d.Save(0, nullptr, 2, 2, 24, 8, &Append, &file, nullptr, nullptr, nullptr), kGllMissingData);
  EXPECT_EQ(d.Save(0, px.data(), 2, 2, 24, 8, nullptr, nullptr, nullptr, nullptr, nullptr), kGllMissingCallback);
  // Mode 1 needs 32-bit input, and mode 3 is not a mode at all.
  EXPECT_EQ(d.Save(1, px.data(), 2, 2, 24, 8, &Append, &file, nullptr, nullptr, nullptr), kGllBadArgument);
  EXPECT_EQ(d.Save(3, px.data(), 2, 2, 32, 8, &Append, &file, nullptr, nullptr, nullptr), kGllBadArgument);
  // A pitch below the row would make the file read past the caller's rows.
  EXPECT_EQ(d.Save(0, px.data(), 4, 2, 24, 8, &Append, &file, nullptr, nullptr, nullptr), kGllMissingData);
  // None of the refused calls may have written any bytes.
  EXPECT_TRUE(file.empty());
  // A failing write callback surfaces as kGllBadArgument.
  EXPECT_EQ(d.Save(0, px.data(), 2, 2, 24, 8, &FailWrite, nullptr, nullptr, nullptr, nullptr), kGllBadArgument);
  testing::ProgressLog log;
  log.cancelAt = 1;  // after the first row
  EXPECT_EQ(d.Save(0, px.data(), 2, 2, 24, 8, &Append, &file, nullptr, &testing::ProgressLog::Record, &log),
            kGllCancelled);
  // Refusals and cancelling leave the decoder still able to save.
  EXPECT_TRUE(d.CanSave());
}

TEST(BmpDecoderTest, TopDownFileKeepsItsRowsAndSign) {
  tools::BmpFile f;
  f.width = 2;
  f.height = -2;
  f.bitCount = 24;
  // Two top-down rows of two 24-bit pixels, each padded from 6 to 8 bytes.
  f.data = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const Decoded d = DecodeBmp(tools::WriteBmpFile(f));
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.header.height, -2);
  // The pixel block keeps the file's row order and padding unchanged.
  EXPECT_EQ(Bytes(d.pixels.Data(), d.pixels.Data() + 16), f.data);
  // Into a buffer the first stored row stays on top.
  TestCanvas canvas;
  BmpDecoder decoder;
  const Bytes file = tools::WriteBmpFile(f);
  ASSERT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &canvas, false, nullptr, nullptr), 0);
  std::uint32_t first;
  std::memcpy(&first, canvas.Row(0), 4);
  // The pixel bytes 1, 2, 3 become the buffer's first 32-bit pixel with a zero fourth byte.
  EXPECT_EQ(first, 0x00030201u);
}

// Run-length files, with a gap before the data so that only the header's
// data offset finds it.
TEST(BmpDecoderTest, RunLengthFilesDecodeFromTheDataOffset) {
  const std::uint32_t width = 13, rows = 6;
  Bytes indices(width * rows);
  // Every third group of five indices is 9, giving runs; the others vary as i * 7, giving literal
  // groups.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = std::uint8_t((i / 5) % 3 == 0 ? 9 : i * 7);
  for (int bits : {8, 4}) {
    SCOPED_TRACE(bits);
    Bytes values = indices;
    if (bits == 4) {
      for (auto& v : values) v &= 0x0F;
    }
    tools::BmpFile f;
    f.width = width;
    f.height = rows;
    f.bitCount = std::uint16_t(bits);
    // Compression 1 is 8-bit run-length and 2 is 4-bit.
    f.compression = bits == 8 ? 1 : 2;
    // A full colour table: 1024 bytes at 8 bits, 64 at 4 bits.
    f.colors = Noise(4u << bits, 3);
    // Six bytes between the table and the data, so reading right after the table would find the
    // wrong bytes.
    f.gap = 6;
    f.data = bits == 8 ? tools::EncodeRle8(values.data(), width, rows) : tools::EncodeRle4(values.data(), width, rows);
    const Bytes file = tools::WriteBmpFile(f);
    const Decoded d = DecodeBmp(file);
    ASSERT_EQ(d.code, 0);
    // Decode expands the runs and reports the result as uncompressed at the same depth.
    EXPECT_EQ(d.header.compression, 0u);
    EXPECT_EQ(d.header.bitCount, bits);
    // Expanded rows round up to 4 bytes: 13 pixels give 16 bytes at 8 bits and (52 + 7) / 8 = 7,
    // then 8 bytes, at 4 bits.
    const std::size_t pitch = ((width * bits + 7) / 8 + 3) & ~3u;
    bool same = true;
    for (std::uint32_t y = 0; y < rows; ++y) {
      const std::uint8_t* row = d.pixels.Data() + y * pitch;
      for (std::uint32_t x = 0; x < width; ++x) {
        // At 4 bits an even x is the high nibble and an odd x the low one.
        const std::uint8_t v = bits == 8 ? row[x] : (x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
        same = same && v == values[y * width + x];
      }
    }
    EXPECT_TRUE(same);
    // As 8 bits into a buffer: stored rows are bottom-up, so stored row 0 is
    // the last picture row.
    TestCanvas canvas(3);
    BmpDecoder decoder;
    // Passing true asks for 8-bit indices, so the canvas must also be given the palette.
    ASSERT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &canvas, true, nullptr, nullptr), 0);
    EXPECT_TRUE(canvas.paletteAsked);
    EXPECT_EQ(Bytes(canvas.palette.begin(), canvas.palette.begin() + f.colors.size()), f.colors);
    EXPECT_EQ(Bytes(canvas.Row(rows - 1), canvas.Row(rows - 1) + width),
              Bytes(values.begin(), values.begin() + width));
    // Bytes of the canvas beyond each row's pixels must stay as the canvas left them.
    EXPECT_TRUE(canvas.PaddingUntouched());
  }
}

TEST(BmpDecoderTest, BitFieldsGiveTwentyFourBits) {
  tools::BmpFile f;
  f.width = 2;
  f.height = 1;
  f.bitCount = 16;
  f.compression = 3;
  f.writeMasks = true;
  f.masks = {0xF800, 0x07E0, 0x001F};
  // Red 31, green 0, blue 1; then red 1, green 63, blue 31.
  f.data = {0x01, 0xF8, 0xFF, 0x0F};
  const Bytes file = tools::WriteBmpFile(f);
  const Decoded d = DecodeBmp(file);
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.header.bitCount, 24);
  EXPECT_EQ(d.header.compression, 0u);
  // Each channel keeps its bits at the top of a byte, stored blue, green, red: blue 1 becomes 8
  // and red 31 becomes 248, then the 6-byte row pads to 8 with zeros.
  EXPECT_EQ(Bytes(d.pixels.Data(), d.pixels.Data() + 8), (Bytes{8, 0, 248, 248, 252, 8, 0, 0}));
  TestCanvas canvas;
  BmpDecoder decoder;
  ASSERT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &canvas, false, nullptr, nullptr), 0);
  EXPECT_FALSE(canvas.hasAlpha);
  // Into a buffer each pixel takes four bytes, blue, green, red and a zero.
  EXPECT_EQ(Bytes(canvas.pixels.begin(), canvas.pixels.begin() + 8), (Bytes{8, 0, 248, 0, 248, 252, 8, 0}));
  TestCanvas grey;
  ASSERT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &grey, true, nullptr, nullptr), 0);
  // Grey weighs blue 29, green 150 and red 77 out of 256: (232 + 0 + 19096) >> 8 = 75.
  EXPECT_EQ(grey.pixels[0], std::uint8_t((29 * 8 + 150 * 0 + 77 * 248) >> 8));

  // Two stored rows, blue 1 then blue 2: into a buffer the first stored row
  // is the bottom row of a bottom-up file and the top row of a top-down one.
  for (std::int32_t height : {2, -2}) {
    SCOPED_TRACE(height);
    tools::BmpFile rows = f;
    rows.width = 1;
    rows.height = height;
    // One 16-bit pixel per row padded to 4 bytes: blue 1 expands to 8, blue 2 to 16.
    rows.data = {0x01, 0x00, 0, 0, 0x02, 0x00, 0, 0};
    const Bytes two = tools::WriteBmpFile(rows);
    TestCanvas tall;
    ASSERT_EQ(decoder.DecodeInto(two.data(), two.size(), &TestCanvas::Allocate, &tall, false, nullptr, nullptr), 0);
    // With a positive height the first stored row (8) is the bottom row, so the top row holds 16;
    // a negative height reverses this.
    EXPECT_EQ(tall.Row(0)[0], height > 0 ? 16 : 8);
    EXPECT_EQ(tall.Row(1)[0], height > 0 ? 8 : 16);
  }
}

TEST(BmpDecoderTest, IndexedAndSixteenBitFilesIntoBuffers) {
  struct Case {
    std::uint16_t bits;
    Bytes row;  // one stored row, padded
    std::vector<std::uint32_t> words;
    Bytes bytes;
  };
  const Bytes colors = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 3 entries
  const Case cases[] = {
      {1, {0xA0, 0, 0, 0}, {0x08070605, 0x04030201, 0x08070605}, {1, 0, 1}},
      {4, {0x21, 0x70, 0, 0}, {0x0C0B0A09, 0x08070605, 0}, {2, 1, 7}},  // index 7 lies past the table
      {16, {0xFF, 0x7F, 0x00, 0x00, 0x1F, 0x00, 0, 0}, {0x00F8F8F8, 0, 0x000000F8}, {248, 0, 28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    tools::BmpFile f;
    f.width = 3;
    f.height = 1;
    f.bitCount = c.bits;
    if (c.bits < 16) {  // a table shorter than the depth allows
      f.colorsUsed = c.bits == 1 ? 2 : 3;
      f.colors = Bytes(colors.begin(), colors.begin() + 4 * f.colorsUsed);
    }
    f.data = c.row;
    const Bytes file = tools::WriteBmpFile(f);
    BmpDecoder decoder;
    TestCanvas wide, narrow;
    ASSERT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &wide, false, nullptr, nullptr), 0);
    std::vector<std::uint32_t> words(3);
    std::memcpy(words.data(), wide.pixels.data(), 12);
    EXPECT_EQ(words, c.words);
    ASSERT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &narrow, true, nullptr, nullptr), 0);
    EXPECT_EQ(Bytes(narrow.pixels.begin(), narrow.pixels.begin() + 3), c.bytes);
  }
}

// Corrupt files: refused with a code, with the data in an exact-size buffer
// so that any read past it shows under ASan.
TEST(BmpDecoderTest, RefusesCorruptFiles) {
  auto base = [] {
    tools::BmpFile f;
    f.width = 4;
    f.height = 2;
    f.bitCount = 8;
    // Four pixels of 8 bits fill a 4-byte row exactly, so the two rows need 8 data bytes and no
    // padding.
    f.colors = Bytes(16, 0x40);
    f.colorsUsed = 4;
    f.data = Bytes(8, 1);
    return f;
  };
  auto rle = [&](Bytes data) {
    tools::BmpFile f = base();
    f.compression = 1;
    f.data = std::move(data);
    return tools::WriteBmpFile(f);
  };
  auto with = [&](auto change) {
    tools::BmpFile f = base();
    change(f);
    return tools::WriteBmpFile(f);
  };
  auto masks = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return with([&](tools::BmpFile& f) {
      f.bitCount = 16;
      f.compression = 3;
      f.colors.clear();
      f.colorsUsed = 0;
      f.writeMasks = true;
      f.masks = {r, g, b};
      f.data = Bytes(16, 0);
    });
  };
  Bytes infoSize = tools::WriteBmpFile(base());
  // Byte 14 is the low byte of the information header's size, and 12 is not a size this decoder
  // reads.
  infoSize[14] = 12;
  Bytes headersCut = tools::WriteBmpFile(base());
  // Forty bytes cut inside the 54 bytes of the headers.
  headersCut.resize(40);
  Bytes tableCut = tools::WriteBmpFile(base());
  // The 16-byte table ends at byte 70, so 60 cuts it.
  tableCut.resize(60);
  Bytes pixelsCut = tools::WriteBmpFile(base());
  pixelsCut.pop_back();
  Bytes offsetPast = tools::WriteBmpFile(base());
  // Bytes 10 and 11 are the low half of the data offset.
  offsetPast[10] = 0xFF;
  offsetPast[11] = 0xFF;
  struct Bad {
    const char* name;
    Bytes file;
    std::int32_t code;
  };
  const Bad cases[] = {
      {"not a bitmap", {'B', 'N', 0, 0}, kGllNotThisFormat},
      {"magic only", {'B', 'M'}, kGllNotThisFormat},
      {"information header of 12 bytes", infoSize, kGllNotThisFormat},
      {"headers cut", headersCut, kGllMissingData},
      {"colour table past the file", tableCut, kGllMissingData},
      {"pixel data cut", pixelsCut, kGllMissingData},
      {"data offset past the file", offsetPast, kGllMissingData},
      {"more colours than the depth holds", with([](tools::BmpFile& f) { f.colorsUsed = 300; }), kGllMissingData},
      {"width 0", with([](tools::BmpFile& f) { f.width = 0; }), kGllMissingData},
      {"negative width", with([](tools::BmpFile& f) { f.width = -4; }), kGllMissingData},
      {"bit count 2", with([](tools::BmpFile& f) { f.bitCount = 2; }), kGllMissingData},
      {"compression 4", with([](tools::BmpFile& f) { f.compression = 4; }), kGllMissingData},
      {"run-length 8 on 4 bits", with([](tools::BmpFile& f) { f.compression = 1; f.bitCount = 4; }), kGllMissingData},
      {"size no block holds", with([](tools::BmpFile& f) { f.width = 0x7FFFFFFF; f.height = 0x7FFFFFFF; }),
       kGllOutOfMemory},
      {"empty mask", masks(0xF800, 0, 0x1F), kGllMissingData},
      {"run past the row's padding", rle({5, 1, 0, 1}), kGllBadArgument},
      {"run past the last row", rle({4, 1, 0, 0, 4, 1, 0, 0, 1, 1, 0, 1}), kGllBadArgument},
      {"literal past the row's padding", rle({0, 5, 1, 2, 3, 4, 5, 0, 0, 1}), kGllBadArgument},
      {"literal past the data", rle({0, 4, 1, 2}), kGllBadArgument},
      {"no end mark", rle({4, 1}), kGllBadArgument},
      {"position jump", rle({0, 2, 1, 1, 0, 1}), kGllBadArgument},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = c.file;
    BmpDecoder decoder;
    PictureBlock info, pixels;
    EXPECT_EQ(decoder.Decode(file.data(), file.size(), &info, &pixels, nullptr, nullptr), c.code);
    // A refused Decode leaves no pixel block in the decoder.
    EXPECT_TRUE(decoder.Pixels().Empty());
    TestCanvas canvas;
    EXPECT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &canvas, false, nullptr, nullptr),
              c.code);
  }
}

TEST(BmpDecoderTest, ExpandersStayInsideTheRows) {
  // A run that fills the last row exactly, then the end mark: accepted.
  Bytes out(8, 0);
  // A run of four 7s, end of line, a run of four 8s, end of bitmap, into two 4-byte rows.
  const Bytes ok = {4, 7, 0, 0, 4, 8, 0, 1};
  EXPECT_TRUE(ExpandRle8(out.data(), 2, 4, ok.data(), ok.size()));
  EXPECT_EQ(out, (Bytes{7, 7, 7, 7, 8, 8, 8, 8}));
  Bytes nibbles(4, 0);
  // A run of 3 of 0x12 gives nibbles 1, 2, 1, then a literal of 3 nibbles 3, 4, 5 from the
  // word-padded 0x34, 0x50, packing to 0x12, 0x13, 0x45.
  const Bytes rle4 = {3, 0x12, 0, 3, 0x34, 0x50, 0, 1};
  EXPECT_TRUE(ExpandRle4(nibbles.data(), 1, 4, rle4.data(), rle4.size()));
  EXPECT_EQ(nibbles, (Bytes{0x12, 0x13, 0x45, 0}));
  // Runs and literals up to the padded row's end (a 5-pixel picture, rows
  // of 8 bytes), never one pixel past it nor below the last row.
  struct Case {
    const char* name;
    int bits;
    Bytes data;
    bool accepted;
  };
  // Rows of 8 bytes hold 8 pixels at 8 bits and 16 at 4 bits, so a 4-bit run of 16 fits and 17
  // does not.
  const Case cases[] = {
      {"run into the padding", 8, {8, 1, 0, 0, 3, 2, 5, 3, 0, 1}, true},
      {"literal into the padding", 8, {0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1}, true},
      {"run past the padding", 8, {9, 1, 0, 1}, false},
      {"run after a full row", 8, {8, 1, 1, 1, 0, 1}, false},
      {"literal past the padding", 8, {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1}, false},
      {"run below the last row", 8, {8, 1, 0, 0, 8, 1, 0, 0, 1, 1, 0, 1}, false},
      {"4-bit run into the padding", 4, {16, 0x12, 0, 1}, true},
      {"4-bit run past the padding", 4, {17, 0x12, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes rows(17, 0xEE);  // two rows of 8 bytes and a guard byte
    const bool accepted = c.bits == 8 ? ExpandRle8(rows.data(), 2, 8, c.data.data(), c.data.size())
                                      : ExpandRle4(rows.data(), 2, 8, c.data.data(), c.data.size());
    EXPECT_EQ(accepted, c.accepted);
    // The guard byte just past the two rows shows any write beyond them, accepted or not.
    EXPECT_EQ(rows[16], 0xEE);
  }
  Bytes padded(16, 0);
  const Bytes intoPadding = {8, 1, 0, 0, 3, 2, 5, 3, 0, 1};
  ASSERT_TRUE(ExpandRle8(padded.data(), 2, 8, intoPadding.data(), intoPadding.size()));
  // Eight 1s fill row 0 to its end, end of line, then 3 of 2 and 5 of 3 fill row 1.
  EXPECT_EQ(padded, (Bytes{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3}));
}

// A mask of more than 8 bits keeps its top 8; the longer information
// headers hold the masks where a 40-byte header's follow it, and the colour
// table follows the header whatever its size.
TEST(BmpDecoderTest, WideMasksAndLongerHeaders) {
  tools::BmpFile f;
  f.width = 1;
  f.height = 1;
  f.bitCount = 32;
  f.compression = 3;
  f.writeMasks = true;
  f.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
  // Red 0x3FF, green 0x200 and blue 0x007 keep their top 8 bits as 255, 128 and 1, stored blue
  // first.
  const std::uint32_t pixel = 0x3FFu << 20 | 0x200u << 10 | 0x007u;
  f.data = {std::uint8_t(pixel), std::uint8_t(pixel >> 8), std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 24)};
  const Decoded wide = DecodeBmp(tools::WriteBmpFile(f));
  ASSERT_EQ(wide.code, 0);
  EXPECT_EQ(Bytes(wide.pixels.Data(), wide.pixels.Data() + 3), (Bytes{1, 128, 255}));

  // The same 1-pixel 8-bit picture behind a 124-byte header: the header's
  // 84 extra bytes sit between the first 40 and the colour table.
  tools::BmpFile indexed;
  indexed.width = 1;
  indexed.height = 1;
  indexed.bitCount = 8;
  indexed.colorsUsed = 2;
  indexed.colors = {1, 2, 3, 0, 4, 5, 6, 0};
  indexed.data = {1, 0, 0, 0};
  Bytes file = tools::WriteBmpFile(indexed);
  // The 84 inserted bytes follow the first 54, making a 124-byte information header as byte 14
  // then says.
  file.insert(file.begin() + 54, 84, 0xAB);
  file[14] = 124;
  // The data offset in bytes 10 and 11 moves past the inserted bytes.
  const std::uint32_t offset = std::uint32_t(file[10] | file[11] << 8) + 84;
  file[10] = std::uint8_t(offset);
  file[11] = std::uint8_t(offset >> 8);
  const Decoded longer = DecodeBmp(file);
  ASSERT_EQ(longer.code, 0);
  // The info block holds the header cut to BitmapInfoHeader::kSize, with the palette after it.
  EXPECT_EQ(longer.header.size, BitmapInfoHeader::kSize);
  EXPECT_EQ(Bytes(longer.info.Data() + 40, longer.info.Data() + 48), (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));
  EXPECT_EQ(longer.pixels.Data()[0], 1);
  TestCanvas canvas;
  BmpDecoder decoder;
  ASSERT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &canvas, false, nullptr, nullptr), 0);
  // Pixel index 1 picks table entry 4, 5, 6 into the buffer.
  EXPECT_EQ(Bytes(canvas.pixels.begin(), canvas.pixels.begin() + 3), (Bytes{4, 5, 6}));
  // A header size between the known ones is no bitmap of ours; a known one
  // cut short by the file is missing data.
  file[14] = 100;
  EXPECT_EQ(DecodeBmp(file).code, kGllNotThisFormat);
  Bytes cut(file.begin(), file.begin() + 100);
  cut[14] = 124;
  EXPECT_EQ(DecodeBmp(cut).code, kGllMissingData);
}

}  // namespace
}  // namespace orrivel
