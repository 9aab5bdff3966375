/*
 * Each call opens its own short-lived connection to the named display, does one exchange and
 * closes it, so nothing carries over between calls except the flag the manager probe sets.
 * Requests to the manager go to the root as client messages through AskManager, with their words
 * laid out as the desktop conventions ask; reads are plain property, focus and selection queries.
 * Errors the server reports are swallowed by the connection's handler, so a window that vanished
 * turns into a false or empty answer. Without ORRIVEL_TEST_X11 every function is a stub that
 * reports failure.
 */
#include "XWindowManagerRequests.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>

#if defined(ORRIVEL_TEST_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace orrivel::test {

#if defined(ORRIVEL_TEST_X11)

namespace {

// One connection for one question; closed with the object.
class Connection {
 public:
  explicit Connection(const std::string& display)
      // An empty name would make the library open $DISPLAY: not the test's own.
      : x_(display.empty() ? nullptr : XOpenDisplay(display.c_str())) {
    // The handler is process-wide; it is set only when the open worked, so the destructor always
    // has something to put back.
    if (x_ != nullptr) previous_ = XSetErrorHandler(Ignore);
  }
  ~Connection() {
    if (x_ == nullptr) return;
    // Sync first so errors from this connection's requests arrive while Ignore is still installed;
    // putting the old handler back before them could let the default handler end the program.
    XSync(x_, False);
    XSetErrorHandler(previous_);
    XCloseDisplay(x_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ::Display* operator->() const { return x_; }
  ::Display* get() const { return x_; }

 private:
  // A window that went away meanwhile is an answer, not the end of the
  // test program (the library's own handler exits).
  static int Ignore(::Display*, XErrorEvent*) { return 0; }
  ::Display* x_;
  int (*previous_)(::Display*, XErrorEvent*) = nullptr;
};

::Window WindowOf(const std::string& id) { return ::Window(std::strtoul(id.c_str(), nullptr, 10)); }

// Sends the manager a request about the window, with the words given, as
// a pager does: to the root.
bool AskManager(const std::string& display, const std::string& id, const char* request,
                const std::vector<long>& words) {
  Connection x(display);
  // A format-32 client message carries five longs, so more words cannot be sent.
  if (x.get() == nullptr || words.size() > 5) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = WindowOf(id);
  event.xclient.message_type = XInternAtom(x.get(), request, False);
  event.xclient.format = 32;
  for (size_t i = 0; i < words.size(); ++i) event.xclient.data.l[i] = words[i];
  // Non-zero only means the event was handed to the server, not that the manager acted on it.
  const bool sent = XSendEvent(x.get(), DefaultRootWindow(x.get()), False,
                               SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
  XFlush(x.get());
  return sent;
}

// The request's source: a pager, for the player.
constexpr long kByPager = 2;

}  // namespace

bool AskWindowStates(const std::string& display, const std::string& id, bool add,
                     const std::vector<std::string>& states) {
  if (states.empty() || states.size() > 2) return false;
  // Word layout: action (1 add, 0 remove), first state, second state or 0, source; with a single
  // state the third word stays 0.
  std::vector<long> words{add ? 1 : 0, 0, 0, kByPager};
  {
    // Atoms are server-wide, so interning them on this connection and sending on another gives the
    // same values.
    Connection x(display);
    if (x.get() == nullptr) return false;
    for (size_t i = 0; i < states.size(); ++i) words[1 + i] = long(XInternAtom(x.get(), states[i].c_str(), False));
  }
  return AskManager(display, id, "_NET_WM_STATE", words);
}

bool AskWindowMoveResize(const std::string& display, const std::string& id, int x, int y, int width, int height) {
  // Static gravity (the client area's own corner), all four values given.
  constexpr long kStaticGravity = 10, kAllFour = 0xF00;
  // For example 10 | 0xF00 | (2 << 12) is 10 + 3840 + 8192 = 12042: gravity in the low bits, the
  // four present-flags above it, the source from bit 12.
  return AskManager(display, id, "_NET_MOVERESIZE_WINDOW",
                    {kStaticGravity | kAllFour | (kByPager << 12), x, y, width, height});
}

bool AskWindowClose(const std::string& display, const std::string& id) {
  return AskManager(display, id, "_NET_CLOSE_WINDOW", {CurrentTime, kByPager});
}

bool PingAnswered(const std::string& display, const std::string& id, int limit) {
  Connection x(display);
  if (x.get() == nullptr) return false;
  const ::Window root = DefaultRootWindow(x.get());
  // The answer goes to the root, to its listeners of structure changes.
  XSelectInput(x.get(), root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(x.get(), "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(x.get(), "_NET_WM_PING", False);
  // A time of this ping's own, told apart from the manager's pings.
  constexpr long kStamp = 0x5eed;
  // Listening on the root is set up before this ping goes out, so an answer that comes back at
  // once cannot slip past.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = WindowOf(id);
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(ping);
  event.xclient.data.l[1] = kStamp;
  event.xclient.data.l[2] = long(WindowOf(id));
  // With no event mask the event goes only to the client that created the window, as a manager's
  // ping does.
  XSendEvent(x.get(), WindowOf(id), False, NoEventMask, &event);
  XFlush(x.get());
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
  while (std::chrono::steady_clock::now() < end) {
    // Drain what is already queued, then sleep on the socket for at most 100 ms; the deadline is
    // checked only between waits, so the call can run up to about 100 ms past `limit`, and a
    // `limit` of zero or less returns false at once.
    while (XPending(x.get()) > 0) {
      XNextEvent(x.get(), &event);
      // Other client messages seen on the root, the manager's own pings among them, are skipped by
      // matching the stamp.
      if (event.type == ClientMessage && event.xclient.message_type == protocols &&
          event.xclient.data.l[0] == long(ping) && event.xclient.data.l[1] == kStamp) {
        return true;
      }
    }
    pollfd wait{ConnectionNumber(x.get()), POLLIN, 0};
    ::poll(&wait, 1, 100);
  }
  return false;
}

bool ClipboardOwned(const std::string& display) {
  Connection x(display);
  return x.get() != nullptr && XGetSelectionOwner(x.get(), XInternAtom(x.get(), "CLIPBOARD", False)) != None;
}

bool AskClipboardIntoAWindowThatGoes(const std::string& display) {
  Connection x(display);
  if (x.get() == nullptr) return false;
  const ::Window asker = XCreateSimpleWindow(x.get(), DefaultRootWindow(x.get()), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(x.get(), XInternAtom(x.get(), "CLIPBOARD", False), XInternAtom(x.get(), "UTF8_STRING", False),
                    XInternAtom(x.get(), "PASTED", False), asker, CurrentTime);
  // The server takes the requests in order: the owner hears the request
  // of a window that is already gone when it answers.
  XDestroyWindow(x.get(), asker);
  XFlush(x.get());
  // True only means the requests went out; what the owner did with them is not checked.
  return true;
}

std::optional<std::vector<std::string>> AtomsOf(const std::string& display, const std::string& id,
                                                const std::string& property) {
  Connection x(display);
  if (x.get() == nullptr) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so at most 1024 atoms are read and any rest is ignored.
  if (XGetWindowProperty(x.get(), WindowOf(id), XInternAtom(x.get(), property.c_str(), False), 0, 1024, False,
                         XA_ATOM, &type, &format, &count, &after, &data) != Success) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  // A missing property, or one of another type, gives an empty list rather than nullopt.
  if (type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(x.get(), atoms[i]);
      // Atoms whose names cannot be fetched are left out, so the list can be shorter than the
      // property.
      if (name != nullptr) {
        names.emplace_back(name);
        XFree(name);
      }
    }
  }
  if (data != nullptr) XFree(data);
  return names;
}

std::string FocusedWindow(const std::string& display) {
  Connection x(display);
  if (x.get() == nullptr) return std::string();
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(x.get(), &focus, &revert);
  // PointerRoot means focus follows the pointer and names no single window.
  if (focus == None || focus == PointerRoot) return std::string();
  return std::to_string(focus);
}

namespace {

// Set from inside Xlib's error dispatch by NoteAnotherManager and reset at every attempt.
bool anotherManager = false;

int NoteAnotherManager(::Display*, XErrorEvent* error) {
  if (error->error_code == BadAccess) anotherManager = true;
  return 0;
}

}  // namespace

_XDisplay* OpenAsWindowManager(const std::string& display, long events) {
  // An empty name would make the library open $DISPLAY: not the test's own.
  if (display.empty()) return nullptr;
  ::Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return nullptr;
  anotherManager = false;
  auto previous = XSetErrorHandler(NoteAnotherManager);
  // Only one client may select SubstructureRedirect on the root; a second gets BadAccess, which
  // arrives asynchronously, hence the sync before the old handler is put back.
  XSelectInput(x, DefaultRootWindow(x), SubstructureRedirectMask | events);
  XSync(x, False);
  XSetErrorHandler(previous);
  if (!anotherManager) return x;
  XCloseDisplay(x);
  return nullptr;
}

#else

// Without the X library every call answers as if the display could not be reached.
bool AskWindowStates(const std::string&, const std::string&, bool, const std::vector<std::string>&) { return false; }
bool AskWindowMoveResize(const std::string&, const std::string&, int, int, int, int) { return false; }
bool AskWindowClose(const std::string&, const std::string&) { return false; }
bool PingAnswered(const std::string&, const std::string&, int) { return false; }
bool ClipboardOwned(const std::string&) { return false; }
bool AskClipboardIntoAWindowThatGoes(const std::string&) { return false; }
std::optional<std::vector<std::string>> AtomsOf(const std::string&, const std::string&, const std::string&) {
  return std::nullopt;
}
std::string FocusedWindow(const std::string&) { return std::string(); }
_XDisplay* OpenAsWindowManager(const std::string&, long) { return nullptr; }

#endif

}  // namespace orrivel::test
