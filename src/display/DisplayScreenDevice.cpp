/*
 * Gets a picture of a fixed content size onto a window or a full-screen display by one of three
 * routes: GDI drawing into a kept frame, a blit or flip from a back surface to a primary, or a
 * copy into a texture that is drawn as a quad into the back surface. EnumMonitors builds one
 * MonitorRecord per monitor. SelectMonitor picks a record, settles the full-screen depth and
 * computes the scaling with FitToDisplay. SetScreenMode then tears down the surfaces and rebuilds
 * them through SetWindowedMode or SetFullScreenMode and FinishMode. PresentFrame, PaintWindow and
 * ShowLastFrame move pixels to the primary and hand them to the backend's presenter through
 * ShowFrame, restoring lost surfaces and telling the screen image to redraw in full whenever its
 * targets change. Mode changes, presenting and painting run under lock_, and PublishState copies
 * the resulting mode, stretch and letterbox placement into the public fields.
 */
#include "display/DisplayScreenDevice.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>

#include "base/ScopedLock.h"
#include "base/SystemInfoProvider.h"
#include "platform/Backend.h"
#include "platform/DisplayModeSwitch.h"
#include "platform/PixelLayout.h"
#include "platform/Presenter.h"
#include "raster/PixelFormat.h"

namespace orrivel {

using platform::SoftSurface;
using platform::SurfaceRequest;

namespace {

// Hook shared by every instance and replaced by SetCanvasCreator. While it is null,
// CreateCanvasDrawObjectForSource returns 2 and creates nothing.
DisplayScreenDevice::CanvasCreator g_canvasCreator = nullptr;

// Gives the pixel format code of a surface, or kPixelFormatUnreadable for a null surface, so
// callers compare against one code in both cases.
uint32_t FormatCodeOf(SoftSurface* surface) {
  return surface != nullptr ? GetSurfacePixelFormat(surface, nullptr, nullptr) : kPixelFormatUnreadable;
}

// Bit depth of the backend's desktop mode. A reported depth of 0 becomes 32, so callers always get
// a usable depth.
uint8_t DesktopDepth() {
  const uint8_t depth = platform::CurrentBackend().DesktopMode().depth;
  return depth != 0 ? depth : 32;
}

// Smallest power of two that is not below value, for example 640 -> 1024, 480 -> 512 and 512 ->
// 512. Any value of 1 or less gives 1.
int32_t NextPowerOfTwo(int32_t value) {
  return value <= 1 ? 1 : int32_t(std::bit_ceil(uint32_t(value)));
}

// The two surface results after which callers restore the surfaces and skip or retry the frame
// instead of reporting a failure.
bool LostOrBusy(int result) { return result == platform::kSurfaceLost || result == platform::kSurfaceBusy; }

// The window's picture on the GDI route: the screen image draws into it
// through its device context, and releasing the context shows it.
class WindowFrameDc : public WindowDcSource {
 public:
  // frame is not owned here. shown runs after every ReleaseDC, so the frame is handed on only once
  // the drawing through the device context has finished.
  WindowFrameDc(SoftSurface* frame, std::function<void()> shown) : frame_(frame), shown_(std::move(shown)) {}
  // Fails when no frame was given or when the frame refuses a device context.
  bool GetDC(platform::SurfaceDc* out) override {
    return frame_ != nullptr && frame_->GetDC(out) == platform::kSurfaceOk;
  }
  // The release comes before shown_, because the pixels the screen image drew are committed to the
  // frame only when the context is released.
  void ReleaseDC(const platform::SurfaceDc& dc) override {
    frame_->ReleaseDC(dc);
    shown_();
  }

 private:
  SoftSurface* frame_;
  std::function<void()> shown_;
};

}  // namespace

// Takes effect for every instance, since the hook is file-wide.
void DisplayScreenDevice::SetCanvasCreator(CanvasCreator creator) { g_canvasCreator = creator; }

// Returns nullptr when the current screen device is some other kind of ScreenDevice.
DisplayScreenDevice* CurrentDisplayScreen() { return dynamic_cast<DisplayScreenDevice*>(CurrentScreenDevice()); }

// A broken screen image detaches itself through ForgetScreenImage. Content size starts at 0, so
// SetScreenMode and FitToDisplay refuse until SetContentSize or AttachScreenImage gives a size.
// Each vertex holds x, y, z, rhw, u, v, the layout that DrawScreenQuad's format flags read, with z
// and rhw at 1.
DisplayScreenDevice::DisplayScreenDevice() : DrawObjectManager(nullptr) {
  SetDevice(this);
  screenImage_.SetOnBroken([this] { ForgetScreenImage(); });
  drawingMethod = kDrawGdi;
  drawingCompanion = false;
  contentWidth = 0;
  contentHeight = 0;
  for (auto& vertex : quad_) {
    vertex[0] = vertex[1] = -0.5f;
    vertex[2] = vertex[3] = 1.0f;
    vertex[4] = vertex[5] = 0.0f;
  }
}

// The screen image is detached first and the surfaces go next, which also drops a texture device
// and a device drawing into the back surface, before the device objects themselves. Display
// settings changed by ChangeDisplaySettings are restored afterwards.
DisplayScreenDevice::~DisplayScreenDevice() {
  ForgetScreenImage();
  ReleaseScreenSurfaces();
  D3DDevice::ReleaseDevice();
  DeleteAll();
  DeleteAllFonts();
  RestoreDisplaySettings();
  ClearMonitorList();
  Registry().Clear();
}

// --- settings ------------------------------------------------------------------------------

int DisplayScreenDevice::SetContentSize(int32_t width, int32_t height) {
  // Returns 1 and keeps the old size when either side is below 1. The surfaces only pick up the
  // new size at the next SetScreenMode.
  if (width < 1 || height < 1) return 1;
  contentWidth = width;
  contentHeight = height;
  return 0;
}

int DisplayScreenDevice::CreateCanvasDrawObjectForSource(uint32_t* outCanvas, int32_t width, int32_t height,
                                                         int bits, int flag) {
  // The output is cleared first, so a caller sees 0 whenever the hook is missing or fails before
  // writing.
  if (outCanvas != nullptr) *outCanvas = 0;
  if (g_canvasCreator == nullptr) return 2;
  // bits and flag are narrowed to 8 bits on the way to the hook.
  return g_canvasCreator(*this, outCanvas, width, height, uint8_t(bits), uint8_t(flag));
}

// A handle that does not name a ScreenImage detaches the current image and sets canvas to 0.
// attachedByHandle_ and canvas are set after AttachScreenImage, because that call clears them.
void DisplayScreenDevice::SetScreenImage(uint32_t handle, int flag) {
  ScopedLock lock(lock_);
  ScreenImage* image = dynamic_cast<ScreenImage*>(GetImage(handle));
  AttachScreenImage(image);
  attachedByHandle_ = image != nullptr;
  canvas = image != nullptr ? handle : 0;
  canvasFlag = flag;
}

// Also runs when the image reports itself broken. The content size it left behind stays.
void DisplayScreenDevice::ForgetScreenImage() {
  ScopedLock lock(lock_);
  screenImage_.Reset();
  attachedByHandle_ = false;
  canvas = 0;
}

// The image's size becomes the content size. The back surface and the texture keep the size they
// were made with until they are recreated, while PresentToWindow remakes its frame on the next
// present. NotifySurfacesChanged makes the image's next present draw everything.
void DisplayScreenDevice::AttachScreenImage(ScreenImage* image) {
  ScopedLock lock(lock_);
  screenImage_.Reset(image);
  attachedByHandle_ = false;
  canvas = 0;
  if (image == nullptr) return;
  image->NotifySurfacesChanged();
  contentWidth = image->ImageWidth();
  contentHeight = image->ImageHeight();
}

int DisplayScreenDevice::SetWindowSizeKeepAspect(int32_t width, int32_t height) {
  // Returns 1 only when both sides are missing. A missing side is derived from the other through
  // the content's aspect.
  if (width < 1 && height <= 0) return 1;
  // A content size of 0 counts as 1 here, so the divisions below never divide by zero.
  const int64_t cw = std::max(1, contentWidth), ch = std::max(1, contentHeight);
  int64_t w = width, h = height;
  // Products before quotients: content height / content width alone is 0
  // for every content wider than high.
  if (height <= 0) {
    // Example: for 640x480 content, width 800 gives h = 480*800/640 = 600. With height 600 and no
    // width, the next branch gives w = 640*600/480 = 800.
    h = ch * w / cw;
  } else if (width < 1) {
    w = cw * h / ch;
  } else if (w * ch != h * cw) {
    w = h * cw / ch;
  }
  // Integer division can round a side to 0. For example, 1000x1 content at width 500 gives h =
  // 500/1000 = 0, and the call returns 2 without storing anything.
  if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return 2;
  requestedWidth_ = int32_t(w);
  requestedHeight_ = int32_t(h);
  // The request only takes effect when SetWindowedMode copies it into requestedSizeInUse_ during
  // the next SetScreenMode.
  windowSizeRequested_ = 1;
  return 0;
}

void DisplayScreenDevice::SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b) {
  // Nothing is repainted now. FillBackground uses the colour when a mode is finished.
  background_[0] = r;
  background_[1] = g;
  background_[2] = b;
}

// --- monitors ------------------------------------------------------------------------------

void DisplayScreenDevice::ClearMonitorList() {
  // selected_ points into monitorRecords_, so it is nulled together with the records it points at.
  selected_ = nullptr;
  monitorRecords_.clear();
}

