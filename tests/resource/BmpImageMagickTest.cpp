// Bitmaps as ImageMagick writes them (and, for the forms it never writes,
// as our own writer makes them in the same manner), decoded by every road
// the program takes (the decoder into a caller's buffer, its grey-free
// 8-bit form that the elg tool reads, the image loader's buffers and its
// decoded pictures) and compared pixel by pixel with ImageMagick's own
// reading of the same file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "elg/BmpWriter.h"
#include "resource/BitmapInfoHeader.h"
#include "resource/BmpDecoder.h"
#include "resource/DecodedPicture.h"
#include "resource/ImageLoaderManager.h"
#include "resource/PictureTestSupport.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::TestCanvas;

// Debian's ImageMagick by its own path: a `convert` earlier on the path
// may be something else.
constexpr const char* kConvert = "/usr/bin/convert";

bool HaveImageMagick() {
  const std::string ask = std::string(kConvert) + " -version 2>/dev/null | grep -q ImageMagick";
  return std::system(ask.c_str()) == 0;
}

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A picture as red, green, blue bytes, rows top-down.
struct Rgb {
  std::int32_t width = 0, height = 0;
  Bytes bytes;
  const std::uint8_t* At(std::int32_t x, std::int32_t y) const { return &bytes[(std::size_t(y) * width + x) * 3]; }
};

// Eight colours, runs on the left half and a scatter on the right: run-length
// encoders write both runs and literal groups of it.
constexpr std::uint8_t kEightColours[8][3] = {{200, 30, 40},  {20, 180, 60}, {40, 50, 220}, {250, 240, 10},
                                              {10, 220, 230}, {230, 20, 200}, {120, 90, 30}, {255, 255, 255}};

std::uint8_t PatternIndex(std::int32_t x, std::int32_t y, std::int32_t width) {
  if (x < width / 2) return std::uint8_t((y + x / 5) % 8);
  return std::uint8_t((std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u) >> 7 & 7);
}

Rgb FewColours(std::int32_t width, std::int32_t height) {
  Rgb picture{width, height, {}};
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint8_t* c = kEightColours[PatternIndex(x, y, width)];
      picture.bytes.insert(picture.bytes.end(), c, c + 3);
    }
  }
  return picture;
}

// Smooth ramps in every channel: many colours, each channel's low bits in
// use.
Rgb Gradient(std::int32_t width, std::int32_t height) {
  Rgb picture{width, height, {}};
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      picture.bytes.push_back(std::uint8_t(x * 255 / (width - 1)));
      picture.bytes.push_back(std::uint8_t(y * 255 / (height - 1)));
      picture.bytes.push_back(std::uint8_t((x * 7 + y * 13) & 255));
    }
  }
  return picture;
}

