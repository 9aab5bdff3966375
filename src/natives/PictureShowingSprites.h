#pragma once
// Tells the sprites that show a picture which part of it a timed task drew
// into, so that the screen shows the new pixels at the next frame. A frame
// stepper or a voice-synchronised mouth started by a script draws outside
// any native, so nothing else carries its drawing to the sprites.
//
// The sprites are looked up each time, among the scripts' sprites of the
// current display: a sprite made (or pointed at the picture) after the
// animation began shows it too, a sprite deleted meanwhile is simply not
// found, and a picture deleted meanwhile has no sprite left to tell.
//
// Main thread only.
#include <memory>

#include "base/WeakLink.h"
#include "raster/SpriteList.h"
#include "raster/Surface.h"

namespace orrivel {

class DrawObjectManager;

class PictureShowingSprites final : public SpriteListOwner {
 public:
  explicit PictureShowingSprites(Surface* picture) : picture_(picture) {}
  ~PictureShowingSprites() = default;

  // The rectangle on the picture (null: all of it); 1 when some sprite
  // showed that part.
  int AddDirty(const Rect* rect) override;

  // The same among the sprites of the given list.
  static int Tell(const DrawObjectManager* objects, const Surface* picture, const Rect* rect);

 private:
  WeakLink<Surface> picture_;
};

// A listener for a frame strip's state, shared by the state.
std::shared_ptr<SpriteListOwner> MakePictureShowingSprites(Surface* picture);

}  // namespace orrivel
