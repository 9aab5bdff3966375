#pragma once

// Runs code from a library the engine loaded (a plug-in's set-up entries)
// so that a machine fault inside it (SIGSEGV, SIGBUS, SIGILL, SIGFPE) comes
// back to the caller as a failure instead of ending the program.
//
// While the body runs, a handler on a stack of its own (so that a body that
// overflowed its stack is caught too) answers these four signals; before it
// returns, Run puts back the handlers and the signal stack that were there
// (a sanitizer runtime's own handler among them). A fault outside the body,
// or on another thread while a body runs, goes to the handler that was there
// before, as if no guard were in place.
//
// A fault leaves the body without unwinding it: the body must hold no object
// whose destructor matters (call the entries, store plain values, read
// memory the library handed back), and its caller must treat whatever the
// library may have half made as lost. C++ exceptions pass through as usual.
//
// Bodies on different threads run one after another; a body may itself run a
// guarded call on its own thread.

#include <type_traits>

namespace orrivel::platform {

class GuardedCall {
 public:
  // True when the body returned; false when a fault stopped it.
  template <typename Body>
  bool Run(Body&& body) {
    using Plain = std::remove_reference_t<Body>;
    return RunBody([](void* context) { (*static_cast<Plain*>(context))(); },
                   const_cast<void*>(static_cast<const void*>(&body)));
  }

  // The signal of the fault that stopped the last body, 0 when none did.
  int FaultSignal() const { return signal_; }

 private:
  bool RunBody(void (*invoke)(void*), void* context);

  int signal_ = 0;
};

}  // namespace orrivel::platform