// Each case takes one width: every width modulo 4 (the rows' padding).
class BmpImageMagickTest : public ::testing::TestWithParam<std::int32_t> {
 protected:
  void SetUp() override {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed at " << kConvert;
    folder_ = fs::temp_directory_path() / ("orrivel-bmp-im-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(counter_++));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

  // ImageMagick turns the picture into a bitmap with the options given.
  Bytes WriteWithImageMagick(const Rgb& picture, const std::string& options, const std::string& format) {
    const fs::path source = folder_ / "source.ppm", bitmap = folder_ / "written.bmp";
    std::string ppm = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    Bytes bytes(ppm.begin(), ppm.end());
    bytes.insert(bytes.end(), picture.bytes.begin(), picture.bytes.end());
    WriteBytes(source, bytes);
    const std::string command = std::string(kConvert) + " " + source.string() + " " + options + " " + format + ":" +
                                bitmap.string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadBytes(bitmap);
  }

  // ImageMagick's own reading of a bitmap, as red, green and blue bytes.
  Rgb ReadWithImageMagick(const Bytes& file, std::int32_t width, std::int32_t height) {
    const fs::path bitmap = folder_ / "read.bmp", raw = folder_ / "read.rgb";
    WriteBytes(bitmap, file);
    const std::string command =
        std::string(kConvert) + " " + bitmap.string() + " -alpha off -depth 8 RGB:" + raw.string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Rgb picture{width, height, ReadBytes(raw)};
    EXPECT_EQ(picture.bytes.size(), std::size_t(width) * std::size_t(height) * 3);
    picture.bytes.resize(std::size_t(width) * std::size_t(height) * 3);
    return picture;
  }

  fs::path folder_;

 private:
  static inline int counter_ = 0;
};

// How a channel of ours may stand beside ImageMagick's: equal, or for a
// channel of fewer than 8 bits equal in those bits with ours holding them
// at the top (ImageMagick spreads them over the whole byte), or for one of
// more than 8 bits the top 8 of them (ImageMagick rounds).
struct Channels {
  int bits[3] = {8, 8, 8};
};

bool SameChannel(std::uint8_t ours, std::uint8_t theirs, int bits) {
  if (bits == 8) return ours == theirs;
  if (bits > 8) return std::abs(int(ours) - int(theirs)) <= 1;
  const int low = 8 - bits;
  return (ours & ((1 << low) - 1)) == 0 && ours >> low == theirs >> low;
}

// The first pixel that differs, as text; empty when all agree.
std::string FirstDifference(const Rgb& ours, const Rgb& theirs, const Channels& channels = {}) {
  if (ours.width != theirs.width || ours.height != theirs.height) return "sizes differ";
  for (std::int32_t y = 0; y < ours.height; ++y) {
    for (std::int32_t x = 0; x < ours.width; ++x) {
      const std::uint8_t* a = ours.At(x, y);
      const std::uint8_t* b = theirs.At(x, y);
      for (int c = 0; c < 3; ++c) {
        if (!SameChannel(a[c], b[c], channels.bits[c])) {
          return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + std::to_string(c) +
                 ": ours " + std::to_string(a[c]) + ", ImageMagick's " + std::to_string(b[c]);
        }
      }
    }
  }
  return {};
}

// A caller's 32-bit buffer (blue, green, red, x) as red, green, blue.
Rgb FromBuffer(const TestCanvas& canvas) {
  Rgb picture{canvas.width, canvas.height, {}};
  for (std::int32_t y = 0; y < canvas.height; ++y) {
    for (std::int32_t x = 0; x < canvas.width; ++x) {
      const std::uint8_t* p = canvas.Row(y) + x * 4;
      picture.bytes.insert(picture.bytes.end(), {p[2], p[1], p[0]});
    }
  }
  return picture;
}

// An 8-bit buffer through its palette (blue, green, red, x entries).
Rgb FromIndexedBuffer(const TestCanvas& canvas) {
  Rgb picture{canvas.width, canvas.height, {}};
  for (std::int32_t y = 0; y < canvas.height; ++y) {
    for (std::int32_t x = 0; x < canvas.width; ++x) {
      const std::uint8_t* entry = &canvas.palette[canvas.Row(y)[x] * 4u];
      picture.bytes.insert(picture.bytes.end(), {entry[2], entry[1], entry[0]});
    }
  }
  return picture;
}

// A decoded picture's rows (indexed, 24 or 32 bits, either row order).
Rgb FromDecoded(const DecodedPicture& decoded) {
  const BitmapInfoHeader header = decoded.Header();
  const std::int32_t width = header.width, height = header.height < 0 ? -header.height : header.height;
  Rgb picture{width, height, {}};
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int32_t stored = header.height > 0 ? height - 1 - y : y;
    const std::uint8_t* row = decoded.Pixels().Data() + std::size_t(stored) * decoded.Pitch();
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint8_t* bgr = nullptr;
      switch (header.bitCount) {
        case 4:
          bgr = decoded.Palette() + 4u * (x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4);
          break;
        case 8:
          bgr = decoded.Palette() + 4u * row[x];
          break;
        default:
          bgr = row + std::size_t(x) * (header.bitCount / 8);
      }
      picture.bytes.insert(picture.bytes.end(), {bgr[2], bgr[1], bgr[0]});
    }
  }
  return picture;
}

