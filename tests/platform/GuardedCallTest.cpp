// A guarded call turns a machine fault of its body into a failure that the
// caller sees; before it returns it puts back the handlers and the signal
// stack that were there, so a fault after it, or on another thread while it
// runs, ends the program as before.
#include "platform/GuardedCall.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

namespace orrivel::platform {
namespace {

// The faults themselves, out of the sanitizers' sight: the machine is to
// see them, as it sees those of a library built without our checks.
#define ORRIVEL_UNCHECKED __attribute__((noinline, no_sanitize("address", "undefined")))

ORRIVEL_UNCHECKED int ReadThroughNull() {
  volatile int* volatile nowhere = nullptr;  // unknown to the compiler: the read stays
  return *nowhere;
}

ORRIVEL_UNCHECKED int DivideByZero() {
  volatile int zero = 0;
  volatile int one = 1;
  volatile int quotient = one / zero;
  return quotient;
}

ORRIVEL_UNCHECKED void Trap() { __builtin_trap(); }

// Reads a page of a mapping that lies past the end of its (empty) file.
ORRIVEL_UNCHECKED int ReadPastMappedFile() {
  char name[] = "/tmp/orrivel-guard-XXXXXX";
  const int file = ::mkstemp(name);
  if (file < 0) return -1;
  ::unlink(name);
  void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, file, 0);
  ::close(file);
  if (page == MAP_FAILED) return -1;
  const int value = *static_cast<volatile char*>(page);
  ::munmap(page, 4096);
  return value;
}

volatile int gDeepest = 1 << 30;

ORRIVEL_UNCHECKED int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = char(depth);
  if (depth >= gDeepest) return frame[0];
  return Recurse(depth + 1) + frame[0];
}

struct Handlers {
  struct sigaction actions[4];
  stack_t stack;
};

Handlers CurrentHandlers() {
  Handlers now{};
  const int signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
  for (int i = 0; i < 4; ++i) ::sigaction(signals[i], nullptr, &now.actions[i]);
  ::sigaltstack(nullptr, &now.stack);
  return now;
}

void ExpectSameHandlers(const Handlers& a, const Handlers& b) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reinterpret_cast<void*>(a.actions[i].sa_sigaction), reinterpret_cast<void*>(b.actions[i].sa_sigaction));
    // The C library marks every handler it sets with its own return path.
    constexpr int kRestorer = 0x04000000;
    EXPECT_EQ(a.actions[i].sa_flags & ~kRestorer, b.actions[i].sa_flags & ~kRestorer);
  }
  EXPECT_EQ(a.stack.ss_sp, b.stack.ss_sp);
  EXPECT_EQ(a.stack.ss_size, b.stack.ss_size);
  EXPECT_EQ(a.stack.ss_flags, b.stack.ss_flags);
}

TEST(GuardedCallTest, EachKindOfFaultComesBackAsAFailureAndTheHandlersArePutBack) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    int signal;
  };
  const Case cases[] = {
      {"read through null", [] { ReadThroughNull(); }, SIGSEGV},
      {"past a mapped file", [] { ReadPastMappedFile(); }, SIGBUS},
      {"trap", [] { Trap(); }, SIGILL},
      {"divide by zero", [] { DivideByZero(); }, SIGFPE},
      // Its own stack exhausted: the handler runs on another one.
      {"stack overflow", [] { Recurse(0); }, SIGSEGV},
  };
  const Handlers before = CurrentHandlers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedCall guard;
    int reached = 0;
    EXPECT_FALSE(guard.Run([&] {
      reached = 1;
      c.fault();
      reached = 2;
    }));
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(guard.FaultSignal(), c.signal);
    ExpectSameHandlers(CurrentHandlers(), before);
    // The same guard, and the signal just caught, serve again.
    EXPECT_TRUE(guard.Run([&] { reached = 3; }));
    EXPECT_EQ(reached, 3);
    EXPECT_EQ(guard.FaultSignal(), 0);
    EXPECT_FALSE(guard.Run([&] { c.fault(); }));
    EXPECT_EQ(guard.FaultSignal(), c.signal);
  }
  ExpectSameHandlers(CurrentHandlers(), before);
}

TEST(GuardedCallTest, ABodyThatThrowsPassesItsExceptionOnAndLeavesTheHandlersAsTheyWere) {
  const Handlers before = CurrentHandlers();
  GuardedCall guard;
  EXPECT_THROW(guard.Run([] { throw std::runtime_error("from the library"); }), std::runtime_error);
  ExpectSameHandlers(CurrentHandlers(), before);
  // The thread has no return point left: a later guard still works.
  EXPECT_FALSE(guard.Run([] { ReadThroughNull(); }));
  ExpectSameHandlers(CurrentHandlers(), before);
}

TEST(GuardedCallTest, AGuardedCallInsideAnotherCatchesItsOwnFaultAndTheOuterRunsOn) {
  const Handlers before = CurrentHandlers();
  GuardedCall outer, inner;
  bool innerResult = true, outerEnded = false;
  EXPECT_FALSE(outer.Run([&] {
    innerResult = inner.Run([] { DivideByZero(); });
    outerEnded = true;
    ReadThroughNull();
  }));
  EXPECT_FALSE(innerResult);
  EXPECT_EQ(inner.FaultSignal(), SIGFPE);
  EXPECT_TRUE(outerEnded);
  EXPECT_EQ(outer.FaultSignal(), SIGSEGV);
  ExpectSameHandlers(CurrentHandlers(), before);
}

TEST(GuardedCallTest, BodiesOnOtherThreadsCatchTheirOwnFaults) {
  std::atomic<int> caught{0};
  auto work = [&] {
    for (int i = 0; i < 20; ++i) {
      GuardedCall guard;
      if (!guard.Run([] { ReadThroughNull(); }) && guard.FaultSignal() == SIGSEGV) ++caught;
    }
  };
  std::thread a(work), b(work);
  work();
  a.join();
  b.join();
  EXPECT_EQ(caught.load(), 60);
}

// Outside a body nothing is caught: the program ends as it would without
// the guard (through the sanitizer's handler in the checking build).
TEST(GuardedCallDeathTest, AFaultAfterTheGuardedCallEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        GuardedCall guard;
        guard.Run([] { ReadThroughNull(); });
        guard.Run([] {});
        ReadThroughNull();
      },
      "");
}

// A fault on a thread that runs no body, while another thread's body runs,
// is not taken for the body's.
TEST(GuardedCallDeathTest, AFaultOnAnotherThreadDuringAGuardedCallEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::atomic<bool> inside{false};
        std::thread other([&] {
          while (!inside.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ReadThroughNull();
        });
        GuardedCall guard;
        guard.Run([&] {
          inside = true;
          // Waits for the program to end; ends the body only if it never does.
          for (int i = 0; i < 60000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        other.join();
      },
      "");
}

}  // namespace
}  // namespace orrivel::platform
