#include "raster/LibraryDraw.h"

#include "raster/LibraryImageOps.h"
#include "raster/PixelOpEntries.h"
#include "raster/PixelOpLibrary.h"
#include "raster/Surface.h"

namespace orrivel {

namespace {

constexpr int kDone = 0;
constexpr int kLibraryFailed = 2;

}  // namespace

int DrawThroughLibrary(Surface* s, Surface* source, int32_t x, int32_t y, const Rect* sourceRect,
                       int operation, uint8_t level) {
  auto draw = reinterpret_cast<PixelOpDrawImageFn>(LibraryEntry(kPixelOpDrawImage));
  if (draw == nullptr) return kNoLibraryDraw;
  if (s->ClipBlit(source, x, y, sourceRect, nullptr, nullptr, nullptr) != 0) return kDone;
  const PixelOpImage target = ViewForLibrary(static_cast<DibImage*>(s));
  const PixelOpImage picture = ViewForLibrary(static_cast<DibImage*>(source));
  const Rect visible = s->BlitSource();
  if (draw(&target, &picture, s->BlitDest().left, s->BlitDest().top, &visible, operation, level, 0) != 0)
    return kLibraryFailed;
  RecordLibraryChange(s);
  return kDone;
}

}  // namespace orrivel
