#pragma once
// Animates a horizontal strip of equal frames in place on a surface (the
// click-wait cursor and other small loops). A cycle plays the strip forward
// and back over a set duration, repeats a set number of times or forever,
// and waits a delay plus an optional random extra between cycles. Without a
// cycle duration it shows a random frame at every frame interval instead.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/TimedTask.h"
#include "base/WeakLink.h"
#include "base/WrappingInt32.h"
#include "platform/Rect.h"
#include "raster/Surface.h"

namespace orrivel {

class SpriteListOwner;
class TimerList;

// The pictures are linked, not owned: a script may delete the target or a
// borrowed strip while the animation runs, and from then on it draws
// nothing.
struct FrameStripState {
  WeakLink<Surface> target;
  // A borrowed strip; when none was given, ownFrames.
  WeakLink<Surface> frames;
  bool borrowsFrames = false;
  Surface ownFrames;
  int32_t x = 0;
  int32_t y = 0;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t frameCount = 0;
  uint32_t intervalMs = 0;
  // 0 plain; 1 blended by the cells' own alpha at full opacity. Non-zero
  // restores the saved background before each frame.
  uint8_t drawKind = 0;
  // 1 draws nothing at rest; 0 or below rests on frame -value.
  int32_t restingValue = 0;
  std::unique_ptr<Surface> savedBackground;
  // The target's coverage under a frame drawn by its alpha, kept between
  // frames (grows only when the frame height is changed afterwards).
  std::vector<uint8_t> alphaBefore;
  // Told of each drawn rectangle, in order, when the task drawing has no
  // single listener of its own.
  std::vector<SpriteListOwner*> listeners;

  // Null once a borrowed strip went.
  Surface* Frames() { return borrowsFrames ? frames.Get() : &ownFrames; }
  // Borrows the strip (null: the state's own).
  void BorrowFrames(Surface* strip) {
    frames = strip;
    borrowsFrames = strip != nullptr;
  }
  // The area under the animation. The origin is any pair of script cells:
  // the far edges wrap in 32 bits as the cells do, and an area that wraps
  // is empty (drawn nowhere) rather than an overflow.
  Rect Area() const { return Rect{x, y, WrappingPlus(x, frameWidth), WrappingPlus(y, frameHeight)}; }
  // Draws cell index on the target (or onto, when given) and reports the
  // rectangle to the single listener, else to the state's listeners. False,
  // drawing nothing, for a cell outside the strip.
  bool DrawFrame(int32_t index, SpriteListOwner* single, Surface* onto = nullptr);
  // The resting frame; nothing when the value selects no cell of the strip.
  void DrawResting(SpriteListOwner* single, Surface* onto = nullptr);
  // Copies the area under the animation from the source into the saved
  // background.
  void SaveBackgroundFrom(Surface* source);
};

struct FrameStepperSetup {
  Surface* target = nullptr;
  Surface* frames = nullptr;  // null: the state's own surface, filled by the caller
  int32_t x = 0;
  int32_t y = 0;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t frameCount = 0;
  uint32_t intervalMs = 0;
  uint8_t drawKind = 0;
  int32_t restingValue = 0;
  bool keepBackground = false;
  uint32_t cycleMs = 0;
  uint32_t repeat = 0;  // 0 forever
  uint32_t delayMs = 0;
  uint32_t randomExtraMs = 0;
};

class FrameStepper : public TimedTask {
 public:
  static constexpr int32_t kTypeId = 13001;
  static constexpr int32_t kSetupOk = 0;
  // A frame interval or frame count of 0, a frame narrower than a pixel, or
  // a strip too short for the frame count.
  static constexpr int32_t kSetupBadStrip = 1;
  static constexpr int32_t kSetupNoMemory = 2;

  FrameStepper() = default;
  ~FrameStepper() override = default;

  int32_t Setup(const FrameStepperSetup& setup, uint32_t now);

  int32_t GetTypeId() const override { return kTypeId; }
  int32_t Step(uint32_t now) override;
  // Stopped by its list before its end: the animation comes to rest as
  // at the end of its last cycle, not on the frame it happened to show.
  void Stop() override { Finish(); }
  // Draws the resting picture.
  void Finish();

  // 1 without state.
  int32_t SetOrigin(int32_t x, int32_t y, bool restore);
  int32_t SaveBackground(Surface* source);
  // Puts the pixels saved from under the animation back on the target at
  // the current position: 1 without state, -1 with nothing saved or no
  // target, 0 once put back.
  int32_t RestoreBackground();

  // The pause pair driven through the pause bytes: takes effect at the next
  // step and continues the cycle where it stopped.
  void RequestPause() {
    if (pauseState_ == 0) pauseState_ = 1;
  }
  void RequestResume() {
    if (pauseState_ != 0) resumeRequest_ = 1;
  }
  void Restart() { restart_ = 1; }
  // The nested pause pair: the last resume moves the task's due time by
  // the paused span (the cycle's time base stays) and makes the next frame
  // draw again.
  void PauseNested(uint32_t now);
  void ResumeNested(uint32_t now);

  // A surface the stepper draws its frames on in place of the state's
  // target (null: the target). Only linked: once it goes, the stepper draws
  // on the target again. The message window's click-wait cursor, the script
  // window's wait cursor and the steppers native 535 starts all draw on
  // their target: nothing in the program sets one.
  void SetOverrideTarget(Surface* target) { overrideTarget_ = target; }
  Surface* GetOverrideTarget() const { return overrideTarget_.Get(); }
  void SetListener(SpriteListOwner* listener) { listener_ = listener; }

  FrameStripState* State() { return state_.get(); }
  // The state for a task that draws through it too (the voice-synchronised
  // frame task): it stays with that task when the stepper goes first.
  std::shared_ptr<FrameStripState> SharedState() const { return state_; }
  int32_t CurrentFrame() const { return currentFrame_; }

 private:
  void ShowFrame(int32_t index);
  void ShowFrameAt(uint32_t elapsed);
  void ShowRandomFrame();
  int32_t FrameForTime(uint32_t t) const;

  std::shared_ptr<FrameStripState> state_;
  WeakLink<Surface> overrideTarget_;
  SpriteListOwner* listener_ = nullptr;
  uint32_t repeat_ = 0;
  uint32_t delayMs_ = 0;
  uint32_t randomExtraMs_ = 0;
  uint32_t wait_ = 0;
  uint32_t cycleMs_ = 0;
  int32_t currentFrame_ = -1;
  uint8_t restart_ = 0;
  uint8_t pauseState_ = 0;  // 0 running, 1 pause requested, 2 paused
  uint8_t resumeRequest_ = 0;
  uint32_t timeBase_ = 0;
  int32_t nestedPauses_ = 0;
  uint32_t nestedPauseTime_ = 0;
};

}  // namespace orrivel
