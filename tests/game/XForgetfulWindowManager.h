#pragma once
// A window manager that maps every window at once but loses a window's
// first request for full screen: it keeps the state property its own
// (what the program wrote there before the map is not read), and the
// first _NET_WM_STATE message that adds full screen is dropped, as a
// manager busy with the window's map can drop it. Later requests are
// carried out: the window covers the screen and its state says so. It
// works only while the test pumps it (Pump).
#include <memory>
#include <string>

namespace orrivel::test {

class ForgetfulWindowManager {
 public:
  ForgetfulWindowManager();
  ~ForgetfulWindowManager();
  ForgetfulWindowManager(const ForgetfulWindowManager&) = delete;
  ForgetfulWindowManager& operator=(const ForgetfulWindowManager&) = delete;

  // Takes the display's screen over and names itself on the root as the
  // desktop conventions ask; false when the display cannot be reached,
  // another manager has it, or the X library is not built in.
  bool Start(const std::string& display);
  // Answers every request that came since the last pump.
  void Pump();
  // How many requests for full screen came, and how many were dropped.
  int FullScreenAsks();
  int FullScreenDropped();
  // Whether a window the manager mapped covers the screen with full
  // screen in its state, as read back from the server.
  bool AnyWindowFullScreen();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orrivel::test
