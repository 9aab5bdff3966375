#pragma once
// Unscaled draws of one surface onto another that the pixel-operation
// library's drawing (entry 9) does when a library is current; whether it is
// there is asked at each call. The library's images carry no clip
// rectangles, so the engine cuts the draw to both clip rectangles first;
// after a success the library's changed rectangle goes into the dirty
// region.
#include <cstdint>

#include "raster/PixelOpEntries.h"
#include "raster/Rect.h"

namespace orrivel {

class Surface;

// Returned when no current library provides the entry: the caller draws
// with its own kernel.
inline constexpr int kNoLibraryDraw = -1;

// Operation numbers of the library's drawing.
inline constexpr int kLibraryOpacity = 0;
inline constexpr int kLibraryBlendByAlpha = 2;
inline constexpr int kLibraryComposite = 3;
inline constexpr int kLibraryAdd = 4;

// The last word of the library's drawing for a surface blit (its opacity
// blend and its alpha blend): the blit's own kernel, plain or packed as
// the engine would choose it now, so that a picture comes out the same
// with the library or without it.
int32_t BlitKernelRounding();

// Entry 9: the visible part of the source rectangle (null: the source's clip
// rectangle) placed at (x, y), in the operation at the level; the opacity
// blend and the blend by alpha rounded as `rounding` asks (kPixelOpRoundAs...:
// the kernel the caller would run without the library). 0 done (also when
// nothing is visible), 2 the library refused, or kNoLibraryDraw.
int DrawThroughLibrary(Surface* s, Surface* source, int32_t x, int32_t y, const Rect* sourceRect,
                       int operation, uint8_t level, int32_t rounding = kPixelOpRoundAsImageDraw);

// Stretched draws go to the library's stretched drawing (entry 10), which
// takes the drawing's modes and steps through the source as the engine's
// stretched kernels do. The source rectangle (null: the source's clip
// rectangle) is first narrowed to the source's clip rectangle as a blit
// narrows it; the library then sees the target only within its clip
// rectangle, so its cut at the edges of what it sees is the blit's cut.
// Entry 10: the source rectangle drawn onto size at (x, y), in the mode at
// the level, rounded as entry 9's draw. 0 done (also when nothing is
// visible), 2 the library refused, or kNoLibraryDraw.
int StretchDrawThroughLibrary(Surface* s, Surface* source, const Size& size, int32_t x, int32_t y,
                              const Rect* sourceRect, int mode, uint8_t level,
                              int32_t rounding = kPixelOpRoundAsImageDraw);

}  // namespace orrivel
