#pragma once
// Another X client on a virtual display whose windows come and go as fast
// as the server takes them, as a program's windows do while it starts or a
// window manager frames and unframes them, beside one window of a given
// name that stays shown.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace orrivel::test {

class XWindowChurn {
 public:
  // Shows the window named `stayingName` and starts the churn; nothing
  // runs when the display cannot be reached or the X library is not built
  // in (Running() says which).
  XWindowChurn(const std::string& display, const std::string& stayingName);
  ~XWindowChurn();
  XWindowChurn(const XWindowChurn&) = delete;
  XWindowChurn& operator=(const XWindowChurn&) = delete;

  bool Running() const { return running_; }
  // How many windows have come and gone so far.
  long Churned() const { return churned_.load(); }

 private:
  struct Connections;
  std::unique_ptr<Connections> connections_;
  bool running_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<long> churned_{0};
  std::thread churn_;
};

}  // namespace orrivel::test
