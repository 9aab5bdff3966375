// The creation operations of the kinds that need nothing of the display
// surfaces: memory pictures, transition objects, state sets, fonts and the
// software colour box.
#include "display/DrawObjectManager.h"
#include "display/StateSets.h"
#include "display/TransitionObject.h"
#include "raster/ColorBox.h"
#include "raster/Surface.h"
#include "text/GdiFont.h"
#include "text/OutlineFont.h"
#include "text/SurfaceText.h"

namespace orrivel {

// Goes through CreateImage: *out is cleared first, 4 is returned if the Surface cannot be
// allocated or listed, and a non-zero code from Create deletes the new surface and is returned as
// it stands. The listed surface takes the current image group id.
int DrawObjectManager::CreateSurface(uint32_t* out, int32_t width, int32_t height,
                                     uint8_t bitCount, uint8_t flags) {
  return CreateImage<Surface>(out, 4, [&](Surface& surface) {
    return surface.Create(width, height, bitCount, flags);
  });
}

int DrawObjectManager::CreateSurfaceFromFile(uint32_t* out, const char* name, const uint8_t* data,
                                             uint64_t size, uint8_t flags) {
  // Here 6 is the allocation failure code, so the load step's own codes reach the caller
  // unchanged.
  return CreateImage<Surface>(out, 6, [&](Surface& surface) {
    return surface.LoadImage(name, data, size, flags);
  });
}

int DrawObjectManager::CreateSurfaceFromFileIndexed(uint32_t* out, const char* name,
                                                    const uint8_t* data, uint64_t size,
                                                    uint8_t flags) {
  return CreateImage<Surface>(out, 6, [&](Surface& surface) {
    return surface.LoadImageIndexed(name, data, size, flags);
  });
}

int DrawObjectManager::CreateSurfaceFromText(uint32_t* out, const char* text, uint32_t fontHandle,
                                             uint32_t rgb) {
  // GetFont is looked up once, outside the step. It is null for handle 0 or for a stale or unknown
  // handle, and that case draws with no font.
  Font* font = GetFont(fontHandle);
  return CreateImage<Surface>(out, 6, [&](Surface& surface) {
    if (font == nullptr) return surface.CreateFromText(text, nullptr, 0);
    // The font is shared with every other user of its handle, so its text colour is changed only
    // for this one call. Example: rgb 0x00123456 gives red 0x12, green 0x34 and blue 0x56, and the
    // top byte is dropped.
    const uint8_t saved[3] = {font->textRed, font->textGreen, font->textBlue};
    font->textRed = uint8_t(rgb >> 16);
    font->textGreen = uint8_t(rgb >> 8);
    font->textBlue = uint8_t(rgb);
    // The code is kept so that the saved colour is put back whether the drawing succeeded or
    // failed.
    const int code = surface.CreateFromText(text, font, 0);
    font->textRed = saved[0];
    font->textGreen = saved[1];
    font->textBlue = saved[2];
    return code;
  });
}

int DrawObjectManager::CreateSurfaceLike(uint32_t* out, uint32_t sourceHandle, uint8_t flags) {
  // dynamic_cast gives null both for a handle that names nothing and for an image that is not a
  // Surface. CreateLike then gets null, as it would for a missing source.
  auto* source = dynamic_cast<Surface*>(images_.Get(sourceHandle));
  return CreateImage<Surface>(out, 4, [&](Surface& surface) { return surface.CreateLike(source, flags); });
}

int DrawObjectManager::CreateTransitionObject(uint32_t* out, uint32_t sourceHandle,
                                              uint32_t destinationHandle, uint32_t mode, int32_t x,
                                              int32_t y, int32_t progress) {
  // Get returns null for handle 0 or for a stale handle. Destination 0 is passed through as null.
  Image* source = images_.Get(sourceHandle);
  Image* destination = images_.Get(destinationHandle);
  // A destination handle that names nothing is an invalid destination, not
  // "none": only 0 asks for the device's target.
  const bool badDestination = destinationHandle != 0 && destination == nullptr;
  return CreateSceneObject<TransitionObject>(out, 2, [&](TransitionObject& object) {
    // The runner is set before any check, so every object that gets listed carries the runner
    // current at its creation.
    object.SetRunner(transitionRunner_);
    if (badDestination) return IsUsableImage(source) ? 2 : 1;
    // Destination comes before source in Create's argument order.
    return object.Create(destination, source, mode, x, y, progress, 0, 0);
  });
}

int DrawObjectManager::CreateRenderStateSet(uint32_t* out) {
  // State sets have no create step, so only allocation or listing can fail, and both give 1.
  return CreateSceneObject<RenderStateSet>(out, 1, [](RenderStateSet&) { return 0; });
}

int DrawObjectManager::CreateStageStateSet(uint32_t* out) {
  return CreateSceneObject<StageStateSet>(out, 1, [](StageStateSet&) { return 0; });
}

int DrawObjectManager::CreateGdiFont(uint32_t* out, const char* face, int32_t height) {
  // Only the height and the face are taken; the two middle SetFont arguments are always 0 here.
  return CreateFont<GdiFont>(out, 2, [&](GdiFont& font) { return font.SetFont(height, 0, 0, face); });
}

int DrawObjectManager::CreateOutlineFont(uint32_t* out, const char* face, int32_t height) {
  return CreateFont<OutlineFont>(out, 2, [&](OutlineFont& font) { return font.SetFont(height, 0, 0, face); });
}

int DrawObjectManager::CreateColorBox(uint32_t* out, int32_t width, int32_t height, uint32_t argb,
                                      int32_t x, int32_t y) {
  // Listed as a sprite, so it takes the current sprite group id, not the image group id.
  return CreateSprite<ColorBox>(out, 1, [&](ColorBox& box) { return box.Init(width, height, argb, x, y); });
}

}  // namespace orrivel
