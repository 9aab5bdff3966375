#pragma once
// The pieces of a test that runs the program itself as a child process:
// waits with a busy machine's limit, the tools looked for on the path, a
// virtual X display for runs in a window, and the start of the program
// (StartProgramInWindow) with its running copy, killed if a test leaves it
// running.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestBuildDirs.h"

namespace orrivel::test {

// What a wait for the program (or the X server) allows: every wait ends as
// soon as what it waits for happens, so only a machine that is busy with
// other work ever comes near it, and such a machine must not fail a test.
inline constexpr std::chrono::milliseconds kSlowMachine = std::chrono::seconds(120);

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

inline bool OnPath(const std::string& program) {
  const std::string command = "command -v " + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A file's whole text; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How a child ended, as a test compares it.
inline std::string Describe(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// The start of an xdotool command line on the display given, ended by
// `timeout` after the seconds given (a lost window must not hang a test).
inline std::string XdotoolOn(const std::string& display, int seconds) {
  return "DISPLAY=" + display + " timeout " + std::to_string(seconds) + " xdotool ";
}

// A virtual X display (Xvfb) for runs in a window; the server ends with
// the object, or earlier by Stop (after the programs shown on it).
//
// Its number is drawn at random from a range far above the ones people,
// xvfb-run and servers that pick their own number use (those start at 0
// and 99): a program or tool left with DISPLAY=:0 could otherwise reach
// this server and put its own windows among the test's. The server is
// asked for that number alone and refuses it when any other server (a
// test's running in parallel, or one that was there before) listens on
// it; another number is drawn then.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay() { Stop(); }

  // Starts the server with its screen's width, height and depth as given;
  // false when there is none.
  bool Start(const char* screen = "1024x768x24") {
    Stop();
    if (!OnPath("Xvfb")) return false;
    // -nopn: a socket it cannot have (another server's) ends the start
    // instead of leaving a server that only part of the clients reach.
    // -noreset: a test's probes connect and leave one after the other,
    // and a server that starts over whenever its last client leaves
    // refuses whoever connects while it does.
    // -r: no auto-repeat. A test's key is a tap, but a busy machine can
    // hold xdotool between its press and its release past the repeat
    // delay, and the repeats act again (Alt+Enter switching back).
    return TryNumbers(
        {"Xvfb", "", "-displayfd", "", "-screen", "0", screen, "-nolisten", "tcp", "-nopn", "-noreset", "-r"});
  }
  // Two monitors side by side, as the desktop of a player with two has
  // them: 1280 x 1024 at (0, 0), the primary one, and 1024 x 768 at
  // (1280, 0). An X server with the dummy video driver, its configuration
  // and log in `folder`; false when that server or xrandr is missing.
  bool StartTwoMonitors(const std::filesystem::path& folder) {
    Stop();
    if (!OnPath("Xorg") || !OnPath("xrandr") || !std::filesystem::exists(kDummyDriver)) return false;
    const std::filesystem::path config = folder / "xorg.conf", log = folder / "xorg.log";
    std::ofstream(config) << "Section \"Device\"\n  Identifier \"card\"\n  Driver \"dummy\"\n  VideoRam 64000\n"
                             "EndSection\n"
                             "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0 - 1000.0\n"
                             "  VertRefresh 5.0 - 200.0\nEndSection\n"
                             "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"card\"\n  Monitor \"monitor\"\n"
                             "  DefaultDepth 24\n  SubSection \"Display\"\n    Depth 24\n    Virtual 2400 1100\n"
                             "  EndSubSection\nEndSection\n";
    if (!TryNumbers({"Xorg", "", "-displayfd", "", "-config", config.string(), "-logfile", log.string(), "-nolisten",
                     "tcp", "-noreset", "-novtswitch", "-sharevts", "-r"})) {
      return false;
    }
    const std::string xrandr = "xrandr -display " + name_;
    const bool placed =
        std::system((xrandr + " --addmode DUMMY1 1024x768 >/dev/null 2>&1").c_str()) == 0 &&
        std::system((xrandr + " --output DUMMY0 --mode 1280x1024 --primary --output DUMMY1 --mode 1024x768"
                              " --right-of DUMMY0 >/dev/null 2>&1")
                        .c_str()) == 0 &&
        // The driver reports the second output connected only once it is
        // probed (a query without --current), and clients that read the
        // current state, SDL among them, pass over an output it says is not.
        std::system((xrandr + " >/dev/null 2>&1").c_str()) == 0 &&
        std::system((xrandr + " --current | grep -q '^DUMMY1 connected 1024x768+1280+0'").c_str()) == 0;
    if (!placed) Stop();
    return placed;
  }
  void Stop() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      int status = 0;
      if (!WaitFor([&] { return ::waitpid(server_, &status, WNOHANG) == server_; }, kSlowMachine)) {
        ::kill(server_, SIGKILL);
        ::waitpid(server_, nullptr, 0);
      }
    }
    server_ = 0;
    name_.clear();
  }
  // The display's name for DISPLAY (":N"); empty until it started.
  const std::string& Name() const { return name_; }

 private:
  static constexpr const char* kDummyDriver = "/usr/lib/xorg/modules/drivers/dummy_drv.so";
  static constexpr int kFirstNumber = 2000;
  static constexpr int kLastNumber = 59000;  // its TCP port, were it asked for one, stays below 65536

