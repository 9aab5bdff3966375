#pragma once
// What a plug-in built with TEST_FAULTS does in the entry that is to fault:
// it reads through a null pointer, as a broken library does. The
// sanitizers of the checking build are told to let the fault reach the
// machine, as it would from a library built without them.

#define TEST_UNCHECKED __attribute__((noinline, no_sanitize("address", "undefined")))

namespace test_plugin {

[[maybe_unused]] TEST_UNCHECKED inline int ReadThroughNull() {
  volatile int* volatile nowhere = nullptr;  // unknown to the compiler: the read stays
  return *nowhere;
}

}  // namespace test_plugin
