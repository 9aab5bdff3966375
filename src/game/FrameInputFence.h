#pragma once
// In the worker-thread mode the input file's events of a frame go into the
// main window's queue from the worker, and the main thread's handlers give
// them to the input devices. Before the worker reads the devices for that
// frame it waits here until the main thread has taken every message queued
// so far: a marker goes into the queue behind them, and the frame goes on
// once the main thread has reached it with nothing queued behind it. So a
// frame reads the events of its own frame, however the two threads are
// scheduled, and two runs of one input file read the same.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/MessageRecord.h"

namespace orrivel {

// The marker: a private message of the main window; wParam is the frame's
// ticket, lParam counts the times it went to the back of the queue.
inline constexpr uint32_t WM_APP_INPUT_FENCE = 0x900A;

class FrameInputFence {
 public:
  // The worker: puts the marker into the window's queue and waits until
  // the main thread has reached it. Gives up (false) when the marker cannot
  // be posted (no window) or as soon as `goOn` says the run is ending.
  bool Pass(platform::WindowId window, const std::function<bool()>& goOn);
  // The main thread: the marker's handler.
  int OnMarker(MessageRecord& record);

 private:
  std::mutex mutex_;
  std::condition_variable reachedChanged_;
  uint32_t posted_ = 0;
  uint32_t reached_ = 0;
};

}  // namespace orrivel
