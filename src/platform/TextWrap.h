#pragma once
// The one wrap of the texts the program shows in its own boxes, dialogs
// and notices (a message box, a dialog's text control, the size a message
// dialog fits to): a text wrapped for one of them wraps the same in every
// other. The story's own text windows follow the line-break table of the
// game instead (they hang closing marks at a line's end).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orrivel::platform {

// How wide a CP932 line is drawn, in pixels.
using LineWidth = std::function<int32_t(const std::string& cp932)>;

// Where each line of a text starts and how long it is without its line
// end (a CR LF end counts as one).
std::vector<std::pair<size_t, size_t>> TextLineSpans(const std::string& text);

// A CP932 text's lines: broken at its line feeds, and each line wrapped
// where it would grow wider than `width` (0 or less: never): Latin text at
// the spaces between its words (the spaces at a break are dropped, so no
// line starts with one), Japanese between any two characters; a two-byte
// character is never split. A word wider than the width breaks inside, and
// a character wider than it alone still gets a line of its own. At most
// `mostLines` lines are made.
std::vector<std::string> WrapText(const std::string& cp932, int32_t width, const LineWidth& lineWidth,
                                  size_t mostLines = SIZE_MAX);

}  // namespace orrivel::platform
