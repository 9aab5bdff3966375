/*
 * Checks a display device on a headless backend: how it fits the content with borders, how it
 * sizes a requested window, how it matches monitor modes and depths, which present route
 * SetScreenMode picks and where it falls back, exclusive flip chains, restoring lost surfaces,
 * dirty bands, the screen canvas's lifetime, real mode switches and the headless presenter itself.
 * ScreenRig builds a backend with a 1280 x 800 desktop and an 800 x 600 window, and clears
 * process-wide device state around every test. Scoped objects install a fake machine or display
 * for the length of a block. Tests mostly follow one order: content size, screen image, drawing
 * method, SetScreenMode, PresentFrame, then the last shown frame, which ShowsPicture checks
 * against Pattern pixel by pixel.
 */
#include <gtest/gtest.h>

#include <functional>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/MonitorList.h"
#include "elg/PngFile.h"
#include "display/DisplayScreenDevice.h"
#include "platform/Backend.h"
#include "platform/DefaultWindowClient.h"
#include "platform/DisplayMachine.h"
#include "platform/SoftDirectDraw.h"
#include "platform/DisplayModeSwitch.h"
#include "platform/headless/HeadlessBackend.h"
#include "raster/PixelFormat.h"
#include "scene/CanvasDrawImage.h"
#include "scene/CanvasDrawObject.h"

namespace orrivel {
namespace {

using platform::HeadlessBackend;
using platform::HeadlessPresenter;
using platform::SoftSurface;

// Gives each pixel a colour computed from its position alone, so any shown pixel can be checked
// without keeping the source; the 24-bit mask matches the RGB part of a 32-bit pixel. Example:
// Pattern(9, 5) = (63 ^ 65 ^ 45) & 0xFFFFFF = 83.
uint32_t Pattern(int32_t x, int32_t y) { return uint32_t((x * 7) ^ (y * 13) ^ (x * y)) & 0xFFFFFF; }

// A composed picture of the content size whose every pixel is known.
class Picture {
 public:
  // Loads a 32-bit image and writes Pattern into each scanline as whole 32-bit words, which leaves
  // the top byte zero. The closing AddDirty(nullptr) marks the picture as changed, so the first
  // present has something to draw.
  Picture(int32_t width, int32_t height) {
    EXPECT_EQ(image.Load(width, height, 32, 0), 0);
    for (int32_t y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(image.GetSurface()->GetScanLine(y));
      for (int32_t x = 0; x < width; ++x) row[x] = Pattern(x, y);
    }
    image.AddDirty(nullptr);
  }
  // Public so that tests can attach it, mark parts of it dirty and reach its surface directly.
  CanvasDrawObject image;
};

// A headless machine with one 1280 x 800 display, a window, and the device.
class ScreenRig : public ::testing::Test {
 protected:
  // Derived fixtures pass a different machine in place of the default single-display one. Members
  // are initialised in declaration order, so backend_ exists before backendScope_ installs it and
  // before client_ takes it.
  explicit ScreenRig(platform::DisplayMachine machine = platform::FakeSingleDisplayMachine(true))
      : machine_(machine), backendScope_(backend_), client_(backend_) {
    // Clears state left behind by an earlier test's device before this test's device is made.
    DisplayDevice::ResetProcessState();
    backend_.SetDesktop(platform::DisplayMode{1280, 800, 32, 60});
    backend_.RegisterClass(platform::WindowClass{"screen"});
    platform::WindowCreateParams params;
    params.className = "screen";
    params.width = 800;
    params.height = 600;
    params.client = &client_;
    // The 800 x 600 window is the target of every SetScreenMode and PaintWindow in the fixture's
    // tests.
    window_ = backend_.CreateWindow(params);
    device_ = std::make_unique<DisplayScreenDevice>();
  }
  ~ScreenRig() override {
    // The device is destroyed before the process state is cleared and before the members it was
    // built on (scopes, backend, client) are torn down.
    device_.reset();
    DisplayDevice::ResetProcessState();
  }

  // The picture in a window through DirectDraw: drawing method 2 blits, 3
  // draws the texture (sampled by nearest pixel).
  void StartWindowed(DisplayScreenDevice& device, Picture& picture, uint8_t method) {
    // Setting SetDirectDrawWhenNotEnlarged(true) sends an unscaled windowed picture through
    // DirectDraw instead of GDI; without it, method 1 stays on the GDI route (see the routes
    // table). Turning smooth filtering off keeps texture pixels exact enough for ShowsPicture.
    device.AttachScreenImage(&picture.image);
    device.SetDrawingMethod(method);
    device.SetDirectDrawWhenNotEnlarged(true);
    device.SetSmoothFiltering(false);
    ASSERT_EQ(device.SetScreenMode(window_, true, false, false), 0);
  }

  const HeadlessPresenter::Frame* Shown() const {
    // Frames() is not const on the backend, hence the cast; LastFrame is per window and is null
    // until something has been presented to it.
    return const_cast<HeadlessBackend&>(backend_).Frames().LastFrame(window_);
  }

