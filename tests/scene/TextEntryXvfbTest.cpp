// Text typed on a real X display reaches a focused text entry as CP932
// through the SDL back end, the window's messages and the text-input hook,
// Backspace included. The test runs itself again under a virtual X server;
// it is skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TextEntryTestSupport.h"
#include "base/XvfbTestSupport.h"
#include "platform/sdl/SdlBackend.h"

namespace orrivel {
namespace {

// Given both as the window's title and to each xdotool run, so the two must stay the same.
constexpr const char* kTitle = "OrrivelXvfbTextEntry";

class TextEntryXvfbTest : public test::SceneTest, protected test::HeadlessControlInput {
 protected:
  void RunUnderTheDisplay();
  // Runs frames on the given back end with one host update each, so EntryHost pulls typed text
  // from the hook into the focused entry, until the condition holds.
  bool FramesUntil(platform::Backend& backend, const std::function<bool()>& condition) {
    return test::FramesUntil(backend, [&] { host.Update(clock.TickMs()); }, condition);
  }

  // Hands every message to the back end's default handling; the hook put in front of it does the
  // text work.
  struct Procedure : platform::WindowClient {
    intptr_t WindowProcedure(platform::WindowId w, uint32_t m, uintptr_t wp, intptr_t lp) override {
      return platform::CurrentBackend().DefWindowProc(w, m, wp, lp);
    }
  } procedure;
  test::EntryHost host;
};

void TextEntryXvfbTest::RunUnderTheDisplay() {
  std::string error;
  auto backend = platform::SdlBackend::Create(&error);
  if (!backend) GTEST_SKIP() << test::kNoDisplayMark << " " << error;
  // Makes this back end current, as Procedure's CurrentBackend() call needs.
  platform::ScopedBackend scoped(*backend);
  ASSERT_TRUE(backend->RegisterClass(platform::WindowClass{"XvfbTextEntry"}));
  platform::WindowCreateParams params;
  params.className = "XvfbTextEntry";
  params.text = kTitle;
  params.style = platform::WS_CAPTION;
  params.width = 200;
  params.height = 80;
  params.client = &procedure;
  platform::WindowId window = backend->CreateWindow(params);
  ASSERT_NE(window, platform::kNoWindow);
  backend->ShowWindow(window, platform::SW_SHOW);

  TextInputHook hook(window);
  // Puts the hook in front of the window's procedure so typed characters collect there as CP932.
  ASSERT_EQ(hook.AttachTextInputHook(window), 0);
  host.hook = &hook;
  SpriteList list;
  test::BlockFont font;
  {
    TextEntryControl entry;
    ASSERT_EQ(entry.Create(&list, 1, 10, 10, &font, 150, 2, true, nullptr, 0), 0);
    entry.SetImeContext(&hook.Ime());
    ASSERT_EQ(host.AddControl(&entry, -1), 0u);
    ASSERT_EQ(host.SetFocus(&entry), 0u);

    // Plain ASCII, so the CP932 bytes the entry holds equal the typed text.
    ASSERT_TRUE(test::RunXdotool(kTitle, "type --delay 20 'Hi there'"));
    EXPECT_TRUE(FramesUntil(*backend, [&] { return std::string(entry.Text()) == "Hi there"; })) << entry.Text();
    // Two Backspaces take "re" off "Hi there", leaving "Hi the".
    ASSERT_TRUE(test::RunXdotool(kTitle, "key BackSpace key BackSpace"));
    EXPECT_TRUE(FramesUntil(*backend, [&] { return std::string(entry.Text()) == "Hi the"; })) << entry.Text();
    // Return is expected to end the entry and clear the host's focus.
    ASSERT_TRUE(test::RunXdotool(kTitle, "key Return"));
    EXPECT_TRUE(FramesUntil(*backend, [&] { return host.GetFocused() == nullptr; }));
    host.RemoveControl(&entry);
  }
  hook.AttachTextInputHook(platform::kNoWindow);
  backend->DestroyWindow(window);
}

TEST_F(TextEntryXvfbTest, TypedTextReachesTheEntryAsCp932) {
  // The parent run only starts Xvfb and reruns this test by name; the child, with a display, does
  // the work.
  if (test::IsXvfbChild()) {
    RunUnderTheDisplay();
    return;
  }
  test::RerunUnderXvfb("TextEntryXvfbTest.TypedTextReachesTheEntryAsCp932");
}

}  // namespace
}  // namespace orrivel
