/*
 * Tests a staff roll that reads a CR-LF layout file, puts its lines and pictures on a 320 x 40
 * layer and scrolls them on the test's manual clock. Make writes the layout, sets the clock to
 * kStart and calls Setup with the fixture's timer list and layer. It then hands the roll the
 * fixture's slot. Each later StepAt advances the roll, and a cleared slot is read as the roll
 * having finished.
 */
#include "effect/StaffRoll.h"

#include <gtest/gtest.h>

#include <string>

#include "CrLfText.h"
#include "OverlayTestRig.h"
#include "scene/CanvasDrawObject.h"
#include "scene/SpriteCanvas.h"
#include "sound/SoundManager.h"

namespace orrivel {
namespace {

// A 320-wide layer, layouts written with CR-LF line ends, small pictures,
// and rolls set up through the cells with a manual clock.
class StaffRollTest : public testing::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    ASSERT_EQ(layer_.Prepare(320, 40, 32, 1), 0);
    WriteOpaque("pic.elg", 20, 10);
    WriteOpaque("grp.elg", 8, 8);
    // With no sound manager installed, a layout that names music fails with kNoSoundManager. The
    // previous manager is saved so TearDown can put it back.
    oldSound_ = SetSoundManager(nullptr);
  }
  void TearDown() override {
    // Clearing the timer list first stops any roll still running before the sound manager and base
    // fixture are torn down.
    list_.Clear();
    SetSoundManager(oldSound_);
    OverlayTest::TearDown();
  }
  void WriteLayout(const std::string& text) { folder_.Write("staff.txt", testing::WithCrLf(text)); }
  StaffRoll* Make(const std::string& layout) {
    WriteLayout(layout);
    // Setup reads the clock, so it is pinned to kStart first and every StepAt offset counts from
    // there.
    clock_.SetTick(kStart);
    auto* roll = new StaffRoll();
    const int32_t result = roll->Setup(&list_, &layer_, {"staff.txt"});
    EXPECT_EQ(result, 0);
    if (result != 0) {
      delete roll;
      return nullptr;
    }
    roll->SetOwnerSlot(&slot_);
    // The roll clears this slot when it finishes, which is what Alive reports.
    slot_ = roll;
    return roll;
  }
  bool Alive() const { return slot_ != nullptr; }
  bool CanvasEmpty() { return layer_.GetCanvas()->MainList().Items().empty(); }
  static int32_t LineY(const StaffRoll& roll, size_t i) { return roll.Lines()[i]->sprite.GetY(); }

  CanvasDrawObject layer_;
  TimedTask* slot_ = nullptr;
  SoundManager* oldSound_ = nullptr;
};

TEST_F(StaffRollTest, SetupCodes) {
  testing::RefusingTimerList refusing;
  CanvasDrawObject bare;
  struct Case {
    const char* what;
    const char* layout;  // null: no such file
    TimerList* timers;
    CanvasDrawObject* target;
    int32_t expected;
  } const cases[] = {
      {"no timer list", "text 0, 10, \"A\"\n", nullptr, &layer_, StaffRoll::kBadTarget},
      {"no target", "text 0, 10, \"A\"\n", &list_, nullptr, StaffRoll::kBadTarget},
      {"a layer without canvas", "text 0, 10, \"A\"\n", &list_, &bare, StaffRoll::kBadTarget},
      {"no layout", nullptr, &list_, &layer_, StaffRoll::kLayoutFailedToLoad},
      {"a picture that does not load", "gtext 0, 10, \"none.elg\"\n", &list_, &layer_,
       StaffRoll::kLayoutFailedToLoad},
      {"a group picture that does not load", "text 0,1,\"A\"\ngrp 0, 0, \"none.elg\"\n", &list_, &layer_,
       StaffRoll::kLayoutFailedToLoad},
      {"only group pictures", "grp 0, 0, \"grp.elg\"\ngrp 1, 1, \"grp.elg\"\n", &list_, &layer_,
       StaffRoll::kNoLines},
      {"music without a sound manager", "init , \"m.ogg\"\ntext 0, 10, \"A\"\n", &list_, &layer_,
       StaffRoll::kNoSoundManager},
      {"refused by the timer list", "text 0, 10, \"A\"\ngrp 0, 0, \"grp.elg\"\n", &refusing, &layer_,
       StaffRoll::kRefused},
      // Heights that add past 32 bits cannot be rolled.
      {"advances past 32 bits", "text 0,2147483647,\"a\"\ntext 0,2147483647,\"b\"\n", &list_, &layer_,
       StaffRoll::kLayoutFailedToLoad},
      {"a group past 32 bits", "text 0,10,\"a\"\nlaygrp 2147483647,2147483647\ngrp 0,0,\"grp.elg\"\n", &list_,
       &layer_, StaffRoll::kLayoutFailedToLoad},
  };
  // Every case uses a fresh roll. A failed Setup must leave it idle and add nothing to the canvas.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.layout) WriteLayout(c.layout);
    StaffRoll roll;
    // A null layout means no file was written, so a name that was never written is passed instead.
    const char* name = c.layout ? "staff.txt" : "missing.txt";
    EXPECT_EQ(roll.Setup(c.timers, c.target, {ObjectArgument(name)}), c.expected);
    EXPECT_EQ(roll.State(), StaffRoll::kIdle);
    EXPECT_TRUE(CanvasEmpty());
  }
}

