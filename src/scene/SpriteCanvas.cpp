/*
 * Keeps a target surface current by repainting only what changed. Drawables in a main and an
 * overlay sprite list are marked changed, CollectDirty turns their old and new bounds into the
 * dirty region, and Render paints each region rectangle (optionally in bands) as background, then
 * main list, then overlay list. The background is a picture at offsets, a target-sized copy of it
 * that was stretched or turned, or a colour where neither covers. Changing the background or its
 * transform calls MarkAllChanged, which queues the whole target. Most calls return early until
 * SetTarget has stored a surface, and RenderInto composes the full scene elsewhere without
 * touching the dirty state.
 */
#include "scene/SpriteCanvas.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "base/MathTables.h"
#include "raster/LibraryImageOps.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "scene/AnchorPoint.h"
#include "scene/TransformClip.h"

namespace orrivel {

namespace {

// Read by both Render and RenderInto to choose between painting in horizontal bands and painting
// each rectangle in one pass.
bool gBandedRendering = true;
// Nothing in the program switches it off: collecting always ends with the
// merge of side-by-side rectangles. Tests switch it to see both ways.
bool gCoalesceAfterCollect = true;
// Main thread only, like the canvases.
uint64_t gLastBackCopyGeneration = 0;

// Invisible or fully transparent drawables are never painted, never passed by any filter, and
// never marked by MarkAllChanged.
bool Paintable(const Drawable* d) { return d->IsVisible() && d->GetOpacity() != 0; }

template <typename Fn>
void EachNode(SpriteList* list, Fn fn) {
  if (list == nullptr) return;
  for (SpriteList::Node* n = list->Head(); n != nullptr; n = n->next) fn(n);
}

}  // namespace

void SpriteCanvas::SetBandedRendering(bool on) { gBandedRendering = on; }
bool SpriteCanvas::BandedRendering() { return gBandedRendering; }
void SpriteCanvas::SetCoalesceAfterCollect(bool on) { gCoalesceAfterCollect = on; }
bool SpriteCanvas::CoalesceAfterCollect() { return gCoalesceAfterCollect; }

// The link's callback releases the cached copy, so a copy made from a picture that has gone is not
// painted in its place. The canvas also becomes owner of its own main list, as SetOverlayList does
// for a borrowed overlay.
SpriteCanvas::SpriteCanvas() : background_(nullptr, [this] { ReleaseBackCopy(); }) { main_.SetOwner(this); }

SpriteCanvas::~SpriteCanvas() {
  // Holders let go while the lists still stand (the tool tip leaves the
  // main list).
  BreakLinks();
  ReleaseBackCopy();
  region_.Reset();
  main_.Clear();
  main_.SetOwner(nullptr);
  // The overlay is detached only if this canvas still owns it; a list another canvas has taken
  // keeps that owner.
  if (overlay_ != nullptr && overlay_->Owner() == this) overlay_->SetOwner(nullptr);
}

int SpriteCanvas::SetTarget(Surface* surface, uint8_t redraw) {
  // The surface is borrowed and never freed here; a refused surface leaves the old target in
  // place.
  if (surface == nullptr || surface->GetBits() == nullptr) return 1;
  target_ = surface;
  if (redraw != 0) MarkAllChanged();
  return 0;
}

void SpriteCanvas::SetOverlayList(SpriteList* list) {
  // Same ownership check as the destructor, so replacing the overlay never unhooks a list that now
  // belongs to another canvas.
  if (overlay_ != nullptr && overlay_->Owner() == this) overlay_->SetOwner(nullptr);
  overlay_ = list;
  if (overlay_ != nullptr) overlay_->SetOwner(this);
}

uint8_t SpriteCanvas::SetBackgroundImage(Surface* image, int32_t offsetX, int32_t offsetY,
                                         uint8_t redraw) {
  // Refused before anything changes, so the old picture, copy and offsets stay intact.
  if (image != nullptr && image->GetBits() == nullptr) return 0;
  if (image != nullptr) {
    // Halving by shift: a 101x50 picture gets the pivot (50, 25). A null image keeps the previous
    // pivot.
    pivotX_ = image->GetWidth() >> 1;
    pivotY_ = image->GetHeight() >> 1;
  }
  // Any copy was made from the previous picture and would hide the new one.
  ReleaseBackCopy();
  background_ = image;
  offsetX_ = offsetX;
  offsetY_ = offsetY;
  if (redraw != 0) MarkAllChanged();
  return 1;
}

void SpriteCanvas::SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t redraw) {
  // Keeps the current top byte and replaces the colour bytes: 0x80112233 with (0xFF, 0x00, 0x10)
  // becomes 0x80FF0010.
  SetBackgroundValue((color_ & 0xFF000000u) | uint32_t{red} << 16 | uint32_t{green} << 8 | blue,
                     redraw);
}

