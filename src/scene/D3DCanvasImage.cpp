/*
 * Puts a decoded canvas image of the A kind into the scene. It accepts only an image of that kind
 * that holds a display surface, copies the image's changed areas into that surface each draw, and
 * then draws it.
 */
#include "scene/D3DCanvasImage.h"

#include "display/DrawObjectManager.h"
#include "scene/DecodedCanvasObjectA.h"

namespace orrivel {

namespace {

DecodedCanvasObjectA* Accepted(Image* image) {
  // The kind is checked before the dynamic_cast. An image without a display surface is refused as
  // well.
  if (image == nullptr || image->GetKind() != kImageKindDecodedCanvasA) return nullptr;
  auto* canvas = dynamic_cast<DecodedCanvasObjectA*>(image);
  return canvas != nullptr && canvas->GetDirectDrawSurface() != nullptr ? canvas : nullptr;
}

}  // namespace

int D3DCanvasImage::Create(Image* image, const Rect* source, int32_t x, int32_t y) {
  // A refused image is not taken, and Create answers 1.
  if (Accepted(image) == nullptr) return 1;
  TakeImage(image, source, x, y);
  return 0;
}

int D3DCanvasImage::SetImage(Image* image) {
  if (Accepted(image) == nullptr) return 1;
  // The whole new image is taken at the object's current position.
  TakeImage(image, nullptr, GetX(), GetY());
  return 0;
}

int D3DCanvasImage::Draw(int32_t, int32_t, D3DDevice* device) {
  if (!IsVisible()) return 0;
  // Update(1) copies only the changed parts of the composed picture; the x and y arguments are not
  // used.
  if (DecodedCanvasObjectA* canvas = Accepted(GetImage())) canvas->Update(1);
  return DrawImage(device);
}

int CreateD3DImageSubclass(DrawObjectManager& manager, uint32_t* out, uint32_t imageHandle,
                           const Rect* source, int32_t x, int32_t y) {
  Image* image = manager.GetImage(imageHandle);
  return manager.CreateSceneObject<D3DCanvasImage>(
      out, 2, [&](D3DCanvasImage& object) { return object.Create(image, source, x, y); });
}

}  // namespace orrivel
