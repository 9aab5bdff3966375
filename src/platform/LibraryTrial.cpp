#include "platform/LibraryTrial.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace orrivel::platform {
namespace {

// The child knows its mode by both: a program started by hand with the
// flag alone does not take it.
constexpr const char* kTrialFlag = "--orrivel-library-trial";
constexpr const char* kTrialVariable = "ORRIVEL_LIBRARY_TRIAL";
// Where the child writes its reports, and where its first library lies.
constexpr int kReportFd = 3;
constexpr int kFirstLibraryFd = 4;
// Libraries tried by one child (each holds a descriptor there).
constexpr size_t kMostPerChild = 256;
// A child that reports nothing for this long is stopped, and the library it
// was on is refused: a library that hangs while loading would hang the
// program's start just the same.
constexpr std::chrono::seconds kTrialLimit{60};

// The program that runs the trials: the small one beside this program when
// it is there, else this program itself.
std::string TrialProgram() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) {
    std::string self(buffer, size_t(n));
    const size_t slash = self.rfind('/');
    if (slash != std::string::npos) {
      const std::string beside = self.substr(0, slash + 1) + "orrivel-library-trial";
      if (::access(beside.c_str(), X_OK) == 0) return beside;
    }
  }
  return "/proc/self/exe";
}

std::string ChildName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

// The child's work: argv holds the report descriptor, the number of
// libraries, then for each its descriptor, the number of names and the
// names. One line per library, written as soon as it is done, so that the
// parent knows which library a child that dies was on.
[[noreturn]] void RunTrialsHere(int argc, char** argv) {
  // A fault ends the child at once, as the system's default does, for the
  // parent to see: whatever handler a runtime set up before (a sanitizer's
  // report) has nothing to tell and would only take time.
  for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) ::signal(fault, SIG_DFL);
  int at = 2;
  auto next = [&]() -> const char* { return at < argc ? argv[at++] : ""; };
  const int report = std::atoi(next());
  const int count = std::atoi(next());
  for (int t = 0; t < count; ++t) {
    const int fd = std::atoi(next());
    const int names = std::atoi(next());
    std::vector<const char*> lookups;
    for (int i = 0; i < names; ++i) lookups.push_back(next());
    void* handle = ::dlopen(ChildName(fd).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      std::string text = why != nullptr ? why : "load failed";
      std::replace(text.begin(), text.end(), '\n', ' ');
      WriteAll(report, std::to_string(t) + " no " + text + "\n");
      continue;
    }
    for (const char* name : lookups) (void)::dlsym(handle, name);
    // Unloading runs the library's finalisers, as the program's end would.
    ::dlclose(handle);
    WriteAll(report, std::to_string(t) + " ok\n");
  }
  ::_exit(0);
}

bool InTrialMode(int argc, char** argv, char** envp) {
  if (argc < 4 || argv == nullptr || std::strcmp(argv[1], kTrialFlag) != 0) return false;
  const size_t length = std::strlen(kTrialVariable);
  for (char** e = envp; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, kTrialVariable, length) == 0 && std::strcmp(*e + length, "=1") == 0) return true;
  }
  return false;
}

// Runs before the program's own start-up (the loader passes the arguments
// to constructors): a trial child does its trials and ends, and nothing of
// the program runs in it.
__attribute__((constructor(101))) void TakeTrialMode(int argc, char** argv, char** envp) {
  if (InTrialMode(argc, argv, envp)) RunTrialsHere(argc, argv);
}