void SpriteCanvas::SetBackgroundValue(uint32_t argb, uint8_t redraw) {
  background_ = nullptr;
  ReleaseBackCopy();
  color_ = argb;
  if (redraw != 0) MarkAllChanged();
}

void SpriteCanvas::SetBackgroundOffsets(int32_t x, int32_t y) {
  // Skipping equal offsets avoids a full repaint for a no-op.
  if (x == offsetX_ && y == offsetY_) return;
  offsetX_ = x;
  offsetY_ = y;
  MarkAllChanged();
}

// Only the pivot changes; the next SetBackgroundRotation sees that it differs from the turn's
// pivot and rebuilds the copy.
int SpriteCanvas::SetBackgroundPivot(int32_t code, int32_t x, int32_t y) {
  if (background_ == nullptr) return 0;
  const platform::Point at =
      AnchorPoint(code, background_->GetWidth(), background_->GetHeight(), x, y);
  pivotX_ = at.x;
  pivotY_ = at.y;
  return 1;
}

void SpriteCanvas::GetBackground(Surface** image, int32_t* offsetX, int32_t* offsetY,
                                 uint8_t* red, uint8_t* green, uint8_t* blue) const {
  if (image != nullptr) *image = background_.Get();
  if (offsetX != nullptr) *offsetX = offsetX_;
  if (offsetY != nullptr) *offsetY = offsetY_;
  if (red != nullptr) *red = uint8_t(color_ >> 16);
  if (green != nullptr) *green = uint8_t(color_ >> 8);
  if (blue != nullptr) *blue = uint8_t(color_);
}

// The target, the lists, the flags and the dirty region stay with each canvas. Each generation
// travels with its copy, so users that tell a copy by its number still recognise it.
int SpriteCanvas::SwapBackground(SpriteCanvas* other, uint8_t redraw) {
  if (other == nullptr) return 1;
  std::swap(background_, other->background_);
  std::swap(offsetX_, other->offsetX_);
  std::swap(offsetY_, other->offsetY_);
  std::swap(backCopy_, other->backCopy_);
  std::swap(backCopyGeneration_, other->backCopyGeneration_);
  std::swap(resampling_, other->resampling_);
  std::swap(stretchX_, other->stretchX_);
  std::swap(stretchY_, other->stretchY_);
  std::swap(stretchWidth_, other->stretchWidth_);
  std::swap(stretchHeight_, other->stretchHeight_);
  std::swap(stretchSource_, other->stretchSource_);
  std::swap(angle_, other->angle_);
  std::swap(scale_, other->scale_);
  std::swap(pivotX_, other->pivotX_);
  std::swap(pivotY_, other->pivotY_);
  std::swap(turnPivotX_, other->turnPivotX_);
  std::swap(turnPivotY_, other->turnPivotY_);
  std::swap(color_, other->color_);
  if (redraw != 0) {
    MarkAllChanged();
    other->MarkAllChanged();
  }
  return 0;
}

