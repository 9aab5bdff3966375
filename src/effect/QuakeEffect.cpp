/*
 * Shakes a layer host's pages as a timed task. SetupV reads the cells, takes each page's current
 * background offset as its base, makes work copies in copy mode and lists the effect. Each Step
 * works out a shake, either a sine swing or a random jolt, and Apply sets every shaking page to
 * its base plus the negated shake. Finish, reached from Step at the end or from Stop, releases the
 * copies and puts the base offsets back.
 */
#include "effect/QuakeEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/MathTables.h"
#include "base/SubtractiveRandom.h"
#include "base/TimerList.h"
#include "base/WrappingInt32.h"
#include "effect/BuiltinEffects.h"
#include "effect/OverlayTarget.h"
#include "raster/Rect.h"
#include "raster/Surface.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {
namespace {

int32_t Trunc(double value) { return static_cast<int32_t>(std::trunc(value)); }

// The generator's next value scaled by 1e-9, which RandomShake uses as a fraction of each
// amplitude.
double Fraction(SubtractiveRandom& random) { return double(random.Next()) * 1e-9; }

// sin(phase) in 16.16 from the published tables; the tables the game
// publishes and this fallback are built the same way.
int32_t SineOf(int32_t phase) {
  // Built on first use and consulted only while no tables are published.
  static const MathTables fallback;
  const MathTables* tables = GetMathTables();
  return (tables != nullptr ? tables : &fallback)->Sin(phase);
}

Surface* BackgroundPicture(const SpriteCanvas& canvas, int32_t* x, int32_t* y) {
  Surface* picture = nullptr;
  canvas.GetBackground(&picture, x, y, nullptr, nullptr, nullptr);
  return picture;
}

}  // namespace

// The timer list stops a quake (which restores the pages) before deleting
// it, except when the list itself goes at exit, when the pages may already
// be gone.
QuakeEffect::~QuakeEffect() = default;

int32_t QuakeEffect::SetupV(TimerList* timerList, const ObjectArgument& target, const ObjectArguments& cells) {
  if (OverlayEffectRandom() == nullptr) return kNotStarted;
  const OverlayPages pages = FindOverlayPages(target.Object<LayerHost>());
  if (timerList == nullptr || pages.host == nullptr || cells.count == 0 || pages.first == nullptr ||
      pages.second == nullptr)
    return kBadArguments;
  copyMode_ = cells.Cell(5) != 0;
  pages_[0] = Page{pages.first, cells.Cell(6) != 0, 0, 0};
  pages_[1] = Page{pages.second, cells.Cell(7) != 0, 0, 0};
  Watch(pages.first);
  Watch(pages.second);
  // The offsets the backgrounds have now become each page's base; every shake is added to them and
  // Finish sets them back.
  for (Page& page : pages_) BackgroundPicture(*page.canvas, &page.baseX, &page.baseY);
  if (copyMode_) {
    for (Page& page : pages_) {
      // Only shaking pages get a work copy, and a nonzero answer from CreateBackgroundCopy counts
      // as failure.
      if (!page.shakes || page.canvas->CreateBackgroundCopy(1) == 0) continue;
      // A page left showing an empty copy would lose its background.
      ReleaseWorkCopies();
      return kNoWorkCopy;
    }
  }
  duration_ = uint32_t(cells.Cell(3));
  // An endless period maps to phases 0 to 511, so the shift by 8 gives each unit of a timed swing
  // 256 phases: a cell of 3 runs the phase from 0 to 768 over the duration.
  const int32_t swing = cells.Cell(0);
  // An endless quake's period is the cell's magnitude: -2^31 gives 2^31 ms,
  // which the update reads as unsigned.
  swing_ = duration_ != 0 ? int32_t(uint32_t(swing) << 8) : int32_t(Magnitude(swing));
  amplitudeX_ = double(cells.Cell(1));
  amplitudeY_ = double(cells.Cell(2));
  endScale_ = cells.Decimal(4, 0.0, kScaleDecimals);
  firstUpdate_ = true;
  stop_ = StopState::Running;
  restored_ = false;
  if (timerList->Add(this, 0, 0, 0) != 0) {
    ReleaseWorkCopies();
    return kNotStarted;
  }
  if (cells.Cell(8) != 0) EnterLowPriority();
  return 0;
}

