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
  // of its next frame or while it waits for this thread; or, when it is
  // held up where its data is at rest (a frame pump waiting for this very
  // thread), it is kept there and the writes are done here. Once its job
  // is over they are nobody's: written here.
  const auto writeNow = [this] {
    KeepWindowPlace();
    WriteSessionFilesNow();
  };
  const uint32_t scriptsThread = worker.GetThreadId();
  if (!threadMode || !worker.IsRunning() || scriptsThread == platform::CurrentThreadId()) {
    writeNow();
    return;
  }
  struct Writes {
    std::mutex mutex;
    std::condition_variable done;
    bool claimed = false;
    bool written = false;
  };
  auto writes = std::make_shared<Writes>();
  // Whoever claims the writes first does them.
  const auto writeOnce = [writeNow, writes] {
    {
      const std::lock_guard hold(writes->mutex);
      if (writes->claimed) return;
      writes->claimed = true;
    }
    writeNow();
    const std::lock_guard hold(writes->mutex);
    writes->written = true;
    writes->done.notify_all();
  };
  if (!platform::CurrentBackend().HandToThread(scriptsThread, writeOnce)) {
    writeNow();
    return;
  }
  // Bounded: the end must come even if neither happens.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (;;) {
    {
      std::unique_lock hold(writes->mutex);
      if (writes->done.wait_for(hold, std::chrono::milliseconds(10), [&] { return writes->written; })) return;
    }
    if (workerAtWork_.try_lock()) {
      writeOnce();
      workerAtWork_.unlock();
      std::unique_lock hold(writes->mutex);
      // Claimed by the worker just before: it finishes them.
      if (writes->done.wait_until(hold, limit, [&] { return writes->written; })) return;
      break;
    }
    if (std::chrono::steady_clock::now() >= limit) break;
  }
  std::fprintf(stderr, "orrivel: the game's thread did not write its files in time; they stay as last written\n");
}

namespace {

// Whether this thread holds the worker's lock of its data.
thread_local bool t_atWork = false;

}  // namespace

WorkerAtWork::WorkerAtWork(GameApplication& app) : app_(app), held_(app.threadMode && !t_atWork) {
  if (!held_) return;
  app_.workerAtWork_.lock();
  t_atWork = true;
}

WorkerAtWork::~WorkerAtWork() {
  if (!held_) return;
  t_atWork = false;
  app_.workerAtWork_.unlock();
}

WorkerAtRest::WorkerAtRest(GameApplication& app) : app_(app), resting_(t_atWork) {
  if (!resting_) return;
  t_atWork = false;
  app_.workerAtWork_.unlock();
}

WorkerAtRest::~WorkerAtRest() {
  if (!resting_) return;
  app_.workerAtWork_.lock();
  t_atWork = true;
}

void GameApplication::KeepWindowPlace() {
  // The back end's word on the place: it asks nothing of a display that
  // went away.
  if (screenMode != 2 || !mainWindow.IsValid()) return;
  const platform::Rect outer = platform::CurrentBackend().GetWindowRect(mainWindow.GetHandle());
  savedWindowX = outer.left;
  savedWindowY = outer.top;
}

void GameApplication::WriteSessionFilesNow() {
  if (AppPort().saveFrameReadFlags) AppPort().saveFrameReadFlags();
  if (scripts) scripts->SaveAll();
  SaveSettings(0);
}

}  // namespace orrivel
