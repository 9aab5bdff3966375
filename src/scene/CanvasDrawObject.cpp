/*
 * Implements the composing image. Setup builds a surface, optionally with a SpriteCanvas bound to
 * it and an overlay list, and the prepared byte decides whether changes are tracked by the canvas
 * or recorded in the surface's own region. Present sends each call down one of three paths: a
 * running timed present, a copy of the surface's recorded rectangles, or a canvas render whose
 * painted rectangles are copied. PresentTarget opens the destination for one present and widens
 * presented_ over every rectangle it copies. A timed present needs a canvas and a paired image of
 * equal size and depth set first; StartTimedPresent takes the task, RunTimedPresent steps it and
 * draws it band by band each present, and EndTimedPresent releases it and may swap canvases or
 * backgrounds with the partner.
 */
#include "scene/CanvasDrawObject.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/TickSource.h"
#include "display/SurfaceImage.h"
#include "raster/MemoryDc.h"
#include "scene/CanvasTransitionTask.h"
#include "scene/PresentTask.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {

namespace {

// Process-wide and null until set; it is called only around presents started with the low-priority
// byte.
CanvasDrawObject::PriorityHook g_priorityHook = nullptr;
// Nothing in the program switches it on: a present copies the dirty
// rectangles as the region holds them.
bool g_mergeRectangles = false;

// Where one present draws: a device context (given, or taken from the
// window for the present) or a locked display surface.
class PresentTarget {
 public:
  // Holds borrowed pointers only; bounds points at the owner's presented_ and is widened by every
  // Copy.
  PresentTarget(WindowDcSource* window, const platform::SurfaceDc* dc,
                platform::SoftSurface* surface, uint32_t formatCode, Rect* bounds)
      : window_(window), given_(dc), surface_(surface), formatCode_(formatCode), bounds_(bounds) {}
  PresentTarget(const PresentTarget&) = delete;
  PresentTarget& operator=(const PresentTarget&) = delete;
  // Undoes only what Open did: a locked display surface is unlocked and a context taken from the
  // window is given back, while a given context is left to its owner.
  ~PresentTarget() {
    if (locked_) surface_->Unlock();
    if (fromWindow_) window_->ReleaseDC(dc_);
  }

  // 0 ready; 1 no device context; lockFailure when the surface refused.
  int Open(int lockFailure) {
    // A display surface wins over a given context, which wins over the window, whatever else is
    // passed.
    if (surface_ != nullptr) {
      if (surface_->Lock(nullptr, &lock_) != platform::kSurfaceOk) return lockFailure;
      locked_ = true;
      return 0;
    }
    if (given_ != nullptr) {
      dc_ = *given_;
      return 0;
    }
    // With no window, or a window that gives no context, nothing is held and the destructor has
    // nothing to undo.
    if (window_ == nullptr || !window_->GetDC(&dc_)) return 1;
    fromWindow_ = true;
    return 0;
  }

  // The rectangle of the picture to the same place on the target.
  void Copy(Surface* from, const Rect& r) {
    // Empty rectangles leave bounds alone; otherwise bounds becomes the union, e.g. {0,0,10,10}
    // and {5,5,20,8} give {0,0,20,10}.
    if (!r.IsEmpty()) {
      *bounds_ = bounds_->IsEmpty() ? r
                                    : Rect{std::min(bounds_->left, r.left), std::min(bounds_->top, r.top),
                                           std::max(bounds_->right, r.right), std::max(bounds_->bottom, r.bottom)};
    }
    if (surface_ != nullptr) {
      // The locked surface gets the pixels converted to its layout (formatCode) through the lock
      // taken in Open, at the same position as in the picture.
      SurfaceImage::CopyToImageAlt(surface_, formatCode_, nullptr, from, r.left, r.top, &r, &lock_);
    } else {
      platform::DcBitBlt(dc_, r.left, r.top, r.Width(), r.Height(), MemoryDcOf(from), r.left, r.top);
    }
  }

