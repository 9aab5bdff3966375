#include "platform/GuardedCall.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ORRIVEL_GUARD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORRIVEL_GUARD_ASAN 1
#endif
#endif
#if defined(ORRIVEL_GUARD_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace orrivel::platform {

namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr std::size_t kGuardedSignalCount = sizeof kGuardedSignals / sizeof kGuardedSignals[0];

// Room for our handler and for a handler we pass a fault on to (a sanitizer
// runtime writes its whole report from it).
constexpr std::size_t kMinimumHandlerStack = 256 * 1024;

// Handlers are process-wide: one window at a time installs them.
std::recursive_mutex& WindowLock() {
  static std::recursive_mutex lock;
  return lock;
}
int gOpenWindows = 0;  // under WindowLock
// What the outermost window replaced; read by the handler to pass on faults
// that are not ours. Written only while our handler is not installed.
struct sigaction gBefore[kGuardedSignalCount];

// Where a fault on this thread goes back to, null outside a body.
thread_local sigjmp_buf* tReturn = nullptr;
thread_local volatile sig_atomic_t tFaultSignal = 0;
// The stack pointer at the fault, for the address sanitizer (below).
thread_local std::uintptr_t tFaultStack = 0;

std::uintptr_t StackPointerOf(void* context) {
#if defined(__x86_64__)
  return std::uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return std::uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.sp);
#else
  (void)context;
  return 0;
#endif
}

// The frames a fault abandoned keep the address sanitizer's marks around
// their locals; the jump back cannot clear them from the handler's stack.
// They are cleared from the body's own stack once back on it.
void ForgetAbandonedFrames(std::uintptr_t faultStack, const void* caller) {
#if defined(ORRIVEL_GUARD_ASAN)
  constexpr std::uintptr_t kMostStack = std::uintptr_t(64) << 20;
  const auto high = reinterpret_cast<std::uintptr_t>(caller);
  if (faultStack != 0 && faultStack < high && high - faultStack <= kMostStack)
    __asan_unpoison_memory_region(reinterpret_cast<void*>(faultStack), high - faultStack);
#else
  (void)faultStack;
  (void)caller;
#endif
}

std::size_t SignalIndex(int signal) {
  for (std::size_t i = 0; i < kGuardedSignalCount; ++i)
    if (kGuardedSignals[i] == signal) return i;
  return 0;
}

// A fault that no body of this thread asked to catch: what was there before
// answers it. The default action is taken by returning with it restored, so
// that the faulting instruction runs again under it (a signal that was sent
// rather than raised by a fault is sent again).
void PassOn(int signal, siginfo_t* info, void* context) {
  const struct sigaction& before = gBefore[SignalIndex(signal)];
  if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
    before.sa_sigaction(signal, info, context);
    return;
  }
  if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
    return;
  }
  // An ignored fault would only run again: it ends the program as the
  // default action does.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

void OnFault(int signal, siginfo_t* info, void* context) {
  sigjmp_buf* back = tReturn;
  if (back == nullptr) {
    PassOn(signal, info, context);
    return;
  }
  tReturn = nullptr;
  tFaultSignal = signal;
  tFaultStack = StackPointerOf(context);
  siglongjmp(*back, 1);
}

std::size_t HandlerStackSize() {
  long minimum = -1;
#ifdef _SC_SIGSTKSZ
  minimum = ::sysconf(_SC_SIGSTKSZ);
#endif
  return std::max<std::size_t>(kMinimumHandlerStack, minimum > 0 ? std::size_t(minimum) : 0);
}

// Installs the handler and this thread's handler stack for one body, and
// puts back what was there when the body is over.
class FaultWindow {
 public:
  FaultWindow() : lock_(WindowLock()) {
    if (gOpenWindows++ == 0) InstallHandlers();
    InstallStack();
  }
  ~FaultWindow() {
    RestoreStack();
    if (--gOpenWindows == 0) RestoreHandlers();
  }
  FaultWindow(const FaultWindow&) = delete;
  FaultWindow& operator=(const FaultWindow&) = delete;

 private:
  static void InstallHandlers() {
    struct sigaction ours {};
    ours.sa_sigaction = &OnFault;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    for (std::size_t i = 0; i < kGuardedSignalCount; ++i) ::sigaction(kGuardedSignals[i], &ours, &gBefore[i]);
  }
  static void RestoreHandlers() {
    for (std::size_t i = 0; i < kGuardedSignalCount; ++i) ::sigaction(kGuardedSignals[i], &gBefore[i], nullptr);
  }

  void InstallStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0) return;
    // Already running on a handler stack: leave it as it is.
    if ((current.ss_flags & SS_ONSTACK) != 0) return;
    const std::size_t size = HandlerStackSize();
    memory_.reset(new (std::nothrow) unsigned char[size]);
    if (!memory_) return;
    stack_t mine{};
    mine.ss_sp = memory_.get();
    mine.ss_size = size;
    mine.ss_flags = 0;
    if (::sigaltstack(&mine, nullptr) != 0) {
      memory_.reset();
      return;
    }
    before_ = current;
    replaced_ = true;
  }
  void RestoreStack() {
    if (!replaced_) return;
    stack_t previous = before_;
    if ((previous.ss_flags & SS_DISABLE) != 0) {
      previous.ss_sp = nullptr;
      previous.ss_size = 0;
      previous.ss_flags = SS_DISABLE;
    } else {
      previous.ss_flags = 0;
    }
    ::sigaltstack(&previous, nullptr);
    memory_.reset();
  }

  std::lock_guard<std::recursive_mutex> lock_;
  std::unique_ptr<unsigned char[]> memory_;
  stack_t before_{};
  bool replaced_ = false;
};

// Puts back the outer body's return point when this body ends, whether it
// returned, threw, or faulted.
class ReturnPointScope {
 public:
  ReturnPointScope() : outer_(tReturn) {}
  ~ReturnPointScope() { tReturn = outer_; }
  ReturnPointScope(const ReturnPointScope&) = delete;
  ReturnPointScope& operator=(const ReturnPointScope&) = delete;

 private:
  sigjmp_buf* outer_;
};

}  // namespace

bool GuardedCall::RunBody(void (*invoke)(void*), void* context) {
  signal_ = 0;
  FaultWindow window;
  ReturnPointScope scope;
  sigjmp_buf back;
  // The signal mask is saved with the return point: the handler's blocked
  // signal is unblocked again when a fault comes back here.
  if (sigsetjmp(back, 1) != 0) {
    signal_ = tFaultSignal;
    tFaultSignal = 0;
    ForgetAbandonedFrames(tFaultStack, &back);
    tFaultStack = 0;
    return false;
  }
  tReturn = &back;
  invoke(context);
  return true;
}

}  // namespace orrivel::platform
