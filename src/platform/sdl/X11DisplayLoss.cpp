#include "platform/sdl/X11DisplayLoss.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>

#include "platform/DisplayLoss.h"
#include "platform/StopSignals.h"
#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {
namespace {

// The connections kept running after they break (SDL's windows share
// one; a few more places are room for a display opened again).
constexpr size_t kKeptPlaces = 4;
std::array<std::atomic<_XDisplay*>, kKeptPlaces> g_kept{};
std::atomic<bool> g_lost{false};
// When the kept connections' sockets were last looked at (steady clock,
// microseconds), and how long a look holds.
std::atomic<int64_t> g_lastLook{INT64_MIN / 2};
constexpr int64_t kLookEveryUs = 2000;
// Taken while a connection is put among the kept or taken out.
std::mutex g_keeping;
// How deep this thread is in calls bound to the display, and how many
// threads are in them.
thread_local int t_displayBoundCalls = 0;
std::atomic<int> g_displayBoundCalls{0};

struct LossFunctions {
  decltype(&::XSetIOErrorHandler) setHandler = nullptr;
};

// Ending the process on a broken connection is done by a second handler,
// per connection, from version 1.7 of the X library on; with an older
// library no connection can be kept, and each takes the road of one that
// cannot.
struct KeepFunctions {
  decltype(&::XSetIOErrorExitHandler) setExitHandler = nullptr;
};

bool FindLossFunctions(LossFunctions& x) { return FindX11Function("XSetIOErrorHandler", x.setHandler); }
bool FindKeepFunctions(KeepFunctions& x) { return FindX11Function("XSetIOErrorExitHandler", x.setExitHandler); }

bool Kept(_XDisplay* display) {
  for (const auto& kept : g_kept) {
    if (kept.load() == display) return true;
  }
  return false;
}

// The connection stays, broken: what is asked of it fails from now on,
// and the run ends on the stop this program noted.
void KeepRunning(Display*, void*) {}

// The run ends on the display's loss, said once.
void NoteLoss(Display* display) {
  if (!g_lost.exchange(true)) {
    // Only the connection's name: it takes no request of the server.
    std::fprintf(stderr, "orrivel: the display is gone (X connection to %s broken); the game ends\n",
                 DisplayString(display));
  }
  NoteOrderlyStop();
}

// Whether the server hung up on the connection, whatever the X library has
// read of it yet: a look at the socket, no request.
bool HungUp(Display* display) {
  pollfd look{ConnectionNumber(display), POLLRDHUP, 0};
  return ::poll(&look, 1, 0) > 0 && (look.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int OnConnectionBroken(Display* display) {
  NoteLoss(display);
  if (Kept(display) && t_displayBoundCalls == 0) return 0;
  // This connection ends the process when the handler returns, or the
  // calls bound to the display would go on with it: the files the orderly
  // road would write are written now, then it ends as the X library would
  // end it, without the static objects other threads may still be using.
  RunLostDisplayLastAction();
  std::fflush(nullptr);
  std::_Exit(1);
}

bool AnyKeptHungUp() {
  for (const auto& kept : g_kept) {
    Display* display = kept.load();
    if (display != nullptr && HungUp(display)) return true;
  }
  return false;
}

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS};
struct sigaction g_previousFault[std::size(kFaultSignals)];

// The GL driver reads the answers of a connection the server hung up on
// without looking (it never hears of the loss from the X library), and
// SDL's pump handles its events with the answers that never came: both
// fault on them. Such a fault, in calls bound to the display while the
// server is gone, ends the run as a lost display does: the files written,
// then the end. Any other fault goes on to the handler that was there
// before (a sanitizer's, or the default).
void OnFault(int signal, siginfo_t* info, void* context) {
  if (g_displayBoundCalls.load() > 0 && AnyKeptHungUp()) {
    // Nothing below is safe in a signal handler in general: an alarm cuts
    // a hang short.
    ::alarm(5);
    if (!g_lost.exchange(true)) {
      constexpr char kSaid[] = "orrivel: the display is gone (X connection broken); the game ends\n";
      [[maybe_unused]] const ssize_t written = ::write(2, kSaid, sizeof kSaid - 1);
    }
    RunLostDisplayLastAction();
    std::_Exit(1);
  }
  for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
    if (kFaultSignals[i] != signal) continue;
    const struct sigaction& previous = g_previousFault[i];
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
      previous.sa_sigaction(signal, info, context);
      return;
    }
    // The default or another plain handler: put back, and the signal goes
    // on to it once this handler returns (a fault raised by a call, too).
    ::sigaction(signal, &previous, nullptr);
    ::raise(signal);
    return;
  }
}

