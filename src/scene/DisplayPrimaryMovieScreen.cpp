/*
 * Lends locked frame sources made by the draw-object manager as Image pointers. It keeps a map
 * from each pointer to its manager handle, so deletion and FrameSurface only act on sources this
 * screen made, and the destructor removes any left over. PrimaryMovieSceneObject draws its movie
 * over the whole of the device's render target, or over the display's back surface when there is
 * no target.
 */
#include "scene/DisplayPrimaryMovieScreen.h"

#include "display/DisplayScreenDevice.h"
#include "display/DrawObjectManager.h"
#include "display/LockedFrameSource.h"
#include "platform/RenderDevice.h"

namespace orrivel {

DisplayPrimaryMovieScreen::~DisplayPrimaryMovieScreen() {
  // Every frame source still in the map is removed from the manager.
  for (const auto& [image, handle] : handles_) manager_.RemoveImage(handle);
}

int DisplayPrimaryMovieScreen::CreateLockedFrameSource(Image** out) {
  if (out == nullptr) return 1;
  *out = nullptr;
  uint32_t handle = 0;
  const int code = manager_.CreateLockedFrameSource(&handle);
  if (code != 0) return code;
  Image* image = manager_.GetImage(handle);
  // Recorded so that DeleteImage and FrameSurface recognise the image.
  handles_[image] = handle;
  *out = image;
  return 0;
}

void DisplayPrimaryMovieScreen::DeleteImage(Image** slot) {
  if (slot == nullptr || *slot == nullptr) return;
  auto found = handles_.find(*slot);
  if (found != handles_.end()) {
    manager_.RemoveImage(found->second);
    handles_.erase(found);
  }
  *slot = nullptr;
}

platform::SoftSurface* DisplayPrimaryMovieScreen::FrameSurface(Image* frameSource) {
  // An image that is not in the map gets no surface.
  if (handles_.find(frameSource) == handles_.end()) return nullptr;
  auto* source = dynamic_cast<LockedFrameSource*>(frameSource);
  return source != nullptr ? source->GetDirectDrawSurface() : nullptr;
}

int PrimaryMovieSceneObject::Draw(int32_t, int32_t, D3DDevice* device) {
  // The scene pass draws into the Direct3D device's target, which a screen
  // mode puts on the display's back surface.
  platform::SoftSurface* back = nullptr;
  if (device != nullptr && device->HasDevice()) back = device->RenderDevice()->Target();
  // The display's back surface is used only when the device has no render target.
  if (auto* display = dynamic_cast<DisplayScreenDevice*>(device); back == nullptr && display != nullptr) {
    back = display->BackSurface();
  }
  if (back == nullptr) return 1;
  // The movie is drawn over the whole target.
  const Rect whole{0, 0, int32_t(back->Width()), int32_t(back->Height())};
  return movie_->Draw(back, &whole);
}

bool PrimaryMovieSceneObject::GetPosition(int32_t* x, int32_t* y) const {
  if (x != nullptr) *x = movie_->GetX();
  if (y != nullptr) *y = movie_->GetY();
  // Always true; each pointer is written only when it is not null.
  return true;
}

}  // namespace orrivel