const DisplayScreenDevice::MonitorRecord* DisplayScreenDevice::Monitor(size_t index) const {
  // Indices past the end give nullptr.
  return index < monitorRecords_.size() ? monitorRecords_[index].get() : nullptr;
}

int DisplayScreenDevice::EnumMonitors(MonitorList& monitors, int32_t width, int32_t height) {
  // modeChangeWish_ chooses whether resolution changes go through the display device's
  // SetDisplayMode or through ChangeDisplaySettings.
  return EnumMonitors(&monitors, width, height, modeChangeWish_ != 0);
}

int DisplayScreenDevice::EnumMonitors(const MonitorList* monitors, int32_t width, int32_t height,
                                      bool useDirectDraw) {
  // Returns 1 for a null list, 2 for an empty one (after clearing the old records) and 3 when a
  // monitor cannot be matched to a driver, keeping the records built up to that point.
  if (monitors == nullptr) return 1;
  ClearMonitorList();
  DisplayDevice::EnumerateDrivers(0, 1);
  if (monitors->GetCount() == 0) return 2;
  const std::vector<DriverRecord>& drivers = DisplayDevice::Drivers();
  for (size_t i = 0; i < monitors->GetCount(); ++i) {
    const orrivel::MonitorRecord& entry = (*monitors)[i];
    const int32_t monitorWidth = entry.bounds.Width();
    // The monitor's height scaled to the requested width. For example, a 1920x1080 monitor at
    // width 640 gives 360. A monitor without width gives 0.
    const int32_t aspectHeight =
        monitorWidth > 0 ? int32_t(int64_t(entry.bounds.Height()) * width / monitorWidth) : 0;
    const DriverRecord* driver = nullptr;
    // The last driver enumerated for the same monitor handle wins.
    for (const DriverRecord& d : drivers) {
      if (d.monitor == entry.monitor) driver = &d;
    }
    // With no driver bound to this monitor, exactly one driver with monitor 0 must exist. Zero or
    // several such drivers leave the choice open, and the call fails.
    if (driver == nullptr) {
      int unbound = 0;
      for (const DriverRecord& d : drivers) {
        if (d.monitor == 0) {
          driver = &d;
          ++unbound;
        }
      }
      if (unbound != 1) return 3;
    }
    auto record = std::make_unique<MonitorRecord>();
    record->monitor = entry.monitor;
    // primaryByte becomes the full-screen depth when SelectMonitor is given depth 0.
    record->primaryByte = entry.depth;
    record->deviceName = entry.deviceName;
    record->displayName = entry.deviceString;
    // The suffix only marks the primary when there are at least two monitors to tell apart.
    if (entry.isPrimary && monitors->GetCount() >= 2) record->displayName += " (Primary)";
    record->driver = driver->id;
    record->driverByte = driver->windowed;
    // Only the driver's first hardware device is recorded. Without one, device and deviceWord keep
    // their defaults.
    for (const DriverDeviceEntry& device : driver->devices) {
      if (!device.hardware) continue;
      record->device = device.id;
      record->deviceWord = device.desc.renderDepths;
      break;
    }
    if (entry.isPrimary) DisplayDevice::SetPrimaryDriverId(driver->id);
    // The height at the content's width: the monitor's own aspect, else the
    // content's height, else the last other height met.
    bool aspectFound = false, contentFound = false;
    int32_t lastOther = 0;
    // Example: for 640x480 content on that 1920x1080 monitor, a 640x360 mode would win. If only
    // 640x480 and 640x400 exist, 480 is chosen. If only 640x400 exists, lastOther gives 400, with
    // exact left at 0.
    for (const platform::DisplayMode& m : driver->modes) {
      if (m.width != width) continue;
      if (m.height == aspectHeight) aspectFound = true;
      else if (m.height == height) contentFound = true;
      else lastOther = m.height;
    }
    // When no mode has the requested width, chosen is 0. The record then gets no mode size, and
    // SelectMonitor will not change the resolution.
    const int32_t chosen = aspectFound ? aspectHeight : contentFound ? height : lastOther;
    for (const platform::DisplayMode& m : driver->modes) {
      if (chosen == 0 || m.width != width || m.height != chosen) continue;
      // Every depth offered at the chosen size goes into depthMask, and a single 60 Hz mode at
      // that size sets has60Hz.
      record->depthMask |= platform::DepthFlagForBits(m.depth);
      if (m.refresh == 60) record->has60Hz = 1;
    }
    // The mode size is stored only if some depth was found, and exact marks a mode equal to the
    // content size.
    if (chosen != 0 && record->depthMask != 0) {
      record->modeWidth = width;
      record->modeHeight = chosen;
      record->exact = chosen == height ? 1 : 0;
    }
    // The settings of the monitor's device and the driver's mode list are
    // one list here, so useDirectDraw only chooses the mode-change route.
    monitorRecords_.push_back(std::move(record));
  }
  // The route flag is set only once every monitor has been matched.
  changeResolutionThroughDd_ = useDirectDraw ? 1 : 0;
  return 0;
}

int DisplayScreenDevice::SelectMonitor(bool changeResolution, uint32_t monitor, int32_t index, uint8_t depth,
                                       const MonitorList* monitors) {
  // Returns 1 when there are no records or no record has the given monitor handle, 3 when no
  // acceptable depth exists and 4 when the fit fails.
  if (monitorRecords_.empty()) return 1;
  MonitorRecord* record = nullptr;
  // A non-zero handle picks the last record with that monitor. Otherwise an out-of-range index
  // falls back to the first record.
  if (monitor != 0) {
    for (auto& r : monitorRecords_) {
      if (r->monitor == monitor) record = r.get();
    }
  } else {
    const bool inside = index >= 0 && size_t(index) < monitorRecords_.size();
    record = monitorRecords_[inside ? size_t(index) : 0].get();
  }
  if (record == nullptr) return 1;
  // The monitor's modes are republished only when the selection actually changes.
  if (record != selected_) {
    selected_ = record;
    SetMonitorModes(record->depthMask, record->has60Hz);
  }
  const bool hasMode = record->modeWidth != 0 && record->modeHeight != 0;
  // A resolution change is honoured only if EnumMonitors found a mode for this monitor.
  changeResolution_ = hasMode && changeResolution ? 1 : 0;
  if (depth != 0) {
    // An unsupported depth falls back to the deepest of 32, 24 and 16 that the mask offers. For
    // example, a request for 8 on a mask with 16 and 32 picks 32.
    if ((record->depthMask & platform::DepthFlagForBits(depth)) == 0) {
      depth = 0;
      for (uint8_t bits : {uint8_t(32), uint8_t(24), uint8_t(16)}) {
        if (record->depthMask & platform::DepthFlagForBits(bits)) {
          depth = bits;
          break;
        }
      }
      if (depth == 0) return 3;
    }
  } else {
    // Depth 0 takes the monitor's recorded depth, else the desktop's.
    depth = record->primaryByte != 0 ? record->primaryByte : DesktopDepth();
  }
  fullScreenDepth_ = depth;
  fullScreenMonitorRect_ = platform::Rect{};
  // The monitor rectangle is only known when a list is passed, and SetFullScreenMode uses its
  // corner as the picture's origin.
  if (monitors != nullptr) {
    fullScreenMonitor_ = record->monitor;
    monitors->GetMonitorRect(fullScreenMonitorRect_, record->monitor);
  }
  int32_t width, height;
  if (changeResolution_) {
    // An exact mode switches the display to the content's own size, so no scaling is needed.
    if (record->exact) {
      ClearScaling();
      return 0;
    }
    // The fit target is the mode that will be set, else the monitor's bounds, else the desktop's
    // size.
    width = record->modeWidth;
    height = record->modeHeight;
  } else if (monitors != nullptr && monitors->Find(record->monitor) != nullptr) {
    const platform::Rect& bounds = monitors->Find(record->monitor)->bounds;
    width = bounds.Width();
    height = bounds.Height();
  } else {
    const platform::DisplayMode desktop = platform::CurrentBackend().DesktopMode();
    width = desktop.width;
    height = desktop.height;
  }
  // FitToDisplay's -1 (content shown 1:1) and 0 both count as success. Only its 1 becomes 4.
  return FitToDisplay(width, height, false) < 1 ? 0 : 4;
}

int DisplayScreenDevice::FitToDisplay(int32_t width, int32_t height, bool keepIfSameAspect) {
  // Returns 1 for any side below 1, -1 when display and content have the same aspect and width
  // (nothing to scale), and 0 otherwise.
  if (width <= 0 || height <= 0 || contentWidth <= 0 || contentHeight <= 0) return 1;
  const double displayAspect = double(width) / height;
  const double contentAspect = double(contentWidth) / contentHeight;
  if (displayAspect == contentAspect) {
    borders_ = 0;
    if (width == contentWidth) {
      ClearScaling();
      return -1;
    }
    // Same aspect but another width: with keepIfSameAspect the picture stays unscaled. Otherwise
    // the code below enlarges it to full size with empty bars, for example 640x480 into 1280x960
    // with y = 0.
    if (keepIfSameAspect) {
      ClearScaling();
      return 0;
    }
  }
  if (displayAspect <= contentAspect) {
    // Display narrower than content: bars go above and below. For example, 640x480 into 1280x1024
    // gives placedHeight = 480*1280/640 = 960 and y = (1024-960)>>1 = 32, so the picture is placed
    // at 0,32,1280,992.
    const int32_t placedHeight = int32_t(int64_t(contentHeight) * width / contentWidth);
    const int32_t y = (height - placedHeight) >> 1;
    placed_ = Rect{0, y, width, y + placedHeight};
    borderRects_[0] = Rect{0, 0, width, y};
    borderRects_[1] = Rect{0, y + placedHeight, width, height};
  } else {
    // Display wider than content: bars go left and right. For example, 640x480 into 1920x1080
    // gives placedWidth = 640*1080/480 = 1440 and x = 240, so the picture spans 240..1680.
    const int32_t placedWidth = int32_t(int64_t(contentWidth) * height / contentHeight);
    const int32_t x = (width - placedWidth) >> 1;
    placed_ = Rect{x, 0, x + placedWidth, height};
    borderRects_[0] = Rect{0, 0, x, height};
    borderRects_[1] = Rect{x + placedWidth, 0, width, height};
  }
  // displayWidth_/displayHeight_ keep the display size for SetFullScreenMode, while output size is
  // what ClearScaling resets.
  outputWidth_ = displayWidth_ = width;
  outputHeight_ = displayHeight_ = height;
  borders_ = displayAspect != contentAspect ? 1 : 0;
  scaled_ = 1;
  return 0;
}

