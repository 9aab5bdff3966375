#pragma once
// What puts a finished frame on the player's screen. The screen device
// composes each frame into its "primary" surface (software memory); a
// presenter shows an area of that surface in a window, scaled to the
// window's drawable size with black borders where the aspects differ. Two
// kinds exist: the SDL one (a streaming texture per window) and the
// headless one, which keeps the last frame in memory for tests.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/Rect.h"
#include "platform/SoftSurface.h"

namespace orrivel::platform {

struct PresentOptions {
  bool linear = false;  // linear filtering where the frame is scaled, else nearest pixel
  bool vsync = false;   // wait for the display's vertical blank
  // The changed part lies over the window's picture (a dialog drawn over
  // the game) and stays on top of the frames presented after it, until
  // EndOverlay: in the worker-thread mode the worker's next frame would
  // otherwise cover a box the window thread is waiting on.
  bool overlay = false;
};

// A window's drawn menu, in the window's own pixels (never scaled with the
// game's picture): the bar, and the pop-up open under it. Pixels are
// 0x00RRGGBB words, top row first.
struct WindowMenuPicture {
  int32_t barWidth = 0;
  int32_t barHeight = 0;
  std::vector<uint32_t> bar;
  // False: the bar lies above the window's picture (the window is that
  // much taller than its client area); true: over the picture's top rows
  // (a window without a frame, full screen).
  bool overPicture = false;
  int32_t popupWidth = 0;
  int32_t popupHeight = 0;
  // The pop-up's top left, counted from the bar's top left.
  Point popupAt;
  std::vector<uint32_t> popup;

  bool HasBar() const { return barWidth > 0 && barHeight > 0 && bar.size() == size_t(barWidth) * barHeight; }
  bool HasPopup() const {
    return popupWidth > 0 && popupHeight > 0 && popup.size() == size_t(popupWidth) * popupHeight;
  }
  // The rows above the picture.
  int32_t RowsAbove() const { return HasBar() && !overPicture ? barHeight : 0; }
  // Whether any of it lies over the picture's rows (the bar over the
  // picture, or a pop-up reaching below the bar above it).
  bool CoversPicture() const {
    if (HasBar() && overPicture) return true;
    return HasPopup() && popupAt.y + popupHeight > RowsAbove();
  }
};

enum PresentResult : int32_t {
  kPresentOk = 0,
  kPresentInvalid = 1,  // no window, no pixels, or an area outside the frame
  kPresentFailed = 2,   // the window system refused
};

// In the worker-thread mode the worker presents the game's frames and
// redraws the window's menu while the main thread paints the window, draws
// dialogs over it and asks where the menu bar lies: every member that
// touches a presenter's state takes the presenter's own lock.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows `area` of `frame` in the window. `dirty` (in frame coordinates,
  // inside `area`) names the part that changed since the last present of
  // this window; null means all of it, an empty rectangle none of it.
  virtual int Present(WindowId window, SoftSurface& frame, const Rect& area, const Rect* dirty,
                      const PresentOptions& options) = 0;
  // True once after the window system threw away what the presenter held
  // on the graphics device (a renderer reset): whatever the screen showed
  // must be drawn again.
  virtual bool TakeDeviceReset() { return false; }
  // Whether a present can wait for the display's vertical blank.
  virtual bool SupportsVSync() const { return false; }
  // Forgets what it holds for a window (the window goes away or changes mode).
  virtual void Forget(WindowId /*window*/) {}
  // The window's frames are no longer kept under the part last presented
  // as an overlay (the dialog is gone); what the window shows changes with
  // its next present.
  virtual void EndOverlay(WindowId /*window*/) {}
  // Writes what the window shows now as a PNG file (scripted runs): its
  // picture, with whatever of its menu lies over it; false before the
  // first frame or when the file cannot be written.
  virtual bool WriteSnapshot(WindowId /*window*/, const std::string& /*path*/) { return false; }
  // Whether a frame reached the window yet (or a frame handed over on its
  // way to it): before one, the window shows only its empty client area.
  virtual bool HasShownFrame(WindowId /*window*/) const { return true; }

  // The window's drawn menu, shown at once over what the window shows;
  // an empty picture takes it away.
  void SetWindowMenu(WindowId window, WindowMenuPicture picture);
  // Null while the window shows none. The picture may go as soon as the
  // lock is let go: a caller on another thread asks MenuBarContains.
  const WindowMenuPicture* WindowMenu(WindowId window) const;
  // Whether the client point lies on the window's drawn menu bar.
  bool MenuBarContains(WindowId window, Point client) const;

 protected:
  // The window's menu changed: show it now where the window already shows
  // a frame.
  virtual void WindowMenuChanged(WindowId /*window*/) {}
  void ForgetWindowMenu(WindowId window) {
    const PresenterLock locked(mutex_);
    menus_.erase(window);
  }

  // Held by every member that reads or writes the presenter's state; a
  // member calls others under it, so it may be taken again. Nothing is
  // called under it that could wait for another thread.
  using PresenterLock = std::lock_guard<std::recursive_mutex>;
  mutable std::recursive_mutex mutex_;

 private:
  std::map<WindowId, WindowMenuPicture> menus_;
};

// Draws the menu's bar and pop-up over an output of width x height words
// whose top left is the bar's.
void DrawWindowMenu(const WindowMenuPicture& menu, uint32_t* output, int32_t width, int32_t height);

// The part of an output of width x height that a picture of the area's
// aspect fills (centred; the rest are borders), as every presenter shows a
// frame.
Rect FitRect(int32_t areaWidth, int32_t areaHeight, int32_t width, int32_t height);

}  // namespace orrivel::platform
