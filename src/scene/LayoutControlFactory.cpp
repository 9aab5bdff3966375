/*
 * Adapts a real ControlFactory and ControlHost to the port interfaces the layout readers use. Each
 * control made is wrapped in a LayoutControl that this adapter owns in controls_, and that port is
 * what the reader gets back. Later calls that take a port (AddControl, Delete, group leaders) map
 * it back to the real control through ControlOf, which only knows ports from this adapter. The
 * canvas port is rebuilt whenever the factory's canvas is no longer the one it wraps.
 */
#include "scene/LayoutControlFactory.h"

#include <algorithm>
#include <string>

#include "scene/ButtonControl.h"
#include "scene/CheckButtonControl.h"
#include "scene/Control.h"
#include "scene/ControlFactory.h"
#include "scene/ControlHost.h"
#include "scene/LayoutSpriteCanvas.h"

namespace orrivel {

void LayoutControl::SetVisible(bool visible) {
  // Once the control is deleted the link is empty and the call does nothing.
  if (control_) control_->SetVisible(visible);
}

void LayoutControl::SetTag(int32_t tag) {
  if (control_) control_->SetTag(tag);
}

LayoutControlFactory::LayoutControlFactory(ControlFactory& factory, ControlHost& host)
    : factory_(factory), host_(host) {}

LayoutControlFactory::~LayoutControlFactory() = default;

LayoutControl* LayoutControlFactory::Adopt(Control* control) {
  // Each port is heap-held, so the address handed out stays the same as the vector grows.
  controls_.push_back(std::make_unique<LayoutControl>(control));
  return controls_.back().get();
}

int LayoutControlFactory::CreateImageButton(ControlPort** out, int32_t x, int32_t y, std::string_view fileName,
                                            bool stateFlag, int32_t variant, int32_t value, uint8_t option,
                                            int32_t keyValue, int32_t next, int32_t group) {
  if (out == nullptr) return 1;
  *out = nullptr;
  // The string_view need not end in a null character, so it is copied to get a c_str.
  const std::string name(fileName);
  ButtonControl* button = nullptr;
  const int32_t made = factory_.CreateImageButton(&button, x, y, name.c_str(), stateFlag, variant != 0,
                                                  uint8_t(value), option, keyValue, next, group);
  // The factory's own error code is passed on; -2 means it reported success but gave no button.
  if (made != 0 || button == nullptr) return made != 0 ? made : -2;
  *out = Adopt(button);
  return 0;
}

int LayoutControlFactory::CreateImageCheckButton(ControlPort** out, int32_t x, int32_t y,
                                                 std::string_view fileName, int32_t variant, bool stateFlag,
                                                 ControlPort* groupLeader, int32_t value, uint8_t option,
                                                 int32_t keyValue, int32_t next, int32_t group) {
  if (out == nullptr) return 1;
  *out = nullptr;
  Control* leader = ControlOf(groupLeader);
  // A null leader is allowed, but a leader port from elsewhere, or one whose control is gone, is
  // refused with 1.
  if (groupLeader != nullptr && leader == nullptr) return 1;
  const std::string name(fileName);
  CheckButtonControl* button = nullptr;
  const int32_t made = factory_.CreateImageCheckButton(&button, x, y, name.c_str(), uint8_t(variant), stateFlag,
                                                       leader, uint8_t(value), option, keyValue, next, group);
  if (made != 0 || button == nullptr) return made != 0 ? made : -2;
  *out = Adopt(button);
  return 0;
}

int LayoutControlFactory::Delete(ControlPort* control) {
  if (control == nullptr) return 1;
  const auto found = std::find_if(controls_.begin(), controls_.end(),
                                  [control](const std::unique_ptr<LayoutControl>& c) { return c.get() == control; });
  // Returns 1 for a null port and 2 for a port not made here; otherwise returns the factory's
  // result, and the port is destroyed either way, so the caller's pointer must not be used again.
  if (found == controls_.end()) return 2;
  const int32_t deleted = factory_.Delete((*found)->GetControl());
  controls_.erase(found);
  return deleted;
}

SpriteCanvasPort* LayoutControlFactory::GetCanvas() {
  SpriteCanvas* canvas = factory_.GetCanvas();
  if (canvas == nullptr) return nullptr;
  // The factory's canvas can change between loads.
  if (!canvas_ || canvas_->Canvas() != canvas) canvas_ = std::make_unique<LayoutSpriteCanvas>(*canvas);
  return canvas_.get();
}

int LayoutControlFactory::AddControl(ControlPort* control, int32_t index) {
  Control* real = ControlOf(control);
  if (real == nullptr) return 1;
  return int(host_.AddControl(real, index));
}

Control* LayoutControlFactory::ControlOf(const ControlPort* port) const {
  if (port == nullptr) return nullptr;
  // A linear search; it also yields null for a known port whose control has since been deleted.
  for (const auto& c : controls_)
    if (c.get() == port) return c->GetControl();
  return nullptr;
}

}  // namespace orrivel
