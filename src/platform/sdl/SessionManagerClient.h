#pragma once
// The desktop's session manager (the X session management protocol), when
// the session has one (SESSION_MANAGER names it): its request to save
// (before the session ends, or as a checkpoint) and its order to end. The
// libraries of the protocol are loaded only when there is a manager to
// talk to; without one nothing here does anything.
//
// A thread of its own hears the manager from the registration on, however
// long the connecting thread is busy (the game's start, a long script): a
// save asked while the program has nothing to lose yet
// (SessionHasFilesToWrite) is answered there at once; any other is handed
// to the connecting thread, whose pumps write what it owns, and answered
// once that is written.
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace orrivel::platform::sdl {

class SessionManagerClient {
 public:
  struct Events {
    // The manager asks the program to save what it would lose; the
    // program goes on running afterwards.
    std::function<void()> save;
    // Whether what the saves asked so far started is written: the manager
    // hears that the program saved only then (another thread may write
    // it).
    std::function<bool()> saved;
    // The manager ends the session: the program is to end (called on the
    // serving thread).
    std::function<void()> end;
    // Wakes the connecting thread, so that its pump takes a save soon
    // (called on the serving thread).
    std::function<void()> wake;
  };

  SessionManagerClient() = default;
  SessionManagerClient(const SessionManagerClient&) = delete;
  SessionManagerClient& operator=(const SessionManagerClient&) = delete;
  ~SessionManagerClient();

  // Registers with the manager SESSION_MANAGER names; false (and nothing
  // changes) when there is none or it cannot be reached. The thread that
  // connects is the one whose pumps run `save`.
  bool Connect(Events events);
  // On the connecting thread (other threads' calls do nothing): runs the
  // save the manager asked for, if any; never blocks.
  void Pump();
  // Stops hearing the manager and leaves the session (the serving thread
  // ends first).
  void Close();

 private:
  // The protocol library's callbacks, in the file that knows its types.
  struct Callbacks;
  friend struct Callbacks;
  // The serving thread's loop; the connection is used there only while it
  // runs.
  void Serve();
  // Reads what the manager sent; false once it went away or ended the
  // session.
  bool ReadMessages();
  void AnswerOnceSaved();
  void WakeServingThread();

  void* connection_ = nullptr;
  int descriptor_ = -1;
  int wakeRead_ = -1, wakeWrite_ = -1;
  uint32_t thread_ = 0;
  bool ending_ = false;        // serving thread
  bool pumping_ = false;       // connecting thread
  std::mutex mutex_;
  // Under the lock: a save waits for the connecting thread; it is being
  // run there; an answer has not gone back yet; the thread is to stop.
  bool saveAsked_ = false;
  bool saving_ = false;
  bool answerOwed_ = false;
  bool stop_ = false;
  // The serving thread closed the connection (the session ended).
  bool connectionClosed_ = false;
  Events events_;
  std::thread serving_;
};

}  // namespace orrivel::platform::sdl
