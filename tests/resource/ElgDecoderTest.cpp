/*
 * Tests the ELG picture decoder from two levels: the raw unpack routines fed hand-built command
 * streams, and the whole decoder fed file headers, corrupt files and files made by the writer.
 * Small builders (Cat, Ramp, LongLiteral, PixelBytes) assemble streams byte by byte, and ByteCases
 * feeds both the 8-bit and the alpha unpack tests. Each refusal test copies its input into an
 * exact-size buffer, so under ASan a read or write outside the stream or the plane fails the test.
 * The round-trip half encodes pictures built by MakePicture and checks them through CheckDecode
 * and CheckDecodeInto.
 */
#include "resource/ElgDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "elg/ElgWriter.h"
#include "resource/BitmapInfoHeader.h"
#include "resource/ElgUnpack.h"
#include "resource/PictureTestSupport.h"

namespace orrivel {
namespace {

using testing::TestCanvas;
using Bytes = std::vector<std::uint8_t>;

// Joins the parts in the order given; used to splice headers, command bytes and literal payloads
// into one stream.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Distinct-looking items for literals.
Bytes Ramp(std::size_t n, std::uint8_t step = 7) {
  // Item i is i * step + 1, cut to 8 bits, so item 0 is 1 and neighbours differ; a copy from the
  // wrong distance then gives wrong items.
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(i * step + 1);
  return out;
}

// A long literal command header (33..8224 items).
Bytes LongLiteral(std::size_t n) {
  // Stores n - 33 in 13 bits, its high five bits OR'd into 0x20. For example, n = 33 gives {0x20,
  // 0x00} and n = 4098 gives 4065 = 0x0FE1, so {0x2F, 0xE1}; n below 33 would wrap, so callers
  // keep to 33..8224.
  return {std::uint8_t(0x20 | (n - 33) >> 8), std::uint8_t((n - 33) & 0xFF)};
}

// The output buffer is sized to expected, so a stream giving one item more or fewer is caught.
struct ByteCase {
  const char* name;
  Bytes stream;
  Bytes expected;
};

// Hand-assembled byte-form streams, one per command range, with the items
// each must give.
std::vector<ByteCase> ByteCases() {
  // Shared by the 8-bit test and the alpha test, which lays the same items out as fourth bytes of
  // pixels.
  std::vector<ByteCase> cases;
  cases.push_back({"literal", {0x02, 1, 2, 3, 0xFF}, {1, 2, 3}});
  {
    // 33 is the shortest length the long form covers.
    Bytes items = Ramp(33);
    cases.push_back({"long literal", Cat({{0x20, 0x00}, items, {0xFF}}), items});
  }
  cases.push_back({"fill", {0x42, 7, 0xFF}, Bytes(5, 7)});
  // The long fill gives 256 + 35 = 291 items from one operand byte.
  cases.push_back({"long fill", {0x61, 0x00, 9, 0xFF}, Bytes(256 + 35, 9)});
  // Three items copied from two back overlap the items being written, so 1, 2 repeats to 1, 2, 1.
  cases.push_back({"copy 2-17 near", {0x01, 1, 2, 0x81, 0x00, 0xFF}, {1, 2, 1, 2, 1}});
  cases.push_back({"copy 4-259", {0x02, 1, 2, 3, 0x90, 0x00, 0x01, 0xFF}, {1, 2, 3, 1, 2, 3, 1, 2}});
  cases.push_back({"copy 3", {0x03, 1, 2, 3, 4, 0xA0, 0x01, 0xFF}, {1, 2, 3, 4, 1, 2, 3}});
  cases.push_back({"copy 4", {0x02, 5, 6, 7, 0xB0, 0x00, 0xFF}, {5, 6, 7, 5, 6, 7, 5}});
  cases.push_back({"copy 1", {0x01, 8, 9, 0xC1, 0xFF}, {8, 9, 8}});
  cases.push_back({"copy 2", {0x02, 1, 2, 3, 0xE1, 0xFF}, {1, 2, 3, 1, 2}});
  // The one-item literal gives the first 4; each of the two 0xC0 commands adds one more.
  cases.push_back({"copy 1 repeats", {0x00, 4, 0xC0, 0xC0, 0xFF}, {4, 4, 4}});
  {
    // The farthest distance (4098) with the high nibble of the command.
    Bytes items = Ramp(4098, 13);
    // The copy at position 4098 reaches back to item 0, the farthest distance, and gives the first
    // four items again.
    Bytes expected = items;
    expected.insert(expected.end(), items.begin(), items.begin() + 4);
    cases.push_back({"copy 4-259 farthest", Cat({LongLiteral(4098), items, {0x9F, 0xFF, 0x00, 0xFF}}),
                     expected});
  }
  return cases;
}

// Unpacking must stop exactly at the end of the stream, after its 0xFF byte, and fill the buffer
// with the expected items.
TEST(ElgUnpackTest, ByteFormCommandsGiveTheirItems) {
  for (const ByteCase& c : ByteCases()) {
    SCOPED_TRACE(c.name);
    Bytes out(c.expected.size());
    const std::uint8_t* end = c.stream.data() + c.stream.size();
    EXPECT_EQ(ElgUnpack8(c.stream.data(), end, out.data(), out.size()), end);
    EXPECT_EQ(out, c.expected);
  }
}

// The alpha stream writes only the fourth byte of each pixel, top-down with
// row padding and bottom-up, over one row and over two; a refused stream
// leaves the items it gave before the refusal, and nothing else.
TEST(ElgUnpackTest, AlphaStreamsGiveTheFourthByteOnly) {
  // Top-down planes get 8 bytes of row padding that must stay untouched; the bottom-up call takes
  // no pitch, so its rows are exactly width * 4. For example, width 3 gives pitch 20 top-down and
  // 12 bottom-up.
  auto check = [](const Bytes& stream, std::uint32_t width, std::uint32_t height, bool bottomUp,
                  const Bytes& alpha, bool refused) {
    const std::uint64_t pitch = bottomUp ? width * 4ull : width * 4ull + 8;
    Bytes out(pitch * height);
    // The i * 5 + 3 pattern fills every byte, so a byte written where it should not be shows
    // against the before copy.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::uint8_t(i * 5 + 3);
    const Bytes before = out;
    const std::uint8_t* end = stream.data() + stream.size();
    const std::uint8_t* result = bottomUp ? ElgUnpackAlphaBottomUp(stream.data(), end, out.data(), width, height)
                                          : ElgUnpackAlpha(stream.data(), end, out.data(), width, height, pitch);
    EXPECT_EQ(result, refused ? nullptr : end);
    for (std::uint64_t y = 0; y < height; ++y) {
      // Item row y lands in buffer row height - 1 - y when unpacking bottom-up.
      const std::uint64_t row = bottomUp ? height - 1 - y : y;
      for (std::uint64_t x = 0; x < pitch; ++x) {
        const std::size_t at = std::size_t(row * pitch + x);
        const std::size_t item = std::size_t(y * width + x / 4);
        // A byte must hold an item only if it is the fourth byte of a pixel inside the width and
        // that item was given. After a refusal alpha holds only the items before it, so later
        // fourth bytes must keep their old values.
        const bool alphaByte = x % 4 == 3 && x / 4 < width && item < alpha.size();
        ASSERT_EQ(out[at], alphaByte ? alpha[item] : before[at]) << "row " << y << " byte " << x;
      }
    }
  };
  // Each byte case is laid out as one row of n pixels and, when n is even, as two rows of n / 2.
  // For example, copy 4-259 gives 8 items, so it also runs as 4 x 2, while fill (5 items) runs as
  // one row only.
  for (const ByteCase& c : ByteCases()) {
    SCOPED_TRACE(c.name);
    const std::uint32_t n = std::uint32_t(c.expected.size());
    for (bool bottomUp : {false, true}) {
      check(c.stream, n, 1, bottomUp, c.expected, false);
      if (n % 2 == 0) check(c.stream, n / 2, 2, bottomUp, c.expected, false);
    }
  }
  SCOPED_TRACE("copy before the start after a literal");
  // The literal fills row 0 with 1, 2, 3; the copy that follows reaches before the start, so the
  // call returns null and row 1 keeps its old bytes.
  for (bool bottomUp : {false, true}) check({0x02, 1, 2, 3, 0x80, 0x05, 0xFF}, 3, 2, bottomUp, {1, 2, 3}, true);
}

// Pixels as 0x00RRGGBB words for comparison.
using Words = std::vector<std::uint32_t>;
// Writes each word low byte first, three bytes per pixel: BB, GG, RR for 0x00RRGGBB.
Bytes PixelBytes(const Words& px) {
  Bytes out;
  for (std::uint32_t v : px) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v >> 16));
  }
  return out;
}
Words PixelRamp(std::size_t n) {
  Words out(n);
  // For example, i = 0 gives 0x112233 and i = 1 gives 0x122436. The mask keeps the top byte zero,
  // which the unpacked pixels must match.
  for (std::size_t i = 0; i < n; ++i) out[i] = std::uint32_t(i * 0x010203u + 0x112233u) & 0xFFFFFF;
  return out;
}

