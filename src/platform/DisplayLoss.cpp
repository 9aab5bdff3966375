#include "platform/DisplayLoss.h"

#include <atomic>
#include <mutex>

namespace orrivel::platform {
namespace {

std::atomic<void (*)()> g_lastAction{nullptr};

}  // namespace

void SetLostDisplayLastAction(void (*action)()) { g_lastAction.store(action); }

void RunLostDisplayLastAction() {
  // Two connections may end at once on two threads: the files are written
  // once, and neither thread ends the program while they are.
  static std::once_flag once;
  std::call_once(once, [] {
    if (void (*action)() = g_lastAction.load()) action();
  });
}

}  // namespace orrivel::platform
