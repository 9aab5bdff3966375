#pragma once
// The pieces of a test that runs the program itself as a child process:
// waits with a busy machine's limit, the tools looked for on the path, a
// virtual X display for runs in a window, and the running copy of the
// program, killed if a test leaves it running.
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
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// In a forked child about to become the program: the player's folders,
// the run-time folder and the working folder under `place`, no sound
// device, and the display given (none: the environment's own).
inline void PrepareProgramChild(const std::filesystem::path& place, const std::string& display) {
  ::setenv("XDG_DATA_HOME", (place / "data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (place / "runtime").c_str(), 1);
  ::setenv("HOME", (place / "home").c_str(), 1);
  if (::chdir(place.c_str()) != 0) ::_exit(126);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!display.empty()) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // The X client libraries keep allocations of their own to the end.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  }
}

// Replaces the forked child with the program and the arguments given.
[[noreturn]] inline void ExecProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// A virtual X display (Xvfb) for runs in a window; the server ends with
// the object, or earlier by Stop (after the programs shown on it).
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay() { Stop(); }

  // Starts the server with its screen's width, height and depth as given;
  // false when there is none.
  bool Start(const char* screen = "1024x768x24") {
    if (!OnPath("Xvfb")) return false;
    // The server picks a free display number and writes it to a pipe: a
    // number chosen here could meet another test's server starting at the
    // same moment, and the runs would talk to the wrong display.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return false;
    server_ = ::fork();
    if (server_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::close(pipeEnds[0]);
      const std::string fd = std::to_string(pipeEnds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", nullptr);
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string number;
    WaitFor(
        [&] {
          pollfd wait{pipeEnds[0], POLLIN, 0};
          char c = 0;
          while (::poll(&wait, 1, 0) > 0 && ::read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
          return c == '\n';
        },
        kSlowMachine);
    ::close(pipeEnds[0]);
    if (number.empty()) return false;
    name_ = ":" + number;
    return server_ > 0;
  }
  void Stop() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    server_ = 0;
  }
  // The display's name for DISPLAY (":N"); empty until it started.
  const std::string& Name() const { return name_; }

 private:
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

}  // namespace orrivel::test