void SpriteCanvas::AdoptBackCopy(std::unique_ptr<Surface> made) {
  backCopy_ = std::move(made);
  // The counter is incremented before use, so the first copy gets 1 and 0 stays free to mean "no
  // copy".
  backCopyGeneration_ = ++gLastBackCopyGeneration;
}

void SpriteCanvas::ReleaseBackCopy() {
  backCopy_.reset();
  // Zero width and scale make the "unchanged" checks of both the stretch and the turn fail, so the
  // next request always rebuilds.
  stretchWidth_ = stretchHeight_ = 0;
  angle_ = 0;
  scale_ = 0.0;
}

int SpriteCanvas::CreateBackgroundCopy(uint8_t recreate) {
  if (recreate != 0) backCopy_.reset();
  if (backCopy_ == nullptr) {
    if (target_ == nullptr) return 1;
    // The copy takes the target's depth, not the picture's. An existing copy is kept as it is
    // unless recreate is set.
    std::unique_ptr<Surface> made(new (std::nothrow) Surface);
    if (made == nullptr ||
        made->Create(target_->GetWidth(), target_->GetHeight(), target_->GetBitsPerPixel(), 0) != 0)
      return 2;
    AdoptBackCopy(std::move(made));
  }
  stretchWidth_ = stretchHeight_ = 0;
  angle_ = 0;
  scale_ = 0.0;
  return 0;
}

bool SpriteCanvas::EnsureBackCopy(uint8_t bits) {
  // Requires a target; both callers check for one first.
  const int32_t w = target_->GetWidth(), h = target_->GetHeight();
  // A copy left from another target or depth would be read out of shape.
  if (backCopy_ != nullptr && backCopy_->GetBits() != nullptr && backCopy_->GetWidth() == w &&
      backCopy_->GetHeight() == h && backCopy_->GetBitsPerPixel() == bits)
    return true;
  std::unique_ptr<Surface> made(new (std::nothrow) Surface);
  if (made == nullptr || made->Create(w, h, bits, 0) != 0) return false;
  AdoptBackCopy(std::move(made));
  return true;
}

void SpriteCanvas::FillBackCopy() {
  // Requires backCopy_; callers fill only after EnsureBackCopy has succeeded.
  if (backCopy_->GetBitsPerPixel() == 32)
    backCopy_->FillRect(color_, nullptr);
  else
    backCopy_->FillRgb(uint8_t(color_ >> 16), 0, 0, nullptr);
}

