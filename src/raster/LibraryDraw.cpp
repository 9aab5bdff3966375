#include "raster/LibraryDraw.h"

#include <algorithm>

#include "raster/KernelFlags.h"
#include "raster/LibraryImageOps.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/Surface.h"

namespace orrivel {

namespace {

constexpr int kDone = 0;
constexpr int kLibraryFailed = 2;

// The part of the source a blit reads, and where its top-left corner lands:
// what falls outside the source's clip rectangle is cut off, and each cut
// at the left or top moves the corner by as many pixels, unscaled.
struct Placed {
  int64_t x = 0, y = 0;
  Rect area;
};

Placed NarrowToSourceClip(Surface* source, int32_t x, int32_t y, const Rect* sourceRect) {
  Rect clip;
  source->GetClipRect(&clip);
  Placed p{x, y, clip};
  if (sourceRect == nullptr) return p;
  p.area = *sourceRect;
  if (p.area.left < clip.left) {
    p.x += int64_t{clip.left} - p.area.left;
    p.area.left = clip.left;
  }
  if (p.area.top < clip.top) {
    p.y += int64_t{clip.top} - p.area.top;
    p.area.top = clip.top;
  }
  p.area.right = std::min(p.area.right, clip.right);
  p.area.bottom = std::min(p.area.bottom, clip.bottom);
  return p;
}

// The target as the library sees it: only its clip rectangle.
PixelOpImage ClipView(Surface* s, const Rect& clip) {
  PixelOpImage view = ViewForLibrary(static_cast<DibImage*>(s));
  view.bits += ptrdiff_t(clip.top) * view.pitch + ptrdiff_t(clip.left) * 4;
  view.width = clip.Width();
  view.height = clip.Height();
  return view;
}

}  // namespace

int32_t BlitKernelRounding() { return MmxFlag() ? kPixelOpRoundAsBlitPacked : kPixelOpRoundAsBlit; }

int DrawThroughLibrary(Surface* s, Surface* source, int32_t x, int32_t y, const Rect* sourceRect,
                       int operation, uint8_t level, int32_t rounding) {
  auto draw = reinterpret_cast<PixelOpDrawImageFn>(LibraryEntry(kPixelOpDrawImage));
  if (draw == nullptr) return kNoLibraryDraw;
  if (s->ClipBlit(source, x, y, sourceRect, nullptr, nullptr, nullptr) != 0) return kDone;
  const PixelOpImage target = ViewForLibrary(static_cast<DibImage*>(s));
  const PixelOpImage picture = ViewForLibrary(static_cast<DibImage*>(source));
  const Rect visible = s->BlitSource();
  const int32_t destX = s->BlitDest().left, destY = s->BlitDest().top;
  Rect changed;
  if (CallPixelOp([&] { return draw(&target, &picture, destX, destY, &visible, operation, level, rounding); },
                  &changed) != 0)
    return kLibraryFailed;
  s->MarkDirty(changed);
  return kDone;
}

int StretchDrawThroughLibrary(Surface* s, Surface* source, const Size& size, int32_t x, int32_t y,
                              const Rect* sourceRect, int mode, uint8_t level, int32_t rounding) {
  auto stretch = reinterpret_cast<PixelOpStretchDrawFn>(LibraryEntry(kPixelOpStretchDrawImage));
  if (stretch == nullptr) return kNoLibraryDraw;
  // The blit's own clip decides whether anything is visible at all.
  StretchStep step;
  if (s->ClipBlit(source, x, y, sourceRect, &size, &step, nullptr) != 0) return kDone;
  const Placed placed = NarrowToSourceClip(source, x, y, sourceRect);
  Rect clip;
  s->GetClipRect(&clip);
  const PixelOpImage target = ClipView(s, clip);
  const PixelOpImage picture = ViewForLibrary(static_cast<DibImage*>(source));
  // Something visible puts the corner within reach of the clip rectangle,
  // so both offsets fit 32 bits.
  const auto destX = int32_t(placed.x - clip.left), destY = int32_t(placed.y - clip.top);
  Rect changed;
  if (CallPixelOp([&] {
        return stretch(&target, &picture, destX, destY, size.width, size.height, placed.area.left,
                       placed.area.top, placed.area.Width(), placed.area.Height(), mode, 0, level, rounding);
      }, &changed) != 0)
    return kLibraryFailed;
  if (!changed.IsEmpty()) changed = {changed.left + clip.left, changed.top + clip.top, changed.right + clip.left,
                                     changed.bottom + clip.top};
  s->MarkDirty(changed);
  return kDone;
}

}  // namespace orrivel
