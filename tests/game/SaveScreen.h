#pragma once
// A game without a text frame saves the screen object its scripts named
// for saves (native 38); a save without one is refused. Tests that save
// through the save service directly name one as a script does.
#include <cstdint>

#include "game/GameApplication.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/GameScriptHost.h"
#include "scene/CanvasDrawImage.h"

namespace orrivel::testing {

// A canvas image of the given size with a sprite canvas, in the display's
// list, named as the saves' screen object; its handle, 0 when it could not
// be made.
inline uint32_t NameSaveScreen(GameApplication& app, int32_t width = 640, int32_t height = 480, uint8_t mode = 1) {
  DrawObjectManager* objects = ScriptDisplayObjects();
  if (objects == nullptr || !app.scripts) return 0;
  uint32_t handle = 0;
  if (CreateCanvasDrawObjectForSource(*objects, &handle, width, height, 32, mode) != 0) return 0;
  app.scripts->SaveSetup().thumbnailSource = handle;
  return handle;
}

}  // namespace orrivel::testing