int32_t QuakeEffect::ControlV(const ObjectArguments& cells) {
  if (cells.Cell(0) == 0 && stop_ == StopState::Running) stop_ = StopState::Requested;
  return 0;
}

int32_t QuakeEffect::Step(uint32_t now) {
  // Time counts from the first step, not from set-up.
  if (firstUpdate_) {
    firstUpdate_ = false;
    startTick_ = now;
    alternate_ = false;
  }
  uint32_t elapsed = now - startTick_;
  double scale = 1.0;
  int32_t phase = 0;
  if (duration_ != 0) {
    if (elapsed >= duration_) {
      Finish();
      return -1;
    }
    const double t = double(elapsed) / double(duration_);
    // The scale falls linearly from 1 to endScale_: with an end scale of 0.5, half way through it
    // is 0.75.
    scale = 1.0 - (1.0 - endScale_) * t;
    if (swing_ != 0) phase = Trunc(double(swing_) * t);
  } else {
    // A jolting endless quake has no period to wait for, so a request becomes Stopping at once and
    // the quake ends in this step.
    if (swing_ == 0 && stop_ == StopState::Requested) stop_ = StopState::Stopping;
    if (swing_ != 0) {
      // Past the period's end the start moves to now and elapsed is held at the period, giving
      // phase 511, unless a pending request stops the quake here. Half way through a 1000 ms
      // period the phase is 255.
      if (elapsed >= uint32_t(swing_)) {
        startTick_ = now;
        elapsed = uint32_t(swing_);
        if (stop_ == StopState::Requested) stop_ = StopState::Stopping;
      }
      phase = Trunc(double(elapsed) / double(uint32_t(swing_)) * 511.0);
    }
    if (stop_ == StopState::Stopping) {
      Finish();
      return -1;
    }
  }
  int32_t dx = 0, dy = 0;
  if (swing_ != 0) {
    SwingShake(phase, scale, &dx, &dy);
  } else {
    SubtractiveRandom* random = OverlayEffectRandom();
    if (random != nullptr) RandomShake(*random, scale, &dx, &dy);
  }
  Apply(-dx, -dy);
  return 0;
}

void QuakeEffect::SwingShake(int32_t phase, double scale, int32_t* dx, int32_t* dy) const {
  // The sine is 16.16 fixed point, so amplitude times sine shifted right by 16 is the shift before
  // scaling: amplitude 10 at a sine of 32768 gives 5.
  const int64_t c = SineOf(phase);
  *dx = Trunc(double((int64_t{Trunc(amplitudeX_)} * c) >> 16) * scale);
  *dy = Trunc(double((int64_t{Trunc(amplitudeY_)} * c) >> 16) * scale);
}

void QuakeEffect::RandomShake(SubtractiveRandom& random, double scale, int32_t* dx, int32_t* dy) {
  const double r1 = Fraction(random);
  const double r2 = Fraction(random);
  const double ax = amplitudeX_, ay = amplitudeY_;
  // The smaller axis jitters about zero; the larger one jumps to one side
  // and to the other on alternate jolts.
  const int32_t jitterX = Trunc((r1 * ax - 0.5 * ax) * scale);
  const int32_t jitterY = Trunc((r2 * ay - 0.5 * ay) * scale);
  // With amplitudes 10 and 4, x is the larger axis: r1 = 0.3 at scale 1 gives dx = -3 when
  // alternate_ is false and 3 when it is true, while dy is r2 * 4 - 2 cut toward zero.
  if (ax == ay) {
    *dx = jitterX;
    *dy = jitterY;
  } else if (ax < ay) {
    *dx = jitterX;
    *dy = alternate_ ? Trunc(r2 * ay * scale) : Trunc(-r2 * ay * scale);
  } else {
    *dx = alternate_ ? Trunc(r1 * ax * scale) : Trunc(-r1 * ax * scale);
    *dy = jitterY;
  }
  alternate_ = !alternate_;
}

