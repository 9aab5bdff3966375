#include "game/FrameInputFence.h"

#include <chrono>

#include "platform/Backend.h"

namespace orrivel {

namespace {

// How often a waiting worker looks whether the run is ending.
constexpr std::chrono::milliseconds kStopPoll{20};
// Messages that keep coming (a pointer moved on and on in a window) must
// not hold the frame forever: after this many rounds the marker counts as
// reached.
constexpr intptr_t kMaxRounds = 64;

}  // namespace

bool FrameInputFence::Pass(platform::WindowId window, const std::function<bool()>& goOn) {
  uint32_t ticket;
  {
    const std::lock_guard lock(mutex_);
    ticket = ++posted_;
  }
  if (!platform::CurrentBackend().PostMessage(window, WM_APP_INPUT_FENCE, ticket, 0)) return false;
  std::unique_lock lock(mutex_);
  // Tickets are compared by their difference, so that the count may wrap.
  while (int32_t(reached_ - ticket) < 0) {
    if (!goOn()) return false;
    reachedChanged_.wait_for(lock, kStopPoll);
  }
  return true;
}

int FrameInputFence::OnMarker(MessageRecord& record) {
  platform::Backend& backend = platform::CurrentBackend();
  // Dispatching a key queues its characters behind the marker: the marker
  // goes behind them again, until nothing but a repaint or the end waits.
  platform::Message next;
  const bool behind = backend.PeekMessage(next, false) && next.message != platform::WM_PAINT &&
                      next.message != platform::WM_QUIT;
  if (behind && record.lParam < kMaxRounds &&
      backend.PostMessage(GetHandle(record), WM_APP_INPUT_FENCE, record.wParam, record.lParam + 1)) {
    return 0;
  }
  {
    const std::lock_guard lock(mutex_);
    const uint32_t ticket = uint32_t(record.wParam);
    if (int32_t(ticket - reached_) > 0) reached_ = ticket;
  }
  reachedChanged_.notify_all();
  return 0;
}

}  // namespace orrivel
