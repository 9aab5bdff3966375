// Japanese typed through a real input method into a script's text entry,
// as a player types it: the program in a window on a virtual X display,
// an IBus daemon with its Anthy engine on a session bus of the test's own,
// and the real X keyboard (xdotool). What is being composed is drawn at
// the caret and stays out of the entry's text until the player commits it;
// the input method is told to show its candidates below it. A key pressed
// with Alt or Ctrl types nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProbeGameFiles.h"
#include "ProgramRun.h"
#include "WindowOnDisplay.h"
#include "game/AppSettings.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using test::Child;
using test::kSlowMachine;
using test::ProbeState;
using test::WaitFor;

// MAIN makes a screen canvas of 640 x 480, a font and a text entry at
// (40, 40), 200 long, puts it in the control host, focuses it and hooks
// the main window's typing; then the controls take their input every
// frame and the entry's text goes to ENTRY.DAT with the frame count.
constexpr const char* kOneEntry = R"(
vars
  int font = 0
  int canvas = 0
  int entry = 0
  int result = 0
  int typed = 0
  int frames = 0
  str text size 256
  int textAt = &text
scene MAIN
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  mov $font @entryArgs+8
  native !NativeCreateTextEntry @entryArgs $entry
  mov $entry @attachArgs
  native !NativeAttachControl @attachArgs $result
  native !NativeSetControlFocus $entry $result
  native !NativeSetTextInputHook @one $result
loop:
  native !NativeUpdateControls @none $result
  native !NativeGetControlValue $entry $typed
  mov $textAt @copy
  mov $typed @copy+4
  native !StrCopy @copy $result
  inc $frames
  native !WriteStateFile @state $result
  yield
  jmp @loop
data
fontArgs:   word @face 16
face:       string ""
canvasArgs: word 640 480 32 1
entryArgs:  word 40 40 0 200 65535
attachArgs: word 0 -1
copy:       word 0 0
one:        word 1
none:       word 0
state:      word @stateName 2 $frames $text
stateName:  string "ENTRY.DAT"
)";

// The path with the system's own programs first: the input method's
// engine is a script of the system's Python, which must find the system's
// modules, not those of a Python a developer put before it.
std::string SystemPath() {
  const char* path = std::getenv("PATH");
  return std::string("/usr/bin:/bin") + (path != nullptr ? std::string(":") + path : std::string());
}

class InputMethodProgramTest : public ::testing::Test {
 protected:
  InputMethodProgramTest() {
    root_ = fs::temp_directory_path() / ("orrivel-ime-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    game_ = root_ / "game";
    fs::create_directories(root_ / "home");
  }
  ~InputMethodProgramTest() override {
    run_ = Child();
    for (const pid_t pid : {monitor_, inputMethod_, bus_}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      // The bus was started by a program that handed it on; it is not our
      // child, and is not waited for.
      if (pid != bus_) ::waitpid(pid, nullptr, 0);
    }
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The environment the input method's daemon and the program share: the
  // player's folders (where the daemon leaves its address for its
  // clients, and the engine reads its settings from a file), the session
  // bus, and the input method SDL is to use.
  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"HOME", (root_ / "home").string()},
            {"XDG_CONFIG_HOME", (root_ / "home" / ".config").string()},
            {"XDG_CACHE_HOME", (root_ / "home" / ".cache").string()},
            {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
            {"GSETTINGS_BACKEND", "keyfile"},
            {"PATH", SystemPath()},
            {"SDL_IM_MODULE", "ibus"},
            {"XMODIFIERS", "@im=ibus"}};
  }
  std::string EnvironmentWords() const {
    std::string words = "env";
    for (const auto& [name, value] : Environment()) words += " '" + name + "=" + value + "'";
    return words + " DISPLAY=" + display_;
  }

  // A virtual display, a session bus and an IBus daemon on it with Anthy
  // as its engine; false when any of them is not installed.
  bool StartDesktop() {
    if (!test::OnPath("Xvfb") || !test::OnPath("xdotool") || !test::OnPath("dbus-daemon") ||
        !test::OnPath("ibus-daemon") || !test::OnPath("ibus") ||
        !fs::exists("/usr/share/ibus/component/anthy.xml")) {
      return false;
    }
    if (!xServer_.Start("1024x768x24")) return false;
    display_ = xServer_.Name();
    // The engine starts in hiragana, as a Japanese player keeps it (its
    // own first mode is Latin).
    const fs::path settings = root_ / "home" / ".config" / "glib-2.0" / "settings";
    fs::create_directories(settings);
    std::ofstream(settings / "keyfile") << "[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\n";
    if (!StartBus()) return false;
    inputMethod_ = ::fork();
    if (inputMethod_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::setenv("DISPLAY", display_.c_str(), 1);
      for (const auto& [name, value] : Environment()) ::setenv(name.c_str(), value.c_str(), 1);
      ::execlp("ibus-daemon", "ibus-daemon", "--panel=disable", "--config=disable", nullptr);
      ::_exit(127);
    }
    if (inputMethod_ < 0) return false;
    // The engine is chosen once the daemon has found it among its
    // components.
    const std::string choose = EnvironmentWords() + " ibus engine anthy >/dev/null 2>&1; " + EnvironmentWords() +
                               " ibus engine 2>/dev/null | grep -qx anthy";
    return WaitFor([&] { return std::system(choose.c_str()) == 0; }, kSlowMachine);
  }

