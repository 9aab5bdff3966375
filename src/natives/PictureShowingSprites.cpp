/*
 * Finds every image sprite among the scripts' display objects whose source is the given picture,
 * and hands each its own copy of the drawn area, answering 1 when any sprite accepted it.
 */
#include "natives/PictureShowingSprites.h"

#include "display/DrawObjectManager.h"
#include "natives/DisplayObjectArguments.h"
#include "scene/ImageSprite.h"

namespace orrivel {

int PictureShowingSprites::AddDirty(const Rect* rect) { return Tell(ScriptDisplayObjects(), picture_.Get(), rect); }

int PictureShowingSprites::Tell(const DrawObjectManager* objects, const Surface* picture, const Rect* rect) {
  // With no display objects, or with the picture gone through its weak link, nothing is told and 0
  // is answered.
  if (objects == nullptr || picture == nullptr) return 0;
  const Rect whole{0, 0, picture->GetWidth(), picture->GetHeight()};
  int told = 0;
  objects->ForEachSprite([&](Drawable& drawable) {
    auto* sprite = dynamic_cast<ImageSprite*>(&drawable);
    if (sprite == nullptr || sprite->GetSource() != picture) return;
    // Each sprite maps (and may clamp) its own copy of the area.
    Rect area = rect != nullptr ? *rect : whole;
    if (sprite->InvalidateSourceRect(&area)) told = 1;
  });
  return told;
}

std::shared_ptr<SpriteListOwner> MakePictureShowingSprites(Surface* picture) {
  return std::make_shared<PictureShowingSprites>(picture);
}

}  // namespace orrivel
