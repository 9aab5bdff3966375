// What the running game holds after a script made and deleted each kind of
// object N times, and after N screen-mode changes with objects alive: the
// game runs headless on a folder of its own, the cycles go through the
// game's own natives, and each benchmark reports as counters the heap
// bytes in use (malloc's count, after giving back what it can) grown over
// the cycles, and the engine's own objects and the mixer's entries left
// beyond those of the first cycles. Flat means zero growth per kind.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SobAssembler.h"
#include "game/AppSettings.h"
#include "game/ConfirmBox.h"
#include "game/GameApplication.h"
#include "game/ScriptObjectCycles.h"
#include "natives/ProcessObjects.h"
#include "platform/Backend.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/BaseFolder.h"
#include "sound/OggFixture.h"

namespace orrivel {
namespace {

using testing::EngineHeld;
using testing::EngineHeldNow;
using testing::ScriptObjectCycles;

constexpr int kWarmUp = 8;

size_t HeapInUse() {
  malloc_trim(0);
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double Grown(size_t before, size_t after) { return double(after) - double(before); }

// A game folder with the scene settings, scripts that wait, and the
// sound the sound kinds load; the process-wide objects as the program
// makes them, and the headless window system.
class BenchGame {
 public:
  BenchGame() {
    std::string name = "/tmp/orrivel-held-XXXXXX";
    folder_ = mkdtemp(name.data()) != nullptr ? name : "";
    std::filesystem::create_directories(folder_ + "/script");
    previousObjects_ = SetProcessObjects(&objects_);
    previousBox_ = SetConfirmBox(&box_);
    previousBackend_ = platform::SetBackend(&backend_);
    backend_.SetRuntimeFolder(folder_);
    savedBase_ = SetBaseFolderForTest("");
    AppSettings settings;
    settings.SetSaveFolderMode(5);
    settings.system[14] = 1;
    settings.system[16] = 1;
    settings.system[19] = 2;
    settings.info[0] = "HELD";
    settings.window[0] = 2;
    settings.user[10] = 1;
    settings.appConfig[160] = 2;
    settings.appConfig[161] = 1;
    Write("script/VQ_APP.SYS", EncodeSystemFile(settings.system));
    Write("script/VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    Write("USER.CFG", EncodeUserConfig(settings));
    Write("APP_CFG.DAT", EncodeAppConfig(settings.appConfig));
    sob::Project project;
    std::string error;
    ready_ = sob::Assemble("scene MAIN\nwait:\n  yield\n  jmp @wait\n", project, error);
    for (auto& [file, bytes] : sob::ProjectFiles(project)) Write("script/" + file, bytes);
    Write(testing::kCycleSoundName, testing::EncodeOgg(22050, 1, testing::Sine(22050, 1, 2205, 440, 8000)));
  }
  ~BenchGame() {
    platform::SetBackend(previousBackend_);
    SetConfirmBox(previousBox_);
    SetProcessObjects(previousObjects_);
    SetBaseFolderForTest(savedBase_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  bool Ready() const { return ready_ && !folder_.empty(); }
  ProcessObjects& Objects() { return objects_; }

  // Runs the game; step runs each frame once the scripts are up and says
  // whether to go on.
  bool Run(GameApplication& app, const std::function<bool(GameScriptHost&)>& step, uint32_t limit) {
    app.framePump = [&] {
      if (!app.scripts) return 1;
      return step(*app.scripts) ? 1 : 0;
    };
    app.frameLimit = limit;
    const std::string commandLine = "/L" + folder_;
    return app.Run(nullptr, nullptr, commandLine.c_str(), platform::SW_SHOWNORMAL) == 0;
  }

 private:
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder_ + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  std::string folder_;
  bool ready_ = false;
  ProcessObjects objects_;
  ConfirmBox box_;
  platform::HeadlessBackend backend_;
  ProcessObjects* previousObjects_ = nullptr;
  ConfirmBox* previousBox_ = nullptr;
  platform::Backend* previousBackend_ = nullptr;
  std::string savedBase_;
};

void ReportGrowth(benchmark::State& state, size_t heapBefore, size_t heapAfter, const EngineHeld& before,
                  const EngineHeld& after) {
  auto objects = [](const EngineHeld& h) {
    return double(h.images + h.sceneObjects + h.fonts + h.sprites + h.controls + h.looseSounds + h.handles);
  };
  state.counters["heap_grown_bytes"] = Grown(heapBefore, heapAfter);
  state.counters["engine_objects_grown"] = objects(after) - objects(before);
  state.counters["mixer_entries_grown"] = double(after.mixerEntries) - double(before.mixerEntries);
}

// Argument: the kind's place in the list of kinds; the cycles per run.
void BM_HeldAfterCycles(benchmark::State& state) {
  const size_t kind = size_t(state.range(0));
  const int cycles = int(state.range(1));
  for (auto _ : state) {
    BenchGame game;
    if (!game.Ready()) {
      state.SkipWithError("no game folder");
      return;
    }
    GameApplication app;
    size_t heapBefore = 0, heapAfter = 0;
    EngineHeld before, after;
    std::string name;
    game.Run(
        app,
        [&](GameScriptHost& host) {
          ScriptObjectCycles made(host);
          if (kind >= made.Kinds().size()) return false;
          const testing::ObjectCycle& cycle = made.Kinds()[kind];
          name = cycle.name;
          for (int i = 0; i < kWarmUp; ++i) cycle.cycle();
          before = EngineHeldNow(app, game.Objects());
          heapBefore = HeapInUse();
          for (int i = 0; i < cycles; ++i) cycle.cycle();
          heapAfter = HeapInUse();
          after = EngineHeldNow(app, game.Objects());
          if (made.Failures() != 0) name += " (not made)";
          return false;
        },
        10);
    if (name.empty()) {
      state.SkipWithError("no such kind");
      return;
    }
    state.SetLabel(name);
    ReportGrowth(state, heapBefore, heapAfter, before, after);
  }
}
BENCHMARK(BM_HeldAfterCycles)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 24, 1), {1000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Argument: the screen-mode changes, one a frame, with nine 640x480
// pictures and three sprites alive.
void BM_HeldAfterScreenModeChanges(benchmark::State& state) {
  const int changes = int(state.range(0));
  for (auto _ : state) {
    BenchGame game;
    if (!game.Ready()) {
      state.SkipWithError("no game folder");
      return;
    }
    GameApplication app;
    std::unique_ptr<ScriptObjectCycles> made;
    int done = 0;
    size_t heapBefore = 0, heapAfter = 0;
    EngineHeld before, after;
    game.Run(
        app,
        [&](GameScriptHost& host) {
          if (!made) {
            made = std::make_unique<ScriptObjectCycles>(host);
            made->Call(0, {0, 1});
            for (int i = 0; i < 3; ++i) {
              made->Call(228, {640, 480, 32, 0});
              made->Call(219, {640, 480});
              made->Call(399, {made->Call(236, {320, 240, 32, 1}), 65535});
            }
            return true;
          }
          made->Call(10, {done % 2 == 0 ? 2u : 3u});
          ++done;
          if (done == 2) {
            before = EngineHeldNow(app, game.Objects());
            heapBefore = HeapInUse();
          }
          if (done < changes + 2) return true;
          heapAfter = HeapInUse();
          after = EngineHeldNow(app, game.Objects());
          return false;
        },
        uint32_t(changes + 50));
    ReportGrowth(state, heapBefore, heapAfter, before, after);
  }
}
BENCHMARK(BM_HeldAfterScreenModeChanges)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orrivel
