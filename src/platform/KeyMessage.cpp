/*
 * Packs a key code into a key message's lParam bits and reads it back, with the code's high bit
 * carried as the extended-key flag.
 */
#include "platform/KeyMessage.h"

namespace orrivel::platform {

uint32_t KeyMessageBits(uint8_t code) {
  // For example, 0x9C gives 0x1C << 16 plus bit 24, and KeyCodeOfKeyMessage turns that back into
  // 0x9C.
  return (uint32_t(code & 0x7F) << 16) | ((code & 0x80) ? KF_EXTENDED_BIT : 0);
}

uint8_t KeyCodeOfKeyMessage(intptr_t lParam) {
  const uint32_t bits = uint32_t(lParam);
  return uint8_t(((bits >> 16) & 0x7F) | ((bits & KF_EXTENDED_BIT) ? 0x80 : 0));
}

}  // namespace orrivel::platform
