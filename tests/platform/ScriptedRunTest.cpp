// Scripted input files: what the text may say, and how a run plays it into
// a window of the headless machine frame by frame, with its virtual clock
// and its snapshots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "elg/PngFile.h"
#include "platform/KeyTable.h"
#include "platform/DialogService.h"
#include "platform/ImeService.h"
#include "platform/ScriptedRun.h"
#include "platform/SoftSurface.h"
#include "platform/TextCodec.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessInput.h"

namespace orrivel::platform {
namespace {

// The text mixes a comment line and a blank line with twelve commands; only the commands become
// events, in file order.
TEST(ScriptedInputTest, ReadsEveryCommandAndRefusesBadLines) {
  std::vector<ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(ParseScriptedInput("# comment\n\n1 click 10 20\n1 rclick 3 4\n2 move -5 6\n"
                                 "3 keydown ctrl+shift+S\n3 keyup Enter\n4 key F5\n5 wheel -2\n"
                                 "5 text  ありがとう ok \n6 snapshot title\n6 quit\n6 compose にほん ご\n6 commit\n",
                                 events, &error))
      << error;
  ASSERT_EQ(events.size(), 12u);
  using Kind = ScriptedEvent::Kind;
  EXPECT_EQ(events[0].kind, Kind::Click);
  EXPECT_EQ(events[0].x, 10);
  EXPECT_EQ(events[0].y, 20);
  EXPECT_EQ(events[1].kind, Kind::RightClick);
  EXPECT_EQ(events[2].x, -5);
  EXPECT_EQ(events[3].kind, Kind::KeyDown);
  // Modifier names before the key add up as bit flags on the event, while the last name gives the
  // key code.
  EXPECT_EQ(events[3].modifiers, ScriptedEvent::kCtrl | ScriptedEvent::kShift);
  EXPECT_EQ(events[3].key, KeyCodeFromName("S"));
  // Key names are matched without regard to case and map to keyboard scan codes: "Enter" is the
  // return key.
  EXPECT_EQ(events[4].key, DIK_RETURN);
  EXPECT_EQ(events[5].kind, Kind::Key);
  EXPECT_EQ(events[6].notches, -2);
  // The blanks around the typed text are dropped and the one inside it is kept, so "  ありがとう ok "
  // yields "ありがとう ok".
  EXPECT_EQ(events[7].text, "ありがとう ok");
  EXPECT_EQ(events[8].text, "title");
  EXPECT_EQ(events[9].kind, Kind::Quit);
  // Several commands may share a frame; only a frame lower than the one before is refused, as the
  // bad rows below show.
  EXPECT_EQ(events[9].frame, 6u);
  EXPECT_EQ(events[10].kind, Kind::Compose);
  EXPECT_EQ(events[10].text, "にほん ご");
  EXPECT_EQ(events[11].kind, Kind::Commit);

  struct Bad {
    const char* text;
    const char* error;
  };
  // Each message names the 1-based line at fault and is compared whole, so a change to any wording
  // here must be matched in the parser. Frame 0 admits only what must hold before the first frame:
  // held keys and joystick state.
  const Bad bad[] = {
      {"0 quit", "line 1: frame 0 takes only keydown (a key held when the game starts) and joyplug, joymove, joybuttons"},
      {"0 key Ctrl", "line 1: frame 0 takes only keydown (a key held when the game starts) and joyplug, joymove, joybuttons"},
      {"x quit", "line 1: expected a frame number"},
      {"5 quit\n4 quit", "line 2: frame 4 goes backwards"},
      {"1 quit\n0 keydown Ctrl", "line 2: frame 0 goes backwards"},
      {"1 jump", "line 1: unknown command \"jump\""},
      {"1 click 5", "line 1: click: expected X Y"},
      {"1 click 5 6 7", "line 1: click: unexpected words at the end"},
      {"1 keydown Hyper+A", "line 1: keydown: unknown key"},
      {"1 key NoSuchKey", "line 1: key: unknown key"},
      {"1 wheel 0", "line 1: wheel: expected a non-zero notch count"},
      {"1 text   ", "line 1: text: expected text"},
      {"1 compose", "line 1: compose: expected text"},
      {"1 commit now", "line 1: commit: unexpected words at the end"},
      {"1 snapshot", "line 1: snapshot: expected a file name"},
      {"1 quit now", "line 1: quit: unexpected words at the end"},
      {"1 close it", "line 1: close: unexpected words at the end"},
      {"1 joyplug 16 4", "line 1: joyplug: expected a joystick slot 0-15"},
      {"1 joyplug 0 33", "line 1: joyplug: expected a button count 0-32"},
      {"1 joymove 0 65536 0", "line 1: joymove: expected X Y in 0..65535"},
      {"1 joybuttons 0 0xZ", "line 1: joybuttons: expected a button mask"},
      {"1 joyunplug 0 now", "line 1: joyunplug: unexpected words at the end"},
      {"0 joyunplug 0", "line 1: frame 0 takes only keydown (a key held when the game starts) and joyplug, joymove, joybuttons"},
      {"1 answer", "line 1: answer: expected ok, yes, no or a control number, then checked or unchecked"},
      {"1 answer maybe", "line 1: answer: expected ok, yes, no or a control number, then checked or unchecked"},
      {"1 answer yes ticked", "line 1: answer: expected ok, yes, no or a control number, then checked or unchecked"},
      {"1 answer no checked x", "line 1: answer: unexpected words at the end"},
      {"1 answer ok choice 0", "line 1: answer: expected ok, yes, no or a control number, then checked or unchecked"},
      {"1 answer ok choice two", "line 1: answer: expected ok, yes, no or a control number, then checked or unchecked"},
      {"1 answer ok choice 2 x", "line 1: answer: unexpected words at the end"},
  };
  // The same event vector and error string serve every row, so each row checks only the result and
  // the message the parser sets.
  for (const Bad& row : bad) {
    EXPECT_FALSE(ParseScriptedInput(row.text, events, &error)) << row.text;
    EXPECT_EQ(error, row.error) << row.text;
  }
}

// Input files are read a line at a time within bounds: anything but a
// plain file, a file or line above its bound is refused without being
// read whole (a FIFO without a writer must not hang the start); a byte
// order mark is skipped.
TEST(ScriptedInputTest, FilesAreReadWithinBoundsAndOnlyWhenPlain) {
  // The process id in the folder name keeps test runs started side by side apart.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orrivel-input-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  };
  const std::string fifo = (folder / "fifo").string();
  // A FIFO with no writer: opening it for reading would block, so the reader has to check the
  // file's type before it opens it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sparse = write("large", "");
  // Resizing an empty file makes it one byte above the bound without writing any data; the refusal
  // must come from its size alone.
  std::filesystem::resize_file(sparse, kMaxScriptedInputBytes + 1);
  struct Case {
    std::string path;
    std::string error;  // empty: read
  };
  // An empty error means the file must be read. The last case starts with a byte order mark, ends
  // a line with CR LF, has no final newline, and uses the largest 32-bit frame number.
  const Case cases[] = {
      {(folder / "missing").string(), "cannot read the file (No such file or directory)"},
      {folder.string(), "is a folder, not an input file"},
      {fifo, "is not a plain file"},
      {"/dev/zero", "is not a plain file"},
      {sparse, "larger than 8388608 bytes"},
      {write("long", "1 move 1 2\n2 text " + std::string(kMaxScriptedLineBytes, 'a') + "\n3 quit\n"),
       "line 2: longer than 65536 bytes"},
      {write("bad", "1 move 1 2\n\n2 jump\n"), "line 3: unknown command \"jump\""},
      {write("bom", "\xEF\xBB\xBF" "1 move 1 2\r\n4294967295 quit"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<ScriptedEvent> events;
    std::string error;
    // Success and an empty error must go together: a failure has to leave a message, and a success
    // has to leave none.
    EXPECT_EQ(ReadScriptedInputFile(c.path, events, &error), c.error.empty());
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      ASSERT_EQ(events.size(), 2u);
      EXPECT_EQ(events[0].kind, ScriptedEvent::Kind::Move);
      EXPECT_EQ(events[1].frame, 4294967295u);
    }
  }
  std::filesystem::remove_all(folder);
}

// Records every message from WM_KEYDOWN to WM_MOUSEWHEEL, a range that covers character and
// input-method messages as well, and passes each on to the backend's default handling.
class Sink : public WindowClient {
 public:
  intptr_t WindowProcedure(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    if (message >= WM_KEYDOWN && message <= WM_MOUSEWHEEL) seen.push_back(Message{window, message, wParam, lParam});
    return backend->DefWindowProc(window, message, wParam, lParam);
  }
  HeadlessBackend* backend = nullptr;
  std::vector<Message> seen;
};

class ScriptedRunTest : public ::testing::Test {
 protected:
  // A 64 by 48 window whose client is the sink, so each test reads back what the run posted to it.
  void SetUp() override {
    sink.backend = &backend;
    backend.RegisterClass(WindowClass{"T"});
    WindowCreateParams params;
    params.className = "T";
    params.x = 100;
    params.y = 50;
    params.width = 64;
    params.height = 48;
    params.client = &sink;
    window = backend.CreateWindow(params);
  }
  // Plays the frame and delivers what it posted; false once the quit came.
  bool Frame(ScriptedRun& run, uint32_t frame) {
    // Cleared first, so that Seen() reports only what this frame delivered.
    sink.seen.clear();
    // Each frame is 16 ms long; with a virtual clock, frames 2 and 3 together add 32 ms while
    // frame 1 adds nothing.
    run.BeginFrame(window, frame, 16);
    Message message;
    // TranslateMessage is what turns key-downs into WM_CHAR, such as the 19 that Ctrl+S types.
    while (backend.PeekMessage(message, true)) {
      // Stops at the quit, leaving any later messages in the queue.
      if (message.message == WM_QUIT) return false;
      backend.TranslateMessage(message);
      backend.DispatchMessage(message);
    }
    return true;
  }
  std::vector<uint32_t> Seen() const {
    std::vector<uint32_t> kinds;
    for (const Message& m : sink.seen) kinds.push_back(m.message);
    return kinds;
  }

  HeadlessBackend backend;
  // Members are built in declaration order, so the backend exists before this scope installs it
  // and is still alive when the scope puts the previous one back.
  ScopedBackend useBackend{backend};
  HeadlessInput devices;
  ScopedInputSource useDevices{devices};
  Sink sink;
  WindowId window = kNoWindow;
};

TEST_F(ScriptedRunTest, ClicksAndKeysAreHeldForOneFrameAndSeenByMessagesAndPolling) {
  std::vector<ScriptedEvent> events;
  ASSERT_TRUE(ParseScriptedInput("2 click 10 20\n3 key ctrl+S\n4 move 30 40\n4 wheel 2\n5 rclick 1 2\n6 quit\n",
                                 events, nullptr));
  // False: the run keeps the real clock.
  ScriptedRun run(std::move(events), false);
  ASSERT_TRUE(Frame(run, 1));
  EXPECT_TRUE(sink.seen.empty());

  ASSERT_TRUE(Frame(run, 2));
  ASSERT_EQ(Seen(), std::vector<uint32_t>{WM_LBUTTONDOWN});
  // The click's client coordinates are packed with x in the low 16 bits and y in the high: 10 | 20
  // << 16 = 1310730.
  EXPECT_EQ(sink.seen[0].lParam, intptr_t(10 | (20 << 16)));
  EXPECT_EQ(sink.seen[0].wParam, MK_LBUTTON);
  // Polled buttons are a mask: 1 is the left button, and 2 (frame 5) the right.
  EXPECT_EQ(devices.MouseButtons(), 1u);
  Point pointer;
  ASSERT_TRUE(backend.GetCursorPos(pointer));
  // The click also moves the pointer, which the backend holds in screen coordinates.
  EXPECT_EQ(backend.ScreenToClient(window, pointer), (Point{10, 20}));

  // The button comes up on the next frame, before the keys of that frame.
  ASSERT_TRUE(Frame(run, 3));
  // Ctrl+S types its control character (19) after its key, as the
  // desktop's keyboard makes it.
  EXPECT_EQ(Seen(), (std::vector<uint32_t>{WM_LBUTTONUP, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR}));
  EXPECT_EQ(devices.MouseButtons(), 0u);
  // Control goes down before S, and the character follows both.
  EXPECT_EQ(sink.seen[1].wParam, VK_CONTROL);
  EXPECT_EQ(sink.seen[2].wParam, uintptr_t('S'));
  EXPECT_EQ(sink.seen[3].wParam, uintptr_t(19));
  std::array<uint8_t, 256> keys{};
  devices.ReadKeyboard(keys);
  // Polled keys read 0x80 while held, and 0 once they are up.
  EXPECT_EQ(keys[DIK_LCONTROL], 0x80);
  EXPECT_EQ(keys[KeyCodeFromName("S")], 0x80);

  ASSERT_TRUE(Frame(run, 4));
  // Keys come up in reverse order, S before Ctrl, then the move and the wheel come in file order.
  ASSERT_EQ(Seen(), (std::vector<uint32_t>{WM_KEYUP, WM_KEYUP, WM_MOUSEMOVE, WM_MOUSEWHEEL}));
  EXPECT_EQ(sink.seen[0].wParam, uintptr_t('S'));
  EXPECT_EQ(sink.seen[1].wParam, VK_CONTROL);
  // The high word of wParam is the notch count times WHEEL_DELTA: 2 notches give 240.
  EXPECT_EQ(sink.seen[3].wParam >> 16, uintptr_t(2 * WHEEL_DELTA));
  const Point wheelAt = backend.ClientToScreen(window, Point{30, 40});
  // Unlike the click, the wheel's position is in screen coordinates, each cut to 16 bits.
  EXPECT_EQ(sink.seen[3].lParam, intptr_t(uint16_t(wheelAt.x) | (uint16_t(wheelAt.y) << 16)));
  devices.ReadKeyboard(keys);
  EXPECT_EQ(keys[DIK_LCONTROL], 0);

  ASSERT_TRUE(Frame(run, 5));
  EXPECT_EQ(Seen(), std::vector<uint32_t>{WM_RBUTTONDOWN});
  EXPECT_EQ(devices.MouseButtons(), 2u);
  EXPECT_FALSE(Frame(run, 6));
  // The script has a quit, so the run ends by itself.
  EXPECT_TRUE(run.EndsByItself());
}

// The input file answers the game's dialogs and closes its window.
TEST_F(ScriptedRunTest, AnswersGoToTheDialogsAndCloseAsksTheWindow) {
  std::vector<ScriptedEvent> events;
  // Frame 1 queues two answers; frame 2 queues one more and asks the window to close.
  ASSERT_TRUE(ParseScriptedInput("1 answer no checked\n1 answer 1016\n2 answer YES unchecked\n2 close\n", events,
                                 nullptr));
  ScriptedDialogs dialogs;
  ScopedDialogs useDialogs(dialogs);
  ScriptedRun run(std::move(events), false);
  ASSERT_TRUE(Frame(run, 1));
  EXPECT_TRUE(sink.seen.empty());
  // Answers go to the installed dialog service and reach the window as no messages at all.
  EXPECT_EQ(dialogs.QueuedAnswers(), 2u);
  ASSERT_TRUE(Frame(run, 2));
  const std::vector<uint32_t> delivered = backend.DeliveredTo(window);
  // WM_CLOSE lies outside the sink's range, so the backend's record of delivered messages is
  // checked instead.
  EXPECT_NE(std::find(delivered.begin(), delivered.end(), WM_CLOSE), delivered.end());
  DialogRequest request;
  request.controls.push_back({1013, DialogControlKind::CheckBox, {}, "", true, false});
  struct Expected {
    uint16_t button;
    bool checked;
  };
  // The first three Show calls take the queued answers in order: "no" is button 2, a control
  // number is that number, "YES" is button 1 whatever its case. Once the queue is empty the
  // request's default button 7 comes back. Without checked or unchecked, the check box keeps the
  // state the request gave it.
  for (const Expected expected : {Expected{2, true}, Expected{1016, true}, Expected{1, false}, Expected{7, true}}) {
    request.defaultButton = 7;
    const DialogAnswer answer = dialogs.Show(request);
    EXPECT_EQ(answer.button, expected.button);
    EXPECT_EQ(answer.checked, expected.checked);
  }
}

// A file dialog's answer: the kind chosen and the name typed (UTF-8 in the
// file, blanks and all) reach the dialog as the engine's text.
TEST_F(ScriptedRunTest, AnAnswersChoiceAndTypedNameReachTheDialog) {
  std::vector<ScriptedEvent> events;
  // "answer no text" gives an empty name and leaves the choice at 0.
  ASSERT_TRUE(ParseScriptedInput("1 answer ok choice 2 text メモ 1.txt\n1 answer no text\n", events, nullptr));
  ScriptedDialogs dialogs;
  ScopedDialogs useDialogs(dialogs);
  ScriptedRun run(std::move(events), false);
  ASSERT_TRUE(Frame(run, 1));
  const DialogRequest request;
  const DialogAnswer named = dialogs.Show(request);
  EXPECT_EQ(named.button, 1);
  EXPECT_EQ(named.choice, 2u);
  // The UTF-8 name from the file reaches the dialog converted to the engine's encoding, its inner
  // blank kept.
  EXPECT_EQ(named.text, Utf8ToCp932Lossy("メモ 1.txt"));
  const DialogAnswer emptied = dialogs.Show(request);
  EXPECT_EQ(emptied.button, 2);
  EXPECT_EQ(emptied.choice, 0u);
  EXPECT_EQ(emptied.text, std::string());
}

TEST_F(ScriptedRunTest, TypedTextArrivesAsCharacters) {
  std::vector<ScriptedEvent> events;
  ASSERT_TRUE(ParseScriptedInput("1 text ab\n", events, nullptr));
  ScriptedRun run(std::move(events), false);
  ASSERT_TRUE(Frame(run, 1));
  // Text arrives as one WM_CHAR per character, in order, with no key messages.
  ASSERT_EQ(Seen(), (std::vector<uint32_t>{WM_CHAR, WM_CHAR}));
  EXPECT_EQ(sink.seen[0].wParam, uintptr_t('a'));
  EXPECT_EQ(sink.seen[1].wParam, uintptr_t('b'));
}

// A composition reaches the window's input method as the window system's
// text-editing events bring it, its cursor at its end, and the window hears
// its start and each change; the commit ends it (the window hears the end)
// and types its text as characters. A commit without a composition types
// nothing.
TEST_F(ScriptedRunTest, ACompositionIsShownToTheInputMethodAndItsCommitIsTyped) {
  // The input-method service is shared by all tests, so it is reset before the first compose.
  Ime().Reset();
  std::vector<ScriptedEvent> events;
  ASSERT_TRUE(ParseScriptedInput("1 compose か\n2 compose かな\n3 commit\n4 commit\n", events, nullptr));
  ScriptedRun run(std::move(events), false);
  const uint32_t context = Ime().GetContext(window);
  std::string composed;
  ASSERT_TRUE(Frame(run, 1));
  EXPECT_EQ(Seen(), (std::vector<uint32_t>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION}));
  ASSERT_TRUE(Ime().GetCompositionText(context, composed));
  // The composition is held in the engine's encoding at two bytes per kana, so a cursor at its end
  // after one kana is 2.
  EXPECT_EQ(composed, "\x82\xA9");
  EXPECT_EQ(Ime().GetCompositionCursor(context), 2);

  ASSERT_TRUE(Frame(run, 2));
  EXPECT_EQ(Seen(), (std::vector<uint32_t>{WM_IME_COMPOSITION}));
  ASSERT_TRUE(Ime().GetCompositionText(context, composed));
  EXPECT_EQ(composed, "\x82\xA9\x82\xC8");
  EXPECT_EQ(Ime().GetCompositionCursor(context), 4);
  // Only the second kana changed, so the change starts at byte 2.
  EXPECT_EQ(Ime().GetCompositionDeltaStart(context), 2);

  ASSERT_TRUE(Frame(run, 3));
  ASSERT_TRUE(Ime().GetCompositionText(context, composed));
  EXPECT_EQ(composed, "");
  // The commit clears the composition, then types each of its four bytes as its own WM_CHAR.
  ASSERT_EQ(Seen(), (std::vector<uint32_t>{WM_IME_ENDCOMPOSITION, WM_CHAR, WM_CHAR, WM_CHAR, WM_CHAR}));
  const std::vector<uintptr_t> bytes = {0x82, 0xA9, 0x82, 0xC8};
  for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(sink.seen[i + 1].wParam, bytes[i]) << i;

  ASSERT_TRUE(Frame(run, 4));
  // A commit with no composition open sends nothing.
  EXPECT_TRUE(sink.seen.empty());
  Point pointer;
  ASSERT_TRUE(backend.GetCursorPos(pointer));
  EXPECT_NE(backend.ScreenToClient(window, pointer), (Point{0, 0})) << "the input method leaves the pointer alone";
}

TEST_F(ScriptedRunTest, TheVirtualClockMovesOnlyByFramesAndWaitsAndIsPutBackAfterwards) {
  ClockSource* before = &Clock();
  {
    // True installs a virtual clock for as long as the run lives.
    ScriptedRun run({}, true);
    ASSERT_TRUE(run.HasVirtualClock());
    const uint32_t start = Clock().TickMs();
    Frame(run, 1);
    EXPECT_EQ(Clock().TickMs(), start);
    Frame(run, 2);
    Frame(run, 3);
    EXPECT_EQ(Clock().TickMs(), start + 32);
    EXPECT_TRUE(run.Sleep(5));
    // Sleep(5) adds 5 ms and Sleep(0) adds 1: 32 + 5 + 1 = 38.
    EXPECT_TRUE(run.Sleep(0));  // a yield still moves time on
    EXPECT_EQ(Clock().TickMs(), start + 38);
  }
  // The run's destructor puts the earlier clock back.
  EXPECT_EQ(&Clock(), before);
  ScriptedRun realTime({}, false);
  // Without a virtual clock, Sleep reports false and moves no time.
  EXPECT_FALSE(realTime.Sleep(5));
}

// A snapshot before the window's first frame (frame 1 comes before it)
// shows the window as it is then, its client area black; one after a
// frame shows that frame; one that cannot be written is reported.
TEST_F(ScriptedRunTest, SnapshotsWriteWhatTheWindowShowsOrReportThatTheyCouldNotBeWritten) {
  const std::string folder = ::testing::TempDir() + "scripted-run-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  std::vector<ScriptedEvent> events;
  ASSERT_TRUE(
      ParseScriptedInput("1 snapshot early\n2 snapshot shown.png\n3 snapshot no-such-folder/lost\n", events, nullptr));
  // Snapshots are written into this folder; ".png" is added to a name that lacks it, so "early" is
  // read back as early.png.
  ScriptedRun run(std::move(events), false, folder);
  Frame(run, 1);
  EXPECT_TRUE(run.FailedSnapshots().empty());
  tools::PngPicture early;
  std::string error;
  ASSERT_TRUE(tools::ReadPng(folder + "/early.png", &early, &error)) << error;
  const Rect client = backend.GetClientRect(window);
  EXPECT_EQ(early.width, uint32_t(client.Width()));
  EXPECT_EQ(early.height, uint32_t(client.Height()));
  // Pixels are four bytes apiece; only the three colour bytes are checked, so alpha may be
  // anything.
  for (size_t i = 0; i < early.pixels.size(); i += 4) {
    ASSERT_EQ(early.pixels[i] | early.pixels[i + 1] | early.pixels[i + 2], 0) << "not black at byte " << i;
  }

  SoftSurface frame;
  ASSERT_EQ(frame.Create(4, 3, SurfaceFormat::X8R8G8B8), kSurfaceOk);
  // 0x00FF8040 sets red to 0xFF.
  ASSERT_EQ(frame.ColorFill(nullptr, 0x00FF8040), kSurfaceOk);
  ASSERT_EQ(backend.ScreenPresenter().Present(window, frame, Rect{0, 0, 4, 3}, nullptr, {}), kPresentOk);
  Frame(run, 2);
  EXPECT_TRUE(run.FailedSnapshots().empty());
  tools::PngPicture shown;
  ASSERT_TRUE(tools::ReadPng(folder + "/shown.png", &shown, &error)) << error;
  ASSERT_GE(shown.pixels.size(), 4u);
  // Bytes are in blue, green, red, alpha order, so byte 2 of the first pixel is red.
  EXPECT_EQ(shown.pixels[2], 0xFF);  // the presented frame's red
  Frame(run, 3);
  // A snapshot that cannot be written does not stop the frame; its full path, with ".png" added,
  // is kept in the run's list of failures.
  EXPECT_EQ(run.FailedSnapshots(), std::vector<std::string>{folder + "/no-such-folder/lost.png"});
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace orrivel::platform