struct PixelCase {
  const char* name;
  Bytes stream;
  std::uint32_t width, height;
  Words expected;
};

std::vector<PixelCase> PixelCases() {
  std::vector<PixelCase> cases;
  // 4200 pixels cover the 4098-pixel far cases with a few to spare.
  const Words r = PixelRamp(4200);
  auto first = [&](std::size_t n) { return Words(r.begin(), r.begin() + std::ptrdiff_t(n)); };
  auto with = [](Words w, std::initializer_list<std::uint32_t> more) {
    w.insert(w.end(), more);
    return w;
  };
  cases.push_back({"literal", Cat({{0x01}, PixelBytes(first(2)), {0xFF}}), 2, 1, first(2)});
  cases.push_back({"long literal", Cat({{0x20, 0x00}, PixelBytes(first(33)), {0xFF}}), 33, 1, first(33)});
  cases.push_back({"fill", Cat({{0x41}, PixelBytes({r[0]}), {0xFF}}), 3, 1, Words(3, r[0])});
  cases.push_back({"long fill", Cat({{0x60, 0x00}, PixelBytes({r[1]}), {0xFF}}), 34, 1, Words(34, r[1])});
  // After two pixels, three are copied from two back and overlap what they write, so r0, r1
  // repeats to r0, r1, r0.
  cases.push_back({"copy 1-16 near", Cat({{0x01}, PixelBytes(first(2)), {0x82, 0x00, 0xFF}}), 5, 1,
                   with(first(2), {r[0], r[1], r[0]})});
  cases.push_back({"copy 1-256", Cat({{0x02}, PixelBytes(first(3)), {0x90, 0x01, 0x01, 0xFF}}), 5, 1,
                   with(first(3), {r[0], r[1]})});
  // After 4098 literal pixels, three more come from the very start, at distance 4098.
  cases.push_back({"copy far", Cat({LongLiteral(4098), PixelBytes(first(4098)), {0xA0, 0x00, 0x00, 0x02, 0xFF}}),
                   4101, 1, with(first(4098), {r[0], r[1], r[2]})});
  cases.push_back({"copy 1 near", Cat({{0x01}, PixelBytes(first(2)), {0xB0, 0xFF}}), 3, 1,
                   with(first(2), {r[0]})});
  cases.push_back({"copy 1", Cat({{0x09}, PixelBytes(first(10)), {0xB8, 0x00, 0xFF}}), 11, 1,
                   with(first(10), {r[0]})});
  // The single pixel after 2058 literals is taken from pixel 0, 2058 back.
  cases.push_back({"copy 1 far", Cat({LongLiteral(2058), PixelBytes(first(2058)), {0xCC, 0x00, 0xFF}}),
                   2059, 1, with(first(2058), {r[0]})});
  // 17 rows: the last row copies from 16 rows above.
  cases.push_back({"rows above far", Cat({{0x0F}, PixelBytes(first(16)), {0xC0, 0x00, 0xFF}}), 1, 17,
                   with(first(16), {r[0]})});
  // Width 2, 17 rows: the 34th pixel (row 16, column 1) takes r0, from row 0 one column to the
  // left.
  cases.push_back({"rows above far left",
                   Cat({{0x20, 0x00}, PixelBytes(first(33)), {0xC4, 0x00, 0xFF}}), 2, 17,
                   with(first(33), {r[0]})});
  // The 33rd pixel (row 16, column 0) takes r1, from row 0 one column to the right; a literal r5
  // then ends the row.
  cases.push_back({"rows above far right",
                   Cat({{0x1F}, PixelBytes(first(32)), {0xC8, 0x00, 0x00}, PixelBytes({r[5]}), {0xFF}}),
                   2, 17, with(first(32), {r[1], r[5]})});
  // Width 2: each of the two commands copies the pixel straight above, giving r0 then r1 on row 1.
  cases.push_back({"rows above", Cat({{0x01}, PixelBytes(first(2)), {0xD0, 0xD0, 0xFF}}), 2, 2,
                   with(first(2), {r[0], r[1]})});
  // The fourth pixel (row 1, column 1) takes r0, from the row above one column to the left.
  cases.push_back({"rows above left", Cat({{0x02}, PixelBytes(first(3)), {0xE0, 0xFF}}), 2, 2,
                   with(first(3), {r[0]})});
  // Row 1, column 0 takes r1, from the row above one column to the right; a literal r9 then fills
  // column 1.
  cases.push_back({"rows above right", Cat({{0x01}, PixelBytes(first(2)), {0xF0, 0x00}, PixelBytes({r[9]}), {0xFF}}),
                   2, 2, with(first(2), {r[1], r[9]})});
  return cases;
}

