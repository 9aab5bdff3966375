#include "natives/DisplayObjectArguments.h"

#include <vector>

#include "display/DisplayScreenDevice.h"
#include "raster/DirtyRegion.h"
#include "raster/Surface.h"
#include "scene/CanvasDrawObject.h"
#include "scene/ImageSprite.h"

namespace orrivel {

namespace {

bool IsCanvasKind(uint8_t kind) { return kind >= kImageKindDecodedCanvasA && kind <= kImageKindCreatedCanvas; }

}  // namespace

DrawObjectManager* ScriptDisplayObjects() { return CurrentDisplayScreen(); }

Image* GetObjectImage(const DrawObjectManager* objects, uint32_t handle) {
  return objects != nullptr ? objects->GetImage(handle) : nullptr;
}

CanvasDrawObject* GetCanvasPart(const DrawObjectManager* objects, uint32_t handle) {
  Image* image = GetObjectImage(objects, handle);
  if (image == nullptr || !IsCanvasKind(image->GetKind())) return nullptr;
  return dynamic_cast<CanvasDrawObject*>(image);
}

Surface* GetObjectSurface(const DrawObjectManager* objects, uint32_t handle) {
  Image* image = GetObjectImage(objects, handle);
  if (image == nullptr) return nullptr;
  if (image->GetKind() == kImageKindDib) return dynamic_cast<Surface*>(image);
  CanvasDrawObject* part = GetCanvasPart(objects, handle);
  return part != nullptr ? part->GetSurface() : nullptr;
}

SpriteCanvas* GetObjectSpriteCanvas(const DrawObjectManager* objects, uint32_t handle) {
  CanvasDrawObject* part = GetCanvasPart(objects, handle);
  return part != nullptr ? part->GetCanvas() : nullptr;
}

CanvasDrawObject* GetCanvasPartWithSpriteCanvas(const DrawObjectManager* objects, uint32_t handle,
                                                SpriteCanvas** out) {
  CanvasDrawObject* part = GetCanvasPart(objects, handle);
  if (part != nullptr && out != nullptr) *out = part->GetCanvas();
  return part;
}

bool DrawsIntoSurfaces(uint32_t gameNumber) {
  constexpr uint32_t kTextDrawing[] = {186, 189}, kSurfaces[] = {314, 398}, kMessageText[] = {467, 473};
  const auto within = [gameNumber](const uint32_t (&range)[2]) {
    return gameNumber >= range[0] && gameNumber <= range[1];
  };
  return within(kTextDrawing) || within(kSurfaces) || within(kMessageText) || gameNumber == 442 ||
         gameNumber == 501;
}

void ShowDrawnSpriteSources(const DrawObjectManager* objects) {
  if (objects == nullptr) return;
  std::vector<Surface*> drawn;
  objects->ForEachSprite([&drawn, objects](Drawable& drawable) {
    auto* sprite = dynamic_cast<ImageSprite*>(&drawable);
    Surface* source = sprite != nullptr ? sprite->GetSource() : nullptr;
    // Only the scripts' own pictures: a canvas image presents its surface
    // by that surface's changed area, which stays its own.
    if (source == nullptr || !source->Changed() || objects->HandleOfImage(source) == 0) return;
    // Every sprite of a source carries its area over before the area goes.
    if (sprite->SyncSourceDirty(0)) drawn.push_back(source);
  });
  for (Surface* source : drawn) {
    if (DirtyRegion* region = source->Region()) region->Reset();
    source->ClearChanged();
  }
}

}  // namespace orrivel
