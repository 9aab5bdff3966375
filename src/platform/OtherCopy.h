#pragma once
// Another running copy of the program: a second start brings its window
// forward before it ends.
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace orrivel::platform {

// The top-level window of another process on the back end's desktop with
// that class and text (CP932), as a running copy of this program has it:
// shown normally and made the active window. False when there is none, or
// the back end cannot reach other programs' windows (headless).
bool ActivateOtherCopysWindow(Backend& backend, const std::string& className, const std::string& text);

// The titles (UTF-8) of the desktop's shown top-level windows without an
// owner, of every program; empty where the back end has no desktop shared
// with other programs (headless), nullopt when the desktop cannot be read.
std::optional<std::vector<std::string>> DesktopWindowTitles(Backend& backend);

}  // namespace orrivel::platform
