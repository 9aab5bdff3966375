#include "platform/SessionFiles.h"

#include <atomic>

namespace orrivel::platform {
namespace {

std::atomic<bool> g_hasFilesToWrite{false};
std::atomic<bool> g_saveWaiting{false};
std::atomic<void (*)()> g_savePointAction{nullptr};
thread_local bool t_atSavePoint = false;

}  // namespace

void SetSessionHasFilesToWrite(bool has) { g_hasFilesToWrite.store(has); }

bool SessionHasFilesToWrite() { return g_hasFilesToWrite.load(); }

void SetSessionSaveWaiting(bool waiting) { g_saveWaiting.store(waiting); }

void SetSessionSavePointAction(void (*action)()) { g_savePointAction.store(action); }

void AtSessionSavePoint() {
  if (!g_saveWaiting.load(std::memory_order_relaxed) || t_atSavePoint) return;
  void (*action)() = g_savePointAction.load();
  if (action == nullptr) return;
  t_atSavePoint = true;
  action();
  t_atSavePoint = false;
}

}  // namespace orrivel::platform
