// The SDL back end on SDL's display-less video driver, so it runs anywhere;
// and on a virtual X display of its own, where the window manager's state is
// written by the test as a manager would.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <filesystem>

#include "base/XvfbTestSupport.h"
#include "platform/Backend.h"
#include "platform/DriveProbe.h"
#include "platform/PathResolver.h"
#include "platform/SharedLibrary.h"
#include "platform/SoftSurface.h"
#include "platform/StopSignals.h"
#include "platform/Messages.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/X11Library.h"

// Last: its macros (None, Status, Bool) would rewrite the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orrivel::platform {
namespace {

// An interrupt or termination signal must end the message loop in order,
// not be swallowed (the program would then never stop) and not kill it
// before the settings are saved. The handlers are the program's own, as
// its start installs them; the window back end turns their note into the
// quit.
TEST(SdlBackendTest, TerminationSignalEndsTheMessageLoop) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string why;
  std::unique_ptr<Backend> backend = CreateBackend(false, &why);
  if (backend->IsHeadless()) GTEST_SKIP() << why;
  ScopedBackend use(*backend);
  InstallStopSignalHandlers();
  ASSERT_EQ(std::raise(SIGTERM), 0);
  bool quit = false;
  Message message;
  for (int pass = 0; pass < 50 && !quit; ++pass) {
    while (!quit && backend->PeekMessage(message, true)) quit = message.message == WM_QUIT;
    if (!quit) backend->WaitMessage(10);
  }
  EXPECT_TRUE(quit);
  EXPECT_FALSE(StopRequestPending());
  // The next signal would end the process at once: start afresh, and give
  // SIGTERM back its default.
  InstallStopSignalHandlers();
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
}

// The start-up check asks the back end what drive the game folder is on:
// a disc when the folder's file system is an optical one.
TEST(SdlBackendTest, AFolderOnAnOpticalFileSystemIsOnADisc) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string why;
  std::unique_ptr<Backend> backend = CreateBackend(false, &why);
  if (backend->IsHeadless()) GTEST_SKIP() << why;
  const std::string disc = std::filesystem::temp_directory_path().string();
  DriveProbe probe;
  probe.readFileSystemType = [&disc](const std::string& path, uint64_t* type) {
    *type = path.rfind(disc, 0) == 0 ? kUdfFileSystem : 0xEF53;
    return true;
  };
  ScopedDriveProbe scope(probe);
  EXPECT_EQ(backend->GetDriveKind(*ToInternalPath(disc) + "\\"), DriveKind::CdRom);
  EXPECT_EQ(backend->GetDriveKind(*ToInternalPath("/") + "\\"), DriveKind::Fixed);
  EXPECT_EQ(backend->GetDriveKind("Z:\\no-such-folder-here\\"), DriveKind::Unknown);
}

// Counts the maximise commands the window hears.
class MaximizeCounter : public WindowClient {
 public:
  explicit MaximizeCounter(Backend& backend) : backend_(backend) {}
  intptr_t WindowProcedure(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0u) == SC_MAXIMIZE) {
      ++maximizes;
      return 0;
    }
    return backend_.DefWindowProc(window, message, wParam, lParam);
  }
  int maximizes = 0;

 private:
  Backend& backend_;
};

