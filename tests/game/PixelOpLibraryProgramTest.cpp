// In the running program the pixel operations reach the pixel-operation
// library the device step loaded. The unscaled opacity blend and alpha
// blend and composite of one surface onto another hand their work to its
// drawing (entry 9): the library's own count says it was reached, and the
// pixels are what the engine's plain kernels leave, as the library rounds as
// they do (the blit's opacity and alpha blends as the kernel the program
// chose, which the engine tells it). Their stretched twins hand theirs to its stretched drawing (entry
// 10). A page of the text frame revealed over its translucent message window
// lays its glyphs over the window through the same drawing, and leaves the
// window as it was wherever no glyph stands.
// Natives 322 and 352 reach the library's alpha fill and value blend within
// the script's rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GameNativeCalls.h"
#include "RunningGame.h"
#include "StoryGame.h"
#include "frame/MessageTextWindow.h"
#include "frame/MessageWindowState.h"
#include "game/GameApplication.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/GameScriptHost.h"
#include "platform/TextCodec.h"
#include "raster/KernelFlags.h"
#include "raster/LibraryImageOps.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/Surface.h"
#include "raster/SurfaceDrawing.h"
#include "raster/pixelops/LibraryCallCount.h"

namespace orrivel {
namespace {

using testing::CallNative;

class PixelOpLibraryProgram : public testing::RunningGameTest {};

constexpr int kWidth = 13, kHeight = 9;

std::vector<uint8_t> Pixels(Surface& s) {
  std::vector<uint8_t> out;
  for (int y = 0; y < s.GetHeight(); ++y) out.insert(out.end(), s.GetScanLine(y), s.GetScanLine(y) + s.GetWidth() * 4);
  return out;
}

// Unscaled: the engine's plain kernel, run without the library, is what the
// library's drawing leaves.
TEST_F(PixelOpLibraryProgram, UnscaledBlitsAndDrawsGoToTheLibrarysDrawing) {
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_NE(app.pixelOps, nullptr);
    ASSERT_EQ(CurrentPixelOpLibrary(), app.pixelOps.get());
    GameScriptHost& host = *app.scripts;
    uint32_t seed = 0x2545F491u;
    auto randomImage = [&](int32_t width, int32_t height) {
      const uint32_t image = testing::RandomScriptImage(host, seed, width, height);
      EXPECT_NE(image, 0u);
      return image;
    };
    const uint32_t source = randomImage(14, 12);
    Surface& picture = *GetObjectSurface(source);
    // Whole alpha bytes as well as random ones.
    for (int x = 0; x < 14; ++x) picture.GetScanLine(5)[x * 4 + 3] = x % 2 ? 255 : 0;
    const Rect part{1, 2, 12, 11};
    struct Case {
      const char* name;
      uint32_t native;
      std::function<std::vector<uint32_t>(uint32_t image)> cells;
      std::function<int(Surface&)> engine;
      int calls;  // of entry 9
      bool keyed = false;
      // The library rounds this one as the kernel the program chose
      // (the plain or the packed one), not only as the plain one.
      bool chosenKernel = false;
    };
    const Case cases[] = {
        // The blit's opacity blend as its own kernel draws it; at the full
        // opacity too the destination keeps its alpha.
        {"BlendOpacity", 354, [&](uint32_t h) { return std::vector<uint32_t>{h, source, 77, uint32_t(-2), 3, 1, 2, 12, 11}; },
         [&](Surface& s) { return s.BlendOpacity(&picture, 77, -2, 3, &part); }, 1, false, true},
        {"BlendOpacity at 255", 354, [&](uint32_t h) { return std::vector<uint32_t>{h, source, 255, 4, uint32_t(-1), 1, 2, 12, 11}; },
         [&](Surface& s) { return s.BlendOpacity(&picture, 255, 4, -1, &part); }, 1, false, true},
        // The library is asked before the opacity is: at 0 it draws nothing.
        {"BlendOpacity at 0", 354, [&](uint32_t h) { return std::vector<uint32_t>{h, source, 0, 1, 1, 1, 2, 12, 11}; },
         [&](Surface&) { return 0; }, 1},
        // A keyed source stays with the engine's keyed kernel.
        {"BlendOpacity keyed", 354, [&](uint32_t h) { return std::vector<uint32_t>{h, source, 140, 0, 0, 1, 2, 12, 11}; },
         [&](Surface& s) { return s.BlendOpacity(&picture, 140, 0, 0, &part); }, 0, true},
        // The blit's blend by alpha at the full level, as its own kernel
        // draws it: the destination's alpha cleared.
        {"AlphaBlend", 334, [&](uint32_t h) { return std::vector<uint32_t>{h, source, 4, uint32_t(-1), 1, 2, 12, 11}; },
         [&](Surface& s) { return s.AlphaBlend(&picture, 4, -1, &part, false); }, 1, false, true},
        // The image draw's blend by alpha reaches the same drawing with the
        // same mode and level, and keeps its own kernel's rounding: the
        // destination keeps its alpha.
        {"DrawAlphaBlend at 255", 362,
         [&](uint32_t h) { return std::vector<uint32_t>{0, h, source, 255, 4, uint32_t(-1), 1, 2, 12, 11}; },
         [&](Surface& s) { return DrawAlphaBlend(&s, 0, &picture, 255, 4, -1, &part); }, 1},
        // The composite: colour by the share of the union of the two
        // alphas, alpha that union.
        {"DrawComposite", 364, [&](uint32_t h) { return std::vector<uint32_t>{h, source, 77, uint32_t(-2), 3, 1, 2, 12, 11}; },
         [&](Surface& s) { return DrawComposite(&s, &picture, 77, -2, 3, &part); }, 1},
        {"DrawComposite at 255", 364,
         [&](uint32_t h) { return std::vector<uint32_t>{h, source, 255, 4, uint32_t(-1), 1, 2, 12, 11}; },
         [&](Surface& s) { return DrawComposite(&s, &picture, 255, 4, -1, &part); }, 1},
    };
    const bool packedBefore = MmxFlag();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const uint32_t image = randomImage(kWidth, kHeight);
      Surface* drawn = GetObjectSurface(image);
      ASSERT_NE(drawn, nullptr);
      if (c.keyed) picture.SetColorKeyAt(3, 4);
      Surface engine;
      ASSERT_EQ(engine.CreateLike(drawn, 0), 0);
      SetCurrentPixelOpLibrary(nullptr);
      // The library rounds as the plain kernel does; a keyed draw stays
      // with the kernel the program chose.
      if (!c.keyed && !c.chosenKernel) SetMmxFlag(false);
      ASSERT_EQ(c.engine(engine), 0);
      SetMmxFlag(packedBefore);
      SetCurrentPixelOpLibrary(app.pixelOps.get());

      const int64_t before = testing::LibraryCallCount(kPixelOpDrawImage);
      EXPECT_EQ(CallNative(host, c.native, c.cells(image)), 0u);
      EXPECT_EQ(testing::LibraryCallCount(kPixelOpDrawImage), before + c.calls);
      EXPECT_EQ(Pixels(*drawn), Pixels(engine));
      picture.ClearColorKey();
    }
  });
}

