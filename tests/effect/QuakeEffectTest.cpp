/*
 * Tests the quake effect, which shakes a layer host's two pages either by moving their background
 * offsets or, in copy mode, by redrawing a work copy of the first page shifted, with uncovered
 * parts filled by the stored background value. Each page holds an 8×6 picture whose pixels encode
 * their own coordinates, at offsets (0, 0) and (5, 7), so a restore can be told apart per page. A
 * reference generator seeded 424242 is expected to reproduce the effect's random jolts. Cases
 * cover set-up refusals, timed sine swings fading linearly, random jitter with an end scale,
 * endless quakes stopped through Control, copy mode made by name, and a page deleted mid-quake.
 */
#include "effect/QuakeEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "OverlayTestRig.h"
#include "base/MathTables.h"
#include "effect/LayerActionLife.h"
#include "resource/DcpManager.h"
#include "resource/TcpManager.h"

namespace orrivel {
namespace {

using testing::RefusingTimerList;
using testing::TestLayerHost;

// The cells in the order Setup passes them: swing, the two amplitudes, duration, end scale, copy
// mode, the two page switches, then a trailing 0.
struct QuakeCells {
  int32_t swing = 0;
  int32_t ax = 0;
  int32_t ay = 0;
  int32_t duration = 0;
  const char* endScale = nullptr;
  bool copy = false;
  bool first = true;
  bool second = true;
};

class QuakeTest : public testing::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // Every pixel is opaque, with y in the second byte and x in the lowest, so each shifted pixel
    // in the work copy can be checked exactly.
    picture_ = test::MakeSurface32(kW, kH, [](int x, int y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); });
    for (int i = 0; i < 2; ++i) {
      host_.Page(i).SetBackgroundImage(picture_.get(), 5 * i, 7 * i, 0);
      // The colour copy mode is expected to put where the shifted picture no longer covers the
      // copy.
      host_.Page(i).StoreBackgroundValue(0xFF123456u);
    }
    reference_.Seed(424242);
  }

  int32_t Setup(QuakeEffect* quake, const QuakeCells& c, TimerList* list = nullptr, const ObjectArgument& target = nullptr) {
    // Without a list or target, the fixture's own list and host are used; Given() tells a target
    // passed as null from one left out.
    return quake->Setup(list ? list : &list_, target.Given() ? target : ObjectArgument(&host_),
                        {c.swing, c.ax, c.ay, c.duration, ObjectArgument(c.endScale), c.copy,
                         c.first, c.second, 0});
  }
  QuakeEffect* Start(const QuakeCells& c) {
    auto* quake = new QuakeEffect();
    EXPECT_EQ(Setup(quake, c), 0);
    // The slot is wired to the effect so that its end clears slot_, which the tests check.
    quake->SetOwnerSlot(&slot_);
    slot_ = quake;
    return quake;
  }
  void ExpectOffsets(int page, int32_t x, int32_t y) {
    int32_t ox = 0, oy = 0;
    host_.Page(page).GetBackground(nullptr, &ox, &oy, nullptr, nullptr, nullptr);
    EXPECT_EQ(ox, x) << "page " << page;
    EXPECT_EQ(oy, y) << "page " << page;
  }
  // Maps the reference generator's next value to a fraction; for example 500000000 gives 0.5.
  double Fraction() { return double(reference_.Next()) * 1e-9; }

  static constexpr int kW = 8;
  static constexpr int kH = 6;
  TestLayerHost host_{kW, kH};
  std::unique_ptr<Surface> picture_;
  SubtractiveRandom reference_;
  TimedTask* slot_ = nullptr;
};

