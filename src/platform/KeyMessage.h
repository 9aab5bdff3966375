#pragma once
// What a key message's lParam says of its key beyond the virtual key in
// wParam, as the desktop's key messages say it: the key's code in the
// keyboard's own numbering (the low seven bits at bits 16-22, its scan
// code; the high bit as the extended-key flag, bit 24), which tells apart
// the keys that share a virtual key (Numpad Enter and Enter, the right and
// left Ctrl and Alt, the two Shift keys). Bit 25, a bit the desktop keeps
// reserved, says that Ctrl was held when the key went down: the character
// a key makes is that of the modifiers that went with it, not of those the
// keyboard has reached when the message is taken from the queue.
#include <cstdint>

namespace orrivel::platform {

constexpr uint32_t KF_EXTENDED_BIT = 1u << 24;
constexpr uint32_t KF_CONTROL_HELD_BIT = 1u << 25;

// The bits 16-24 of a key code.
uint32_t KeyMessageBits(uint8_t code);
// The key code a key message names; 0 when it names none.
uint8_t KeyCodeOfKeyMessage(intptr_t lParam);

}  // namespace orrivel::platform