 private:
  WindowDcSource* window_;
  const platform::SurfaceDc* given_;
  platform::SoftSurface* surface_;
  uint32_t formatCode_;
  Rect* bounds_;
  platform::SurfaceDc dc_;
  platform::SurfaceLock lock_;
  bool locked_ = false;
  bool fromWindow_ = false;
};

// The full picture rectangle, used for whole copies and for marking everything dirty.
Rect WholeOf(Surface& surface) { return Rect{0, 0, surface.GetWidth(), surface.GetHeight()}; }

bool HasBackgroundPicture(SpriteCanvas* canvas) {
  Surface* picture = nullptr;
  // Only the picture out-parameter is asked for; the canvas has a background picture exactly when
  // it comes back non-null.
  canvas->GetBackground(&picture, nullptr, nullptr, nullptr, nullptr, nullptr);
  return picture != nullptr;
}

// Renders a canvas's dirty rectangles without its overlay list.
void RenderMainOnly(SpriteCanvas* canvas) {
  // The list is detached only for this render and put back, so the canvas keeps its overlay
  // afterwards; no painted region is collected.
  SpriteList* overlay = canvas->OverlayList();
  canvas->SetOverlayList(nullptr);
  canvas->Render(nullptr, nullptr, 0, 0);
  canvas->SetOverlayList(overlay);
}

}  // namespace

void CanvasDrawObject::SetLowPriorityHook(PriorityHook hook) { g_priorityHook = hook; }

// --- process-wide present options ----------------------------------------------------------
void CanvasDrawObject::SetMergeRectangles(bool on) { g_mergeRectangles = on; }
bool CanvasDrawObject::MergeRectangles() { return g_mergeRectangles; }
bool CanvasDrawObject::BandedTimedPresent() { return SpriteCanvas::BandedRendering(); }

CanvasDrawObject::CanvasDrawObject() = default;

// EndTimedPresent(0) releases any task without making the swap it was started for.
CanvasDrawObject::~CanvasDrawObject() {
  // The screen lets go before the picture it presents goes.
  BreakLinks();
  EndTimedPresent(0);
  Reset();
}

void CanvasDrawObject::Reset() {
  // The canvas holds the overlay list without owning it, so the link is cut before either is
  // destroyed.
  if (canvas_) canvas_->SetOverlayList(nullptr);
  canvas_.reset();
  overlay_.reset();
  // Recording is turned back on before the buffers go, so a later Create starts from the surface's
  // own region.
  surface_.SetRegion(surface_.OwnedRegion());
  surface_.FreeBuffers();
  prepared_ = 0;
  paired_ = nullptr;
}

int CanvasDrawObject::Setup(int32_t width, int32_t height, uint8_t depth, uint8_t flags,
                            uint8_t canvasMode) {
  // Every attempt starts from nothing, and every failure below resets again, so a failed call
  // never leaves half a canvas behind.
  Reset();
  int code = 0;
  if (surface_.Create(width, height, depth, flags) != 0) {
    code = 1;
  } else if (canvasMode != 0) {
    canvas_.reset(new (std::nothrow) SpriteCanvas());
    if (!canvas_) {
      code = 2;
    } else if (canvas_->SetTarget(&surface_, 1) != 0) {
      code = 3;
    } else if (canvasMode == 2) {
      overlay_.reset(new (std::nothrow) SpriteList());
      if (!overlay_) code = 2;
      else canvas_->SetOverlayList(overlay_.get());
    }
  }
  if (code != 0) {
    Reset();
    return code;
  }
  // Virtual: a created-of-size image only stores the byte here, while the base also stops the
  // surface recording changes the canvas now tracks.
  if (canvas_) SetPrepared(1);
  // The surface was just made and a new image starts all zero, which is
  // the black a fill would write: a second pass would only bring in every
  // page of a screen-sized picture that may not be drawn on for a while.
  return 0;
}

int CanvasDrawObject::AddOverlayList() {
  if (overlay_) return 0;
  if (!canvas_) return 1;
  overlay_.reset(new (std::nothrow) SpriteList());
  if (!overlay_) return 2;
  canvas_->SetOverlayList(overlay_.get());
  return 0;
}

// withCanvas selects flags 0 with canvas mode 1; without it, kWithRegion with mode 0.
int CanvasDrawObject::Prepare(int32_t width, int32_t height, uint8_t depth, uint8_t withCanvas) {
  // Without a canvas the caller draws into the surface itself, so the
  // surface records what it draws: a present copies only recorded changes,
  // and the picture would never reach the screen otherwise.
  return Setup(width, height, depth, withCanvas ? 0 : Surface::kWithRegion, withCanvas ? 1 : 0);
}

