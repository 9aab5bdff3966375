/*
 * Decides on each call whether a frame period has passed since the last due frame, on the
 * high-resolution counter or the millisecond tick as SetRate chose. A due frame moves the
 * reference to the moment it was found due, so the next period counts from the owner's call. Both
 * paths add each due frame's elapsed time to a running total. Once a second has gathered, they
 * publish the frame count as the measured rate and restart the count.
 */
#include "base/FrameRateLimiter.h"

#include <cstdint>

#include "base/TickSource.h"
#include "platform/Clock.h"

namespace orrivel {

FrameRateLimiter::FrameRateLimiter(int32_t rate, bool usePerformanceCounter) {
  // Cleared before SetRate, so the frequency is read on the first rate that asks for the counter.
  counterFrequency_ = 0;
  SetRate(rate, usePerformanceCounter);
  countMissedPeriods_ = false;
}

void FrameRateLimiter::SetRate(int32_t rate, bool usePerformanceCounter) {
  if (rate < 1) {
    usePerformanceCounter_ = false;
    // With a zero period the tick path finds every call due and counts no missed periods.
    periodMs_ = 0;
    framesThisSecond_ = 0;
    measuredRate_ = 0;
    msThisSecond_ = 0;
    lastFrameTick_ = CurrentTickMs();
    rate_ = rate;
    return;
  }
  if (usePerformanceCounter && counterFrequency_ == 0) counterFrequency_ = platform::Clock().CounterFrequency();
  // At rate 60: 1000/60 = 16 ms. With a 10 MHz counter: 10000000/60 = 166666 counts.
  periodMs_ = 1000u / uint32_t(rate);
  periodCounts_ = counterFrequency_ / uint64_t(rate);
  // periodCounts_ is 0 when the frequency is below the rate, which falls back to the tick.
  if (usePerformanceCounter && counterFrequency_ != 0 && periodCounts_ != 0) {
    usePerformanceCounter_ = true;
    lastFrameCounter_ = platform::Clock().Counter();
    countsThisSecond_ = 0;
    halfPeriodCounts_ = periodCounts_ >> 1;
  } else {
    usePerformanceCounter_ = false;
    lastFrameTick_ = CurrentTickMs();
    msThisSecond_ = 0;
  }
  framesThisSecond_ = 0;
  measuredRate_ = 0;
  rate_ = rate;
}

bool FrameRateLimiter::IsFrameDue() {
  missedPeriods_ = 0;
  microsecondsLeft_ = 0;
  return usePerformanceCounter_ ? IsFrameDueOnCounter() : IsFrameDueOnTick();
}

bool FrameRateLimiter::IsFrameDueOnCounter() {
  bool due = false;
  const uint64_t counter = platform::Clock().Counter();
  const uint64_t elapsed = counter - lastFrameCounter_;
  if (elapsed >= periodCounts_) {
    due = true;
    if (countMissedPeriods_) {
      // An elapsed time of 2.5 periods gives 2 - 1 = 1 missed period. Otherwise the hint keeps its
      // earlier value on a due frame.
      missedPeriods_ = int32_t(elapsed / periodCounts_ - 1);
      if (missedPeriods_ != 0) sleepHintMs_ = periodMs_ >> 1;
    }
    lastFrameCounter_ = counter;
    ++framesThisSecond_;
    countsThisSecond_ += elapsed;
  } else {
    // The whole milliseconds left of the period, as on the tick. (The part
    // already gone, which is 0 for the second half of every period, would
    // have the owner spin through that half.)
    sleepHintMs_ = uint32_t((periodCounts_ - elapsed) * 1000 / counterFrequency_);
    // Taken from the counts: 166666 counts left at 10 MHz gives 16 ms and 16666 microseconds.
    microsecondsLeft_ = uint32_t((periodCounts_ - elapsed) * 1000000 / counterFrequency_);
  }
  // The total grows only on due frames, so the rate is published on the first due frame at or past
  // one second.
  if (countsThisSecond_ >= counterFrequency_) {
    measuredRate_ = framesThisSecond_;
    framesThisSecond_ = 0;
    countsThisSecond_ = 0;
  }
  return due;
}

bool FrameRateLimiter::IsFrameDueOnTick() {
  bool due = false;
  const uint32_t now = CurrentTickMs();
  // Unsigned subtraction stays correct across a tick wraparound.
  const uint32_t elapsed = now - lastFrameTick_;
  if (elapsed >= periodMs_) {
    due = true;
    if (countMissedPeriods_ && periodMs_ != 0) {
      missedPeriods_ = int32_t(elapsed / periodMs_ - 1);
      if (missedPeriods_ != 0) sleepHintMs_ = periodMs_ >> 1;
    }
    ++framesThisSecond_;
    msThisSecond_ += elapsed;
    lastFrameTick_ = now;
  } else {
    // Here elapsed is below periodMs_, so the hint is between 1 and periodMs_ ms.
    sleepHintMs_ = periodMs_ - elapsed;
    microsecondsLeft_ = sleepHintMs_ * 1000;
  }
  if (msThisSecond_ >= 1000) {
    measuredRate_ = framesThisSecond_;
    framesThisSecond_ = 0;
    msThisSecond_ = 0;
  }
  return due;
}

}  // namespace orrivel
