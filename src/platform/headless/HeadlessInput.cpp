/*
 * Implements the keyboard, lock-key, cursor and joystick state of an in-memory input device. A key
 * holds 0x80 while down; PressKey turns a lock over only on a fresh press of a key whose key-table
 * row names Caps, Num or Scroll Lock. Cursor handles are made-up numbers: 0x100 plus a system
 * shape from 0 to 12, or 0x10000 plus a registered resource id, and 0 otherwise. Joysticks live in
 * 16 fixed slots, and FindStick rejects indexes past them.
 */
#include "platform/headless/HeadlessInput.h"

#include <algorithm>

#include "platform/KeyTable.h"

namespace orrivel::platform {

bool HeadlessInput::IsLockOn(uint32_t virtualKey) {
  switch (virtualKey) {
    case VK_CAPITAL: return capsLock_;
    case VK_NUMLOCK: return numLock_;
    case VK_SCROLL: return scrollLock_;
    default: return false;
  }
}

void HeadlessInput::SetLock(uint32_t virtualKey, bool on) {
  switch (virtualKey) {
    case VK_CAPITAL: capsLock_ = on; break;
    case VK_NUMLOCK: numLock_ = on; break;
    case VK_SCROLL: scrollLock_ = on; break;
    default: break;
  }
}

void HeadlessInput::PressKey(uint8_t code, bool down) {
  // Read before SetKey, so a repeated KeyDown on a held key does not turn the lock over again.
  const bool wasDown = keys_[code] != 0;
  SetKey(code, down);
  if (!down || wasDown) return;
  const KeyTableRow* row = FindKeyRow(code);
  if (row == nullptr) return;
  const uint32_t lock = row->virtualKey;
  // With Caps Lock off, a press turns it on; releasing does nothing, and the next press turns it
  // off.
  if (lock == VK_CAPITAL || lock == VK_NUMLOCK || lock == VK_SCROLL) SetLock(lock, !IsLockOn(lock));
}

uint32_t HeadlessInput::SystemCursor(int32_t shape) {
  // Shape 12 gives 0x10C; -1 or 13 give 0.
  if (shape < 0 || shape > 12) return 0;
  return 0x100 + uint32_t(shape);
}

uint32_t HeadlessInput::ResourceCursor(uint32_t resourceId) {
  // Only ids added by AddResourceCursor get a handle.
  if (std::find(resources_.begin(), resources_.end(), resourceId) == resources_.end()) return 0;
  return 0x10000 + resourceId;
}

HeadlessInput::Stick* HeadlessInput::FindStick(uint32_t device) {
  // Indexes 16 and above get null, and the callers treat that as no device.
  if (device >= sticks_.size()) return nullptr;
  return &sticks_[device];
}

bool HeadlessInput::JoystickCapabilities(uint32_t device, JoystickCaps& caps) {
  Stick* stick = FindStick(device);
  // A plugged slot counts as absent here when its index is at or past the count set by
  // SetJoystickDeviceCount; ReadJoystick does not check that count.
  if (!stick || !stick->present || device >= deviceCount_) return false;
  caps = stick->caps;
  return true;
}

bool HeadlessInput::ReadJoystick(uint32_t device, JoystickPosition& position) {
  Stick* stick = FindStick(device);
  if (!stick || !stick->present || stick->failRead) return false;
  // Only successful reads are counted.
  ++stick->reads;
  position = stick->position;
  return true;
}

void HeadlessInput::PlugJoystick(uint32_t device, const JoystickCaps& caps) {
  if (Stick* stick = FindStick(device)) {
    stick->present = true;
    stick->caps = caps;
    // At rest in the middle of its travel.
    stick->position.x = uint32_t((int64_t(caps.xMin) + caps.xMax) / 2);
    stick->position.y = uint32_t((int64_t(caps.yMin) + caps.yMax) / 2);
    stick->position.buttons = 0;
  }
}

void HeadlessInput::UnplugJoystick(uint32_t device) {
  // Resetting to a default Stick also clears the read count and any forced read failure.
  if (Stick* stick = FindStick(device)) *stick = Stick{};
}

void HeadlessInput::MoveJoystick(uint32_t device, uint32_t x, uint32_t y) {
  if (Stick* stick = FindStick(device)) {
    stick->position.x = x;
    stick->position.y = y;
  }
}

void HeadlessInput::SetJoystickButtons(uint32_t device, uint32_t buttons) {
  if (Stick* stick = FindStick(device)) stick->position.buttons = buttons;
}

void HeadlessInput::FailJoystickRead(uint32_t device, bool fail) {
  if (Stick* stick = FindStick(device)) stick->failRead = fail;
}

int HeadlessInput::JoystickReads(uint32_t device) const {
  // Slots out of range report 0 reads.
  return device < sticks_.size() ? sticks_[device].reads : 0;
}

}  // namespace orrivel::platform
