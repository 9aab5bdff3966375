#pragma once
// A small session manager of the X session management protocol, as a
// desktop runs one: it listens on a local socket of its own (Address() is
// what SESSION_MANAGER names for the program it starts), registers the
// clients that connect, and asks them to save or to end as the desktop
// does when the player logs out. Nothing runs where the protocol's
// libraries are not built in (Running() says so).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orrivel::test {

class XSessionManager {
 public:
  XSessionManager();
  ~XSessionManager();
  XSessionManager(const XSessionManager&) = delete;
  XSessionManager& operator=(const XSessionManager&) = delete;

  bool Running() const { return running_; }
  // The manager's address, for SESSION_MANAGER.
  const std::string& Address() const { return address_; }
  // Whether a client registered within the time given.
  bool WaitForClient(std::chrono::milliseconds limit);
  // Asks the client to save (a save of both kinds, no interaction): as
  // before a log-out when `shutdown`, else as a checkpoint of a session
  // that goes on; true once it answered that it saved, within the time
  // given. `whenAnswered` runs the moment the answer is read, on the
  // manager's thread: what the client had done by then.
  bool SaveYourself(bool shutdown, std::chrono::milliseconds limit,
                    const std::function<void()>& whenAnswered = {});
  // Asks the client to save, as SaveYourself does, without waiting for
  // the answer; true once the request has gone out within the time
  // given. Requests asked one after the other go out in that order.
  bool AskToSave(bool shutdown, std::chrono::milliseconds limit);
  // Tells the client to end; true once it closed its connection within
  // the time given.
  bool Die(std::chrono::milliseconds limit);
  // How many saves the client reported done so far.
  int SavesDone();
  // A desktop's manager asks a new client to save with the reply to its
  // registration; set before the client registers.
  void SaveWithRegistration(bool on);

 private:
  struct Protocol;
  friend struct XSessionManagerCallbacks;
  enum class Ask { None, Checkpoint, SaveForShutdown, Die };
  bool AskAndWait(Ask ask, std::chrono::milliseconds limit, const std::function<bool()>& answered);
  void Serve();

  std::unique_ptr<Protocol> protocol_;
  bool running_ = false;
  std::string address_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Asked, not sent yet; how many were sent.
  std::deque<Ask> asks_;
  size_t asksSent_ = 0;
  bool registered_ = false;
  bool closed_ = false;
  int savesDone_ = 0;
  bool saveWithRegistration_ = false;
  std::function<void()> whenAnswered_;
  bool stop_ = false;
  std::thread serving_;
};

}  // namespace orrivel::test
