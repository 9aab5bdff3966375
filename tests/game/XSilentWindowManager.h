#pragma once
// A window manager that takes the screen over and answers no request: a
// program's map of its window waits on it until the test answers it. It
// stands for a manager that drops a request (one still letting go of an
// earlier window of the same id, or not yet done taking over a screen).
#include <memory>
#include <string>

namespace orrivel::test {

class SilentWindowManager {
 public:
  SilentWindowManager();
  ~SilentWindowManager();
  SilentWindowManager(const SilentWindowManager&) = delete;
  SilentWindowManager& operator=(const SilentWindowManager&) = delete;

  // Takes the display's screen over (as a manager does); false when the
  // display cannot be reached, another manager has it, or the X library
  // is not built in.
  bool Start(const std::string& display);
  // How many maps have been asked of it so far.
  int MapsAsked();
  // Maps every window whose map was asked for, as a manager that
  // answered late would.
  void AnswerMaps();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orrivel::test
