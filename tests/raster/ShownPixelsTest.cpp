// What a picture shows where drawing blends by alpha: a 32-bit picture
// with an alpha channel its own pixels; any other picture its colours,
// opaque, with its colour-keyed pixels clear.
#include "raster/ShownPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "raster/Surface.h"

namespace orrivel {
namespace {

uint32_t PixelOf(Surface& s, int32_t x, int32_t y) {
  uint32_t value = 0;
  std::memcpy(&value, s.GetScanLine(y) + size_t(x) * 4, 4);
  return value;
}

// A 4 x 1 picture: left to right the words (32 bits) or indices 0 to 3
// (8 bits) of `values`.
std::unique_ptr<Surface> Picture(uint8_t bits, bool alpha, const uint32_t (&values)[4]) {
  auto s = std::make_unique<Surface>();
  if (s->Create(4, 1, bits, 0) != 0) return nullptr;
  s->SetHasAlpha(alpha);
  for (int32_t x = 0; x < 4; ++x) {
    if (bits == 8)
      s->GetScanLine(0)[x] = uint8_t(values[x]);
    else
      std::memcpy(s->GetScanLine(0) + size_t(x) * 4, &values[x], 4);
  }
  return s;
}

TEST(ShownPixels, EachDepthEntersAsItShows) {
  const uint32_t palette[4] = {0x00102030u, 0x00405060u, 0x00708090u, 0x00A0B0C0u};
  const struct {
    const char* name;
    uint8_t bits;
    bool alpha;
    uint32_t values[4];
    bool withPalette;
    int32_t keyAt;  // the pixel whose value is the colour key; -1: none
    bool ownAlpha;
    uint32_t shown[4];
  } cases[] = {
      {"32 bits with alpha", 32, true, {0x80FF0000u, 0xFF00FF00u, 0u, 0x400000FFu}, false, -1, true, {}},
      // The fourth byte of rows decoded from 24 bits is 0.
      {"24-bit rows", 32, false, {0x00FF0000u, 0x0000FF00u, 0u, 0x000000FFu}, false, -1, false,
       {0xFFFF0000u, 0xFF00FF00u, 0xFF000000u, 0xFF0000FFu}},
      {"32 bits without alpha, keyed", 32, false, {0x12FF0000u, 0x0000FF00u, 0x0000FF00u, 0x000000FFu}, false, 1,
       false, {0xFFFF0000u, 0u, 0u, 0xFF0000FFu}},
      {"8 bits with a palette", 8, false, {0, 1, 2, 3}, true, -1, false,
       {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}},
      {"8 bits with a palette, keyed", 8, false, {3, 2, 3, 0}, true, 0, false,
       {0u, 0xFF708090u, 0u, 0xFF102030u}},
      {"8 bits without a palette: the grey ramp", 8, false, {0, 1, 0x80, 0xFF}, false, -1, false,
       {0xFF000000u, 0xFF010101u, 0xFF808080u, 0xFFFFFFFFu}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Surface> picture = Picture(c.bits, c.alpha, c.values);
    ASSERT_TRUE(picture);
    if (c.withPalette) {
      ASSERT_EQ(picture->SetPalette(palette, 4, 4, 0), 0);
    }
    if (c.keyAt >= 0) {
      ASSERT_EQ(picture->SetColorKeyAt(c.keyAt, 0), 0);
    }
    EXPECT_EQ(ShowsOwnAlpha(picture.get()), c.ownAlpha);
    if (c.ownAlpha) continue;
    // The middle two pixels of the picture.
    std::unique_ptr<Surface> shown = ShownPixels(picture.get(), Rect{1, 0, 3, 1});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetBitsPerPixel(), 32);
    EXPECT_TRUE(shown->HasAlpha());
    ASSERT_EQ(shown->GetWidth(), 2);
    EXPECT_EQ(PixelOf(*shown, 0, 0), c.shown[1]);
    EXPECT_EQ(PixelOf(*shown, 1, 0), c.shown[2]);
    // And the whole picture.
    shown = ShownPixels(picture.get(), Rect{0, 0, 4, 1});
    ASSERT_TRUE(shown);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelOf(*shown, x, 0), c.shown[x]) << x;
  }
}

TEST(ShownPixels, ARectLeavingThePictureIsRefused) {
  const uint32_t values[4] = {};
  std::unique_ptr<Surface> picture = Picture(32, false, values);
  ASSERT_TRUE(picture);
  for (const Rect& r : {Rect{-1, 0, 2, 1}, Rect{0, 0, 5, 1}, Rect{0, 0, 4, 2}, Rect{2, 0, 2, 1}})
    EXPECT_FALSE(ShownPixels(picture.get(), r)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  EXPECT_FALSE(ShownPixels(nullptr, Rect{0, 0, 1, 1}));
}

}  // namespace
}  // namespace orrivel