TEST_F(StaffRollTest, ScrollsTheWholeHeightInTheScrollTimeThenFinishes) {
  // No music named: nothing plays, and the given time is the scroll time.
  StaffRoll* roll = Make("init 60000\nlayout 0, 0\ntext 4, 100, \"Name\"\ngtext 0, 200, \"pic.elg\"\nend 30\n");
  ASSERT_NE(roll, nullptr);
  // Lines accumulate their advances: the text starts at y 100 and the picture at 100 + 200 = 300.
  // The picture is 10 high and the end adds 30, giving 340.
  EXPECT_EQ(roll->TotalHeight(), 300 + 10 + 30);
  EXPECT_EQ(roll->Lines()[0]->sprite.GetX(), 4);
  EXPECT_EQ(roll->Lines()[0]->sprite.GetDrawMode(), Drawable::kModeAlpha);
  EXPECT_EQ(roll->Query({}), StaffRoll::kRunning);
  StepAt(kStart);
  EXPECT_EQ(LineY(*roll, 0), 100);
  // Halfway through the 60000 ms, half of the 340 px has scrolled: 170.
  StepAt(kStart + 30000);
  EXPECT_EQ(LineY(*roll, 0), 100 - 170);
  EXPECT_EQ(LineY(*roll, 1), 300 - 170);
  // One millisecond short of the scroll time the roll is still alive. It finishes exactly at
  // 60000.
  StepAt(kStart + 59999);
  ASSERT_TRUE(Alive());
  StepAt(kStart + 60000);
  EXPECT_FALSE(Alive());
  EXPECT_TRUE(CanvasEmpty());
}

TEST_F(StaffRollTest, SpeedControlRunsTimeFasterFromTheNextStep) {
  StaffRoll* roll = Make("init 10000\ntext 0, 0, \"A\"\ngtext 0, 990, \"pic.elg\"\n");
  ASSERT_NE(roll, nullptr);
  // 1000 px in 10000 ms is 0.1 px per ms.
  ASSERT_EQ(roll->TotalHeight(), 1000);
  StepAt(kStart);
  EXPECT_EQ(roll->Control({0, 4}), 0);
  EXPECT_EQ(roll->Speed(), 4);
  // The step up to kStart + 1000 still runs at speed 1 (100 px). The next second runs at speed 4
  // and adds 400 px, reaching -500.
  StepAt(kStart + 1000);
  EXPECT_EQ(LineY(*roll, 0), -100);
  StepAt(kStart + 2000);
  EXPECT_EQ(LineY(*roll, 0), -500);
  // A speed of 0 reads back as 1. A control whose first value is 1 is refused with -1.
  EXPECT_EQ(roll->Control({0, 0}), 0);
  EXPECT_EQ(roll->Speed(), 1);
  EXPECT_EQ(roll->Control({1, 4}), -1);
  StepAt(kStart + 3000);
  // The return to speed 1 also takes effect one step late, so this second still scrolls 400 px.
  // The next step passes the 1000 px height and the roll finishes.
  EXPECT_EQ(LineY(*roll, 0), -900);
  StepAt(kStart + 4000);
  EXPECT_FALSE(Alive());
}

TEST_F(StaffRollTest, HoldsFadesTheLinesAndStaysOnScreen) {
  StaffRoll* roll = Make("init 1000\ntext 0, 0, \"A\"\ngtext 0, 90, \"pic.elg\"\nend 0, 2000, 1000, 0\n");
  ASSERT_NE(roll, nullptr);
  StepAt(kStart);
  StepAt(kStart + 1000);
  // After the 1000 ms scroll comes a 2000 ms wait, so the lines stay fully opaque until 2999.
  StepAt(kStart + 2999);
  EXPECT_EQ(roll->Lines()[1]->sprite.GetOpacity(), 255);
  StepAt(kStart + 3500);
  // Over the 1000 ms fade, 500 ms removes 127 of the 255 steps.
  EXPECT_EQ(roll->Lines()[1]->sprite.GetOpacity(), 255 - 127);
  StepAt(kStart + 4000);
  EXPECT_EQ(roll->Lines()[1]->sprite.GetOpacity(), 0);
  EXPECT_EQ(roll->Query({}), StaffRoll::kHolding);
  StepAt(kStart + 9000);
  EXPECT_TRUE(Alive());
  // The roll stays alive while holding, with the whole 100 px (90 + 10) scrolled off.
  EXPECT_EQ(LineY(*roll, 1), 90 - 100);
}

