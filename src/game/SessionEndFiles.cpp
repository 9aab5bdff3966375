// What the game writes when the session may end under it: the desktop's
// request to save, and a display that went away with the program running.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "game/GameApplication.h"
#include "natives/AppNativePort.h"
#include "platform/Backend.h"
#include "platform/ThreadId.h"

namespace orrivel {

void GameApplication::WriteSessionFiles() {
  // The worker writes at the start of its next frame, where the frame and
  // the scripts are its own and between two changes, or while it waits for
  // this thread (a box it asked for). Once its job is over they are
  // nobody's: written here.
  const uint32_t scriptsThread = worker.GetThreadId();
  if (threadMode && worker.IsRunning() && scriptsThread != platform::CurrentThreadId() &&
      platform::CurrentBackend().HandToThread(scriptsThread, [this] { WriteSessionFilesNow(); })) {
    return;
  }
  WriteSessionFilesNow();
}

void GameApplication::WriteSessionFilesBeforeTheEnd() {
  // The program ends right after this, without its orderly road. In the
  // worker's mode the worker owns what is written: it writes, at the start
  // of its next frame or while it waits for this thread, and this thread
  // waits for it. Once its job is over they are nobody's: written here.
  const uint32_t scriptsThread = worker.GetThreadId();
  if (!threadMode || !worker.IsRunning() || scriptsThread == platform::CurrentThreadId()) {
    WriteSessionFilesNow();
    return;
  }
  struct Written {
    std::mutex mutex;
    std::condition_variable done;
    bool written = false;
  };
  auto written = std::make_shared<Written>();
  const bool handed = platform::CurrentBackend().HandToThread(scriptsThread, [this, written] {
    WriteSessionFilesNow();
    const std::lock_guard hold(written->mutex);
    written->written = true;
    written->done.notify_all();
  });
  if (!handed) {
    WriteSessionFilesNow();
    return;
  }
  // Bounded: a worker held up by this very thread (which will not come
  // back) never gets there, and the end must still come. Its files are then
  // left as last written rather than written under its hands.
  std::unique_lock hold(written->mutex);
  if (!written->done.wait_for(hold, std::chrono::seconds(3), [&] { return written->written; })) {
    std::fprintf(stderr, "orrivel: the game's thread did not write its files in time; they stay as last written\n");
  }
}

void GameApplication::WriteSessionFilesNow() {
  if (AppPort().saveFrameReadFlags) AppPort().saveFrameReadFlags();
  if (scripts) scripts->SaveAll();
  SaveSettings(0);
}

}  // namespace orrivel
