#pragma once
// Watches a virtual X display's screen saver as another client of it,
// through the server's screen-saver extension: gives it a short time-out
// and tells whether the server has turned it on, as it does for a player
// who leaves the machine idle unless a program suspends it.
#include <string>

namespace orrivel::test {

class XScreenSaverWatch {
 public:
  explicit XScreenSaverWatch(const std::string& display);
  ~XScreenSaverWatch();
  XScreenSaverWatch(const XScreenSaverWatch&) = delete;
  XScreenSaverWatch& operator=(const XScreenSaverWatch&) = delete;

  // False where the extension (or the library for it) is missing, or no
  // display was named.
  bool Available() const { return connection_ != nullptr; }
  // The server's saver starts after this many seconds without input.
  void SetTimeout(int seconds);
  // Restarts the idle time, as input does (the saver goes off).
  void Reset();
  // Whether the server shows its saver now.
  bool On();

 private:
  void* connection_ = nullptr;
};

}  // namespace orrivel::test
