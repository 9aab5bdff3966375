// The snapshot writer's files, read back by libpng: every pixel as written,
// for a picture of one stored block and one spread over several (the
// checksums libpng verifies cover the blocks' borders).
#include "platform/PngWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "elg/PngFile.h"
#include "TestBuildDirs.h"

namespace orrivel::platform {
namespace {

namespace fs = std::filesystem;

TEST(PngWriterTest, WrittenPicturesReadBackPixelForPixel) {
  const fs::path folder = fs::path(ORRIVEL_BINARY_DIR) / "tests" / "platform" / "png-writer";
  fs::create_directories(folder);
  struct Size {
    uint32_t width, height;
  };
  // 1 x 1; three rows; 300 x 100 spans two stored blocks of 65535 bytes;
  // 1280 x 720 (a game's screen) spans 43, its rows across their borders.
  for (const Size size : {Size{1, 1}, Size{5, 3}, Size{300, 100}, Size{1280, 720}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    std::vector<uint32_t> pixels(size_t(size.width) * size.height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
    const fs::path path = folder / "picture.png";
    ASSERT_TRUE(WritePngRgb(path.string(), pixels.data(), size.width, size.height));
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
    // The file, written as it is made, holds the bytes the encoder gives.
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file, EncodePngRgb(pixels.data(), size.width, size.height));
    tools::PngPicture read;
    std::string error;
    ASSERT_TRUE(tools::ReadPng(path.string(), &read, &error)) << error;
    ASSERT_EQ(read.width, size.width);
    ASSERT_EQ(read.height, size.height);
    ASSERT_FALSE(read.indexed);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint8_t* bgra = &read.pixels[i * 4];
      const uint32_t shown = uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0];
      ASSERT_EQ(shown, pixels[i]) << "pixel " << i;
    }
  }
  EXPECT_FALSE(WritePngRgb((folder / "empty.png").string(), nullptr, 0, 0));
}

}  // namespace
}  // namespace orrivel::platform