// Output starts as 0xDEADBEEF words, so the expected zero top byte proves the unpack writes the
// fourth byte of every pixel.
TEST(ElgUnpackTest, PixelFormCommandsGiveTheirPixels) {
  for (const PixelCase& c : PixelCases()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.expected.size(), std::size_t(c.width) * c.height);
    Words out(c.expected.size(), 0xDEADBEEF);
    const std::uint8_t* end = c.stream.data() + c.stream.size();
    EXPECT_EQ(ElgUnpackRgb32(c.stream.data(), end, reinterpret_cast<std::uint8_t*>(out.data()),
                             c.width, c.height, c.width * 4ull),
              end);
    EXPECT_EQ(out, c.expected);
  }
}

// Streams that break the rules of a plane: each must be refused without a
// read or write outside the stream or the plane.
TEST(ElgUnpackTest, RefusesStreamsThatLeaveThePlane) {
  // pixels picks ElgUnpackRgb32 with 4-byte pixels; otherwise ElgUnpack8 with one byte per item.
  struct Bad {
    const char* name;
    Bytes stream;
    bool pixels;
    std::uint32_t width, height;
  };
  const Bad cases[] = {
      {"no end byte", {0x02, 1, 2, 3}, false, 3, 1},
      {"literal past the data", {0x05, 1, 2}, false, 6, 1},
      {"long literal past the data", {0x20, 0x10, 1}, false, 64, 1},
      {"fill operand missing", {0x40}, false, 3, 1},
      {"ends early", {0x00, 1, 0xFF}, false, 2, 1},
      {"runs over", {0x42, 1, 0xFF}, false, 4, 1},
      {"copy before the start", {0x00, 1, 0x80, 0x05, 0xFF}, false, 3, 1},
      {"copy 1 before the start", {0xC1, 0xFF}, false, 1, 1},
      {"pixel literal past the data", {0x01, 1, 2, 3, 4}, true, 2, 1},
      {"pixel fill runs over", {0x45, 1, 2, 3, 0xFF}, true, 4, 1},
      {"pixel copy far before the start", {0x00, 1, 2, 3, 0xA0, 0, 0, 0, 0xFF}, true, 2, 1},
      {"rows above on the first row", {0xD0, 0xFF}, true, 1, 1},
      {"rows above beyond the rows written", {0x00, 1, 2, 3, 0xD1, 0xFF}, true, 1, 3},
      {"rows above left from column 0", {0x00, 1, 2, 3, 0xE0, 0x00, 1, 2, 3, 0xFF}, true, 1, 2},
      {"rows above right from the last column", {0x01, 1, 2, 3, 4, 5, 6, 0x00, 1, 2, 3, 0xF0, 0xFF}, true, 2, 2},
      {"far rows above on the first rows", {0x00, 1, 2, 3, 0xC0, 0x00, 0xFF}, true, 1, 2},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    // Exact-size copies, so that a stray read or write shows under ASan.
    const Bytes stream = c.stream;
    // The plane is exactly width * height items, with no slack for an overrun.
    std::vector<std::uint8_t> out(std::size_t(c.width) * c.height * (c.pixels ? 4 : 1));
    const std::uint8_t* end = stream.data() + stream.size();
    const std::uint8_t* result =
        c.pixels ? ElgUnpackRgb32(stream.data(), end, out.data(), c.width, c.height, c.width * 4ull)
                 : ElgUnpack8(stream.data(), end, out.data(), out.size());
    EXPECT_EQ(result, nullptr);
  }
}

