// X errors on a real X display: one about a window the program destroyed
// (a request still on its way when the window went) is written out and the
// program goes on; any other error still reaches the handler that was in
// place before, as SDL's and the X library's would have it. The test runs
// itself again under a virtual X server; it is skipped where Xvfb is not
// installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/XvfbTestSupport.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/X11ErrorGuard.h"
#include "platform/sdl/X11Library.h"

// Last: its macros (None, Status, Bool) would rewrite the names above.
#include <X11/Xlib.h>

namespace orrivel::platform {
namespace {

struct Reported {
  unsigned char code;
  unsigned long resource;
};
std::vector<Reported> reported;

// Stands for the handler in place before the program's (SDL's, the X
// library's): notes what reaches it.
int NoteReported(Display*, XErrorEvent* error) {
  reported.push_back(Reported{error->error_code, error->resourceid});
  return 0;
}

struct XFunctions {
  decltype(&::XSetErrorHandler) setHandler = nullptr;
  decltype(&::XMapWindow) map = nullptr;
  decltype(&::XFreePixmap) freePixmap = nullptr;
  decltype(&::XSync) sync = nullptr;
  decltype(&::XOpenDisplay) open = nullptr;
  decltype(&::XCloseDisplay) close = nullptr;
  decltype(&::XCreateSimpleWindow) create = nullptr;
  decltype(&::XDestroyWindow) destroy = nullptr;
};

bool FindXFunctions(XFunctions& x) {
  return sdl::FindX11Function("XSetErrorHandler", x.setHandler) && sdl::FindX11Function("XMapWindow", x.map) &&
         sdl::FindX11Function("XFreePixmap", x.freePixmap) && sdl::FindX11Function("XSync", x.sync) &&
         sdl::FindX11Function("XOpenDisplay", x.open) && sdl::FindX11Function("XCloseDisplay", x.close) &&
         sdl::FindX11Function("XCreateSimpleWindow", x.create) && sdl::FindX11Function("XDestroyWindow", x.destroy);
}

// A small window of the back end's, of the test's class.
WindowId MadeWindow(SdlBackend& backend, const char* text) {
  platform::WindowCreateParams params;
  params.className = "Gone";
  params.text = text;
  params.style = platform::WS_CAPTION;
  params.width = 32;
  params.height = 32;
  params.client = nullptr;
  return backend.CreateWindow(params);
}

// A window of the back end's, destroyed as the game destroys one; its X id
// and connection.
sdl::X11Window MadeAndDestroyed(SdlBackend& backend) {
  const WindowId window = MadeWindow(backend, "gone");
  sdl::X11Window x11;
  EXPECT_NE(window, kNoWindow);
  if (window == kNoWindow) return x11;
  EXPECT_TRUE(sdl::X11WindowOf(static_cast<SDL_Window*>(backend.NativeWindow(window)), x11));
  backend.DestroyWindow(window);
  return x11;
}

void RunUnderTheDisplay() {
  std::string error;
  auto backend = SdlBackend::Create(&error);
  if (!backend) GTEST_SKIP() << test::kNoDisplayMark << " " << error;
  ScopedBackend scoped(*backend);
  ASSERT_TRUE(backend->RegisterClass(WindowClass{"Gone"}));
  XFunctions x;
  ASSERT_TRUE(FindXFunctions(x)) << "SDL loaded no X library";
  const XErrorHandler before = x.setHandler(&NoteReported);
  ASSERT_TRUE(sdl::GuardX11Errors());
  ASSERT_TRUE(sdl::GuardX11Errors()) << "a second guard keeps the handler behind it";

  {
    SCOPED_TRACE("a request about a window the program destroyed");
    const sdl::X11Window gone = MadeAndDestroyed(*backend);
    ASSERT_NE(gone.display, nullptr);
    EXPECT_TRUE(sdl::X11WindowNotedGone(gone.window));
    testing::internal::CaptureStderr();
    x.map(gone.display, gone.window);
    x.sync(gone.display, False);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(reported.empty()) << "passed on, which would end the program";
    EXPECT_NE(written.find("passed over"), std::string::npos) << written;
  }
  {
    SCOPED_TRACE("a request about a window the program never had");
    const sdl::X11Window gone = MadeAndDestroyed(*backend);
    ASSERT_NE(gone.display, nullptr);
    // An id of the connection's range no window had.
    const unsigned long never = gone.window + 0x1000;
    ASSERT_FALSE(sdl::X11WindowNotedGone(never));
    x.map(gone.display, never);
    x.sync(gone.display, False);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].code, BadWindow);
    EXPECT_EQ(reported[0].resource, never);
  }
  {
    SCOPED_TRACE("an error about something else than a window");
    reported.clear();
    const sdl::X11Window gone = MadeAndDestroyed(*backend);
    ASSERT_NE(gone.display, nullptr);
    // The id of a window gone, freed as a picture: not an error about a
    // window, whatever id it names.
    x.freePixmap(gone.display, gone.window);
    x.sync(gone.display, False);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].code, BadPixmap);
  }
  {
    SCOPED_TRACE("a window of the program another program destroyed");
    reported.clear();
    const WindowId window = MadeWindow(*backend, "held");
    ASSERT_NE(window, kNoWindow);
    SDL_Window* native = static_cast<SDL_Window*>(backend->NativeWindow(window));
    sdl::X11Window held;
    ASSERT_TRUE(sdl::X11WindowOf(native, held));
    Display* other = x.open(nullptr);
    ASSERT_NE(other, nullptr);
    x.destroy(other, held.window);
    x.close(other);
    EXPECT_FALSE(sdl::X11WindowLost(native));
    testing::internal::CaptureStderr();
    x.map(held.display, held.window);
    x.sync(held.display, False);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(reported.empty()) << "passed on, which would end the program";
    EXPECT_NE(written.find("another program destroyed the window"), std::string::npos) << written;
    EXPECT_TRUE(sdl::X11WindowLost(native)) << "its owner would never hear of the loss";
    backend->DestroyWindow(window);
  }
  {
    SCOPED_TRACE("another program's window, gone");
    reported.clear();
    const sdl::X11Window ours = MadeAndDestroyed(*backend);
    Display* other = x.open(nullptr);
    ASSERT_NE(other, nullptr);
    const Window theirs = x.create(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    x.destroy(other, theirs);
    x.close(other);
    x.map(ours.display, theirs);
    x.sync(ours.display, False);
    EXPECT_TRUE(reported.empty()) << "passed on, which would end the program";
  }
  x.setHandler(before);
  reported.clear();
}

TEST(X11ErrorGuardTest, AnErrorAboutADestroyedWindowIsPassedOverAndAnyOtherStillReported) {
  if (test::IsXvfbChild()) {
    RunUnderTheDisplay();
    return;
  }
  test::RerunUnderXvfb("X11ErrorGuardTest.AnErrorAboutADestroyedWindowIsPassedOverAndAnyOtherStillReported");
}

}  // namespace
}  // namespace orrivel::platform