void DisplayScreenDevice::ClearScaling() {
  // placed_, the border rectangles and the display size are left as they were. Only scaled_ and
  // the output size change.
  scaled_ = 0;
  outputWidth_ = contentWidth;
  outputHeight_ = contentHeight;
}

int DisplayScreenDevice::ChangeDisplaySettings(int32_t width, int32_t height, const std::string& deviceName) {
  // Only one change is held at a time, so an earlier one is undone before the new size is checked.
  RestoreDisplaySettings();
  // The change is refused for a size no driver offers. Where the display's
  // mode can really be changed, the display switches to that size (or the
  // nearest larger) for the full-screen window; 2 when it cannot.
  bool offered = false;
  for (const platform::MachineDriver& driver : platform::CurrentDisplayMachine().drivers) {
    // The size counts as offered if any mode of any driver on the machine has exactly that width
    // and height.
    for (const platform::DisplayMode& m : driver.modes) offered = offered || (m.width == width && m.height == height);
  }
  if (!offered) return 1;
  // With no mode switch available, the change is only recorded, and the call still returns 0.
  if (platform::DisplayModeSwitch* display = platform::CurrentDisplayModeSwitch()) {
    // Only the size changes: the desktop's depth stays.
    if (!display->SwitchTo(window_, width, height, platform::CurrentBackend().DesktopMode().depth)) return 2;
    // displaySwitched_ tells RestoreDisplaySettings that there is a real mode to undo.
    displaySwitched_ = 1;
  }
  changedDeviceName_ = deviceName;
  displaySettingsChanged_ = 1;
  return 0;
}

int DisplayScreenDevice::RestoreDisplaySettings() {
  // Returns 1 when no change is recorded. The display is restored only when it was really
  // switched.
  if (!displaySettingsChanged_) return 1;
  if (displaySwitched_) {
    displaySwitched_ = 0;
    if (platform::DisplayModeSwitch* display = platform::CurrentDisplayModeSwitch()) display->Restore();
  }
  displaySettingsChanged_ = 0;
  changedDeviceName_.clear();
  return 0;
}

// --- modes ---------------------------------------------------------------------------------

int DisplayScreenDevice::SetScreenMode(platform::WindowId window, bool windowed, bool tripleBuffer,
                                       bool deviceOption) {
  // Returns 1 until the content has a size. The old surfaces and device go first, and the flags
  // the new mode sets again are cleared. The mode's result is returned. The backend window changes
  // full-screen state only on success, while PublishState runs either way so the public fields
  // match what is left.
  if (contentWidth < 1 || contentHeight < 1) return 1;
  ScopedLock lock(lock_);
  ReleaseScreenSurfaces();
  if (useDirect3D_) D3DDevice::ReleaseDevice();
  window_ = window;
  requestedSizeInUse_ = 0;
  scaledFullScreenActive_ = 0;
  // The window's picture goes with the presenter's frame: whatever route
  // the new mode draws by, its first present draws the whole picture (a
  // picture kept from an earlier stint in this mode says nothing changed).
  platform::CurrentBackend().ScreenPresenter().Forget(window);
  NotifyScreenImage();
  const int result = windowed ? SetWindowedMode(deviceOption ? 1 : 0) : SetFullScreenMode(tripleBuffer, deviceOption ? 1 : 0);
  if (result == 0 && platform::CurrentBackend().IsWindow(window)) {
    platform::CurrentBackend().SetFullScreen(window, !windowed);
  }
  PublishState();
  return result;
}

// The callers have already released the surfaces, so with no back surface or texture
// GetPresentMethod reports 0 and PresentFrame takes the PresentToWindow route. The depth reported
// is the desktop's.
void DisplayScreenDevice::UseGdiPresentation() {
  DisplayDevice::Release();
  colorDepth_ = DesktopDepth();
  primaryCaps_ = backCaps_ = backFormatCode_ = 0;
}

int DisplayScreenDevice::SetWindowedMode(int deviceOption) {
  // mode 2 marks windowed. SetFullScreenMode uses 0 while it builds and 1 once the window mode is
  // restored.
  mode = 2;
  DisplayDevice::Release();
  // On the ChangeDisplaySettings route, going windowed undoes any resolution change.
  if (!changeResolutionThroughDd_) RestoreDisplaySettings();
  // With a screen image, GDI is used unless a non-GDI drawing method is wanted together with
  // companion drawing or a requested window size.
  if (screenImage_ != nullptr && !(drawingMethod != kDrawGdi && (drawingCompanion || windowSizeRequested_))) {
    UseGdiPresentation();
    return 0;
  }
  // Returns 1 when the display device cannot be made, 2 when the window mode cannot be restored, 3
  // to 6 for surface failures, else FinishMode's result.
  if (DisplayDevice::Create(0, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 1, 0) != 0) return 1;
  if (DisplayDevice::RestoreWindowMode(false) != 0) return 2;
  // The texture route is taken for kDrawTexture, or for kDrawBlitOrTexture when a stretching blit
  // would not smooth.
  const bool textureWish = screenImage_ != nullptr &&
                           ((drawingMethod == kDrawBlitOrTexture && !StretchBltSmooths()) || drawingMethod == kDrawTexture);
  const int surfaces = CreateWindowSurfaces(useDirect3D_ || textureWish, textureWish);
  if (surfaces != 0) return surfaces + 2;
  // The requested window size counts only once surfaces sized for it exist.
  requestedSizeInUse_ = windowSizeRequested_;
  return FinishMode(textureWish, deviceOption);
}

int DisplayScreenDevice::SetFullScreenMode(bool tripleBuffer, int deviceOption) {
  // The selected monitor's driver and hardware device are used when there is one. Returns 1 when
  // the device cannot be made and 2 for a mode failure.
  mode = 0;
  const MonitorRecord* m = selected_;
  if (DisplayDevice::Create(0, 0, m ? &m->driver : nullptr, m ? &m->device : nullptr, m ? m->deviceWord : 0,
             m ? m->driverByte : 0, 0, 0, 0, 1, 0) != 0) {
    return 1;
  }
  int32_t width = contentWidth, height = contentHeight;
  // When scaled, the display is set to the fitted display size rather than the content size, and
  // the picture lands at placed_.
  if (scaled_) {
    width = displayWidth_;
    height = displayHeight_;
    scaledFullScreenActive_ = 1;
  }
  bool displayRefused = false;
  if (changeResolution_) {
    if (changeResolutionThroughDd_) {
      // On this route, a refused mode falls back to scaling into the desktop. Any other error
      // returns 2, and only an accepted mode is stored for later reuse.
      const int set = DisplayDevice::SetDisplayMode(window_, width, height, fullScreenDepth_, prefer60Hz_ != 0);
      displayRefused = set == kDisplayRefusedMode;
      if (set != 0 && !displayRefused) return 2;
      if (set == 0) StoreFullScreenMode(width, height);
    } else {
      // ChangeDisplaySettings returns 1 (size not offered) and 2 (switch refused). Only 2 falls
      // back to the desktop, while 1 fails the whole mode with 2.
      const int changed = ChangeDisplaySettings(width, height, m ? m->deviceName : std::string());
      displayRefused = changed == 2;
      if (changed != 0 && !displayRefused) return 2;
      if (!displayRefused && DisplayDevice::RestoreWindowMode(false) != 0) return 2;
    }
  }
  if (displayRefused) FitToDesktop();
  // The window mode still has to be restored when no change was tried or the change was refused.
  // The accepted ChangeDisplaySettings path did it above.
  if ((!changeResolution_ || displayRefused) && DisplayDevice::RestoreWindowMode(false) != 0) return 2;
  // The picture's origin is the selected monitor's corner, or 0,0 when no monitor rectangle was
  // stored.
  monitorOriginX_ = fullScreenMonitor_ != 0 ? fullScreenMonitorRect_.left : 0;
  monitorOriginY_ = fullScreenMonitor_ != 0 ? fullScreenMonitorRect_.top : 0;
  mode = 1;
  CentreInLargerMode();
  // An unscaled, uncentred screen image needs no surfaces. Its depth is the display device's
  // current mode depth.
  if (screenImage_ != nullptr && !scaled_ && !centred_) {
    // The picture goes through GDI into the full-screen window.
    primaryCaps_ = backCaps_ = backFormatCode_ = 0;
    colorDepth_ = uint8_t(ddraw_->CurrentMode().depth);
    return 0;
  }
  bool textureWish = screenImage_ != nullptr && scaled_ &&
                     ((drawingMethod == kDrawBlitOrTexture && !StretchBltSmooths()) || drawingMethod == kDrawTexture);
  // The loop runs at most twice. A failure with the texture route drops to the plain route with
  // GDI drawing, and FinishMode returns kRetryPlain only from its texture branch, so the second
  // pass returns.
  for (;;) {
    const int surfaces = CreateFullScreenSurfaces(useDirect3D_ || textureWish, tripleBuffer, textureWish);
    if (surfaces != 0) {
      if (!textureWish) return surfaces + 2;
      textureWish = false;
      drawingMethod = kDrawGdi;
      continue;
    }
    const int finished = FinishMode(textureWish, deviceOption);
    if (finished != kRetryPlain) return finished;
    textureWish = false;
  }
}