// The plain header: the magic, the depth byte, then width and height as little-endian 16-bit
// values.
Bytes Header24(std::uint16_t w, std::uint16_t h) {
  return {'E', 'L', 'G', 24, std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8)};
}

// A 3-byte pixel is padded to a 4-byte row, so imageSize and Pitch are 4 and TotalBytes is the
// 44-byte info block plus 4.
TEST(ElgDecoderTest, OnePixelOf24BitsHasAPaddedRow) {
  const Bytes file = Cat({Header24(1, 1), {0x00, 0x10, 0x20, 0x30, 0xFF}});
  ElgDecoder decoder;
  PictureBlock info, pixels;
  ASSERT_EQ(decoder.Decode(file.data(), file.size(), &info, &pixels, nullptr, nullptr), 0);
  const BitmapInfoHeader h = BitmapInfoHeader::Read(info.Data());
  EXPECT_EQ(info.Size(), 44u);
  EXPECT_EQ(h.width, 1);
  EXPECT_EQ(h.height, 1);
  EXPECT_EQ(h.bitCount, 24);
  EXPECT_EQ(h.imageSize, 4u);
  EXPECT_EQ(decoder.Pitch(), 4u);
  EXPECT_EQ(decoder.TotalBytes(), 48u);
  EXPECT_EQ(Bytes(pixels.Data(), pixels.Data() + 4), (Bytes{0x10, 0x20, 0x30, 0x00}));
  // Once the info block goes out through the argument, the decoder's own copy is empty.
  EXPECT_TRUE(decoder.Info().Empty());  // handed over
}

TEST(ElgDecoderTest, BackCopyAcrossARowSkipsThePadding) {
  // 8 bits, width 3 (pitch 4): the second row starts with a copy from 3 back,
  // which is the first pixel of the first row, not a padding byte.
  const Bytes palette = {0x63, 0xDD, 0, 0xFF};  // one long fill: 3 * 256 + 0xDD + 35 = 1024
  const Bytes file = Cat({{'E', 'L', 'G', 8, 3, 0, 2, 0}, palette, {0x02, 5, 6, 7, 0xA0, 0x00, 0xFF}});
  ElgDecoder decoder;
  PictureBlock info, pixels;
  ASSERT_EQ(decoder.Decode(file.data(), file.size(), &info, &pixels, nullptr, nullptr), 0);
  // 1064 = a 40-byte header plus the 1024-byte palette, as CheckDecode compares bytes 40 to 1064
  // with the palette.
  EXPECT_EQ(info.Size(), 1064u);
  EXPECT_EQ(decoder.Pitch(), 4u);
  // Bottom-up: picture row 1 is stored first.
  EXPECT_EQ(Bytes(pixels.Data(), pixels.Data() + 8), (Bytes{5, 6, 7, 0, 5, 6, 7, 0}));
}