void HandleFaultsInBoundCalls() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) ::sigaction(kFaultSignals[i], &action, &g_previousFault[i]);
  });
}

// Process-wide, once: the X library's own handler would end the process
// on the spot, through the exit-time destructors other threads may still
// be using.
bool HandleBrokenConnections() {
  const LossFunctions* loss = ResolveX11FunctionsOnce(&FindLossFunctions);
  if (loss == nullptr) return false;
  static std::once_flag installed;
  std::call_once(installed, [loss] { loss->setHandler(OnConnectionBroken); });
  return true;
}

}  // namespace

void WatchForLostDisplays() {
  // Only where SDL's windows go to an X server: the X library comes in
  // just before SDL would bring it in.
  const char* server = std::getenv("DISPLAY");
  if (server == nullptr || *server == '\0' || !LoadX11Library()) return;
  HandleBrokenConnections();
}

void WatchForLostDisplay(_XDisplay* display) {
  if (display == nullptr || !HandleBrokenConnections()) return;
  const KeepFunctions* keep = ResolveX11FunctionsOnce(&FindKeepFunctions);
  if (keep == nullptr) return;
  const std::lock_guard hold(g_keeping);
  if (Kept(display)) return;
  for (auto& kept : g_kept) {
    if (kept.load() != nullptr) continue;
    // The handler first: a connection that breaks in between still has
    // its files written on the way out.
    keep->setExitHandler(display, KeepRunning, nullptr);
    kept.store(display);
    return;
  }
}

void StopKeeping(_XDisplay* display) {
  if (display == nullptr) return;
  const std::lock_guard hold(g_keeping);
  for (auto& kept : g_kept) {
    _XDisplay* expected = display;
    kept.compare_exchange_strong(expected, nullptr);
  }
}

bool DisplayLost() { return g_lost.load(); }

bool DisplayLostNow() {
  if (g_lost.load()) return true;
  // One look at the sockets serves every asker of the next moment: a frame
  // asks before each of its display-bound calls, and a look is a system
  // call. A loss in between is met in those calls, as one in the midst of
  // them always can be (OnConnectionBroken, OnFault).
  const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  int64_t last = g_lastLook.load(std::memory_order_relaxed);
  if (now - last < kLookEveryUs || !g_lastLook.compare_exchange_strong(last, now)) return g_lost.load();
  // Every kept socket in one call: a frame that only waits makes this
  // look, and its system calls are most of what such a frame costs.
  std::array<Display*, kKeptPlaces> displays{};
  std::array<pollfd, kKeptPlaces> looks{};
  nfds_t count = 0;
  for (const auto& kept : g_kept) {
    Display* display = kept.load();
    if (display == nullptr) continue;
    displays[count] = display;
    looks[count] = pollfd{ConnectionNumber(display), POLLRDHUP, 0};
    ++count;
  }
  if (count == 0 || ::poll(looks.data(), count, 0) <= 0) return false;
  for (nfds_t i = 0; i < count; ++i) {
    if ((looks[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
      NoteLoss(displays[i]);
      return true;
    }
  }
  return false;
}

DisplayBoundCalls::DisplayBoundCalls() {
  HandleFaultsInBoundCalls();
  ++t_displayBoundCalls;
  ++g_displayBoundCalls;
}

DisplayBoundCalls::~DisplayBoundCalls() {
  --g_displayBoundCalls;
  --t_displayBoundCalls;
}

}  // namespace orrivel::platform::sdl
