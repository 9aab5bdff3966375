/*
 * Holds a source image that a transition runner draws at a progress value, either into a
 * destination image at each step or onto the device's own target when the object is drawn. Create
 * checks the images, keeps the mode, position and progress, and draws the first step. DrawStep
 * refills a surface-image destination with its fill colour and runs the transition again, while
 * Draw runs it with no destination at the object's position. Images are held by raw pointer, and
 * ForgetImage drops one that goes away. GetBounds and HitTest give the area for pointer tests,
 * with a per-pixel test against a surface image's colour key.
 */
#include "display/TransitionObject.h"

#include "display/PrimitiveVertex.h"
#include "display/SurfaceImage.h"
#include "display/TransitionRunner.h"
#include "raster/Image.h"
#include "raster/Surface.h"

namespace orrivel {

bool IsUsableImage(Image* image) {
  // Usable means at least 1x1 with pixels reachable through a display surface, a held surface or
  // memory bits.
  if (image == nullptr || image->GetWidth() < 1 || image->GetHeight() < 1) return false;
  return image->GetDirectDrawSurface() != nullptr || image->GetHeldSurface() != nullptr ||
         image->GetBits() != nullptr;
}

void TransitionObject::Reset() {
  destination_ = nullptr;
  source_ = nullptr;
  x_ = 0;
  y_ = 0;
}

int TransitionObject::Create(Image* destination, Image* source, uint32_t mode, int32_t x,
                             int32_t y, int32_t progress, int32_t option1, int32_t option2) {
  if (!IsUsableImage(source)) return 1;
  // Reset clears only the images and the position; mode, progress, rectangle and options are set
  // afresh below.
  Reset();
  source_ = source;
  mode_ = mode;
  x_ = x;
  y_ = y;
  progress_ = progress;
  // Without a destination, the rectangle and options keep their earlier values, and steps only
  // store the progress.
  if (destination != nullptr) {
    if (!IsUsableImage(destination)) {
      Reset();
      return 2;
    }
    rect_ = Rect{0, 0, destination->GetWidth(), destination->GetHeight()};
    originX_ = originY_ = 0;
    option1_ = option1;
    option2_ = option2;
    destination_ = destination;
  }
  // The first step is drawn at once. On failure the object is reset to hold no source and 3 is
  // returned.
  if (DrawStep(progress) != 0) {
    Reset();
    return 3;
  }
  return 0;
}

int TransitionObject::DrawStep(int32_t progress) {
  if (source_ == nullptr) return 1;
  if (destination_ == nullptr) {
    progress_ = progress;
    return 0;
  }
  if (runner_ == nullptr) return 1;
  if (destination_->GetKind() == kImageKindSurfaceImage) {
    auto* surface = static_cast<SurfaceImage*>(destination_);
    const uint32_t fill = surface->FillColor();
    // The destination is refilled before each step so the previous step does not show through,
    // e.g. fill 0x00336699 gives red 0x33, green 0x66, blue 0x99.
    if (fill != kNoColorKey) {
      surface->Fill(uint8_t(fill >> 16), uint8_t(fill >> 8), uint8_t(fill));
    }
  }
  const int r = runner_->Run(mode_, destination_, source_, progress, option1_, option2_, 0, 0);
  // The runner's positive codes are shifted by one past DrawStep's own 1. The progress is stored
  // only on success.
  if (r > 0) return r + 1;
  if (r < 0) return kStepRefused;
  progress_ = progress;
  return 0;
}

int TransitionObject::SetDestination(Image* image) {
  if (source_ == nullptr) return 1;
  // A null destination switches later steps to drawing on the device's own target.
  if (image == nullptr) {
    destination_ = nullptr;
    return 0;
  }
  if (!IsUsableImage(image)) return 1;
  destination_ = image;
  return 0;
}

int TransitionObject::SetSource(Image* image) {
  if (source_ == nullptr || !IsUsableImage(image)) return 1;
  source_ = image;
  return 0;
}

bool TransitionObject::SetPosition(int32_t originX, int32_t originY, const Rect* rect) {
  // The rectangle is cut to the destination's clip rectangle. The origin is set even when no
  // rectangle is given.
  if (!IsUsableImage(destination_)) return false;
  if (rect != nullptr) {
    Rect clipped = *rect;
    Rect clip;
    destination_->GetClipRect(&clip);
    IntersectRectInPlace(&clipped, &clip);
    rect_ = clipped;
  }
  originX_ = originX;
  originY_ = originY;
  return true;
}

void TransitionObject::ForgetImage(const Image* image) {
  if (image == nullptr) return;
  // Without a source there is nothing to draw; a lost destination sends
  // the steps to the device's own target, as a transition made without one.
  if (source_ == image) source_ = nullptr;
  if (destination_ == image) destination_ = nullptr;
}

bool TransitionObject::GetPosition(int32_t* x, int32_t* y) const {
  if (x != nullptr) *x = x_;
  if (y != nullptr) *y = y_;
  return true;
}

bool TransitionObject::GetBounds(Rect* out) const {
  if (source_ == nullptr) return false;
  int32_t width = 0;
  int32_t height = 0;
  if (destination_ == nullptr) {
    width = source_->GetWidth();
    height = source_->GetHeight();
  } else {
    // A display size set on the object wins over the rectangle's size.
    width = width_ > 0 ? width_ : rect_.Width();
    height = height_ > 0 ? height_ : rect_.Height();
  }
  *out = Rect{x_, y_, ClampedEdge(x_, width), ClampedEdge(y_, height)};
  return true;
}

bool TransitionObject::HitTest(int32_t x, int32_t y, uint8_t precise) {
  Rect bounds;
  if (!GetBounds(&bounds)) return false;
  if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) return false;
  // The precise test is the image object's: only a surface image with a
  // colour key has pixels that miss, those of the key.
  const uint32_t key = source_->GetColorKey();
  if (precise == 0 || source_->GetKind() != kImageKindSurfaceImage || key == kNoColorKey) return true;
  // A display size set on the object stretches the source over the bounds.
  int64_t px = x - bounds.left;
  int64_t py = y - bounds.top;
  // Example: with bounds 200 wide, a 100-wide source and width_ set, px 150 becomes 75.
  if (width_ > 0) px = px * source_->GetWidth() / bounds.Width();
  if (height_ > 0) py = py * source_->GetHeight() / bounds.Height();
  uint32_t pixel = 0;
  // A pixel that cannot be read counts as a hit.
  if (!ReadRawPixel(source_->GetDirectDrawSurface(), int32_t(px), int32_t(py), &pixel)) return true;
  return pixel != key;
}

int TransitionObject::Draw(int32_t, int32_t, D3DDevice*) {
  if (source_ == nullptr || runner_ == nullptr) return 0;
  // The library clips to the device's content rectangle when it draws onto
  // the device's own target.
  const int r = runner_->Run(mode_, nullptr, source_, progress_, x_, y_, 0, 0);
  return r > 0 ? r + 1 : (r < 0 ? kStepRefused : 0);
}

int TransitionObject::Restore() {
  if (source_ == nullptr) return 0;
  // Draws the current progress again; an object without a source answers 0.
  return DrawStep(progress_);
}

}  // namespace orrivel