bool SpriteCanvas::SetBackgroundStretch(int32_t x, int32_t y, int32_t w, int32_t h,
                                        const Rect* sourceRect) {
  if (background_ == nullptr || target_ == nullptr) return false;
  const int32_t tw = target_->GetWidth(), th = target_->GetHeight();
  const Rect whole{0, 0, background_->GetWidth(), background_->GetHeight()};
  const Rect from = sourceRect != nullptr ? *sourceRect : whole;
  // Either case means the picture itself shows, so the copy is dropped. Only both w and h zero
  // counts: w 0 with h 100 on a 640-wide target goes on with w 640.
  if ((w == 0 && h == 0) || (x == 0 && y == 0 && w == tw && h == th && from == whole)) {
    ReleaseBackCopy();
    MarkAllChanged();
    return true;
  }
  if (w <= 0) w = tw;
  if (h <= 0) h = th;
  // scale_ 0 with a non-zero stretch width means the copy in force is a stretch with exactly these
  // parameters.
  if (backCopy_ != nullptr && scale_ == 0.0 && stretchWidth_ != 0 && x == stretchX_ &&
      y == stretchY_ && w == stretchWidth_ && h == stretchHeight_ && from == stretchSource_)
    return false;
  const uint8_t bits = background_->GetBitsPerPixel();
  if (!EnsureBackCopy(bits)) return false;
  // An 8-bit copy holds the picture's indices: it shows through the
  // picture's palette, not the grey ramp a new surface starts with.
  if (bits == 8) backCopy_->CopyPalette(background_.Get());
  // The far edges are x + w and y + h, taken through ClampedEdge.
  const Rect dest{x, y, ClampedEdge(x, w), ClampedEdge(y, h)};
  // Only the part of the source rectangle on the picture is read, placed
  // where it lies in the whole stretch.
  Rect cutFrom, cutDest;
  const bool any = CutStretch(from, whole, dest, &cutFrom, &cutDest);
  // The whole copy is filled first whenever nothing is drawn, or the drawn part leaves an edge of
  // the target bare. For example, dest starting at x 100 gives cutDest.left > 0, so the copy is
  // filled.
  const bool filled = !any || cutDest.left > 0 || cutDest.top > 0 || cutDest.right < tw ||
                      cutDest.bottom < th;
  if (filled) FillBackCopy();
  // With nothing to draw, the fill above already is the result.
  bool stretched = !any;
  if (any && bits == 32) {
    // The library entry is looked up on each call; a missing entry or a non-zero result counts as
    // a failed stretch.
    auto stretch = reinterpret_cast<PixelOpSpriteStretchFn>(LibraryEntry(kPixelOpSpriteStretch));
    const PixelOpImage to = ViewForLibrary(backCopy_.get()), view = ViewForLibrary(background_.Get());
    stretched = stretch != nullptr && CallPixelOp([&] {
                  return stretch(&to, &view, &cutDest, 0, 0, &cutFrom, 0, resampling_, 255, 0);
                }) == 0;
  } else if (any) {
    // Other depths use the surface's own copy: filtered ScaleCopy when the low nibble of
    // resampling_ is set, nearest StretchCopy otherwise.
    const Size size{cutDest.Width(), cutDest.Height()};
    stretched = (resampling_ & 0x0F) != 0
                    ? backCopy_->ScaleCopy(background_.Get(), &size, cutDest.left, cutDest.top,
                                           &cutFrom) == 0
                    : backCopy_->StretchCopy(background_.Get(), &size, cutDest.left, cutDest.top,
                                             &cutFrom, false) == 0;
  }
  // A kept copy may still hold an earlier stretch; after a failed draw the colour replaces it
  // rather than showing stale pixels.
  if (!stretched && !filled) FillBackCopy();
  stretchX_ = x;
  stretchY_ = y;
  stretchWidth_ = w;
  stretchHeight_ = h;
  stretchSource_ = from;
  // angle_ and scale_ at 0 mark the copy as a stretch for the unchanged checks.
  angle_ = 0;
  scale_ = 0.0;
  MarkAllChanged();
  return true;
}

bool SpriteCanvas::SetBackgroundRotation(int32_t x, int32_t y, int32_t angle, double scale) {
  if (background_ == nullptr || target_ == nullptr || background_->GetBitsPerPixel() != 32)
    return false;
  if (!std::isfinite(scale)) return false;
  // The pivot is compared too, since the same turn about another pivot is another picture.
  if (backCopy_ != nullptr && scale_ != 0.0 && x == stretchX_ && y == stretchY_ &&
      angle == angle_ && scale == scale_ && pivotX_ == turnPivotX_ && pivotY_ == turnPivotY_)
    return false;
  // Only the low nine bits of the angle count, so angle 512 or -512 is treated like 0.
  const bool identity = (angle & 511) == 0 && x == 0 && y == 0 && scale == 1.0;
  PixelOpCorners corners;
  if (identity || scale == 0.0) {
    ReleaseBackCopy();
    MarkAllChanged();
    return true;
  }
  // On refusal the function returns before any copy is made, so the old background stays.
  if (!BuildRotationTransform(&corners.points[0][0], x, y, angle, scale, background_->GetWidth(),
                              background_->GetHeight(), pivotX_, pivotY_, nullptr, nullptr,
                              nullptr, nullptr))
    return false;
  if (!EnsureBackCopy(32)) return false;
  auto rotate = reinterpret_cast<PixelOpSpriteRotateFn>(LibraryEntry(kPixelOpSpriteRotate));
  const PixelOpImage to = ViewForLibrary(backCopy_.get()), view = ViewForLibrary(background_.Get());
  // A missing or failing rotate leaves the copy in the background colour.
  if (rotate == nullptr || CallPixelOp([&] {
        return rotate(&to, &view, &corners, nullptr, 0, resampling_, 255, 0, 1, color_, nullptr);
      }) != 0)
    FillBackCopy();
  stretchX_ = x;
  stretchY_ = y;
  angle_ = angle;
  scale_ = scale;
  turnPivotX_ = pivotX_;
  turnPivotY_ = pivotY_;
  // A zero stretch width marks the copy as a turn, so a later stretch with the same x and y is not
  // taken as unchanged.
  stretchWidth_ = stretchHeight_ = 0;
  MarkAllChanged();
  return true;
}

