/*
 * Builds the one surface a cross-fade shows where two pictures overlap, plus the rectangle helpers
 * it needs. Build has to run first. It turns each picture into a placement that has alpha, splits
 * the union of the two areas into stored parts, and draws level 0. ApplyLevel then redraws the
 * surface from those parts for each new level and flags the sprite to repaint.
 */
#include "effect/SpriteComposite.h"

#include <algorithm>

#include "raster/SpriteList.h"
#include "raster/SurfaceDrawing.h"

namespace orrivel {

// An empty a gives no parts, and no overlap gives a whole. Otherwise the strips above and below
// take a's full width, and the side strips take only the overlap's rows, so the pieces never
// overlap. Example: a {0,0,10,10} minus b {5,5,20,20} has overlap {5,5,10,10}, which gives top
// {0,0,10,5} and left {0,5,5,10}.
std::vector<Rect> SubtractRect(const Rect& a, const Rect& b) {
  std::vector<Rect> out;
  if (a.IsEmpty()) return out;
  const Rect overlap{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
  if (overlap.IsEmpty()) {
    out.push_back(a);
    return out;
  }
  if (a.top < overlap.top) out.push_back(Rect{a.left, a.top, a.right, overlap.top});
  if (overlap.bottom < a.bottom) out.push_back(Rect{a.left, overlap.bottom, a.right, a.bottom});
  if (a.left < overlap.left) out.push_back(Rect{a.left, overlap.top, overlap.left, overlap.bottom});
  if (overlap.right < a.right) out.push_back(Rect{overlap.right, overlap.top, a.right, overlap.bottom});
  return out;
}

Rect UnionOf(const Rect& a, const Rect& b) {
  // An empty operand is skipped, so it never stretches the bounds toward its own origin.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

namespace {

// The placement itself when its picture has an alpha channel, else one
// over the picture's shown pixels (kept in holder); false when those
// cannot be made.
bool PlaceShown(const CompositePlacement& place, std::unique_ptr<Surface>& holder, CompositePlacement* out) {
  *out = place;
  // The holder is emptied first, so a placement that has alpha never keeps a shown copy from an
  // earlier Build.
  holder.reset();
  if (ShowsOwnAlpha(place.picture)) return true;
  holder = ShownPixels(place.picture, place.rect);
  if (!holder) return false;
  out->picture = holder.get();
  // The shown copy holds only the placed part, so its rect starts at the copy's origin, while x
  // and y keep the spot in the composite.
  out->rect = Rect{0, 0, place.rect.Width(), place.rect.Height()};
  return true;
}

}  // namespace

SpriteComposite::~SpriteComposite() { sprite_.reset(); }

bool SpriteComposite::Build(int32_t width, int32_t height, const CompositePlacement& oldPicture,
                            const CompositePlacement& newPicture, SpriteList* list, uint32_t order, int32_t x,
                            int32_t y) {
  // The old sprite goes before surface_ is replaced, because it was set to show that surface.
  sprite_.reset();
  surface_ = std::make_unique<Surface>();
  if (surface_->Create(width, height, 32, 0) != 0) return false;
  surface_->SetHasAlpha(true);
  surface_->FillRect(0, nullptr);
  if (!PlaceShown(oldPicture, oldShown_, &old_) || !PlaceShown(newPicture, newShown_, &new_)) return false;
  const Rect oldArea = old_.Area();
  const Rect newArea = new_.Area();
  // The new-only parts plus the whole old area cover the union exactly once. This is the region
  // cleared before the old picture is redrawn.
  refill_ = SubtractRect(newArea, oldArea);
  refill_.push_back(oldArea);
  oldOnly_ = SubtractRect(oldArea, newArea);
  if (surface_->Copy(old_.picture, old_.x, old_.y, &old_.rect, false) != 0) return false;
  // The surface now holds level 0, so ApplyLevel(0) right after Build does nothing.
  lastLevel_ = 0;
  sprite_ = std::make_unique<ImageSprite>();
  if (sprite_->SetImage(surface_.get(), nullptr, x, y) != 0) return false;
  sprite_->SetBlendMode(1);
  sprite_->SetVisible(0);
  if (list != nullptr && list->Add(sprite_.get(), order, 2) != 0) return false;
  return true;
}

bool SpriteComposite::ApplyLevel(uint8_t level) {
  // The level is stored before drawing, so a draw that fails is not retried at the same level.
  if (level == lastLevel_ || !surface_) return false;
  lastLevel_ = level;
  for (const Rect& r : refill_) surface_->FillRect(0, &r);
  if (surface_->Copy(old_.picture, old_.x, old_.y, &old_.rect, false) != 0) return false;
  // Where the new picture does not cover the old one, the old alpha is scaled down by the level.
  // The new picture's blend does that job elsewhere.
  for (const Rect& r : oldOnly_) ApplyLevelTable(surface_.get(), 255 - level, &r);
  if (surface_->BlendAlphaLevel(new_.picture, level, new_.x, new_.y, &new_.rect) != 0) return false;
  Rect whole{0, 0, surface_->GetWidth(), surface_->GetHeight()};
  sprite_->InvalidateSourceRect(&whole);
  sprite_->SetChanged(1);
  ++rebuilds_;
  return true;
}

}  // namespace orrivel