  // The shown frame holds the picture in the rectangle at (x, y), unscaled.
  ::testing::AssertionResult ShowsPicture(int32_t x, int32_t y, int32_t width, int32_t height) const {
    // Returns an AssertionResult, so a failure reports the first wrong pixel in hex instead of
    // only false.
    const HeadlessPresenter::Frame* frame = Shown();
    if (frame == nullptr) return ::testing::AssertionFailure() << "nothing shown";
    for (int32_t py = 0; py < height; ++py) {
      for (int32_t px = 0; px < width; ++px) {
        // Row-major index into the shown frame. Example: with x = 112, y = 84 in a 1024-wide
        // frame, picture pixel (0, 0) is at 84 * 1024 + 112 = 86128.
        const uint32_t got = frame->pixels[size_t(y + py) * frame->width + size_t(x + px)];
        if (got != Pattern(px, py)) {
          return ::testing::AssertionFailure() << "pixel " << px << "," << py << " is " << std::hex << got;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Declaration order fixes destruction order in reverse: device_ first, then the client, then the
  // backend scope, then the backend, and the machine scope last.
  platform::ScopedDisplayMachine machine_;
  HeadlessBackend backend_;
  platform::ScopedBackend backendScope_;
  platform::DefaultWindowClient client_;
  platform::WindowId window_ = 0;
  std::unique_ptr<DisplayScreenDevice> device_;
};

// --- fitting and the requested window size -------------------------------------------------

TEST_F(ScreenRig, FitToDisplayPlacesTheContentWithBorders) {
  // Each case gives the display size, whether the content's own size is kept, the expected result,
  // and the placed rectangle with its two border bands. Example: 800 x 600 onto 1280 x 800 scales
  // by 800/600 to a width of 1066; (1280 - 1066) / 2 = 107, so the content spans 107 to 1173. On
  // 800 x 800 it scales by width to 600 rows, so it spans rows 100 to 700.
  struct Case {
    const char* what;
    int32_t width, height;
    bool keep;
    int result;
    bool scaled, borders;
    Rect placed, first, second;
  };
  // A display of the same aspect and width gives -1 and no scaling. A larger display of the same
  // aspect scales with zero-height bands. Keeping the size gives 0 but no scaling, and a height of
  // zero is refused with 1.
  const Case cases[] = {
      {"same aspect and width", 800, 600, false, -1, false, false, {}, {}, {}},
      {"same aspect, larger", 1600, 1200, false, 0, true, false, {0, 0, 1600, 1200}, {0, 0, 1600, 0}, {0, 1200, 1600, 1200}},
      {"same aspect, kept", 1600, 1200, true, 0, false, false, {}, {}, {}},
      {"4:3 on 16:10", 1280, 800, false, 0, true, true, {107, 0, 1173, 800}, {0, 0, 107, 800}, {1173, 0, 1280, 800}},
      {"4:3 on a square", 800, 800, false, 0, true, true, {0, 100, 800, 700}, {0, 0, 800, 100}, {0, 700, 800, 800}},
      {"no height", 1280, 0, false, 1, false, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts again from 800 x 600 with no scaling, so one case cannot carry state into
    // the next.
    ASSERT_EQ(device_->SetContentSize(800, 600), 0);
    device_->ClearScaling();
    EXPECT_EQ(device_->FitToDisplay(c.width, c.height, c.keep), c.result);
    EXPECT_EQ(device_->Scaled(), c.scaled);
    // A refused fit leaves no borders to check, and unscaled cases have no placed rectangle.
    if (c.result == 1) continue;
    EXPECT_EQ(device_->Borders(), c.borders);
    if (!c.scaled) continue;
    EXPECT_EQ(device_->PlacedRect(), c.placed);
    EXPECT_EQ(device_->BorderRects()[0], c.first);
    EXPECT_EQ(device_->BorderRects()[1], c.second);
  }
}

TEST_F(ScreenRig, ContentSizeBelowOneIsRefused) {
  // Content below one pixel is refused with 1; a fresh device then has no valid content size, so
  // SetScreenMode refuses too.
  EXPECT_EQ(device_->SetContentSize(0, 600), 1);
  EXPECT_EQ(device_->SetScreenMode(window_, true, false, false), 1);
  EXPECT_EQ(device_->SetContentSize(640, 480), 0);
  EXPECT_EQ(device_->ContentRect(), (Rect{0, 0, 640, 480}));
}

TEST_F(ScreenRig, RequestedWindowSizeKeepsTheContentAspect) {
  // The derived side uses the content aspect. 1024 wide gives 600 * 1024 / 800 = 768 high, and 450
  // high gives 800 * 450 / 600 = 600 wide. For 1024 x 576 the height is kept and the width becomes
  // 800 * 576 / 600 = 768. Zero for both sides returns 1, and a width of 1 returns 2 because its
  // derived height, 600 / 800, rounds down to 0.
  device_->SetContentSize(800, 600);
  struct Case {
    int32_t width, height;
    int result;
    int32_t w, h;
  };
  // The height from a width alone is content height x width / content width.
  const Case cases[] = {{1024, 0, 0, 1024, 768}, {0, 450, 0, 600, 450}, {1024, 576, 0, 768, 576},
                        {1024, 768, 0, 1024, 768}, {0, 0, 1, 0, 0},       {1, 0, 2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    // The requested size is cleared each round, so a size from an earlier case never decides this
    // one.
    device_->ClearRequestedSize();
    EXPECT_EQ(device_->SetWindowSizeKeepAspect(c.width, c.height), c.result);
    if (c.result != 0) continue;
    // A requested window size shows up as a stretched display of exactly that size at the origin.
    ASSERT_EQ(device_->SetScreenMode(window_, true, false, false), 0);
    EXPECT_TRUE(device_->stretched);
    EXPECT_EQ(device_->displayRect, (Rect{0, 0, c.w, c.h}));
  }
}

// --- monitors ------------------------------------------------------------------------------

platform::DisplayMachine MachineWithModes(std::vector<platform::DisplayMode> modes) {
  // Only the first driver's mode list is replaced; the rest of the single-display machine stays as
  // built.
  platform::DisplayMachine machine = platform::FakeSingleDisplayMachine(true);
  machine.drivers[0].modes = std::move(modes);
  return machine;
}

MonitorList OneMonitor(int32_t width, int32_t height, uint8_t depth) {
  // One primary monitor whose work area equals its bounds and whose device string is the name the
  // device shows.
  MonitorList list;
  orrivel::MonitorRecord monitor;
  monitor.monitor = 1;
  monitor.depth = depth;
  monitor.bounds = Rect{0, 0, width, height};
  monitor.workArea = monitor.bounds;
  monitor.deviceName = "display-0";
  monitor.deviceString = "Panel";
  monitor.isPrimary = true;
  list.SetRecords({monitor});
  return list;
}

TEST_F(ScreenRig, EnumMonitorsChoosesTheHeightAtTheContentWidth) {
  // Checks which 800-wide mode EnumMonitors records. The monitor's aspect height (1024 * 800 /
  // 1280 = 640) comes first, then the content height 600, else the last other height seen at that
  // width. depthMask and has60Hz describe only the chosen width and height: the 800 x 640 mode
  // exists at 16 bit and 75 Hz only.
  struct Case {
    const char* what;
    std::vector<platform::DisplayMode> modes;
    int32_t width, height;
    uint8_t exact;
    uint32_t mask;
    uint8_t has60;
  };
  // A 1280 x 1024 monitor: its aspect at 800 wide is 800 x 640.
  const Case cases[] = {
      {"the monitor's aspect first", {{800, 600, 32, 60}, {800, 640, 16, 75}}, 800, 640, 0, platform::kDepthFlag16, 0},
      {"then the content height", {{800, 480, 32, 60}, {800, 600, 32, 60}, {800, 600, 16, 60}}, 800, 600, 1,
       platform::kDepthFlag32 | platform::kDepthFlag16, 1},
      {"else the last other height met", {{800, 480, 32, 75}, {800, 500, 32, 75}, {640, 600, 32, 60}}, 800, 500, 0,
       platform::kDepthFlag32, 0},
      {"no mode at the content width", {{640, 480, 32, 60}}, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedDisplayMachine machine(MachineWithModes(c.modes));
    MonitorList monitors = OneMonitor(1280, 1024, 32);
    // The last argument is the one EnterChangedFullScreen calls throughDirectDraw; every case also
    // gets result 0 when no mode matches and the record is left at zeros.
    ASSERT_EQ(device_->EnumMonitors(&monitors, 800, 600, true), 0);
    ASSERT_EQ(device_->GetMonitorCount(), 1u);
    const DisplayScreenDevice::MonitorRecord* record = device_->Monitor(0);
    EXPECT_EQ(record->modeWidth, c.width);
    EXPECT_EQ(record->modeHeight, c.height);
    EXPECT_EQ(record->exact, c.exact);
    EXPECT_EQ(record->depthMask, c.mask);
    EXPECT_EQ(record->has60Hz, c.has60);
    EXPECT_EQ(record->displayName, "Panel");  // a single monitor gets no " (Primary)"
  }
}

TEST_F(ScreenRig, EnumMonitorsRefusesWhatItCannotMatch) {
  // Errors are numbered by cause: no list 1, an empty list 2, and a monitor no driver can serve 3.
  EXPECT_EQ(device_->EnumMonitors(nullptr, 800, 600, false), 1);
  MonitorList empty;
  empty.Clear();
  EXPECT_EQ(device_->EnumMonitors(&empty, 800, 600, false), 2);
  // Two drivers without a monitor of their own: neither can serve the monitor.
  platform::DisplayMachine machine = platform::FakeSingleDisplayMachine(true);
  // The copied driver gets a GUID of its own, so the machine has two separate drivers, neither
  // bound to a monitor.
  machine.drivers.push_back(machine.drivers[0]);
  machine.drivers[1].id = platform::MakeGuid(7, 7, 7, 7);
  platform::ScopedDisplayMachine twoUnbound(machine);
  MonitorList monitors = OneMonitor(1280, 800, 32);
  EXPECT_EQ(device_->EnumMonitors(&monitors, 800, 600, false), 3);
}

TEST_F(ScreenRig, SelectMonitorChoosesTheDepthTheModeOffers) {
  // The requested depth stays if the mode offers it, else 32 is tried before 16. When neither is
  // offered the result is 3, and a request of 0 takes the monitor's own depth (24 here) without
  // checking the offered modes.
  struct Case {
    const char* what;
    std::vector<platform::DisplayMode> modes;
    uint8_t request;
    int result;
    uint8_t depth;
  };
  const Case cases[] = {
      {"a depth on offer stays", {{800, 600, 16, 60}, {800, 600, 32, 60}}, 16, 0, 16},
      {"else 32 first", {{800, 600, 16, 60}, {800, 600, 32, 60}}, 24, 0, 32},
      {"else 16", {{800, 600, 16, 60}}, 32, 0, 16},
      {"none on offer", {{800, 600, 8, 60}}, 32, 3, 0},
      {"0 takes the monitor's own depth", {{800, 600, 16, 60}}, 0, 0, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedDisplayMachine machine(MachineWithModes(c.modes));
    // The content size equals the offered 800 x 600 mode, so SelectMonitor can switch to it
    // exactly.
    device_->SetContentSize(800, 600);
    MonitorList monitors = OneMonitor(1280, 800, 24);
    ASSERT_EQ(device_->EnumMonitors(&monitors, 800, 600, true), 0);
    // The first argument is the change of resolution, as
    // FullScreenPublishesWhereThePictureLandsOnTheMonitor passes it.
    EXPECT_EQ(device_->SelectMonitor(true, 0, 5, c.request, &monitors), c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(device_->FullScreenDepth(), c.depth);
    // The exact 800 x 600 mode is switched to: no scaling.
    EXPECT_TRUE(device_->ChangesResolution());
    EXPECT_FALSE(device_->Scaled());
  }
  // The monitor's depths reach the display device in its own encoding.
  platform::ScopedDisplayMachine machine(MachineWithModes({{800, 600, 16, 60}, {800, 600, 32, 60}}));
  MonitorList monitors = OneMonitor(1280, 800, 32);
  ASSERT_EQ(device_->EnumMonitors(&monitors, 800, 600, true), 0);
  // Without a change of resolution the monitor's 1280 x 800 is fitted as in the fit table, giving
  // the side bands from 107 to 1173.
  ASSERT_EQ(device_->SelectMonitor(false, 1, 0, 32, &monitors), 0);
  EXPECT_EQ(device_->DepthMask(), kDepthMask16 | kDepthMask32);
  // Without a mode change the monitor's own size is fitted: side borders.
  EXPECT_TRUE(device_->Scaled());
  EXPECT_EQ(device_->PlacedRect(), (Rect{107, 0, 1173, 800}));
}

// --- the routes of SetScreenMode --------------------------------------------------------------

platform::DisplayMachine MachineWithTextureCaps(uint32_t textureCaps, bool halFails = false) {
  // Sets the texture capabilities and creation failure of the HAL device only; other devices of
  // the first driver keep their defaults.
  platform::DisplayMachine machine = platform::FakeSingleDisplayMachine(true);
  for (platform::MachineDevice& device : machine.drivers[0].devices) {
    if (device.id == platform::kDeviceHal) {
      device.caps.textureCaps = textureCaps;
      device.failCreate = halFails;
    }
  }
  return machine;
}

TEST_F(ScreenRig, ScreenModeRoutes) {
  // presentMethod 0 is the GDI route, 1 the DirectDraw blit and 2 the texture; methodAfter is the
  // drawing method the device keeps once the route is chosen.
  struct Case {
    const char* what;
    bool image, windowed, companion, halFails, fullScreenScaled;
    uint8_t method;
    int presentMethod;
    uint8_t methodAfter;
    bool directDraw;
  };
  // Drawing method 1 with the DirectDraw flag also takes the texture route. A failing texture in a
  // window drops to GDI with method 0; in scaled full screen it drops to the blit, also with
  // method 0. Without a screen image the device blits whatever method was set.
  const Case cases[] = {
      {"window, GDI drawing method", true, true, false, false, false, 0, 0, 0, false},
      {"window, drawing method 1 but not asked to enlarge", true, true, false, false, false, 1, 0, 1, false},
      {"window, drawing method 2 blits", true, true, true, false, false, 2, 1, 2, true},
      {"window, texture (the blit does not smooth)", true, true, true, false, false, 1, 2, 1, true},
      {"window, texture failing falls to GDI", true, true, true, true, false, 3, 0, 0, false},
      {"window without a screen image blits", false, true, false, false, false, 0, 1, 0, true},
      {"full screen, image unscaled: GDI", true, false, false, false, false, 3, 0, 3, true},
      {"full screen scaled, texture", true, false, false, false, true, 3, 2, 3, true},
      {"full screen scaled, texture failing blits", true, false, false, true, true, 3, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedDisplayMachine machine(MachineWithTextureCaps(0, c.halFails));
    DisplayScreenDevice device;
    Picture picture(800, 600);
    device.SetContentSize(800, 600);
    if (c.image) device.AttachScreenImage(&picture.image);
    device.SetDrawingMethod(c.method);
    device.SetDirectDrawWhenNotEnlarged(c.companion);
    device.SetSmoothFiltering(false);
    if (c.fullScreenScaled) {
      ASSERT_EQ(device.FitToDisplay(1280, 800, false), 0);
    }
    ASSERT_EQ(device.SetScreenMode(window_, c.windowed, false, false), 0);
    // mode is 2 for a window and 1 for full screen.
    EXPECT_EQ(device.mode, c.windowed ? 2 : 1);
    EXPECT_EQ(device.GetPresentMethod(), c.presentMethod);
    EXPECT_EQ(device.drawingMethod, c.methodAfter);
    EXPECT_EQ(device.DirectDraw() != nullptr, c.directDraw);
    // None of these routes selects a monitor or changes the mode, so there is no exclusive level
    // and no flip chain.
    EXPECT_FALSE(device.flipChain);
    // Every route puts the picture on the screen.
    EXPECT_EQ(device.PresentFrame(), 0);
    EXPECT_EQ(device.UndrawnPresents(), 0u);
    // Only an unscaled attached picture can be compared 1:1; a scaled one is stretched, and
    // without an image there is nothing to compare.
    if (c.image && !c.fullScreenScaled) {
      EXPECT_TRUE(ShowsPicture(0, 0, 800, 600));
    }
  }
}

TEST_F(ScreenRig, AFailedTextureKeepsTheBlitRouteForTheRestOfTheRun) {
  // After the HAL fails once, drawing method 0 stays with the device. A later SetScreenMode on a
  // working machine therefore still blits instead of trying the texture again.
  platform::ScopedDisplayMachine machine(MachineWithTextureCaps(0, true));
  Picture picture(800, 600);
  device_->AttachScreenImage(&picture.image);
  device_->SetDrawingMethod(3);
  ASSERT_EQ(device_->FitToDisplay(1280, 800, false), 0);
  ASSERT_EQ(device_->SetScreenMode(window_, false, false, false), 0);
  EXPECT_EQ(device_->GetPresentMethod(), 1);
  platform::ScopedDisplayMachine working(MachineWithTextureCaps(0, false));
  ASSERT_EQ(device_->SetScreenMode(window_, false, false, false), 0);
  EXPECT_EQ(device_->GetPresentMethod(), 1);
  EXPECT_EQ(device_->drawingMethod, 0);
  // The picture is stretched onto the placed rectangle between black borders.
  ASSERT_EQ(device_->PresentFrame(), 0);
  const HeadlessPresenter::Frame* frame = Shown();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 1280);
  // Row 400 at x = 50 lies in the left band (below 107) and x = 1230 in the right band (1173 and
  // above); (107, 0) is the picture's first pixel.
  EXPECT_EQ(frame->pixels[size_t(400) * 1280 + 50], 0u);
  EXPECT_EQ(frame->pixels[size_t(400) * 1280 + 1230], 0u);
  EXPECT_EQ(frame->pixels[0 * 1280 + 107], Pattern(0, 0));
}

platform::DisplayMachine ExclusiveModeMachine() {
  // A driver that sets modes only at the exclusive cooperative level.
  platform::DisplayMachine machine = platform::FakeSingleDisplayMachine(true);
  machine.drivers[0].modesNeedExclusive = true;
  return machine;
}

// Full screen at the content's own mode, which only the exclusive level may set.
void EnterExclusiveFullScreen(DisplayScreenDevice& device, platform::WindowId window, bool tripleBuffer) {
  // SelectMonitor with a change of resolution moves to the content's 800 x 600 mode, and
  // tripleBuffer is passed through to SetScreenMode.
  MonitorList monitors = OneMonitor(1280, 800, 32);
  device.SetContentSize(800, 600);
  ASSERT_EQ(device.EnumMonitors(&monitors, 800, 600, true), 0);
  ASSERT_EQ(device.SelectMonitor(true, 0, 0, 32, &monitors), 0);
  ASSERT_EQ(device.SetScreenMode(window, false, tripleBuffer, false), 0);
}

TEST_F(ScreenRig, AFlipChainOnlyWhenExclusiveWithoutAScreenImage) {
  // Triple buffering gives a flip chain with two back buffers. Attaching a screen image and
  // scaling then removes the flip chain on the next SetScreenMode.
  platform::ScopedDisplayMachine machine(ExclusiveModeMachine());
  EnterExclusiveFullScreen(*device_, window_, true);
  EXPECT_TRUE(device_->exclusive);
  EXPECT_TRUE(device_->flipChain);
  EXPECT_TRUE(device_->TripleBuffer());
  EXPECT_EQ(device_->PrimarySurface()->BackBufferCount(), 2);

  Picture picture(800, 600);
  device_->AttachScreenImage(&picture.image);
  device_->SetDrawingMethod(2);
  ASSERT_EQ(device_->FitToDisplay(1280, 800, false), 0);
  ASSERT_EQ(device_->SetScreenMode(window_, false, false, false), 0);
  EXPECT_FALSE(device_->flipChain);

  // Without a mode change there is no exclusive level, hence no flip chain.
  DisplayScreenDevice plain;
  // A fresh device that never selected a monitor keeps the desktop mode, so it is not exclusive
  // and presents by blitting.
  plain.SetContentSize(800, 600);
  ASSERT_EQ(plain.SetScreenMode(window_, false, false, false), 0);
  EXPECT_FALSE(plain.exclusive);
  EXPECT_FALSE(plain.flipChain);
  EXPECT_EQ(plain.GetPresentMethod(), 1);
}

// Full screen at a mode of its own keeps that mode (the content's own size in
// slot 0, the enlarged display's in slot 1, the selector on the one in force)
// so that the application can set it again after the desktop had the display.
TEST_F(ScreenRig, ExclusiveFullScreenKeepsTheModeItSet) {
  // Slot 0 holds the content's 800 x 600, with the depth and refresh of the mode actually set, so
  // SetDisplayMode with those values takes the exclusive level and the same mode again after
  // RestoreWindowMode gave it up.
  platform::ScopedDisplayMachine machine(ExclusiveModeMachine());
  EnterExclusiveFullScreen(*device_, window_, false);
  ASSERT_TRUE(device_->exclusive);
  const platform::DisplayMode set = device_->DirectDraw()->CurrentMode();
  EXPECT_EQ(device_->modeSelector, 0);
  const ScreenDevice::StoredMode& stored = device_->storedModes[device_->modeSelector];
  EXPECT_EQ(stored.width, 800);
  EXPECT_EQ(stored.height, 600);
  EXPECT_EQ(stored.depth, set.depth);
  EXPECT_EQ(stored.refresh, set.refresh);

  device_->RestoreWindowMode();
  EXPECT_FALSE(device_->exclusive);
  EXPECT_EQ(device_->SetDisplayMode(stored.width, stored.height, stored.depth, stored.refresh), 0);
  EXPECT_TRUE(device_->exclusive);
  EXPECT_EQ(device_->DirectDraw()->CurrentMode().width, 800);
  EXPECT_EQ(device_->DirectDraw()->CurrentMode().height, 600);
}

// The full-screen window covers the 1280 x 800 monitor; what the window
// reads from the cursor must follow where the picture really lands, also
// when it fills the monitor without bars or when the mode switched to the
// content's own size (the presenter then enlarges the whole frame).
TEST_F(ScreenRig, FullScreenPublishesWhereThePictureLandsOnTheMonitor) {
  // monitorRect stays the 1280 x 800 monitor in every case. 640 x 400 has the monitor's 16:10
  // aspect, so it fills the monitor with empty bars. 800 x 600 lands between 107 and 1173 whether
  // scaled by the device or, after the switch to its own mode, by the presenter. A 1280 x 800
  // picture is shown 1:1 with no letterbox.
  platform::ScopedDisplayMachine machine(ExclusiveModeMachine());
  struct Case {
    const char* what;
    int32_t width, height;
    bool image, changeResolution;
    bool letterbox;
    Rect shown, firstBar, secondBar;
  };
  const Case cases[] = {
      {"same aspect, enlarged without bars", 640, 400, true, false, true, {0, 0, 1280, 800}, {}, {}},
      {"4:3 enlarged with side bars", 800, 600, true, false, true, {107, 0, 1173, 800}, {0, 0, 107, 800},
       {1173, 0, 1280, 800}},
      {"the content's own mode, enlarged by the presenter", 800, 600, false, true, true, {107, 0, 1173, 800},
       {0, 0, 107, 800}, {1173, 0, 1280, 800}},
      {"the monitor's own size, shown 1:1", 1280, 800, true, false, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new device each round, so no letterbox state carries over between cases.
    auto device = std::make_unique<DisplayScreenDevice>();
    Picture picture(c.width, c.height);
    if (c.image) device->AttachScreenImage(&picture.image);
    device->SetContentSize(c.width, c.height);
    device->SetDrawingMethod(2);
    MonitorList monitors = OneMonitor(1280, 800, 32);
    ASSERT_EQ(device->EnumMonitors(&monitors, c.width, c.height, true), 0);
    ASSERT_EQ(device->SelectMonitor(c.changeResolution, 0, 0, 32, &monitors), 0);
    ASSERT_EQ(device->SetScreenMode(window_, false, false, false), 0);
    EXPECT_EQ(device->monitorRect, (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(device->letterbox, c.letterbox);
    if (!c.letterbox) continue;
    EXPECT_EQ(device->displayRect, c.shown);
    EXPECT_EQ(device->letterboxBars[0], c.firstBar);
    EXPECT_EQ(device->letterboxBars[1], c.secondBar);
  }
}

TEST_F(ScreenRig, VsyncModeTwoBlitsWhileAMessageBoxIsUp) {
  // With vsync mode 2 the flip chain flips, but while a message box is up it waits for the
  // vertical blank and blits instead: the flip count stays at 1 and one wait is counted. After
  // EndGdiDialog it flips again, making the count 2.
  platform::ScopedDisplayMachine machine(ExclusiveModeMachine());
  EnterExclusiveFullScreen(*device_, window_, false);
  ASSERT_TRUE(device_->flipChain);
  device_->SetVsyncMode(2);
  SoftSurface* primary = device_->PrimarySurface();
  ASSERT_EQ(device_->PresentFrame(), 0);
  EXPECT_EQ(primary->FlipCount(), 1u);
  device_->BeginGdiDialog();
  EXPECT_TRUE(device_->MessageBoxUp());
  ASSERT_EQ(device_->PresentFrame(), 0);
  EXPECT_EQ(primary->FlipCount(), 1u);
  EXPECT_EQ(device_->VblankWaits(), 1u);
  device_->EndGdiDialog();
  ASSERT_EQ(device_->PresentFrame(), 0);
  EXPECT_EQ(primary->FlipCount(), 2u);
  // Mode 1 always waits and blits.
  device_->SetVsyncMode(1);
  ASSERT_EQ(device_->PresentFrame(), 0);
  EXPECT_EQ(primary->FlipCount(), 2u);
  EXPECT_EQ(device_->VblankWaits(), 2u);
}

// Painting answers 0 once it showed the picture and the general failure
// value with nothing to paint from; the message-box bracket answers 1
// without a primary surface, 0 with one, and 0 without hardware (where
// there is nothing to bracket).
TEST_F(ScreenRig, PaintingAndTheMessageBoxBracketAnswerTheirCodes) {
  const platform::Rect all{0, 0, 800, 600};
  // Before any screen mode there is neither a surface nor a picture, so painting fails and both
  // bracket calls answer 1 without raising the message-box flag.
  EXPECT_EQ(device_->PaintWindow(window_, all), ScreenDevice::kPaintFailed);
  EXPECT_EQ(device_->BeginGdiDialog(), 1);
  EXPECT_FALSE(device_->MessageBoxUp());
  EXPECT_EQ(device_->EndGdiDialog(), 1);
  ASSERT_EQ(device_->SetContentSize(800, 600), 0);
  ASSERT_EQ(device_->SetScreenMode(window_, true, false, false), 0);
  ASSERT_NE(device_->PrimarySurface(), nullptr);
  EXPECT_EQ(device_->PaintWindow(window_, all), 0);
  EXPECT_EQ(device_->BeginGdiDialog(), 0);
  EXPECT_TRUE(device_->MessageBoxUp());
  EXPECT_EQ(device_->EndGdiDialog(), 0);
  EXPECT_FALSE(device_->MessageBoxUp());
}

class NoHardwareScreenRig : public ScreenRig {
 protected:
  // The same rig on a machine without hardware, through the base constructor's machine parameter.
  NoHardwareScreenRig() : ScreenRig(platform::FakeNoHardwareMachine()) {}
};

TEST_F(NoHardwareScreenRig, PaintingAndTheMessageBoxBracketAnswerTheirCodes) {
  ASSERT_EQ(device_->SetContentSize(800, 600), 0);
  ASSERT_EQ(device_->SetScreenMode(window_, true, false, false), 0);
  ASSERT_EQ(device_->PrimarySurface(), nullptr);
  // The count before painting, or 0 if nothing was shown yet, so the test sees exactly one new
  // frame from PaintWindow.
  const uint32_t shown = Shown() != nullptr ? Shown()->count : 0;
  EXPECT_EQ(device_->PaintWindow(window_, platform::Rect{0, 0, 800, 600}), 0);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->count, shown + 1);
  // Without a primary surface the bracket answers 0 but never marks a message box as up.
  EXPECT_EQ(device_->BeginGdiDialog(), 0);
  EXPECT_FALSE(device_->MessageBoxUp());
  EXPECT_EQ(device_->EndGdiDialog(), 0);
}

TEST_F(ScreenRig, ASquarePowerOfTwoDeviceGetsA1024Texture) {
  // A device limited to square power-of-two textures rounds 800 x 600 up to 1024 x 1024.
  platform::ScopedDisplayMachine machine(
      MachineWithTextureCaps(platform::kTextureCapsPow2 | platform::kTextureCapsSquareOnly));
  Picture picture(800, 600);
  device_->AttachScreenImage(&picture.image);
  device_->SetDrawingMethod(3);
  device_->SetDirectDrawWhenNotEnlarged(true);
  ASSERT_EQ(device_->SetScreenMode(window_, true, false, false), 0);
  ASSERT_EQ(device_->GetPresentMethod(), 2);
  EXPECT_EQ(device_->TextureWidth(), 1024);
  EXPECT_EQ(device_->TextureHeight(), 1024);
  EXPECT_TRUE(device_->Texture32());
  // Four vertices of six floats each. Positions run from -0.5 to 799.5 and 599.5. The texture
  // coordinates end at 800 / 1024 = 0.78125 and 600 / 1024 = 0.5859375, so only the picture's part
  // of the texture is sampled.
  const float* quad = device_->ScreenQuad();
  const float expected[4][6] = {{-0.5f, -0.5f, 1, 1, 0, 0},
                                {799.5f, -0.5f, 1, 1, 0.78125f, 0},
                                {-0.5f, 599.5f, 1, 1, 0, 0.5859375f},
                                {799.5f, 599.5f, 1, 1, 0.78125f, 0.5859375f}};
  for (int v = 0; v < 4; ++v) {
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(quad[v * 6 + i], expected[v][i]) << v << "," << i;
  }
  // Point sampling at the content's own size shows the picture exactly.
  device_->SetSmoothFiltering(false);
  ASSERT_EQ(device_->PresentFrame(), 0);
  EXPECT_TRUE(ShowsPicture(0, 0, 800, 600));
}

// --- lost surfaces ---------------------------------------------------------------------------

TEST_F(ScreenRig, ASurfaceLostBetweenFramesIsRestoredByTheNextPresent) {
  // Each round loses a different surface: the primary or the back surface on the blit route
  // (method 2), or the texture on the texture route (method 3).
  enum Which { kPrimary, kBack, kTexture };
  for (Which which : {kPrimary, kBack, kTexture}) {
    SCOPED_TRACE(int(which));
    DisplayScreenDevice device;
    Picture picture(800, 600);
    StartWindowed(device, picture, which == kTexture ? 3 : 2);
    ASSERT_EQ(device.GetPresentMethod(), which == kTexture ? 2 : 1);
    ASSERT_EQ(device.PresentFrame(), 0);
    ASSERT_TRUE(ShowsPicture(0, 0, 800, 600));
    // The surface picked here is the one marked lost; the next present must restore it before
    // anything else is checked.
    SoftSurface* lost = which == kPrimary ? device.PrimarySurface()
                        : which == kBack  ? device.BackSurface()
                                          : device.ScreenTexture();
    lost->SetLost(true);
    EXPECT_EQ(device.PresentFrame(), 0);
    EXPECT_FALSE(lost->IsLost());
    // Whatever the loss took is drawn again, without any change of the picture.
    EXPECT_EQ(device.PresentFrame(), 0);
    EXPECT_TRUE(ShowsPicture(0, 0, 800, 600));
    EXPECT_EQ(device.UndrawnPresents(), 0u);
  }
}

TEST_F(ScreenRig, RestoreLostSurfacesCopiesThePictureWhole) {
  // With nothing lost, RestoreLostSurfaces answers 0 as well; losing both the back surface and the
  // primary still answers 0 and clears the loss.
  Picture picture(800, 600);
  StartWindowed(*device_, picture, 2);
  ASSERT_EQ(device_->PresentFrame(), 0);
  EXPECT_EQ(device_->RestoreLostSurfaces(), 0);  // nothing lost
  device_->BackSurface()->SetLost(true);
  device_->PrimarySurface()->SetLost(true);
  EXPECT_EQ(device_->RestoreLostSurfaces(), 0);
  EXPECT_FALSE(device_->BackSurface()->IsLost());
  // The back surface holds the picture again; a present with nothing
  // changed does not need it to be dirty.
  SoftSurface* back = device_->BackSurface();
  platform::SurfaceLock lock;
  ASSERT_EQ(back->Lock(nullptr, &lock), platform::kSurfaceOk);
  // Reads pixel (9, 5) at 5 * pitch + 9 * 4 bytes and masks the top byte; the result must be
  // Pattern(9, 5) = 83.
  EXPECT_EQ(*reinterpret_cast<uint32_t*>(lock.bits + 5 * lock.pitch + 9 * 4) & 0xFFFFFF, Pattern(9, 5));
  back->Unlock();
}

TEST_F(ScreenRig, ARendererResetRedrawsTheWholeFrame) {
  Picture picture(800, 600);
  StartWindowed(*device_, picture, 2);
  ASSERT_EQ(device_->PresentFrame(), 0);
  // A second present with no dirty area shows no frame, so FramesShown is the baseline for the
  // reset.
  const uint32_t shown = device_->FramesShown();
  ASSERT_EQ(device_->PresentFrame(), 0);  // nothing changed: nothing shown
  EXPECT_EQ(device_->FramesShown(), shown);
  // After the backend reports a device reset, the presents that follow show frames again and the
  // whole picture is intact.
  backend_.Frames().RaiseDeviceReset();
  ASSERT_EQ(device_->PresentFrame(), 0);
  ASSERT_EQ(device_->PresentFrame(), 0);
  EXPECT_GT(device_->FramesShown(), shown);
  EXPECT_TRUE(ShowsPicture(0, 0, 800, 600));
}

TEST_F(ScreenRig, OnlyTheChangedBandGoesToTheScreen) {
  Picture picture(800, 600);
  StartWindowed(*device_, picture, 2);
  ASSERT_EQ(device_->PresentFrame(), 0);
  // Rows 500 to 523 are turned white and only that band is marked dirty; the presented frame's
  // lastDirty must be exactly that band.
  const Rect band{0, 500, 800, 524};
  picture.image.GetSurface()->FillRgb(255, 255, 255, &band);
  picture.image.AddDirty(&band);
  ASSERT_EQ(device_->PresentFrame(), 0);
  const HeadlessPresenter::Frame* frame = Shown();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->lastDirty, band);
  EXPECT_EQ(frame->pixels[size_t(510) * 800 + 3], 0xFFFFFFu);
  // The rows above the band still hold the pattern from the first present.
  EXPECT_TRUE(ShowsPicture(0, 0, 800, 500));
}

TEST_F(ScreenRig, APresentThatCannotDrawIsCountedNotTakenAsDrawn) {
  Picture picture(800, 600);
  StartWindowed(*device_, picture, 2);
  // The present still returns 0, but the frame is counted as undrawn and FramesShown stays at 0.
  device_->BackSurface()->SetBusy(1);  // the picture's lock is refused once
  picture.image.AddDirty(nullptr);
  EXPECT_EQ(device_->PresentFrame(), 0);
  EXPECT_EQ(device_->UndrawnPresents(), 1u);
  EXPECT_EQ(device_->FramesShown(), 0u);
}

TEST_F(ScreenRig, TheScreenImageIsAListedCanvasUntilScriptsDeleteIt) {
  uint32_t handle = 7;
  // Without a registered creator the call answers 2 and writes 0 over the handle, here 7.
  EXPECT_EQ(device_->CreateCanvasDrawObjectForSource(&handle, 320, 240, 32, 0), 2);  // no creator yet
  EXPECT_EQ(handle, 0u);
  DisplayScreenDevice::SetCanvasCreator(&CreateCanvasDrawObjectForSource);
  ASSERT_EQ(device_->CreateCanvasDrawObjectForSource(&handle, 320, 240, 32, 0), 0);
  // The creator is static, so it is cleared right after use and does not leak into other tests.
  DisplayScreenDevice::SetCanvasCreator(nullptr);
  device_->SetScreenImage(handle, 0);
  ASSERT_NE(device_->GetScreenImage(), nullptr);
  EXPECT_EQ(device_->canvas, handle);
  // Attaching the canvas also sets the content rectangle to its 320 x 240 and records its handle
  // in canvas.
  EXPECT_EQ(device_->ContentRect(), (Rect{0, 0, 320, 240}));
  ASSERT_EQ(device_->SetScreenMode(window_, true, false, false), 0);
  EXPECT_EQ(device_->PresentFrame(), 0);
  // A deleted screen image is no screen image any more.
  ASSERT_EQ(device_->RemoveImage(handle), 0);
  // The present after RemoveImage sees that the canvas is gone and clears both the image and the
  // handle.
  EXPECT_EQ(device_->PresentFrame(), 0);
  EXPECT_EQ(device_->GetScreenImage(), nullptr);
  EXPECT_EQ(device_->canvas, 0u);
  // A handle of something that is no canvas attaches nothing.
  device_->SetScreenImage(12345, 0);
  EXPECT_EQ(device_->GetScreenImage(), nullptr);
}

// Whatever deletes the listed screen canvas (one handle as native 240
// does, all objects as native 197 does, or its group), the device lets go
// of it at once: an expose before the next frame paints nothing freed.
TEST_F(ScreenRig, ADeletedScreenCanvasIsDroppedAtOnceWhateverDeletesIt) {
  // The three cases differ only in how the canvas is deleted. After each, the device must already
  // hold no image before any present, and PaintWindow and PresentFrame must then run without the
  // deleted canvas.
  const struct {
    const char* what;
    std::function<void(DisplayScreenDevice&, uint32_t)> remove;
  } cases[] = {
      {"its handle", [](DisplayScreenDevice& d, uint32_t h) { ASSERT_EQ(d.RemoveImage(h), 0); }},
      {"all objects", [](DisplayScreenDevice& d, uint32_t) { d.DeleteAll(); }},
      {"its group", [](DisplayScreenDevice& d, uint32_t) { d.DeleteByGroup(0, 1); }},
  };
  // The creator stays set for all three rounds and is cleared after the loop.
  DisplayScreenDevice::SetCanvasCreator(&CreateCanvasDrawObjectForSource);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t handle = 0;
    ASSERT_EQ(device_->CreateCanvasDrawObjectForSource(&handle, 320, 240, 32, 0), 0);
    device_->SetScreenImage(handle, 0);
    ASSERT_NE(device_->GetScreenImage(), nullptr);
    ASSERT_EQ(device_->SetScreenMode(window_, true, false, false), 0);
    EXPECT_EQ(device_->PresentFrame(), 0);
    c.remove(*device_, handle);
    EXPECT_EQ(device_->GetScreenImage(), nullptr);
    EXPECT_EQ(device_->canvas, 0u);
    device_->PaintWindow(window_, platform::Rect{0, 0, 320, 240});
    EXPECT_EQ(device_->PresentFrame(), 0);
  }
  DisplayScreenDevice::SetCanvasCreator(nullptr);
}

// --- real display modes ------------------------------------------------------------------------

// A display whose mode can be changed: it offers its modes, notes what it is
// told, and can refuse every change, as the SDL one does when the display
// will not take a mode.
class FakeDisplay : public platform::DisplayModeSwitch {
 public:
  // Returns its modes as given. Enter logs "enter <window> WxHxD" only when not refusing, so a
  // refused change leaves the log empty; Leave always logs.
  explicit FakeDisplay(std::vector<platform::DisplayMode> offered) : offered_(std::move(offered)) {}
  bool refuse = false;
  std::vector<std::string> log;

 protected:
  std::vector<platform::DisplayMode> OfferedModes(platform::WindowId) override { return offered_; }
  bool Enter(platform::WindowId window, const platform::DisplayMode& mode) override {
    if (refuse) return false;
    log.push_back("enter " + std::to_string(window) + " " + std::to_string(mode.width) + "x" +
                  std::to_string(mode.height) + "x" + std::to_string(mode.depth));
    return true;
  }
  void Leave(platform::WindowId window) override { log.push_back("leave " + std::to_string(window)); }

 private:
  std::vector<platform::DisplayMode> offered_;
};

// Full screen with a mode change for an 800 x 600 picture, through the
// DirectDraw route or the display-settings route.
void EnterChangedFullScreen(DisplayScreenDevice& device, platform::WindowId window, Picture& picture,
                            bool throughDirectDraw) {
  // throughDirectDraw chooses how EnumMonitors enumerates, and SelectMonitor with a change of
  // resolution requests depth 32.
  device.SetContentSize(800, 600);
  device.AttachScreenImage(&picture.image);
  device.SetDrawingMethod(2);
  MonitorList monitors = OneMonitor(1280, 800, 32);
  ASSERT_EQ(device.EnumMonitors(&monitors, 800, 600, throughDirectDraw), 0);
  ASSERT_EQ(device.SelectMonitor(true, 0, 0, 32, &monitors), 0);
  ASSERT_EQ(device.SetScreenMode(window, false, false, false), 0);
}

TEST_F(ScreenRig, FullScreenSwitchesTheDisplayAndLeavingGivesTheDesktopItsModeBack) {
  // Of the offered 800 x 600 modes the 32-bit one is entered. Going to a window logs a leave and
  // clears the mode in force; full screen enters again, and destroying the device leaves again,
  // giving the four log entries.
  for (const bool throughDirectDraw : {true, false}) {
    SCOPED_TRACE(throughDirectDraw ? "DirectDraw" : "display settings");
    FakeDisplay display({{1280, 800, 32, 60}, {800, 600, 16, 60}, {800, 600, 32, 60}, {640, 480, 32, 60}});
    platform::ScopedDisplayModeSwitch scope(display);
    const std::string enter = "enter " + std::to_string(window_) + " 800x600x32";
    const std::string leave = "leave " + std::to_string(window_);
    auto device = std::make_unique<DisplayScreenDevice>();
    Picture picture(800, 600);
    EnterChangedFullScreen(*device, window_, picture, throughDirectDraw);
    EXPECT_EQ(display.log, (std::vector<std::string>{enter}));
    ASSERT_TRUE(display.Holds(window_));
    EXPECT_FALSE(device->Scaled());
    // The picture fills the mode 1:1.
    ASSERT_EQ(device->PresentFrame(), 0);
    EXPECT_TRUE(ShowsPicture(0, 0, 800, 600));
    // The shown frame is as wide as the entered mode, so the picture fills it 1:1.
    EXPECT_EQ(Shown()->width, 800);
    // A window gives the desktop its mode back; full screen takes it again,
    // and the device's end gives it back once more.
    ASSERT_EQ(device->SetScreenMode(window_, true, false, false), 0);
    EXPECT_EQ(display.log, (std::vector<std::string>{enter, leave}));
    EXPECT_FALSE(display.ModeInForce().has_value());
    ASSERT_EQ(device->SetScreenMode(window_, false, false, false), 0);
    device.reset();
    EXPECT_EQ(display.log, (std::vector<std::string>{enter, leave, enter, leave}));
    EXPECT_FALSE(display.ModeInForce().has_value());
  }
}

TEST_F(ScreenRig, WithoutTheGamesSizeTheNearestLargerModeShowsThePictureCentred) {
  // With no 800 x 600 offered, 1024 x 768 is entered: the smallest offered mode at least 800 x
  // 600. The picture is centred at ((1024 - 800) / 2, (768 - 600) / 2) = (112, 84) and ends at
  // (912, 684).
  for (const bool throughDirectDraw : {true, false}) {
    SCOPED_TRACE(throughDirectDraw ? "DirectDraw" : "display settings");
    FakeDisplay display({{1280, 800, 32, 60}, {1152, 864, 32, 60}, {1024, 768, 32, 60}, {640, 480, 32, 60}});
    platform::ScopedDisplayModeSwitch scope(display);
    auto device = std::make_unique<DisplayScreenDevice>();
    Picture picture(800, 600);
    EnterChangedFullScreen(*device, window_, picture, throughDirectDraw);
    EXPECT_EQ(display.log, (std::vector<std::string>{"enter " + std::to_string(window_) + " 1024x768x32"}));
    ASSERT_EQ(device->PresentFrame(), 0);
    const HeadlessPresenter::Frame* frame = Shown();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, 1024);
    ASSERT_EQ(frame->height, 768);
    EXPECT_TRUE(ShowsPicture(112, 84, 800, 600));
    // Points just outside each edge of the picture (x 111 and 912, y 83 and 684) and the two
    // corners must be black.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{111, 300}, std::pair{912, 300}, std::pair{500, 83},
                               std::pair{500, 684}, std::pair{1023, 767}}) {
      EXPECT_EQ(frame->pixels[size_t(y) * 1024 + size_t(x)], 0u) << x << "," << y;
    }
    // The cursor is read in the mode's pixels: the picture's place there.
    EXPECT_TRUE(device->letterbox);
    // Both rectangles are in the entered mode's pixels, not the desktop's.
    EXPECT_EQ(device->displayRect, (Rect{112, 84, 912, 684}));
    EXPECT_EQ(device->monitorRect, (Rect{0, 0, 1024, 768}));
  }
}

TEST_F(ScreenRig, WhenTheDisplayRefusesTheDesktopsModeStaysWithThePictureScaled) {
  // Either the display refuses, or no offered mode is at least 800 x 600; 800 x 480 is too short.
  // In both cases nothing is entered and the desktop's 1280 x 800 stays, with the picture scaled
  // between the bands from 107 to 1173.
  struct Case {
    const char* what;
    std::vector<platform::DisplayMode> offered;
    bool refuse;
    bool throughDirectDraw;
  };
  const Case cases[] = {
      {"the display refuses the mode", {{800, 600, 32, 60}}, true, true},
      {"no mode as large as the picture", {{640, 480, 32, 60}, {800, 480, 32, 60}}, false, true},
      {"the display refuses the settings' change", {{800, 600, 32, 60}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDisplay display(c.offered);
    display.refuse = c.refuse;
    platform::ScopedDisplayModeSwitch scope(display);
    auto device = std::make_unique<DisplayScreenDevice>();
    Picture picture(800, 600);
    EnterChangedFullScreen(*device, window_, picture, c.throughDirectDraw);
    EXPECT_TRUE(display.log.empty());
    EXPECT_FALSE(display.ModeInForce().has_value());
    // The device is still in full screen (mode 1) even though the display mode never changed, and
    // it is not exclusive.
    EXPECT_EQ(device->mode, 1);
    EXPECT_FALSE(device->exclusive);
    // The desktop's 1280 x 800 with the 4:3 picture between side bands.
    EXPECT_TRUE(device->Scaled());
    EXPECT_EQ(device->PlacedRect(), (Rect{107, 0, 1173, 800}));
    ASSERT_EQ(device->PresentFrame(), 0);
    const HeadlessPresenter::Frame* frame = Shown();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 1280);
    EXPECT_EQ(frame->pixels[size_t(400) * 1280 + 50], 0u);
    EXPECT_EQ(frame->pixels[0 * 1280 + 107], Pattern(0, 0));
  }
}

// --- the headless presenter ------------------------------------------------------------------

TEST(HeadlessPresenterTest, ScalesWithBordersAndWritesPng) {
  // Fits a 4 x 3 frame into a 16 x 10 output for window 7. The scale is 10 / 3, making it 13 wide,
  // so the left band is (16 - 13) / 2 = 1 and the picture spans 1 to 14.
  SoftSurface frame;
  ASSERT_EQ(frame.Create(4, 3, platform::SurfaceFormat::X8R8G8B8), platform::kSurfaceOk);
  ASSERT_EQ(frame.ColorFill(nullptr, 0x00FF8040), platform::kSurfaceOk);
  HeadlessPresenter presenter;
  presenter.SetOutputSize(7, 16, 10);
  ASSERT_EQ(presenter.Present(7, frame, Rect{0, 0, 4, 3}, nullptr, {}), platform::kPresentOk);
  const HeadlessPresenter::Frame* shown = presenter.LastFrame(7);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(platform::FitRect(4, 3, 16, 10), (Rect{1, 0, 14, 10}));
  EXPECT_EQ(shown->pixels[0], 0u);                  // left border
  EXPECT_EQ(shown->pixels[15], 0u);                 // right border
  EXPECT_EQ(shown->pixels[5 * 16 + 7], 0xFF8040u);  // the picture
  // A source rectangle 5 wide is larger than the 4-wide frame and is refused.
  EXPECT_EQ(presenter.Present(7, frame, Rect{0, 0, 5, 3}, nullptr, {}), platform::kPresentInvalid);

  const std::string path = ::testing::TempDir() + "headless-frame.png";
  ASSERT_TRUE(presenter.WritePng(7, path));
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // More than the 8-byte PNG signature plus one raw RGB copy of the 16 x 10 output; bytes 1 to 3
  // of that signature spell "PNG".
  ASSERT_GT(bytes.size(), 8u + 16 * 10 * 3);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  std::remove(path.c_str());
}

// A snapshot shows the picture with whatever of the window's menu lies over
// it: a bar above the picture is outside it, a pop-up reaching below that
// bar or a bar over the picture shows in its rows.
TEST(HeadlessPresenterTest, SnapshotsShowTheMenuWhereItLiesOverThePicture) {
  // Pop-up coordinates count from the top of the bar, and the picture begins below a bar that is
  // not over it. A pop-up at rows 1 to 3 under a 2-row bar therefore covers picture rows 0 and 1
  // in columns 1 and 2.
  static constexpr uint32_t kPicture = 0x112233, kBar = 0xAAAAAA, kPopup = 0x445566;
  SoftSurface frame;
  ASSERT_EQ(frame.Create(4, 3, platform::SurfaceFormat::X8R8G8B8), platform::kSurfaceOk);
  ASSERT_EQ(frame.ColorFill(nullptr, kPicture), platform::kSurfaceOk);
  // Builds a 4-wide bar of the given height filled with kBar; overPicture decides whether its rows
  // lie on the picture or above it.
  auto bar = [](int32_t height, bool overPicture) {
    platform::WindowMenuPicture menu;
    menu.barWidth = 4;
    menu.barHeight = height;
    menu.bar.assign(size_t(4 * height), kBar);
    menu.overPicture = overPicture;
    return menu;
  };
  // Adds a pop-up at the rectangle's corner and size, filled with kPopup.
  auto withPopup = [](platform::WindowMenuPicture menu, Rect place) {
    menu.popupAt = {place.left, place.top};
    menu.popupWidth = place.Width();
    menu.popupHeight = place.Height();
    menu.popup.assign(size_t(place.Width() * place.Height()), kPopup);
    return menu;
  };
  struct Case {
    const char* what;
    platform::WindowMenuPicture menu;
    std::vector<uint32_t> shown;  // the 4 x 3 snapshot
  };
  const uint32_t P = kPicture, B = kBar, U = kPopup;
  const Case cases[] = {
      {"no menu", {}, {P, P, P, P, P, P, P, P, P, P, P, P}},
      {"a bar above", bar(2, false), {P, P, P, P, P, P, P, P, P, P, P, P}},
      {"a pop-up within the bar's rows", withPopup(bar(2, false), Rect{1, 0, 3, 2}), {P, P, P, P, P, P, P, P, P, P, P, P}},
      {"a pop-up reaching the picture", withPopup(bar(2, false), Rect{1, 1, 3, 4}), {P, U, U, P, P, U, U, P, P, P, P, P}},
      {"a bar over the picture", bar(1, true), {B, B, B, B, P, P, P, P, P, P, P, P}},
  };
  const std::string path = ::testing::TempDir() + "headless-menu.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessPresenter presenter;
    ASSERT_EQ(presenter.Present(7, frame, Rect{0, 0, 4, 3}, nullptr, {}), platform::kPresentOk);
    presenter.SetWindowMenu(7, c.menu);
    ASSERT_TRUE(presenter.WriteSnapshot(7, path));
    tools::PngPicture picture;
    std::string error;
    ASSERT_TRUE(tools::ReadPng(path, &picture, &error)) << error;
    ASSERT_EQ(picture.width, 4u);
    ASSERT_EQ(picture.height, 3u);
    for (size_t i = 0; i < c.shown.size(); ++i) {
      const uint8_t* bgra = &picture.pixels[i * 4];
      // The PNG is read back as BGRA, so bytes 2, 1 and 0 make up the 0xRRGGBB value to compare.
      EXPECT_EQ(uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0], c.shown[i]) << "pixel " << i;
    }
  }
  std::remove(path.c_str());
}

// A window's drawn menu bar: the point lies on it where the bar is drawn,
// above the picture (negative rows) or over its top rows, and nowhere
// without a bar.
TEST(HeadlessPresenterTest, TellsWhetherAPointLiesOnTheDrawnMenuBar) {
  // A bar drawn above the picture occupies negative client rows (-4 to -1 for a height of 4) and x
  // from 0 to 19. A bar over the picture occupies rows 0 to 3. An empty menu picture has no bar,
  // so no point is on it.
  HeadlessPresenter presenter;
  platform::WindowMenuPicture above;
  above.barWidth = 20;
  above.barHeight = 4;
  above.bar.assign(80, 0x123456);
  platform::WindowMenuPicture over = above;
  over.overPicture = true;
  struct Case {
    const char* name;
    const platform::WindowMenuPicture* menu;
    platform::Point client;
    bool onBar;
  };
  const Case cases[] = {
      {"above: top row", &above, platform::Point{0, -4}, true},     {"above: last row", &above, platform::Point{19, -1}, true},
      {"above: the picture", &above, platform::Point{5, 0}, false}, {"above: right of it", &above, platform::Point{20, -2}, false},
      {"over: top row", &over, platform::Point{0, 0}, true},        {"over: below it", &over, platform::Point{3, 4}, false},
      {"none", nullptr, platform::Point{0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty WindowMenuPicture takes the place of "no menu" in the case with a null menu.
    presenter.SetWindowMenu(7, c.menu != nullptr ? *c.menu : platform::WindowMenuPicture{});
    EXPECT_EQ(presenter.MenuBarContains(7, c.client), c.onBar);
  }
}

// In the worker-thread mode one thread presents the game's frames while
// another changes the window's menu and asks where its bar lies: each
// keeps the presenter whole for the other.
TEST(HeadlessPresenterTest, FramesAndMenuChangesFromTwoThreadsEachArriveWhole) {
  // One thread alternates between setting the menu and clearing it for 300 rounds while the main
  // thread presents 300 frames. Every present must still be counted and show the fill, and round
  // 299, being odd, leaves no menu.
  SoftSurface frame;
  ASSERT_EQ(frame.Create(4, 3, platform::SurfaceFormat::X8R8G8B8), platform::kSurfaceOk);
  ASSERT_EQ(frame.ColorFill(nullptr, 0x00FF8040), platform::kSurfaceOk);
  HeadlessPresenter presenter;
  platform::WindowMenuPicture menu;
  menu.barWidth = 4;
  menu.barHeight = 1;
  menu.bar.assign(4, 0x123456);
  constexpr int kRounds = 300;
  std::thread changer([&] {
    for (int round = 0; round < kRounds; ++round) {
      presenter.SetWindowMenu(7, round % 2 == 0 ? menu : platform::WindowMenuPicture{});
      presenter.MenuBarContains(7, platform::Point{0, -1});
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    EXPECT_EQ(presenter.Present(7, frame, Rect{0, 0, 4, 3}, nullptr, {}), platform::kPresentOk);
  }
  changer.join();
  const HeadlessPresenter::Frame* shown = presenter.LastFrame(7);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->count, uint32_t(kRounds));
  EXPECT_EQ(shown->pixels[0], 0xFF8040u);
  EXPECT_EQ(presenter.WindowMenu(7), nullptr);  // the last round took it away
}

}  // namespace
}  // namespace orrivel
