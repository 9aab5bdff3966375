#pragma once
// Shows the screen device's frames in SDL windows: one renderer and one
// streaming texture per window. Only the changed part of a frame is
// uploaded, and a frame in which nothing changed is not presented again;
// the texture is drawn scaled into the window's drawable area with black
// borders, by nearest pixel or linearly, with or without the renderer's
// vertical-blank wait. A renderer that loses its device
// (targets or device reset) is reported once through TakeDeviceReset.
//
// An SDL renderer and its GL context belong to one thread, and SDL itself
// touches a renderer on the thread that takes its window's events: every
// renderer is made, used and let go on the window thread (the one that made
// the back end and pumps its events). Another thread (the worker of the
// worker-thread mode) hands its frames over: they are copied here and shown
// at the window thread's next pump, which the hand-over wakes; its menu
// changes, fills and forgets wait there likewise. A snapshot it asks for is
// taken there too, after what it handed over before, while it waits.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Presenter.h"

namespace orrivel::platform {

class SdlBackend;

class SdlPresenter : public Presenter {
 public:
  explicit SdlPresenter(SdlBackend& backend);
  ~SdlPresenter() override;

  int Present(WindowId window, SoftSurface& frame, const Rect& area, const Rect* dirty,
              const PresentOptions& options) override;
  bool TakeDeviceReset() override;
  // The renderer can present on the vertical blank.
  bool SupportsVSync() const override { return true; }
  void Forget(WindowId window) override;
  // Draws the window's texture once more and reads the renderer's output.
  // Another thread hands the snapshot to the window thread and waits for
  // it (false when the window goes first).
  bool WriteSnapshot(WindowId window, const std::string& path) override;
  bool HasShownFrame(WindowId window) const override {
    const PresenterLock locked(mutex_);
    return views_.count(window) != 0 || handed_.count(window) != 0;
  }
  // Draws what the window showed last once more (its contents were lost).
  void ShowAgain(WindowId window);
  // Lets go of every renderer (before the video system shuts down).
  void ForgetAll();
  // True when the window has a renderer (its surface is then not drawn directly).
  bool Owns(WindowId window) const {
    const PresenterLock locked(mutex_);
    return views_.count(window) != 0;
  }
  // Called by the back end for the renderer reset events. The textures are
  // made again, so the next present of each window uploads its whole area.
  void NoteDeviceReset();
  // Fills a client rectangle of a presented window (borders, GDI fills).
  bool Fill(WindowId window, const Rect& area, uint32_t rgb);
  // Gives a new, still hidden window what its renderers need. SDL makes a
  // window anew for the first renderer that needs other window flags (an
  // OpenGL one): at the first frame of a full-screen window that would
  // leave the display's mode and take it again. The renderer made here is
  // the one the window's first frame or menu takes: making one is the
  // longest single call of a start (the GL driver sets up its context),
  // and here it comes before the game holds anything a session manager's
  // save would wait for. Window thread.
  void ReadyWindow(WindowId window, void* sdlWindow);
  // The window is destroyed (window thread): what Forget lets go of, and
  // the renderer ReadyWindow made if no frame took it. Forget alone keeps
  // that one: a new screen mode forgets the window's picture, not the
  // window.
  void ForgetDestroyedWindow(WindowId window);
  // How many renderers this presenter has made: each costs the GL driver
  // a context of its own.
  size_t RenderersMade() const {
    const PresenterLock locked(mutex_);
    return renderersMade_;
  }
  // Window thread: shows what other threads handed over (frames, menu
  // changes, fills, forgets), in the order that keeps the latest on screen.
  void RunHandedWork();
  // On the window thread: whether other threads handed over work it has
  // not done yet (elsewhere false).
  bool HasHandedWork() const;
  void EndOverlay(WindowId window) override;