TEST(ElgDecoderTest, HeaderVariantsGiveOffsetAndChunks) {
  const Bytes streams = {0x00, 1, 2, 3, 0xFF};
  {
    // Variant 1: depth 24, then x offset 0xFFF6 read as signed 16-bit (-10), y offset 20, then
    // width and height 1.
    const Bytes file = Cat({{'E', 'L', 'G', 1, 24, 0xF6, 0xFF, 20, 0, 1, 0, 1, 0}, streams});
    ElgDecoder decoder;
    ASSERT_EQ(decoder.Decode(file.data(), file.size(), nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(decoder.GetOffsetX(), -10);
    EXPECT_EQ(decoder.GetOffsetY(), 20);
    // With no out blocks, the decoded pixels stay in the decoder.
    EXPECT_FALSE(decoder.Pixels().Empty());  // kept without out blocks
  }
  {
    // Variant 2 with zero offsets and a chunk list that is only its closing zero byte, so there is
    // no extra data.
    const Bytes file = Cat({{'E', 'L', 'G', 2, 24, 1, 0, 1, 0, 0, 0, 0, 0, 0}, streams});
    ElgDecoder decoder;
    ASSERT_EQ(decoder.Decode(file.data(), file.size(), nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(decoder.GetExtraSize(), 0u);
    EXPECT_TRUE(decoder.DetachExtraData(true).Empty());
  }
  {
    // Two chunks: id 7 with a size of 6 (its four size bytes plus 0xAA, 0xBB), and id 9 with a
    // size of 4 and no data. The extra data is these 12 bytes, without the closing zero.
    const Bytes chunks = {7, 6, 0, 0, 0, 0xAA, 0xBB, 9, 4, 0, 0, 0};
    const Bytes file = Cat({{'E', 'L', 'G', 2, 24, 1, 0, 1, 0, 3, 0, 4, 0}, chunks, {0}, streams});
    ElgDecoder decoder;
    ASSERT_EQ(decoder.Decode(file.data(), file.size(), nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(decoder.GetOffsetX(), 3);
    EXPECT_EQ(decoder.GetExtraSize(), chunks.size());
    // false hands out a copy and leaves the data; true takes it, and the size then drops to 0.
    const PictureBlock copy = decoder.DetachExtraData(false);
    EXPECT_EQ(Bytes(copy.Data(), copy.Data() + copy.Size()), chunks);
    const PictureBlock taken = decoder.DetachExtraData(true);
    EXPECT_EQ(Bytes(taken.Data(), taken.Data() + taken.Size()), chunks);
    EXPECT_EQ(decoder.GetExtraSize(), 0u);
  }
}

TEST(ElgDecoderTest, ArgumentsAndCallbacks) {
  const Bytes file = Cat({Header24(1, 1), {0x00, 1, 2, 3, 0xFF}});
  ElgDecoder decoder;
  PictureBlock info;
  EXPECT_EQ(decoder.Decode(nullptr, 0, nullptr, nullptr, nullptr, nullptr), kGllMissingData);
  // Asking for the info block without a pixel block is refused as a missing callback.
  EXPECT_EQ(decoder.Decode(file.data(), file.size(), &info, nullptr, nullptr, nullptr), kGllMissingCallback);
  EXPECT_EQ(decoder.DecodeInto(file.data(), file.size(), nullptr, nullptr, false, nullptr, nullptr),
            kGllMissingCallback);
  TestCanvas refusing;
  refusing.refuse = true;
  EXPECT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &refusing, false,
                               nullptr, nullptr),
            kGllOutOfMemory);
  // The canvas offers a pitch one byte shorter than a row; that is refused the same way as a
  // refused allocation.
  TestCanvas narrow(-1);  // a pitch below the row
  EXPECT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &narrow, false,
                               nullptr, nullptr),
            kGllOutOfMemory);
  // Four bytes are enough for IsSupported to accept the file; three are not, and neither is null
  // data.
  EXPECT_TRUE(decoder.IsSupported(file.data(), 4, nullptr));
  EXPECT_FALSE(decoder.IsSupported(file.data(), 3, nullptr));
  EXPECT_FALSE(decoder.IsSupported(nullptr, 8, nullptr));
  EXPECT_EQ(decoder.Save(0, file.data(), 1, 1, 24, 4, nullptr, nullptr, nullptr, nullptr, nullptr),
            kGllNotSupported);
}

TEST(ElgDecoderTest, ProgressIsReportedAroundTheWorkAndCanCancel) {
  const Bytes file = Cat({Header24(1, 1), {0x00, 1, 2, 3, 0xFF}});
  ElgDecoder decoder;
  testing::ProgressLog done;
  // A good decode reports (0, 1) before the work and (1, 1) after it.
  EXPECT_EQ(decoder.Decode(file.data(), file.size(), nullptr, nullptr, &testing::ProgressLog::Record, &done), 0);
  EXPECT_EQ(done.calls, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}, {1, 1}}));

  testing::ProgressLog cancel;
  cancel.cancelAt = 0;
  TestCanvas canvas;
  EXPECT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &canvas, false,
                               &testing::ProgressLog::Record, &cancel),
            kGllCancelled);
  EXPECT_EQ(canvas.allocations, 0);
  EXPECT_EQ(cancel.calls.size(), 2u);

  testing::ProgressLog early;  // failed before the first call: closes with (1, 1)
  const Bytes bad = {'E', 'L', 'G', 16, 1, 0, 1, 0};
  EXPECT_EQ(decoder.Decode(bad.data(), bad.size(), nullptr, nullptr, &testing::ProgressLog::Record, &early),
            kGllMissingData);
  // Depth 16 fails before the opening report, so only the closing (1, 1) is made.
  EXPECT_EQ(early.calls, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}}));
}

