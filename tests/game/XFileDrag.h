#pragma once
// Drops files onto a window of a virtual X display as a file manager does:
// another X client that offers the files' addresses ("text/uri-list") by
// the drag-and-drop protocol of X desktops (XDND) and hands them over when
// the window takes the drop.
#include <string>
#include <vector>

namespace orrivel::test {

// What became of a drop.
enum class DropOutcome {
  kDelivered,     // the window took the drop, read the names and said it was done
  kRefused,       // the window said it does not take files at that point
  kNotAware,      // the window does not take drops at all (no XdndAware)
  kNoAnswer,      // the window did not answer in time
  kUnavailable,   // no display, or the X library is not built in
};

// Drags the files (absolute paths) onto `window` (an X window id as xdotool
// gives it) at (x, y) of the screen and drops them there.
DropOutcome DropFiles(const std::string& display, const std::string& window, int x, int y,
                      const std::vector<std::string>& files);

}  // namespace orrivel::test