 private:
  struct View {
    void* renderer = nullptr;
    void* texture = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool vsync = false;
    bool linear = false;
    // The window shows something else than the texture (a fill went over
    // it): the next present draws it again even when nothing changed.
    bool stale = true;
    // The window's menu bar and open pop-up, made again from the menu's
    // picture when `menuStale`.
    void* barTexture = nullptr;
    void* popupTexture = nullptr;
    bool menuStale = true;
  };
  // A frame another thread presented, waiting for the window thread: the
  // area's pixels as opaque 0xFFRRGGBB words (all of them valid once
  // `filled`) and the part changed since the window thread last showed it.
  struct HandedFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    bool filled = false;
    bool waiting = false;
    Rect changed;
    PresentOptions options;
  };
  // The part of a window's picture presented as an overlay, in the
  // coordinates of a texture of `width` x `height`, as opaque 0xFFRRGGBB
  // words.
  struct Overlay {
    int32_t width = 0;
    int32_t height = 0;
    Rect rect;
    std::vector<uint32_t> pixels;
  };
  struct HandedFill {
    WindowId window;
    Rect area;
    uint32_t rgb;
  };
  // A snapshot another thread waits for.
  struct HandedSnapshot {
    WindowId window;
    std::string path;
    bool done = false;
    bool written = false;
  };
  // Window thread: the snapshot itself.
  bool TakeSnapshot(WindowId window, const std::string& path);
  // Another thread: hands the snapshot over and waits until it is done.
  bool HandSnapshotOver(WindowId window, const std::string& path);
  // Ends the waits of the snapshots handed over for the window (every
  // window: kNoWindow) unwritten.
  void DropHandedSnapshots(WindowId window);
  bool OnWindowThread() const;
  // Copies the frame's changed part for the window thread; false when the
  // frame cannot be read.
  bool HandOver(WindowId window, SoftSurface& frame, const Rect& area, const Rect* dirty,
                const PresentOptions& options);
  // Window thread: uploads `part` (of the texture) and shows the view.
  // `row` fills one row of the part from its first texel.
  template <typename Row>
  int UploadAndShow(WindowId window, View& view, const Rect& part, Row row);
  void ShowHandedFrame(WindowId window, HandedFrame& handed);
  // Keeps the changed part of a window-thread present as the window's overlay.
  void KeepOverlay(WindowId window, SoftSurface& frame, const Rect& area, const Rect* dirty);
  // Puts the window's overlay back over one uploaded row of `part` (row `y`
  // of the part, its first texel at `dst`).
  void CoverWithOverlay(WindowId window, const View& view, const Rect& part, int32_t y, uint32_t* dst) const;
  void ShowMenu(WindowId window);
  View* Prepare(WindowId window, int32_t width, int32_t height, const PresentOptions& options);
  // The window's view with its renderer (made on first use); null when no
  // renderer can be made.
  View* PrepareRenderer(WindowId window, const PresentOptions& options);
  // Whether another program destroyed the window's X window: until the
  // window is ended in order nothing is drawn to it, and no renderer made
  // for it (the GL library can only fail there).
  bool LostToAnotherProgram(WindowId window) const;
  static void Destroy(View& view);
  static void DestroyMenuTextures(View& view);
  // Draws the view's texture fitted into the output below the window's
  // menu bar (or under it, where the bar lies over the picture), borders
  // black, then the menu, and gives the output's size; false without a
  // texture or output.
  bool Redraw(WindowId window, View& view, Size* output = nullptr);
  void WindowMenuChanged(WindowId window) override;

  // Lets go of the renderer ReadyWindow made that no frame took.
  void DropReadiedRenderer(WindowId window);

  SdlBackend& backend_;
  std::map<WindowId, View> views_;
  // Renderers made for new windows, until their first use (SDL_Renderer*).
  std::map<WindowId, void*> readied_;
  size_t renderersMade_ = 0;
  bool reset_ = false;
  // The thread that made the back end: it takes the windows' events.
  uint32_t windowThread_ = 0;
  // Work handed over by other threads, by window.
  std::map<WindowId, HandedFrame> handed_;
  std::map<WindowId, Overlay> overlays_;
  std::set<WindowId> forgetsHanded_;
  std::set<WindowId> menusHanded_;
  std::vector<HandedFill> fillsHanded_;
  std::vector<HandedSnapshot*> snapshotsHanded_;
  std::condition_variable_any snapshotsDone_;
  bool resetHanded_ = false;
};

}  // namespace orrivel::platform
