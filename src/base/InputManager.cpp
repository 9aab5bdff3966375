/*
 * Owns the input devices and the action maps built over them, and routes window messages to them.
 * InitDirectInput can create a loader; while one exists, CreateDevices and AddJoystick refuse, so
 * every device comes from the message- and API-based classes here. Activate acquires the devices
 * and Deactivate releases them. Update polls them only while active, and polls joysticks only
 * while enabled. Key and button messages reach the keyboard or mouse only when it is the
 * message-fed kind, found by dynamic_cast.
 */
#include "base/InputManager.h"

#include <new>

#include "base/ActionMap.h"
#include "base/ApiKeyboard.h"
#include "base/ApiMouse.h"
#include "base/FullApiKeyboard.h"
#include "base/MessageKeyboard.h"
#include "base/MessageMouse.h"
#include "base/WinmmJoystick.h"
#include "platform/KeyTable.h"

namespace orrivel {

InputManager::InputManager() = default;

InputManager::~InputManager() {
  // ReleaseDevices clears the maps before the devices they hold; the loader goes last.
  ReleaseDevices();
  loader_.reset();
}

int32_t InputManager::InitDirectInput(bool use, uintptr_t instance) {
  // Re-initializing drops every device and map, so CreateDevices must run again afterwards.
  // Results: 0 also when unused, 1 no instance, 2 allocation failed, 3 the loader's Create failed
  // (the loader is then freed).
  ReleaseDevices();
  loader_.reset();
  if (!use) return 0;
  if (instance == 0) return 1;
  auto loader = std::unique_ptr<DirectInputLoader>(new (std::nothrow) DirectInputLoader());
  if (!loader) return 2;
  if (loader->Create(instance) != 0) return 3;
  loader_ = std::move(loader);
  return 0;
}

int32_t InputManager::CreateDevices(platform::WindowId, int32_t keyboardKind, int32_t mouseKind) {
  // With an interface both devices would be its own; this system never has one.
  if (loader_) return 4;
  // The kind is recorded before it is checked, so a rejected kind still changes method_.
  method_ = uint8_t(keyboardKind);
  std::unique_ptr<KeyboardDevice> keyboard;
  switch (keyboardKind) {
    case kInputWindowsApi: keyboard.reset(new (std::nothrow) FullApiKeyboard()); break;
    case kInputWindowMessages: keyboard.reset(new (std::nothrow) MessageKeyboard()); break;
    case kInputShortKeyList: keyboard.reset(new (std::nothrow) ApiKeyboard()); break;
    default: return 1;
  }
  if (!keyboard) return 3;
  // The maps hold the devices they were built over.
  DeleteActionMaps();
  keyboard_ = std::move(keyboard);
  std::unique_ptr<MouseDevice> mouse;
  switch (mouseKind) {
    case kInputWindowsApi: mouse.reset(new (std::nothrow) ApiMouse()); break;
    case kInputWindowMessages: mouse.reset(new (std::nothrow) MessageMouse()); break;
    // A rejected mouse kind returns 2 with the new keyboard already installed and the previous
    // mouse kept.
    default: return 2;
  }
  if (!mouse) return 3;
  mouse_ = std::move(mouse);
  return 0;
}

void InputManager::DeleteActionMaps() { actionMaps_.clear(); }

void InputManager::ReleaseDevices() {
  DeleteActionMaps();
  keyboard_.reset();
  mouse_.reset();
  joysticks_.clear();
}

int32_t InputManager::AddJoystick(int32_t deviceNumber, platform::WindowId) {
  if (loader_) return 1;
  auto joystick = std::unique_ptr<WinmmJoystick>(new (std::nothrow) WinmmJoystick());
  // Allocation failure and a failing Open both give 2; the joystick is then discarded.
  if (!joystick || joystick->Open(deviceNumber, false, true) != 0) return 2;
  int32_t opened = joystick->DeviceNumber();
  joysticks_.push_back(std::move(joystick));
  // Returns the device number the opened joystick reports. GetJoystick instead takes the position
  // in the list, in order of addition.
  return opened;
}

JoystickDevice* InputManager::GetJoystick(uint32_t n) const {
  return n < joysticks_.size() ? joysticks_[n].get() : nullptr;
}

int32_t InputManager::CreateActionMap(uint32_t count, ActionMap** out) {
  // Cleared first, so *out is null on every failure. The map stays owned by actionMaps_, and the
  // pointer only borrows it.
  if (out) *out = nullptr;
  auto map = std::unique_ptr<ActionMap>(new (std::nothrow) ActionMap(this));
  if (!map) return 1;
  // A failing Create frees the map, so nothing is added.
  if (map->Create(count) != 0) return 2;
  if (out) *out = map.get();
  actionMaps_.push_back(std::move(map));
  return 0;
}

void InputManager::Activate() {
  active_ = true;
  if (keyboard_) {
    keyboard_->Acquire();
    // The lock keys may have changed while inactive, so they are read again on activation.
    keyboard_->RefreshLockStates();
  }
  if (mouse_) mouse_->Acquire();
  for (auto& joystick : joysticks_) joystick->Acquire();
}

void InputManager::Deactivate() {
  active_ = false;
  if (keyboard_) keyboard_->Unacquire();
  if (mouse_) mouse_->Unacquire();
  for (auto& joystick : joysticks_) joystick->Unacquire();
}

void InputManager::Update() {
  // While inactive no device is polled, but the image cursor still follows the tracked position.
  if (!active_) {
    if (mouse_) mouse_->UpdateImageCursor();
    return;
  }
  if (keyboard_) keyboard_->Poll();
  if (mouse_) {
    mouse_->Poll();
    mouse_->UpdateImageCursor();
  }
  if (joysticksEnabled_) {
    for (auto& joystick : joysticks_) joystick->Poll();
  }
}

void InputManager::SetJoysticksEnabled(bool on) {
  joysticksEnabled_ = on;
  // Disabling puts each joystick at rest, so held directions or buttons do not stay down while
  // polls stop.
  if (!on) {
    for (auto& joystick : joysticks_) joystick->Reset();
  }
}

bool InputManager::OnKeyDown(uintptr_t virtualKey, intptr_t lParam) {
  // The lock keys are read again on their key-down for any keyboard kind. The event itself reaches
  // only a MessageKeyboard.
  if (keyboard_ && (virtualKey == platform::VK_CAPITAL || virtualKey == platform::VK_NUMLOCK ||
                    virtualKey == platform::VK_SCROLL)) {
    keyboard_->RefreshLockStates();
  }
  auto* keyboard = dynamic_cast<MessageKeyboard*>(keyboard_.get());
  return keyboard && keyboard->OnKeyDown(uint32_t(virtualKey), lParam);
}

bool InputManager::OnKeyUp(uintptr_t virtualKey, intptr_t lParam) {
  auto* keyboard = dynamic_cast<MessageKeyboard*>(keyboard_.get());
  return keyboard && keyboard->OnKeyUp(uint32_t(virtualKey), lParam);
}

bool InputManager::OnMouseWheel(uintptr_t wParam) {
  if (!mouse_) return false;
  mouse_->OnWheel(wParam);
  return true;
}

// Button 0 is left, 1 right and 2 middle. Only a MessageMouse takes them; otherwise the result is
// false.
bool InputManager::FeedMouseButton(uint8_t button, bool down) {
  auto* mouse = dynamic_cast<MessageMouse*>(mouse_.get());
  if (!mouse) return false;
  return down ? mouse->OnButtonDown(button) : mouse->OnButtonUp(button);
}

bool InputManager::OnLeftButtonDown(uintptr_t, intptr_t) { return FeedMouseButton(0, true); }
bool InputManager::OnLeftButtonUp(uintptr_t, intptr_t) { return FeedMouseButton(0, false); }
bool InputManager::OnRightButtonDown(uintptr_t, intptr_t) { return FeedMouseButton(1, true); }
bool InputManager::OnRightButtonUp(uintptr_t, intptr_t) { return FeedMouseButton(1, false); }
bool InputManager::OnMiddleButtonDown(uintptr_t, intptr_t) { return FeedMouseButton(2, true); }
bool InputManager::OnMiddleButtonUp(uintptr_t, intptr_t) { return FeedMouseButton(2, false); }

// The mouse keeps these pointers and reads through them on later queries, so they must stay valid
// while set.
void InputManager::SetCursorPositionTarget(const int32_t* x, const int32_t* y) {
  if (mouse_) mouse_->SetTrackedPosition(x, y);
}

void InputManager::ShowSystemCursor(bool show) {
  if (mouse_) mouse_->ShowSystemCursor(show);
}

}  // namespace orrivel
