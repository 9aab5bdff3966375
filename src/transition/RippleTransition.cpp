/*
 * Ripples the from-picture into the to-picture around a centre point: rings of displacement swell
 * and recede over the duration while the blend between the two pictures rises from 0 to 255.
 * Set-up checks the target, reads the centre, wavelength, vertical scale, speed and ring count,
 * and acquires a displacement table for those parameters. Update derives the blend level, the wave
 * phase and the ring radius, and selects the table row they name. Apply then draws each band row
 * by row, using the selected packed kernels away from the edges and a per-pixel mirrored path near
 * them. The four quadrants around the centre share one table by symmetry.
 */
#include "transition/RippleTransition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/ProcessorInfo.h"
#include "raster/Surface.h"
#include "transition/BandTransitions.h"
#include "transition/RippleKernels.h"

namespace orrivel {

namespace {

// A mirrored coordinate, held inside the picture even when the
// displacement reaches beyond the mirrored edge.
int32_t Mirror(int32_t v, int32_t size) {
  // Reflects the value about both edges: -3 gives 3, and with size 100 the value 102 gives 97; a
  // displacement larger than the picture is then clamped.
  if (v < 0) v = -v;
  if (v >= size) v = 2 * size - v - 1;
  return std::clamp(v, 0, size - 1);
}

int32_t CentreArgument(int32_t value, int32_t size) {
  // A negative centre means the middle, and a centre past the edge means the last pixel: width 640
  // turns -1 into 320 and 700 into 639.
  if (value < 0) return size / 2;
  return value >= size ? size - 1 : value;
}

int32_t WavelengthArgument(int32_t value) {
  // Any other wavelength falls back to 16.
  return value == 16 || value == 32 || value == 64 || value == 128 ? value : 16;
}

// The band and its pictures, each image's origin at picture (0, 0).
struct ImageOrigin {
  uint8_t* bits = nullptr;
  ptrdiff_t pitch = 0;
  // False unless the whole w x h rectangle lies in the image; on success, bits points at (x, y),
  // so Row(0) is the rectangle's top row.
  bool Place(Image* image, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!RectInsideImage(image, x, y, w, h)) return false;
    pitch = image->GetPitch();
    bits = image->GetBits() + y * pitch + ptrdiff_t(x) * 4;
    return true;
  }
  uint8_t* Row(int32_t y) const { return bits + y * pitch; }
};

}  // namespace

struct RippleTransition::Pictures {
  ImageOrigin destination, from, to;
};

TcpObject* RippleTransition::Create(int32_t) { return new (std::nothrow) RippleTransition(); }

// The kernel choice is global; the packed path is turned off when packed kernels are not allowed,
// whatever the processor reports.
void RippleTransition::OnFirstUse() {
  ProcessorInfo cpu = Processor();
  if (!PackedKernelsAllowed()) cpu.mmx = false;
  SelectRippleKernels(cpu);
}

// Releases the tables still listed; each instance's own table is released in the destructor.
void RippleTransition::OnRelease() { ReleaseListedRippleTables(); }

RippleTransition::~RippleTransition() { ReleaseRippleTable(table_); }

int32_t RippleTransition::SetupV(const ObjectArgument& first, const ObjectArguments& rest) {
  auto* target = first.Object<TransitionTarget>();
  if (target == nullptr || rest.count == 0) return kSetupMissing;
  int32_t width = 0, height = 0;
  if (target->GetDepth() != 32 || !target->GetPictureSize(&width, &height) || width <= 0 ||
      height <= 0)
    return kSetupBadImage;
  // Durations of 0 and 1 are raised to 2, so Update never divides by zero.
  duration_ = std::max<uint32_t>(uint32_t(rest.Cell(0)), 2);
  RippleParams p;
  p.width = width;
  p.height = height;
  p.centreX = CentreArgument(rest.Cell(1), width);
  p.centreY = CentreArgument(rest.Cell(2), height);
  p.wavelength = WavelengthArgument(rest.Cell(3));
  const double scale = rest.Decimal(4, 1.0, kScaleDecimals);
  // A non-positive vertical scale falls back to 1; the speed defaults to 6.
  p.verticalScale = scale > 0 ? float(scale) : 1.0f;
  speed_ = float(rest.Decimal(5, 6.0, kScaleDecimals));
  const int32_t rings = rest.Cell(6);
  // Ring counts below 1 take 24, and counts above 127 are capped at 127.
  p.ringCount = rings < 1 ? 24 : std::min(rings, 127);
  // The old table is released before the new one is acquired. On failure table_ stays null, so
  // Apply draws nothing, and params_ keeps its previous values.
  ReleaseRippleTable(table_);
  table_ = AcquireRippleTable(p);
  if (table_ == nullptr) return kSetupNoMemory;
  params_ = p;
  firstPending_ = true;
  return kSetupDone;
}