// Corrupt files: each is refused with its code by both operations, with the
// data in an exact-size buffer so that ASan sees any read past it.
TEST(ElgDecoderTest, RefusesCorruptFiles) {
  const Bytes ok24 = {0x00, 1, 2, 3, 0xFF};
  struct Bad {
    const char* name;
    Bytes file;
    std::int32_t code;
  };
  const Bad cases[] = {
      {"not ELG", {'E', 'L', 'F', 24, 1, 0, 1, 0, 0x00, 1, 2, 3, 0xFF}, kGllNotThisFormat},
      {"magic only", {'E', 'L', 'G'}, kGllMissingData},
      {"plain header cut", {'E', 'L', 'G', 24, 1, 0}, kGllMissingData},
      {"variant 1 header cut", {'E', 'L', 'G', 1, 24, 0, 0, 0, 0, 1, 0}, kGllMissingData},
      {"depth 16", Cat({{'E', 'L', 'G', 16, 1, 0, 1, 0}, ok24}), kGllMissingData},
      {"variant 1 depth 0", Cat({{'E', 'L', 'G', 1, 0, 0, 0, 0, 0, 1, 0, 1, 0}, ok24}), kGllMissingData},
      {"chunk list without end", {'E', 'L', 'G', 2, 24, 1, 0, 1, 0, 0, 0, 0, 0}, kGllMissingData},
      {"chunk size below 4", Cat({{'E', 'L', 'G', 2, 24, 1, 0, 1, 0, 0, 0, 0, 0, 5, 3, 0, 0, 0, 0}, ok24}),
       kGllMissingData},
      {"chunk size past the end", Cat({{'E', 'L', 'G', 2, 24, 1, 0, 1, 0, 0, 0, 0, 0, 5, 0xFF, 0, 0, 0, 0}, ok24}),
       kGllMissingData},
      {"chunk size field cut", {'E', 'L', 'G', 2, 24, 1, 0, 1, 0, 0, 0, 0, 0, 5, 4, 0}, kGllMissingData},
      {"stream cut", Cat({Header24(2, 1), {0x01, 1, 2, 3, 4}}), kGllMissingData},
      {"stream ends early", Cat({Header24(2, 1), ok24}), kGllMissingData},
      {"stream runs over", Cat({Header24(1, 1), {0x41, 1, 2, 3, 0xFF}}), kGllMissingData},
      {"copy before the start", Cat({Header24(3, 1), {0x00, 1, 2, 3, 0x81, 0x05, 0xFF}}), kGllMissingData},
      {"rows above on the first row", Cat({Header24(2, 2), {0x00, 1, 2, 3, 0xD0, 0xFF}}), kGllMissingData},
      {"alpha stream missing", Cat({{'E', 'L', 'G', 32, 1, 0, 1, 0}, ok24}), kGllMissingData},
      {"palette stream short", Cat({{'E', 'L', 'G', 8, 1, 0, 1, 0}, {0x42, 0, 0xFF, 0x00, 0, 0xFF}}),
       kGllMissingData},
      {"size the data cannot fill", Cat({{'E', 'L', 'G', 32, 0xFF, 0xFF, 0xFF, 0xFF}, {0x7F, 0xFF, 0, 0, 0, 0xFF}}),
       kGllMissingData},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    // An exact-size copy of the file, so ASan sees any read past its end.
    const Bytes file = c.file;
    ElgDecoder decoder;
    PictureBlock info, pixels;
    EXPECT_EQ(decoder.Decode(file.data(), file.size(), &info, &pixels, nullptr, nullptr), c.code);
    EXPECT_TRUE(info.Empty());
    EXPECT_TRUE(decoder.Pixels().Empty());
    TestCanvas canvas;
    EXPECT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &canvas, false,
                                 nullptr, nullptr),
              c.code);
  }
}

// ---- round trips through the writer ----

struct Picture {
  // image is the writer's input; bgr and bytes keep the colour and the index or alpha sources for
  // computing expected output.
  tools::ElgImage image;
  Bytes bgr;    // top-down 3-byte pixels, for 24 and 32 bits
  Bytes bytes;  // indices (8 bits) or alpha (32 bits)
};

// Offsets -7 and 300 plus two chunks give every header variant something to carry. A 32-bit
// picture interleaves the three colour bytes with the alpha byte into 4-byte pixels, and the
// 1024-byte palette holds 256 four-byte entries.
Picture MakePicture(std::uint32_t depth, std::uint16_t width, std::uint16_t height) {
  Picture p;
  const std::size_t count = std::size_t(width) * height;
  p.image.depth = depth;
  p.image.width = width;
  p.image.height = height;
  p.image.offsetX = -7;
  p.image.offsetY = 300;
  p.image.chunks = {{3, {1, 2, 3}}, {200, {}}};
  p.bgr = testing::PlantedPixels(width, height);
  p.bytes = testing::PlantedBytes(count + 16);
  p.bytes.resize(count);
  if (depth == 8) {
    p.image.pixels = p.bytes;
    p.image.palette = testing::PlantedBytes(1024 + 16);
    p.image.palette.resize(1024);
  } else if (depth == 24) {
    p.image.pixels = p.bgr;
  } else {
    p.image.pixels.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
      std::memcpy(&p.image.pixels[i * 4], &p.bgr[i * 3], 3);
      p.image.pixels[i * 4 + 3] = p.bytes[i];
    }
  }
  return p;
}

// The expected 32-bit top-down word of pixel i by DecodeInto.
std::uint32_t Expected32(const Picture& p, std::size_t i) {
  // The first three bytes form the low 24 bits. An 8-bit source looks up its palette entry, 24
  // bits leave the top byte 0, and 32 bits put the alpha there.
  auto word = [](const std::uint8_t* s) { return std::uint32_t(s[0]) | s[1] << 8 | std::uint32_t(s[2]) << 16; };
  switch (p.image.depth) {
    case 8:
      return word(&p.image.palette[p.bytes[i] * 4]);
    case 24:
      return word(&p.bgr[i * 3]);
    default:
      return word(&p.bgr[i * 3]) | std::uint32_t(p.bytes[i]) << 24;
  }
}

