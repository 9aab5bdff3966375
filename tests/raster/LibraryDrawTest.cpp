#include "raster/LibraryDraw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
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

// A random source up to `sourceMost`, and two equal random targets up to
// `targetMost` with dirty regions, one for each road.
void RandomSourceAndTwins(std::mt19937& rng, Size sourceMost, Size targetMost, Surface& source,
                          Surface& engine, Surface& viaLibrary) {
  auto between = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  ASSERT_EQ(source.Create(between(1, sourceMost.width), between(1, sourceMost.height), 32, 0), 0);
  const int width = between(1, targetMost.width), height = between(1, targetMost.height);
  ASSERT_EQ(engine.Create(width, height, 32, Surface::kWithRegion), 0);
  ASSERT_EQ(viaLibrary.Create(width, height, 32, Surface::kWithRegion), 0);
  FillRandom(source, rng);
  FillRandom(engine, rng);
  for (int y = 0; y < height; ++y)
    std::memcpy(viaLibrary.GetScanLine(y), engine.GetScanLine(y), size_t(width) * 4);
}

// Where two images of one size first differ: the pixel and both words, or
// "" when they are equal.
std::string FirstDifference(Surface& a, Surface& b) {
  const std::vector<uint32_t> left = Pixels32(a), right = Pixels32(b);
  for (size_t i = 0; i < left.size(); ++i) {
    if (left[i] == right[i]) continue;
    char text[80];
    std::snprintf(text, sizeof text, "(%d, %d): %08x against %08x", int(i % size_t(a.GetWidth())),
                  int(i / size_t(a.GetWidth())), left[i], right[i]);
    return text;
  }
  return "";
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
      ASSERT_NO_FATAL_FAILURE(RandomSourceAndTwins(rng, {17, 13}, {24, 20}, source, engine, viaLibrary));
      const int width = engine.GetWidth(), height = engine.GetHeight();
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

// Every draw that the library's drawing (entry 9) or stretched drawing
// (entry 10) takes, in every mode the engine hands it, with the plain and
// with the packed kernels chosen, at the edge levels and random ones, over
// random pixels with random alpha: a script sees the same words, the same
// result and the same dirty rectangles whether the library is there or not.
// A new draw handed to the library belongs in this table.
TEST_F(LibraryDrawTest, EveryDrawTheLibraryTakesLeavesWhatTheEnginesKernelLeaves) {
  using Draw = std::function<int(Surface& d, Surface* s, const Size* size, int32_t x, int32_t y,
                                 const Rect* r, uint8_t level)>;
  struct Road {
    const char* name;
    bool stretched;
    Draw draw;
  };
  const Road roads[] = {
      {"BlendOpacity", false,
       [](Surface& d, Surface* s, const Size*, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return d.BlendOpacity(s, level, x, y, r);
       }},
      {"StretchBlendOpacity", true,
       [](Surface& d, Surface* s, const Size* z, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return d.StretchBlendOpacity(s, level, z, x, y, r);
       }},
      {"StretchCopy", true,
       [](Surface& d, Surface* s, const Size* z, int32_t x, int32_t y, const Rect* r, uint8_t) {
         return d.StretchCopy(s, z, x, y, r, false);
       }},
      {"ScaleCopy", true,
       [](Surface& d, Surface* s, const Size* z, int32_t x, int32_t y, const Rect* r, uint8_t) {
         return d.ScaleCopy(s, z, x, y, r);
       }},
      {"AlphaBlend", false,
       [](Surface& d, Surface* s, const Size*, int32_t x, int32_t y, const Rect* r, uint8_t) {
         return d.AlphaBlend(s, x, y, r, false);
       }},
      {"StretchAlphaBlend", true,
       [](Surface& d, Surface* s, const Size* z, int32_t x, int32_t y, const Rect* r, uint8_t) {
         return d.StretchAlphaBlend(s, z, x, y, r, false);
       }},
      {"DrawAdd", false,
       [](Surface& d, Surface* s, const Size*, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return DrawAdd(&d, s, level, x, y, r);
       }},
      {"DrawAlphaBlend", false,
       [](Surface& d, Surface* s, const Size*, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return DrawAlphaBlend(&d, 0, s, level, x, y, r);
       }},
      {"StretchDrawAlphaBlend", true,
       [](Surface& d, Surface* s, const Size* z, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return StretchDrawAlphaBlend(&d, 0, s, level, z, x, y, r);
       }},
      {"DrawComposite", false,
       [](Surface& d, Surface* s, const Size*, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return DrawComposite(&d, s, level, x, y, r);
       }},
      {"StretchDrawComposite", true,
       [](Surface& d, Surface* s, const Size* z, int32_t x, int32_t y, const Rect* r, uint8_t level) {
         return StretchDrawComposite(&d, s, level, z, x, y, r);
       }},
  };
  std::mt19937 rng(20261217);
  auto between = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  const uint8_t edgeLevels[] = {0, 1, 127, 128, 254, 255};
  for (const Road& road : roads) {
    for (const bool packed : {false, true}) {
      std::vector<uint8_t> levels(std::begin(edgeLevels), std::end(edgeLevels));
      for (int i = 0; i < 4; ++i) levels.push_back(uint8_t(rng()));
      for (const uint8_t level : levels) {
        for (int round = 0; round < 8; ++round) {
          Surface source, engine, viaLibrary;
          ASSERT_NO_FATAL_FAILURE(RandomSourceAndTwins(rng, {15, 11}, {20, 16}, source, engine, viaLibrary));
          const int width = engine.GetWidth(), height = engine.GetHeight();
          const int left = between(-2, source.GetWidth() - 1), top = between(-2, source.GetHeight() - 1);
          const Rect part{left, top, left + between(1, source.GetWidth() + 2),
                          top + between(1, source.GetHeight() + 2)};
          const Rect* sourceRect = round % 3 == 0 ? nullptr : &part;
          const Size size{between(1, 30), between(1, 24)};
          const int32_t x = between(-12, width), y = between(-12, height);
          SCOPED_TRACE(std::string(road.name) + (packed ? " packed" : " plain") + " level " +
                       std::to_string(level) + " round " + std::to_string(round));
          SetMmxFlag(packed);
          SetCurrentPixelOpLibrary(nullptr);
          const int engineCode = road.draw(engine, &source, road.stretched ? &size : nullptr, x, y, sourceRect, level);
          SetCurrentPixelOpLibrary(library.get());
          const int libraryCode =
              road.draw(viaLibrary, &source, road.stretched ? &size : nullptr, x, y, sourceRect, level);
          EXPECT_EQ(libraryCode, engineCode);
          EXPECT_EQ(FirstDifference(viaLibrary, engine), "");
          EXPECT_EQ(viaLibrary.Region()->Rects(), engine.Region()->Rects());
        }
      }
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
