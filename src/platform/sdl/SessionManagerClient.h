#pragma once
// The desktop's session manager (the X session management protocol), when
// the session has one (SESSION_MANAGER names it): its request to save
// (before the session ends, or as a checkpoint) and its order to end. The
// libraries of the protocol are loaded only when there is a manager to
// talk to; without one nothing here does anything.
#include <cstdint>
#include <functional>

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
    // The manager ends the session: the program is to end.
    std::function<void()> end;
  };

  SessionManagerClient() = default;
  SessionManagerClient(const SessionManagerClient&) = delete;
  SessionManagerClient& operator=(const SessionManagerClient&) = delete;
  ~SessionManagerClient();

  // Registers with the manager SESSION_MANAGER names; false (and nothing
  // changes) when there is none or it cannot be reached. The thread that
  // connects is the one whose pumps take the manager's messages.
  bool Connect(Events events);
  // Takes what the manager sent, and tells it of a save now written, on
  // the connecting thread (other threads' calls do nothing); never blocks.
  void Pump();
  bool Connected() const { return connection_ != nullptr; }

 private:
  // The protocol library's callbacks, in the file that knows its types.
  struct Callbacks;
  friend struct Callbacks;
  void PumpMessages();
  void AnswerOnceSaved();
  void Close();

  void* connection_ = nullptr;
  int descriptor_ = -1;
  uint32_t thread_ = 0;
  bool ending_ = false;
  bool pumping_ = false;
  // A save was asked and its answer has not gone back yet.
  bool answerOwed_ = false;
  Events events_;
};

}  // namespace orrivel::platform::sdl