void DisplayScreenDevice::FitToDesktop() {
  // The display keeps the desktop's mode: the picture is scaled into it.
  const platform::DisplayMode desktop = platform::CurrentBackend().DesktopMode();
  // scaledFullScreenActive_ is set only when the fit scaled. A desktop equal to the content size
  // (-1) leaves the picture unscaled.
  if (FitToDisplay(desktop.width, desktop.height, false) == 0 && scaled_) scaledFullScreenActive_ = 1;
}

void DisplayScreenDevice::CentreInLargerMode() {
  // Centring applies only when the picture is unscaled and the mode switch holds this window in a
  // mode of its own.
  centred_ = 0;
  const platform::DisplayModeSwitch* display = platform::CurrentDisplayModeSwitch();
  if (scaled_ || display == nullptr || !display->Holds(window_)) return;
  // The nearest larger mode shows the picture unscaled in its middle.
  const platform::DisplayMode shown = *display->ModeInForce();
  if (shown.width == contentWidth && shown.height == contentHeight) return;
  // Example: 640x480 content in an 800x600 mode gives x = 80 and y = 60, so the picture is placed
  // at 80,60,720,540. centred_ then keeps full-screen off the GDI and flip-chain routes.
  const int32_t x = (shown.width - contentWidth) / 2, y = (shown.height - contentHeight) / 2;
  placed_ = Rect{x, y, x + contentWidth, y + contentHeight};
  centred_ = 1;
  scaledFullScreenActive_ = 1;
}

int DisplayScreenDevice::FinishMode(bool textureWish, int deviceOption) {
  // Returns 7 for a back format below indexed 8, 7 plus the creation result when the Direct3D
  // device fails, and kRetryPlain when the texture fails full-screen. Windowed, a texture failure
  // falls back to GDI with 0.
  PixelFormatInfo info;
  uint32_t code = GetSurfacePixelFormat(back_, &info, nullptr);
  if (code < kPixelFormatIndexed8) {
    ReleaseScreenSurfaces();
    return 7;
  }
  if (screenImage_ != nullptr) {
    // The picture never carries alpha to the screen.
    if (code == kPixelFormatA1R5G5B5) code = kPixelFormatX1R5G5B5;
    if (code == kPixelFormatA8R8G8B8) code = kPixelFormatX8R8G8B8;
  }
  backFormatCode_ = code;
  colorDepth_ = info.bitCount;
  SetDisplayDepth(colorDepth_);
  // The same fill FillBackground does, here with 0,0,0 over the whole primary.
  if (primary_) BlitConvertFormat(primary_.get(), nullptr, 0, 0, 0, nullptr, 0);
  FillBackground();
  if (!textureWish) {
    if (useDirect3D_) {
      const Rect content = ContentRect();
      const int created = D3DDevice::CreateDevice(back_, &content, deviceOption);
      // A device without a z-buffer is usable: only a device not made fails the switch.
      if (D3DDeviceCreationFailed(created)) {
        ReleaseScreenSurfaces();
        return created + 7;
      }
      deviceOption_ = deviceOption;
    }
  } else if (CreateScreenTexture() != 0) {
    ReleaseScreenSurfaces();
    drawingMethod = kDrawGdi;
    if (mode == 2) {
      UseGdiPresentation();
      return 0;
    }
    return kRetryPlain;
  }
  // Other draw objects are restored only when no screen image supplies the picture.
  if (screenImage_ == nullptr) RestoreAllObjects(0);
  return 0;
}

int DisplayScreenDevice::CreateFullScreenSurfaces(bool for3D, bool tripleBuffer, bool forTexture) {
  // Returns 1 without a display object, 2 when the primary fails, 3 when the back surface fails
  // and 4 when the clipper fails. Surfaces already made stay until the next release.
  if (!ddraw_) return 1;
  ReleaseScreenSurfaces();
  const uint32_t caps3d = for3D ? platform::kSurface3dDevice : 0;
  SurfaceRequest backRequest;
  backRequest.caps = platform::kSurfaceOffscreen | caps3d;
  backRequest.width = contentWidth;
  backRequest.height = contentHeight;
  // Without hardware only an offscreen back surface exists, and ShowFrame hands it straight to the
  // presenter.
  if ((driverCaps_ & platform::kDriverCapsNoHardware) != 0) {
    if (ddraw_->CreateSurface(backRequest, &ownedBack_) != platform::kDdOk) return 3;
    back_ = ownedBack_.get();
    primaryCaps_ = 0;
  } else if (screenImage_ == nullptr && !scaled_ && !centred_ && exclusiveState_ == 1) {
    SurfaceRequest request;
    request.caps = platform::kSurfacePrimary | platform::kSurfaceFlip | caps3d;
    // Two back buffers give triple buffering, one gives double.
    request.backBufferCount = tripleBuffer ? 2 : 1;
    if (ddraw_->CreateSurface(request, &primary_) != platform::kDdOk) return 2;
    // back_ is borrowed from the chain, so ownedBack_ stays empty and the buffer is freed with
    // primary_.
    back_ = primary_->AttachedBackBuffer();
    if (back_ == nullptr) return 3;
    flipChain = true;
    tripleBuffer_ = tripleBuffer ? 1 : 0;
    primaryCaps_ = request.caps;
  } else {
    // The texture route draws the quad at the placed size; a screen image
    // blitted from the back surface is copied into it at its own size and
    // the blit stretches it (a placed-size back surface under a Direct3D
    // flag refused every blit, and the screen stayed black).
    if (screenImage_ != nullptr && scaled_ && for3D && forTexture) {
      backRequest.width = placed_.Width();
      backRequest.height = placed_.Height();
    }
    if (ddraw_->CreateSurface(backRequest, &ownedBack_) != platform::kDdOk) return 3;
    back_ = ownedBack_.get();
    SurfaceRequest request;
    request.caps = platform::kSurfacePrimary;
    if (ddraw_->CreateSurface(request, &primary_) != platform::kDdOk) return 2;
    // A clipper is attached only when displayModeState_ is 2.
    if (displayModeState_ == 2 && clipper_.Attach(ddraw_.get(), primary_.get(), window_) != 0) return 4;
    // The bars around a scaled picture are painted once here, and again after a loss or on
    // repaint.
    if (scaled_) FillBorderBands();
    primaryCaps_ = request.caps;
  }
  backCaps_ = backRequest.caps;
  NotifyScreenImage();
  return 0;
}

int DisplayScreenDevice::CreateWindowSurfaces(bool for3D, bool forTexture) {
  // Returns 1 without a display object, 3 when the back surface fails, 2 when the primary fails
  // and 4 when the clipper fails.
  if (!ddraw_) return 1;
  ReleaseScreenSurfaces();
  SurfaceRequest backRequest;
  backRequest.caps = platform::kSurfaceOffscreen | (for3D ? platform::kSurface3dDevice : 0);
  backRequest.width = contentWidth;
  backRequest.height = contentHeight;
  // The scene or the textured quad draws at the window's size; a screen
  // image blitted from the back surface is copied into it at its own size
  // (a smaller back surface refused every blit, and the window stayed
  // blank).
  if (windowSizeRequested_ && for3D && (screenImage_ == nullptr || forTexture)) {
    backRequest.width = requestedWidth_;
    backRequest.height = requestedHeight_;
  }
  if (ddraw_->CreateSurface(backRequest, &ownedBack_) != platform::kDdOk) return 3;
  back_ = ownedBack_.get();
  backCaps_ = backRequest.caps;
  primaryCaps_ = 0;
  // With hardware, a window always gets a clipped primary, so blits stay inside the window.
  if ((driverCaps_ & platform::kDriverCapsNoHardware) == 0) {
    SurfaceRequest request;
    request.caps = platform::kSurfacePrimary;
    if (ddraw_->CreateSurface(request, &primary_) != platform::kDdOk) return 2;
    if (clipper_.Attach(ddraw_.get(), primary_.get(), window_) != 0) return 4;
    primaryCaps_ = request.caps;
  }
  NotifyScreenImage();
  return 0;
}

void DisplayScreenDevice::ReleaseScreenSurfaces() {
  // The texture and its device go first, since that device draws into the back surface.
  ReleaseScreenTexture();
  // A device drawing into the back surface must not outlive it.
  if (HasDevice() && back_ != nullptr) D3DDevice::ReleaseDevice();
  // messageBox_ is cleared along with the clipper that BeginGdiDialog attached.
  clipper_.Release();
  messageBox_ = 0;
  // The flip chain's back buffer goes with its primary.
  ownedBack_.reset();
  back_ = nullptr;
  primary_.reset();
  flipChain = false;
  tripleBuffer_ = 0;
}

