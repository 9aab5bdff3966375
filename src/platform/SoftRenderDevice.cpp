/*
 * Runs a software rendering device over one SoftSurface target, with capabilities and failure
 * switches taken from a MachineDevice description. Render and texture-stage states live in state_,
 * whose clip rectangle the constructor and SetViewport keep. state_ is also handed whole to
 * RasterizePrimitive on each draw. Drawing is accepted only between BeginScene and EndScene, and
 * each completed scene raises sceneCount_.
 */
#include <algorithm>

#include "platform/KeepLatest.h"
#include "platform/RenderDevice.h"

namespace orrivel::platform {

SoftRenderDevice::SoftRenderDevice(const MachineDevice& device, SoftSurface* target)
    : device_(device), target_(target) {
  // With no target the clip is left as state_ was built; otherwise it covers the whole target,
  // with the right and bottom edges exclusive.
  if (target != nullptr) state_.clip = Rect{0, 0, target->Width(), target->Height()};
}

int SoftRenderDevice::GetCaps(DeviceCaps* out) {
  if (out == nullptr) return kRenderInvalid;
  *out = device_.caps;
  return kRenderOk;
}

int SoftRenderDevice::EnumTextureFormats(std::vector<SurfacePixelFormat>* out) {
  if (out == nullptr) return kRenderInvalid;
  *out = device_.caps.textureFormats;
  return kRenderOk;
}

int SoftRenderDevice::SetRenderState(uint32_t state, uint32_t value) {
  if (state >= kRenderStateCount) return kRenderInvalid;
  // The index check comes first, so an out-of-range state reports kRenderInvalid even while forced
  // failure is on.
  if (failStates_) return kRenderFailed;
  KeepLatest(log_, StateCall{false, state, value}, kCallLogLimit);
  state_.render[state] = value;
  return kRenderOk;
}

int SoftRenderDevice::GetRenderState(uint32_t state, uint32_t* value) {
  if (state >= kRenderStateCount || value == nullptr) return kRenderInvalid;
  *value = state_.render[state];
  return kRenderOk;
}

int SoftRenderDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (type >= kStageStateCount) return kRenderInvalid;
  if (failStates_) return kRenderFailed;
  // One stage is rasterised; the states of the others are accepted and kept
  // nowhere, as a device with one blend stage would.
  if (stage != 0) return kRenderOk;
  KeepLatest(log_, StateCall{true, type, value}, kCallLogLimit);
  state_.stage[type] = value;
  // The combined address mode also sets both per-axis modes, so a later read of U or V sees it.
  if (type == kTssAddress) state_.stage[kTssAddressU] = state_.stage[kTssAddressV] = value;
  return kRenderOk;
}

int SoftRenderDevice::SetTexture(uint32_t stage, SoftSurface* texture) {
  // Only null may be bound to another stage, matching the one rasterised stage.
  if (stage != 0) return texture == nullptr ? kRenderOk : kRenderInvalid;
  state_.texture = texture;
  return kRenderOk;
}

int SoftRenderDevice::SetViewport(const Viewport& v) {
  if (device_.failViewport) return kRenderFailed;
  if (v.width <= 0 || v.height <= 0 || target_ == nullptr) return kRenderInvalid;
  // The viewport must lie wholly inside the target: a viewport at x 600 with width 100 on a
  // 640-wide target is refused, not clipped.
  if (v.x < 0 || v.y < 0 || v.x + v.width > target_->Width() || v.y + v.height > target_->Height()) {
    return kRenderInvalid;
  }
  state_.clip = Rect{v.x, v.y, v.x + v.width, v.y + v.height};
  return kRenderOk;
}

int SoftRenderDevice::BeginScene() {
  // A forced failure or a nested BeginScene is reported before the target's loss is looked at.
  if (failBeginScene_ || inScene_) return kRenderFailed;
  if (target_ == nullptr || target_->IsLost()) return kRenderLost;
  inScene_ = true;
  return kRenderOk;
}

int SoftRenderDevice::EndScene() {
  if (!inScene_) return kRenderNotInScene;
  inScene_ = false;
  ++sceneCount_;
  return kRenderOk;
}

int SoftRenderDevice::DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices,
                                    uint32_t count, uint32_t /*flags*/) {
  if (!inScene_) return kRenderNotInScene;
  // The flags argument is ignored; drawing uses whatever state_ holds at the time of the call.
  return RasterizePrimitive(target_, state_, type, fvf, vertices, count);
}

}  // namespace orrivel::platform