int CanvasDrawObject::Load(int32_t width, int32_t height, uint8_t depth, uint8_t mode) {
  // Modes above 2 fall back to 1, so mode 5 gets a canvas without an overlay list; 0 gives none.
  return Setup(width, height, depth, Surface::kWithDeviceContext | Surface::kWithRegion,
               mode > 2 ? 1 : mode);
}

uint8_t CanvasDrawObject::SetPrepared(uint8_t prepared) {
  const uint8_t old = prepared_;
  prepared_ = prepared;
  // Nonzero: no region, so direct drawing into the surface is not recorded; zero: the owned region
  // records again.
  surface_.SetRegion(prepared ? nullptr : surface_.OwnedRegion());
  return old;
}

void CanvasDrawObject::AddDirty(const Rect* rect) {
  // Both conditions are needed: a prepared object without a canvas still marks its surface.
  if (prepared_ && canvas_) {
    canvas_->AddDirty(rect);
    return;
  }
  if (rect != nullptr) {
    surface_.MarkDirty(*rect);
  } else {
    surface_.MarkAllDirty();
  }
}

void CanvasDrawObject::SetNoBackground(bool on) {
  if (canvas_) canvas_->SetNoBackground(on);
}

void CanvasDrawObject::SetHidden(bool hideMain, bool hideOverlay) {
  if (!canvas_) return;
  canvas_->SetHideMain(hideMain);
  canvas_->SetHideOverlay(hideOverlay);
}

// Canvases move, surfaces and overlay lists stay: each canvas received is rebound to its new
// owner's list and surface. If other had no canvas, this object ends up with none.
void CanvasDrawObject::ExchangeCanvases(CanvasDrawObject* other) {
  if (other == nullptr || other == this) return;
  std::swap(canvas_, other->canvas_);
  for (CanvasDrawObject* object : {this, other}) {
    if (!object->canvas_) continue;
    object->canvas_->SetOverlayList(object->overlay_.get());
    object->canvas_->SetTarget(&object->surface_, 1);
  }
}

int CanvasDrawObject::ExchangeBackgrounds(CanvasDrawObject* other) {
  // Both sides need a canvas; the byte 1 is passed through unchanged to SwapBackground.
  if (other == nullptr || !canvas_ || !other->canvas_) return 1;
  return canvas_->SwapBackground(other->canvas_.get(), 1);
}

// --- present ------------------------------------------------------------------------------

int CanvasDrawObject::Present(WindowDcSource* window, const platform::SurfaceDc* dc,
                              platform::SoftSurface* target, uint32_t formatCode,
                              uint8_t dirtyOnly) {
  // Cleared on every call, so LastPresentedBounds reports only this present, or empty after a
  // failure.
  presented_ = Rect{};
  // A running timed present takes every present, whatever prepared or dirtyOnly say.
  if (task_ != nullptr) return RunTimedPresent(window, dc, target, formatCode);
  if (!prepared_ || !canvas_) return PresentPlain(window, dc, target, formatCode, dirtyOnly);
  return PresentCanvas(window, dc, target, formatCode, dirtyOnly);
}

int CanvasDrawObject::PresentPlain(WindowDcSource* window, const platform::SurfaceDc* dc,
                                   platform::SoftSurface* target, uint32_t formatCode,
                                   uint8_t dirtyOnly) {
  if (surface_.GetBits() == nullptr) return 1;
  DirtyRegion* region = surface_.Region();
  // -1 before opening anything, so nothing is locked or taken when there is nothing to copy.
  if (dirtyOnly && (!surface_.Changed() || region == nullptr)) return -1;
  PresentTarget to(window, dc, target, formatCode, &presented_);
  // The region and the changed flag stay as they are when nothing can be drawn.
  const int opened = to.Open(2);
  if (opened != 0) return opened;
  if (!dirtyOnly) {
    // A whole copy leaves the region and changed flag as they were, so a later dirty-only present
    // still copies them.
    to.Copy(&surface_, WholeOf(surface_));
    return 0;
  }
  if (g_mergeRectangles) region->Coalesce();
  for (const Rect& r : region->Rects()) to.Copy(&surface_, r);
  // Only after every rectangle was copied are the records dropped.
  region->Reset();
  surface_.ClearChanged();
  return 0;
}