bool DisplayScreenDevice::StretchBltSmooths() {
  // The cache holds 0 for untested, 1 for no and 2 for yes. It is set to 1 before probing, so a
  // probe that fails counts as no and is never retried.
  if (stretchSmoothCache_ != 0) return stretchSmoothCache_ == 2;
  if (!ddraw_) return false;
  stretchSmoothCache_ = 1;
  std::unique_ptr<SoftSurface> small, large;
  SurfaceRequest request;
  request.width = request.height = 100;
  if (ddraw_->CreateSurface(request, &small) != platform::kDdOk) return false;
  request.width = request.height = 200;
  if (ddraw_->CreateSurface(request, &large) != platform::kDdOk) return false;
  platform::SurfacePixelFormat format;
  small->GetPixelFormat(&format);
  // Formats below 16 bits are treated as not smoothing.
  if (format.bitCount < 16) return false;
  const platform::PixelLayout layout(format);
  const uint32_t white = layout.Pack(0xFFFFFFFF), black = layout.Pack(0xFF000000);
  // The 100x100 source has alternating 1-pixel white and black columns. A point-sampled 2x stretch
  // keeps only those two values, so any other value means the blit filters.
  for (int32_t x = 0; x < 100; ++x) {
    const Rect column{x, 0, x + 1, 100};
    small->ColorFill(&column, (x & 1) == 0 ? white : black);
  }
  if (large->Blt(nullptr, small.get(), nullptr, platform::kBltWait) != platform::kSurfaceOk) return false;
  platform::SurfaceLock lock;
  if (large->Lock(nullptr, &lock) != platform::kSurfaceOk) return false;
  bool smooth = false;
  for (int32_t x = 90; x < 110; ++x) {
    // Reads row 100 of the 200x200 surface, columns 90 to 109, from the locked bits at row * pitch
    // + column * pixel size.
    const uint32_t value = layout.Load(lock.bits + size_t(100) * lock.pitch + size_t(x) * layout.BytesPerPixel());
    if (value != white && value != black) smooth = true;
  }
  large->Unlock();
  stretchSmoothCache_ = smooth ? 2 : 1;
  return smooth;
}

// --- presentation --------------------------------------------------------------------------

int DisplayScreenDevice::GetPresentMethod() const {
  // 2 for the texture route, 1 for a back-surface blit or flip, 0 for GDI or no surfaces.
  if (texture_) return 2;
  return back_ != nullptr ? 1 : 0;
}

namespace {

// The reports' bit of each texture format a device offers.
uint8_t TextureFormatBits(uint32_t offeredCodes) {
  // Each format code is tested as a bit of offeredCodes, so several offered formats add up to
  // several report bits.
  static constexpr std::pair<uint32_t, uint8_t> kBits[] = {
      {kPixelFormatX1R5G5B5, kTexture555}, {kPixelFormatR5G6B5, kTexture565},   {kPixelFormatA1R5G5B5, kTexture1555},
      {kPixelFormatA4R4G4B4, kTexture4444}, {kPixelFormatR8G8B8, kTexture888},  {kPixelFormatX8R8G8B8, kTextureX888},
      {kPixelFormatA8R8G8B8, kTexture8888},
  };
  uint8_t bits = 0;
  for (const auto& [code, bit] : kBits) {
    if (offeredCodes & code) bits |= bit;
  }
  return bits;
}

// 0 sides that are powers of two, 1 no limit (or one only under
// conditions), 2 squares only.
uint8_t TextureLimitation(uint32_t textureCaps) {
  // Square-only wins over every other flag. Power-of-two sides count as a hard limit only when the
  // conditional non-power-of-two flag is absent.
  if (textureCaps & platform::kTextureCapsSquareOnly) return 2;
  if ((textureCaps & platform::kTextureCapsPow2) && !(textureCaps & platform::kTextureCapsNonPow2Conditional)) return 0;
  return 1;
}

// Number of set bits in a channel mask. For example, 0xF800 gives 5.
uint8_t MaskBits(uint32_t mask) { return uint8_t(std::popcount(mask)); }

}  // namespace

void DisplayScreenDevice::DescribePresentation(DisplayFacts& facts) const {
  // With present method 0 the report stops after the method, the monitor name (full-screen only),
  // vsync and flip.
  facts.presentMethod = uint8_t(GetPresentMethod());
  if (mode == 1 && selected_ != nullptr) facts.monitorName = selected_->displayName;
  facts.vsync = vsyncMode_ != 0;
  facts.flip = flipChain;
  if (facts.presentMethod == 0) return;

  facts.driverName = DriverDescription();
  facts.driverFile = DriverFileName();
  const uint64_t version = DriverVersion();
  // The version is split into four 16-bit parts from the top. For example, 0x0001000200030004
  // gives 1, 2, 3, 4.
  for (int i = 0; i < 4; ++i) facts.driverVersion[size_t(i)] = uint16_t(version >> (48 - 16 * i));
  const char* how = facts.presentMethod == 2 ? "Texture" : (flipChain ? "Flip" : "Blt");
  // The mode reads like "Exclusive FullScreen / Flip" or "Window / Texture".
  facts.presentationMode = std::string(mode == 1 ? (exclusive ? "Exclusive FullScreen / " : "FullScreen / ")
                                                 : "Window / ") + how;
  uint32_t total = 0, available = 0;
  // Memory figures are reported only when the caps query succeeds with a non-zero total.
  if (DirectDraw() != nullptr && DirectDraw()->GetCaps(nullptr, &total, &available) == 0 && total != 0) {
    facts.videoMemoryKnown = true;
    facts.videoFreeKnown = true;
    facts.videoMemoryTotal = total;
    facts.videoMemoryFree = available;
  }
  // Every surface here lies in the machine's own memory.
  facts.primaryInVram = false;
  facts.primaryCaps = primaryCaps_;
  facts.secondaryInVram = false;
  facts.secondaryCaps = backCaps_;
  // The pixel format is read from the back surface, else the primary.
  const platform::SoftSurface* pixels = back_ != nullptr ? back_ : primary_.get();
  platform::SurfacePixelFormat format;
  if (pixels != nullptr && pixels->GetPixelFormat(&format) == 0) {
    facts.pixelBits = uint8_t(format.bitCount);
    facts.pixelType = uint16_t(ClassifyPixelFormat(format));
    facts.redMask = format.redMask;
    facts.greenMask = format.greenMask;
    facts.blueMask = format.blueMask;
    facts.redBits = MaskBits(format.redMask);
    facts.greenBits = MaskBits(format.greenMask);
    facts.blueBits = MaskBits(format.blueMask);
  }

  if (HasScene()) {
    facts.direct3D = true;
    facts.direct3DMode = DeviceClass() == 2 ? "T&L HAL" : (DeviceClass() == 1 ? "HAL" : "Software");
    if (const platform::Guid* device = DeviceId()) {
      for (const platform::MachineDriver& driver : platform::CurrentDisplayMachine().drivers) {
        for (const platform::MachineDevice& entry : driver.devices) {
          // The first device on any driver whose id matches is named, and later matches are
          // ignored.
          if (entry.id == *device && facts.deviceName.empty()) facts.deviceName = entry.name;
        }
      }
    }
    facts.zBufferBits = uint8_t(ZBufferDepth());
    facts.textureFormats = TextureFormatBits(OfferedTextureCodes());
    facts.maxTextureStages = MaxTextureBlendStages();
    facts.minTextureWidth = MinTextureWidth();
    facts.minTextureHeight = MinTextureHeight();
    facts.maxTextureWidth = MaxTextureWidth();
    facts.maxTextureHeight = MaxTextureHeight();
    facts.alphaBlending = true;
    facts.drawPrimitiveVertex = CanDrawTlVertex();
    facts.gouraudAlpha = CanAlphaGouraudBlend();
    facts.alphaTest = AlphaTestUsable();
    facts.zBufferLessHsr = ZBufferLessHsr();
    facts.textureCaps = TextureCaps();
    facts.textureOpCaps = TextureOpCaps();
    facts.srcBlendCaps = SrcBlendCaps();
    facts.destBlendCaps = DestBlendCaps();
    facts.textureLimitation = TextureLimitation(TextureCaps());
  }
  if (facts.presentMethod == 2) {
    facts.textureWidth = textureWidth_;
    facts.textureHeight = textureHeight_;
    facts.textureType = uint16_t(textureFormatCode_);
    // A direct blit means the screen image writes straight into a 32-bit texture, the same test
    // CopyScreenImage uses to avoid a device context.
    facts.directBlt = !(copyThroughDc_ != 0 || !texture32_);
  }
}

void DisplayScreenDevice::NotifyScreenImage() {
  // The image treats its targets as new, so its next present redraws the whole picture.
  if (screenImage_ != nullptr) screenImage_->NotifySurfacesChanged();
}

void DisplayScreenDevice::NoteUndrawn(const char* what) {
  // Every undrawn frame is counted, but only the first reason is written to stderr.
  ++undrawn_;
  if (undrawnLogged_) return;
  undrawnLogged_ = true;
  std::fprintf(stderr, "orrivel: a frame was not drawn (%s); later ones are not reported\n", what);
}

Rect DisplayScreenDevice::SourceRect() const {
  // On the texture route the quad is rendered at the origin of the back surface, at the placed or
  // requested size, so that area is the blit source. Otherwise the source is the content.
  if (texture_ && scaledFullScreenActive_) return Rect{0, 0, placed_.Width(), placed_.Height()};
  if (texture_ && requestedSizeInUse_) return Rect{0, 0, requestedWidth_, requestedHeight_};
  return ContentRect();
}