// Stretched: the scripts' stretched copies and blends reach the library's
// stretched drawing (entry 10), which steps through the source as the
// engine's stretched kernels do, so the picture is the plain kernel's.
TEST_F(PixelOpLibraryProgram, StretchedBlitsAndDrawsGoToTheLibrarysStretchedDrawing) {
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_NE(app.pixelOps, nullptr);
    ASSERT_EQ(CurrentPixelOpLibrary(), app.pixelOps.get());
    GameScriptHost& host = *app.scripts;
    uint32_t seed = 0x51ED270Bu;
    auto randomImage = [&](int32_t width, int32_t height) {
      const uint32_t image = testing::RandomScriptImage(host, seed, width, height);
      EXPECT_NE(image, 0u);
      return image;
    };
    const uint32_t source = randomImage(11, 7);
    Surface& picture = *GetObjectSurface(source);
    for (int x = 0; x < 11; ++x) picture.GetScanLine(3)[x * 4 + 3] = x % 2 ? 255 : 0;
    // Shrunk across and grown down, placed partly off the image; grown
    // both ways; shrunk both ways.
    const Rect part{1, 1, 10, 6};
    const Size wide{5, 13}, big{19, 12}, small{4, 3};
    struct Case {
      const char* name;
      uint32_t native;
      std::vector<uint32_t> cells;  // h where the drawn image goes
      std::function<int(Surface&)> engine;
      int calls;  // of entry 10
      bool keyed = false;
      bool chosenKernel = false;  // as in the unscaled cases
    };
    auto placed = [&](std::vector<uint32_t> head, int32_t x, int32_t y, Size size) {
      for (uint32_t v : {uint32_t(x), uint32_t(y), uint32_t(size.width), uint32_t(size.height), 1u, 1u, 10u, 6u})
        head.push_back(v);
      return head;
    };
    const uint32_t h = 0;  // stands for the drawn image
    const Case cases[] = {
        {"StretchCopy", 331, placed({h, source}, -2, 3, wide),
         [&](Surface& s) { return s.StretchCopy(&picture, &wide, -2, 3, &part, false); }, 1},
        // Mirrored or flipped, the copy stays with the engine's kernels.
        {"StretchCopyMirrored mode 0", 333, placed({h, source, 0}, -2, 3, wide),
         [&](Surface& s) { return s.StretchCopyMirrored(0, &picture, &wide, -2, 3, &part); }, 0},
        {"StretchCopyMirrored mode 1", 333, placed({h, source, 1}, 1, -1, big),
         [&](Surface& s) { return s.StretchCopyMirrored(1, &picture, &big, 1, -1, &part); }, 0},
        // The blit's blend by alpha at the full level, as its own kernel
        // draws it (the destination's alpha cleared); the image draw's at
        // the same level keeps its own rounding and the destination's alpha.
        {"StretchAlphaBlend", 335, placed({h, source}, 1, -1, big),
         [&](Surface& s) { return s.StretchAlphaBlend(&picture, &big, 1, -1, &part, false); }, 1, false, true},
        {"StretchDrawAlphaBlend at 255", 363, placed({0, h, source, 255}, 1, -1, big),
         [&](Surface& s) { return StretchDrawAlphaBlend(&s, 0, &picture, 255, &big, 1, -1, &part); }, 1},
        {"StretchAlphaBlendMirrored mode 0", 337, placed({h, source, 0}, 1, -1, big),
         [&](Surface& s) { return s.StretchAlphaBlendMirrored(0, &picture, &big, 1, -1, &part); }, 0},
        {"StretchAlphaBlendMirrored mode 1", 337, placed({h, source, 1}, -2, 3, wide),
         [&](Surface& s) { return s.StretchAlphaBlendMirrored(1, &picture, &wide, -2, 3, &part); }, 0},
        {"StretchBlendOpacity", 355, placed({h, source, 90}, 3, 2, small),
         [&](Surface& s) { return s.StretchBlendOpacity(&picture, 90, &small, 3, 2, &part); }, 1, false, true},
        {"StretchBlendOpacity at 255", 355, placed({h, source, 255}, -2, 3, wide),
         [&](Surface& s) { return s.StretchBlendOpacity(&picture, 255, &wide, -2, 3, &part); }, 1, false, true},
        // A keyed source stays with the engine's keyed kernel.
        {"StretchBlendOpacity keyed", 355, placed({h, source, 90}, 3, 2, small),
         [&](Surface& s) { return s.StretchBlendOpacity(&picture, 90, &small, 3, 2, &part); }, 0, true},
        {"StretchDrawAlphaBlend", 363, placed({0, h, source, 170}, 0, 0, big),
         [&](Surface& s) { return StretchDrawAlphaBlend(&s, 0, &picture, 170, &big, 0, 0, &part); }, 1},
        // The adding mode has no library drawing.
        {"StretchDrawAlphaBlend mode 1", 363, placed({1, h, source, 170}, 0, 0, big),
         [&](Surface& s) { return StretchDrawAlphaBlend(&s, 1, &picture, 170, &big, 0, 0, &part); }, 0},
        {"StretchDrawComposite", 365, placed({h, source, 200}, -1, -2, wide),
         [&](Surface& s) { return StretchDrawComposite(&s, &picture, 200, &wide, -1, -2, &part); }, 1},
        // At half the size or less the scaled copy is the stretched copy
        // with the key cleared, so a keyed source reaches the library too;
        // above half it is the filtered copy.
        {"ScaleCopy to half", 370, placed({h, source}, 3, 2, small),
         [&](Surface& s) { return s.ScaleCopy(&picture, &small, 3, 2, &part); }, 1},
        {"ScaleCopy to half keyed", 370, placed({h, source}, 3, 2, small),
         [&](Surface& s) { return s.ScaleCopy(&picture, &small, 3, 2, &part); }, 1, true},
        {"ScaleCopy above half", 370, placed({h, source}, 1, 1, Size{6, 4}),
         [&](Surface& s) {
           const Size above{6, 4};
           return s.ScaleCopy(&picture, &above, 1, 1, &part);
         },
         0},
    };
    const bool packedBefore = MmxFlag();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const uint32_t image = randomImage(kWidth, kHeight);
      Surface* drawn = GetObjectSurface(image);
      ASSERT_NE(drawn, nullptr);
      if (c.keyed) picture.SetColorKeyAt(3, 4);
      Surface engine;
      ASSERT_EQ(engine.CreateLike(drawn, 0), 0);
      SetCurrentPixelOpLibrary(nullptr);
      // The library rounds as the plain kernels do; what stays with the
      // engine runs the kernel the program chose.
      if (c.calls > 0 && !c.chosenKernel) SetMmxFlag(false);
      ASSERT_EQ(c.engine(engine), 0);
      SetMmxFlag(packedBefore);
      SetCurrentPixelOpLibrary(app.pixelOps.get());

      // Native 363 takes its mode first, the drawn image after it.
      std::vector<uint32_t> cells = c.cells;
      cells[c.native == 363 ? 1 : 0] = image;
      const int64_t before = testing::LibraryCallCount(kPixelOpStretchDrawImage);
      EXPECT_EQ(CallNative(host, c.native, cells), 0u);
      EXPECT_EQ(testing::LibraryCallCount(kPixelOpStretchDrawImage), before + c.calls);
      EXPECT_EQ(Pixels(*drawn), Pixels(engine));
      picture.ClearColorKey();
    }
  });
}

