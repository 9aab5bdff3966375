/*
 * Reads, as a separate X client, what the desktop holds: the clipboard text, by asking the
 * clipboard's holder for a UTF-8 conversion, and cursor pictures, through the XFixes extension.
 * Each reader opens its own connection through Connection, which closes it when the reader
 * returns. CurrentCursor and FontCursor pass that connection to CursorOf to get the picture;
 * FontCursor first puts a window with a font cursor under the pointer. Without ORRIVEL_TEST_XFIXES
 * every reader gives nothing and DesktopProbeBuiltIn returns false.
 */
#include "XDesktopProbe.h"

#include <chrono>
#include <thread>

#if defined(ORRIVEL_TEST_XFIXES)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#endif

namespace orrivel::test {

#if defined(ORRIVEL_TEST_XFIXES)

namespace {

// A connection to the test's display, closed with the object. An empty
// name would make the library open $DISPLAY: not the test's own.
class Connection {
 public:
  // A null display marks a failed open, and every reader checks get() before it uses the
  // connection.
  explicit Connection(const std::string& display)
      : display_(display.empty() ? nullptr : XOpenDisplay(display.c_str())) {}
  ~Connection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ::Display* get() const { return display_; }

 private:
  ::Display* display_;
};

// Gives nothing when the server lacks XFixes or returns no image. The image is freed once its
// pixels are copied; a 16 by 16 cursor gives 256 entries.
std::optional<CursorPicture> CursorOf(::Display* display) {
  int eventBase = 0, errorBase = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return std::nullopt;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return std::nullopt;
  CursorPicture picture;
  picture.width = image->width;
  picture.height = image->height;
  picture.hotX = image->xhot;
  picture.hotY = image->yhot;
  // The library hands each pixel in an unsigned long.
  for (size_t at = 0; at < size_t(image->width) * image->height; ++at) picture.pixels.push_back(uint32_t(image->pixels[at]));
  XFree(image);
  return picture;
}

}  // namespace

bool DesktopProbeBuiltIn() { return true; }

std::optional<std::string> ReadClipboardText(const std::string& display) {
  Connection connection(display);
  ::Display* x = connection.get();
  if (x == nullptr) return std::nullopt;
  // This 1x1 window is never mapped. It serves only as the requestor, the window where the holder
  // stores the converted text.
  const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  const Atom into = XInternAtom(x, "ORRIVEL_TEST_PASTE", False);
  // Asks the clipboard's holder to convert to UTF8_STRING and put the result in the property named
  // by into on that window. The answer comes back as a SelectionNotify.
  XConvertSelection(x, clipboard, utf8, into, window, CurrentTime);
  XFlush(x);
  // The holder answers while its own event loop runs: a few seconds at
  // most on a busy machine.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  XEvent event;
  for (;;) {
    // Polls every 20 ms rather than blocking, so a holder that never answers ends the wait at the
    // deadline.
    if (XCheckTypedWindowEvent(x, window, SelectionNotify, &event)) break;
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A property of None means the holder refused, or no program holds the clipboard.
  if (event.xselection.property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  // Reads up to 1 << 24 32-bit units and deletes the property as it reads it.
  if (XGetWindowProperty(x, window, into, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &left, &data) !=
          Success ||
      data == nullptr) {
    return std::nullopt;
  }
  // The byte length is the item count times the item size: format 8 with count 5 gives 5 bytes.
  std::string text(reinterpret_cast<const char*>(data), count * size_t(format / 8));
  XFree(data);
  return text;
}

std::optional<CursorPicture> CurrentCursor(const std::string& display) {
  Connection connection(display);
  if (connection.get() == nullptr) return std::nullopt;
  return CursorOf(connection.get());
}

std::optional<CursorPicture> FontCursor(const std::string& display, unsigned shape, int x, int y) {
  Connection connection(display);
  ::Display* server = connection.get();
  if (server == nullptr) return std::nullopt;
  XSetWindowAttributes attributes{};
  // override_redirect keeps a window manager from intercepting the map, so the window shows at (x,
  // y) at once.
  attributes.override_redirect = True;
  attributes.cursor = XCreateFontCursor(server, shape);
  const Window window = XCreateWindow(server, DefaultRootWindow(server), x, y, 32, 32, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWOverrideRedirect | CWCursor, &attributes);
  XMapRaised(server, window);
  XSync(server, False);
  // Puts the pointer at (16, 16), the middle of the 32 by 32 window, so that the server shows this
  // window's cursor. The sync before this line waits for the map, and the sync after it waits for
  // the move, before the picture is read.
  XWarpPointer(server, None, window, 0, 0, 0, 0, 16, 16);
  XSync(server, False);
  std::optional<CursorPicture> picture = CursorOf(server);
  // The window and the cursor are removed again, so later readings see the desktop as it was
  // before.
  XDestroyWindow(server, window);
  XFreeCursor(server, attributes.cursor);
  XSync(server, False);
  return picture;
}

#else

bool DesktopProbeBuiltIn() { return false; }
std::optional<std::string> ReadClipboardText(const std::string&) { return std::nullopt; }
std::optional<CursorPicture> CurrentCursor(const std::string&) { return std::nullopt; }
std::optional<CursorPicture> FontCursor(const std::string&, unsigned, int, int) { return std::nullopt; }

#endif

}  // namespace orrivel::test
