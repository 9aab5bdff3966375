#include "platform/sdl/SdlPresenter.h"

#include "platform/sdl/SdlApi.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/PixelLayout.h"
#include "platform/PngWriter.h"
#include "platform/headless/HeadlessPresenter.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/X11DisplayLoss.h"
#include "platform/sdl/X11ErrorGuard.h"
#include "platform/sdl/X11Library.h"
#include "platform/sdl/X11WindowName.h"
#include "platform/sdl/X11WindowPlace.h"
#include "platform/ThreadId.h"

namespace orrivel::platform {
namespace {

SDL_Renderer* AsRenderer(void* p) { return static_cast<SDL_Renderer*>(p); }
SDL_Texture* AsTexture(void* p) { return static_cast<SDL_Texture*>(p); }

}  // namespace

SdlPresenter::SdlPresenter(SdlBackend& backend) : backend_(backend), windowThread_(CurrentThreadId()) {}

SdlPresenter::~SdlPresenter() { ForgetAll(); }

bool SdlPresenter::OnWindowThread() const { return CurrentThreadId() == windowThread_; }

void SdlPresenter::ForgetAll() {
  const PresenterLock locked(mutex_);
  for (auto& [window, view] : views_) Destroy(view);
  views_.clear();
  while (!readied_.empty()) DropReadiedRenderer(readied_.begin()->first);
  handed_.clear();
  overlays_.clear();
  forgetsHanded_.clear();
  menusHanded_.clear();
  fillsHanded_.clear();
  DropHandedSnapshots(kNoWindow);
  resetHanded_ = false;
}

void SdlPresenter::DropHandedSnapshots(WindowId window) {
  const PresenterLock locked(mutex_);
  bool dropped = false;
  std::erase_if(snapshotsHanded_, [&](HandedSnapshot* shot) {
    if (window != kNoWindow && shot->window != window) return false;
    shot->done = true;
    dropped = true;
    return true;
  });
  if (dropped) snapshotsDone_.notify_all();
}

void SdlPresenter::DestroyMenuTextures(View& view) {
  const sdl::DisplayBoundCalls driver;
  // Let go of unasked once the display is gone: the GL driver would ask the
  // broken connection about the window (see PrepareRenderer). The process
  // ends soon after, and with it what they hold.
  if (sdl::DisplayLost()) view.barTexture = view.popupTexture = nullptr;
  if (view.barTexture) sdl::Api().DestroyTexture(AsTexture(view.barTexture));
  if (view.popupTexture) sdl::Api().DestroyTexture(AsTexture(view.popupTexture));
  view.barTexture = view.popupTexture = nullptr;
  view.menuStale = true;
}

void SdlPresenter::Destroy(View& view) {
  const sdl::DisplayBoundCalls driver;
  DestroyMenuTextures(view);
  if (sdl::DisplayLost()) {
    view = View{};
    return;
  }
  if (view.texture) sdl::Api().DestroyTexture(AsTexture(view.texture));
  if (view.renderer) sdl::Api().DestroyRenderer(AsRenderer(view.renderer));
  view = View{};
}

void SdlPresenter::Forget(WindowId window) {
  const PresenterLock locked(mutex_);
  // What another thread handed over for the window goes with it.
  handed_.erase(window);
  menusHanded_.erase(window);
  std::erase_if(fillsHanded_, [window](const HandedFill& fill) { return fill.window == window; });
  DropHandedSnapshots(window);
  auto it = views_.find(window);
  if (it == views_.end()) return;
  ForgetWindowMenu(window);
  if (!OnWindowThread()) {
    // The renderer goes on the window thread, before any frame handed
    // over after this.
    forgetsHanded_.insert(window);
    backend_.WakeWindowThread();
    return;
  }
  forgetsHanded_.erase(window);
  Destroy(it->second);
  views_.erase(it);
}

void SdlPresenter::ReadyWindow(WindowId window, void* sdlWindow) {
  auto* sdl = static_cast<SDL_Window*>(sdlWindow);
  if (sdl == nullptr || sdl::DisplayLostNow()) return;
  const PresenterLock locked(mutex_);
  const sdl::DisplayBoundCalls driver;
  DropReadiedRenderer(window);
  // The renderer the first present will choose: the window keeps the flags
  // it was made anew with.
  if (SDL_Renderer* renderer = sdl::Api().CreateRenderer(sdl, -1, 0)) {
    readied_[window] = renderer;
    ++renderersMade_;
  }
}

void SdlPresenter::ForgetDestroyedWindow(WindowId window) {
  const PresenterLock locked(mutex_);
  Forget(window);
  if (OnWindowThread()) DropReadiedRenderer(window);
}

void SdlPresenter::DropReadiedRenderer(WindowId window) {
  const auto it = readied_.find(window);
  if (it == readied_.end()) return;
  // Once the display is gone it is let go of unasked, as a view's is.
  if (!sdl::DisplayLost()) sdl::Api().DestroyRenderer(AsRenderer(it->second));
  readied_.erase(it);
}

bool SdlPresenter::LostToAnotherProgram(WindowId window) const {
  return sdl::X11WindowLost(static_cast<SDL_Window*>(backend_.NativeWindow(window)));
}

SdlPresenter::View* SdlPresenter::PrepareRenderer(WindowId window, const PresentOptions& options) {
  // Once the display is gone, the renderer is never used again: the GL
  // driver asks the broken connection for the window's size and is left
  // with whatever its memory held, then draws past the end of its image.
  if (sdl::DisplayLostNow()) return nullptr;
  const sdl::DisplayBoundCalls driver;
  SDL_Window* sdl = static_cast<SDL_Window*>(backend_.NativeWindow(window));
  if (sdl == nullptr || LostToAnotherProgram(window)) return nullptr;
  View& view = views_[window];
  if (view.renderer == nullptr) {
    const auto readied = readied_.find(window);
    if (readied != readied_.end()) {
      // Made without waiting for the display's refresh: a present that
      // wants it turns it on (Prepare).
      view.renderer = readied->second;
      view.vsync = false;
      readied_.erase(readied);
      return &view;
    }
    // Another program may have destroyed the window a moment ago, its word
    // not read yet (a focus change it brings can ask for the menu bar
    // first). A renderer made for a window that is gone fails in the GL
    // library, and SDL then tries its other renderers, making the window
    // anew for them: asked first, the server's answer brings the loss to
    // light, and the window is left to be ended in order.
    int width = 0, height = 0;
    sdl::QueryX11ClientAreaSize(sdl, width, height);
    if (LostToAnotherProgram(window)) {
      views_.erase(window);
      return nullptr;
    }
    // SDL may make the X window anew for a renderer's flags.
    const auto create = [&](uint32_t flags) {
      sdl::X11Window before;
      sdl::X11WindowOf(sdl, before);
      SDL_Renderer* made = sdl::Api().CreateRenderer(sdl, -1, flags);
      sdl::NoteX11WindowMadeAnew(sdl, before.window);
      return made;
    };
    // The software renderer as a last resort keeps a frame on any display.
    SDL_Renderer* renderer = create(options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (renderer == nullptr && !LostToAnotherProgram(window)) renderer = create(SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
      views_.erase(window);
      return nullptr;
    }
    ++renderersMade_;
    // A renderer that wants other window flags makes the X window anew,
    // and SDL names the new one its own way.
    sdl::WriteX11WindowName(sdl);
    view.renderer = renderer;
    view.vsync = options.vsync;
  }
  return &view;
}

SdlPresenter::View* SdlPresenter::Prepare(WindowId window, int32_t width, int32_t height,
                                          const PresentOptions& options) {
  const PresenterLock locked(mutex_);
  const sdl::DisplayBoundCalls driver;
  View* made = PrepareRenderer(window, options);
  if (made == nullptr) return nullptr;
  View& view = *made;
  if (view.vsync != options.vsync) {
    sdl::Api().RenderSetVSync(AsRenderer(view.renderer), options.vsync ? 1 : 0);
    view.vsync = options.vsync;
  }
  if (view.texture == nullptr || view.width != width || view.height != height) {
    if (view.texture) sdl::Api().DestroyTexture(AsTexture(view.texture));
    view.texture = sdl::Api().CreateTexture(AsRenderer(view.renderer), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
    if (view.texture == nullptr) return nullptr;
    view.width = width;
    view.height = height;
    view.linear = !options.linear;  // forces the scale mode below
  }
  if (view.linear != options.linear) {
    sdl::Api().SetTextureScaleMode(AsTexture(view.texture),
                                   options.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    view.linear = options.linear;
  }
  return &view;
}

template <typename Row>
int SdlPresenter::UploadAndShow(WindowId window, View& view, const Rect& part, Row row) {
  const sdl::DisplayBoundCalls driver;
  // Nothing changed and the window still shows the texture: the frame on
  // screen is already this one, and drawing it again would only cost.
  if (part.IsEmpty() && !view.stale) return kPresentOk;
  if (!part.IsEmpty()) {
    const SDL_Rect rect{part.left, part.top, part.Width(), part.Height()};
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl::Api().LockTexture(AsTexture(view.texture), &rect, &pixels, &pitch) != 0) return kPresentFailed;
    for (int32_t y = 0; y < part.Height(); ++y) {
      uint32_t* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * pitch);
      row(y, dst);
      CoverWithOverlay(window, view, part, y, dst);
    }
    sdl::Api().UnlockTexture(AsTexture(view.texture));
  }
  if (!Redraw(window, view)) return kPresentFailed;
  sdl::Api().RenderPresent(AsRenderer(view.renderer));
  view.stale = false;
  return kPresentOk;
}

namespace {

// The part of the area a present uploads, in the area's own coordinates:
// all of it for a new texture (it holds nothing yet) or without a changed
// part, else the changed part cut to the area.
Rect UploadPart(const Rect& area, const Rect* dirty, bool fresh) {
  Rect part = area;
  if (dirty != nullptr && !fresh) {
    part = Rect{std::max(area.left, dirty->left), std::max(area.top, dirty->top), std::min(area.right, dirty->right),
                std::min(area.bottom, dirty->bottom)};
  }
  if (part.IsEmpty()) return Rect{};
  return Rect{part.left - area.left, part.top - area.top, part.right - area.left, part.bottom - area.top};
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

int SdlPresenter::Present(WindowId window, SoftSurface& frame, const Rect& area, const Rect* dirty,
                          const PresentOptions& options) {
  if (area.IsEmpty() || area.left < 0 || area.top < 0 || area.right > frame.Width() ||
      area.bottom > frame.Height()) {
    return kPresentInvalid;
  }
  if (!OnWindowThread()) {
    if (!HandOver(window, frame, area, dirty, options)) return kPresentFailed;
    // Outside the presenter's lock: the wake goes through SDL's event queue.
    backend_.WakeWindowThread();
    return kPresentOk;
  }
  // The window thread's dialogs present to a window whose frames the
  // worker handed over: the frames go first, the dialog over them.
  const PresenterLock locked(mutex_);
  RunHandedWork();
  if (options.overlay) KeepOverlay(window, frame, area, dirty);
  const bool fresh = views_.count(window) == 0 || views_[window].texture == nullptr ||
                     views_[window].width != area.Width() || views_[window].height != area.Height();
  View* view = Prepare(window, area.Width(), area.Height(), options);
  if (view == nullptr) return kPresentFailed;
  const Rect part = UploadPart(area, dirty, fresh);
  if (part.IsEmpty()) return UploadAndShow(window, *view, part, [](int32_t, uint32_t*) {});
  SurfaceLock lock;
  if (frame.Lock(nullptr, &lock) != kSurfaceOk) return kPresentFailed;
  const PixelLayout layout(lock.format, frame.Palette());
  const int result = UploadAndShow(window, *view, part, [&](int32_t y, uint32_t* dst) {
    const uint8_t* src = lock.bits + size_t(area.top + part.top + y) * lock.pitch +
                         size_t(area.left + part.left) * layout.BytesPerPixel();
    layout.UnpackRow(dst, src, part.Width());
    for (int32_t x = 0; x < part.Width(); ++x) dst[x] |= 0xFF000000u;
  });
  frame.Unlock();
  return result;
}

void SdlPresenter::KeepOverlay(WindowId window, SoftSurface& frame, const Rect& area, const Rect* dirty) {
  Rect part = area;
  if (dirty != nullptr) {
    part = Rect{std::max(area.left, dirty->left), std::max(area.top, dirty->top), std::min(area.right, dirty->right),
                std::min(area.bottom, dirty->bottom)};
  }
  Overlay overlay;
  overlay.width = area.Width();
  overlay.height = area.Height();
  SurfaceLock lock;
  if (part.IsEmpty() || frame.Lock(nullptr, &lock) != kSurfaceOk) {
    overlays_.erase(window);
    return;
  }
  overlay.rect = Rect{part.left - area.left, part.top - area.top, part.right - area.left, part.bottom - area.top};
  overlay.pixels.resize(size_t(part.Width()) * size_t(part.Height()));
  const PixelLayout layout(lock.format, frame.Palette());
  for (int32_t y = part.top; y < part.bottom; ++y) {
    uint32_t* dst = overlay.pixels.data() + size_t(y - part.top) * size_t(part.Width());
    layout.UnpackRow(dst, lock.bits + size_t(y) * lock.pitch + size_t(part.left) * layout.BytesPerPixel(),
                     part.Width());
    for (int32_t x = 0; x < part.Width(); ++x) dst[x] |= 0xFF000000u;
  }
  frame.Unlock();
  overlays_[window] = std::move(overlay);
}

void SdlPresenter::CoverWithOverlay(WindowId window, const View& view, const Rect& part, int32_t y,
                                    uint32_t* dst) const {
  const auto found = overlays_.find(window);
  if (found == overlays_.end()) return;
  const Overlay& overlay = found->second;
  // An overlay made for a picture of another size lies nowhere on this one.
  if (overlay.width != view.width || overlay.height != view.height) return;
  const int32_t row = part.top + y;
  if (row < overlay.rect.top || row >= overlay.rect.bottom) return;
  const int32_t left = std::max(part.left, overlay.rect.left), right = std::min(part.right, overlay.rect.right);
  if (left >= right) return;
  const uint32_t* src = overlay.pixels.data() + size_t(row - overlay.rect.top) * size_t(overlay.rect.Width()) +
                        size_t(left - overlay.rect.left);
  std::copy(src, src + (right - left), dst + (left - part.left));
}

void SdlPresenter::EndOverlay(WindowId window) {
  const PresenterLock locked(mutex_);
  overlays_.erase(window);
}

bool SdlPresenter::HandOver(WindowId window, SoftSurface& frame, const Rect& area, const Rect* dirty,
                            const PresentOptions& options) {
  const PresenterLock locked(mutex_);
  HandedFrame& handed = handed_[window];
  // A copy of another size, or one never filled whole, takes the whole area.
  const bool fresh = !handed.filled || handed.width != area.Width() || handed.height != area.Height();
  if (fresh) {
    handed.width = area.Width();
    handed.height = area.Height();
    handed.pixels.assign(size_t(handed.width) * size_t(handed.height), 0xFF000000u);
    handed.filled = false;
    handed.changed = Rect{};
  }
  const Rect part = UploadPart(area, dirty, fresh);
  if (!part.IsEmpty()) {
    SurfaceLock lock;
    if (frame.Lock(nullptr, &lock) != kSurfaceOk) return false;
    const PixelLayout layout(lock.format, frame.Palette());
    for (int32_t y = part.top; y < part.bottom; ++y) {
      const uint8_t* src =
          lock.bits + size_t(area.top + y) * lock.pitch + size_t(area.left + part.left) * layout.BytesPerPixel();
      uint32_t* dst = handed.pixels.data() + size_t(y) * size_t(handed.width) + size_t(part.left);
      layout.UnpackRow(dst, src, part.Width());
      for (int32_t x = 0; x < part.Width(); ++x) dst[x] |= 0xFF000000u;
    }
    frame.Unlock();
  }
  handed.filled = true;
  // The changes of every frame handed over since the window thread last
  // showed one go up together.
  handed.changed = Union(handed.changed, part);
  handed.options = options;
  handed.waiting = true;
  return true;
}

void SdlPresenter::ShowHandedFrame(WindowId window, HandedFrame& handed) {
  handed.waiting = false;
  const bool fresh = views_.count(window) == 0 || views_[window].texture == nullptr ||
                     views_[window].width != handed.width || views_[window].height != handed.height;
  const Rect changed = std::exchange(handed.changed, Rect{});
  View* view = Prepare(window, handed.width, handed.height, handed.options);
  if (view == nullptr) return;
  const Rect part = fresh ? Rect{0, 0, handed.width, handed.height} : changed;
  UploadAndShow(window, *view, part, [&](int32_t y, uint32_t* dst) {
    const uint32_t* src = handed.pixels.data() + size_t(part.top + y) * size_t(handed.width) + size_t(part.left);
    std::copy(src, src + part.Width(), dst);
  });
}

bool SdlPresenter::HasHandedWork() const {
  const PresenterLock locked(mutex_);
  // Only the window thread can do it: any other would wait for nothing.
  if (!OnWindowThread()) return false;
  if (!forgetsHanded_.empty() || !menusHanded_.empty() || !fillsHanded_.empty() || !snapshotsHanded_.empty() ||
      resetHanded_)
    return true;
  for (const auto& [window, handed] : handed_) {
    if (handed.waiting) return true;
  }
  return false;
}

void SdlPresenter::RunHandedWork() {
  const PresenterLock locked(mutex_);
  if (!OnWindowThread()) return;
  if (resetHanded_) {
    resetHanded_ = false;
    NoteDeviceReset();
  }
  // Forgets first: every frame handed over after one goes to the new renderer.
  for (const WindowId window : std::exchange(forgetsHanded_, {})) {
    auto it = views_.find(window);
    if (it == views_.end()) continue;
    Destroy(it->second);
    views_.erase(it);
  }
  for (auto& [window, handed] : handed_) {
    if (handed.waiting) ShowHandedFrame(window, handed);
  }
  for (const WindowId window : std::exchange(menusHanded_, {})) ShowMenu(window);
  for (const HandedFill& fill : std::exchange(fillsHanded_, {})) Fill(fill.window, fill.area, fill.rgb);
  // Last: a snapshot shows what was handed over before it.
  const std::vector<HandedSnapshot*> shots = std::exchange(snapshotsHanded_, {});
  for (HandedSnapshot* shot : shots) {
    shot->written = TakeSnapshot(shot->window, shot->path);
    shot->done = true;
  }
  if (!shots.empty()) snapshotsDone_.notify_all();
}

namespace {

// A texture holding a picture of 0x00RRGGBB words; null when it cannot be made.
SDL_Texture* PictureTexture(SDL_Renderer* renderer, const std::vector<uint32_t>& words, int32_t width,
                            int32_t height) {
  SDL_Texture* texture =
      sdl::Api().CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (texture == nullptr) return nullptr;
  std::vector<uint32_t> opaque(words);
  for (uint32_t& word : opaque) word |= 0xFF000000u;
  sdl::Api().UpdateTexture(texture, nullptr, opaque.data(), width * 4);
  return texture;
}

}  // namespace

bool SdlPresenter::Redraw(WindowId window, View& view, Size* output) {
  // The back buffer is undefined after every present: each one draws the
  // whole output again, borders included. Nothing is drawn once the display
  // is gone (see PrepareRenderer).
  if (sdl::DisplayLostNow() || LostToAnotherProgram(window)) return false;
  const sdl::DisplayBoundCalls driver;
  SDL_Renderer* renderer = AsRenderer(view.renderer);
  int outW = 0, outH = 0;
  if (renderer == nullptr || sdl::Api().GetRendererOutputSize(renderer, &outW, &outH) != 0 || outW <= 0 ||
      outH <= 0) {
    return false;
  }
  if (output) *output = Size{outW, outH};
  const WindowMenuPicture* menu = WindowMenu(window);
  // Before the first frame only the menu shows.
  if (view.texture == nullptr && menu == nullptr) return false;
  const int32_t above = menu != nullptr ? std::min(menu->RowsAbove(), outH - 1) : 0;
  Rect fit = FitRect(view.width, view.height, outW, outH - above);
  fit.top += above;
  fit.bottom += above;
  sdl::Api().SetRenderDrawColor(renderer, 0, 0, 0, 255);
  sdl::Api().RenderClear(renderer);
  const SDL_Rect to{fit.left, fit.top, fit.Width(), fit.Height()};
  if (view.texture != nullptr && sdl::Api().RenderCopy(renderer, AsTexture(view.texture), nullptr, &to) != 0) {
    return false;
  }
  if (menu == nullptr) {
    DestroyMenuTextures(view);
    return true;
  }
  if (view.menuStale) {
    DestroyMenuTextures(view);
    if (menu->HasBar()) view.barTexture = PictureTexture(renderer, menu->bar, menu->barWidth, menu->barHeight);
    if (menu->HasPopup()) {
      view.popupTexture = PictureTexture(renderer, menu->popup, menu->popupWidth, menu->popupHeight);
    }
    view.menuStale = false;
  }
  if (view.barTexture != nullptr) {
    const SDL_Rect bar{0, 0, menu->barWidth, menu->barHeight};
    sdl::Api().RenderCopy(renderer, AsTexture(view.barTexture), nullptr, &bar);
  }
  if (view.popupTexture != nullptr) {
    const SDL_Rect popup{menu->popupAt.x, menu->popupAt.y, menu->popupWidth, menu->popupHeight};
    sdl::Api().RenderCopy(renderer, AsTexture(view.popupTexture), nullptr, &popup);
  }
  return true;
}

void SdlPresenter::ShowAgain(WindowId window) {
  const PresenterLock locked(mutex_);
  if (!OnWindowThread()) {
    menusHanded_.insert(window);
    backend_.WakeWindowThread();
    return;
  }
  RunHandedWork();
  const sdl::DisplayBoundCalls driver;
  auto it = views_.find(window);
  if (it != views_.end() && Redraw(window, it->second)) sdl::Api().RenderPresent(AsRenderer(it->second.renderer));
}

void SdlPresenter::WindowMenuChanged(WindowId window) {
  {
    const PresenterLock locked(mutex_);
    if (OnWindowThread()) {
      RunHandedWork();
      ShowMenu(window);
      return;
    }
    // The worker's frame redrew the menu bar: the window thread shows it.
    menusHanded_.insert(window);
  }
  backend_.WakeWindowThread();
}

void SdlPresenter::ShowMenu(WindowId window) {
  // Shown at once, before the window's first frame too: the game's next
  // frame may be a while (a game whose picture does not change presents
  // none, and a menu being worked holds the game).
  View* view = views_.count(window) != 0 ? &views_[window] : nullptr;
  if (view == nullptr) {
    if (WindowMenu(window) == nullptr) return;
    view = PrepareRenderer(window, PresentOptions{});
    if (view == nullptr) return;
  }
  view->menuStale = true;
  const sdl::DisplayBoundCalls driver;
  if (Redraw(window, *view)) sdl::Api().RenderPresent(AsRenderer(view->renderer));
}

bool SdlPresenter::WriteSnapshot(WindowId window, const std::string& path) {
  // Only the window thread may read the renderer back.
  if (!OnWindowThread()) return HandSnapshotOver(window, path);
  const PresenterLock locked(mutex_);
  RunHandedWork();
  return TakeSnapshot(window, path);
}

bool SdlPresenter::HandSnapshotOver(WindowId window, const std::string& path) {
  HandedSnapshot shot{window, path};
  std::unique_lock lock(mutex_);
  // A window that never showed a frame has no picture to read.
  if (views_.count(window) == 0 && handed_.count(window) == 0) return false;
  snapshotsHanded_.push_back(&shot);
  // Outside the presenter's lock: the wake goes through SDL's event queue.
  lock.unlock();
  backend_.WakeWindowThread();
  lock.lock();
  // The window thread takes it at its next pump, or lets it go with the
  // window.
  snapshotsDone_.wait(lock, [&] { return shot.done; });
  return shot.written;
}

bool SdlPresenter::TakeSnapshot(WindowId window, const std::string& path) {
  const PresenterLock locked(mutex_);
  auto it = views_.find(window);
  if (it == views_.end()) return false;
  const sdl::DisplayBoundCalls driver;
  SDL_Renderer* renderer = AsRenderer(it->second.renderer);
  // Drawn again exactly as Present does, and read before the next present:
  // the window's picture, without a menu bar above it.
  Size output;
  if (!Redraw(window, it->second, &output)) return false;
  const WindowMenuPicture* menu = WindowMenu(window);
  const int above = menu != nullptr ? std::min(menu->RowsAbove(), output.height - 1) : 0;
  const int outW = output.width, outH = output.height - above;
  std::vector<uint32_t> pixels(size_t(outW) * size_t(outH));
  const SDL_Rect picture{0, above, outW, outH};
  if (sdl::Api().RenderReadPixels(renderer, &picture, SDL_PIXELFORMAT_ARGB8888, pixels.data(), outW * 4) != 0)
    return false;
  for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFFu;
  return WritePngRgb(path, pixels.data(), uint32_t(outW), uint32_t(outH));
}

bool SdlPresenter::Fill(WindowId window, const Rect& area, uint32_t rgb) {
  const PresenterLock locked(mutex_);
  if (!OnWindowThread()) {
    if (views_.count(window) == 0 && handed_.count(window) == 0) return false;
    fillsHanded_.push_back(HandedFill{window, area, rgb});
    backend_.WakeWindowThread();
    return true;
  }
  RunHandedWork();
  auto it = views_.find(window);
  if (it == views_.end() || sdl::DisplayLostNow() || LostToAnotherProgram(window)) return false;
  const sdl::DisplayBoundCalls driver;
  SDL_Renderer* renderer = AsRenderer(it->second.renderer);
  // The fill goes over the last frame, not over whatever the back buffer holds.
  Redraw(window, it->second);
  sdl::Api().SetRenderDrawColor(renderer, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255);
  // The client area starts below a menu bar above it.
  const WindowMenuPicture* menu = WindowMenu(window);
  const int32_t above = menu != nullptr ? menu->RowsAbove() : 0;
  const SDL_Rect rect{area.left, area.top + above, area.Width(), area.Height()};
  sdl::Api().RenderFillRect(renderer, &rect);
  sdl::Api().RenderPresent(renderer);
  // The fill covers part of the frame until the next present draws it.
  it->second.stale = true;
  return true;
}

void SdlPresenter::NoteDeviceReset() {
  const PresenterLock locked(mutex_);
  if (!OnWindowThread()) {
    resetHanded_ = true;
    backend_.WakeWindowThread();
    return;
  }
  // What the textures held is undefined after a reset: a later present that
  // names only its changed part would leave stale pixels around it.
  const sdl::DisplayBoundCalls driver;
  for (auto& [window, view] : views_) {
    DestroyMenuTextures(view);
    if (view.texture && !sdl::DisplayLost()) sdl::Api().DestroyTexture(AsTexture(view.texture));
    view.texture = nullptr;
    view.width = view.height = 0;
  }
  reset_ = true;
}

bool SdlPresenter::TakeDeviceReset() {
  const PresenterLock locked(mutex_);
  const bool reset = reset_;
  reset_ = false;
  return reset;
}

}  // namespace orrivel::platform
