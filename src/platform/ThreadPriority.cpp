/*
 * Changes the calling thread's nice value through the kernel's per-thread id. SetCurrentThreadStep
 * writes one of five fixed values. SystemThreadPriority lowers a thread to 19 and keeps that
 * thread's id and old value, so RestoreLoweredThread can write the old value back even from
 * another thread. Before lowering, it checks RLIMIT_NICE through NiceLimitAllows, so a thread is
 * lowered only when an unprivileged raise back would be allowed. RecordingThreadPriority touches
 * no scheduler: it logs each call through KeepLatest and keeps only a lowered flag.
 */
#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/KeepLatest.h"

namespace orrivel::platform {
namespace {

constexpr int kLowestNice = 19;

long KernelThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

bool ReadNice(long thread, int* nice) {
  // getpriority can return -1 as a real nice value, so errno is cleared first and only -1 with
  // errno set counts as a failure.
  errno = 0;
  const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
  if (value == -1 && errno != 0) return false;
  *nice = value;
  return true;
}

bool WriteNice(long thread, int nice) { return setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0; }

}  // namespace

bool SetCurrentThreadStep(uint8_t step) {
  // Nice values per step; on Linux a thread's nice value is its own.
  static constexpr int kStepNice[] = {10, 5, 0, -5, -10};
  if (step > 4) return false;
  return WriteNice(KernelThreadId(), kStepNice[step]);
}

bool NiceLimitAllows(int nice, uint64_t niceLimit, bool privileged) {
  // Example: with a soft limit of 20, 20 - 0 = 20 <= 20 allows a return to nice 0; with a limit of
  // 15, only nice 5 or higher is allowed.
  if (privileged || niceLimit == static_cast<uint64_t>(RLIM_INFINITY)) return true;
  // The kernel lets an unprivileged thread reach nice values down to
  // 20 - limit.
  return static_cast<int64_t>(20 - nice) <= static_cast<int64_t>(niceLimit);
}

bool SystemThreadPriority::LowerCurrentThread() {
  // Only one lowering is held at a time; a second call before a restore changes nothing and
  // returns false.
  if (loweredThread_ != 0) return false;
  const long thread = KernelThreadId();
  int nice = 0;
  // A thread already at 19 has nothing to lower, so nothing is saved.
  if (!ReadNice(thread, &nice) || nice >= kLowestNice) return false;
  rlimit limit{};
  // A failed getrlimit counts as a limit of 0, under which 20 - nice <= 0 never holds for a nice
  // value below 19, so the request is refused.
  const uint64_t niceLimit = getrlimit(RLIMIT_NICE, &limit) == 0 ? uint64_t(limit.rlim_cur) : 0;
  if (!NiceLimitAllows(nice, niceLimit, geteuid() == 0)) {
    ++refused_;
    return false;
  }
  if (!WriteNice(thread, kLowestNice)) return false;
  loweredThread_ = thread;
  savedNice_ = nice;
  return true;
}

bool SystemThreadPriority::RestoreLoweredThread() {
  if (loweredThread_ == 0) return false;
  const bool restored = WriteNice(loweredThread_, savedNice_);
  // The saved id is cleared even when the write failed, so a later LowerCurrentThread can start
  // anew.
  loweredThread_ = 0;
  return restored;
}

bool RecordingThreadPriority::LowerCurrentThread() {
  KeepLatest(calls_, Call::Lower, kCallLimit);
  const bool changed = !lowered_;
  lowered_ = true;
  return changed;
}

bool RecordingThreadPriority::RestoreLoweredThread() {
  KeepLatest(calls_, Call::Restore, kCallLimit);
  const bool changed = lowered_;
  lowered_ = false;
  return changed;
}

std::unique_ptr<ThreadPriority> CreateThreadPriority(bool headless) {
  if (headless) return std::make_unique<RecordingThreadPriority>();
  return std::make_unique<SystemThreadPriority>();
}

}  // namespace orrivel::platform
