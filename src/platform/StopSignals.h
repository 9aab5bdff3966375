#pragma once
// Interrupt, termination and hang-up signals, with a window or without.
// The handlers only note the signal; the back end in use turns the note
// into WM_QUIT on its next pass, so the program ends the same orderly way
// (the exit-time writes happen) instead of being killed.
namespace orrivel::platform {

// Routes SIGINT, SIGTERM and SIGHUP to the note. Only the first is noted:
// any later one of them ends the program at once, as the signal's default
// does, so a stuck run can still be stopped. SIGXFSZ is ignored, so that a
// write past the file-size limit fails instead of killing the program, and
// SIGPIPE, so that a write to a connection that went away fails too.
// Installing again forgets the signals seen so far.
void InstallStopSignalHandlers();
// Ignores SIGPIPE and SIGXFSZ only, as the handlers above do. Whatever
// opens a connection to the desktop (the display, the session manager)
// does this first: the connection may break before the stop handlers are
// in, and a write to it must fail, not end the program.
void IgnoreFailedWriteSignals();
// What runs in the signal handler just before a second stop signal ends the
// program (null for nothing): it must be as safe there as it can be made.
void SetStopSignalLastAction(void (*action)());
// Notes a stop as the first stop signal does, for a run that must end in
// order for a reason of its own (the display went away). Safe in a
// handler and from any thread.
void NoteOrderlyStop();
// True when a stop signal came since the last call; clears the note.
bool TakeStopRequest();
// True when a stop signal came and was not taken yet.
bool StopRequestPending();
// True once a stop signal came, taken or not: the run is ending. What
// would wait for a player from then on (a box, a dialog, the next step of
// the start) does not begin, so the run ends on the first signal wherever
// it was.
bool StopSignalled();

}  // namespace orrivel::platform
