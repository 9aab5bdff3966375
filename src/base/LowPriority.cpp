/*
 * Keeps one process-wide pair of hooks, and a nesting counter that lowers the thread on the first
 * enter and restores it on the last leave.
 */
#include "base/LowPriority.h"

#include "platform/ThreadPriority.h"

namespace orrivel {

LowPriorityHooks& GetLowPriorityHooks() {
  static LowPriorityHooks hooks;
  return hooks;
}

void ResetLowPriorityHooks() { GetLowPriorityHooks() = LowPriorityHooks{}; }

bool HasEnterLowPriorityHook() { return static_cast<bool>(GetLowPriorityHooks().enter); }

void EnterLowPriority() {
  if (const auto& hook = GetLowPriorityHooks().enter) hook();
}

void LeaveLowPriority() {
  if (const auto& hook = GetLowPriorityHooks().leave) hook();
}

int LowPriorityNesting::Enter() {
  if (!enabled_) return -1;
  // Nested enters are counted too, so the priority changes only on the step from 0 to 1.
  if (depth_++ != 0) return 1;
  priority_.LowerCurrentThread();
  return 0;
}

int LowPriorityNesting::Leave() {
  const int previous = int(depth_);
  if (!enabled_ || depth_ == 0) return previous;
  if (--depth_ == 0) priority_.RestoreLoweredThread();
  return previous;
}

void LowPriorityNesting::SetEnabled(bool enabled) {
  if (!enabled && depth_ != 0) {
    depth_ = 0;
    priority_.RestoreLoweredThread();
  }
  enabled_ = enabled;
}

void LowPriorityNesting::Install() {
  LowPriorityHooks& hooks = GetLowPriorityHooks();
  // The hooks capture this, so the object must outlive them or ResetLowPriorityHooks must run
  // first.
  hooks.enter = [this] { Enter(); };
  hooks.leave = [this] { Leave(); };
}

}  // namespace orrivel
