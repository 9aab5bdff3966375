/*
 * Shows a movie as a sprite. Open resolves the file, asks the bound library's factory for a
 * control that plays into the two pixel buffers, and takes the frame size as both source and
 * destination. The position and size setters rebuild the destination through UpdateRect and mark
 * the sprite changed. Drawing locks whichever buffer the control names as front and draws it whole
 * (DrawTo) or only inside a clip (DrawClipped). A stretched clipped draw calls the library's
 * stretch entry directly.
 */
#include "sound/SpriteMovie.h"

#include <algorithm>

#include "base/ScopedLock.h"
#include "base/WrappingInt32.h"
#include "moviedll/MovieControl.h"
#include "raster/LibraryImageOps.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/SpriteList.h"
#include "raster/Surface.h"
#include "sound/MovieBinding.h"
#include "sound/MovieSource.h"

namespace orrivel {

SpriteMovie::~SpriteMovie() { Reset(); }

int32_t SpriteMovie::Open(const char* fileName, int32_t x, int32_t y, ArchiveManager* archives) {
  const MovieBinding* binding = CurrentMovieBinding(MovieLibraryId::kSprite);
  if (binding == nullptr) return kNotBound;
  if (archives == nullptr) archives = binding->archives;
  if (fileName == nullptr || archives == nullptr || CurrentPixelOpLibrary() == nullptr) return kBadArgument;
  MovieSource source;
  // The source is resolved before Reset, so a file that cannot be found returns here and leaves
  // any current movie untouched.
  if (const int32_t code = ResolveMovieSource(*archives, fileName, &source); code != 0) return code;
  Reset();
  // kRefused remains when the library is not loaded, or when the factory returns nonzero or no
  // control. kFailed is used only when the factory throws.
  int32_t code = kRefused;
  try {
    if (binding->dll->IsLoaded()) {
      auto factory = reinterpret_cast<GetDShowGdiSpriteCtrlFunc>(binding->dll->FactoryEntry());
      MovieControl* control = nullptr;
      // The factory is handed both image buffers and this sprite; the header states that the
      // library's thread calls back through SetChanged and SetVisible.
      if (factory(&control, images_, this, source.stream, source.kind, source.PathOrNull(), 0, 0, 1) == 0 &&
          control != nullptr) {
        control_ = control;
        code = 0;
      }
    }
  } catch (...) {
    code = kFailed;
  }
  // On failure the resolved stream is released here, and Reset clears whatever the attempt left.
  if (code != 0) {
    source.ReleaseStream();
    Reset();
    return code;
  }
  frameWidth_ = control_->GetWidth();
  frameHeight_ = control_->GetHeight();
  // The source is the whole frame; GetWidth and GetHeight report its size.
  source_ = {0, 0, frameWidth_, frameHeight_};
  x_ = x;
  y_ = y;
  // The place comes from a script: the far corner wraps as its cells do.
  dest_ = {x, y, WrappingPlus(x, frameWidth_), WrappingPlus(y, frameHeight_)};
  // Reset has already cleared the drawn size, so a freshly opened movie is unstretched.
  mode_ = 0;
  SetChanged(1);
  return 0;
}

void SpriteMovie::Reset() {
  // The library's thread stops with the control, before the images go.
  ReleaseControl();
  PixelBufferFree(images_[0]);
  PixelBufferFree(images_[1]);
  frameWidth_ = frameHeight_ = 0;
  source_ = dest_ = Rect{0, 0, 0, 0};
  x_ = y_ = 0;
  drawnWidth_ = drawnHeight_ = 0;
  mode_ = 0;
  opacity_ = 255;
}

void SpriteMovie::SetVisible(uint8_t visible) {
  const uint8_t value = visible != 0 ? 1 : 0;
  // The value is normalised to 0 or 1 and exchanged, so only a real change marks a repaint; a call
  // with 5 followed by 1 counts once.
  if (visibleFlag_.exchange(value, std::memory_order_acq_rel) != value) SetChanged(1);
}

void SpriteMovie::UpdateRect() {
  // Stretched tests the drawn width only. SetDisplaySize with (0, 0) clears it; for example (0,
  // 240) on a 320x200 frame gives 320x240.
  const int32_t w = Stretched() ? drawnWidth_ : frameWidth_;
  const int32_t h = Stretched() ? drawnHeight_ : frameHeight_;
  // Positions and sizes come from scripts: the far corner wraps as their
  // arithmetic does.
  dest_ = {x_, y_, int32_t(uint32_t(x_) + uint32_t(w)), int32_t(uint32_t(y_) + uint32_t(h))};
  SetChanged(1);
}

bool SpriteMovie::SetPosition(int32_t x, int32_t y) {
  if (x == x_ && y == y_) return false;
  x_ = x;
  y_ = y;
  UpdateRect();
  return true;
}

bool SpriteMovie::MoveBy(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return false;
  // Unsigned addition makes overflow wrap instead of being undefined.
  x_ = int32_t(uint32_t(x_) + uint32_t(dx));
  y_ = int32_t(uint32_t(y_) + uint32_t(dy));
  UpdateRect();
  return true;
}

bool SpriteMovie::SetDisplaySize(int32_t width, int32_t height) {
  if (!control_) return false;
  if (width != 0 || height != 0) {
    if (width <= 0) width = frameWidth_;
    if (height <= 0) height = frameHeight_;
  }
  // An unchanged size returns false and marks nothing.
  if (width == drawnWidth_ && height == drawnHeight_) return false;
  drawnWidth_ = width;
  drawnHeight_ = height;
  UpdateRect();
  return true;
}

bool SpriteMovie::InvalidateRect(Rect* rect) {
  if (list_ == nullptr || rect == nullptr) return false;
  const int32_t w = Stretched() ? drawnWidth_ : frameWidth_;
  const int32_t h = Stretched() ? drawnHeight_ : frameHeight_;
  // The rect arrives in sprite-local coordinates, is clamped to the drawn size, and is then moved
  // to the screen. For example, {-5,10,400,50} on a 320x200 sprite at (100,20) becomes
  // {0,10,320,50}, then {100,30,420,70}, which is also written back to the caller.
  Rect area{std::max(rect->left, 0), std::max(rect->top, 0), std::min(rect->right, w), std::min(rect->bottom, h)};
  if (area.left >= area.right || area.top >= area.bottom) return false;
  area = {WrappingPlus(area.left, dest_.left), WrappingPlus(area.top, dest_.top), WrappingPlus(area.right, dest_.left),
          WrappingPlus(area.bottom, dest_.top)};
  *rect = area;
  list_->AddDirty(&area);
  return true;
}

bool SpriteMovie::HitTest(int32_t x, int32_t y, uint8_t) {
  if (!control_) return false;
  // Right and bottom edges are exclusive.
  return dest_.left <= x && x < dest_.right && dest_.top <= y && y < dest_.bottom;
}

bool SpriteMovie::Overlaps(const Drawable* other) const {
  if (!control_ || other == nullptr) return false;
  Rect r;
  other->GetBounds(&r);
  // Strict comparisons: rectangles that only share an edge do not overlap.
  return r.top < dest_.bottom && r.left < dest_.right && dest_.top < r.bottom && dest_.left < r.right;
}

int SpriteMovie::DrawFront(Surface* target, int32_t x, int32_t y, const Rect& source) {
  // Masking with 1 keeps the index at 0 or 1.
  PixelBuffer& front = images_[control_->GetFrontIndex() & 1];
  ScopedLock lock(front.Lock());
  // The sprite's own opacity and mode do not apply to a stretched movie.
  if (Stretched()) {
    return StretchDrawImageOp(target, &front, source.left, source.top, source.right - source.left,
                              source.bottom - source.top, x, y, drawnWidth_, drawnHeight_);
  }
  return DrawImageOp(target, &front, mode_, opacity_, 0, x, y, &source);
}

int SpriteMovie::DrawStretchedPart(Surface* target, const Rect& area) {
  auto stretch = reinterpret_cast<PixelOpStretchDrawFn>(LibraryEntry(kPixelOpStretchDrawImage));
  // Results: 2 without the stretch entry or a 32-bit target; 1 when the front picture is empty; 3
  // when the library call fails.
  if (stretch == nullptr || target->GetBits() == nullptr || target->GetBitsPerPixel() != 32) return 2;
  PixelBuffer& front = images_[control_->GetFrontIndex() & 1];
  ScopedLock lock(front.Lock());
  if (front.GetBits() == nullptr) return 1;
  // The library draws into a view of the area only; the stretch itself is
  // placed as for the whole sprite, so every pixel of the area comes out as
  // in a whole draw.
  PixelOpImage view = ViewForLibrary(target);
  // The 4 bytes per pixel hold because 32 bits per pixel were checked above.
  view.bits += int64_t{area.top} * view.pitch + int64_t{area.left} * 4;
  view.width = area.right - area.left;
  view.height = area.bottom - area.top;
  const PixelOpImage picture = ViewForLibrary(&front);
  Rect changed;
  const int32_t result = CallPixelOp(
      [&] {
        // The origin is the destination relative to the area. With dest_.left 100 and area.left
        // 150, the stretch starts at -50 in the view, so column 150 gets the same pixel as in a
        // whole draw.
        return stretch(&view, &picture, dest_.left - area.left, dest_.top - area.top, drawnWidth_, drawnHeight_,
                       source_.left, source_.top, source_.right - source_.left, source_.bottom - source_.top, 0,
                       0, 255, 0);
      },
      &changed);
  if (result != 0) return 3;
  // The library reports the change relative to the view, so it is shifted back by the area's
  // origin.
  if (!changed.IsEmpty())
    target->MarkDirty({changed.left + area.left, changed.top + area.top, changed.right + area.left,
                       changed.bottom + area.top});
  return 0;
}

int SpriteMovie::DrawTo(Surface* target, Rect* out) {
  // A hidden or fully transparent sprite counts as drawn.
  if (!IsVisible() || opacity_ == 0) return 0;
  if (target == nullptr || !control_) return 1;
  if (DrawFront(target, dest_.left, dest_.top, source_) != 0) return 3;
  if (out != nullptr) {
    *out = dest_;
    // A left edge of -1 tells the caller nothing was left inside the target's clip.
    if (!target->ClipToClipRect(out)) out->left = -1;
  }
  return 0;
}

int SpriteMovie::DrawClipped(Surface* target, const Rect& clip) {
  if (target == nullptr || !control_) return 1;
  Rect area;
  if (!Stretched()) {
    // The source moves with the clipped edges; both have the same scale.
    if (IntersectRects(&area, dest_, clip)) {
      // For example, dest {100,50,420,250}, source {0,0,320,200} and area {150,50,420,100} give
      // source {50,0,320,50}.
      const Rect source{source_.left + (area.left - dest_.left), source_.top + (area.top - dest_.top),
                        source_.right - (dest_.right - area.right), source_.bottom - (dest_.bottom - area.bottom)};
      // The draw result is not used; once a target and a control exist, this method returns 0.
      DrawFront(target, area.left, area.top, source);
    }
  } else {
    // Only the part inside the clip: a canvas repaints in bands, so a clip
    // that covers a large stretched movie whole may never come.
    Rect placed = dest_;
    // The placement is first cut to the target's own clip rect, then to the band being repainted.
    if (target->ClipToClipRect(&placed) && IntersectRects(&area, placed, clip)) DrawStretchedPart(target, area);
  }
  // Also when nothing of the movie was inside the clip.
  PollEnd();
  return 0;
}

}  // namespace orrivel
