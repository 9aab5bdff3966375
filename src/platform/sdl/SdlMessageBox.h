#pragma once
// A message box in a window of its own, drawn by the engine
// (platform/MessageBoxPainter.h) and answered in the calling thread: a
// click on a button, Enter for the default button, a button's letter
// (Y, N) for that button, Esc or the close box for the box's escape answer,
// Tab and the arrows to move the focus and Space to press it. A stop signal (platform/StopSignals.h) ends the box
// at once with the escape answer and stays noted, so the run ends too.
#include <cstdint>
#include <functional>

#include "platform/MessageBox.h"

namespace orrivel::platform {

// The answer, or -1 when the box could not be shown (no SDL, no face, no window).
// `owner` is the SDL window of the box's owner, or null. `whileOpen`, when
// given, runs on every round of the box's wait: what the calling thread
// serves while the player takes their time (the session manager).
// `showAgain`, when given, redraws another of the program's windows (by
// its SDL window id) that the display uncovered while the box is open: the
// owner shows its own picture where a box closed before this one stood.
int ShowSdlMessageBox(const MessageBoxRequest& request, void* owner, const std::function<void()>& whileOpen = {},
                      const std::function<void(uint32_t sdlWindowId)>& showAgain = {});

}  // namespace orrivel::platform
