/*
 * Plays the source side of an XDND drop from its own X connection. DropFiles checks that the
 * target window carries XdndAware, takes ownership of XdndSelection with a hidden 1x1 window,
 * sends Enter and Position, and waits for Status. If the target accepts, it sends Drop and waits
 * for Finished; if not, it sends Leave. While waiting, AwaitMessage answers the target's selection
 * requests with the file list built from FileUri, so that list is built before the first wait.
 * Without ORRIVEL_TEST_X11 every drop reports kUnavailable.
 */
#include "XFileDrag.h"

#if defined(ORRIVEL_TEST_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#endif

namespace orrivel::test {

#if defined(ORRIVEL_TEST_X11)

namespace {

constexpr long kXdndVersion = 5;
constexpr auto kAnswerLimit = std::chrono::seconds(30);

struct Atoms {
  Atom aware, enter, position, status, drop, finished, leave, selection, copy, uriList;
  // Atoms are interned for each connection, because atom values belong to the server that the
  // display talks to.
  explicit Atoms(::Display* d)
      : aware(XInternAtom(d, "XdndAware", False)),
        enter(XInternAtom(d, "XdndEnter", False)),
        position(XInternAtom(d, "XdndPosition", False)),
        status(XInternAtom(d, "XdndStatus", False)),
        drop(XInternAtom(d, "XdndDrop", False)),
        finished(XInternAtom(d, "XdndFinished", False)),
        leave(XInternAtom(d, "XdndLeave", False)),
        selection(XInternAtom(d, "XdndSelection", False)),
        copy(XInternAtom(d, "XdndActionCopy", False)),
        uriList(XInternAtom(d, "text/uri-list", False)) {}
};

// Percent-escapes every byte outside the unreserved set and "/".
std::string FileUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += char(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

bool IsAware(::Display* d, const Atoms& atoms, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for just one item, because only whether the property exists and is non-empty matters
  // here, not the version it names.
  const int status =
      XGetWindowProperty(d, window, atoms.aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
  if (data != nullptr) XFree(data);
  return status == Success && type != None && count > 0;
}

// Builds a 32-bit client message of five longs and sends it with no event mask, so it goes only to
// the client that owns the target window. The flush sends it at once, since the caller waits for
// an answer next.
void SendTo(::Display* d, Window target, Atom kind, long l0, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = d;
  event.xclient.window = target;
  event.xclient.message_type = kind;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &event);
  XFlush(d);
}

// Hands the list over to whoever asks for the selection.
void AnswerRequest(::Display* d, const Atoms& atoms, const XSelectionRequestEvent& request, const std::string& list) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = d;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  // Only a text/uri-list request that names a property to fill gets the list. Any other request
  // leaves property None, which tells the requestor it was refused.
  if (request.target == atoms.uriList && request.property != None) {
    XChangeProperty(d, request.requestor, request.property, atoms.uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
    reply.xselection.property = request.property;
  }
  XSendEvent(d, request.requestor, False, NoEventMask, &reply);
  XFlush(d);
}

// Waits for a client message of `kind` to `source`, answering selection
// requests meanwhile; false when none comes in time.
bool AwaitMessage(::Display* d, const Atoms& atoms, Window source, Atom kind, const std::string& list, XEvent& got) {
  const auto until = std::chrono::steady_clock::now() + kAnswerLimit;
  while (std::chrono::steady_clock::now() < until) {
    // Events other than the awaited message and selection requests are read and then dropped.
    while (XPending(d) > 0) {
      XNextEvent(d, &got);
      if (got.type == SelectionRequest) AnswerRequest(d, atoms, got.xselectionrequest, list);
      if (got.type == ClientMessage && got.xclient.window == source && got.xclient.message_type == kind) return true;
    }
    // With nothing queued, this sleeps on the connection's socket for up to 100 ms. New events
    // wake it early, and the deadline is checked at least that often.
    pollfd wait{ConnectionNumber(d), POLLIN, 0};
    ::poll(&wait, 1, 100);
  }
  return false;
}

}  // namespace

DropOutcome DropFiles(const std::string& display, const std::string& window, int x, int y,
                      const std::vector<std::string>& files) {
  // An empty name would make the library open $DISPLAY: not the test's own.
  if (display.empty()) return DropOutcome::kUnavailable;
  ::Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return DropOutcome::kUnavailable;
  const Atoms atoms(d);
  // A window string that is not a number parses to 0, and then fails the XdndAware check.
  const Window target = Window(std::strtoul(window.c_str(), nullptr, 10));
  DropOutcome outcome = DropOutcome::kNotAware;
  if (IsAware(d, atoms, target)) {
    std::string list;
    // Each address ends in CR LF, as text/uri-list lines do.
    for (const std::string& file : files) list += FileUri(file) + "\r\n";
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, atoms.selection, source, CurrentTime);
    // Bits 24 and up of the second long carry the protocol version. Bit 0 is left clear, which
    // means the offered types are those in the last three longs, here only text/uri-list.
    SendTo(d, target, atoms.enter, long(source), kXdndVersion << 24, long(atoms.uriList), None, None);
    // The point packs x into the high 16 bits and y into the low 16 bits, so (100, 50) gives
    // 6553650. Masking y keeps a negative y from spilling into x.
    SendTo(d, target, atoms.position, long(source), 0, (long(x) << 16) | long(y & 0xFFFF), CurrentTime,
           long(atoms.copy));
    XEvent answer{};
    outcome = DropOutcome::kNoAnswer;
    if (AwaitMessage(d, atoms, source, atoms.status, list, answer)) {
      // Bit 0 of the status's second long says whether the target accepts the drop.
      if ((answer.xclient.data.l[1] & 1) == 0) {
        SendTo(d, target, atoms.leave, long(source), 0, 0, 0, 0);
        outcome = DropOutcome::kRefused;
      } else {
        SendTo(d, target, atoms.drop, long(source), 0, CurrentTime, 0, 0);
        // If Finished does not arrive in time, the outcome stays kNoAnswer.
        if (AwaitMessage(d, atoms, source, atoms.finished, list, answer)) outcome = DropOutcome::kDelivered;
      }
    }
    XDestroyWindow(d, source);
    XSync(d, False);
  }
  XCloseDisplay(d);
  return outcome;
}

#else

DropOutcome DropFiles(const std::string&, const std::string&, int, int, const std::vector<std::string>&) {
  return DropOutcome::kUnavailable;
}

#endif

}  // namespace orrivel::test
