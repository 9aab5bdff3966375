// The headless machine's queue, cross-thread sends, painting, message boxes
// and the single-instance lock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <tuple>

#include "platform/ImeService.h"
#include "platform/InstanceLock.h"
#include "platform/ThreadId.h"
#include "platform/headless/HeadlessBackend.h"

namespace orrivel::platform {
namespace {

class EchoClient : public WindowClient {
 public:
  intptr_t WindowProcedure(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    seen.push_back(message);
    if (message == WM_USER) return intptr_t(wParam) * 2;
    return backend->DefWindowProc(window, message, wParam, lParam);
  }
  HeadlessBackend* backend = nullptr;
  std::vector<uint32_t> seen;
};

class WindowSystemTest : public ::testing::Test {
 protected:
  WindowId Make(EchoClient& client) {
    client.backend = &backend;
    backend.RegisterClass(WindowClass{"T"});
    WindowCreateParams params;
    params.className = "T";
    params.width = 100;
    params.height = 50;
    params.client = &client;
    return backend.CreateWindow(params);
  }
  HeadlessBackend backend;
};

TEST_F(WindowSystemTest, PostedMessagesKeepTheirOrderAndQuitEndsGetMessage) {
  EchoClient client;
  WindowId window = Make(client);
  backend.PostMessage(window, WM_USER + 1, 0, 0);
  backend.PostQuitMessage(7);
  backend.PostMessage(window, WM_USER + 2, 0, 0);
  Message m;
  EXPECT_EQ(backend.GetMessage(m), 1);
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_EQ(backend.GetMessage(m), 0);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(backend.GetMessage(m), 1);
  EXPECT_EQ(m.message, WM_USER + 2u);
  EXPECT_FALSE(backend.WaitMessage(1));
  EXPECT_FALSE(backend.PostMessage(0x7777, WM_USER, 0, 0));  // no such window
}

TEST_F(WindowSystemTest, TheEditingKeysAreTranslatedIntoCharacters) {
  EchoClient client;
  WindowId window = Make(client);
  for (uint32_t key : {VK_BACK, VK_TAB, VK_RETURN, VK_ESCAPE}) {
    EXPECT_TRUE(backend.TranslateMessage(Message{window, WM_KEYDOWN, key, 1}));
    Message m;
    ASSERT_TRUE(backend.PeekMessage(m, true));
    EXPECT_EQ(m.message, WM_CHAR);
    EXPECT_EQ(m.wParam, key);
  }
  // Printable keys get their characters from the text input; key-ups none.
  EXPECT_FALSE(backend.TranslateMessage(Message{window, WM_KEYDOWN, 'A', 1}));
  EXPECT_FALSE(backend.TranslateMessage(Message{window, WM_KEYUP, VK_RETURN, 1}));
  EXPECT_FALSE(backend.TranslateMessage(Message{window, WM_KEYDOWN, VK_LEFT, 1}));
  EXPECT_EQ(backend.QueuedCount(), 0u);
}

// Alt and a letter or digit pressed as one chord make a system character,
// which a window with a menu takes to its menu (SC_KEYMENU with the
// character); other keys, keys without Alt and a window without a menu
// make nothing of it.
TEST_F(WindowSystemTest, AltAndALetterAsOneChordWorkTheWindowsMenu) {
  backend.RegisterMenuResource(9, Menu({MenuItem{100, "&Edit", false, true, {}}}));
  backend.RegisterClass(WindowClass{"M", 0, 9});
  EchoClient withMenu, without;
  withMenu.backend = &backend;
  WindowCreateParams params;
  params.className = "M";
  params.client = &withMenu;
  const WindowId window = backend.CreateWindow(params);
  const WindowId plain = Make(without);
  struct Case {
    uint32_t key;
    bool alt, shift;
    int32_t character;  // -1: none
  };
  for (const Case& c : {Case{'E', true, false, 'e'}, Case{'E', true, true, 'E'}, Case{'7', true, false, '7'},
                        Case{VK_F4, true, false, -1}, Case{'E', false, false, -1}}) {
    SCOPED_TRACE(c.key);
    backend.SetModifierState(c.shift, false, c.alt);
    const intptr_t lParam = c.alt ? intptr_t(KF_ALTDOWN_BIT | 1) : 1;
    EXPECT_EQ(backend.TranslateMessage(Message{window, WM_SYSKEYDOWN, c.key, lParam}), c.character >= 0);
    Message m;
    ASSERT_EQ(backend.PeekMessage(m, true), c.character >= 0);
    if (c.character < 0) continue;
    EXPECT_EQ(m.message, WM_SYSCHAR);
    EXPECT_EQ(m.wParam, uintptr_t(c.character));
  }
  backend.SetModifierState(false, false, false);
  EXPECT_EQ(backend.DefWindowProc(window, WM_SYSCHAR, 'e', 0), 0);
  ASSERT_FALSE(withMenu.seen.empty());
  EXPECT_EQ(withMenu.seen.back(), WM_SYSCOMMAND);
  without.seen.clear();
  backend.DefWindowProc(plain, WM_SYSCHAR, 'e', 0);
  EXPECT_TRUE(without.seen.empty());
}

// Windows given one menu show one state: an item greyed through one window
// is grey in the other. A menu outlives the windows that showed it, with
// its states, until it is destroyed.
TEST_F(WindowSystemTest, WindowsGivenOneMenuShareItsStates) {
  backend.RegisterMenuResource(9, Menu({MenuItem{100, "Quit", false, true, {}}}));
  EXPECT_EQ(backend.LoadMenu(8), kNoMenu);
  backend.RegisterClass(WindowClass{"M", 0, 9});
  EchoClient a, b;
  a.backend = b.backend = &backend;
  WindowCreateParams params;
  params.className = "M";
  params.client = &a;
  const WindowId first = backend.CreateWindow(params);
  params.client = &b;
  const WindowId second = backend.CreateWindow(params);
  // Each window of the class has a menu of its own.
  const MenuHandle menu = backend.GetMenuHandle(first);
  ASSERT_NE(menu, kNoMenu);
  EXPECT_NE(backend.GetMenuHandle(second), menu);
  backend.GetMenu(first)->Enable(100, false);
  EXPECT_TRUE(backend.GetMenu(second)->Find(100)->enabled);

  ASSERT_TRUE(backend.SetMenu(second, menu));
  EXPECT_EQ(backend.GetMenu(second), backend.GetMenu(first));
  EXPECT_FALSE(backend.GetMenu(second)->Find(100)->enabled);
  backend.GetMenu(second)->Enable(100, true);
  EXPECT_TRUE(backend.MenuOf(menu)->Find(100)->enabled);

  // Taken off the first window; both windows go, the menu stays with its
  // states for a window made later.
  ASSERT_TRUE(backend.SetMenu(first, kNoMenu));
  EXPECT_EQ(backend.GetMenu(first), nullptr);
  backend.GetMenu(second)->Enable(100, false);
  backend.DestroyWindow(first);
  backend.DestroyWindow(second);
  ASSERT_TRUE(backend.IsMenu(menu));
  EchoClient c;
  const WindowId third = Make(c);
  ASSERT_TRUE(backend.SetMenu(third, menu));
  EXPECT_FALSE(backend.GetMenu(third)->Find(100)->enabled);

  // Destroyed, it is shown nowhere and given to no window.
  EXPECT_TRUE(backend.DestroyMenu(menu));
  EXPECT_EQ(backend.GetMenu(third), nullptr);
  EXPECT_EQ(backend.GetMenuHandle(third), kNoMenu);
  EXPECT_EQ(backend.MenuOf(menu), nullptr);
  EXPECT_FALSE(backend.SetMenu(third, menu));
  EXPECT_FALSE(backend.DestroyMenu(menu));
}

TEST_F(WindowSystemTest, CrossThreadSendRunsOnTheWindowThreadAndReturnsItsResult) {
  EchoClient client;
  WindowId window = Make(client);
  // Read here while the sender writes it.
  std::atomic<intptr_t> result{0};
  std::thread sender([&] { result = backend.SendMessage(window, WM_USER, 21, 0); });
  // The send waits until the window thread takes its messages.
  while (!backend.WaitMessage(5) && result == 0) {
    Message m;
    backend.PeekMessage(m, true);
  }
  Message m;
  backend.PeekMessage(m, true);
  sender.join();
  EXPECT_EQ(result.load(), 42);
}

// A handler knows whether another thread waits for its answer: only while
// it handles that thread's send, not for the window thread's own sends
// nor for posted messages, and no longer once the send is answered.
class SendWitness : public EchoClient {
 public:
  intptr_t WindowProcedure(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    if (message == WM_USER) inSend.push_back(backend->InSendMessage());
    return EchoClient::WindowProcedure(window, message, wParam, lParam);
  }
  std::vector<bool> inSend;
};

TEST_F(WindowSystemTest, AHandlerKnowsWhenAnotherThreadWaitsForItsAnswer) {
  SendWitness client;
  WindowId window = Make(client);
  backend.SendMessage(window, WM_USER, 1, 0);
  backend.PostMessage(window, WM_USER, 2, 0);
  Message m;
  ASSERT_EQ(backend.GetMessage(m), 1);
  backend.DispatchMessage(m);
  std::atomic<bool> answered{false};
  std::thread sender([&] {
    backend.SendMessage(window, WM_USER, 3, 0);
    answered = true;
  });
  // The window thread takes the send while it waits for messages.
  while (!answered) backend.WaitMessage(5);
  sender.join();
  EXPECT_EQ(client.inSend, (std::vector<bool>{false, false, true}));
  EXPECT_FALSE(backend.InSendMessage());
}

// Work handed to a thread runs on that thread, also while it waits for
// the answer to its send (the window thread here takes no message until
// the work has run); once that thread stopped taking work, none is taken.
TEST_F(WindowSystemTest, WorkHandedToAThreadRunsThereWhileItWaitsForItsSend) {
  EchoClient client;
  WindowId window = Make(client);
  std::atomic<uint32_t> senderThread{0}, ranOn{0};
  std::atomic<bool> answered{false}, stopped{false};
  std::thread sender([&] {
    senderThread = CurrentThreadId();
    backend.SendMessage(window, WM_USER, 1, 0);
    answered = true;
    backend.StopThreadWork();
    stopped = true;
  });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (senderThread == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_TRUE(backend.HandToThread(senderThread, [&] { ranOn = CurrentThreadId(); }));
  // Pending until it has run, whoever looks.
  while (backend.ThreadWorkPending() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  EXPECT_EQ(ranOn.load(), senderThread.load());
  EXPECT_FALSE(answered);
  while (!stopped) backend.WaitMessage(5);
  sender.join();
  EXPECT_FALSE(backend.HandToThread(senderThread, [] {}));
  EXPECT_FALSE(backend.ThreadWorkPending());
}

TEST_F(WindowSystemTest, SendToAWindowThatDiesReturnsZero) {
  EchoClient client;
  WindowId window = Make(client);
  intptr_t result = -1;
  std::thread sender([&] { result = backend.SendMessage(window, WM_USER, 21, 0); });
  // The window thread never takes the send; the window's end releases it.
  // (Had the sender not queued yet, it finds no window: 0 as well.)
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  backend.DestroyWindow(window);
  sender.join();
  EXPECT_EQ(result, 0);
}

TEST_F(WindowSystemTest, ShownWindowIsPaintedOnceAndActivated) {
  EchoClient client;
  WindowId window = Make(client);
  backend.ShowWindow(window, SW_SHOW);
  EXPECT_EQ(backend.GetActiveWindow(), window);
  Message m;
  ASSERT_TRUE(backend.PeekMessage(m, true));
  EXPECT_EQ(m.message, WM_PAINT);
  backend.DispatchMessage(m);
  EXPECT_FALSE(backend.PeekMessage(m, true));
  std::vector<uint32_t> expected{WM_NCCREATE, WM_CREATE, WM_ACTIVATEAPP, WM_ACTIVATE, WM_IME_SETCONTEXT, WM_PAINT};
  EXPECT_EQ(client.seen, expected);
}

// A window that draws its own composition: it takes the input method's
// composition window away before the default handling sees the request.
class OwnCompositionClient : public EchoClient {
 public:
  intptr_t WindowProcedure(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    if (message == WM_IME_SETCONTEXT) lParam = intptr_t(uint32_t(lParam) & ~ISC_SHOWUICOMPOSITIONWINDOW);
    return EchoClient::WindowProcedure(window, message, wParam, lParam);
  }
};

// The input context follows the activation: the window losing it hears
// WM_IME_SETCONTEXT off after the activation messages, the one gaining it
// hears it on, each asked for every window of the input method's own. The
// input method then shows for the active window what its handling left,
// and nothing for an inactive one.
TEST_F(WindowSystemTest, TheInputContextFollowsTheActivationAndShowsWhatTheWindowLeft) {
  OwnCompositionClient drawsComposition;
  EchoClient plain;
  const WindowId first = Make(drawsComposition);
  const WindowId second = Make(plain);
  const auto ordered = [&] {
    std::vector<std::tuple<WindowId, uint32_t, uintptr_t>> out;
    for (const Message& m : backend.Transcript()) {
      if (m.message == WM_ACTIVATEAPP || m.message == WM_ACTIVATE || m.message == WM_IME_SETCONTEXT) {
        if (m.message == WM_IME_SETCONTEXT) {
          EXPECT_EQ(uint32_t(m.lParam), ISC_SHOW_SYSTEM_WINDOWS);
        }
        out.emplace_back(m.window, m.message, m.wParam);
      }
    }
    backend.ClearTranscript();
    return out;
  };
  using Seen = std::vector<std::tuple<WindowId, uint32_t, uintptr_t>>;
  const uint32_t allButComposition = ISC_SHOWUIGUIDELINE | ISC_SHOWUIALLCANDIDATEWINDOW;

  backend.ClearTranscript();
  backend.ActivateWindow(first);
  EXPECT_EQ(ordered(), (Seen{{first, WM_ACTIVATEAPP, 1}, {first, WM_ACTIVATE, WA_ACTIVE}, {first, WM_IME_SETCONTEXT, 1}}));
  EXPECT_EQ(backend.ImeSystemWindows(first), allButComposition);

  backend.ActivateWindow(second);
  EXPECT_EQ(ordered(), (Seen{{first, WM_ACTIVATE, WA_INACTIVE},
                             {second, WM_ACTIVATE, WA_ACTIVE},
                             {first, WM_IME_SETCONTEXT, 0},
                             {second, WM_IME_SETCONTEXT, 1}}));
  EXPECT_EQ(backend.ImeSystemWindows(first), 0u);
  EXPECT_EQ(backend.ImeSystemWindows(second), ISC_SHOW_SYSTEM_WINDOWS);

  backend.ActivateWindow(kNoWindow);
  EXPECT_EQ(ordered(), (Seen{{second, WM_ACTIVATE, WA_INACTIVE}, {second, WM_ACTIVATEAPP, 0}, {second, WM_IME_SETCONTEXT, 0}}));
  EXPECT_EQ(backend.ImeSystemWindows(second), 0u);
}

TEST_F(WindowSystemTest, CloseCommandDestroysTheWindow) {
  EchoClient client;
  WindowId window = Make(client);
  backend.SendMessage(window, WM_SYSKEYDOWN, VK_F4, 0);  // Alt+F4
  EXPECT_FALSE(backend.IsWindow(window));
  EXPECT_EQ(client.seen.back(), WM_NCDESTROY);
}

TEST_F(WindowSystemTest, MessageBoxesAnswerFromTheScriptThenTheFirstButton) {
  backend.QueueMessageBoxAnswer(IDNO);
  MessageBoxRequest ask;
  ask.text = "q";
  ask.buttons = MessageBoxButtons::YesNo;
  EXPECT_EQ(backend.ShowMessageBox(ask), IDNO);
  EXPECT_EQ(backend.ShowMessageBox(ask), IDYES);
  ask.buttons = MessageBoxButtons::OkCancel;
  EXPECT_EQ(backend.ShowMessageBox(ask), IDOK);
  EXPECT_EQ(backend.MessageBoxes().size(), 3u);
}

TEST_F(WindowSystemTest, ClientPointsMapInsideTheFrame) {
  backend.SetMetrics(FrameMetrics{20, 3, 4, 19});
  backend.RegisterMenuResource(5, Menu());
  const MenuHandle menu = backend.LoadMenu(5);
  EchoClient client;
  WindowId window = Make(client);
  backend.SetStyle(window, WS_CAPTION | WS_SYSMENU);
  backend.MoveWindow(window, Rect{100, 200, 400, 500});
  struct Case {
    MenuHandle menu;
    Point client, screen;
  };
  // Caption and frame above, frame at the side; the menu bar adds its row.
  for (const Case& c : {Case{kNoMenu, Point{0, 0}, Point{103, 224}}, Case{menu, Point{0, 0}, Point{103, 243}},
                        Case{kNoMenu, Point{-5, 7}, Point{98, 231}}}) {
    backend.SetMenu(window, c.menu);
    EXPECT_EQ(backend.ClientToScreen(window, c.client), c.screen);
    EXPECT_EQ(backend.ScreenToClient(window, c.screen), c.client);
  }
  // A window that is gone leaves the point alone.
  backend.DestroyWindow(window);
  EXPECT_EQ(backend.ClientToScreen(window, Point{1, 2}), (Point{1, 2}));
  EXPECT_EQ(backend.ScreenToClient(window, Point{1, 2}), (Point{1, 2}));
}

TEST(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  auto folder = std::filesystem::temp_directory_path() / ("orrivel-lock-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const std::string name : {"Tamberlo DXGame", "Tamberlo DX", "Tamberlo DXa/b\x83\x41"}) {
    InstanceLock first, second;
    ASSERT_EQ(first.Acquire(name, folder.string()), InstanceLock::Result::Acquired) << name;
    EXPECT_EQ(second.Acquire(name, folder.string()), InstanceLock::Result::HeldElsewhere);
    first.Release();
    EXPECT_EQ(second.Acquire(name, folder.string()), InstanceLock::Result::Acquired);
  }
  EXPECT_EQ(InstanceLock::LockFilePath("a/b", "/x"), "/x/a_b.lock");
  InstanceLock nowhere;
  EXPECT_EQ(nowhere.Acquire("n", (folder / "missing").string()), InstanceLock::Result::Failed);
  EXPECT_EQ(nowhere.Acquire("n", ""), InstanceLock::Result::Failed);

  // Without a run-time folder from the session, each user gets a private
  // one under the shared folder; one that others could write is refused.
  const std::string own = PrivateRuntimeFolder(folder.string());
  ASSERT_EQ(own, folder.string() + "/orrivel-" + std::to_string(::geteuid()));
  EXPECT_EQ(std::filesystem::status(own).permissions(), std::filesystem::perms::owner_all);
  EXPECT_EQ(PrivateRuntimeFolder(folder.string()), own);
  std::filesystem::permissions(own, std::filesystem::perms::all);
  EXPECT_EQ(PrivateRuntimeFolder(folder.string()), "");
  std::filesystem::remove_all(own);
  std::filesystem::create_directory_symlink(folder, own);
  EXPECT_EQ(PrivateRuntimeFolder(folder.string()), "");
  std::filesystem::remove_all(folder);
}

// A headless program runs as long as a windowed one: the record of the
// messages its windows heard keeps the latest ones, in order, and never
// more than twice its limit however many were sent.
TEST_F(WindowSystemTest, TheTranscriptKeepsTheLatestMessagesWithinItsLimit) {
  EchoClient client;
  const WindowId window = Make(client);
  backend.ClearTranscript();
  const size_t sent = 5 * HeadlessBackend::kTranscriptLimit + 7;
  for (size_t i = 0; i < sent; ++i) backend.SendMessage(window, WM_USER + 1, i, 0);
  const std::vector<Message>& kept = backend.Transcript();
  ASSERT_GE(kept.size(), HeadlessBackend::kTranscriptLimit);
  EXPECT_LE(kept.size(), 2 * HeadlessBackend::kTranscriptLimit);
  for (size_t i = 0; i < kept.size(); ++i) {
    ASSERT_EQ(kept[i].wParam, sent - kept.size() + i) << i;
  }
}

}  // namespace
}  // namespace orrivel::platform