void QuakeEffect::Apply(int32_t x, int32_t y) {
  offsetX_ = x;
  offsetY_ = y;
  for (Page& page : pages_)
    if (page.shakes && page.canvas != nullptr) ApplyToPage(page, x, y);
}

void QuakeEffect::ApplyToPage(Page& page, int32_t x, int32_t y) {
  int32_t currentX = 0, currentY = 0;
  Surface* picture = BackgroundPicture(*page.canvas, &currentX, &currentY);
  if (picture == nullptr) return;
  // Added to the base, not to the current offset, so shakes never add up across steps.
  const int32_t newX = page.baseX + x, newY = page.baseY + y;
  if (!copyMode_) {
    page.canvas->SetBackgroundOffsets(newX, newY);
    return;
  }
  if (Surface* copy = page.canvas->BackCopy())
    DrawShiftedPicture(*copy, *picture, newX, newY, page.canvas->GetBackgroundValue());
  page.canvas->MarkAllChanged();
}

void DrawShiftedPicture(Surface& copy, Surface& picture, int32_t x, int32_t y, uint32_t fill) {
  if (copy.GetBits() == nullptr) return;
  const int64_t width = copy.GetWidth(), height = copy.GetHeight();
  // A negative shift skips -x columns and -y rows of the picture; a positive one starts that far
  // into the copy. Sums are taken in 64 bits and clamped to the copy: with both 100 wide and x =
  // -10, columns from 10 land at 0 and the band from 90 to 100 is filled.
  const Rect source{std::max(0, -x), std::max(0, -y), picture.GetWidth(), picture.GetHeight()};
  const int64_t left = std::clamp<int64_t>(x, 0, width), top = std::clamp<int64_t>(y, 0, height);
  const int64_t right = std::clamp<int64_t>(int64_t{x} + picture.GetWidth(), left, width);
  const int64_t bottom = std::clamp<int64_t>(int64_t{y} + picture.GetHeight(), top, height);
  if (left < right && top < bottom && source.left < source.right && source.top < source.bottom)
    copy.Copy(&picture, int32_t(left), int32_t(top), &source, false);
  // Strips above and below the drawn area across the full width, then the parts left and right of
  // it between them; empty bands are skipped.
  const Rect bands[] = {
      {0, 0, int32_t(width), int32_t(top)},
      {0, int32_t(bottom), int32_t(width), int32_t(height)},
      {0, int32_t(top), int32_t(left), int32_t(bottom)},
      {int32_t(right), int32_t(top), int32_t(width), int32_t(bottom)},
  };
  for (const Rect& band : bands)
    if (band.left < band.right && band.top < band.bottom) copy.FillRect(fill, &band);
}

void QuakeEffect::ReleaseWorkCopies() {
  for (Page& page : pages_) {
    if (!page.shakes || page.canvas == nullptr || page.canvas->BackCopy() == nullptr) continue;
    page.canvas->ReleaseBackCopy();
    page.canvas->MarkAllChanged();
  }
}

void QuakeEffect::Finish() {
  // Step and Stop both reach here; only the first call acts.
  if (restored_) return;
  restored_ = true;
  if (copyMode_) {
    ReleaseWorkCopies();
    copyMode_ = false;
  }
  for (Page& page : pages_) {
    if (!page.shakes || page.canvas == nullptr) continue;
    int32_t x = 0, y = 0;
    if (BackgroundPicture(*page.canvas, &x, &y) == nullptr) continue;
    page.canvas->SetBackgroundOffsets(page.baseX, page.baseY);
  }
  offsetX_ = offsetY_ = 0;
}

LayerAction::Loss QuakeEffect::LosingCanvas(const SpriteCanvas& canvas) const {
  for (const Page& page : pages_)
    if (page.canvas == &canvas) return Loss::Part;
  return Loss::None;
}

void QuakeEffect::LetGoCanvas(const SpriteCanvas& canvas) {
  // A cleared page has shakes false and a null canvas, so Apply, Finish and ReleaseWorkCopies pass
  // over it.
  for (Page& page : pages_)
    if (page.canvas == &canvas) page = Page{};
}

}  // namespace orrivel
