#pragma once
// The program's windows on a test's virtual X display as the player sees
// them: found by their X name (xdotool), placed on the screen, and the
// screen itself read back pixel by pixel (ImageMagick's import).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "elg/PngFile.h"
#include "game/DialogPainter.h"

namespace orrivel::test {

// Runs a shell command and reads its standard output into `text`;
// whether it ended with 0.
inline bool ReadCommand(const std::string& command, std::string& text) {
  text.clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  for (size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  const int status = ::pclose(pipe);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The standard output of a shell command that ended with 0; nothing
// otherwise.
inline std::optional<std::string> OutputOf(const std::string& command) {
  std::string text;
  if (!ReadCommand(command, text)) return std::nullopt;
  return text;
}

// As ReadCommand, with the command's error output joined to its standard
// output.
inline bool OutputOfWithErrors(const std::string& command, std::string& said) {
  return ReadCommand(command + " 2>&1", said);
}

// The windows xdotool finds with the search words given ("--name
// '^PROGRAM$'", "--onlyvisible --class orrivel"...), in the order it
// finds them; none when it finds none. A search with --sync waits for one
// (up to the limit XdotoolOn gives).
//
// xdotool walks the window tree one request at a time and dies on the X
// error a window gone meanwhile gives (BadWindow, "X Error of failed
// request"), --sync or not: while a program starts or a window manager
// frames and unframes windows, that says nothing about the windows
// searched for, so such a search is asked again until the limit.
inline std::vector<std::string> FindWindows(const std::string& display, const std::string& search) {
  constexpr int kLimitSeconds = 60;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLimitSeconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    const int seconds = int(std::max<int64_t>(1, left.count()));
    std::string said;
    const bool found = OutputOfWithErrors(XdotoolOn(display, seconds) + "search " + search, said);
    const bool brokenWalk = said.find("X Error of failed request") != std::string::npos;
    if (!brokenWalk || std::chrono::steady_clock::now() >= deadline) {
      std::vector<std::string> windows;
      if (!found || brokenWalk) return windows;
      std::istringstream lines(said);
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) windows.push_back(line);
      }
      return windows;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The last window found: the window system may swap a window the game
// shows first for another of the same name while the game starts. Empty
// when none is found.
inline std::string LastWindow(const std::string& display, const std::string& search) {
  std::vector<std::string> windows = FindWindows(display, search);
  return windows.empty() ? std::string() : windows.back();
}

// A window and where it lies on the screen.
struct WindowPlace {
  std::string id;
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// A window manager (openbox) on a test's display: it frames the program's
// window and gives it full screen, as a desktop does. Stopped at the end.
class WindowManagerOnDisplay {
 public:
  WindowManagerOnDisplay() = default;
  WindowManagerOnDisplay(const WindowManagerOnDisplay&) = delete;
  WindowManagerOnDisplay& operator=(const WindowManagerOnDisplay&) = delete;
  ~WindowManagerOnDisplay() { Stop(); }

  // False when none is installed or it never came up; ready once it names
  // itself on the root window.
  bool Start(const std::string& display) {
    if (!OnPath("openbox") || !OnPath("xprop")) return false;
    process_ = ::fork();
    if (process_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::setenv("DISPLAY", display.c_str(), 1);
      ::execlp("openbox", "openbox", "--sm-disable", nullptr);
      ::_exit(127);
    }
    const std::string ask =
        "xprop -display " + display + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window";
    return process_ > 0 && WaitFor([&] { return std::system(ask.c_str()) == 0; }, kSlowMachine);
  }
  void Stop() {
    if (process_ <= 0) return;
    ::kill(process_, SIGTERM);
    ::waitpid(process_, nullptr, 0);
    process_ = 0;
  }

 private:
  pid_t process_ = 0;
};

// Where the window is now; nothing when xdotool cannot say.
inline std::optional<WindowPlace> PlaceOf(const std::string& display, const std::string& id) {
  const std::optional<std::string> said =
      OutputOf(XdotoolOn(display, 60) + "getwindowgeometry --shell " + id + " 2>/dev/null");
  if (!said || id.empty()) return std::nullopt;
  WindowPlace place;
  place.id = id;
  std::istringstream lines(*said);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int32_t value = int32_t(std::atoi(line.c_str() + equals + 1));
    if (key == "X") place.left = value;
    if (key == "Y") place.top = value;
    if (key == "WIDTH") place.width = value;
    if (key == "HEIGHT") place.height = value;
  }
  return place;
}

// The last window the search finds, and where it lies.
inline std::optional<WindowPlace> LocateWindow(const std::string& display, const std::string& search) {
  const std::string id = LastWindow(display, search);
  if (id.empty()) return std::nullopt;
  return PlaceOf(display, id);
}

// The picture of the screen (or of one window) as the display shows it,
// kept in a file of its own between grabs.
class ScreenShot {
 public:
  ScreenShot()
      : file_(std::filesystem::temp_directory_path() /
              ("orrivel-screen-" + std::to_string(::getpid()) + "-" + std::to_string(count_++) + ".png")) {}
  ScreenShot(const ScreenShot&) = delete;
  ScreenShot& operator=(const ScreenShot&) = delete;
  ~ScreenShot() {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }

  // Reads the whole screen, or the window of that id, anew; false when it
  // cannot be read (the last picture is then gone).
  bool Grab(const std::string& display, const std::string& window = "root") {
    picture_ = tools::PngPicture();
    const std::string command = "timeout 60 import -display " + display + " -window " + window + " PNG24:" +
                                file_.string() + " 2>/dev/null";
    std::string error;
    return std::system(command.c_str()) == 0 && tools::ReadPng(file_.string(), &picture_, &error);
  }
  // A pixel as 0x00RRGGBB; 0 outside the picture.
  uint32_t Pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || uint32_t(x) >= picture_.width || uint32_t(y) >= picture_.height) return 0u;
    const size_t at = (size_t(y) * picture_.width + size_t(x)) * 4;
    return uint32_t(picture_.pixels[at + 2]) << 16 | uint32_t(picture_.pixels[at + 1]) << 8 | picture_.pixels[at];
  }
  const tools::PngPicture& Picture() const { return picture_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
  tools::PngPicture picture_;
  static inline int count_ = 0;
};

// The screen point of the client area of a message or version dialog of
// that client size: its frame stands in the middle of the game's picture
// (`gameHeight` high, at the bottom of the window, under its menu bar).
inline platform::Point GameDialogClientOf(const WindowPlace& window, int32_t clientWidth, int32_t clientHeight,
                                          int32_t gameHeight = 480) {
  const platform::Size frame = DialogPainter::FrameSize({clientWidth, clientHeight});
  const platform::Point origin = DialogPainter::ClientOrigin();
  return {window.left + (window.width - frame.width) / 2 + origin.x,
          window.top + (window.height - gameHeight) + (gameHeight - frame.height) / 2 + origin.y};
}

}  // namespace orrivel::test
