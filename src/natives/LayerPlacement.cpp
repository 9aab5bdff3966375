/*
 * Shows a picture through an image sprite, then applies a colour key or blend, then adds the
 * sprite to a sprite list and sets its visibility. Both entry points share ShowOnSprite and
 * JoinList, and stop before keying or joining when the sprite refuses the picture.
 */
#include "natives/LayerPlacement.h"

#include "natives/ProcessObjects.h"
#include "raster/Surface.h"
#include "scene/ImageSprite.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {

namespace {

constexpr uint8_t kBlendByValue = 2;

int32_t ShowOnSprite(ImageSprite* sprite, Surface* surface, const LayerPlace& place) {
  const Rect part{place.left, place.top, place.right, place.bottom};
  // A negative left passes no rectangle, so the whole picture shows; any refusal by the sprite
  // becomes code 3.
  return sprite->SetImage(surface, place.left >= 0 ? &part : nullptr, place.x, place.y) == 0 ? 0 : 3;
}

void JoinList(ImageSprite* sprite, const LayerPlace& place) {
  if (place.priority >= 0 && place.list != nullptr) {
    place.list->Add(sprite, uint32_t(place.priority), place.listValue);
  } else if (place.priority >= 0) {
    SpriteCanvas* canvas = place.canvas;
    // Without an explicit list, the list value comes from the process objects and place.listValue
    // is ignored; it stays 0 when there are none.
    uint32_t listValue = 0;
    if (ProcessObjects* objects = GetProcessObjects()) {
      if (canvas == nullptr) canvas = objects->CurrentSpriteCanvas();
      listValue = objects->SpriteListValue();
    }
    // The canvas falls back to the current sprite canvas; when neither exists, no list is joined.
    SpriteList* list = canvas == nullptr ? nullptr : place.overlay ? canvas->OverlayList() : &canvas->MainList();
    if (list != nullptr) list->Add(sprite, uint32_t(place.priority), listValue);
  }
  // Visibility is set even when the sprite joined no list.
  sprite->SetVisible(place.visible ? 1 : 0);
}

// The draw mode (2: by the picture's alpha) and the opacity the sprite
// blends with; not the sprite's resampling, which only a stretch or a turn
// reads.
void BlendBy(ImageSprite* sprite, uint8_t mode, int32_t value) {
  sprite->SetDrawMode(mode);
  // The value is cut to its low byte, so an opacity of 300 becomes 44.
  sprite->SetOpacity(uint8_t(value));
}

}  // namespace

int32_t LoadAndPlaceLayerObject(ImageSprite* sprite, Surface* surface, const char* file, int32_t keyMode,
                                int32_t keyValue, const LayerPlace& place) {
  if (sprite == nullptr || surface == nullptr) return 1;
  if (file == nullptr || surface->LoadImage(file, nullptr, 0, 0) != 0) return 2;
  if (const int32_t code = ShowOnSprite(sprite, surface, place); code != 0) return code;
  // Key mode -1 falls through both branches and leaves key and blend untouched.
  if (keyMode >= 0) {
    surface->SetColorKeyAt(keyMode, keyValue);
  } else if (keyMode < -1) {
    BlendBy(sprite, kBlendByValue, keyValue);
  }
  JoinList(sprite, place);
  return 0;
}

int32_t PlaceLayerObject(ImageSprite* sprite, Surface* surface, uint8_t blendMode, int32_t blendValue,
                         const LayerPlace& place) {
  if (sprite == nullptr || surface == nullptr) return 1;
  if (const int32_t code = ShowOnSprite(sprite, surface, place); code != 0) return code;
  if (blendMode != 0) BlendBy(sprite, blendMode, blendValue);
  JoinList(sprite, place);
  return 0;
}

}  // namespace orrivel