int CanvasDrawObject::PresentCanvas(WindowDcSource* window, const platform::SurfaceDc* dc,
                                    platform::SoftSurface* target, uint32_t formatCode,
                                    uint8_t dirtyOnly) {
  PresentTarget to(window, dc, target, formatCode, &presented_);
  // Opened before rendering, so a target that cannot be opened leaves the canvas's changed sprites
  // to be drawn on the next present.
  const int opened = to.Open(2);
  if (opened != 0) return opened;
  // Marking everything changed makes Render repaint and report the whole scene, which the loop
  // below then copies.
  if (!dirtyOnly) canvas_->MarkAllChanged();
  DirtyRegion painted;
  const int rendered = canvas_->Render(&painted, nullptr, 0, 0);
  // Render's own failure code is passed up as it is; no rectangle is copied.
  if (rendered != 0) return rendered;
  for (const Rect& r : painted.Rects()) to.Copy(&surface_, r);
  return 0;
}

// --- timed present -----------------------------------------------------------------------------

int CanvasDrawObject::SetPairedImage(CanvasDrawObject* image) {
  // A null image is always accepted and clears the pairing; a partner needs equal width, height
  // and bits per pixel.
  if (image != nullptr &&
      (image->surface_.GetWidth() != surface_.GetWidth() ||
       image->surface_.GetHeight() != surface_.GetHeight() ||
       image->surface_.GetBitsPerPixel() != surface_.GetBitsPerPixel())) {
    return 1;
  }
  paired_ = image;
  return 0;
}

void CanvasDrawObject::ForgetImage(const Image* image) {
  // The running task may read a picture of its own (a rule image).
  if (task_ != nullptr) task_->ForgetImage(image);
  if (paired_ == nullptr) return;
  // The partner is compared as an Image; a null image ends the pairing whatever the partner is.
  if (image != nullptr && dynamic_cast<const Image*>(paired_) != image) return;
  EndTimedPresent(0);
  paired_ = nullptr;
}

int CanvasDrawObject::StartTimedPresent(PresentTask* task, uint8_t mode, uint8_t endOption,
                                        uint8_t lowPriority) {
  // Any running task is ended first with its own stored option, even if the new one is then
  // refused.
  if (task_ != nullptr) EndTimedPresent(endOption_);
  if (task == nullptr) return 0;
  const auto refuse = [](int code) { return code; };
  if (!canvas_) return refuse(1);
  if (paired_ == nullptr) return refuse(2);
  // Task types 0 and 1 read the paired image's scene, so that partner then needs a canvas of its
  // own.
  const bool pairedScene = task->Type() == 0 || task->Type() == 1;
  if ((mode == 1 || mode == 2) && pairedScene && !paired_->canvas_) return refuse(3);
  // Mode 2 swaps backgrounds at the end, so the canvas whose scene is used must hold a background
  // picture.
  if (mode == 2 && !HasBackgroundPicture(pairedScene ? paired_->canvas_.get() : canvas_.get())) {
    return refuse(4);
  }
  // With overlay sprites present, the whole scene is marked changed so the next render redraws it
  // all.
  if (mode == 1 && overlay_ && overlay_->Head() != nullptr) canvas_->MarkAllChanged();
  // The work surface is made once at the surface's size and depth and kept for later presents
  // until ReleaseWorkSurface.
  if (!work_) {
    work_.reset(new (std::nothrow) Surface());
    if (!work_ || work_->Create(surface_.GetWidth(), surface_.GetHeight(),
                                surface_.GetBitsPerPixel(), Surface::kWithDeviceContext) != 0) {
      work_.reset();
      return refuse(3);
    }
  }
  // The stored lowPriority_ lets EndTimedPresent leave the hook it entered here.
  if (lowPriority && g_priorityHook != nullptr) g_priorityHook(true);
  presentMode_ = mode;
  endOption_ = endOption;
  lowPriority_ = lowPriority;
  task_ = task;
  return 0;
}

