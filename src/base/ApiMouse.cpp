/*
 * Each poll fills a cleared state record from the platform's held buttons and the pending wheel,
 * under the state lock, then flips records.
 */
#include "base/ApiMouse.h"

#include "platform/InputSource.h"

namespace orrivel {

int32_t ApiMouse::Poll() {
  uint32_t held = platform::CurrentInputSource().MouseButtons();
  const StateLock locked(stateMutex_);
  State& state = WriteRecord();
  state = State{};
  // Held-mask bits 0, 1 and 2 become buttons 0, 1 and 2: 0x80 when held, else 0.
  state.buttons[0] = (held & 1) ? 0x80 : 0;
  state.buttons[1] = (held & 2) ? 0x80 : 0;
  state.buttons[2] = (held & 4) ? 0x80 : 0;
  state.wheel = pendingWheel_;
  // The wheel total is handed over once, so the next poll starts from 0.
  pendingWheel_ = 0;
  FlipRecords();
  return 0;
}

}  // namespace orrivel
