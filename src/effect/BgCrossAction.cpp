/*
 * Cross-fades a layer's background with its second page's background, blending both into the work
 * copy as the timer runs. SetupV checks that the two pictures match in size, can swap the pages'
 * roles, copies a frozen picture into snapshot_, claims the work copy and joins the timer list.
 * Draw turns elapsed time into a level and blends the two sources at that level. LosingCanvas and
 * LetGoCanvas add second_, which SetupV also watches, to the base class's canvas tracking.
 */
#include "effect/BgCrossAction.h"

#include <memory>
#include <new>
#include <utility>

#include "base/TimerList.h"
#include "effect/LayerHost.h"
#include "raster/BackgroundPixelOps.h"
#include "raster/ShownPixels.h"
#include "raster/Surface.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {
namespace {

// A picture of another depth than 32 bits as the 32-bit pixels it shows;
// null for a 32-bit one (or when memory runs out).
std::unique_ptr<Surface> TrueColour(Surface* picture) {
  // A 32-bit picture is returned as null, so the caller goes on reading it directly.
  if (picture->GetBitsPerPixel() == 32) return nullptr;
  return ShownPixels(picture, Rect{0, 0, picture->GetWidth(), picture->GetHeight()});
}

}  // namespace

BgCrossAction::BgCrossAction() = default;
BgCrossAction::~BgCrossAction() = default;

int32_t BgCrossAction::SetupV(TimerList* timerList, const ObjectArgument& target, const ObjectArguments& cells) {
  auto* layer = target.Object<BackgroundLayer>();
  canvas_ = CanvasOfTarget(target);
  Watch(canvas_);
  const int32_t mode = cells.Cell(2);
  // The mode must lie between kBothLive and kFirstFrozen, that is 0 to 2.
  if (timerList == nullptr || canvas_ == nullptr || mode < kBothLive || mode > kFirstFrozen) return kBadArguments;
  Surface* first = BackgroundPicture(*canvas_);
  if (first == nullptr) return kBadArguments;
  mode_ = uint8_t(mode);
  second_ = layer->GetSecondPageCanvas();
  Watch(second_);
  Surface* second = second_ != nullptr ? BackgroundPicture(*second_) : nullptr;
  if (second == nullptr) return kNoSecondPage;
  if (second->GetWidth() != first->GetWidth() || second->GetHeight() != first->GetHeight()) return kSizesDiffer;
  // After the swap, canvas_ and first belong to the second page, so the back copy, the frozen
  // choice and the blend all follow the exchanged roles.
  if (cells.Cell(3) != 0) {
    std::swap(canvas_, second_);
    std::swap(first, second);
  }
  width_ = first->GetWidth();
  height_ = first->GetHeight();
  if (mode_ != kBothLive && snapshot_ == nullptr) {
    snapshot_.reset(new (std::nothrow) Surface);
    if (snapshot_ == nullptr) return kNoWorkCopy;
  }
  if (ClaimWorkCopy() != Claim::Made) return kNoWorkCopy;
  if (mode_ != kBothLive) {
    // The frozen page is copied as it stands now, and later changes to it never reach the blend.
    Surface* frozen = mode_ == kSecondFrozen ? second : first;
    if (snapshot_->CreateLike(frozen, 0) != 0 || snapshot_->Copy(frozen, 0, 0, nullptr, false) != 0) {
      ReleaseWorkCopy();
      return kNoWorkCopy;
    }
  }
  // The back copy starts from the first picture, and Draw returns early while the level stays at
  // 0, the value lastLevel_ starts with.
  canvas_->BackCopy()->Copy(first, 0, 0, nullptr, false);
  clock_.Reset(uint32_t(cells.Cell(0)), cells.Cell(1));
  lastLevel_ = 0;
  if (timerList->Add(this, 0, 0, 0) != 0) {
    ReleaseWorkCopy();
    return kNotListed;
  }
  if (cells.Cell(4) != 0) EnterLowPriority();
  return 0;
}

int32_t BgCrossAction::ControlV(const ObjectArguments&) {
  clock_.RequestStop();
  return 0;
}

void BgCrossAction::Draw(uint32_t elapsed) {
  // 0 → 255 → 0 over one period.
  int32_t level = int32_t(uint64_t{elapsed} * 510 / clock_.Period());
  // With a period of 1000 ms, an elapsed 250 gives 127, and an elapsed 750 gives 382, which folds
  // to 128.
  if (level > 255) level = 510 - level;
  if (level == lastLevel_) return;
  lastLevel_ = level;
  Surface* a = mode_ == kFirstFrozen ? snapshot_.get() : BackgroundPicture(*canvas_);
  Surface* b = mode_ == kSecondFrozen ? snapshot_.get() : BackgroundPicture(*second_);
  Surface* copy = WorkCopy();
  // A second picture whose size has changed since set-up is not blended, and that frame is
  // skipped.
  if (a == nullptr || b == nullptr || copy == nullptr || b->GetWidth() != width_ || b->GetHeight() != height_) return;
  // The blend reads 32-bit pixels: a picture kept with its palette is read
  // through it.
  std::unique_ptr<Surface> shownA = TrueColour(a), shownB = TrueColour(b);
  if (shownA) a = shownA.get();
  if (shownB) b = shownB.get();
  CurrentBackgroundPixelOps().BlendTwoSources(copy, a, b, uint8_t(level), nullptr);
  canvas_->MarkAllChanged();
}

LayerAction::Loss BgCrossAction::LosingCanvas(const SpriteCanvas& canvas) const {
  // Losing the second page is a whole loss, since the blend needs both pages.
  return second_ == &canvas ? Loss::Whole : BackgroundAction::LosingCanvas(canvas);
}

void BgCrossAction::LetGoCanvas(const SpriteCanvas& canvas) {
  if (second_ == &canvas) second_ = nullptr;
  BackgroundAction::LetGoCanvas(canvas);
}

}  // namespace orrivel
