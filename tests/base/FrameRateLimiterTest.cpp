#include "base/FrameRateLimiter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Clock.h"

namespace orrivel {
namespace {

TEST(FrameRateLimiter, RateBelowOneTurnsPacingOffButStillMeasures) {
  for (int32_t rate : {0, -5}) {
    SCOPED_TRACE(rate);
    platform::ManualClock clock(1000);
    platform::ScopedClock scoped(clock);
    FrameRateLimiter limiter(rate, true);
    EXPECT_FALSE(limiter.UsesPerformanceCounter());
    EXPECT_EQ(limiter.PeriodMs(), 0u);
    EXPECT_TRUE(limiter.IsFrameDue());  // no time has passed at all
    EXPECT_TRUE(limiter.IsFrameDue());
    for (int i = 0; i < 10; ++i) {
      clock.Advance(100);
      EXPECT_TRUE(limiter.IsFrameDue());
    }
    EXPECT_EQ(limiter.MeasuredRate(), 12u);  // frames counted until a second had passed
  }
}

TEST(FrameRateLimiter, SixtyOnTheTickRunsUpToSixtyTwoFrames) {
  platform::ManualClock clock(1000);
  platform::ScopedClock scoped(clock);
  FrameRateLimiter limiter(60, false);
  EXPECT_EQ(limiter.PeriodMs(), 16u);
  clock.Advance(15);
  EXPECT_FALSE(limiter.IsFrameDue());
  EXPECT_EQ(limiter.SleepHintMs(), 1u);
  clock.Advance(1);
  EXPECT_TRUE(limiter.IsFrameDue());

  // Ask every millisecond: a frame every 16 ms is 62 frames in the first
  // second. The measured rate closes at the frame that completes the second
  // (1008 ms, the 63rd frame) and counts that frame too.
  limiter.SetRate(60, false);
  int frames = 0;
  for (int ms = 0; ms < 1000; ++ms) {
    clock.Advance(1);
    if (limiter.IsFrameDue()) ++frames;
  }
  EXPECT_EQ(frames, 62);
  EXPECT_EQ(limiter.MeasuredRate(), 0u);
  clock.Advance(8);
  EXPECT_TRUE(limiter.IsFrameDue());
  EXPECT_EQ(limiter.MeasuredRate(), 63u);
}

TEST(FrameRateLimiter, LateFrameCountsMissedPeriodsOnBothClocks) {
  struct Case {
    bool counter;
    uint64_t lateCounts;  // 3.5 periods on the 1 MHz counter
    uint32_t lateMs;      // 3.5 periods of 16 ms
  };
  for (const Case& c : {Case{false, 0, 56}, Case{true, 58331, 0}}) {
    SCOPED_TRACE(c.counter);
    platform::ManualClock clock(1000);
    platform::ScopedClock scoped(clock);
    FrameRateLimiter limiter(60, c.counter);
    ASSERT_EQ(limiter.UsesPerformanceCounter(), c.counter);
    clock.SetTick(1000 + c.lateMs);
    clock.AdvanceCounter(c.lateCounts);
    limiter.SetCountMissedPeriods(false);
    EXPECT_TRUE(limiter.IsFrameDue());
    EXPECT_EQ(limiter.MissedPeriods(), 0);

    limiter.SetRate(60, c.counter);
    limiter.SetCountMissedPeriods(true);
    clock.SetTick(clock.TickMs() + c.lateMs);
    clock.AdvanceCounter(c.lateCounts);
    EXPECT_TRUE(limiter.IsFrameDue());
    EXPECT_EQ(limiter.MissedPeriods(), 2);
    EXPECT_EQ(limiter.SleepHintMs(), 8u);
    // The next frame on time misses nothing and keeps the earlier hint.
    clock.SetTick(clock.TickMs() + (c.lateMs ? 16 : 0));
    clock.AdvanceCounter(c.lateCounts ? 16666 : 0);
    EXPECT_TRUE(limiter.IsFrameDue());
    EXPECT_EQ(limiter.MissedPeriods(), 0);
    EXPECT_EQ(limiter.SleepHintMs(), 8u);
  }
}

TEST(FrameRateLimiter, PerformanceCounterPath) {
  platform::ManualClock clock(1000);
  platform::ScopedClock scoped(clock);
  FrameRateLimiter limiter(60, true);
  ASSERT_TRUE(limiter.UsesPerformanceCounter());
  EXPECT_EQ(limiter.PeriodCounts(), 16666u);
  clock.AdvanceCounter(5000);
  EXPECT_FALSE(limiter.IsFrameDue());
  EXPECT_EQ(limiter.SleepHintMs(), 11u);  // 11666 counts of 16666 left: 11 whole ms
  clock.AdvanceCounter(5000);
  EXPECT_FALSE(limiter.IsFrameDue());
  EXPECT_EQ(limiter.SleepHintMs(), 6u);  // past half a period, 6.666 ms left
  EXPECT_EQ(limiter.MicrosecondsLeft(), 6666u);
  clock.AdvanceCounter(6000);
  EXPECT_FALSE(limiter.IsFrameDue());
  // Less than a millisecond left: no whole one to sleep, the rest exact.
  EXPECT_EQ(limiter.SleepHintMs(), 0u);
  EXPECT_EQ(limiter.MicrosecondsLeft(), 666u);
  clock.AdvanceCounter(666);
  EXPECT_TRUE(limiter.IsFrameDue());
  EXPECT_EQ(limiter.MicrosecondsLeft(), 0u);

  // One frame every period: after a second of counts the rate is measured.
  limiter.SetRate(60, true);
  for (int i = 0; i < 60; ++i) {
    clock.AdvanceCounter(16666);
    EXPECT_TRUE(limiter.IsFrameDue());
  }
  EXPECT_EQ(limiter.MeasuredRate(), 0u);  // 60 × 16666 is just short of a second
  clock.AdvanceCounter(16666);
  EXPECT_TRUE(limiter.IsFrameDue());
  EXPECT_EQ(limiter.MeasuredRate(), 61u);
}

TEST(FrameRateLimiter, FallsBackToTheTickWhenTheCounterCannotPace) {
  struct Case {
    uint64_t frequency;
    int32_t rate;
  };
  for (const Case& c : {Case{0, 60}, Case{30, 60}}) {
    SCOPED_TRACE(c.frequency);
    platform::ManualClock clock(1000);
    clock.SetCounterFrequency(c.frequency);
    platform::ScopedClock scoped(clock);
    FrameRateLimiter limiter(c.rate, true);
    EXPECT_FALSE(limiter.UsesPerformanceCounter());
    clock.Advance(15);
    EXPECT_FALSE(limiter.IsFrameDue());
    clock.Advance(1);
    EXPECT_TRUE(limiter.IsFrameDue());
  }
  // The frequency is read once: a later SetRate keeps the first reading.
  platform::ManualClock clock(1000);
  platform::ScopedClock scoped(clock);
  FrameRateLimiter limiter(60, true);
  clock.SetCounterFrequency(0);
  limiter.SetRate(30, true);
  EXPECT_TRUE(limiter.UsesPerformanceCounter());
  EXPECT_EQ(limiter.PeriodCounts(), 33333u);
}

// One pass of the limiter after a frame: how long since the last frame
// (milliseconds on the tick, counts of the 1 MHz counter), and what the
// limiter says. A frame is due a whole period after the last one (16 ms at
// 60 on the tick, 1000 / rate truncated); a late one counts the whole
// periods it missed beyond the one expected and leaves half a period to
// sleep; a pass too early sleeps the whole milliseconds left of the period.
TEST(FrameRateLimiter, EachPassAfterAFrameAsTheRuleGivesIt) {
  struct Case {
    bool counter;
    int32_t rate;
    uint64_t elapsed;  // ms on the tick, counts on the counter
    bool due;
    int32_t missed;   // counted missed periods
    uint32_t hintMs;  // the sleep hint after the pass
  };
  const Case cases[] = {
      // Rate 60 on the tick: period 16 ms.
      {false, 60, 0, false, 0, 16},
      {false, 60, 15, false, 0, 1},
      {false, 60, 16, true, 0, 16},  // on time: the hint of the pass before stays
      {false, 60, 17, true, 0, 16},
      {false, 60, 31, true, 0, 16},
      {false, 60, 32, true, 1, 8},
      {false, 60, 33, true, 1, 8},
      {false, 60, 56, true, 2, 8},  // 3.5 periods
      {false, 60, 1000, true, 61, 8},
      // Other rates on the tick: 1000 / rate truncated.
      {false, 30, 32, false, 0, 1},   // period 33 ms
      {false, 30, 66, true, 1, 16},
      {false, 7, 141, false, 0, 1},   // period 142 ms
      {false, 7, 284, true, 1, 71},
      {false, 1000, 0, false, 0, 1},  // period 1 ms
      {false, 1000, 3, true, 2, 0},
      {false, 1001, 0, true, 0, 0},   // period 0: every pass is a frame
      // Rate 60 on the counter: period 16666 counts, 16 ms.
      {true, 60, 0, false, 0, 16},
      {true, 60, 5000, false, 0, 11},  // 11.666 ms left
      {true, 60, 10000, false, 0, 6},  // past half the period: still the time left
      {true, 60, 16000, false, 0, 0},  // less than a millisecond left
      {true, 60, 16666, true, 0, 16},
      {true, 60, 33331, true, 0, 16},
      {true, 60, 33332, true, 1, 8},
      {true, 60, 58331, true, 2, 8},  // 3.5 periods
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.counter ? "counter" : "tick") << ", rate " << c.rate << ", elapsed "
                                    << c.elapsed);
    platform::ManualClock clock(1000);
    platform::ScopedClock scoped(clock);
    FrameRateLimiter limiter(c.rate, c.counter);
    ASSERT_EQ(limiter.UsesPerformanceCounter(), c.counter);
    limiter.SetCountMissedPeriods(true);
    // A pass right after the start sets the hint a due frame may keep.
    if (c.elapsed != 0 && limiter.PeriodMs() != 0) ASSERT_FALSE(limiter.IsFrameDue());
    if (c.counter) clock.AdvanceCounter(c.elapsed);
    else clock.Advance(uint32_t(c.elapsed));
    EXPECT_EQ(limiter.IsFrameDue(), c.due);
    EXPECT_EQ(limiter.MissedPeriods(), c.missed);
    EXPECT_EQ(limiter.SleepHintMs(), c.hintMs);
  }
}