void CanvasDrawObject::EndTimedPresent(uint8_t apply) {
  if (task_ == nullptr) return;
  // The task is released before the swap below, so ExchangeCanvases runs with no task set.
  PresentTask::Release(task_);
  task_ = nullptr;
  if (lowPriority_ && g_priorityHook != nullptr) g_priorityHook(false);
  if (apply && paired_ != nullptr) {
    if (presentMode_ == 1) ExchangeCanvases(paired_);
    if (presentMode_ == 2) ExchangeBackgrounds(paired_);
  }
  // After any mode other than 0, the canvas, the owned region and the surface are all marked
  // whole, so the next present redraws everything on either path.
  if (presentMode_ != 0) {
    if (canvas_) canvas_->AddDirty(nullptr);
    const Rect whole = WholeOf(surface_);
    if (DirtyRegion* region = surface_.OwnedRegion()) region->AddRect(whole);
    surface_.MarkAllDirty();
  }
}

void CanvasDrawObject::ComposeScene() {
  if (prepared_ && canvas_) RenderMainOnly(canvas_.get());
}

void CanvasDrawObject::DrawOverlayInto(Surface* work, const Rect& band) {
  // The canvas's own switch: the scripts hide its overlay list there.
  if (!prepared_ || !canvas_ || canvas_->OverlayHidden() || !overlay_) return;
  // Walked from tail to head, skipping empty nodes, hidden sprites and fully transparent ones;
  // each drawing is clipped to the band.
  for (SpriteList::Node* node = overlay_->Tail(); node != nullptr; node = node->prev) {
    Drawable* d = node->drawable;
    if (d != nullptr && d->IsVisible() && d->GetOpacity() != 0) d->DrawClipped(work, band);
  }
}

int CanvasDrawObject::RunTimedPresent(WindowDcSource* window, const platform::SurfaceDc* dc,
                                      platform::SoftSurface* target, uint32_t formatCode) {
  // A nonzero step ends the present with its stored option and passes the code up without drawing.
  const int stepped = task_->Step(CurrentTickMs());
  if (stepped != 0) {
    EndTimedPresent(endOption_);
    return stepped;
  }
  // Mode 1 brings the main scenes of this canvas and, for task types 0 and 1, of the partner up to
  // date without overlays, since the task reads them.
  if (presentMode_ == 1 && prepared_ && canvas_) {
    RenderMainOnly(canvas_.get());
    const int type = task_->Type();
    if ((type == 0 || type == 1) && paired_ != nullptr && paired_->canvas_) {
      RenderMainOnly(paired_->canvas_.get());
    }
  }
  {
    PresentTarget to(window, dc, target, formatCode, &presented_);
    // Here a refused lock is reported as 1, the same code as a missing device context.
    const int opened = to.Open(1);
    if (opened != 0) return opened;
    // A work surface that is not 32-bit gets a 256-entry palette set when it has none; failure
    // returns 2.
    if (work_->GetBitsPerPixel() != 32 && work_->GetPalette() == nullptr &&
        work_->SetPalette(nullptr, 0, 256, 0) != 0) {
      return 2;
    }
    const int32_t width = work_->GetWidth();
    const int32_t height = work_->GetHeight();
    // Banding is used only when bit 0 of the task's kind is clear and the canvases' banded switch
    // is on; otherwise one band covers the picture.
    const bool banded = (task_->Kind() & 1) == 0 && BandedTimedPresent();
    const int32_t step = banded ? SpriteCanvas::BandHeight(width) : height;
    // With height 480 and step 64, bands start at 0, 64, … 448; the last is clipped to 480 by the
    // min.
    for (int32_t top = 0; top < height; top += step) {
      const Rect band{0, top, width, std::min(height, top + step)};
      // Each band is drawn by the task, overlaid with this canvas's overlay sprites, then copied
      // before the next band.
      task_->DrawBand(band, work_.get());
      DrawOverlayInto(work_.get(), band);
      to.Copy(work_.get(), band);
    }
  }
  // The target block has closed by now, so the surface is unlocked or the context given back
  // before the task may end.
  const int ended = task_->Query();
  if (ended != 0) {
    EndTimedPresent(endOption_);
    return ended;
  }
  return 0;
}

// --- named transitions ------------------------------------------------------------------

int CanvasDrawObject::StartTransition(CanvasTransitionTask* transition, uint8_t mode, uint8_t apply,
                                      uint8_t lowPriority) {
  // The transition is run as an ordinary timed present, with apply stored as its end option.
  return StartTimedPresent(transition, mode, apply, lowPriority);
}

}  // namespace orrivel
