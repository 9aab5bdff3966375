#pragma once
// A hold of the program's start, for the tests that need something to
// happen while the start is under way however fast the machine is: with
// ORRIVEL_HOLD_START="<stage>:<file>" the start waits at the stage named
// until the file exists; "<file>.waiting" is made when the wait begins.
// While held, the start is at rest for a session manager's save, as a
// start busy with its files is between two of them.
// Without it (a player's run) nothing waits.
namespace orrivel::platform {

// The stages: "registered" (the back end is up and has told the desktop's
// session manager of the game), "boot" (the scripts' boot, on the thread
// that runs it) and "screen" (the scripts' step that builds the text
// frame's first screen, between two of its bar's buttons). Each holds
// once.
void HoldStartAt(const char* stage);

}  // namespace orrivel::platform
