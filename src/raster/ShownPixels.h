#pragma once
// A picture's pixels as a sprite shows them, for drawing that blends by
// alpha: only a 32-bit picture with an alpha channel has alpha worth
// reading. Any other picture (8 bits through its palette, or 32 bits whose
// fourth byte is left over from 24-bit rows) shows opaque, with its
// colour-keyed pixels clear.
#include <memory>

#include "raster/Rect.h"

namespace orrivel {

class Surface;

// True when the picture's own pixels carry the alpha it shows with.
bool ShowsOwnAlpha(Surface* picture);
// The rect of picture as 32-bit pixels with alpha, as it shows. Null when
// the rect leaves the picture, the picture's depth is unknown or memory
// runs out.
std::unique_ptr<Surface> ShownPixels(Surface* picture, const Rect& rect);

}  // namespace orrivel
