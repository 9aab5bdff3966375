#pragma once
// What another program on the desktop sees of the game on a virtual X
// display: the text the game put on the clipboard, and the mouse cursor's
// picture where the pointer is (the X fixes extension), next to the
// pictures of the X cursor font's shapes for comparison.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orrivel::test {

// Whether the readers below are built in (the X libraries were found).
bool DesktopProbeBuiltIn();

// The clipboard's text (UTF-8) as a paste would get it; nothing when no
// program holds the clipboard, it gives no text within the time, or the X
// library is not built in.
std::optional<std::string> ReadClipboardText(const std::string& display);

// A cursor as the X server shows it: its size, hot spot and pixels
// (0xAARRGGBB, rows top to bottom).
struct CursorPicture {
  int32_t width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const CursorPicture&) const = default;
};

// The cursor shown now; nothing without the extension.
std::optional<CursorPicture> CurrentCursor(const std::string& display);

// The cursor the X cursor font gives for a shape (XC_xterm and the like),
// as the server shows it: read in a window of this client's own, under the
// pointer for a moment, at (x, y) of the screen.
std::optional<CursorPicture> FontCursor(const std::string& display, unsigned shape, int x, int y);

}  // namespace orrivel::test