TEST_F(StaffRollTest, WithoutAScrollTimeTheScrollEndsAtOnce) {
  StaffRoll* roll = Make("text 0, 0, \"A\"\ngtext 0, 50, \"pic.elg\"\nend 0, 0, 0, 0\n");
  ASSERT_NE(roll, nullptr);
  StepAt(kStart);
  EXPECT_EQ(roll->State(), StaffRoll::kHolding);
  // With no scroll time, the first step jumps straight to holding with all 50 + 10 px scrolled.
  EXPECT_EQ(LineY(*roll, 1), 50 - 60);
}

TEST_F(StaffRollTest, GroupsFadeInGlideAndFadeOut) {
  // 256 px in 2048 ms; the group starts at height 0 and ends at 96, its
  // span growing by the 32 px scrolled during its fade-out.
  StaffRoll* roll = Make("init 2048\nlaygrp 0, 96, 256, 256, 7\n"
                         "grp 0, 0, \"grp.elg\", 128, 0, 200\n"
                         "gtext 0, 246, \"pic.elg\"\n");
  ASSERT_NE(roll, nullptr);
  const StaffRoll::Group& g = *roll->Groups()[0];
  // A group stays hidden until its start height is reached.
  EXPECT_FALSE(g.sprite.IsVisible());
  StepAt(kStart);
  EXPECT_EQ(g.phase, StaffRoll::kFadingIn);
  EXPECT_TRUE(g.sprite.IsVisible());
  EXPECT_EQ(g.place.span, 128);
  StepAt(kStart + 160);
  // At 1 px per 8 ms, 160 ms is 20 px of scroll. The 32 px fade-in gives 200 * 20 / 32 = 125, and
  // x follows the 20 px scrolled.
  EXPECT_EQ(g.sprite.GetOpacity(), 125);
  EXPECT_EQ(g.sprite.GetX(), 20);
  StepAt(kStart + 256);
  EXPECT_EQ(g.phase, StaffRoll::kShown);
  EXPECT_EQ(g.sprite.GetOpacity(), 200);
  StepAt(kStart + 768);
  EXPECT_EQ(g.phase, StaffRoll::kFadingOut);
  StepAt(kStart + 896);
  // At 896 ms, 112 px have scrolled. That is 16 px into the 32 px fade-out, leaving half of 200.
  EXPECT_EQ(g.sprite.GetOpacity(), 100);
  EXPECT_EQ(g.sprite.GetX(), 112);
  StepAt(kStart + 1024);
  EXPECT_EQ(g.phase, StaffRoll::kGone);
  EXPECT_FALSE(g.sprite.IsVisible());
}

TEST_F(StaffRollTest, AGroupWithoutSpanStaysAtItsStart) {
  // Two groups at the same height without fade-out: the first spans 0 px.
  StaffRoll* roll = Make("init 1000\nlaygrp 0, -1, 100, 0\n"
                         "grp 5, 6, \"grp.elg\", 50, 60\ngrp 0, 0, \"grp.elg\"\n"
                         "gtext 0, 90, \"pic.elg\"\n");
  ASSERT_NE(roll, nullptr);
  const StaffRoll::Group& g = *roll->Groups()[0];
  // Both groups start at height 0 and there is no fade-out, so the first has nothing to glide
  // across.
  EXPECT_EQ(g.place.span, 0);
  for (uint32_t t : {0u, 50u, 500u}) {
    StepAt(kStart + t);
    EXPECT_EQ(g.sprite.GetX(), 5);
    EXPECT_EQ(g.sprite.GetY(), 6);
  }
}

TEST_F(StaffRollTest, ACentredLineWiderThanTheScreenStartsLeftOfIt) {
  StaffRoll* roll = Make("init 1000\nfont , 24\ntext 0, 0, \"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\"\n");
  ASSERT_NE(roll, nullptr);
  const int32_t width = roll->Lines()[0]->surface.GetWidth();
  ASSERT_GT(width, 320);
  // Centring uses (320 - width) / 2 with no clamp, so a line wider than the layer gets a negative
  // x.
  EXPECT_EQ(roll->Lines()[0]->sprite.GetX(), (320 - width) / 2);
  EXPECT_LT(roll->Lines()[0]->sprite.GetX(), 0);
}

}  // namespace
}  // namespace orrivel