// Every road the program reads a bitmap by agrees with ImageMagick's
// reading of it.
void ExpectEveryRoadAgrees(const Bytes& file, const Rgb& theirs, const Channels& channels = {}) {
  BmpDecoder::Layout layout;
  ASSERT_EQ(BmpDecoder::ReadLayout(file.data(), file.size(), &layout), 0);
  BmpDecoder decoder;
  TestCanvas buffer;
  ASSERT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &buffer, false, nullptr, nullptr), 0);
  EXPECT_EQ(FirstDifference(FromBuffer(buffer), theirs, channels), "") << "into a 32-bit buffer";
  EXPECT_TRUE(buffer.PaddingUntouched());
  if (layout.header.bitCount < 16) {
    // The elg tool reads indexed bitmaps so, palette and all.
    TestCanvas indexed;
    ASSERT_EQ(decoder.DecodeInto(file.data(), file.size(), &TestCanvas::Allocate, &indexed, true, nullptr, nullptr),
              0);
    EXPECT_EQ(FirstDifference(FromIndexedBuffer(indexed), theirs, channels), "") << "into an 8-bit buffer";
  }
  ImageLoaderManager loader;
  loader.RegisterBuiltInDecoders();
  TestCanvas loaded;
  ASSERT_EQ(loader.LoadIntoFromMemory(file.data(), file.size(), &TestCanvas::Allocate, &TestCanvas::Release, &loaded,
                                      false, nullptr, nullptr, "picture.bmp", nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(FirstDifference(FromBuffer(loaded), theirs, channels), "") << "through the image loader";
  DecodedPicture* decoded =
      loader.DecodeToPicture(file.data(), file.size(), loader.FindDecoderForData(file.data(), file.size(), "p.bmp"));
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(FirstDifference(FromDecoded(*decoded), theirs, channels), "") << "as a decoded picture";
  DecodedPicture::Release(decoded);
}

std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t Get16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

constexpr std::int32_t kHeight = 7;

// ImageMagick compresses whole padded rows: its runs reach into a row's
// padding, which the decoder takes.
TEST_P(BmpImageMagickTest, RunLength8Files) {
  const std::int32_t width = GetParam();
  const Rgb source = FewColours(width, kHeight);
  const Bytes file = WriteWithImageMagick(source, "-type Palette -compress RLE", "BMP3");
  ASSERT_GE(file.size(), 54u);
  ASSERT_EQ(Get32(file, 30), BitmapInfoHeader::kCompressionRle8);
  const Rgb theirs = ReadWithImageMagick(file, width, kHeight);
  ASSERT_EQ(FirstDifference(theirs, source), "");
  ExpectEveryRoadAgrees(file, theirs);
}

// ImageMagick writes no 4-bit run-length files: ours are made its way,
// whole padded rows compressed, the padding the row's last colour so that
// the last run crosses the picture's edge. ImageMagick reads them.
TEST_P(BmpImageMagickTest, RunLength4Files) {
  const std::int32_t width = GetParam();
  const std::uint32_t rowPixels = ((std::uint32_t(width) + 7) / 8) * 8;  // a padded row of 4-bit pixels
  std::vector<std::uint8_t> stored;
  for (std::int32_t r = 0; r < kHeight; ++r) {
    const std::int32_t y = kHeight - 1 - r;  // rows bottom-up
    for (std::uint32_t x = 0; x < rowPixels; ++x) {
      stored.push_back(PatternIndex(std::min<std::int32_t>(std::int32_t(x), width - 1), y, width));
    }
  }
  tools::BmpFile f;
  f.width = width;
  f.height = kHeight;
  f.bitCount = 4;
  f.compression = BitmapInfoHeader::kCompressionRle4;
  f.colorsUsed = 8;
  for (const auto& c : kEightColours) f.colors.insert(f.colors.end(), {c[2], c[1], c[0], 0});
  f.data = tools::EncodeRle4(stored.data(), rowPixels, kHeight);
  const Bytes file = tools::WriteBmpFile(f);
  const Rgb theirs = ReadWithImageMagick(file, width, kHeight);
  ASSERT_EQ(FirstDifference(theirs, FewColours(width, kHeight)), "");
  ExpectEveryRoadAgrees(file, theirs);
}

// 16-bit bit fields (5-6-5 and 5-5-5) and 32-bit ones (with alpha) come in
// the longer information headers that hold the masks, as ImageMagick
// writes them by default.
TEST_P(BmpImageMagickTest, BitFieldFiles) {
  struct Variant {
    const char* name;
    const char* options;
    std::uint16_t bitCount;
    Channels channels;
  };
  const Variant variants[] = {
      {"5-6-5", "-define bmp:subtype=RGB565", 16, {{5, 6, 5}}},
      {"5-5-5", "-define bmp:subtype=RGB555", 16, {{5, 5, 5}}},
      {"8-8-8-8", "-alpha set -channel A -evaluate set 60% +channel", 32, {}},
  };
  const std::int32_t width = GetParam();
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const Rgb source = Gradient(width, kHeight);
    const Bytes file = WriteWithImageMagick(source, v.options, "BMP");
    ASSERT_GE(file.size(), 70u);
    ASSERT_GT(Get32(file, 14), BitmapInfoHeader::kSize);
    ASSERT_EQ(Get16(file, 28), v.bitCount);
    ASSERT_EQ(Get32(file, 30), BitmapInfoHeader::kCompressionBitFields);
    const Rgb theirs = ReadWithImageMagick(file, width, kHeight);
    ExpectEveryRoadAgrees(file, theirs, v.channels);
  }
}