  // Starts the server of `command` (its second word the display, its
  // fourth the descriptor for -displayfd, both filled in here) on a free
  // display number.
  bool TryNumbers(std::vector<std::string> command) {
    std::mt19937 draw(std::random_device{}() ^ uint32_t(::getpid()));
    std::uniform_int_distribution<int> numbers(kFirstNumber, kLastNumber);
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (TryNumber(numbers(draw), command)) return true;
    }
    return false;
  }

  // Starts a server on display `number`; false (with nothing left running)
  // when it does not take it.
  bool TryNumber(int number, std::vector<std::string> command) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return false;
    const std::string display = ":" + std::to_string(number);
    const pid_t server = ::fork();
    if (server == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::close(pipeEnds[0]);
      command[1] = display;
      command[3] = std::to_string(pipeEnds[1]);
      std::vector<char*> argv;
      for (std::string& word : command) argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    if (server < 0) {
      ::close(pipeEnds[0]);
      return false;
    }
    // The server writes the number once it takes connections, and closes
    // the pipe unwritten when it ends instead.
    std::string said;
    bool ended = false;
    WaitFor(
        [&] {
          pollfd wait{pipeEnds[0], POLLIN, 0};
          char c = 0;
          while (::poll(&wait, 1, 0) > 0) {
            if (::read(pipeEnds[0], &c, 1) != 1) {
              ended = true;
              break;
            }
            if (c == '\n') return true;
            said += c;
          }
          return ended;
        },
        kSlowMachine);
    ::close(pipeEnds[0]);
    if (ended || said != std::to_string(number)) {
      ::kill(server, SIGKILL);
      ::waitpid(server, nullptr, 0);
      return false;
    }
    server_ = server;
    name_ = display;
    return true;
  }

  pid_t server_ = 0;
  std::string name_;
};

// A running copy of the program; killed if a test leaves it running.
class Child {
 public:
  Child() = default;
  Child(pid_t pid, std::filesystem::path err, std::filesystem::path out = {})
      : pid_(pid), err_(std::move(err)), out_(std::move(out)) {}
  Child(Child&& other) noexcept
      : pid_(std::exchange(other.pid_, 0)), err_(std::move(other.err_)), out_(std::move(other.out_)) {}
  Child& operator=(Child&& other) noexcept {
    if (this != &other) {
      Kill();
      pid_ = std::exchange(other.pid_, 0);
      err_ = std::move(other.err_);
      out_ = std::move(other.out_);
    }
    return *this;
  }
  ~Child() { Kill(); }
  bool Running() const { return pid_ > 0; }
  // The process, while it runs and was not waited for (0 after).
  pid_t Pid() const { return pid_; }
  // Only to a child still running (a pid of 0 would signal the whole
  // process group, the test included).
  void Signal(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
  }
  // The wait status, or nullopt when it still runs after the time given.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    std::optional<int> result;
    WaitFor(
        [&] {
          int status = 0;
          if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return false;
          pid_ = 0;
          result = status;
          return true;
        },
        limit);
    return result;
  }
  std::string Err() const { return ReadText(err_); }
  // Standard output, kept by the runs that ask for it.
  std::string Out() const { return ReadText(out_); }

 private:
  void Kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
  }

  pid_t pid_ = 0;
  std::filesystem::path err_;
  std::filesystem::path out_;
};

// What a run of the program gets besides its arguments; the defaults suit
// most runs.
struct ProgramOptions {
  // Where its standard error and output go (files made anew); empty: the
  // files "stderr" and "stdout" in the run's place.
  std::filesystem::path err, out;
  // Set in its environment on top of the usual ones.
  std::vector<std::pair<std::string, std::string>> environment;
  // Run in the child last, just before it becomes the program (limits,
  // pipes); the files above are its standard error and output by then.
  std::function<void()> inChild;
  // Another name of the build's program (a link in a folder of its own);
  // empty: the build's own.
  std::filesystem::path program;
};

// Starts the program (the build's own) with the arguments given, in a
// window on `display` (a test's VirtualDisplay), or with no display at all
// when `display` is empty (pass "--headless" then), outside any desktop
// session unless the options name one. The player's folders
// ($XDG_DATA_HOME = place/data, $HOME = place/home), the run-time folder
// and the working folder are under `place`; there is no sound device. A
// display inherited from whoever started the tests is never used: it is
// not the test's own.
inline Child StartProgramInWindow(const std::string& display, const std::filesystem::path& place,
                                  std::vector<std::string> args, const ProgramOptions& options = {}) {
  namespace fs = std::filesystem;
  const fs::path err = options.err.empty() ? place / "stderr" : options.err;
  const fs::path out = options.out.empty() ? place / "stdout" : options.out;
  std::error_code ignored;
  fs::create_directories(place / "runtime", ignored);
  fs::create_directories(place / "home", ignored);
  args.insert(args.begin(), options.program.empty() ? std::string(ORRIVEL_PROGRAM) : options.program.string());
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(errFile, 2);
    ::dup2(outFile, 1);
    ::setenv("XDG_DATA_HOME", (place / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (place / "runtime").c_str(), 1);
    ::setenv("HOME", (place / "home").c_str(), 1);
    if (::chdir(place.c_str()) != 0) ::_exit(126);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // Nor the session of whoever started them: a test gives its own.
    ::unsetenv("SESSION_MANAGER");
    if (display.empty()) {
      ::unsetenv("DISPLAY");
    } else {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::setenv("SDL_VIDEODRIVER", "x11", 1);
      // The X client libraries keep allocations of their own to the end.
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (options.inChild) options.inChild();
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return Child(pid, err, out);
}

}  // namespace orrivel::test
