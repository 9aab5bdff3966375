#include "XModeWatch.h"

#if defined(ORRIVEL_TEST_XRANDR)
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

namespace orrivel::test {

#if defined(ORRIVEL_TEST_XRANDR)

namespace {

::Display* AsDisplay(void* connection) { return static_cast<::Display*>(connection); }

// A refused request is noted, not the end of the test program (the
// library's own handler exits).
bool g_refused = false;
int NoteRefusal(::Display*, XErrorEvent*) {
  g_refused = true;
  return 0;
}

}  // namespace

XModeWatch::XModeWatch(const std::string& display) {
  // An empty name would make the library open $DISPLAY: not the test's own.
  if (display.empty()) return;
  XSetErrorHandler(NoteRefusal);
  ::Display* x = XOpenDisplay(display.c_str());
  int errorBase = 0;
  if (x != nullptr && !XRRQueryExtension(x, &eventBase_, &errorBase)) {
    XCloseDisplay(x);
    x = nullptr;
  }
  if (x != nullptr) {
    // A change of mode turns the output's controller off, then on in the
    // new mode: only the second counts.
    XRRSelectInput(x, DefaultRootWindow(x), RRCrtcChangeNotifyMask);
    XSync(x, False);
  }
  connection_ = x;
}

XModeWatch::~XModeWatch() {
  if (connection_ != nullptr) XCloseDisplay(AsDisplay(connection_));
}

bool XModeWatch::Add(int width, int height) {
  ::Display* x = AsDisplay(connection_);
  if (x == nullptr) return false;
  // The full query: the server reads its outputs again first.
  XRRScreenResources* resources = XRRGetScreenResources(x, DefaultRootWindow(x));
  if (resources == nullptr) return false;
  bool added = false;
  g_refused = false;
  if (resources->noutput > 0) {
    std::string name = std::to_string(width) + "x" + std::to_string(height);
    XRRModeInfo mode{};
    mode.width = unsigned(width);
    mode.height = unsigned(height);
    mode.hSyncStart = mode.width + 16;
    mode.hSyncEnd = mode.width + 32;
    mode.hTotal = mode.width + 48;
    mode.vSyncStart = mode.height + 3;
    mode.vSyncEnd = mode.height + 6;
    mode.vTotal = mode.height + 10;
    mode.dotClock = (unsigned long)mode.hTotal * mode.vTotal * 60;  // 60 Hz
    mode.name = name.data();
    mode.nameLength = unsigned(name.size());
    const RRMode id = XRRCreateMode(x, DefaultRootWindow(x), &mode);
    if (id != 0) {
      XRRAddOutputMode(x, resources->outputs[0], id);
      XSync(x, False);
      added = !g_refused;
    }
  }
  XRRFreeScreenResources(resources);
  TakeChanges();  // the watch counts the program's changes, not the test's own
  return added;
}

std::pair<int, int> XModeWatch::Shown() {
  ::Display* x = AsDisplay(connection_);
  if (x == nullptr) return {0, 0};
  std::pair<int, int> shown{0, 0};
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x));
  if (resources == nullptr) return shown;
  if (resources->ncrtc > 0) {
    if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, resources->crtcs[0])) {
      shown = {int(crtc->width), int(crtc->height)};
      XRRFreeCrtcInfo(crtc);
    }
  }
  XRRFreeScreenResources(resources);
  return shown;
}

std::vector<std::pair<int, int>> XModeWatch::TakeChanges() {
  std::vector<std::pair<int, int>> changes;
  ::Display* x = AsDisplay(connection_);
  if (x == nullptr) return changes;
  XSync(x, False);
  while (XPending(x) > 0) {
    XEvent event;
    XNextEvent(x, &event);
    if (event.type != eventBase_ + RRNotify) continue;
    const auto& notify = reinterpret_cast<const XRRNotifyEvent&>(event);
    if (notify.subtype != RRNotify_CrtcChange) continue;
    const auto& change = reinterpret_cast<const XRRCrtcChangeNotifyEvent&>(event);
    if (change.mode != None) changes.emplace_back(int(change.width), int(change.height));
  }
  return changes;
}

#else

XModeWatch::XModeWatch(const std::string&) {}
XModeWatch::~XModeWatch() = default;
bool XModeWatch::Add(int, int) { return false; }
std::pair<int, int> XModeWatch::Shown() { return {0, 0}; }
std::vector<std::pair<int, int>> XModeWatch::TakeChanges() { return {}; }

#endif

}  // namespace orrivel::test
