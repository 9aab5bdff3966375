/*
 * Runs a wave effect over a canvas's 32-bit background. ClaimCanvas checks the canvas and claims a
 * work copy. StoreCommonCells reads the shared cells and, without fill, seeds the work copy from
 * the background. Start resets the run and lists the action on the timer list. They must run in
 * that order, since the later two use the canvas and copy that ClaimCanvas claims. Each Step turns
 * elapsed time into a level through fade-in, running, stop-requested and fading-out states, and
 * draws again only when the phase or the level has changed.
 */
#include "effect/BackgroundWaveAction.h"

#include <typeinfo>

#include "base/MathTables.h"
#include "base/TimerList.h"
#include "raster/Surface.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {

int32_t BackgroundWaveAction::ClaimCanvas(TimerList* timerList, const ObjectArgument& target) {
  if (GetMathTables() == nullptr) return kNoTables;
  canvas_ = CanvasOfTarget(target);
  Watch(canvas_);
  if (timerList == nullptr || canvas_ == nullptr) return kNoTarget;
  Surface* picture = BackgroundPicture(*canvas_);
  Surface* screen = canvas_->GetTarget();
  // The rows are moved as 32-bit pixels.
  if (picture == nullptr || picture->GetBitsPerPixel() != 32 ||
      (screen != nullptr && screen->GetBitsPerPixel() != 32))
    return kNoTarget;
  switch (ClaimWorkCopy()) {
    case Claim::Held: return kWorkCopyHeld;
    case Claim::Failed: return kNoWorkCopy;
    case Claim::Made: break;
  }
  const Surface* copy = canvas_->BackCopy();
  // The work copy must fit inside the background picture; a larger one is given back before
  // refusing, so no claim stays held.
  if (copy->GetWidth() > picture->GetWidth() || copy->GetHeight() > picture->GetHeight()) {
    ReleaseWorkCopy();
    return kWorkCopyTooLarge;
  }
  return 0;
}

void BackgroundWaveAction::StoreCommonCells(const ObjectArguments& cells) {
  period_ = uint32_t(cells.Cell(2));
  // A zero period is raised to 1, so the stored period is never zero.
  if (period_ == 0) period_ = 1;
  duration_ = uint32_t(cells.Cell(3));
  fadeIn_ = uint32_t(cells.Cell(4));
  fadeOut_ = uint32_t(cells.Cell(5));
  fill_ = cells.Cell(6) != 0;
  // Without fill, the work copy starts as the background picture placed at the background's own
  // offset.
  if (!fill_) {
    int32_t x = 0, y = 0;
    Surface* picture = nullptr;
    canvas_->GetBackground(&picture, &x, &y, nullptr, nullptr, nullptr);
    Surface* copy = canvas_->BackCopy();
    canvas_->CopyPictureAsBackground(copy, Rect{0, 0, copy->GetWidth(), copy->GetHeight()}, picture, x, y);
  }
}

int32_t BackgroundWaveAction::Start(TimerList* timerList, int32_t refusedCode, bool lowPriority) {
  started_ = false;
  startTick_ = 0;
  fadeOutStart_ = 0;
  state_ = kFadeIn;
  level_ = fadeFrom_ = 0;
  lastPhase_ = -1;
  lastLevel_ = 0;
  // A refused timer entry gives the work copy back and answers with the caller's own code.
  if (timerList->Add(this, 0, 0, 0) != 0) {
    ReleaseWorkCopy();
    return refusedCode;
  }
  if (lowPriority) EnterLowPriority();
  return 0;
}

int32_t BackgroundWaveAction::ControlV(const ObjectArguments&) {
  // Only a wave that is fading in or running can be stopped; a second stop answers 1.
  if (state_ != kFadeIn && state_ != kRunning) return 1;
  // A stop during the fade-in fades out from the level reached.
  fadeFrom_ = state_ == kFadeIn ? level_ : MaximumLevel();
  state_ = kStopRequested;
  return 0;
}

int32_t BackgroundWaveAction::QueryV(const ObjectArguments&) { return state_; }

int32_t BackgroundWaveAction::CopyState(const BackgroundWaveAction* other) {
  // Only an action of the same dynamic type, on a receiver that already holds a canvas, can take
  // the state over.
  if (other == nullptr || typeid(*other) != typeid(*this)) return 1;
  if (canvas_ == nullptr) return 2;
  if (!CopyParameters(*other)) return 1;
  period_ = other->period_;
  duration_ = other->duration_;
  fadeIn_ = other->fadeIn_;
  fadeOut_ = other->fadeOut_;
  fill_ = other->fill_;
  started_ = other->started_;
  startTick_ = other->startTick_;
  fadeOutStart_ = other->fadeOutStart_;
  state_ = other->state_;
  level_ = other->level_;
  fadeFrom_ = other->fadeFrom_;
  // Resetting the last phase to -1 makes the next Step draw even when phase and level match the
  // source's.
  lastPhase_ = -1;
  lastLevel_ = 0;
  return 0;
}

int32_t BackgroundWaveAction::LevelAt(uint32_t elapsed, bool* ended) {
  const int32_t maximum = MaximumLevel();
  // States fall through within one call: a fade-in that ends becomes running, a run past its
  // duration asks for a stop, and a stop starts the fade-out at this same elapsed time. With
  // fadeIn_ 200, elapsed 50 gives a quarter of the maximum.
  if (state_ == kFadeIn) {
    if (elapsed < fadeIn_)
      level_ = int32_t(int64_t{maximum} * elapsed / fadeIn_);
    else
      state_ = kRunning;
  }
  if (state_ == kRunning) {
    level_ = maximum;
    if (duration_ != 0 && elapsed >= fadeIn_ && elapsed - fadeIn_ >= duration_) {
      fadeFrom_ = maximum;
      state_ = kStopRequested;
    }
  }
  if (state_ == kStopRequested) {
    state_ = kFadingOut;
    fadeOutStart_ = elapsed;
  }
  if (state_ == kFadingOut) {
    const uint32_t t = elapsed - fadeOutStart_;
    // Once the fade-out has lasted fadeOut_, the run ends; a zero fadeOut_ ends it on the first
    // fading call.
    if (t >= fadeOut_) {
      *ended = true;
      return 0;
    }
    // The level falls linearly from fadeFrom_: with fadeFrom_ 80 and fadeOut_ 400, t 100 gives 80
    // − 20 = 60.
    level_ = int32_t(fadeFrom_ - int64_t{t} * fadeFrom_ / fadeOut_);
  }
  return level_;
}

int32_t BackgroundWaveAction::Step(uint32_t now) {
  if (!started_) {
    started_ = true;
    startTick_ = now;
  }
  // Unsigned subtraction keeps elapsed right across a wrap of the 32-bit tick.
  const uint32_t elapsed = now - startTick_;
  bool ended = false;
  const int32_t level = LevelAt(elapsed, &ended);
  if (ended) {
    ReleaseWorkCopy();
    return 1;
  }
  const int32_t phase = PhaseAt(elapsed);
  // Nothing is drawn while both phase and level are unchanged.
  if (phase == lastPhase_ && level == lastLevel_) return 0;
  lastPhase_ = phase;
  lastLevel_ = level;
  Draw(phase, level);
  return 0;
}

}  // namespace orrivel
