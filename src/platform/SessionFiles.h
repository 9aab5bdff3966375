#pragma once
// Whether the program holds anything a session manager's save would have
// it write. Until the game has started there is nothing the player could
// lose (what the start reads is on disk as it was read), and a save asked
// meanwhile is answered at once, however long the start takes.
//
// From then on the save is written by the thread that owns what it writes,
// between two changes of it: between two frames, and, inside one long piece
// of work (a script step that builds a screen, a load), at each game file
// it opens (AtSessionSavePoint). The manager hears the answer that soon,
// however long the work takes.
namespace orrivel::platform {

void SetSessionHasFilesToWrite(bool has);
bool SessionHasFilesToWrite();

// A save the session manager asked for waits for the threads that write
// it (set by the session manager's client until it has answered).
void SetSessionSaveWaiting(bool waiting);
// What a thread does at such a point to take a save that waits (the back
// end's: its share of the save, on whichever thread it belongs); none
// clears it.
void SetSessionSavePointAction(void (*action)());
// A point where what a session save writes is at rest on this thread: a
// save that waits is taken here. One look at a flag when none waits; a
// point reached inside the save's own work does nothing.
void AtSessionSavePoint();

// While one lives, this thread's points take no save: its loads of the
// files the save writes (the variables, the scene flags, the read marks)
// hold one, as a save taken at their read would write what is in memory
// (not loaded yet) over the very file about to be read.
class SessionSavePointsHeld {
 public:
  SessionSavePointsHeld();
  ~SessionSavePointsHeld();
  SessionSavePointsHeld(const SessionSavePointsHeld&) = delete;
  SessionSavePointsHeld& operator=(const SessionSavePointsHeld&) = delete;
};

}  // namespace orrivel::platform
