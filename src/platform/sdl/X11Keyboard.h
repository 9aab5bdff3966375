#pragma once

// The keyboard as the X server has it, whichever window has the input
// focus. SDL's own key state holds only the keys it was told of while one
// of its windows had the focus: before the program shows a window, every
// key reads as free there.

#include <array>
#include <cstdint>

namespace orrivel::platform::sdl {

// Fills 256 bytes indexed by the engine's key codes: 0x80 for a key the
// server has down now, else 0. Keys are found by what they mean (their
// symbols in the server's keyboard map), not by the keyboard's raw
// numbering, which differs between servers. False, with nothing filled,
// when the X library SDL loaded is not there or the server cannot be
// reached.
bool ReadX11Keyboard(std::array<uint8_t, 256>& state);

}  // namespace orrivel::platform::sdl