// c * (255 - level) / 255 + v * level / 255, each product rounded.
uint32_t Toward(uint32_t c, uint32_t v, uint32_t level) {
  return ((255 - level) * c + 127) / 255 + (level * v + 127) / 255;
}

TEST_F(PixelOpLibraryProgram, Natives322And352WorkThroughTheLibraryWithinTheScriptsRectangle) {
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_NE(app.pixelOps, nullptr);
    GameScriptHost& host = *app.scripts;
    uint32_t seed = 0x1234567u;
    auto randomImage = [&] {
      const uint32_t image = CallNative(host, 236, {uint32_t(kWidth), uint32_t(kHeight), 32, 1});
      Surface* s = GetObjectSurface(image);
      EXPECT_NE(s, nullptr);
      for (int y = 0; s != nullptr && y < kHeight; ++y)
        for (int i = 0; i < kWidth * 4; ++i) s->GetScanLine(y)[i] = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
      return image;
    };
    auto pixel = [](Surface& s, int x, int y) {
      uint32_t p;
      std::memcpy(&p, s.GetScanLine(y) + x * 4, 4);
      return p;
    };
    const Rect band{2, 1, 9, 6}, whole{0, 0, kWidth, kHeight};
    struct Case {
      const char* name;
      uint32_t native;
      int entry;
      std::vector<uint32_t> cells;  // after the image
      Rect area;
      std::function<uint32_t(uint32_t)> expect;
    };
    const Case cases[] = {
        {"322 in a rectangle", 322, kPixelOpEntry7, {0x1A5, 2, 1, 9, 6}, band,
         [](uint32_t p) { return (p & 0x00FFFFFFu) | 0xA5000000u; }},
        {"322 whole", 322, kPixelOpEntry7, {0x07, 65535, 0, 0, 0}, whole,
         [](uint32_t p) { return (p & 0x00FFFFFFu) | 0x07000000u; }},
        {"352 colour", 352, kPixelOpEntry5, {0x80336699u, 100, 0, 2, 1, 9, 6}, band,
         [](uint32_t p) {
           uint32_t out = p & 0xFF000000u;
           for (int shift = 0; shift <= 16; shift += 8)
             out |= Toward((p >> shift) & 0xFF, (0x80336699u >> shift) & 0xFF, 100) << shift;
           return out;
         }},
        {"352 with alpha", 352, kPixelOpEntry5, {0x80336699u, 200, 1, 65535, 0, 0, 0}, whole,
         [](uint32_t p) {
           uint32_t out = 0;
           for (int shift = 0; shift <= 24; shift += 8)
             out |= Toward((p >> shift) & 0xFF, (0x80336699u >> shift) & 0xFF, 200) << shift;
           return out;
         }},
        // Level 0 answers before the library is asked.
        {"352 at level 0", 352, kPixelOpEntry5, {0x80336699u, 0, 1, 65535, 0, 0, 0}, Rect{},
         [](uint32_t p) { return p; }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const uint32_t image = randomImage();
      Surface& drawn = *GetObjectSurface(image);
      Surface before;
      ASSERT_EQ(before.CreateLike(&drawn, 0), 0);
      std::vector<uint32_t> cells{image};
      cells.insert(cells.end(), c.cells.begin(), c.cells.end());
      const int64_t calls = testing::LibraryCallCount(c.entry);
      EXPECT_EQ(CallNative(host, c.native, cells), 0u);
      EXPECT_EQ(testing::LibraryCallCount(c.entry), calls + (c.area.IsEmpty() ? 0 : 1));
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const bool inside = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
          const uint32_t was = pixel(before, x, y);
          ASSERT_EQ(pixel(drawn, x, y), inside ? c.expect(was) : was) << x << ", " << y;
        }
    }
    // Without a current library both answer the library's unsupported code.
    const uint32_t image = randomImage();
    SetCurrentPixelOpLibrary(nullptr);
    EXPECT_EQ(CallNative(host, 322, {image, 5, 65535, 0, 0, 0}), 2u);
    EXPECT_EQ(CallNative(host, 352, {image, 5, 9, 0, 65535, 0, 0, 0}), 2u);
    SetCurrentPixelOpLibrary(app.pixelOps.get());
  });
}