Rect DisplayScreenDevice::DestinationRect() const {
  // Where the picture lands on the primary: the placed rectangle when scaled or centred
  // full-screen, the requested window size, else the content's own rectangle.
  if (scaledFullScreenActive_) return placed_;
  if (requestedSizeInUse_) return Rect{0, 0, requestedWidth_, requestedHeight_};
  return ContentRect();
}

Rect DisplayScreenDevice::FrameArea() const {
  // Full-screen with a primary, the whole primary is the frame. Otherwise the frame runs from the
  // origin to the destination's far corner, so any offset is included.
  if (mode == 1 && primary_) return Rect{0, 0, primary_->Width(), primary_->Height()};
  const Rect d = DestinationRect();
  return Rect{0, 0, d.right, d.bottom};
}

void DisplayScreenDevice::ShowFrame(SoftSurface* frame, const Rect& area, const Rect* dirty) {
  if (frame == nullptr) return;
  platform::PresentOptions options;
  options.linear = smoothFiltering_ != 0;
  options.vsync = vsyncMode_ != 0;
  // An empty part says that nothing changed: the window keeps what it shows.
  Rect cut;
  const Rect* changed = nullptr;
  // An empty dirty rectangle is passed on as an empty part. A dirty rectangle that misses area
  // leaves changed null, so the whole area is presented.
  if (dirty != nullptr && (dirty->IsEmpty() || IntersectRects(&cut, *dirty, area))) changed = &cut;
  if (platform::CurrentBackend().ScreenPresenter().Present(window_, *frame, area, changed, options) ==
      platform::kPresentOk) {
    // Only frames the presenter accepts are counted.
    ++framesShown_;
  }
}

int DisplayScreenDevice::PresentToWindow(uint8_t dirtyOnly) {
  // The GDI frame is 32-bit at the content size and is remade whenever the content size changes.
  // The image is then told to redraw, since the new frame is blank. Returns 1 when the frame
  // cannot be made.
  if (!windowFrame_ || windowFrame_->Width() != contentWidth || windowFrame_->Height() != contentHeight) {
    windowFrame_ = std::make_unique<SoftSurface>();
    // windowFrameDrawn_ keeps ShowLastFrame from showing a frame that nothing has drawn into yet.
    windowFrameDrawn_ = false;
    if (windowFrame_->Create(contentWidth, contentHeight, platform::SurfaceFormat::X8R8G8B8) !=
        platform::kSurfaceOk) {
      windowFrame_.reset();
      return 1;
    }
    screenImage_->NotifySurfacesChanged();
  }
  // Only what the screen image drew goes to the window; a repaint of the
  // whole (dirtyOnly 0) draws it all.
  WindowFrameDc window(windowFrame_.get(), [this] {
    const Rect drawn = screenImage_->LastPresentedBounds();
    windowFrameDrawn_ = true;
    ShowFrame(windowFrame_.get(), ContentRect(), &drawn);
  });
  // The caller must have a screen image. PresentImage's own result is returned, where PresentFrame
  // treats -1 as nothing to report.
  return screenImage_->PresentImage(&window, nullptr, nullptr, 0, dirtyOnly);
}

int DisplayScreenDevice::CopyScreenImage(uint8_t dirtyOnly, bool* drawn) {
  *drawn = false;
  SoftSurface* target = texture_ ? texture_.get() : back_;
  if (target == nullptr) return 0;
  const uint32_t code = texture_ ? textureFormatCode_ : backFormatCode_;
  // A surface lost since the last frame comes back blank: the whole picture
  // goes into it again.
  if (target->IsLost()) {
    if (target->Restore() != platform::kSurfaceOk) return 0;
    screenImage_->NotifySurfacesChanged();
  }
  // A device context is needed when one is forced or the texture is not 32-bit. Otherwise the
  // image writes straight into the target in the recorded format code.
  const bool throughDc = copyThroughDc_ != 0 || (texture_ && !texture32_);
  platform::SurfaceDc dc;
  if (throughDc) {
    int got = target->GetDC(&dc);
    // One retry follows a restore, with the image told to redraw because the restored surface is
    // blank.
    if (LostOrBusy(got)) {
      target->Restore();
      screenImage_->NotifySurfacesChanged();
      got = target->GetDC(&dc);
    }
    if (got != platform::kSurfaceOk) return texture_ ? 1 : 2;
  }
  const int presented =
      screenImage_->PresentImage(nullptr, throughDc ? &dc : nullptr, throughDc ? nullptr : target, code, dirtyOnly);
  if (throughDc) target->ReleaseDC(dc);
  // -1 from PresentImage leaves the frame undrawn without a report. Any other failure is noted.
  if (presented == 0) *drawn = true;
  else if (presented != -1) NoteUndrawn("the screen image could not be copied");
  return 0;
}

int DisplayScreenDevice::DrawScreenQuad() {
  platform::SoftRenderDevice* device = textureDevice_.get();
  // Lighting, blending, alpha test and culling are switched off, and filtering follows
  // smoothFiltering_. The four pre-transformed vertices in quad_ are drawn as one strip into the
  // device's target.
  if (device == nullptr) return platform::kRenderFailed;
  const uint32_t filter = smoothFiltering_ ? platform::kFilterLinear : platform::kFilterPoint;
  device->SetTexture(0, texture_.get());
  device->SetRenderState(platform::kRsLighting, 0);
  device->SetRenderState(platform::kRsAlphaBlendEnable, 0);
  device->SetRenderState(platform::kRsAlphaTestEnable, 0);
  device->SetRenderState(platform::kRsCullMode, platform::kCullNone);
  device->SetTextureStageState(0, platform::kTssMagFilter, filter);
  device->SetTextureStageState(0, platform::kTssMinFilter, filter);
  device->SetTextureStageState(0, platform::kTssMipFilter, smoothFiltering_ ? 3 : 2);
  device->SetTextureStageState(0, platform::kTssAddress, platform::kAddressClamp);
  int result = device->BeginScene();
  if (result == platform::kRenderOk) {
    result = device->DrawPrimitive(platform::kPrimTriangleStrip, platform::kFvfXyzRhw | platform::kFvfTex1, quad_, 4,
                                   platform::kBltWait);
    // EndScene runs only after a successful BeginScene. The texture is unbound afterwards whatever
    // happened.
    device->EndScene();
  }
  device->SetTexture(0, nullptr);
  return result;
}

int DisplayScreenDevice::PresentFrame() {
  ScopedLock lock(lock_);
  // A presenter reset means the window's renderer was remade. Marking the primary lost makes
  // RestoreLostForPresent restore it and redraw in full.
  if (platform::CurrentBackend().ScreenPresenter().TakeDeviceReset()) {
    // What the window showed is gone with the renderer.
    if (primary_) primary_->SetLost(true);
  }
  // Draw objects are restored only when they, not a screen image, supply the picture.
  if (RestoreLostForPresent() && screenImage_ == nullptr) RestoreAllObjects(1);
  if (screenImage_ == nullptr) {
    // Without a screen image the back surface is presented as drawn. Losses and a missing back
    // surface are only noted, and the call still returns 0.
    const int result = PresentBackSurface();
    if (result == 2) {
      // RestoreLostSurfaces returns more than 1 only when recreating the surfaces or the device
      // failed.
      if (RestoreLostSurfaces() > 1) NoteUndrawn("lost surfaces could not be restored");
      return 0;
    }
    if (result == 1) NoteUndrawn("no back surface");
    return 0;
  }
  if (texture_ == nullptr && back_ == nullptr) {
    // GDI: the picture goes to the window itself.
    const int result = PresentToWindow(1);
    if (result != 0 && result != -1) NoteUndrawn("the window gave no device context");
    return 0;
  }
  bool drawn = false;
  const int copied = CopyScreenImage(1, &drawn);
  // Returns 1 or 2 when the copy could not get a device context. A frame the image did not draw is
  // not presented.
  if (copied != 0) return copied;
  if (!drawn) return 0;
  if (texture_) {
    const int quad = DrawScreenQuad();
    // A lost render skips this frame after restoring the texture and back surface, and the image
    // redraws in full next time.
    if (quad == platform::kRenderLost) {
      texture_->Restore();
      back_->Restore();
      NotifyScreenImage();
      return 0;
    }
    if (quad != platform::kRenderOk) return 3;
  }
  Rect source = SourceRect();
  Rect destination = DestinationRect();
  // vblankWaits_ only counts presents made with vsync on. Nothing here waits.
  if (vsyncMode_ != 0) ++vblankWaits_;
  if (!primary_) {
    // No hardware: the back surface goes to the window as it is.
    ShowFrame(back_, source, nullptr);
    return 0;
  }
  // Unscaled, the primary keeps the rest of the last frame: only the
  // changed part goes across (and up to the window).
  const Rect changed = screenImage_->LastPresentedBounds();
  const bool unscaled = !texture_ && source.Width() == destination.Width() && source.Height() == destination.Height();
  if (unscaled && changed.IsEmpty()) {
    // The screen image drew nothing new into the back surface: the
    // primary and the window already show this frame.
    const Rect nothing;
    ShowFrame(primary_.get(), FrameArea(), &nothing);
    return 0;
  }
  if (unscaled) {
    Rect part;
    if (IntersectRects(&part, changed, source)) {
      // Example: source 0,0,640,480 with destination 80,60,720,540 (a centred picture) and changed
      // 100,100,200,150 gives dx = 80 and dy = 60, so only 100,100,200,150 goes to
      // 180,160,280,210.
      const int32_t dx = destination.left - source.left, dy = destination.top - source.top;
      source = part;
      destination = Rect{part.left + dx, part.top + dy, part.right + dx, part.bottom + dy};
    }
  }
  // Lost or busy surfaces are restored and the frame is dropped, while the image redraws in full
  // next time. Any other failure returns 4.
  const int blit = primary_->Blt(&destination, back_, &source, platform::kBltAsync);
  if (LostOrBusy(blit)) {
    if (primary_->IsLost()) primary_->Restore();
    if (back_->IsLost()) back_->Restore();
    NotifyScreenImage();
    return 0;
  }
  if (blit != platform::kSurfaceOk) return 4;
  // Only the blitted rectangle is marked changed for the presenter.
  ShowFrame(primary_.get(), FrameArea(), &destination);
  return 0;
}

