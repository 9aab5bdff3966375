#pragma once
// A hold of the program's start, for the tests that need something to
// happen while the start is under way however fast the machine is: with
// ORRIVEL_HOLD_START="<stage>:<file>" the start waits at the stage named
// until the file exists; "<file>.waiting" is made when the wait begins.
// Several holds are separated by ';' ("<stage>:<file>;<stage>:<file>").
// Without it (a player's run) nothing waits.
namespace orrivel::platform {

// The stages: "registered" (the back end is up and has told the desktop's
// session manager of the game), "boot" (the scripts' boot, on the thread
// that runs it), "screen" (the text frame's first screen is being built:
// its bar's buttons are being loaded) and "built" (that screen is built;
// the scripts' step that built it goes on). Each holds once.
void HoldStartAt(const char* stage);

}  // namespace orrivel::platform
