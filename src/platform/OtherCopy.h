#pragma once
// Another running copy of the program: a second start brings its window
// forward before it ends.
#include <string>

#include "platform/Backend.h"

namespace orrivel::platform {

// The top-level window of another process on the back end's desktop with
// that class and text (CP932), as a running copy of this program has it:
// shown normally and made the active window. False when there is none, or
// the back end cannot reach other programs' windows (headless).
bool ActivateOtherCopysWindow(Backend& backend, const std::string& className, const std::string& text);

}  // namespace orrivel::platform