class PixelOpLibraryStory : public testing::StoryGameTest {};

// The frame's message window over a translucent frame picture reveals a page
// in the running program, once with the loaded library and once without:
// both end the same, each pixel the page's glyphs cover is the engine's
// composite of the page over the window as it stood, and every other pixel,
// at every step of the reveal, is the window's own.
TEST_F(PixelOpLibraryStory, APageRevealedOverATranslucentWindowLeavesTheWindowWhereNoGlyphIs) {
  WriteStory("module T\n[message 0]Hello\n");
  Write("SYS/MS_FRM.ELG", test::SolidPicture(1280, 200, 0x80102030));
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_NE(app.pixelOps, nullptr);
    TgsFrame* frame = OpenFrame(*app.scripts);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->LoadScriptByName("T"), 0);
    ASSERT_EQ(frame->BeginRun(false), 0);
    MessageTextWindow* window = frame->WindowState().Window(0);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(window->RevealEdgeWidth(), 0);
    window->SetCursorAfterText(false);
    const std::string text = platform::Utf8ToCp932("吾輩は猫である。名前はまだ無い。").value();
    const uint32_t kTimePerChar = 30;
    // The engine's plain kernels, which the library rounds as.
    const bool packed = MmxFlag();
    SetMmxFlag(false);

    struct Revealed {
      std::vector<uint8_t> before, after;
    };
    // Shows the page and reveals it in steps; the window's pixels that the
    // page leaves clear are checked at each step.
    auto reveal = [&](bool withLibrary, int64_t* calls) {
      SetCurrentPixelOpLibrary(withLibrary ? app.pixelOps.get() : nullptr);
      window->SetTimePerChar(kTimePerChar);
      EXPECT_EQ(window->SetPageText(text.data(), text.size()), 0);
      EXPECT_EQ(window->ShowPage(true), 0);
      EXPECT_EQ(window->RevealState(), MessageTextWindow::kRevealPrepared);
      Surface& surface = window->GetSurface();
      Revealed out{Pixels(surface), {}};
      // The page as drawn: the reveal takes off it what it has laid.
      Surface page;
      EXPECT_EQ(page.CreateLike(&window->PageSurface(), 0), 0);
      const int32_t ox = window->PageOffsetX(), oy = window->PageOffsetY();
      auto clearOnPage = [&](int32_t x, int32_t y) {
        const int32_t px = x - ox, py = y - oy;
        if (px < 0 || py < 0 || px >= page.GetWidth() || py >= page.GetHeight()) return true;
        return page.GetScanLine(py)[px * 4 + 3] == 0;
      };
      auto expectClearPixelsKept = [&](const char* when) {
        const std::vector<uint8_t> now = Pixels(surface);
        for (int32_t y = 0; y < surface.GetHeight(); ++y)
          for (int32_t x = 0; x < surface.GetWidth(); ++x) {
            if (!clearOnPage(x, y)) continue;
            const size_t at = (size_t(y) * size_t(surface.GetWidth()) + size_t(x)) * 4;
            ASSERT_TRUE(std::equal(now.begin() + at, now.begin() + at + 4, out.before.begin() + at))
                << when << " " << x << "," << y;
          }
      };
      const int64_t before = testing::LibraryCallCount(kPixelOpDrawImage);
      const uint32_t duration = window->RevealDuration();
      window->Tick(1000);
      for (uint32_t step = 1; step <= 3; ++step) {
        window->Tick(1000 + duration * step / 4);
        expectClearPixelsKept("part way");
      }
      EXPECT_TRUE(window->FinishReveal());
      EXPECT_EQ(window->RevealState(), MessageTextWindow::kRevealNone);
      expectClearPixelsKept("at the end");
      *calls = testing::LibraryCallCount(kPixelOpDrawImage) - before;
      out.after = Pixels(surface);

      // What the engine's own composite makes of the page over the window.
      Surface expected;
      EXPECT_EQ(expected.CreateLike(&surface, 0), 0);
      std::copy(out.before.begin(), out.before.end(), expected.GetBits());
      SetCurrentPixelOpLibrary(nullptr);
      EXPECT_EQ(DrawComposite(&expected, &page, 255, ox, oy, nullptr), 0);
      EXPECT_EQ(Pixels(expected), out.after);
      SetCurrentPixelOpLibrary(app.pixelOps.get());
      return out;
    };
    int64_t libraryCalls = 0, engineCalls = 0;
    const Revealed withLibrary = reveal(true, &libraryCalls);
    const Revealed withoutLibrary = reveal(false, &engineCalls);
    EXPECT_GT(libraryCalls, 0);
    EXPECT_EQ(engineCalls, 0);
    // The window under the page is translucent, and the glyphs changed it.
    EXPECT_EQ(withLibrary.before[3], 0x80);
    EXPECT_NE(withLibrary.after, withLibrary.before);
    EXPECT_EQ(withLibrary.before, withoutLibrary.before);
    EXPECT_EQ(withLibrary.after, withoutLibrary.after);
    // Shown at once, the page ends as it ends revealed.
    window->SetTimePerChar(0);
    EXPECT_EQ(window->SetPageText(text.data(), text.size()), 0);
    EXPECT_EQ(window->ShowPage(true), 0);
    EXPECT_EQ(window->RevealState(), MessageTextWindow::kRevealNone);
    EXPECT_EQ(Pixels(window->GetSurface()), withLibrary.after);
    SetMmxFlag(packed);
    frame->EndRun();
  });
}

}  // namespace
}  // namespace orrivel