  // A session bus of the test's own: the daemon it starts is found by
  // its address, never the bus of whoever runs the tests. SDL asks the
  // input method's portal on the bus first, which the bus starts with its
  // own environment: the portal must find the test's daemon.
  bool StartBus() {
    const std::optional<std::string> said = test::OutputOf(
        EnvironmentWords() + " dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null");
    if (!said) return false;
    std::istringstream lines(*said);
    std::string pid;
    if (!std::getline(lines, busAddress_) || !std::getline(lines, pid) || busAddress_.empty()) return false;
    bus_ = pid_t(std::atoi(pid.c_str()));
    return bus_ > 0;
  }

  // Records what the program tells the input method of where its
  // candidate list goes (SDL talks to it over the session bus).
  void WatchCursorLocations() {
    if (!test::OnPath("dbus-monitor")) return;
    monitor_ = ::fork();
    if (monitor_ == 0) {
      const int file = ::open((root_ / "monitor.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(file, 1);
      ::execlp("dbus-monitor", "dbus-monitor", "--address", busAddress_.c_str(), "member='SetCursorLocation'", nullptr);
      ::_exit(127);
    }
  }
  // The place (x, y on the screen) the last call carried; nothing before
  // one came.
  std::optional<std::pair<int32_t, int32_t>> LastCursorLocation() const {
    std::istringstream lines(test::ReadText(root_ / "monitor.txt"));
    std::optional<std::pair<int32_t, int32_t>> last;
    std::vector<int32_t> numbers;
    bool inCall = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("member=SetCursorLocation") != std::string::npos) {
        inCall = true;
        numbers.clear();
        continue;
      }
      int32_t value = 0;
      if (inCall && std::sscanf(line.c_str(), " int32 %d", &value) == 1) numbers.push_back(value);
      if (inCall && numbers.size() == 4) {
        last = std::pair(numbers[0], numbers[1]);
        inCall = false;
      }
    }
    return last;
  }

  // The game, its scripts on the worker thread (USER.CFG user byte 0) or
  // on the window thread.
  void WriteGame(bool threadMode) {
    AppSettings settings = test::ProbeGameSettings();
    settings.user[0] = threadMode ? 1 : 0;
    test::WriteSettingsFiles(game_, settings);
    std::string error;
    ASSERT_TRUE(test::WriteScripts(game_, kOneEntry, error)) << error;
  }

  // The game started in a window (its probe's state of a run before gone),
  // the keyboard's focus on it, its first frames run.
  void StartInWindow(bool threadMode) {
    fs::remove_all(root_ / "data");
    WriteGame(threadMode);
    test::ProgramOptions options;
    options.environment = Environment();
    run_ = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()}, options);
    std::optional<test::WindowPlace> window;
    ASSERT_TRUE(WaitFor(
        [&] {
          window = test::LocateWindow(display_, "--onlyvisible --name '^PROGRAM$'");
          return window.has_value();
        },
        kSlowMachine))
        << run_.Err();
    left_ = window->left;
    top_ = window->top;
    ASSERT_TRUE(Xdotool("windowfocus --sync " + window->id));
    ASSERT_TRUE(FramesPass(10)) << run_.Err();
  }
  void Stop() {
    run_.Signal(SIGTERM);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status);
    EXPECT_EQ(test::Describe(*status), "exit 0") << run_.Err();
  }

  std::optional<ProbeState> Entry() const { return test::ReadProbeState(root_ / "data", "ENTRY.DAT"); }
  // Waits until the probe has lived `frames` frames more than now.
  bool FramesPass(uint32_t frames) { return test::ProbeFramesPass(root_ / "data", "ENTRY.DAT", frames); }
  bool Xdotool(const std::string& words) {
    return std::system((test::XdotoolOn(display_, 60) + words + " >/dev/null 2>&1").c_str()) == 0;
  }
  // How many pixels of the entry's line, (40, 40) to (240, 60) in the
  // game, differ from the first grab's.
  int ChangedInTheEntry(const test::ScreenShot& before, const test::ScreenShot& now) const {
    int changed = 0;
    for (int32_t y = top_ + 40; y < top_ + 60; ++y) {
      for (int32_t x = left_ + 40; x < left_ + 240; ++x) changed += before.Pixel(x, y) != now.Pixel(x, y);
    }
    return changed;
  }

  fs::path root_, game_;
  std::string display_, busAddress_;
  test::VirtualDisplay xServer_;
  pid_t bus_ = 0, inputMethod_ = 0, monitor_ = 0;
  int32_t left_ = 0, top_ = 0;
  Child run_;

 private:
  static inline int counter_ = 0;
};

