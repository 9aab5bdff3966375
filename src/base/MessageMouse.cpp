/*
 * Gathers button messages in record 0 and turns them into readings on each poll.
 */
#include "base/MessageMouse.h"

namespace orrivel {

bool MessageMouse::OnButtonDown(uint8_t button) {
  if (button > 2) return false;
  const StateLock locked(stateMutex_);
  uint8_t& byte = records_[0].buttons[button];
  // Sets bit 7 (held) and an event bit in the nibble gathering this frame: 0x10 in phase 0, 0x01
  // in phase 1.
  byte = uint8_t(byte | 0x80 | (phase_ ? 0x01 : 0x10));
  return true;
}

bool MessageMouse::OnButtonUp(uint8_t button) {
  if (button > 2) return false;
  const StateLock locked(stateMutex_);
  records_[0].buttons[button] &= 0x7F;
  return true;
}

int32_t MessageMouse::Poll() {
  const StateLock locked(stateMutex_);
  uint8_t keep = phase_ ? 0x0F : 0xF0;
  // Clears the nibble just read while keeping bit 7, then moves the wheel gathered since the last
  // poll into the record being written.
  for (uint8_t& byte : records_[0].buttons) byte = uint8_t(byte & (keep | 0x80));
  WriteRecord().wheel = pendingWheel_;
  pendingWheel_ = 0;
  FlipRecords();
  phase_ ^= 1;
  return 0;
}

}  // namespace orrivel