int32_t RippleTransition::Update(uint32_t now) {
  if (firstPending_) {
    start_ = now;
    firstPending_ = false;
  }
  const uint32_t e = now - start_;
  elapsed_ = e;
  // The blend level rises linearly; at half the duration it is 127.
  level_ = uint32_t(std::min<uint64_t>(uint64_t{e} * 255 / duration_, 255));
  const int32_t wl = params_.wavelength;
  // Wave phase: elapsed ms x speed x wavelength / 2000 pi, taken modulo the wavelength and counted
  // down. With wavelength 16, speed 6 and 1000 ms, the value 15.28 gives q 15 and phase 0.
  const double turns = double(e) * double(speed_) * wl * 0.00015915494398817547;
  int32_t q = std::isfinite(turns) && std::fabs(turns) < 2e9 ? int32_t(turns) % wl : 0;
  if (q < 0) q = 0;
  phase_ = wl - q - 1;
  // The ring radius swells as a half sine over the duration: with 24 rings it peaks at 96, which
  // is clamped to step 95.
  const double swell = std::sin(double(e) * 3.1415926358979323 / duration_) * params_.ringCount * 4.0;
  radiusStep_ = std::clamp(int32_t(std::max(swell, -1.0)), 0, 4 * params_.ringCount - 1);
  // The margin, rounded up to even, is the border the fast kernels stay out of; step 95 gives 24.
  margin_ = radiusStep_ / 4 + 1;
  if (margin_ & 1) ++margin_;
  // Each phase moves the row by 32 entries, and each radius step moves it by 2 x wavelength such
  // rows.
  row_ = table_->displacement.get() + (int64_t{phase_} + 2 * int64_t{wl} * radiusStep_) * 32;
  return 0;
}

// Folds the pixel into one quadrant: the map row is the distance from the centre row and the map
// column the distance from the centre column, both counting from 0 on each side. The
// displacement's signs flip on the left and upper sides.
void RippleTransition::DrawPixelMirrored(const Pictures& p, int32_t x, int32_t y) const {
  const int32_t cx = params_.centreX, cy = params_.centreY;
  const bool right = x >= cx, upper = y < cy;
  const int16_t* map = table_->MapRow(upper ? cy - y - 1 : y - cy);
  const int16_t pair = row_[map[right ? x - cx : cx - x - 1]];
  const int32_t sx = Mirror(right ? x - RippleDx(pair) : x + RippleDx(pair), params_.width);
  const int32_t sy = Mirror(upper ? y + RippleDy(pair) : y - RippleDy(pair), params_.height);
  uint32_t f, t;
  std::memcpy(&f, p.from.Row(sy) + ptrdiff_t(sx) * 4, 4);
  std::memcpy(&t, p.to.Row(sy) + ptrdiff_t(sx) * 4, 4);
  const uint32_t out = RippleBlend(f, t, level_);
  std::memcpy(p.destination.Row(y) + ptrdiff_t(x) * 4, &out, 4);
}