std::uint8_t Expected8(const Picture& p, std::size_t i) {
  if (p.image.depth == 8) return p.bytes[i];
  // An 8-bit source yields its index unchanged; others yield ElgLuma of the three colour bytes in
  // their stored order.
  return ElgLuma(p.bgr[i * 3], p.bgr[i * 3 + 1], p.bgr[i * 3 + 2]);
}

void CheckDecode(const Picture& p, const Bytes& file, bool chunked) {
  ElgDecoder decoder;
  PictureBlock info, pixels;
  ASSERT_EQ(decoder.Decode(file.data(), file.size(), &info, &pixels, nullptr, nullptr), 0);
  const std::uint32_t w = p.image.width, h = p.image.height, depth = p.image.depth;
  const BitmapInfoHeader bih = BitmapInfoHeader::Read(info.Data());
  EXPECT_EQ(bih.width, std::int32_t(w));
  EXPECT_EQ(bih.height, std::int32_t(h));
  EXPECT_EQ(bih.bitCount, depth);
  // Rows round up to a multiple of 4. For example, width 37 gives pitch 40 at 8 bits, 112 at 24
  // bits (from 111) and 148 at 32 bits.
  const std::size_t pitch = (w * (depth / 8) + 3) & ~3u;
  EXPECT_EQ(decoder.Pitch(), pitch);
  EXPECT_EQ(decoder.TotalBytes(), info.Size() + pitch * h);
  if (depth == 8) {
    EXPECT_EQ(Bytes(info.Data() + 40, info.Data() + 1064), p.image.palette);
  }
  const std::size_t rowBytes = std::size_t(w) * (depth / 8);
  bool same = true;
  for (std::uint32_t y = 0; y < h; ++y) {
    // Source row y is stored bottom-up at row h - 1 - y, and its padding bytes must be zero.
    const std::uint8_t* row = pixels.Data() + std::size_t(h - 1 - y) * pitch;
    same = same && std::memcmp(row, &p.image.pixels[y * rowBytes], rowBytes) == 0;
    for (std::size_t x = rowBytes; x < pitch; ++x) same = same && row[x] == 0;
  }
  EXPECT_TRUE(same) << "bottom-up rows differ from the source";
  if (chunked) {
    // 13 = chunk 3 (1 id byte, 4 size bytes, 3 data bytes) plus chunk 200 (1 + 4 bytes, no data).
    EXPECT_EQ(decoder.GetExtraSize(), 5u + 3u + 5u);
  } else {
    EXPECT_EQ(decoder.GetExtraSize(), 0u);
  }
}

// The canvas adds padding bytes to each row, which must stay untouched. Output is always 8 or 32
// bits: alpha only for 32-bit sources, and a palette requested only when an 8-bit source is
// decoded as 8 bits.
void CheckDecodeInto(const Picture& p, const Bytes& file, bool as8bit, std::int32_t padding) {
  ElgDecoder decoder;
  TestCanvas canvas(padding);
  ASSERT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &canvas, as8bit,
                               nullptr, nullptr),
            0);
  EXPECT_EQ(canvas.bitCount, as8bit ? 8 : 32);
  EXPECT_EQ(canvas.hasAlpha, p.image.depth == 32);
  EXPECT_EQ(canvas.paletteAsked, as8bit && p.image.depth == 8);
  if (canvas.paletteAsked) {
    EXPECT_EQ(canvas.palette, p.image.palette);
  }
  bool same = true;
  for (std::int32_t y = 0; y < canvas.height; ++y) {
    for (std::int32_t x = 0; x < canvas.width; ++x) {
      const std::size_t i = std::size_t(y) * canvas.width + x;
      if (as8bit) {
        same = same && canvas.Row(y)[x] == Expected8(p, i);
      } else {
        std::uint32_t v;
        std::memcpy(&v, canvas.Row(y) + x * 4, 4);
        same = same && v == Expected32(p, i);
      }
    }
  }
  EXPECT_TRUE(same) << "top-down buffer differs from the source";
  EXPECT_TRUE(canvas.PaddingUntouched());
}

// Covers 3 depths x 2 sizes x 3 header variants; each file gets one Decode check and four
// DecodeInto checks (8 or 32 bits, with and without row padding).
TEST(ElgDecoderTest, WriterRoundTripsEveryDepthAndHeaderVariant) {
  const tools::ElgHeaderVariant variants[] = {tools::ElgHeaderVariant::kDepthOnly,
                                              tools::ElgHeaderVariant::kOffset,
                                              tools::ElgHeaderVariant::kChunked};
  for (std::uint32_t depth : {8u, 24u, 32u}) {
    // An odd width gives padded rows; the wide one reaches the far commands.
    for (auto size : {std::pair<std::uint16_t, std::uint16_t>{300, 64}, {37, 45}}) {
      const Picture p = MakePicture(depth, size.first, size.second);
      for (auto variant : variants) {
        SCOPED_TRACE(::testing::Message() << depth << " bits, " << size.first << "x" << size.second
                                        << ", variant " << int(variant));
        const Bytes file = tools::EncodeElg(p.image, variant);
        CheckDecode(p, file, variant == tools::ElgHeaderVariant::kChunked);
        ElgDecoder decoder;
        ASSERT_EQ(decoder.Decode(file.data(), file.size(), nullptr, nullptr, nullptr, nullptr), 0);
        // The depth-only header carries no offsets, so both read as zero.
        EXPECT_EQ(decoder.GetOffsetX(), variant == tools::ElgHeaderVariant::kDepthOnly ? 0 : -7);
        EXPECT_EQ(decoder.GetOffsetY(), variant == tools::ElgHeaderVariant::kDepthOnly ? 0 : 300);
        for (bool as8bit : {false, true}) {
          CheckDecodeInto(p, file, as8bit, 0);
          CheckDecodeInto(p, file, as8bit, 5);
        }
      }
    }
  }
}