std::string DescribeEnd(int status, bool stopped) {
  if (stopped) return "a trial load of it did not finish";
  if (WIFSIGNALED(status)) return "a trial load of it ended with signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "a trial load of it ended with status " + std::to_string(WEXITSTATUS(status));
  return "a trial load of it failed";
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class TrialChild {
 public:
  TrialChild(const std::vector<LibraryTrial>& trials, size_t first, size_t end)
      : trials_(trials), first_(first), end_(end) {}

  // Tries trials [first, end); fills their outcomes up to the one the child
  // died on (included) and returns the index after it.
  size_t Run(std::vector<std::string>& outcomes) {
    std::vector<bool> reported(end_ - first_, false);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return Refuse(outcomes, "no trial load could be started");
    const pid_t pid = Spawn(pipeFds[1]);
    ::close(pipeFds[1]);
    if (pid < 0) {
      ::close(pipeFds[0]);
      return Refuse(outcomes, "no trial load could be started");
    }
    const bool stopped = !ReadReports(pipeFds[0], outcomes, reported);
    ::close(pipeFds[0]);
    if (stopped) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const auto missing = std::find(reported.begin(), reported.end(), false);
    if (missing == reported.end()) return end_;
    const size_t culprit = first_ + size_t(missing - reported.begin());
    outcomes[culprit] = trials_[culprit].shownName + ": " + DescribeEnd(status, stopped);
    return culprit + 1;
  }

 private:
  size_t Refuse(std::vector<std::string>& outcomes, const std::string& why) {
    for (size_t t = first_; t < end_; ++t) outcomes[t] = trials_[t].shownName + ": " + why;
    return end_;
  }

  pid_t Spawn(int reportFd) {
    const int count = int(end_ - first_);
    // Every descriptor goes to its place from a copy above all the places,
    // so that no move overwrites one still to be moved.
    const int above = kFirstLibraryFd + count + 1;
    std::vector<int> copies;
    auto copyAbove = [&](int fd) {
      const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, above);
      copies.push_back(copy);
      return copy;
    };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // What the libraries print while they load is not the program's.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    bool copied = true;
    const int report = copyAbove(reportFd);
    copied &= report >= 0;
    if (report >= 0) posix_spawn_file_actions_adddup2(&actions, report, kReportFd);
    std::vector<std::string> args = {"orrivel-library-trial", kTrialFlag, std::to_string(kReportFd),
                                     std::to_string(count)};
    for (size_t t = first_; t < end_; ++t) {
      const int copy = copyAbove(trials_[t].fd);
      copied &= copy >= 0;
      const int place = kFirstLibraryFd + int(t - first_);
      if (copy >= 0) posix_spawn_file_actions_adddup2(&actions, copy, place);
      args.push_back(std::to_string(place));
      args.push_back(std::to_string(trials_[t].names.size()));
      for (const std::string& name : trials_[t].names) args.push_back(name);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string mode = std::string(kTrialVariable) + "=1";
    std::vector<char*> envp;
    const size_t length = std::strlen(kTrialVariable);
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
      if (std::strncmp(*e, kTrialVariable, length) != 0 || (*e)[length] != '=') envp.push_back(*e);
    }
    envp.push_back(mode.data());
    envp.push_back(nullptr);
    // The child starts with no signal blocked or handled, whatever the
    // calling thread has: a fault must end it, and be seen here.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const std::string program = TrialProgram();
    const int rc = copied ? ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data())
                          : ENFILE;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (const int copy : copies)
      if (copy >= 0) ::close(copy);
    return rc == 0 ? pid : -1;
  }

  // Reads the child's lines until it closes its end; false when it stayed
  // silent past the limit.
  bool ReadReports(int fd, std::vector<std::string>& outcomes, std::vector<bool>& reported) {
    std::string pending;
    char buffer[4096];
    for (;;) {
      pollfd wait{fd, POLLIN, 0};
      const int ready = ::poll(&wait, 1, int(std::chrono::milliseconds(kTrialLimit).count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return true;
      pending.append(buffer, size_t(n));
      for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        TakeReport(pending.substr(0, end), outcomes, reported);
        pending.erase(0, end + 1);
      }
    }
  }

  void TakeReport(const std::string& line, std::vector<std::string>& outcomes, std::vector<bool>& reported) {
    char* rest = nullptr;
    const unsigned long index = std::strtoul(line.c_str(), &rest, 10);
    if (rest == line.c_str() || index >= reported.size()) return;
    const std::string word(rest);
    const size_t t = first_ + index;
    reported[index] = true;
    if (word == " ok") return;
    const std::string why = word.rfind(" no ", 0) == 0 ? word.substr(4) : "a trial load of it failed";
    outcomes[t] = ReplaceAll(why, ChildName(kFirstLibraryFd + int(index)), trials_[t].shownName);
  }

  const std::vector<LibraryTrial>& trials_;
  size_t first_;
  size_t end_;
};

}  // namespace

std::vector<std::string> RunLibraryTrials(const std::vector<LibraryTrial>& trials) {
  std::vector<std::string> outcomes(trials.size());
  size_t next = 0;
  while (next < trials.size()) {
    const size_t end = std::min(trials.size(), next + kMostPerChild);
    next = TrialChild(trials, next, end).Run(outcomes);
  }
  return outcomes;
}

}  // namespace orrivel::platform