void DisplayScreenDevice::FillBorderBands() {
  // Bands are painted with 0,0,0, the fill FinishMode gives the primary, and only when
  // FitToDisplay left bars.
  if (!primary_ || !borders_) return;
  for (const Rect& band : borderRects_) {
    if (!band.IsEmpty()) BlitConvertFormat(primary_.get(), nullptr, 0, 0, 0, &band, 0);
  }
}

bool DisplayScreenDevice::RestoreLostForPresent() {
  // A surface lost since the last frame comes back blank at once, and the
  // whole picture goes into it in this frame, whether or not it changed.
  bool restored = false;
  // Every lost surface is restored. One successful restore is enough to repaint the bars and to
  // have the image redraw in full.
  for (SoftSurface* surface : {primary_.get(), back_, texture_.get()}) {
    if (surface == nullptr || !surface->IsLost()) continue;
    if (surface->Restore() == platform::kSurfaceOk) restored = true;
  }
  if (!restored) return false;
  if (scaledFullScreenActive_) FillBorderBands();
  NotifyScreenImage();
  return true;
}

int DisplayScreenDevice::PresentBackSurface() {
  // Returns 1 without a back surface and 2 when a surface is lost or busy, in which case
  // PresentFrame tries RestoreLostSurfaces. Other blit failures still return 0, unshown.
  if (back_ == nullptr) return 1;
  if (back_->IsLost() || (primary_ && primary_->IsLost())) return 2;
  const Rect content = ContentRect();
  if ((driverCaps_ & platform::kDriverCapsNoHardware) != 0 || !primary_) {
    ShowFrame(back_, content, nullptr);
    return 0;
  }
  Rect destination = content;
  int result;
  if (mode == 1) {
    if (scaledFullScreenActive_) destination = placed_;
    if (vsyncMode_ == 0) {
      result = primary_->Blt(&destination, back_, &content, platform::kBltAsync);
    } else if (!messageBox_ && vsyncMode_ != 1 && flipChain) {
      result = primary_->Flip(0);
    } else {
      ++vblankWaits_;
      result = primary_->Blt(&destination, back_, &content, platform::kBltAsync);
    }
  } else {
    // Windowed, the picture is stretched to the requested window size when one is in use.
    if (requestedSizeInUse_) destination = Rect{0, 0, requestedWidth_, requestedHeight_};
    if (vsyncMode_ != 0) ++vblankWaits_;
    result = primary_->Blt(&destination, back_, &content, platform::kBltAsync);
  }
  if (LostOrBusy(result)) return 2;
  if (result == platform::kSurfaceOk) ShowFrame(primary_.get(), FrameArea(), &destination);
  return 0;
}

int DisplayScreenDevice::ShowLastFrame() {
  if (back_ == nullptr) {
    // On the GDI route, the kept frame is shown again only once something was drawn into it.
    if (windowFrame_ && windowFrameDrawn_) {
      ShowFrame(windowFrame_.get(), Rect{0, 0, windowFrame_->Width(), windowFrame_->Height()}, nullptr);
      return 0;
    }
    // No frame was presented yet, and the worker's first brings the
    // picture. A fill now would draw on the window's own surface before
    // the presenter made the renderer that is to draw the window, and
    // none could be made after it.
    return kPaintFailed;
  }
  // With hardware the primary still holds the last frame, so it is shown again, bars included,
  // without blitting.
  if (primary_ && (driverCaps_ & platform::kDriverCapsNoHardware) == 0) {
    if (scaledFullScreenActive_) FillBorderBands();
    ShowFrame(primary_.get(), FrameArea(), nullptr);
    return 0;
  }
  // Without a primary the back surface itself was shown, and the next
  // frame is being drawn into it: the presenter keeps showing the last.
  return 0;
}

int DisplayScreenDevice::PaintWindow(platform::WindowId window, const platform::Rect& paint) {
  // The whole frame is shown again: the presenter has no partial repaint.
  ScopedLock lock(lock_);
  // kNoWindow keeps the current window.
  if (window != platform::kNoWindow) window_ = window;
  if (paintShowsLastFrame_) return ShowLastFrame();
  if (back_ == nullptr) {
    // The GDI route redraws the whole picture, since dirtyOnly is 0.
    if (screenImage_ != nullptr) return PresentToWindow(0) == 0 ? 0 : kPaintFailed;
    // Nothing to paint from: the window is at least black.
    ScreenDevice::PaintWindow(window, paint);
    return kPaintFailed;
  }
  if ((driverCaps_ & platform::kDriverCapsNoHardware) != 0) {
    ShowFrame(back_, ContentRect(), nullptr);
    return 0;
  }
  if (!primary_) return kPaintFailed;
  if (scaledFullScreenActive_) FillBorderBands();
  const Rect source = SourceRect();
  const Rect destination = DestinationRect();
  // A flip chain's back buffer belongs to the chain, so the primary is shown as it stands, without
  // a blit.
  if (!flipChain && primary_->Blt(&destination, back_, &source, platform::kBltWait) != platform::kSurfaceOk)
    return kPaintFailed;
  ShowFrame(primary_.get(), FrameArea(), nullptr);
  return 0;
}

int DisplayScreenDevice::FillBackground() {
  // Returns 1 without a back surface. Otherwise the whole back surface is filled with the
  // background colour.
  if (back_ == nullptr) return 1;
  BlitConvertFormat(back_, nullptr, background_[0], background_[1], background_[2], nullptr, 0);
  return 0;
}

int DisplayScreenDevice::CreateScreenTexture() {
  // Returns 1 without a display object or back surface, 2 without the 3D library, 3 to 4 for the
  // device and its caps, 5 when the size exceeds the limits, 6 when no texture can be made and 7
  // for an unusable format. Every failure after the device leaves no texture.
  if (!ddraw_ || back_ == nullptr) return 1;
  ReleaseScreenTexture();
  if (!platform::CurrentDisplayMachine().libraryPresent) return 2;
  if (ddraw_->CreateDevice(platform::kDeviceHal, back_, &textureDevice_) != platform::kDdOk) return 3;
  platform::DeviceCaps caps;
  if (textureDevice_->GetCaps(&caps) != platform::kRenderOk) {
    ReleaseScreenTexture();
    return 4;
  }
  int32_t width = contentWidth, height = contentHeight;
  // Example: 640x480 content with power-of-two caps gives 1024x512. Square-only then makes it
  // 1024x1024. Minimum sizes raise either side.
  if ((caps.textureCaps & platform::kTextureCapsPow2) != 0 || pow2Texture_) {
    width = NextPowerOfTwo(width);
    height = NextPowerOfTwo(height);
  }
  if ((caps.textureCaps & platform::kTextureCapsSquareOnly) != 0) width = height = std::max(width, height);
  width = std::max(width, int32_t(caps.minTextureWidth));
  height = std::max(height, int32_t(caps.minTextureHeight));
  if (uint32_t(width) > caps.maxTextureWidth || uint32_t(height) > caps.maxTextureHeight) {
    ReleaseScreenTexture();
    return 5;
  }
  SurfaceRequest request;
  request.caps = platform::kSurfaceTexture;
  request.width = width;
  request.height = height;
  request.hasFormat = true;
  // X8R8G8B8 is tried first, so the image can write directly. The driver's default format comes
  // next, with texture32_ 0 sending the copy through a device context.
  request.format = platform::DescribeSurfaceFormat(platform::SurfaceFormat::X8R8G8B8);
  texture32_ = 1;
  if (ddraw_->CreateSurface(request, &texture_) != platform::kDdOk) {
    request.hasFormat = false;
    texture32_ = 0;
    if (ddraw_->CreateSurface(request, &texture_) != platform::kDdOk) {
      ReleaseScreenTexture();
      return 6;
    }
  }
  textureFormatCode_ = FormatCodeOf(texture_.get());
  if (textureFormatCode_ < kPixelFormatX1R5G5B5) {
    ReleaseScreenTexture();
    return 7;
  }
  textureWidth_ = width;
  textureHeight_ = height;
  // Only the content part of the texture is sampled. For example, 640 of 1024 gives su = 0.625,
  // and 480 of 512 gives sv = 0.9375.
  const float su = float(contentWidth) / float(width);
  const float sv = float(contentHeight) / float(height);
  int32_t quadWidth = contentWidth, quadHeight = contentHeight;
  if (scaledFullScreenActive_) {
    quadWidth = placed_.Width();
    quadHeight = placed_.Height();
  } else if (requestedSizeInUse_) {
    quadWidth = requestedWidth_;
    quadHeight = requestedHeight_;
  }
  // The quad spans the placed or requested size, or the content size, with positions offset by
  // half a pixel. For example, 640 wide runs from -0.5 to 639.5.
  const float w = float(quadWidth) - 0.5f, h = float(quadHeight) - 0.5f;
  const float corners[4][4] = {{-0.5f, -0.5f, 0, 0}, {w, -0.5f, su, 0}, {-0.5f, h, 0, sv}, {w, h, su, sv}};
  for (int i = 0; i < 4; ++i) {
    quad_[i][0] = corners[i][0];
    quad_[i][1] = corners[i][1];
    quad_[i][2] = quad_[i][3] = 1.0f;
    quad_[i][4] = corners[i][2];
    quad_[i][5] = corners[i][3];
  }
  NotifyScreenImage();
  return 0;
}

