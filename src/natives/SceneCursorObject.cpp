/*
 * Drives a scene object named by a handle in a draw object manager. The handle is resolved on
 * every call, so a deleted object or a missing manager makes each method do nothing or report
 * failure. Image and quad objects are told apart by cast, and the rectangle methods move the
 * object's source rectangle to a new top left while keeping its size.
 */
#include "natives/SceneCursorObject.h"

#include "base/WrappingInt32.h"
#include "display/D3DImage.h"
#include "display/D3DQuad.h"
#include "display/TextureSource.h"
#include "display/DrawObjectManager.h"
#include "raster/Image.h"

namespace orrivel {

namespace {

// The source rectangle moved so its top left lies at (x, y). Both come from
// a script's cells: the sums wrap in 32 bits as the cells do.
Rect MovedTo(const Rect& source, int32_t x, int32_t y) {
  // For example, source {10, 20, 50, 60} moved to (100, 5) becomes {100, 5, 140, 45}.
  return Rect{x, y, WrappingPlus(x, WrappingMinus(source.right, source.left)),
              WrappingPlus(y, WrappingMinus(source.bottom, source.top))};
}

}  // namespace

SceneObject* SceneCursorObject::Object() const {
  return objects_ != nullptr ? objects_->GetSceneObject(handle_) : nullptr;
}

int32_t SceneCursorObject::ObjectKind() const {
  SceneObject* object = Object();
  if (dynamic_cast<D3DImage*>(object) != nullptr) return kImageObject;
  if (dynamic_cast<D3DQuad*>(object) != nullptr) return kQuadObject;
  return -1;
}

// Answers 0 with out filled, 1 when the object is neither kind or lacks its image or texture, and
// 2 when that image or texture has no surface; out is untouched unless 0 is answered.
int32_t SceneCursorObject::GetSourceRect(platform::Rect& out) const {
  SceneObject* object = Object();
  if (auto* image = dynamic_cast<D3DImage*>(object)) {
    if (image->GetImage() == nullptr) return 1;
    if (image->GetImage()->GetDirectDrawSurface() == nullptr) return 2;
    out = image->SourceRect();
    return 0;
  }
  if (auto* quad = dynamic_cast<D3DQuad*>(object)) {
    if (quad->Texture() == nullptr) return 1;
    if (quad->Texture()->GetSurface() == nullptr) return 2;
    out = quad->SourceRect();
    return 0;
  }
  return 1;
}

// The third argument is ignored; only images move, and other kinds are left as they are.
void SceneCursorObject::SetRect(int32_t x, int32_t y, int32_t) {
  if (auto* image = dynamic_cast<D3DImage*>(Object())) {
    const Rect moved = MovedTo(image->SourceRect(), x, y);
    image->SetRect(&moved);
  }
}

void SceneCursorObject::SetTexRect(int32_t x, int32_t y, int32_t) {
  if (auto* quad = dynamic_cast<D3DQuad*>(Object())) {
    const Rect moved = MovedTo(quad->SourceRect(), x, y);
    quad->SetTexRect(0, 0, &moved);
  }
}

void SceneCursorObject::SetVisible(bool visible) {
  if (SceneObject* object = Object()) object->SetVisible(visible);
}

void SceneCursorObject::SetPosition(int32_t x, int32_t y) {
  if (SceneObject* object = Object()) object->SetPosition(x, y);
}

}  // namespace orrivel
