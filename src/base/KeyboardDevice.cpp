/*
 * Implements the base keyboard's table queries and lock-key refresh, each under the device's lock.
 */
#include "base/KeyboardDevice.h"

#include "platform/InputSource.h"
#include "platform/KeyTable.h"

namespace orrivel {

bool KeyboardDevice::IsPressed(uint8_t code) const {
  const StateLock locked(stateMutex_);
  // Pressed means up in the previous table and down in the current one, so a held key reports
  // once.
  return (Previous()[code] & 0x80) == 0 && (Current()[code] & 0x80) != 0;
}

int32_t KeyboardDevice::FirstDown() const {
  // The lock is held across the whole scan so no poll flips the tables halfway. IsDown takes it
  // again, which the recursive mutex allows.
  const StateLock locked(stateMutex_);
  for (int32_t code = 0; code < 256; ++code) {
    if (IsDown(uint8_t(code))) return code;
  }
  return -1;
}

int32_t KeyboardDevice::FirstPressed() const {
  const StateLock locked(stateMutex_);
  for (int32_t code = 0; code < 256; ++code) {
    if (IsPressed(uint8_t(code))) return code;
  }
  return -1;
}

void KeyboardDevice::RefreshLockStates() {
  platform::InputSource& source = platform::CurrentInputSource();
  // The system is asked before the lock is taken, so the lock is not held across these calls.
  const bool scroll = source.IsLockOn(platform::VK_SCROLL);
  const bool caps = source.IsLockOn(platform::VK_CAPITAL);
  const bool num = source.IsLockOn(platform::VK_NUMLOCK);
  const StateLock locked(stateMutex_);
  scrollLock_ = scroll;
  capsLock_ = caps;
  numLock_ = num;
}

void KeyboardDevice::ClearTables() {
  const StateLock locked(stateMutex_);
  for (Table& table : tables_) table.fill(0);
}

}  // namespace orrivel
