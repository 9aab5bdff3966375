/*
 * Holds an image, a source rectangle kept inside the image's bounds, a screen position and an
 * optional display size, and draws onto the Direct3D device's target surface with surface copies
 * rather than primitives. TakeImage and SetRect keep the source cut to the image. GetBounds turns
 * position and size into the screen box, where a zero width or height means the source's own.
 * HitTest checks that box and, for a precise test on a keyed surface image, reads the source pixel
 * under the point. DrawImage shifts the source by the scroll offset, cuts it again and chooses a
 * plain or a stretched copy.
 */
#include "display/D3DImage.h"

#include "base/WrappingInt32.h"
#include "display/D3DDevice.h"
#include "display/PrimitiveVertex.h"
#include "display/SurfacePixelOps.h"
#include "raster/Image.h"

namespace orrivel {

namespace {

// A null rectangle means the whole image; one lying wholly outside gives an empty rectangle.
// Example: bounds 0,0,64,64 and rect 60,60,80,80 give 60,60,64,64.
Rect CutToImage(Image* image, const Rect* rect) {
  Rect bounds;
  image->GetBounds(&bounds);
  if (rect == nullptr) return bounds;
  Rect cut = *rect;
  return IntersectRectInPlace(&cut, &bounds) ? cut : Rect{};
}

}  // namespace

void D3DImage::Reset() {
  image_ = nullptr;
  source_ = Rect{};
  offsetX_ = offsetY_ = x_ = y_ = width_ = height_ = 0;
}

void D3DImage::TakeImage(Image* image, const Rect* source, int32_t x, int32_t y) {
  image_ = image;
  source_ = CutToImage(image, source);
  x_ = x;
  y_ = y;
}

int D3DImage::Create(Image* image, const Rect* source, int32_t x, int32_t y) {
  if (image == nullptr || image->GetDirectDrawSurface() == nullptr) return 1;
  TakeImage(image, source, x, y);
  return 0;
}

void D3DImage::SetRect(const Rect* rect) {
  if (image_ != nullptr) source_ = CutToImage(image_, rect);
}

// Only the image held here is dropped, and the object is hidden so Draw returns 0 before reaching
// the dropped image.
void D3DImage::ForgetImage(const Image* image) {
  if (image_ == nullptr || image_ != image) return;
  image_ = nullptr;
  SetVisible(false);
}

bool D3DImage::GetBounds(Rect* out) const {
  if (image_ == nullptr || out == nullptr) return false;
  *out = Rect{x_, y_, ClampedEdge(x_, width_ != 0 ? width_ : source_.Width()),
              ClampedEdge(y_, height_ != 0 ? height_ : source_.Height())};
  return true;
}

bool D3DImage::HitTest(int32_t x, int32_t y, uint8_t precise) {
  Rect bounds;
  if (image_ == nullptr || image_->GetDirectDrawSurface() == nullptr || !GetBounds(&bounds)) return false;
  if (x < bounds.left || y < bounds.top || x >= bounds.right || y >= bounds.bottom) return false;
  const uint32_t key = image_->GetColorKey();
  // Without precision, for any image that is not a surface image, or without a colour key, the box
  // alone decides.
  if (!precise || image_->GetKind() != kImageKindSurfaceImage || key == kNoColorKey) return true;
  int64_t px = x - bounds.left;
  int64_t py = y - bounds.top;
  // A stretched display is scaled back to source pixels: width_ 200 over a 100-wide source turns
  // px 50 into 25.
  if (width_ != 0) px = px * source_.Width() / width_;
  if (height_ != 0) py = py * source_.Height() / height_;
  uint32_t pixel = 0;
  if (!ReadRawPixel(image_->GetDirectDrawSurface(), int32_t(px + source_.left), int32_t(py + source_.top),
                    &pixel)) {
    // A pixel that cannot be read counts as a hit.
    return true;
  }
  return pixel != key;
}

int D3DImage::Draw(int32_t, int32_t, D3DDevice* device) {
  if (!IsVisible()) return 0;
  return DrawImage(device);
}

int D3DImage::DrawImage(D3DDevice* device) {
  platform::SoftSurface* target =
      device != nullptr && device->RenderDevice() != nullptr ? device->RenderDevice()->Target() : nullptr;
  platform::SoftSurface* surface = image_ != nullptr ? image_->GetDirectDrawSurface() : nullptr;
  if (target == nullptr || surface == nullptr) return kDrawNoTarget;
  const Rect clip{0, 0, target->Width(), target->Height()};
  // The offset is a script's cell: the moved edges wrap as cells do.
  Rect moved{WrappingPlus(source_.left, offsetX_), WrappingPlus(source_.top, offsetY_),
             WrappingPlus(source_.right, offsetX_), WrappingPlus(source_.bottom, offsetY_)};
  // A source scrolled wholly off the image draws nothing and still reports success.
  moved = CutToImage(image_, &moved);
  if (moved.IsEmpty()) return 0;
  // The copy helpers get 0 when the image has a colour key and -1 when it has none.
  const int32_t key = image_->GetColorKey() != kNoColorKey ? 0 : -1;
  // With no display size the copy is unscaled; otherwise it is stretched, and a single zero
  // dimension takes the moved rectangle's.
  if (width_ == 0 && height_ == 0) {
    return BltFastClipped(target, surface, x_, y_, &moved, &clip, key) == 2 ? kDrawCopyFailed : 0;
  }
  const Size size{width_ != 0 ? width_ : moved.Width(), height_ != 0 ? height_ : moved.Height()};
  return BltClipped(target, surface, &size, x_, y_, &moved, &clip, key) == 2 ? kDrawStretchFailed : 0;
}

}  // namespace orrivel