int SpriteCanvas::MarkAllChanged() {
  if (target_ == nullptr) return 1;
  auto mark = [](SpriteList::Node* n) {
    if (!Paintable(n->drawable)) return;
    n->drawable->SetChanged(1);
    // The (-1, ...) rectangle means nothing to erase; the old place is covered anyway by the
    // whole-target rectangle added below.
    n->lastDrawn = {-1, 0, 0, 0};
  };
  EachNode(&main_, mark);
  EachNode(overlay_, mark);
  region_.Reset();
  // Cut like every other path, so a colour fill never reaches outside the
  // target's clip rectangle.
  Rect whole{0, 0, target_->GetWidth(), target_->GetHeight()};
  // When the clip rectangle leaves nothing, the region stays empty.
  if (target_->ClipToClipRect(&whole)) region_.AddRect(whole);
  return 0;
}

bool SpriteCanvas::AddDirtyRect(Rect* rect) {
  if (target_ == nullptr) return false;
  // The caller's rectangle is changed in place even when nothing of it is left.
  if (rect != nullptr && target_->ClipToClipRect(rect)) region_.AddRect(*rect);
  return true;
}

int SpriteCanvas::AddDirty(const Rect* rect) {
  if (target_ == nullptr) return 0;
  Rect area = rect != nullptr ? *rect : Rect{0, 0, target_->GetWidth(), target_->GetHeight()};
  if (!target_->ClipToClipRect(&area)) return 0;
  region_.AddRect(area);
  return 1;
}

void SpriteCanvas::ResetChanges() {
  // Unlike MarkAllChanged, this also unmarks invisible drawables, and lastDrawn is kept, so the
  // next change still erases the old place.
  auto unmark = [](SpriteList::Node* n) { n->drawable->SetChanged(0); };
  EachNode(&main_, unmark);
  EachNode(overlay_, unmark);
  region_.Reset();
}

void SpriteCanvas::CollectDirty(SpriteList::Node** mainTail, SpriteList::Node** overlayTail) {
  // Cleared rather than rebuilt, keeping its capacity from frame to frame.
  std::vector<Rect>& damage = damage_;
  damage.clear();
  auto collect = [this, &damage](SpriteList* list) -> SpriteList::Node* {
    SpriteList::Node* last = nullptr;
    EachNode(list, [this, &last, &damage](SpriteList::Node* n) {
      // Set for every node, changed or not, so the returned tail is the list's real last node.
      last = n;
      Drawable* d = n->drawable;
      // Whoever drew into a picture since the last collection (a script's
      // native, an effect, a stepper, a task, a movie or the canvas of
      // another list), the drawables that show it come up now.
      d->TakeSourceDrawing();
      if (!d->IsChanged()) return;
      // The old place goes in first, so it is repainted without the drawable.
      if (n->HasLastDrawn()) damage.push_back(n->lastDrawn);
      Rect bounds;
      d->GetBounds(&bounds);
      // Unmarked before the clip test, so a drawable moved wholly outside the clip is not
      // collected again.
      d->SetChanged(0);
      if (target_ != nullptr && target_->ClipToClipRect(&bounds)) {
        damage.push_back(bounds);
        n->lastDrawn = bounds;
      } else {
        // Off-clip drawables leave nothing to erase next time.
        n->lastDrawn = {-1, 0, 0, 0};
      }
    });
    return last;
  };
  // Both lists feed one vector, so the exact limit in AddDamage applies to their total.
  SpriteList::Node* m = collect(&main_);
  SpriteList::Node* o = collect(overlay_);
  if (mainTail != nullptr) *mainTail = m;
  if (overlayTail != nullptr) *overlayTail = o;
  AddDamage(damage);
  if (gCoalesceAfterCollect) region_.Coalesce();
}