TEST(ElgDecoderTest, WriterUsesEveryCommandForm) {
  // Counts add up over the 8-bit and the 32-bit encode; every command form must be used at least
  // once across the two.
  tools::ElgEncodeStats stats;
  for (std::uint32_t depth : {8u, 32u}) {
    tools::EncodeElg(MakePicture(depth, 300, 64).image, tools::ElgHeaderVariant::kDepthOnly, &stats);
  }
  for (std::size_t form = 0; form < stats.uses.size(); ++form) {
    EXPECT_GT(stats.uses[form], 0u) << "command form " << form << " never used";
  }
}

// Alpha planes that repeat every 2 to 15 bytes, as soft edges and stripes
// do: the writer codes them as copies from fewer bytes back than they give,
// which the decoder repeats from the start of each run. Decoded with the
// pointer-overflow check of the sanitizer build, which watches how the copy
// addresses its source.
TEST(ElgDecoderTest, AlphaCopiesFromNearBehindDecodeWhole) {
  const std::uint16_t width = 61, height = 15;
  tools::ElgImage image;
  image.depth = 32;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t(width) * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    // y runs from 0 to 14, so each alpha row repeats every 2 to 16 bytes.
    const std::uint32_t period = 2 + y;  // 2 to 16 bytes
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* px = &image.pixels[(std::size_t(y) * width + x) * 4];
      px[0] = std::uint8_t(x * 7 + y);
      px[1] = std::uint8_t(x * 13);
      px[2] = std::uint8_t(y * 29 + x * x);
      px[3] = std::uint8_t((x % period) * 37 + y * 11);
    }
  }
  tools::ElgEncodeStats stats;
  const Bytes file = tools::EncodeElg(image, tools::ElgHeaderVariant::kDepthOnly, &stats);
  // At least one byte-copy command must be used, or the test would not reach the near-behind copy
  // it is meant for.
  EXPECT_GT(stats.Uses(tools::ElgCommand::kByteCopyShort) + stats.Uses(tools::ElgCommand::kByteCopy3) +
                stats.Uses(tools::ElgCommand::kByteCopy4),
            0u);
  ElgDecoder decoder;
  PictureBlock info, pixels;
  ASSERT_EQ(decoder.Decode(file.data(), file.size(), &info, &pixels, nullptr, nullptr), 0);
  // 61 * 4 = 244 is a multiple of 4, so rows have no padding and the pitch equals rowBytes.
  const std::size_t rowBytes = std::size_t(width) * 4;
  for (std::uint32_t y = 0; y < height; ++y)
    ASSERT_EQ(std::memcmp(pixels.Data() + std::size_t(height - 1 - y) * rowBytes, &image.pixels[y * rowBytes], rowBytes),
              0)
        << "row " << y;
}

TEST(ElgDecoderTest, LumaIgnoresTheAlphaStream) {
  // 32 bits asked as 8 bits: the alpha stream is not read, so even a broken
  // one does not matter.
  const Bytes file = Cat({{'E', 'L', 'G', 32, 1, 0, 1, 0}, {0x00, 10, 20, 30, 0xFF}, {0x42}});
  ElgDecoder decoder;
  TestCanvas canvas;
  ASSERT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &canvas, true,
                               nullptr, nullptr),
            0);
  // The single pixel becomes the luma of its colour bytes 10, 20, 30.
  EXPECT_EQ(canvas.pixels[0], ElgLuma(10, 20, 30));
}

// Every prefix of a chunked 32-bit file, from the empty one up to one byte short, must be refused
// by both operations. This reaches cuts in the header, the chunk list, the colour stream and the
// alpha stream.
TEST(ElgDecoderTest, EveryTruncationIsRefused) {
  const Picture p = MakePicture(32, 40, 20);
  const Bytes file = tools::EncodeElg(p.image, tools::ElgHeaderVariant::kChunked);
  for (std::size_t size = 0; size < file.size(); ++size) {
    const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(size));
    ElgDecoder decoder;
    TestCanvas canvas;
    EXPECT_NE(decoder.Decode(cut.data(), cut.size(), nullptr, nullptr, nullptr, nullptr), 0) << size;
    EXPECT_NE(decoder.DecodeInto(cut.data(), cut.size(), &TestCanvas::Allocate, &canvas, false,
                                 nullptr, nullptr),
              0)
        << size;
  }
}

}  // namespace
}  // namespace orrivel
