// Keys typed on a real X display reach the action map through the SDL back
// end, in both the message and the polled flavour. The test runs itself
// again under a virtual X server; it is skipped where Xvfb or xdotool
// is not installed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "XvfbTestSupport.h"
#include "base/ActionMap.h"
#include "base/DefaultActionBindings.h"
#include "base/InputManager.h"
#include "platform/InputSource.h"
#include "platform/sdl/SdlBackend.h"

namespace orrivel {
namespace {

// The window's title, which is also handed to RunXdotool so that xdotool finds this window and
// sends its keys to it.
constexpr const char* kTitle = "OrrivelXvfbInput";

bool RunXdotool(const std::string& arguments) { return test::RunXdotool(kTitle, arguments); }

// Forwards the window's key messages to the input manager in use.
class KeyForwarder : public platform::WindowClient {
 public:
  // Both plain and system key messages are passed to the input manager, and every message,
  // forwarded or not, still goes on to DefWindowProc.
  intptr_t WindowProcedure(platform::WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    if (input && (message == platform::WM_KEYDOWN || message == platform::WM_SYSKEYDOWN)) input->OnKeyDown(wParam, lParam);
    if (input && (message == platform::WM_KEYUP || message == platform::WM_SYSKEYUP)) input->OnKeyUp(wParam, lParam);
    return platform::CurrentBackend().DefWindowProc(window, message, wParam, lParam);
  }
  // Null while no manager should receive messages; the message block sets it and clears it again
  // before its manager is destroyed.
  InputManager* input = nullptr;
};

// Calls input.Update() once per frame while test::FramesUntil waits for the condition.
bool FramesUntil(platform::Backend& backend, InputManager& input, const std::function<bool()>& condition) {
  return test::FramesUntil(backend, [&] { input.Update(); }, condition);
}

void RunUnderTheDisplay() {
  std::string error;
  auto backend = platform::SdlBackend::Create(&error);
  // The skip message starts with test::kNoDisplayMark, followed by the error from backend
  // creation.
  if (!backend) GTEST_SKIP() << test::kNoDisplayMark << " " << error;
  // KeyForwarder and CurrentInputSource reach the backend through the current-backend calls, so
  // this backend is installed for the whole scope.
  platform::ScopedBackend scoped(*backend);
  KeyForwarder client;
  ASSERT_TRUE(backend->RegisterClass(platform::WindowClass{"XvfbInput"}));
  platform::WindowCreateParams params;
  params.className = "XvfbInput";
  params.text = kTitle;
  params.style = platform::WS_CAPTION;
  params.width = 160;
  params.height = 120;
  params.client = &client;
  platform::WindowId window = backend->CreateWindow(params);
  ASSERT_NE(window, platform::kNoWindow);
  backend->ShowWindow(window, platform::SW_SHOW);

  {
    SCOPED_TRACE("window messages");
    InputManager input;
    client.input = &input;
    // The message block passes 2 and forwards key messages through client; the polled block passes
    // 1 and leaves client.input null.
    ASSERT_EQ(input.CreateDevices(2), 0);
    input.Activate();
    ActionMap* map = nullptr;
    ASSERT_EQ(input.CreateActionMap(20, &map), 0);
    InstallDefaultBindings(*map);
    ASSERT_TRUE(RunXdotool("key Return"));
    // Pressed for exactly one frame, and released by then.
    ASSERT_TRUE(FramesUntil(*backend, input, [&] { return map->IsPressed(4); }));
    EXPECT_TRUE(FramesUntil(*backend, input, [&] { return !map->IsPressed(4) && !map->IsDown(4); }));
    ASSERT_TRUE(RunXdotool("keydown Left"));
    // While Left is held, FindHeldAction(0, 0) reports action 2; once the key is released it
    // returns -1.
    EXPECT_TRUE(FramesUntil(*backend, input, [&] { return map->FindHeldAction(0, 0) == 2; }));
    ASSERT_TRUE(RunXdotool("keyup Left"));
    EXPECT_TRUE(FramesUntil(*backend, input, [&] { return map->FindHeldAction(0, 0) == -1; }));
    // Cleared because input is destroyed at the end of this block, and later key messages would
    // otherwise reach a destroyed manager.
    client.input = nullptr;
  }
  {
    SCOPED_TRACE("polled keyboard state");
    InputManager input;
    ASSERT_EQ(input.CreateDevices(1), 0);
    input.Activate();
    ActionMap* map = nullptr;
    ASSERT_EQ(input.CreateActionMap(20, &map), 0);
    InstallDefaultBindings(*map);
    ASSERT_TRUE(RunXdotool("keydown Escape"));
    EXPECT_TRUE(FramesUntil(*backend, input, [&] { return map->IsDown(5); }));
    // A single xdotool call both releases Escape and presses KP_Enter; KP_Enter drives action 4,
    // the same action Return drove above.
    ASSERT_TRUE(RunXdotool("keyup Escape keydown KP_Enter"));
    EXPECT_TRUE(FramesUntil(*backend, input, [&] { return !map->IsDown(5) && map->IsDown(4); }));
    ASSERT_TRUE(RunXdotool("keyup KP_Enter"));
    EXPECT_TRUE(FramesUntil(*backend, input, [&] { return !map->IsDown(4); }));
  }
  {
    SCOPED_TRACE("the program's cursors");
    platform::InputSource& source = platform::CurrentInputSource();
    // Cursor ids 120 to 123 each give a nonzero handle and the same handle on a second request,
    // while id 124 gives 0.
    for (uint32_t id = 120; id <= 123; ++id) {
      const uint32_t handle = source.ResourceCursor(id);
      EXPECT_NE(handle, 0u) << id;
      EXPECT_EQ(source.ResourceCursor(id), handle) << "made once";
      source.SetCursor(handle);
    }
    EXPECT_EQ(source.ResourceCursor(124), 0u);
    // Ends with system cursor 0 selected, so none of the program's cursors stays active.
    source.SetCursor(source.SystemCursor(0));
  }
  backend->DestroyWindow(window);
}

TEST(SdlInputXvfbTest, TypedKeysReachTheActionMap) {
  // In the Xvfb child process the body runs directly; otherwise the test runs again by its full
  // name under Xvfb.
  if (test::IsXvfbChild()) {
    RunUnderTheDisplay();
    return;
  }
  test::RerunUnderXvfb("SdlInputXvfbTest.TypedKeysReachTheActionMap");
}

}  // namespace
}  // namespace orrivel