// Asked every tenth of a millisecond for three seconds, the limiter runs
// a frame every whole period, and the measured rate is the frames of the
// last span of frames that made up a second: at 60 on the tick 63 (16 ms
// apart, the 63rd completing the second), on the counter 60 (16.7 ms
// apart as the passes meet the period).
TEST(FrameRateLimiter, TheMeasuredRateCountsTheFramesOfEachSecond) {
  struct Case {
    bool counter;
    int32_t rate;
    uint32_t frames;    // in three seconds
    uint32_t measured;  // after them
    uint64_t gapTenths;
  };
  const Case cases[] = {
      {false, 60, 187, 63, 160},  // 3000 / 16
      {false, 30, 90, 31, 330},   // 3000 / 33
      {false, 50, 150, 50, 200},
      {true, 60, 179, 60, 167},  // 16666 counts, met by the pass at 16700
      {true, 30, 89, 30, 334},   // 33333 counts, met at 33400
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.counter ? "counter" : "tick") << ", rate " << c.rate);
    platform::ManualClock clock(1000);
    platform::ScopedClock scoped(clock);
    FrameRateLimiter limiter(c.rate, c.counter);
    std::vector<uint64_t> dueAt;  // in tenths of a millisecond
    for (uint64_t tenth = 1; tenth <= 30000; ++tenth) {
      clock.AdvanceCounter(100);  // the counter runs at 1 MHz
      if (tenth % 10 == 0) clock.SetTick(clock.TickMs() + 1);
      if (limiter.IsFrameDue()) dueAt.push_back(tenth);
    }
    EXPECT_EQ(dueAt.size(), c.frames);
    for (size_t i = 1; i < dueAt.size(); ++i) ASSERT_EQ(dueAt[i] - dueAt[i - 1], c.gapTenths) << i;
    EXPECT_EQ(limiter.MeasuredRate(), c.measured);
  }
}

}  // namespace
}  // namespace orrivel