// A file ImageMagick wrote, turned into a top-down one (rows in the other
// order, the height negative), reads the same by ImageMagick and by us.
TEST_P(BmpImageMagickTest, TopDownFilesOfEveryDepth) {
  struct Variant {
    const char* name;
    const char* options;
    bool fewColours;
  };
  const Variant variants[] = {
      {"4 bits", "-type Palette -compress None", true},
      {"8 bits", "-type Palette -colors 200 -compress None", false},
      {"24 bits", "-type TrueColor -compress None", false},
  };
  const std::int32_t width = GetParam();
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const Rgb source = v.fewColours ? FewColours(width, kHeight) : Gradient(width, kHeight);
    Bytes file = WriteWithImageMagick(source, v.options, "BMP3");
    ASSERT_GE(file.size(), 54u);
    ASSERT_EQ(Get32(file, 30), BitmapInfoHeader::kCompressionRgb);
    const std::size_t offset = Get32(file, 10);
    const std::size_t row = ((std::size_t(width) * Get16(file, 28) + 31) / 32) * 4;
    ASSERT_EQ(file.size(), offset + row * kHeight);
    const Bytes bottomUp(file.begin() + std::ptrdiff_t(offset), file.end());
    for (std::int32_t r = 0; r < kHeight; ++r) {
      std::copy_n(bottomUp.begin() + std::ptrdiff_t(row * std::size_t(kHeight - 1 - r)), row,
                  file.begin() + std::ptrdiff_t(offset + row * std::size_t(r)));
    }
    const std::uint32_t negative = std::uint32_t(-kHeight);
    for (int i = 0; i < 4; ++i) file[22 + i] = std::uint8_t(negative >> (8 * i));
    const Rgb theirs = ReadWithImageMagick(file, width, kHeight);
    ExpectEveryRoadAgrees(file, theirs);
  }
}

// Masks of more than 8 bits a channel (10-10-10, 32 bits) keep their top
// 8 bits, as ImageMagick reads them (it rounds where we cut).
TEST_P(BmpImageMagickTest, MasksWiderThanEightBitsKeepTheirTopBits) {
  const std::int32_t width = GetParam();
  tools::BmpFile f;
  f.width = width;
  f.height = kHeight;
  f.bitCount = 32;
  f.compression = BitmapInfoHeader::kCompressionBitFields;
  f.writeMasks = true;
  f.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
  Rgb expected{width, kHeight, {}};
  expected.bytes.resize(std::size_t(width) * kHeight * 3);
  for (std::int32_t r = 0; r < kHeight; ++r) {
    const std::int32_t y = kHeight - 1 - r;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t red = std::uint32_t(x * 1023 / (width - 1)), green = std::uint32_t(y * 170),
                          blue = std::uint32_t((x * 37 + y * 101) & 1023);
      const std::uint32_t pixel = red << 20 | green << 10 | blue;
      for (int i = 0; i < 4; ++i) f.data.push_back(std::uint8_t(pixel >> (8 * i)));
      std::uint8_t* e = &expected.bytes[(std::size_t(y) * width + x) * 3];
      e[0] = std::uint8_t(red >> 2);
      e[1] = std::uint8_t(green >> 2);
      e[2] = std::uint8_t(blue >> 2);
    }
  }
  const Bytes file = tools::WriteBmpFile(f);
  const Rgb theirs = ReadWithImageMagick(file, width, kHeight);
  EXPECT_EQ(FirstDifference(expected, theirs, Channels{{10, 10, 10}}), "");
  ExpectEveryRoadAgrees(file, expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, BmpImageMagickTest, ::testing::Values(36, 37, 38, 39),
                         [](const auto& info) { return "Width" + std::to_string(info.param); });

}  // namespace
}  // namespace orrivel
