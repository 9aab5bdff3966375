/*
 * Keeps the controls in a doubly linked list of nodes and stacks earlier lists in saved_ through
 * PushControls and PopControls; focused_ and hovered_ point at nodes of the current list, so a
 * node must stop being focused or hovered before it is deleted. Each Update runs one frame through
 * fixed stages: PreUpdate, the pointer's hit test and buttons, typed text, the focused control's
 * own Update, neighbour links, then Tab and action navigation. The first stage that takes the
 * frame ends it. Every focus change goes through SetFocusNode, and tooltip timing counts from
 * hoverStart_, where 0 means nothing is being timed.
 */
#include "scene/ControlHost.h"

#include <new>

#include "base/ActionMap.h"
#include "base/InputDevice.h"
#include "base/WrappingInt32.h"
#include "scene/Control.h"

namespace orrivel {

ControlHost::~ControlHost() {
  // Each pop clears the current list first, so every saved list's controls get their host_ reset
  // before the last restored list is cleared below.
  while (PopControls() == 0) {
  }
  Clear();
}

// --- the lists ---------------------------------------------------------------------

ControlHost::Node* ControlHost::FindIn(const List& list, const Control* control) {
  // A linear search from head to tail; null when the control is not in this list.
  for (Node* node = list.head; node != nullptr; node = node->next)
    if (node->control == control) return node;
  return nullptr;
}

// A head or tail node moves the list's end to its neighbour. The caller must already have dropped
// any focused_ or hovered_ pointer to the node, because it is deleted here.
void ControlHost::Unlink(List& list, Node* node) {
  (node->prev != nullptr ? node->prev->next : list.head) = node->next;
  (node->next != nullptr ? node->next->prev : list.tail) = node->prev;
  delete node;
}

std::vector<Control*> ControlHost::Controls() const {
  std::vector<Control*> out;
  for (Node* node = current_.head; node != nullptr; node = node->next) out.push_back(node->control);
  return out;
}

// Index trace on the list A, B, C: index 1 walks to B and inserts between A and B; index 5 runs
// off the end, so before is null and the node is appended after C.
uint32_t ControlHost::AddControl(Control* control, int32_t index) {
  if (control == nullptr) return 1;
  if (control->host_ != nullptr) return 2;
  Node* node = new (std::nothrow) Node;
  if (node == nullptr) return 3;
  node->control = control;
  Node* before = nullptr;
  if (index >= 0) {
    before = current_.head;
    for (int32_t i = 0; i < index && before != nullptr; ++i) before = before->next;
  }
  node->next = before;
  node->prev = before != nullptr ? before->prev : current_.tail;
  (node->prev != nullptr ? node->prev->next : current_.head) = node;
  (before != nullptr ? before->prev : current_.tail) = node;
  // Marks the control as taken, which makes a second AddControl answer 2.
  control->host_ = this;
  return 0;
}

void ControlHost::RemoveControl(Control* control) {
  if (control == nullptr) return;
  // Hover is dropped while the node still exists, because ClearHover reads hovered_->control.
  if (IsHovered(control)) ClearHover();
  List* list = &current_;
  Node* node = FindIn(current_, control);
  // Saved lists are searched oldest first, after the current one.
  for (size_t i = 0; node == nullptr && i < saved_.size(); ++i) {
    list = &saved_[i];
    node = FindIn(*list, control);
  }
  if (node == nullptr) return;
  // The focus is dropped here directly, not through SetFocusNode, so the hover is not touched and
  // only OnFocusLost runs, with no new control.
  if (node == focused_) {
    focused_ = nullptr;
    control->OnFocusLost(nullptr);
  }
  Unlink(*list, node);
  control->host_ = nullptr;
}

void ControlHost::Clear() {
  // An empty list returns at once and leaves focus, hover and pointer as they are.
  if (current_.head == nullptr) return;
  // OnFocusLost runs while the nodes still exist.
  SetFocusNode(nullptr, 1);
  ClearHover();
  // The next frame then counts as a pointer move and hit-tests again.
  ForgetPointer();
  for (Node* node = current_.head; node != nullptr;) {
    // The next node is read before the current one is deleted.
    Node* next = node->next;
    node->control->host_ = nullptr;
    delete node;
    node = next;
  }
  current_ = List{};
}

uint32_t ControlHost::PushControls() {
  // An empty list is never saved, so every entry in saved_ has a head.
  if (current_.head == nullptr) return 1;
  // Focus and hover point into the list being set aside, so they are dropped first.
  ResetInput();
  saved_.push_back(current_);
  current_ = List{};
  return 0;
}

uint32_t ControlHost::PopControls() {
  if (saved_.empty()) return 1;
  // The current controls leave the host before the saved list replaces them.
  Clear();
  current_ = saved_.back();
  saved_.pop_back();
  // The restored list comes back with nothing focused or hovered, and no focus event fires.
  focused_ = hovered_ = nullptr;
  return 0;
}

// --- focus and hover ---------------------------------------------------------------

bool ControlHost::Eligible(const Control* control) { return control->IsEnabled() && control->IsVisible(); }

bool ControlHost::IsFocused(const Control* control) const {
  return control != nullptr && focused_ != nullptr && focused_->control == control;
}

bool ControlHost::IsHovered(const Control* control) const {
  return control != nullptr && hovered_ != nullptr && hovered_->control == control;
}

Control* ControlHost::GetFocused() const { return focused_ != nullptr ? focused_->control : nullptr; }
Control* ControlHost::GetHovered() const { return hovered_ != nullptr ? hovered_->control : nullptr; }

void ControlHost::SetFocusNode(Node* node, int32_t direction) {
  // Refocusing the same node fires no events.
  if (node == focused_) return;
  Node* old = focused_;
  focused_ = node;
  ClearHover();
  // When the keys or a script move the focus, the pointer's hover is held until RunFrame sees the
  // pointer move. Inside the pointer's own turn it is not held.
  if (!pointerTurn_) hoverHeld_ = true;
  Control* oldControl = old != nullptr ? old->control : nullptr;
  Control* newControl = node != nullptr ? node->control : nullptr;
  // The losing control hears first; each side is told the other control.
  if (oldControl != nullptr) oldControl->OnFocusLost(newControl);
  if (newControl != nullptr) newControl->OnFocusGained(oldControl, direction);
}

uint32_t ControlHost::SetFocus(Control* control) {
  if (current_.head == nullptr) return 1;
  if (control == nullptr) {
    SetFocusNode(nullptr, 1);
    return 0;
  }
  Node* node = FindIn(current_, control);
  if (node == nullptr) return 2;
  if (!Eligible(control)) return 3;
  SetFocusNode(node, 1);
  return 0;
}

int32_t ControlHost::MoveFocus(bool forwards) {
  if (current_.head == nullptr) return 1;
  // Example on A, B, C with B focused and moving forwards: the first loop tries C. If C is not
  // eligible, the second loop tries A and stops before B. If only B is eligible, the result is -1.
  auto step = [forwards](Node* node) { return forwards ? node->next : node->prev; };
  Node* start = forwards ? current_.head : current_.tail;
  Node* found = nullptr;
  for (Node* node = focused_ != nullptr ? step(focused_) : start; node != nullptr && !found; node = step(node))
    if (Eligible(node->control)) found = node;
  if (found == nullptr && focused_ != nullptr) {
    for (Node* node = start; node != focused_ && !found; node = step(node))
      if (Eligible(node->control)) found = node;
  }
  // With nothing focused, the first loop already covered the whole list, so 2 means that no
  // control is eligible.
  if (found == nullptr) return focused_ == nullptr ? 2 : -1;
  SetFocusNode(found, forwards ? 1 : 0);
  return 0;
}

int32_t ControlHost::FocusNext() { return MoveFocus(true); }
int32_t ControlHost::FocusPrevious() { return MoveFocus(false); }

bool ControlHost::ClearHover() {
  if (hovered_ == nullptr) return false;
  Control* control = hovered_->control;
  // Cleared before OnPointerLeave, so the callback already sees nothing hovered.
  hovered_ = nullptr;
  control->OnPointerLeave();
  HideTooltip();
  return true;
}

// --- tooltips ---------------------------------------------------------------------

void ControlHost::SetTooltip(bool enabled, uint32_t delay, uint32_t duration) {
  tooltipEnabled_ = enabled;
  tooltipDelay_ = delay;
  tooltipDuration_ = duration;
  if (!enabled) HideTooltip();
}

void ControlHost::HideTooltip() {
  if (!tooltipShown_) return;
  HideTooltipBox();
  tooltipShown_ = false;
  // Timing stops here, so no tooltip shows again until TrackPointer starts a new hover.
  hoverStart_ = 0;
}

// --- the frame ----------------------------------------------------------------------

void ControlHost::ResetInput() {
  SetFocusNode(nullptr, 1);
  ClearHover();
  hoverStart_ = 0;
  ForgetPointer();
}

void ControlHost::SetInputEnabled(bool enable) {
  // The reset runs while input still counts as on.
  if (!enable) ResetInput();
  inputEnabled_ = enable;
}

uint8_t ControlHost::HandleNavigation(ActionMap* actions) {
  InputDevice* keyboard = GetKeyboard();
  if (keyboard == nullptr || actions == nullptr) return kStepNone;
  const bool tab = keyboard->IsPressed(kKeyTab);
  const bool shift = keyboard->IsDown(kKeyRightShift) || keyboard->IsDown(kKeyLeftShift);
  // Shift+Tab is tested first because Tab alone also means forwards. Actions 0 and 2 go backwards
  // and 1 and 3 go forwards; when both kinds are pressed, backwards wins.
  if (actions->IsPressed(0) || actions->IsPressed(2) || (tab && shift)) return kStepBackwards;
  if (actions->IsPressed(1) || actions->IsPressed(3) || tab) return kStepForwards;
  return kStepNone;
}

bool ControlHost::ApplyNavigation(Control* focused, uint8_t step) {
  int32_t result;
  if (step == kStepBackwards) {
    result = FocusPrevious();
  } else if (step == kStepForwards) {
    result = FocusNext();
  } else {
    return false;
  }
  if (result == 0) return true;
  // A result of -1 means the focused control is the only eligible one.
  if (result == -1 && focused != nullptr) {
    // Nothing else to go to: the control hears again that it has the focus.
    focused->OnFocusGained(focused, step == kStepForwards ? 1 : 0);
    return true;
  }
  return false;
}

ControlHost::Node* ControlHost::HitNode(int32_t x, int32_t y) const {
  // The first eligible node from the head wins where controls overlap.
  for (Node* node = current_.head; node != nullptr; node = node->next)
    if (Eligible(node->control) && node->control->HitTest(x, y)) return node;
  return nullptr;
}

void ControlHost::TrackPointer(uint32_t now, int32_t x, int32_t y) {
  // While a hover is being timed, any pointer movement restarts the tooltip delay.
  if (hoverStart_ != 0) hoverStart_ = now;
  lastX_ = x;
  lastY_ = y;
  // A locked pointer keeps its current hover, but moves are still reported below.
  if (!pointerLocked_) {
    Node* hit = HitNode(x, y);
    if (hit != hovered_) {
      if (hovered_ != nullptr) hovered_->control->OnPointerLeave();
      // A focused control that is not under the pointer also hears that the pointer left.
      if (focused_ != nullptr && focused_ != hit) focused_->control->OnPointerLeave();
      hovered_ = hit;
      if (hit != nullptr) hit->control->OnPointerEnter();
      HideTooltip();
      hoverStart_ = now;
    }
  }
  if (hovered_ != nullptr) {
    Control* control = hovered_->control;
    // Coordinates are made relative to the control's position.
    control->OnPointerMove(WrappingMinus(x, control->GetX()), WrappingMinus(y, control->GetY()));
  }
}

void ControlHost::TimeTooltip(uint32_t now, int32_t x, int32_t y) {
  // Unsigned subtraction. Example: hoverStart_ 1000, delay 500, duration 2000 shows the tooltip
  // from now 1500 to 3500 and hides it once now passes 3500. A duration of 0 never hides it here.
  const uint32_t elapsed = now - hoverStart_;
  const char* name = hovered_->control->GetName();
  if (name != nullptr && !tooltipShown_ && tooltipEnabled_ && hoverStart_ != 0) {
    if (elapsed >= tooltipDelay_ && (tooltipDuration_ == 0 || elapsed <= tooltipDelay_ + tooltipDuration_)) {
      ShowTooltip(name, x, y);
      tooltipShown_ = true;
    }
  } else if (tooltipShown_ && tooltipDuration_ != 0 && elapsed > tooltipDelay_ + tooltipDuration_) {
    HideTooltip();
  }
}

void ControlHost::TickControls(uint32_t now) {
  for (Node* node = current_.head; node != nullptr;) {
    // The next node is read first, so a Tick that removes its own control does not break the walk.
    Node* next = node->next;
    if (node->control->IsEnabled() && node->control->IsVisible()) node->control->Tick(now);
    node = next;
  }
}

bool ControlHost::TrackPointerButtons(uint32_t now, bool moved, int32_t x, int32_t y) {
  // What the pointer does here (a text entry's hit test takes the focus)
  // is its own doing: the hover may come back at once.
  pointerTurn_ = true;
  // A pointer at rest still finds a control shown, enabled or added under
  // it since (and lets go of one that went away) without waiting to move;
  // not after the keys or a script moved the focus, which drops the hover
  // until the pointer moves.
  if (moved || (!pointerLocked_ && !hoverHeld_ && HitNode(x, y) != hovered_)) {
    TrackPointer(now, x, y);
  } else if (hovered_ != nullptr) {
    // With no move and the hover unchanged, only the tooltip timing advances.
    TimeTooltip(now, x, y);
  }
  bool pressed = false;
  if (hovered_ != nullptr) {
    Control* control = hovered_->control;
    pressed = control->OnPointerButtons(WrappingMinus(x, control->GetX()), WrappingMinus(y, control->GetY()),
                                        GetPointerDevice());
    // A press on the control takes precedence over its tooltip.
    if (pressed) HideTooltip();
  }
  pointerTurn_ = false;
  return pressed;
}

int32_t ControlHost::Update(uint32_t now) {
  // Kept for GetLastResult.
  lastResult_ = RunFrame(now);
  return lastResult_;
}

bool ControlHost::FollowNeighbourLink(Control* focused, ActionMap* actions) {
  if (focused == nullptr || actions == nullptr) return false;
  // A link to a control that cannot take the focus (hidden, disabled, not
  // listed) gives way to the next action's.
  for (uint32_t action = 0; action < 4; ++action) {
    // The action index also selects the neighbour, so action 0 follows neighbour 0, and so on.
    Control* neighbour = focused->GetNeighbour(int32_t(action));
    if (neighbour != nullptr && actions->IsPressed(action) && SetFocus(neighbour) == 0) return true;
  }
  return false;
}

int32_t ControlHost::RunFrame(uint32_t now) {
  if (!inputEnabled_) return kUpdateOff;
  int32_t x = 0, y = 0;
  GetPointerPos(&x, &y);
  bool moved = x != lastX_ || y != lastY_;
  // PreUpdate may rewrite moved or refuse the frame.
  if (!PreUpdate(now, &moved, x, y)) return kUpdateOff;
  // A real move ends a hold that a focus change set.
  if (moved) hoverHeld_ = false;
  if (TrackPointerButtons(now, moved, x, y)) return kUpdateButtons;
  Control* focused = GetFocused();
  if (DeliverTypedText(focused)) return kUpdateTyped;
  ActionMap* actions = GetActionMap();
  // A focused control that consumes the input keeps the neighbour links and navigation from also
  // acting on it.
  if (focused != nullptr && focused->Update(actions)) return kUpdateFocused;
  if (FollowNeighbourLink(focused, actions)) return kUpdateFocusMoved;
  return ApplyNavigation(focused, HandleNavigation(actions)) ? kUpdateFocusMoved : kUpdateIdle;
}

}  // namespace orrivel
