// What the game writes when the session may end under it: the desktop's
// request to save, and a display that went away with the program running.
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

void GameApplication::WriteSessionFilesNow() {
  if (AppPort().saveFrameReadFlags) AppPort().saveFrameReadFlags();
  if (scripts) scripts->SaveAll();
  SaveSettings(0);
}

}  // namespace orrivel
