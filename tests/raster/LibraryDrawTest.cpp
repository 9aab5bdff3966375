#include "raster/LibraryDraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "raster/BlendTables.h"
#include "raster/KernelFlags.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/Surface.h"
#include "raster/SurfaceDrawing.h"
#include "raster/pixelops/LibraryCallCount.h"

namespace orrivel {
namespace {

std::vector<uint32_t> Pixels32(Surface& s) {
  std::vector<uint32_t> out;
  for (int y = 0; y < s.GetHeight(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(s.GetScanLine(y));
    out.insert(out.end(), row, row + s.GetWidth());
  }
  return out;
}

// Random bytes, with whole alpha bytes (0 and 255) mixed in, since the
// blends treat those apart.
void FillRandom(Surface& s, std::mt19937& rng) {
  for (int y = 0; y < s.GetHeight(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(s.GetScanLine(y));
    for (int x = 0; x < s.GetWidth(); ++x) {
      row[x] = uint32_t(rng());
      if (rng() % 4 == 0) row[x] = (row[x] & 0x00FFFFFFu) | (rng() % 2 ? 0xFF000000u : 0);
    }
  }
}

class LibraryDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildBlendTables();
    ResetPixelOpEntries();
    library = std::make_unique<PixelOpLibrary>("tvpgl.dll", nullptr, false);
    ASSERT_TRUE(library->HasModule()) << library->Error();
    packedBefore = MmxFlag();
  }
  void TearDown() override {
    SetMmxFlag(packedBefore);
    SetCurrentPixelOpLibrary(nullptr);
    library.reset();
    ResetPixelOpEntries();
  }
  std::unique_ptr<PixelOpLibrary> library;
  bool packedBefore = false;
};

// One stretched operation as the engine's own kernels draw it and as the
// library draws it; whether the library takes it is the op's own choice.
struct StretchedOp {
  const char* name;
  std::function<int(Surface& d, Surface* s, const Size& size, int32_t x, int32_t y, const Rect* r,
                    uint8_t level)>
      draw;
  bool toLibrary;  // reaches entry 10 when nothing keeps it with the engine
  bool keyable;    // a keyed source keeps it with the engine
};

// Random stretched cases (growing, shrinking, cut by both clip rectangles,
// placed partly off the target, every level and mode) drawn with the
// library and with the engine's plain kernels come out the same, pixel for
// pixel and in the dirty region; the opacity blend keeps the destination's
// alpha at the full level too, and the blit's blend by alpha is rounded
// as the blit's own kernel (plain or packed) rounds it. Only the stretched
// copies and blends that the library takes call entry 10.
TEST_F(LibraryDrawTest, StretchedDrawsThroughTheLibraryMatchTheEnginesKernels) {
  const StretchedOp ops[] = {
      {"StretchCopy",
       [](Surface& d, Surface* s, const Size& z, int32_t x, int32_t y, const Rect* r, uint8_t) {
         return d.StretchCopy(s, &z, x, y, r, false);
       },
       true, true},
      {"StretchCopy flipped",
       [](Surface& d, Surface* s, const Size& z, int32_t x, int32_t y, const Rect* r, uint8_t) {
         return d.StretchCopy(s, &z, x, y, r, true);
       },
       false, false},
      {"StretchCopyMirrored",
       [](Surface& d, Surface* s, const Size& z, int32_t x, int32_t y, const Rect* r, uint8_t) {
         return d.StretchCopyMirrored(0, s, &z, x, y, r);
       },
       false, false},
      {"StretchAlphaBlend",
       [](Surface& d, Surface* s, const Size& z, int32_t x, int32_t y, const Rect* r, uint8_t) {
         return d.StretchAlphaBlend(s, &z, x, y, r, false);
       },
       true, false},
      // With the packed kernels chosen, the library rounds as the packed
      // kernel does.
      {"StretchAlphaBlend packed",
       [](Surface& d, Surface* s, const Size& z, int32_t x, int32_t y, const Rect* r, uint8_t) {
         SetMmxFlag(true);
         const int code = d.StretchAlphaBlend(s, &z, x, y, r, false);
         SetMmxFlag(false);
         return code;
       },
       true, false},
      {"StretchAlphaBlendMirrored",
       [](Surface& d, Surface* s, const Size& z, int32_t x, int32_t y, const Rect* r, uint8_t) {
         return d.StretchAlphaBlendMirrored(2, s, &z, x, y, r);
       },
       false, false},
      {"StretchBlendOpacity",
       [](Surface& d, Surface* s, const Size& z, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return d.StretchBlendOpacity(s, level, &z, x, y, r);
       },
       true, true},
      {"StretchDrawAlphaBlend mode 0",
       [](Surface& d, Surface* s, const Size& z, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return StretchDrawAlphaBlend(&d, 0, s, level, &z, x, y, r);
       },
       true, false},
      {"StretchDrawAlphaBlend mode 1",
       [](Surface& d, Surface* s, const Size& z, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return StretchDrawAlphaBlend(&d, 1, s, level, &z, x, y, r);
       },
       false, false},
      {"StretchDrawAlphaBlend mode 2",
       [](Surface& d, Surface* s, const Size& z, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return StretchDrawAlphaBlend(&d, 2, s, level, &z, x, y, r);
       },
       false, false},
      {"StretchDrawComposite",
       [](Surface& d, Surface* s, const Size& z, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return StretchDrawComposite(&d, s, level, &z, x, y, r);
       },
       true, false},
  };
  std::mt19937 rng(20261213);
  auto between = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  for (const StretchedOp& op : ops) {
    for (int round = 0; round < 300; ++round) {
      Surface source, engine, viaLibrary;
      ASSERT_EQ(source.Create(between(1, 17), between(1, 13), 32, 0), 0);
      const int width = between(1, 24), height = between(1, 20);
      ASSERT_EQ(engine.Create(width, height, 32, Surface::kWithRegion), 0);
      ASSERT_EQ(viaLibrary.Create(width, height, 32, Surface::kWithRegion), 0);
      FillRandom(source, rng);
      FillRandom(engine, rng);
      for (int y = 0; y < height; ++y)
        std::memcpy(viaLibrary.GetScanLine(y), engine.GetScanLine(y), size_t(width) * 4);
      auto randomRect = [&](int w, int h) {
        const int left = between(-3, w), top = between(-3, h);
        return Rect{left, top, left + between(0, w + 3), top + between(0, h + 3)};
      };
      // Clip rectangles that cut the source and the target now and then.
      if (rng() % 3 == 0) {
        const Rect clip = randomRect(source.GetWidth(), source.GetHeight());
        source.SetClipRect(&clip);
      }
      if (rng() % 3 == 0) {
        const Rect clip = randomRect(width, height);
        engine.SetClipRect(&clip);
        viaLibrary.SetClipRect(&clip);
      }
      const bool keyed = op.keyable && rng() % 4 == 0;
      if (keyed) source.SetColorKeyAt(between(0, source.GetWidth() - 1), between(0, source.GetHeight() - 1));
      const Rect part = randomRect(source.GetWidth(), source.GetHeight());
      const Rect* sourceRect = rng() % 4 == 0 ? nullptr : &part;
      // Growing, shrinking, or growing one way and shrinking the other.
      const Size size{between(1, 40), between(1, 30)};
      const int32_t x = between(-20, width), y = between(-20, height);
      const int pick = between(0, 5);
      const uint8_t level = pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(rng());
      SCOPED_TRACE(std::string(op.name) + " round " + std::to_string(round) + " level " + std::to_string(level) +
                   (keyed ? " keyed" : ""));

      SetCurrentPixelOpLibrary(nullptr);
      SetMmxFlag(false);
      const int engineCode = op.draw(engine, &source, size, x, y, sourceRect, level);
      SetCurrentPixelOpLibrary(library.get());
      const int64_t before = testing::LibraryCallCount(kPixelOpStretchDrawImage);
      EXPECT_EQ(op.draw(viaLibrary, &source, size, x, y, sourceRect, level), engineCode);
      const int64_t calls = testing::LibraryCallCount(kPixelOpStretchDrawImage) - before;
      if (!op.toLibrary || keyed) {
        EXPECT_EQ(calls, 0);
      }
      EXPECT_LE(calls, 1);
      ASSERT_EQ(Pixels32(viaLibrary), Pixels32(engine));
      EXPECT_EQ(viaLibrary.Region()->Rects(), engine.Region()->Rects());
    }
  }
}

// The library is asked at each call: with it unbound between two calls the
// next stretched draw is the engine's again.
TEST_F(LibraryDrawTest, StretchedDrawsAskForTheLibraryAtEachCall) {
  Surface source, target;
  ASSERT_EQ(source.Create(6, 4, 32, 0), 0);
  ASSERT_EQ(target.Create(10, 8, 32, 0), 0);
  const Size size{9, 7};
  SetCurrentPixelOpLibrary(library.get());
  const int64_t first = testing::LibraryCallCount(kPixelOpStretchDrawImage);
  ASSERT_EQ(target.StretchCopy(&source, &size, 0, 0, nullptr, false), 0);
  EXPECT_EQ(testing::LibraryCallCount(kPixelOpStretchDrawImage), first + 1);
  SetCurrentPixelOpLibrary(nullptr);
  ASSERT_EQ(target.StretchCopy(&source, &size, 0, 0, nullptr, false), 0);
  EXPECT_EQ(testing::LibraryCallCount(kPixelOpStretchDrawImage), first + 1);
  // Nothing visible: the library is not called at all.
  SetCurrentPixelOpLibrary(library.get());
  ASSERT_EQ(target.StretchBlendOpacity(&source, 90, &size, 10, 0, nullptr), 0);
  EXPECT_EQ(testing::LibraryCallCount(kPixelOpStretchDrawImage), first + 1);
}

}  // namespace
}  // namespace orrivel