void SpriteCanvas::AddDamage(const std::vector<Rect>& damage) {
  // With 64 or fewer rectangles each is added exactly; past that, front() is safe because the
  // vector has more than 64 entries.
  if (damage.size() <= kExactDamageLimit) {
    for (const Rect& r : damage) region_.AddRect(r);
    return;
  }
  // Cutting thousands of scattered rectangles against each other costs far
  // more than repainting a little around them: mark the tiles they touch
  // and record runs of marked tiles, cut to the rectangles' bounding box
  // (which lies inside the clip rectangle, as every rectangle does).
  Rect box = damage.front();
  for (const Rect& r : damage) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  // Ceiling division: a box 100 wide gives (100 + 15) / 16 = 7 columns, and the last run is cut
  // back to 100 below.
  const int64_t columns = (int64_t{box.right} - box.left + kDamageTile - 1) / kDamageTile;
  const int64_t rows = (int64_t{box.bottom} - box.top + kDamageTile - 1) / kDamageTile;
  std::vector<uint8_t> tiles(size_t(columns * rows), 0);
  for (const Rect& r : damage) {
    const int64_t c0 = (int64_t{r.left} - box.left) / kDamageTile;
    // Right and bottom are exclusive: a rectangle from 16 to 32 gives c0 = 1 and c1 = 31 / 16 = 1,
    // one tile.
    const int64_t c1 = (int64_t{r.right} - 1 - box.left) / kDamageTile;
    const int64_t r0 = (int64_t{r.top} - box.top) / kDamageTile;
    const int64_t r1 = (int64_t{r.bottom} - 1 - box.top) / kDamageTile;
    for (int64_t y = r0; y <= r1; ++y)
      std::fill(tiles.begin() + y * columns + c0, tiles.begin() + y * columns + c1 + 1, 1);
  }
  for (int64_t y = 0; y < rows; ++y) {
    // 64-bit sums keep the tile edges from overflowing before they are cut to the box.
    const int32_t top = int32_t(box.top + y * kDamageTile);
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t{top} + kDamageTile, box.bottom));
    for (int64_t x = 0; x < columns;) {
      if (tiles[size_t(y * columns + x)] == 0) {
        ++x;
        continue;
      }
      // Adjacent marked tiles in a row become one rectangle, so a 5-tile run adds one rectangle,
      // not five.
      const int64_t start = x;
      while (x < columns && tiles[size_t(y * columns + x)] != 0) ++x;
      const int32_t left = int32_t(box.left + start * kDamageTile);
      const int32_t right = int32_t(std::min<int64_t>(box.left + x * kDamageTile, box.right));
      region_.AddRect(Rect{left, top, right, bottom});
    }
  }
}

int32_t SpriteCanvas::BandHeight(int32_t width) {
  // Narrower rectangles get taller bands, keeping band area modest: width 30 gives 128 rows (3840
  // pixels), width 300 gives 16 rows (4800), and 320 or more gives 8.
  if (width < 40) return 128;
  if (width < 80) return 64;
  if (width < 160) return 32;
  if (width < 320) return 16;
  return 8;
}

void SpriteCanvas::FillWithColour(Surface* into, const Rect& rect) const {
  // Surfaces of other depths are left untouched.
  if (into->GetBitsPerPixel() == 32)
    into->FillRect(color_, &rect);
  else if (into->GetBitsPerPixel() == 8)
    into->FillRgb(uint8_t(color_ >> 16), 0, 0, &rect);
}

