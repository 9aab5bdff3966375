#include "platform/sdl/X11DisplayLoss.h"

#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/DisplayLoss.h"
#include "platform/StopSignals.h"
#include "platform/sdl/X11Library.h"

namespace orrivel::platform::sdl {
namespace {

// The connections kept running after they break (SDL's windows share
// one; a few more places are room for a display opened again).
std::array<std::atomic<_XDisplay*>, 4> g_kept{};
std::atomic<bool> g_lost{false};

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

int OnConnectionBroken(Display* display) {
  if (!g_lost.exchange(true)) {
    // Only the connection's name: it takes no request of the server.
    std::fprintf(stderr, "orrivel: the display is gone (X connection to %s broken); the game ends\n",
                 DisplayString(display));
  }
  NoteOrderlyStop();
  if (Kept(display)) return 0;
  // This connection ends the process when the handler returns: the files
  // the orderly road would write are written now, then it ends as the X
  // library would end it, without the static objects other threads may
  // still be using.
  RunLostDisplayLastAction();
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

void WatchForLostDisplay(_XDisplay* display) {
  if (display == nullptr) return;
  const LossFunctions* loss = ResolveX11FunctionsOnce(&FindLossFunctions);
  if (loss == nullptr) return;
  // Process-wide, once.
  static std::once_flag installed;
  std::call_once(installed, [loss] { loss->setHandler(OnConnectionBroken); });
  const KeepFunctions* keep = ResolveX11FunctionsOnce(&FindKeepFunctions);
  if (keep == nullptr) return;
  static std::mutex keeping;
  const std::lock_guard hold(keeping);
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

bool DisplayLost() { return g_lost.load(); }

}  // namespace orrivel::platform::sdl
