#pragma once
// A hold of the program's start, for the tests that need something to
// happen while the start is under way however fast the machine is: with
// ORRIVEL_HOLD_START="<stage>:<file>" the start waits at the stage named
// until the file exists; "<file>.waiting" is made when the wait begins.
// Without it (a player's run) nothing waits.
namespace orrivel {

// The stages: "registered" (the back end is up and has told the desktop's
// session manager of the game) and "boot" (the scripts' boot, on the
// thread that runs it).
void HoldStartAt(const char* stage);

}  // namespace orrivel
