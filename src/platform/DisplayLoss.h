#pragma once
// The display going away under a running program (its X server ended).
// Where the back end can keep the program running on the dead connection,
// the run ends the orderly way, as on a stop signal, and its exit-time
// writes happen there. Where it cannot (a connection of the window
// library's own that ends the process once told), the last action below
// is all that runs before the program ends.
namespace orrivel::platform {

// What to write when the program must end on a lost display without its
// orderly road (null for nothing). It runs once, on whichever thread saw
// the connection end, and must not reach the display.
void SetLostDisplayLastAction(void (*action)());
// Runs the last action, once per process; a second caller waits for the
// first caller's to finish.
void RunLostDisplayLastAction();

}  // namespace orrivel::platform
