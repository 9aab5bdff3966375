#include "platform/SessionFiles.h"

#include <atomic>

namespace orrivel::platform {
namespace {

std::atomic<bool> g_hasFilesToWrite{false};
std::atomic<bool> g_saveWaiting{false};
std::atomic<void (*)()> g_savePointAction{nullptr};
// Above 0 while this thread is where a save may not be taken: in the
// save's own work, or reading back a file the save writes.
thread_local int t_savePointsHeld = 0;

}  // namespace

void SetSessionHasFilesToWrite(bool has) { g_hasFilesToWrite.store(has); }

bool SessionHasFilesToWrite() { return g_hasFilesToWrite.load(); }

void SetSessionSaveWaiting(bool waiting) { g_saveWaiting.store(waiting); }

void SetSessionSavePointAction(void (*action)()) { g_savePointAction.store(action); }

void AtSessionSavePoint() {
  if (!g_saveWaiting.load(std::memory_order_relaxed) || t_savePointsHeld > 0) return;
  void (*action)() = g_savePointAction.load();
  if (action == nullptr) return;
  const SessionSavePointsHeld held;
  action();
}

SessionSavePointsHeld::SessionSavePointsHeld() { ++t_savePointsHeld; }

SessionSavePointsHeld::~SessionSavePointsHeld() { --t_savePointsHeld; }

}  // namespace orrivel::platform