void SpriteCanvas::CopyPictureAsBackground(Surface* into, const Rect& rect, Surface* picture, int32_t ox,
                                           int32_t oy) const {
  if (into == nullptr) return;
  if (picture == nullptr) {
    FillWithColour(into, rect);
    return;
  }
  // A picture moved off an edge, or smaller than the screen, leaves part of
  // the rectangle uncovered: that part shows the canvas colour, never what
  // an earlier frame left there.
  const bool covered = int64_t{rect.left} + ox >= 0 && int64_t{rect.top} + oy >= 0 &&
                       int64_t{rect.right} + ox <= picture->GetWidth() &&
                       int64_t{rect.bottom} + oy <= picture->GetHeight();
  // The fill goes first and the picture is copied over it. For example, rect (0, 0, 640, 480) with
  // ox -10 reads from x -10, fails the covered test, and is filled.
  if (!covered) FillWithColour(into, rect);
  const Rect from{ClampedEdge(rect.left, ox), ClampedEdge(rect.top, oy),
                  ClampedEdge(rect.right, ox), ClampedEdge(rect.bottom, oy)};
  into->Copy(picture, rect.left, rect.top, &from, false);
}

void SpriteCanvas::PaintBackground(Surface* into, const Rect& rect) {
  // With no background, the rectangle keeps whatever the target already holds under the drawables.
  if (noBackground_ != 0) return;
  // The copy is target-sized and already placed, hence offsets (0, 0).
  if (backCopy_ != nullptr)
    CopyPictureAsBackground(into, rect, backCopy_.get(), 0, 0);
  else
    CopyPictureAsBackground(into, rect, background_.Get(), offsetX_, offsetY_);
}

bool SpriteCanvas::Filter::Passes(const Drawable* d) const {
  if (!Paintable(d)) return false;
  switch (mode) {
    case 0: return true;
    case 1: return d->GetTag() == tag;
    case 2: return d->GetTag() != tag;
    default: return false;
  }
}

void SpriteCanvas::PaintList(Surface* into, SpriteList::Node* tail, const Rect& clip,
                             const Filter& filter) {
  // Walking prev from the tail paints the tail first, so nodes nearer the head end up on top.
  for (SpriteList::Node* n = tail; n != nullptr; n = n->prev)
    if (filter.Passes(n->drawable)) n->drawable->DrawClipped(into, clip);
}

void SpriteCanvas::PaintRect(Surface* into, const Rect& rect, SpriteList::Node* mainTail,
                             SpriteList::Node* overlayTail, const Filter& filter) {
  // A scene's bottom layer is most often an opaque picture over the whole
  // screen: painting the background under it every frame costs a full fill
  // or copy for nothing. When the first drawable painted covers the
  // rectangle it is drawn first and the background left out; should its
  // draw fail, everything is painted in the usual order.
  SpriteList::Node* bottom = mainTail;
  while (bottom != nullptr && !filter.Passes(bottom->drawable)) bottom = bottom->prev;
  // DrawClipped is tried only after CoversWhole succeeds. A non-zero result falls to the full
  // path, which repaints over whatever the failed draw left.
  if (bottom != nullptr && bottom->drawable->CoversWhole(rect) && bottom->drawable->DrawClipped(into, rect) == 0) {
    // The covering drawable is already painted, so the list resumes at the node after it toward
    // the head.
    PaintList(into, bottom->prev, rect, filter);
  } else {
    PaintBackground(into, rect);
    PaintList(into, mainTail, rect, filter);
  }
  // The overlay is painted last in both paths, so it is always on top of the main list.
  PaintList(into, overlayTail, rect, filter);
}

