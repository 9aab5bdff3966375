/*
 * Passes the layout readers' sprite-list and background calls on to a real SpriteCanvas. The
 * canvas and its lists are held through links or rebound on each call, so ports outlive neither.
 * Sprite and surface ports are accepted only as the concrete types LayoutScreenDevice hands out.
 */
#include "scene/LayoutSpriteCanvas.h"

#include "scene/ImageSprite.h"
#include "scene/LayoutScreenDevice.h"
#include "scene/RasterSurfacePort.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {

int LayoutSpriteList::AddAfterEqual(ImageSpritePort* sprite, uint32_t order, uint32_t flags) {
  auto* listed = dynamic_cast<LayoutImageSprite*>(sprite);
  // Returns 1 for an unbound list, a foreign sprite port, or a sprite a script has deleted;
  // otherwise returns the list's own code.
  if (list_ == nullptr || listed == nullptr || listed->Sprite() == nullptr) return 1;
  return list_->AddAfterEqual(listed->Sprite(), order, flags);
}

LayoutSpriteCanvas::LayoutSpriteCanvas(SpriteCanvas& canvas) : canvas_(&canvas), main_(&canvas.MainList()) {}

SpriteListPort* LayoutSpriteCanvas::OverlayList() {
  // The canvas may be given or lose its overlay list at any time.
  SpriteList* list = canvas_ ? canvas_->OverlayList() : nullptr;
  if (list == nullptr) return nullptr;
  // The same overlay_ port is rebound on each call, so a pointer taken earlier follows the current
  // list.
  overlay_.Bind(list);
  return &overlay_;
}

int LayoutSpriteCanvas::SetBackgroundImage(SurfacePort* surface, int32_t offsetX, int32_t offsetY,
                                           bool redraw) {
  Surface* raster = nullptr;
  // A null surface is passed on as a null raster.
  if (surface != nullptr) {
    auto* port = dynamic_cast<RasterSurfacePort*>(surface);
    if (port == nullptr) return 1;
    raster = port->Raster();
  }
  if (!canvas_) return 1;
  // The canvas answers 1 when it took the picture.
  return canvas_->SetBackgroundImage(raster, offsetX, offsetY, redraw ? 1 : 0) != 0 ? 0 : 1;
}

}  // namespace orrivel
