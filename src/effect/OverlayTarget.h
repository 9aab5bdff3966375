#pragma once
// What the overlay effects read from their target before anything else:
// the layer host, its screen surface and its two pages, and the decimal
// text cells their set-up takes.
#include <cstdint>

#include "effect/LayerHost.h"
#include "resource/plugin/ObjectArguments.h"

namespace orrivel {

class SpriteCanvas;
class Surface;

struct OverlayPages {
  LayerHost* host = nullptr;
  Surface* screen = nullptr;
  SpriteCanvas* first = nullptr;
  SpriteCanvas* second = nullptr;  // null when the host has no second page
};

// The pages of a layer host; everything null for a null host.
OverlayPages FindOverlayPages(LayerHost* host);

}  // namespace orrivel