void DisplayScreenDevice::ReleaseScreenTexture() {
  // The texture goes before its device. Zeroed facts make GetPresentMethod and
  // DescribePresentation see no texture route.
  texture_.reset();
  textureDevice_.reset();
  textureFormatCode_ = 0;
  textureWidth_ = textureHeight_ = 0;
  texture32_ = 0;
}

int DisplayScreenDevice::RestoreLostSurfaces() {
  // Returns 0 without a display object or when nothing was lost, and 1 without a back surface. 2
  // means the surfaces could not be recreated, and 3 means the texture or device could not.
  if (!ddraw_) return 0;
  if (back_ == nullptr) return 1;
  ScopedLock lock(lock_);
  int state = 0;
  for (SoftSurface* surface : {primary_.get(), back_, texture_.get()}) {
    if (surface == nullptr || !surface->IsLost()) continue;
    if (surface->Restore() != platform::kSurfaceOk) {
      // A failed restore stops the loop. The surfaces of the current mode are then rebuilt from
      // scratch, texture or Direct3D device included.
      state = 2;
      break;
    }
    state = 1;
  }
  if (state == 2) {
    const bool hadTexture = texture_ != nullptr;
    if (useDirect3D_) D3DDevice::ReleaseDevice();
    const bool for3D = useDirect3D_ || hadTexture;
    const int surfaces =
        mode == 1 ? CreateFullScreenSurfaces(for3D, tripleBuffer_ != 0, hadTexture) : CreateWindowSurfaces(for3D, hadTexture);
    if (surfaces != 0) return 2;
    if (hadTexture) {
      if (CreateScreenTexture() != 0) {
        ReleaseScreenSurfaces();
        return 3;
      }
    } else if (useDirect3D_) {
      const Rect content = ContentRect();
      if (D3DDeviceCreationFailed(D3DDevice::CreateDevice(back_, &content, deviceOption_))) {
        ReleaseScreenSurfaces();
        return 3;
      }
    }
  }
  // state 1 (restored) and 2 (rebuilt) both continue: objects come back, and the screen image is
  // copied in full because the surfaces are blank.
  if (state == 0) return 0;
  RestoreAllObjects(1);
  if (screenImage_ != nullptr) {
    NotifyScreenImage();
    bool drawn = false;
    if (CopyScreenImage(0, &drawn) != 0 || !drawn) NoteUndrawn("the picture could not be copied after a restore");
  }
  return 0;
}

int DisplayScreenDevice::BeginGdiDialog() {
  // Without hardware there is no primary to protect, so both dialog calls do nothing. Without a
  // primary they return 1.
  if ((driverCaps_ & platform::kDriverCapsNoHardware) != 0) return 0;
  if (!primary_) return 1;
  clipper_.Attach(ddraw_.get(), primary_.get(), window_);
  // messageBox_ keeps PresentBackSurface blitting instead of flipping while the dialog is up, so
  // the clipped primary stays in place.
  messageBox_ = 1;
  return 0;
}

int DisplayScreenDevice::EndGdiDialog() {
  if ((driverCaps_ & platform::kDriverCapsNoHardware) != 0) return 0;
  if (!primary_) return 1;
  // Undoes BeginGdiDialog. Presents may flip again afterwards.
  clipper_.Release();
  messageBox_ = 0;
  return 0;
}

// --- the application's steps --------------------------------------------------------------

void DisplayScreenDevice::ReleaseDevice() {
  // hasDeviceObject is republished because the display object may outlive the device.
  D3DDevice::ReleaseDevice();
  hasDeviceObject = ddraw_ != nullptr;
}

void DisplayScreenDevice::ReleaseDisplay() {
  // Public fields are republished after the display object goes.
  DisplayDevice::Release();
  PublishState();
}

void DisplayScreenDevice::StoreFullScreenMode(int32_t width, int32_t height) {
  // Slot 0 holds the content's own mode, slot 1 the enlarged display's; the
  // selector names the one in force, which the application sets again when
  // the player comes back to a game that gave the display to the desktop.
  modeSelector = scaledFullScreenActive_ != 0 ? 1 : 0;
  // The refresh stored is the one in force when the mode was set.
  storedModes[modeSelector] = StoredMode{width, height, fullScreenDepth_, uint16_t(Refresh())};
}

// Public fields are republished after the window mode comes back.
void DisplayScreenDevice::RestoreWindowMode() { DisplayDevice::RestoreWindowMode(false); PublishState(); }

int DisplayScreenDevice::SetDisplayMode(int32_t width, int32_t height, uint8_t depth, uint16_t refresh) {
  // Only the preference for 60 Hz reaches the display device. Any other refresh means no
  // preference.
  const int result = DisplayDevice::SetDisplayMode(window_, width, height, depth, refresh == 60);
  PublishState();
  return result;
}

void DisplayScreenDevice::PublishState() {
  // Letterbox fields are cleared on each call and rebuilt only for full-screen, so a windowed mode
  // never keeps old bars.
  hasDeviceObject = ddraw_ != nullptr;
  exclusive = exclusiveState_ == 1;
  letterbox = false;
  letterboxBars[0] = letterboxBars[1] = Rect{};
  // Stretched means a windowed mode showing the picture at the requested size.
  stretched = mode == 2 && requestedSizeInUse_;
  displayRect = Rect{};
  if (stretched) displayRect = Rect{0, 0, requestedWidth_, requestedHeight_};
  if (mode == 1) {
    PublishFullScreenPlacement();
  } else if (platform::CurrentBackend().IsWindow(window_)) {
    // Windowed, monitorRect is the monitor holding most of the window, as the monitor list decides
    // from the window rectangle.
    MonitorList monitors;
    monitors.GetMonitorRect(monitorRect, monitors.MonitorFromRect(platform::CurrentBackend().GetWindowRect(window_)));
  }
}

platform::Size DisplayScreenDevice::FullScreenMonitorSize(const Rect& frame) const {
  // In a display mode of its own the monitor shows that mode's pixels.
  if (const platform::DisplayModeSwitch* display = platform::CurrentDisplayModeSwitch();
      display != nullptr && display->Holds(window_)) {
    return platform::Size{display->ModeInForce()->width, display->ModeInForce()->height};
  }
  if (fullScreenMonitor_ != 0 && !fullScreenMonitorRect_.IsEmpty()) {
    return platform::Size{fullScreenMonitorRect_.Width(), fullScreenMonitorRect_.Height()};
  }
  const platform::DisplayMode desktop = platform::CurrentBackend().DesktopMode();
  if (desktop.width > 0 && desktop.height > 0) return platform::Size{desktop.width, desktop.height};
  return platform::Size{frame.Width(), frame.Height()};
}

void DisplayScreenDevice::PublishFullScreenPlacement() {
  // The full-screen window covers the monitor at the desktop's own mode, and
  // the presenter fits the frame it is given into it: the picture lands
  // where both fits put it. The cursor is read in monitor pixels, so the
  // game position has to come through this rectangle whenever the picture
  // is not shown 1:1 at the corner, bars or no bars (a same-aspect
  // enlargement has none).
  Rect frame = ContentRect(), picture = ContentRect();
  if (primary_) {
    frame = Rect{0, 0, primary_->Width(), primary_->Height()};
    picture = DestinationRect();
  }
  const platform::Size monitor = FullScreenMonitorSize(frame);
  // monitorRect is placed at the selected monitor's corner at the size the monitor shows.
  monitorRect = Rect{monitorOriginX_, monitorOriginY_, monitorOriginX_ + monitor.width, monitorOriginY_ + monitor.height};
  const Rect fit = platform::FitRect(frame.Width(), frame.Height(), monitor.width, monitor.height);
  if (fit.IsEmpty()) return;
  // Scales a frame coordinate into the fitted rectangle. For example, if the fit of a 640x480
  // frame is 240,0,1680,1080, then x(640) = 240 + 640*1440/640 = 1680.
  auto x = [&](int32_t at) { return fit.left + int32_t(int64_t(at) * fit.Width() / frame.Width()); };
  auto y = [&](int32_t at) { return fit.top + int32_t(int64_t(at) * fit.Height() / frame.Height()); };
  const Rect shown{x(picture.left), y(picture.top), x(picture.right), y(picture.bottom)};
  // A picture landing 1:1 at the corner needs no mapping, so no letterbox is published.
  if (shown == ContentRect()) return;
  letterbox = true;
  displayRect = shown;
  // A picture that spans the monitor's width gets bars above and below, any other gets bars left
  // and right. Empty bars become all-zero rectangles.
  if (shown.left == 0 && shown.right == monitor.width) {
    letterboxBars[0] = Rect{0, 0, monitor.width, shown.top};
    letterboxBars[1] = Rect{0, shown.bottom, monitor.width, monitor.height};
  } else {
    letterboxBars[0] = Rect{0, 0, shown.left, monitor.height};
    letterboxBars[1] = Rect{shown.right, 0, monitor.width, monitor.height};
  }
  for (Rect& bar : letterboxBars) {
    if (bar.IsEmpty()) bar = Rect{};
  }
}

}  // namespace orrivel