// The player types "kana" with the input method on: the entry's text stays
// empty while "かな" is composed, which is drawn at the caret, with the
// input method's candidate list placed below it; Return commits it, and
// the entry holds "かな" (Shift-JIS), drawn as its own text. The same with
// the scripts on the worker, which draws the composition the window thread
// takes from the input method.
TEST_F(InputMethodProgramTest, ARealInputMethodComposesAndCommitsIntoTheEntry) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, session bus or IBus with Anthy";
  WatchCursorLocations();
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    ASSERT_NO_FATAL_FAILURE(StartInWindow(threadMode));
    test::ScreenShot empty;
    ASSERT_TRUE(empty.Grab(display_));

    ASSERT_TRUE(Xdotool("type --delay 100 kana"));
    test::ScreenShot composing;
    int changed = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
          changed = composing.Grab(display_) ? ChangedInTheEntry(empty, composing) : 0;
          return changed > 50;
        },
        kSlowMachine))
        << "nothing composed is drawn at the caret";
    ASSERT_TRUE(FramesPass(5));
    std::optional<ProbeState> state = Entry();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->text, "") << "the composition reached the text before it was committed";

    // The input method is told to show its candidates just below what is
    // composed, at the caret of the entry on the screen.
    std::optional<std::pair<int32_t, int32_t>> spot;
    EXPECT_TRUE(WaitFor(
        [&] {
          spot = LastCursorLocation();
          return spot && spot->first >= left_ + 40 && spot->first < left_ + 60 && spot->second > top_ + 40 &&
                 spot->second <= top_ + 80;
        },
        kSlowMachine))
        << "the candidates go to " << (spot ? std::to_string(spot->first) + "," + std::to_string(spot->second) : "none")
        << "; the window's client area is at " << left_ << "," << top_;
    ASSERT_TRUE(Xdotool("key Return"));
    EXPECT_TRUE(WaitFor(
        [&] {
          state = Entry();
          return state && state->text == "\x82\xA9\x82\xC8";
        },
        kSlowMachine))
        << "the entry holds \"" << (state ? state->text : "") << "\"";
    // The committed text is drawn as the entry's own.
    test::ScreenShot committed;
    ASSERT_TRUE(FramesPass(5));
    ASSERT_TRUE(committed.Grab(display_));
    EXPECT_GT(ChangedInTheEntry(empty, committed), 50);
    Stop();
  }
}

// Alt or Ctrl with a letter is a chord, not typing: with the input method
// on, Alt+E, Ctrl+E and Alt+Q leave nothing in the focused entry, whether
// the scripts run on the worker or on the window thread. The keys after
// them type as ever: "kana" and Return commit "かな", which the entry then
// holds alone.
TEST_F(InputMethodProgramTest, ChordsWithAltOrCtrlTypeNothingIntoTheEntry) {
  if (!StartDesktop()) GTEST_SKIP() << "no virtual display, session bus or IBus with Anthy";
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "thread mode" : "one thread");
    ASSERT_NO_FATAL_FAILURE(StartInWindow(threadMode));
    ASSERT_TRUE(Xdotool("key --delay 100 alt+e ctrl+e alt+q"));
    ASSERT_TRUE(Xdotool("type --delay 100 kana"));
    ASSERT_TRUE(Xdotool("key Return"));
    std::optional<ProbeState> state;
    const std::string kana = "\x82\xA9\x82\xC8";
    EXPECT_TRUE(WaitFor(
        [&] {
          state = Entry();
          return state && state->text.size() >= kana.size() &&
                 state->text.compare(state->text.size() - kana.size(), kana.size(), kana) == 0;
        },
        kSlowMachine))
        << "the entry holds \"" << (state ? state->text : "") << "\"";
    EXPECT_EQ(state ? state->text : "", kana) << "a chord typed its letter";
    Stop();
  }
}

}  // namespace
}  // namespace orrivel
