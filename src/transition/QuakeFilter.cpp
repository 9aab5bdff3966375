/*
 * Shakes the from-picture inside the transition area: each update computes a pixel offset, and
 * each band copies the from-picture shifted by that offset. Set-up reads the swing, the per-axis
 * amplitudes, the duration, the end scale and the fill flag, and takes the random source bound
 * through BindRandom. With a swing and the math tables, the offset follows the sine table;
 * otherwise random jolts are drawn. A non-zero duration shrinks the amplitude linearly toward the
 * end scale and stops at the end, while duration 0 repeats without end. Apply reads only the
 * offsets that Update left, so Update must run first.
 */
#include "transition/QuakeFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "base/MathTables.h"
#include "base/WrappingInt32.h"
#include "raster/LibraryImageOps.h"
#include "raster/Surface.h"
#include "transition/BandTransitions.h"

namespace orrivel {

namespace {

// Shared by every filter; set-up copies it into the instance, so a later BindRandom affects only
// set-ups made after it.
QuakeFilter::RandomSource gRandom = nullptr;

int32_t Truncate(double v) {
  return std::isfinite(v) ? int32_t(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
}

}  // namespace

void QuakeFilter::BindRandom(RandomSource draw) { gRandom = draw; }

TcpObject* QuakeFilter::Create(int32_t) { return new (std::nothrow) QuakeFilter(); }

int32_t QuakeFilter::SetupV(const ObjectArgument& first, const ObjectArguments& rest) {
  auto* target = first.Object<TransitionTarget>();
  if (target == nullptr || rest.count == 0) return kSetupMissing;
  if (target->GetDepth() != 32) return kSetupBadImage;
  if (gRandom == nullptr) return kSetupNoRandom;
  random_ = gRandom;
  // A sine swing reads the cosine table; without it the quake jolts.
  tables_ = GetMathTables();
  // Cells: 0 the swing, 1 and 2 the x and y amplitudes, 3 the duration in ticks, 4 the end scale,
  // 5 the fill flag.
  duration_ = uint32_t(rest.Cell(3));
  const int32_t swing = rest.Cell(0);
  // An endless quake's period is the cell's magnitude, read as unsigned
  // (-2^31 gives 2^31 ms).
  swing_ = duration_ != 0 ? int32_t(int64_t{swing} * 256) : int32_t(Magnitude(swing));
  if (tables_ == nullptr) swing_ = 0;
  amplitudeX_ = rest.Cell(1);
  amplitudeY_ = rest.Cell(2);
  // The amplitude scale reached at the end of a timed quake; it defaults to 0, which fades the
  // quake out completely.
  endScale_ = rest.Decimal(4, 0.0, kScaleDecimals);
  fill_ = rest.Cell(5) != 0;
  state_ = 0;
  return kSetupDone;
}

void QuakeFilter::Swing(int32_t phase, double scale) {
  // Both offsets use the same table value, so the picture moves along one line; for example,
  // amplitude 10 with a table value of 32768 gives (10 x 32768) >> 16 = 5 at scale 1.
  const int64_t c = tables_->Sin(phase);
  offsetX_ = Truncate(double((int64_t{Truncate(amplitudeX_)} * c) >> 16) * scale);
  offsetY_ = Truncate(double((int64_t{Truncate(amplitudeY_)} * c) >> 16) * scale);
}

void QuakeFilter::Jolt(double scale) {
  // Each axis starts centred: a draw r gives r x a - a/2. The axis with the larger amplitude is
  // then replaced by r x a, with a sign that flips on each jolt and starts negative; equal
  // amplitudes keep both axes centred.
  const double r1 = random_() * 1e-9, r2 = random_() * 1e-9;
  const double ax = amplitudeX_, ay = amplitudeY_;
  const double sign = alternate_ ? 1.0 : -1.0;
  offsetX_ = Truncate((r1 * ax - 0.5 * ax) * scale);
  offsetY_ = Truncate((r2 * ay - 0.5 * ay) * scale);
  if (ax > ay) offsetX_ = Truncate(sign * r1 * ax * scale);
  if (ax < ay) offsetY_ = Truncate(sign * r2 * ay * scale);
  alternate_ = !alternate_;
}

int32_t QuakeFilter::Update(uint32_t now) {
  // A finished quake keeps zero offsets and ignores the clock.
  if (state_ == 2) return 0;
  // The first update starts the clock and resets the jolt sign, so a quake that is set up again
  // begins with the same sign.
  if (state_ == 0) {
    start_ = now;
    state_ = 1;
    alternate_ = false;
  }
  uint32_t e = now - start_;
  double scale = 1.0;
  int32_t phase = 0;
  if (duration_ != 0) {
    // At the duration the offsets are cleared, so later bands copy unshifted.
    if (e >= duration_) {
      state_ = 2;
      offsetX_ = offsetY_ = 0;
      return 0;
    }
    const double t = double(e) / duration_;
    // The scale falls linearly from 1 to the end scale; for example, end scale 0.5 gives 0.75
    // halfway through.
    scale = 1.0 - (1.0 - endScale_) * t;
    if (swing_ != 0) phase = Truncate(swing_ * t);
  } else if (swing_ != 0) {
    // Each endless period restarts the clock, and the frame that crosses the period is held at
    // phase 511.
    if (e >= uint32_t(swing_)) {
      start_ = now;
      e = uint32_t(swing_);
    }
    phase = Truncate(double(e) / double(uint32_t(swing_)) * 511.0);
  }
  if (swing_ != 0)
    Swing(phase, scale);
  else
    Jolt(scale);
  return 0;
}

int32_t QuakeFilter::Apply(const TransitionApplyRecord& r) {
  // Empty bands and missing pictures draw nothing and still report success.
  if (r.width <= 0 || r.height <= 0 || r.from == nullptr || r.destination == nullptr) return 0;
  // The source band moved by the offsets, cut to the from-picture; the
  // destination band shrinks by the same amounts, and is cut to its image.
  int32_t sx = r.fromX - offsetX_, sy = r.fromY - offsetY_;
  Rect dst{r.destX, r.destY, r.destX + r.width, r.destY + r.height};
  // Example: offsetX 3 at fromX 0 puts sx at -3, so three columns are cut from the left of both
  // rectangles and sx becomes 0.
  const int32_t cutLeft = std::max({0, -sx, -r.destX}), cutTop = std::max({0, -sy, -r.destY});
  const int32_t cutRight = std::max({0, sx + r.width - r.from->GetWidth(),
                                     r.destX + r.width - r.destination->GetWidth()});
  const int32_t cutBottom = std::max({0, sy + r.height - r.from->GetHeight(),
                                      r.destY + r.height - r.destination->GetHeight()});
  const Rect shrunk{dst.left + cutLeft, dst.top + cutTop, dst.right - cutRight, dst.bottom - cutBottom};
  sx += cutLeft;
  sy += cutTop;
  // With fill set, the strips that the shifted copy leaves uncovered are filled with 0 before the
  // copy; only surfaces get this border, and plain images keep their old pixels there.
  if (fill_) {
    if (auto* surface = dynamic_cast<Surface*>(r.destination)) {
      const Rect strips[] = {{dst.left, dst.top, dst.right, shrunk.top},
                             {dst.left, shrunk.top, shrunk.left, dst.bottom},
                             {shrunk.right, shrunk.top, dst.right, dst.bottom},
                             {shrunk.left, shrunk.bottom, shrunk.right, dst.bottom}};
      for (const Rect& strip : strips)
        if (strip.left < strip.right && strip.top < strip.bottom) FillRectOp(surface, 0, strip);
    }
  }
  const int32_t w = shrunk.right - shrunk.left, h = shrunk.bottom - shrunk.top;
  if (w > 0 && h > 0 && r.from->GetBits() != nullptr && r.destination->GetBits() != nullptr) {
    CopyImageRect32(CurrentCopyKernel32(), r.destination, shrunk.left, shrunk.top, r.from,
                    Rect{sx, sy, sx + w, sy + h});
    if (auto* surface = dynamic_cast<Surface*>(r.destination)) surface->MarkDirty(shrunk);
  }
  return 0;
}

}  // namespace orrivel