int SpriteCanvas::RenderInto(Surface* dest, uint8_t filterMode, uint32_t filterTag,
                             uint8_t includeOverlay) {
  if (dest == nullptr || dest->GetBits() == nullptr) return 1;
  if (target_ == nullptr || dest->GetWidth() != target_->GetWidth() ||
      dest->GetHeight() != target_->GetHeight())
    return 2;
  SpriteList::Node* mainTail = hideMain_ != 0 ? nullptr : main_.Tail();
  SpriteList::Node* overlayTail =
      includeOverlay != 0 && overlay_ != nullptr && hideOverlay_ == 0 ? overlay_->Tail() : nullptr;
  const Filter filter{filterMode, filterTag};
  const Rect whole{0, 0, dest->GetWidth(), dest->GetHeight()};
  if (gBandedRendering) {
    const bool anyList = mainTail != nullptr || overlayTail != nullptr;
    // With no list to paint, the background is painted as one band of the full height.
    const int32_t band = anyList ? BandHeight(whole.right) : whole.bottom;
    for (int32_t top = 0; top < whole.bottom;) {
      // The 64-bit sum keeps top + band from overflowing near the surface's height.
      const int32_t bottom = int32_t(std::min<int64_t>(int64_t{top} + band, whole.bottom));
      PaintRect(dest, Rect{0, top, whole.right, bottom}, mainTail, overlayTail, filter);
      top = bottom;
    }
    return 0;
  }
  PaintBackground(dest, whole);
  for (SpriteList::Node* tail : {mainTail, overlayTail})
    for (SpriteList::Node* n = tail; n != nullptr; n = n->prev)
      if (filter.Passes(n->drawable)) n->drawable->DrawTo(dest);
  return 0;
}

int SpriteCanvas::Render(DirtyRegion* out, const Rect* clip, int32_t offsetX, int32_t offsetY) {
  // A frozen canvas keeps the picture its target holds; changes wait in the
  // drawables until it thaws.
  if (frozen_ != 0) return 0;
  if (target_ == nullptr) return 1;
  SpriteList::Node* mainTail = nullptr;
  SpriteList::Node* overlayTail = nullptr;
  // Collecting runs before the hide flags are checked, so hidden lists still have their marks
  // cleared and their places repainted.
  CollectDirty(&mainTail, &overlayTail);
  // -1 is reported after the collect, so changes pulled in from drawables are consumed even when
  // nothing needs painting.
  if (region_.Count() == 0) return -1;
  if (hideMain_ != 0) mainTail = nullptr;
  if (hideOverlay_ != 0) overlayTail = nullptr;
  const Rect outClip =
      clip != nullptr ? *clip : Rect{0, 0, target_->GetWidth(), target_->GetHeight()};
  const bool anyList = mainTail != nullptr || overlayTail != nullptr;
  const Filter all;
  // Walked in place: painting touches only the target, never this region.
  const RectNode* node = region_.First();
  // The loop is driven by Count and follows next links; painting never adds to region_, so the
  // walk is stable.
  for (int32_t i = 0; i < region_.Count(); ++i, node = node->next) {
    const Rect rect{node->left, node->top, node->right, node->bottom};
    if (gBandedRendering) {
      const int32_t band = anyList ? BandHeight(rect.Width()) : rect.Height();
      for (int32_t top = rect.top; top < rect.bottom;) {
        const int32_t bottom = int32_t(std::min<int64_t>(int64_t{top} + band, rect.bottom));
        PaintRect(target_, Rect{rect.left, top, rect.right, bottom}, mainTail, overlayTail, all);
        top = bottom;
      }
    } else {
      PaintRect(target_, rect, mainTail, overlayTail, all);
    }
    if (out != nullptr) {
      // Output rectangles are shifted into the caller's coordinates before being cut by outClip.
      Rect moved{ClampedEdge(rect.left, offsetX), ClampedEdge(rect.top, offsetY),
                 ClampedEdge(rect.right, offsetX), ClampedEdge(rect.bottom, offsetY)};
      if (IntersectRectInPlace(&moved, &outClip)) out->AddRect(moved);
    }
  }
  // Emptied only after every rectangle is painted and reported.
  region_.Reset();
  return 0;
}

}  // namespace orrivel