// What a window manager writes on a window, through SDL's own connection:
// its requests reach the server before anything SDL asks afterwards.
class ManagerState {
 public:
  bool Reach(const sdl::X11Window& x11) {
    x11_ = x11;
    return sdl::FindX11Function("XInternAtom", internAtom_) &&
           sdl::FindX11Function("XChangeProperty", changeProperty_) && sdl::FindX11Function("XSync", sync_) &&
           sdl::FindX11Function("XGetWindowAttributes", attributes_);
  }
  bool Mapped() {
    XWindowAttributes read{};
    return attributes_(x11_.display, x11_.window, &read) && read.map_state == IsViewable;
  }
  // Rewrites the window's state, maximised or not; the change is on the
  // connection's queue when this returns.
  void Write(bool maximized) {
    const Atom state = internAtom_(x11_.display, "_NET_WM_STATE", False);
    const Atom atoms[2] = {internAtom_(x11_.display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                           internAtom_(x11_.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
    // Format 32 goes as longs, whatever the machine's word.
    const long words[2] = {long(atoms[0]), long(atoms[1])};
    changeProperty_(x11_.display, x11_.window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(words), maximized ? 2 : 0);
    sync_(x11_.display, False);
  }

 private:
  sdl::X11Window x11_;
  decltype(&::XInternAtom) internAtom_ = nullptr;
  decltype(&::XChangeProperty) changeProperty_ = nullptr;
  decltype(&::XSync) sync_ = nullptr;
  decltype(&::XGetWindowAttributes) attributes_ = nullptr;
};

// SDL reads what the X server sent and queues its events, which the back
// end has not heard yet.
void LetSdlReadTheServer() {
  void* library = OpenSystemLibrary(sdl::kLibraryName, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << "SDL is not loaded";
  auto pump = reinterpret_cast<void (*)()>(::dlsym(library, "SDL_PumpEvents"));
  ASSERT_NE(pump, nullptr);
  pump();
  ::dlclose(library);
}

// Handles every message and event waiting now.
void HandleWaiting(Backend& backend) {
  Message message;
  while (backend.PeekMessage(message, true)) {
    backend.TranslateMessage(message);
    backend.DispatchMessage(message);
  }
}

void HearOneMaximiseFromEachManagersMaximise() {
  std::string error;
  auto backend = SdlBackend::Create(&error);
  if (!backend) GTEST_SKIP() << test::kNoDisplayMark << " " << error;
  ScopedBackend scoped(*backend);
  ASSERT_TRUE(backend->RegisterClass(WindowClass{"Game"}));
  MaximizeCounter counter(*backend);
  WindowCreateParams params;
  params.className = "Game";
  params.text = "maximised";
  params.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  params.width = 64;
  params.height = 48;
  params.client = &counter;
  const WindowId window = backend->CreateWindow(params);
  ASSERT_NE(window, kNoWindow);
  backend->ShowWindow(window, SW_SHOW);
  sdl::X11Window x11;
  ASSERT_TRUE(sdl::X11WindowOf(static_cast<SDL_Window*>(backend->NativeWindow(window)), x11));
  // No manager runs on the display: nothing but the test changes the
  // window's state, and a restore the program asks for is never taken.
  ManagerState manager;
  ASSERT_TRUE(manager.Reach(x11)) << "SDL loaded no X library";
  auto none = [] {};
  ASSERT_TRUE(test::FramesUntil(*backend, none, [&] { return manager.Mapped(); }));

  manager.Write(true);
  ASSERT_TRUE(test::FramesUntil(*backend, none, [&] { return counter.maximizes > 0; }));
  HandleWaiting(*backend);
  EXPECT_EQ(counter.maximizes, 1);
  {
    SCOPED_TRACE("the state changes again before the manager takes the restore");
    manager.Write(true);
    HandleWaiting(*backend);
    EXPECT_EQ(counter.maximizes, 1);
  }
  {
    SCOPED_TRACE("SDL read the state still maximised, and the restore came before the program heard it");
    manager.Write(true);
    LetSdlReadTheServer();
    manager.Write(false);
    HandleWaiting(*backend);
    EXPECT_EQ(counter.maximizes, 1);
  }
  {
    SCOPED_TRACE("a maximise after the restore is a new one");
    manager.Write(true);
    ASSERT_TRUE(test::FramesUntil(*backend, none, [&] { return counter.maximizes > 1; }));
    HandleWaiting(*backend);
    EXPECT_EQ(counter.maximizes, 2);
  }
  backend->DestroyWindow(window);
}

// A window manager's maximise is taken back at once and heard as one
// maximise command, which the game turns into full screen; SDL reports the
// maximise again at each change of the manager's state until the manager
// has taken the restore, and a second command would turn the screen mode
// back.
TEST(SdlBackendTest, EachMaximiseOfTheManagersIsHeardOnce) {
  if (test::IsXvfbChild()) {
    HearOneMaximiseFromEachManagersMaximise();
    return;
  }
  test::RerunUnderXvfb("SdlBackendTest.EachMaximiseOfTheManagersIsHeardOnce");
}

// A window's first renderer is made with the window, while the game's
// start holds nothing a session manager's save waits for: a screen mode
// that forgets the window's picture keeps it, and the first frame takes
// it instead of making a second GL context (the longest single call of a
// start).
void PresentWithTheRendererMadeWithTheWindow() {
  std::string error;
  auto backend = SdlBackend::Create(&error);
  if (!backend) GTEST_SKIP() << test::kNoDisplayMark << " " << error;
  ScopedBackend scoped(*backend);
  ASSERT_TRUE(backend->RegisterClass(WindowClass{"Game"}));
  WindowCreateParams params;
  params.className = "Game";
  params.text = "one renderer";
  params.style = WS_CAPTION | WS_SYSMENU;
  params.width = 64;
  params.height = 48;
  const WindowId window = backend->CreateWindow(params);
  ASSERT_NE(window, kNoWindow);
  auto& presenter = static_cast<SdlPresenter&>(backend->ScreenPresenter());
  EXPECT_EQ(presenter.RenderersMade(), 1u);
  presenter.Forget(window);
  backend->ShowWindow(window, SW_SHOW);
  SoftSurface frame;
  ASSERT_EQ(frame.Create(64, 48, SurfaceFormat::X8R8G8B8), 0);
  const Rect area{0, 0, 64, 48};
  EXPECT_EQ(presenter.Present(window, frame, area, nullptr, PresentOptions{}), 0);
  EXPECT_TRUE(presenter.HasShownFrame(window));
  EXPECT_EQ(presenter.RenderersMade(), 1u);
  backend->DestroyWindow(window);
}

TEST(SdlBackendTest, AWindowsFirstFrameTakesTheRendererMadeWithTheWindow) {
  if (test::IsXvfbChild()) {
    PresentWithTheRendererMadeWithTheWindow();
    return;
  }
  test::RerunUnderXvfb("SdlBackendTest.AWindowsFirstFrameTakesTheRendererMadeWithTheWindow");
}

}  // namespace
}  // namespace orrivel::platform