// Columns [left, right) of line y: the fast kernels inside the margins,
// the mirroring path at the edges.
void RippleTransition::DrawRow(const Pictures& p, int32_t y, int32_t left, int32_t right) const {
  const int32_t w = params_.width, h = params_.height, cx = params_.centreX, cy = params_.centreY;
  // The fast kernels read both pictures with one pitch, and they need margin_ rows above and
  // below.
  const bool rowFast = y >= margin_ && y < h - margin_ && p.from.pitch == p.to.pitch;
  const int32_t fastLeft = rowFast ? std::max(left, margin_) : right;
  const int32_t fastRight = rowFast ? std::min(right, w - margin_) : right;
  // On a row that is not fast, fastLeft and fastRight both equal right, so this loop takes the
  // whole span and the last loop takes none. Width 640 with margin 24 gives mirrored 0-23, fast
  // 24-615 and mirrored 616-639.
  for (int32_t x = left; x < std::min(fastLeft, right); ++x) DrawPixelMirrored(p, x, y);
  if (fastLeft < fastRight) {
    const bool upper = y < cy;
    const int16_t* map = table_->MapRow(upper ? cy - y - 1 : y - cy);
    RippleRun run;
    run.from = p.from.Row(y);
    run.to = p.to.Row(y);
    // The pitch carries the sign of the vertical displacement, positive above the centre and
    // negative below, as in DrawPixelMirrored.
    run.pitch = upper ? p.from.pitch : -p.from.pitch;
    run.displacement = row_;
    run.level = level_;
    auto* out = reinterpret_cast<uint32_t*>(p.destination.Row(y));
    // Columns left of the centre run backward through the map from cx - 1 - x; the rest run
    // forward from x - cx.
    const int32_t split = std::clamp(cx, fastLeft, fastRight);
    if (fastLeft < split) {
      run.dst = out + fastLeft;
      run.x = fastLeft;
      run.count = split - fastLeft;
      run.map = map + (cx - fastLeft - 1);
      CurrentRippleBackward()(run);
    }
    if (split < fastRight) {
      run.dst = out + split;
      run.x = split;
      run.count = fastRight - split;
      run.map = map + (split - cx);
      CurrentRippleForward()(run);
    }
  }
  for (int32_t x = std::max(fastRight, fastLeft); x < right; ++x) DrawPixelMirrored(p, x, y);
}

int32_t RippleTransition::Apply(const TransitionApplyRecord& r) {
  // Nothing is drawn before a successful set-up and a first update.
  if (table_ == nullptr || row_ == nullptr) return 0;
  // The band, cut to the picture.
  const int32_t left = std::max(r.areaX, 0), top = std::max(r.areaY, 0);
  const int32_t right = std::min(r.areaX + r.width, params_.width);
  const int32_t bottom = std::min(r.areaY + r.height, params_.height);
  if (left >= right || top >= bottom) return 0;
  Pictures p;
  // Every picture is placed so that picture (0, 0) is its origin; the from-
  // and to-pictures are read anywhere in the picture, the destination only
  // inside the band.
  if (!p.from.Place(r.from, r.fromX - r.areaX, r.fromY - r.areaY, params_.width, params_.height) ||
      !p.to.Place(r.to, r.toX - r.areaX, r.toY - r.areaY, params_.width, params_.height))
    return kApplyFailed;
  // The destination check covers only the band. Then bits is moved back to picture (0, 0), so rows
  // and columns index in picture coordinates; only band pixels are written.
  ImageOrigin band;
  if (!band.Place(r.destination, r.destX + (left - r.areaX), r.destY + (top - r.areaY),
                  right - left, bottom - top))
    return kApplyFailed;
  p.destination.pitch = band.pitch;
  p.destination.bits = band.bits - top * band.pitch - ptrdiff_t(left) * 4;
  for (int32_t y = top; y < bottom; ++y) DrawRow(p, y, left, right);
  if (auto* surface = dynamic_cast<Surface*>(r.destination))
    surface->MarkDirty(Rect{r.destX + (left - r.areaX), r.destY + (top - r.areaY),
                            r.destX + (right - r.areaX), r.destY + (bottom - r.areaY)});
  return 0;
}

}  // namespace orrivel