TEST_F(QuakeTest, SetupRefusesWithItsCodesAndLeavesThePagesAlone) {
  TestLayerHost noSecond{kW, kH};
  noSecond.DropSecondPage();
  TestLayerHost noScreen{0, 0};
  RefusingTimerList refusing;
  QuakeCells copy;
  copy.copy = true;
  copy.ax = 4;
  struct Case {
    const char* what;
    bool bound;
    TimerList* list;
    ObjectArgument target;
    QuakeCells cells;
    int32_t code;
  } const cases[] = {
      {"no generator yet", false, &list_, &host_, copy, 5},
      {"no timer list", true, nullptr, &host_, copy, 1},
      {"no target", true, &list_, nullptr, copy, 1},
      {"no second page", true, &list_, &noSecond, copy, 1},
      {"no work copy", true, &list_, &noScreen, copy, 4},
      {"timer list refuses", true, &refusing, &host_, copy, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case leaves the generator unbound; set-up then refuses with 5 even though every
    // other input is usable.
    BindOverlayEffectRandom(c.bound ? &SharedRandom() : nullptr);
    QuakeEffect quake;
    EXPECT_EQ(quake.Setup(c.list, c.target, {c.cells.swing, c.cells.ax, 0, 0, 0, 1, 1, 1, 0}), c.code);
    // No refusal may leave a work copy on either page, even when set-up had already made one.
    EXPECT_EQ(host_.Page(0).BackCopy(), nullptr) << "a work copy made is given back";
    EXPECT_EQ(host_.Page(1).BackCopy(), nullptr);
    EXPECT_EQ(list_.Size(), 0u);
  }
  QuakeEffect noCells;
  EXPECT_EQ(noCells.SetupV(&list_, &host_, ObjectArguments{}), 1);
}

TEST_F(QuakeTest, TimedSwingFadesLinearlyToNothingAndRestoresBothPages) {
  QuakeCells c;
  c.swing = 2;  // two half swings over the duration
  c.ax = 40;
  c.ay = 20;
  c.duration = 1000;
  QuakeEffect* quake = Start(c);
  const MathTables tables;
  for (uint32_t elapsed : {0u, 125u, 250u, 375u, 600u, 875u, 999u}) {
    SCOPED_TRACE(elapsed);
    StepAt(kStart + elapsed);
    // The expected offsets follow this trace: the sine index is 512 × elapsed / duration, the
    // amplitude times the sine is shifted right by 16, and the result is scaled by the linear
    // fade. For example, at 250 ms the index is 128 and the scale 0.75. The effect's offsets are
    // the negated values, added to page 1's (5, 7).
    const double scale = 1.0 - elapsed / 1000.0;
    const int64_t sine = tables.Sin(int32_t(std::trunc(512.0 * elapsed / 1000.0)));
    const int32_t dx = int32_t(std::trunc(double((40 * sine) >> 16) * scale));
    const int32_t dy = int32_t(std::trunc(double((20 * sine) >> 16) * scale));
    EXPECT_EQ(quake->OffsetX(), -dx);
    EXPECT_EQ(quake->OffsetY(), -dy);
    ExpectOffsets(0, -dx, -dy);
    ExpectOffsets(1, 5 - dx, 7 - dy);
  }
  const uint32_t handle = quake->Handle();
  // At the full duration the effect leaves the list, clears its slot and puts both pages back at
  // their own offsets.
  StepAt(kStart + 1000);
  EXPECT_FALSE(list_.Contains(handle));
  EXPECT_EQ(slot_, nullptr);
  ExpectOffsets(0, 0, 0);
  ExpectOffsets(1, 5, 7);
}

TEST_F(QuakeTest, TimedRandomQuakeJittersWithAShrinkingAmplitudeAndEndScale) {
  QuakeCells c;
  c.ax = 30;
  c.ay = 30;
  c.duration = 1000;
  c.endScale = "0.5";
  QuakeEffect* quake = Start(c);
  for (uint32_t elapsed = 0; elapsed < 1000; elapsed += 50) {
    StepAt(kStart + elapsed);
    // With end scale 0.5 the amplitude fades from 1 to 0.5; at 500 ms it is 0.75, and each jitter
    // r × 30 − 15 lies in [−15, 15) before scaling.
    const double scale = 1.0 - 0.5 * elapsed / 1000.0;
    const double r1 = Fraction(), r2 = Fraction();
    EXPECT_EQ(quake->OffsetX(), -int32_t(std::trunc((r1 * 30 - 15) * scale))) << elapsed;
    EXPECT_EQ(quake->OffsetY(), -int32_t(std::trunc((r2 * 30 - 15) * scale))) << elapsed;
    EXPECT_LE(std::abs(quake->OffsetX()), 15 * scale + 1e-9);
  }
  StepAt(kStart + 1000);
  EXPECT_EQ(slot_, nullptr);
  ExpectOffsets(0, 0, 0);
}

TEST_F(QuakeTest, EndlessQuakeStopsOnRequestAtOnceOrAtTheEndOfItsPeriod) {
  // Jolts: the first step after the request ends it.
  QuakeCells jolts;
  jolts.ax = 6;
  jolts.ay = 6;
  QuakeEffect* quake = Start(jolts);
  StepAt(kStart);
  StepAt(kStart + 16);
  // A stop request; the effect accepts any control value and returns 0 for both.
  EXPECT_EQ(quake->Control({0}), 0);
  EXPECT_EQ(quake->Control({1}), 0) << "other values are ignored";
  StepAt(kStart + 32);
  EXPECT_EQ(slot_, nullptr);
  ExpectOffsets(0, 0, 0);
  ExpectOffsets(1, 5, 7);

  // A swing of 400 ms (negative period taken as its absolute value).
  QuakeCells swing;
  swing.swing = -400;
  swing.ay = 10;
  quake = Start(swing);
  EXPECT_EQ(quake->Swing(), 400);
  const MathTables tables;
  StepAt(kStart + 1000);
  StepAt(kStart + 1100);
  // One step 100 ms into a 400 ms period gives index trunc(0.25 × 511) = 127.
  EXPECT_EQ(quake->OffsetY(), -((10 * int64_t(tables.Sin(int32_t(100.0 / 400 * 511.0)))) >> 16));
  quake->Control({0});
  // The stop request waits until the end of the current period, which is reached at 1400, 400 ms
  // after the first step.
  for (uint32_t t : {1200u, 1300u, 1399u}) {
    StepAt(kStart + t);
    ASSERT_NE(slot_, nullptr) << "still in its period at " << t;
    EXPECT_EQ(quake->GetStopState(), QuakeEffect::StopState::Requested);
  }
  StepAt(kStart + 1400);
  EXPECT_EQ(slot_, nullptr);
  ExpectOffsets(0, 0, 0);

  // The most negative cell's magnitude, 2^31 ms, is one long period: half
  // way through it the swing is half way round.
  swing.swing = INT32_MIN;
  // With a period of 2^31 ms, a step of 2^30 ms is half a period, and 511 × 0.5 truncates to index
  // 255.
  quake = Start(swing);
  EXPECT_EQ(uint32_t(quake->Swing()), 0x80000000u);
  StepAt(kStart + 2000);
  StepAt(kStart + 2000 + 0x40000000u);
  EXPECT_EQ(quake->OffsetY(), -((10 * int64_t(tables.Sin(255))) >> 16));
}

TEST_F(QuakeTest, EqualAmplitudesJitterAboutZeroUnequalOnesSwingTheLargerAxisToAlternateSides) {
  struct Case {
    int32_t ax, ay;
  } const cases[] = {{10, 10}, {20, 4}, {4, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ax) + "x" + std::to_string(c.ay));
    QuakeCells cells;
    cells.ax = c.ax;
    cells.ay = c.ay;
    const uint32_t t0 = clock_.TickMs();
    QuakeEffect* quake = Start(cells);
    bool xNegative = false, xPositive = false, yNegative = false, yPositive = false;
    // Forty jolts, 16 ms apart, give both parities and both signs a chance to show.
    for (int i = 0; i < 40; ++i) {
      StepAt(t0 + 16 * uint32_t(i));
      const int32_t x = quake->OffsetX(), y = quake->OffsetY();
      // The larger axis: positive offsets on even jolts (the shake goes
      // the other way), negative on odd ones; the smaller about zero.
      if (c.ax > c.ay) {
        // The larger axis takes the sign of the jolt's parity, up to its full amplitude, while the
        // smaller axis stays within half its amplitude about zero.
        EXPECT_TRUE(i % 2 == 0 ? x >= 0 : x <= 0) << i;
        EXPECT_LE(std::abs(x), c.ax);
      } else {
        EXPECT_LE(std::abs(x), c.ax / 2);
      }
      if (c.ay > c.ax) {
        EXPECT_TRUE(i % 2 == 0 ? y >= 0 : y <= 0) << i;
        EXPECT_LE(std::abs(y), c.ay);
      } else {
        EXPECT_LE(std::abs(y), c.ay / 2);
      }
      xNegative |= x < 0;
      xPositive |= x > 0;
      yNegative |= y < 0;
      yPositive |= y > 0;
    }
    EXPECT_TRUE(xNegative && xPositive && yNegative && yPositive) << "both sides reached";
    list_.Stop(quake->Handle());
    StepAt(t0 + 1000);
  }
}

