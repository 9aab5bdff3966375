/*
 * Implements the single-colour box drawable. Each setter updates colour, opacity, position or a
 * size, refreshes the covered rectangle rect_, marks the box changed, and returns false when
 * nothing differed. Fill picks the surface operation by mode; DrawTo paints all of rect_, and
 * DrawClipped paints only its intersection with a clip. InvalidateRect turns a box-local rectangle
 * into target coordinates and reports it to the owning list.
 */
#include "raster/ColorBox.h"

#include <algorithm>
#include <cstdint>

#include "raster/BlendTables.h"
#include "raster/Surface.h"
#include "raster/SurfaceDrawing.h"

namespace orrivel {

// Position, colour and rect_ are left as they were; Init sets them right after calling this.
void ColorBox::Reset() {
  opacity_ = 255;
  mode_ = 0;
  width_ = height_ = 0;
  drawWidth_ = drawHeight_ = 0;
}

void ColorBox::RecomputeRect() {
  rect_ = {x_, y_, ClampedEdge(x_, drawWidth_ != 0 ? drawWidth_ : width_),
           ClampedEdge(y_, drawHeight_ != 0 ? drawHeight_ : height_)};
}

int ColorBox::SetDrawMode(uint8_t mode) {
  // Modes 0 to 3 are all stored, but Fill draws only modes 0, 2 and 3.
  if (mode > 3) return 1;
  if (mode != mode_) {
    mode_ = mode;
    SetChanged(1);
  }
  return 0;
}

bool ColorBox::SetPosition(int32_t x, int32_t y) {
  if (x == x_ && y == y_) return false;
  x_ = x;
  y_ = y;
  RecomputeRect();
  SetChanged(1);
  return true;
}

bool ColorBox::MoveBy(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return false;
  x_ = ClampedEdge(x_, dx);
  y_ = ClampedEdge(y_, dy);
  RecomputeRect();
  SetChanged(1);
  return true;
}

bool ColorBox::SetDrawSize(int32_t width, int32_t height) {
  if (width == drawWidth_ && height == drawHeight_) return false;
  drawWidth_ = width;
  drawHeight_ = height;
  RecomputeRect();
  SetChanged(1);
  return true;
}

bool ColorBox::SetDrawSizeAndPosition(int32_t width, int32_t height, int32_t x, int32_t y) {
  // Both calls run before their results are combined, so a change of size never skips the move.
  const bool sized = SetDrawSize(width, height);
  const bool moved = SetPosition(x, y);
  return sized || moved;
}

bool ColorBox::InvalidateRect(Rect* rect) {
  if (list_ == nullptr || rect == nullptr) return false;
  const int32_t w = drawWidth_ != 0 ? drawWidth_ : width_;
  const int32_t h = drawHeight_ != 0 ? drawHeight_ : height_;
  // The rectangle is clamped to the box's drawn extent, then shifted by the box's position. For a
  // box at (100,50) drawn 40x30, rect {-5,10,60,20} becomes {0,10,40,20} and then {100,60,140,70}.
  rect->left = std::max(rect->left, 0);
  rect->top = std::max(rect->top, 0);
  rect->right = std::min(rect->right, w);
  rect->bottom = std::min(rect->bottom, h);
  if (rect->IsEmpty()) return false;
  *rect = {ClampedEdge(rect->left, x_), ClampedEdge(rect->top, y_), ClampedEdge(rect->right, x_),
           ClampedEdge(rect->bottom, y_)};
  list_->AddDirty(rect);
  return true;
}

bool ColorBox::HitTest(int32_t x, int32_t y, uint8_t) {
  if (width_ == 0) return false;
  return x >= rect_.left && x < rect_.right && y >= rect_.top && y < rect_.bottom;
}

bool ColorBox::Overlaps(const Drawable* other) const {
  // A zero width_ counts as no box, here and in HitTest; the drawn size is not checked.
  if (width_ == 0 || other == nullptr) return false;
  Rect theirs;
  other->GetBounds(&theirs);
  return IntersectRects(nullptr, rect_, theirs);
}

Rect* ColorBox::GetBounds(Rect* out) const {
  *out = rect_;
  return out;
}

int ColorBox::Fill(Surface* surface, const Rect& area) {
  auto scaled = [this](uint32_t shift) {
    const uint8_t c = uint8_t(color_ >> shift);
    // Modes 2 and 3 premultiply each channel by the opacity: channel 200 at opacity 128 gives
    // (25600+127)/255 = 100. ProductTable is read as it stands, so the blend tables must already
    // be built.
    return opacity_ == 255 ? c : ProductTable[c][opacity_];
  };
  const uint8_t r = uint8_t(color_ >> 16), g = uint8_t(color_ >> 8), b = uint8_t(color_);
  switch (mode_) {
    case 0: return FillAlpha(surface, r, g, b, opacity_, &area);
    case 2: return AddColor(surface, scaled(16), scaled(8), scaled(0), &area);
    case 3: return SubColor(surface, scaled(16), scaled(8), scaled(0), &area);
    default: return -1;
  }
}

int ColorBox::DrawTo(Surface* surface, Rect* out) {
  if (!IsVisible() || opacity_ == 0 || width_ == 0) return 0;
  if (surface == nullptr) return 1;
  const int result = Fill(surface, rect_);
  if (result < 0) return 2;
  if (result != 0) return 3;
  if (out != nullptr) {
    *out = rect_;
    if (!surface->ClipToClipRect(out)) out->left = -1;
  }
  return 0;
}

int ColorBox::DrawClipped(Surface* surface, const Rect& clip) {
  Rect area;
  if (surface == nullptr || !IntersectRects(&area, rect_, clip)) return 0;
  const int result = Fill(surface, area);
  // Here a mode that draws nothing gives 0, not the 2 that DrawTo returns.
  return result < 0 ? 0 : result;
}

int ColorBox::Init(int32_t width, int32_t height, uint32_t argb, int32_t x, int32_t y) {
  Reset();
  width_ = width;
  height_ = height;
  x_ = x;
  y_ = y;
  opacity_ = uint8_t(argb >> 24);
  // The top byte is dropped, so color_ holds only 0x00RRGGBB, as it does after SetColor and
  // SetArgb.
  color_ = argb & 0xFFFFFFu;
  rect_ = {x, y, ClampedEdge(x, width), ClampedEdge(y, height)};
  SetChanged(1);
  return 0;
}

bool ColorBox::SetColor(uint32_t rgb) {
  rgb &= 0xFFFFFFu;
  if (rgb == color_) return false;
  color_ = rgb;
  SetChanged(1);
  return true;
}

bool ColorBox::SetArgb(uint32_t argb) {
  const uint8_t opacity = uint8_t(argb >> 24);
  const uint32_t rgb = argb & 0xFFFFFFu;
  if (opacity == opacity_ && rgb == color_) return false;
  opacity_ = opacity;
  color_ = rgb;
  SetChanged(1);
  return true;
}

bool ColorBox::SetSize(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return false;
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  drawWidth_ = drawHeight_ = 0;
  // The drawn size was just zeroed, so rect_ is built from the box size directly.
  rect_ = {x_, y_, ClampedEdge(x_, width), ClampedEdge(y_, height)};
  SetChanged(1);
  return true;
}

bool ColorBox::SetSizeAndPosition(int32_t width, int32_t height, int32_t x, int32_t y) {
  // SetPosition recomputes rect_ with the old size, then SetSize rebuilds it with the new one;
  // both calls always run.
  const bool moved = SetPosition(x, y);
  const bool sized = SetSize(width, height);
  return moved || sized;
}

}  // namespace orrivel
