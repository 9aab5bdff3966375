#include "effect/BgRotAction.h"

#include <cmath>

#include "effect/OverlayTarget.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {
namespace {

constexpr int32_t kPivotAt = 5;  // any code past the corners and the middle: (x, y)

}  // namespace

int32_t BgRotAction::SetupV(TimerList* timerList, const ObjectArgument& target, const ObjectArguments& cells) {
  canvas_ = CanvasOfTarget(target);
  Watch(canvas_);
  const double scale = cells.Decimal(3, 1.0, kScaleDecimals);
  if (timerList == nullptr || canvas_ == nullptr || scale == 0.0 || !std::isfinite(scale)) return kBadArguments;
  if (BackgroundPicture(*canvas_) == nullptr) return kNoPicture;
  target_ = Turn{cells.Cell(0), cells.Cell(1), cells.Cell(2), scale};
  if (canvas_->BackgroundAngle() != 0 || canvas_->BackgroundScale() != 0.0) {
    start_ = Turn{canvas_->GetPivotX(), canvas_->GetPivotY(), canvas_->BackgroundAngle(),
                  canvas_->BackgroundScale(), canvas_->StretchX(), canvas_->StretchY()};
  } else {
    // Unturned, the picture is the same about any centre: the turn starts
    // about its own, which then stays in place all the way.
    start_ = Turn{target_.x, target_.y};
  }
  return Begin(timerList, uint32_t(cells.Cell(5)), cells.Decimal(4, 0.0, kCurveDecimals));
}

void BgRotAction::ApplyEased(uint32_t eased) {
  const double f = double(eased % duration_) / double(duration_);
  Apply(Turn{StepBetween(start_.x, target_.x, f), StepBetween(start_.y, target_.y, f),
             StepBetween(start_.angle, target_.angle, f), start_.scale + (target_.scale - start_.scale) * f,
             StepBetween(start_.shiftX, target_.shiftX, f), StepBetween(start_.shiftY, target_.shiftY, f)});
}

void BgRotAction::Apply(const Turn& turn) {
  if (canvas_ == nullptr) return;
  canvas_->SetBackgroundPivot(kPivotAt, turn.x, turn.y);
  canvas_->SetBackgroundRotation(turn.shiftX, turn.shiftY, turn.angle, turn.scale);
}

}  // namespace orrivel