// The colour the work copy must hold at (x, y) for a shift (sx, sy).
uint32_t ShiftedPixel(Surface& picture, int x, int y, int sx, int sy, uint32_t fill) {
  // The work copy at (x, y) holds the picture's pixel at (x − sx, y − sy), or the fill when that
  // pixel falls outside; with sx 3, x 2 reads px −1 and so gives the fill.
  const int px = x - sx, py = y - sy;
  if (px < 0 || py < 0 || px >= picture.GetWidth() || py >= picture.GetHeight()) return fill;
  return test::Pixel32(picture, px, py);
}

TEST_F(QuakeTest, CopyModeRedrawsTheWorkCopyFillsUncoveredBandsAndReleasesItAlsoWhenStoppedEarly) {
  // Made by name, as the frame does, through the script host's registration.
  TcpManager screenObjects;
  DcpManager registry;
  RegisterScriptHostEffects(screenObjects, registry, 424242);
  for (bool stopEarly : {false, true}) {
    SCOPED_TRACE(stopEarly ? "stopped early" : "timed end");
    TimedTask* slot = nullptr;
    const uint32_t t0 = clock_.TickMs();
    // No swing, a 24 × 24 amplitude over 2000 ms, no end scale, copy mode on, the first page
    // shaking and the second not.
    const ObjectArgument cells[] = {0, 24, 24, 2000, 0, 1, 1, 0, 0};
    ASSERT_EQ(CreateLayerAction(registry, &slot, "quake", &list_, &host_, ObjectArguments{cells, 9}, false),
              kActionCreated);
    auto* quake = static_cast<QuakeEffect*>(ActionInSlot(slot));
    ASSERT_NE(host_.Page(0).BackCopy(), nullptr);
    EXPECT_EQ(host_.Page(1).BackCopy(), nullptr) << "the second page does not shake";
    bool sawWholeFill = false, sawPartial = false;
    for (uint32_t t = 0; t < 1000; t += 40) {
      StepAt(t0 + t);
      Surface& copy = *host_.Page(0).BackCopy();
      const int32_t sx = quake->OffsetX(), sy = quake->OffsetY();
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          ASSERT_EQ(test::Pixel32(copy, x, y), ShiftedPixel(*picture_, x, y, sx, sy, 0xFF123456u))
              << "at (" << x << ", " << y << ") shift (" << sx << ", " << sy << ")";
      (std::abs(sx) >= kW || std::abs(sy) >= kH ? sawWholeFill : sawPartial) = true;
      // In copy mode the first page's offsets stay at (0, 0); only the work copy moves.
      ExpectOffsets(0, 0, 0);
    }
    // The 24 amplitude exceeds the 8×6 picture, so some shifts uncover the whole copy while others
    // only part of it.
    EXPECT_TRUE(sawWholeFill && sawPartial);
    if (stopEarly) {
      EXPECT_TRUE(StopLayerAction(list_, &slot));
    } else {
      StepAt(t0 + 2000);
      EXPECT_EQ(slot, nullptr);
    }
    // The work copy is given back on both a stop and a timed end.
    EXPECT_EQ(host_.Page(0).BackCopy(), nullptr);
    StepAt(t0 + 3000);
    EXPECT_EQ(list_.Size(), 0u);
    ExpectOffsets(1, 5, 7);
  }
}

