#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "raster/DirtyRegion.h"
#include "raster/LibraryDraw.h"
#include "raster/LibraryImageOps.h"
#include "raster/PixelOpLibrary.h"
#include "raster/RectNodePool.h"
#include "raster/Surface.h"

namespace orrivel {
namespace {

// A draw through the library onto the target, over exactly rect.
struct LibraryDraw {
  const char* name;
  std::function<bool(Surface* target, Surface* source, const Rect& rect)> run;
};

std::vector<LibraryDraw> Draws() {
  return {
      {"Surface::FillRect (fill entry, changed rectangle handed out)",
       [](Surface* t, Surface*, const Rect& r) { return t->FillRect(0x00336699u, &r); }},
      {"FillRectOp", [](Surface* t, Surface*, const Rect& r) { return FillRectOp(t, 0x00102030u, r); }},
      {"Surface::FillColorKeepAlpha (colour blend entry)",
       [](Surface* t, Surface*, const Rect& r) { return t->FillColorKeepAlpha(9, 8, 7, &r); }},
      {"DrawThroughLibrary (drawing entry)",
       [](Surface* t, Surface* s, const Rect& r) {
         const Rect from{0, 0, r.Width(), r.Height()};
         return DrawThroughLibrary(t, s, r.left, r.top, &from, kLibraryOpacity, 255) == 0;
       }},
  };
}

// One thread's own pictures: a target whose region draws its nodes from a
// pool of its own, so the two threads share nothing but the library.
struct Painter {
  explicit Painter(Rect area) : rect(area) {}
  bool Create() {
    if (target.Create(64, 64, 32, 0) != 0 || source.Create(64, 64, 32, 0) != 0) return false;
    target.SetRegion(&region);
    return true;
  }
  // Draws its rectangle again and again; each time the region must hold
  // that rectangle alone.
  void Run(const LibraryDraw& draw, int rounds) {
    for (int i = 0; i < rounds; ++i) {
      region.Reset();
      if (!draw.run(&target, &source, rect)) {
        ++failures;
        continue;
      }
      const std::vector<Rect> got = region.Rects();
      if (got.size() == 1 && got[0] == rect) continue;
      if (wrong++ == 0) {
        std::ostringstream out;
        out << "recorded " << got.size() << " rectangle(s)";
        for (const Rect& g : got) out << " {" << g.left << "," << g.top << "," << g.right << "," << g.bottom << "}";
        firstWrong = out.str();
      }
    }
  }

  Rect rect;
  RectNodePool pool;
  DirtyRegion region{pool};
  Surface target, source;
  int failures = 0;
  int wrong = 0;
  std::string firstWrong;
};

class PixelOpCallLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPixelOpEntries();
    library = std::make_unique<PixelOpLibrary>("tvpgl.dll", nullptr, false);
    ASSERT_TRUE(library->HasModule()) << library->Error();
    SetCurrentPixelOpLibrary(library.get());
  }
  void TearDown() override {
    SetCurrentPixelOpLibrary(nullptr);
    library.reset();
    ResetPixelOpEntries();
  }

  std::unique_ptr<PixelOpLibrary> library;
};

// The library keeps one changed rectangle for the whole process: two
// threads drawing at once (the worker its frame, the window thread a box)
// must each record their own rectangle, never the other's.
TEST_F(PixelOpCallLockTest, TwoThreadsDrawingAtOnceEachRecordTheirOwnRectangle) {
  constexpr int kRounds = 3000;
  for (const LibraryDraw& draw : Draws()) {
    SCOPED_TRACE(draw.name);
    Painter a(Rect{1, 2, 9, 7}), b(Rect{20, 30, 63, 61});
    ASSERT_TRUE(a.Create());
    ASSERT_TRUE(b.Create());
    std::latch start(2);
    auto run = [&](Painter* p) {
      start.arrive_and_wait();
      p->Run(draw, kRounds);
    };
    std::thread other(run, &b);
    run(&a);
    other.join();
    for (Painter* p : {&a, &b}) {
      EXPECT_EQ(p->failures, 0);
      EXPECT_EQ(p->wrong, 0) << "first wrong: " << p->firstWrong;
    }
  }
}

}  // namespace
}  // namespace orrivel
