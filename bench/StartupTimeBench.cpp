// Start-up of the program to its first presented frame: the real program,
// headless, on the sample game, from the moment it is started until the
// frame it shows first is on its (memory) screen. The run is told by an
// input file to write a snapshot at the start of frame 2, which is taken
// right after frame 1 was presented; the time is when the snapshot's file
// appears in the run's folder (inotify), before its picture is compressed.
// Every run starts warm: one run before the timed ones fills the caches.
// ORRIVEL_STARTUP_PROGRAM names another build of the program (an earlier
// commit's, say) to time side by side with this one: each repetition
// starts both, one right after the other (which goes first alternates), so
// both see the same load; the other's figures are the counters other_ms
// and other_cpu_ms, whose medians sit beside this program's.
//
// The peer is the start of a program that does nothing (/bin/true): the
// part of the figure that is the system's, not ours.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A folder of its own for the runs (snapshots, settings, lock files).
class RunFolder {
 public:
  RunFolder() {
    std::string name = "/tmp/orrivel-startup-XXXXXX";
    path_ = mkdtemp(name.data()) != nullptr ? name : "";
  }
  ~RunFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The processor time all threads of a process have had so far (their
// scheduler figures, in ns): on a busy machine the wall time to the first
// frame mostly measures the other processes, this only ours.
double ProcessCpuSeconds(pid_t pid) {
  uint64_t total = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    uint64_t ns = 0;
    if (in >> ns) total += ns;
  }
  return double(total) * 1e-9;
}

// Reads the watched folder's events until one of `mask` comes and answers
// every kind of event that read brought (a file's creation and its rename
// can come in one read); 0 when none of `mask` came in time.
uint32_t AwaitFolderEvents(int notify, uint32_t mask) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    pollfd fd{notify, POLLIN, 0};
    if (poll(&fd, 1, 20000) != 1) return 0;
    const ssize_t got = read(notify, buffer, sizeof buffer);
    if (got <= 0) return 0;
    uint32_t seen = 0;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      seen |= event->mask;
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
    if (seen & mask) return seen;
  }
}

// What one timed run saw, in seconds from its start; negative when it
// failed.
struct RunTimes {
  double firstFile = -1;  // a file appeared in the run's folder (the snapshot begun)
  double fileDone = -1;   // a finished file was renamed into place (the snapshot written)
  double cpu = 0;         // the program's processor time at firstFile, all threads
};

// Starts the program with the arguments in `folder`/run and times it until
// a file appears there and until a finished one is renamed into place (or,
// with watch off, until the program ends: firstFile). Its settings and lock
// files go to folders beside it.
RunTimes TimeRun(const std::vector<std::string>& args, const std::string& folder, bool watch) {
  RunTimes times;
  const std::string run = folder + "/run";
  std::error_code ignored;
  std::filesystem::remove_all(run, ignored);
  std::filesystem::create_directories(run);
  std::filesystem::create_directories(folder + "/data");
  const int notify = inotify_init1(IN_CLOEXEC);
  if (notify < 0) return times;
  if (watch && inotify_add_watch(notify, run.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    close(notify);
    return times;
  }
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + folder, "XDG_DATA_HOME=" + folder + "/data",
                                  "SDL_AUDIODRIVER=dummy"};
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, (folder + "/run.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, run.c_str());
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    close(notify);
    return times;
  }
  auto since = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  RunTimes seen;
  if (const uint32_t events = watch ? AwaitFolderEvents(notify, IN_CREATE | IN_MOVED_TO) : 0; events != 0) {
    seen.firstFile = since();
    seen.cpu = ProcessCpuSeconds(child);
    if ((events & IN_MOVED_TO) || AwaitFolderEvents(notify, IN_MOVED_TO)) seen.fileDone = since();
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!watch) seen.firstFile = since();
  close(notify);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return times;
  return seen;
}

// The arguments that start `program` on the sample game with the input file.
std::vector<std::string> FirstFrameRun(const std::string& program, const std::string& folder) {
  return {program, "--headless", "--input", folder + "/first-frame.input", "/L" ORRIVEL_SAMPLE_GAME};
}

void BM_StartupToFirstPresentedFrame(benchmark::State& state) {
  RunFolder folder;
  {
    std::ofstream input(folder.Path() + "/first-frame.input");
    input << "2 snapshot first\n2 quit\n";
  }
  const std::vector<std::string> args = FirstFrameRun(ORRIVEL_PROGRAM, folder.Path());
  const char* other = std::getenv("ORRIVEL_STARTUP_PROGRAM");
  const std::vector<std::string> otherArgs =
      other != nullptr && *other != '\0' ? FirstFrameRun(other, folder.Path()) : std::vector<std::string>();
  for (const auto* run : {&args, &otherArgs}) {
    if (!run->empty() && TimeRun(*run, folder.Path(), true).fileDone < 0) {  // warms the caches
      state.SkipWithError("a program did not show its first frame (see run.log)");
      return;
    }
  }
  static bool otherFirst = false;
  struct Totals {
    double firstFile = 0, fileDone = 0, cpu = 0;
    void Add(const RunTimes& times) {
      firstFile += times.firstFile;
      fileDone += times.fileDone;
      cpu += times.cpu;
    }
  } sum, otherSum;
  for (auto _ : state) {
    RunTimes mine, others;
    otherFirst = !otherFirst;
    if (!otherArgs.empty() && otherFirst) others = TimeRun(otherArgs, folder.Path(), true);
    mine = TimeRun(args, folder.Path(), true);
    if (!otherArgs.empty() && !otherFirst) others = TimeRun(otherArgs, folder.Path(), true);
    if (mine.fileDone < 0 || (!otherArgs.empty() && others.fileDone < 0)) {
      state.SkipWithError("a program did not show its first frame");
      return;
    }
    state.SetIterationTime(mine.firstFile);
    sum.Add(mine);
    otherSum.Add(others);
  }
  // The program's own processor time to its first frame, all threads; and
  // the time until its snapshot of that frame was written (the program's
  // start to its first frame, plus writing the picture: comparable between
  // builds whatever point of the writing their files appear at).
  const double perRun = 1000 / double(state.iterations());
  state.counters["cpu_ms"] = benchmark::Counter(sum.cpu * perRun);
  state.counters["snapshot_ms"] = benchmark::Counter(sum.fileDone * perRun);
  if (!otherArgs.empty()) {
    state.counters["other_ms"] = benchmark::Counter(otherSum.firstFile * perRun);
    state.counters["other_cpu_ms"] = benchmark::Counter(otherSum.cpu * perRun);
    state.counters["other_snapshot_ms"] = benchmark::Counter(otherSum.fileDone * perRun);
  }
}
BENCHMARK(BM_StartupToFirstPresentedFrame)
    ->UseManualTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_PeerStartOfAProgramThatDoesNothing(benchmark::State& state) {
  RunFolder folder;
  const std::vector<std::string> args = {"/bin/true"};
  for (auto _ : state) {
    const double seconds = TimeRun(args, folder.Path(), false).firstFile;
    if (seconds < 0) {
      state.SkipWithError("/bin/true did not run");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_PeerStartOfAProgramThatDoesNothing)
    ->UseManualTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