// A host whose pages the test can delete one at a time, as a script that
// deletes the canvas it gave to the frame does.
class HostOfLoosePages : public LayerHost, public BackgroundLayer {
 public:
  HostOfLoosePages(int32_t width, int32_t height) {
    // Both pages draw to the one screen surface.
    screen_.Create(width, height, 32, 0);
    for (auto& page : pages_) {
      page = std::make_unique<SpriteCanvas>();
      page->SetTarget(&screen_, 0);
    }
  }
  Surface* GetScreenSurface() override { return &screen_; }
  SpriteCanvas* GetFirstPage() override { return pages_[0].get(); }
  BackgroundLayer* GetSecondPageObject() override { return this; }
  SpriteCanvas* GetLayerCanvas() override { return pages_[1].get(); }
  SpriteCanvas* Page(int i) { return pages_[i].get(); }
  void DeletePage(int i) { pages_[i].reset(); }

 private:
  Surface screen_;
  std::unique_ptr<SpriteCanvas> pages_[2];
};

TEST_F(QuakeTest, APageDeletedMidQuakeIsLetGoAndTheOtherShakesOnAndIsRestored) {
  for (bool copyMode : {false, true}) {
    for (int deleted : {0, 1}) {
      SCOPED_TRACE(std::string(copyMode ? "copy mode, " : "offsets, ") + "page " + std::to_string(deleted));
      HostOfLoosePages host(kW, kH);
      for (int i = 0; i < 2; ++i) host.Page(i)->SetBackgroundImage(picture_.get(), 5 * i, 7 * i, 0);
      QuakeCells c;
      c.swing = 2;
      c.ax = 40;
      c.ay = 20;
      c.duration = 1000;
      c.copy = copyMode;
      auto* quake = new QuakeEffect();
      ASSERT_EQ(Setup(quake, c, nullptr, &host), 0);
      const uint32_t handle = quake->Handle();
      const uint32_t t0 = clock_.TickMs() + 1000;
      StepAt(t0);
      StepAt(t0 + 125);
      // The effect must let go of the deleted page and keep shaking the other one.
      host.DeletePage(deleted);
      EXPECT_TRUE(list_.Contains(handle)) << "the other page still shakes";
      const int kept = 1 - deleted;
      StepAt(t0 + 250);
      int32_t x = 0, y = 0;
      host.Page(kept)->GetBackground(nullptr, &x, &y, nullptr, nullptr, nullptr);
      // Only offset mode moves the kept page's offsets; copy mode leaves them alone.
      if (!copyMode) {
        EXPECT_NE(std::pair(x, y), std::pair(5 * kept, 7 * kept)) << "shaken";
      }
      StepAt(t0 + 1000);
      EXPECT_FALSE(list_.Contains(handle));
      host.Page(kept)->GetBackground(nullptr, &x, &y, nullptr, nullptr, nullptr);
      EXPECT_EQ(std::pair(x, y), std::pair(5 * kept, 7 * kept)) << "restored";
      EXPECT_EQ(host.Page(kept)->BackCopy(), nullptr);
    }
  }
}

}  // namespace
}  // namespace orrivel
