// What the game writes when the session may end under it: the desktop's
// request to save, and a display that went away with the program running.
#include "game/GameApplication.h"
#include "natives/AppNativePort.h"
#include "platform/ThreadId.h"

namespace orrivel {

void GameApplication::WriteSessionFiles() {
  // The worker takes the request at the start of its next frame, where
  // the frame and the scripts are its own and between two changes. One
  // that waits for this thread (a box it asked for) takes it after.
  if (threadMode && worker.IsRunning() && worker.GetThreadId() != platform::CurrentThreadId()) {
    sessionFilesRequested = true;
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
