/*
 * Holds the base of every control: its host listing, a copy of its name, and neighbour links kept
 * both ways. neighbours_ holds this control's four targets, and each target's namedBy_ lists the
 * controls naming it. Destruction clears both sides, so no link outlives a control.
 */
#include "scene/Control.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "scene/ControlHost.h"

namespace orrivel {

Control::~Control() {
  SetName(nullptr);
  if (host_ != nullptr) host_->RemoveControl(this);
  UnlinkNeighbours();
}

bool Control::SetEnabled(bool enable) {
  if (enabled_ == enable) return false;
  // The focus and hover are given up before the flag changes.
  if (!enable) GiveUpFocusAndHover();
  enabled_ = enable;
  return true;
}

void Control::GiveUpFocusAndHover() {
  if (host_ == nullptr) return;
  if (host_->IsFocused(this)) host_->SetFocus(nullptr);
  if (host_->IsHovered(this)) host_->ClearHover();
}

void Control::SetName(const char* text) {
  // The tooltip of a hovered control is hidden before its name is freed.
  if (name_ && host_ != nullptr && host_->IsHovered(this)) host_->HideTooltip();
  name_.reset();
  if (text == nullptr || text[0] == '\0') return;
  const size_t size = std::strlen(text) + 1;
  // A failed allocation leaves the control without a name.
  name_.reset(new (std::nothrow) char[size]);
  if (name_) std::memcpy(name_.get(), text, size);
}

bool Control::SetBounds(int32_t left, int32_t top, int32_t, int32_t) {
  SetPosition(left, top);
  return true;
}

void Control::SetNeighbours(Control* left, Control* right, Control* up, Control* down) {
  SetNeighbour(kNavigateLeft, left);
  SetNeighbour(kNavigateRight, right);
  SetNeighbour(kNavigateUp, up);
  SetNeighbour(kNavigateDown, down);
}

Control* Control::GetNeighbour(int32_t action) const {
  return action >= 0 && action < 4 ? neighbours_[size_t(action)] : nullptr;
}

void Control::SetNeighbour(uint32_t slot, Control* control) {
  Control*& link = neighbours_[slot];
  if (link == control) return;
  Control* old = link;
  link = control;
  // The old target forgets this control once no slot names it any more.
  if (old != nullptr && std::find(neighbours_.begin(), neighbours_.end(), old) == neighbours_.end()) {
    auto& names = old->namedBy_;
    names.erase(std::remove(names.begin(), names.end(), this), names.end());
  }
  // The back list never takes the same control twice.
  if (control != nullptr && std::find(control->namedBy_.begin(), control->namedBy_.end(), this) ==
                                control->namedBy_.end())
    control->namedBy_.push_back(this);
}

void Control::UnlinkNeighbours() {
  for (uint32_t slot = 0; slot < 4; ++slot) SetNeighbour(slot, nullptr);
  // Whoever still names this control loses the link.
  const std::vector<Control*> namers = std::move(namedBy_);
  namedBy_.clear();
  for (Control* other : namers)
    for (Control*& link : other->neighbours_)
      if (link == this) link = nullptr;
}

}  // namespace orrivel
