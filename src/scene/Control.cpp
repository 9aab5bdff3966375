#include "scene/Control.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "scene/ControlHost.h"

namespace orrivel {

Control::~Control() {
  SetName(nullptr);
  if (host_ != nullptr) host_->RemoveControl(this);
}

bool Control::SetEnabled(bool enable) {
  if (enabled_ == enable) return false;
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
  if (name_ && host_ != nullptr && host_->IsHovered(this)) host_->HideTooltip();
  name_.reset();
  if (text == nullptr || text[0] == '\0') return;
  const size_t size = std::strlen(text) + 1;
  name_.reset(new (std::nothrow) char[size]);
  if (name_) std::memcpy(name_.get(), text, size);
}

}  // namespace orrivel
