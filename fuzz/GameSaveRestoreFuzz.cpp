// Loads a hostile save state into the running game the way the program
// loads one, and goes on playing from it: the game's save service checks the
// blob and restores it through its port (the script host's restore), a
// text-adventure frame that took its block resumes its run and reads on from
// the restored page (its screen and music put back), the scenes' script
// steps a few frames on the restored variables (string variables read by
// string natives), the snapshot the blob carried is restored in turn as the
// snapshot natives restore it, and the game saves its state again.
//
// Input: one mode byte, then the state blob. Mode bit 0: a frame is open and
// has read the story's first page before the load; bit 1: the save after
// the load takes the text and the snapshot.
//
// The game is real and headless, made once per process (its folder with
// scripts, a story, the frame's pictures and music under the temporary
// folder, removed at exit); its scripts are booted again for each input and
// dropped after it, as the program drops them when it ends.
//
// ORRIVEL_SAVE_RESTORE_SEEDS=<folder> makes the first run write seeds there:
// blobs the game itself builds (with and without a frame, text and a
// carried snapshot) and one of them cut short.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "FuzzKeptLibraries.h"
#include "FontconfigBlocks.h"
#include "SobAssembler.h"
#include "TobCompiler.h"
#include "display/DisplayScreenDevice.h"
#include "frame/FramePictures.h"
#include "frame/TgsFrame.h"
#include "frame/TgsFrameNatives.h"
#include "game/AppSettings.h"
#include "game/ConfirmBox.h"
#include "game/GameApplication.h"
#include "game/GameSaveService.h"
#include "natives/GameSaveState.h"
#include "natives/GameControlHost.h"
#include "natives/GameScriptHost.h"
#include "natives/NativeCatalog.h"
#include "natives/ProcessObjects.h"
#include "natives/SystemNativePort.h"
#include "platform/DesktopShell.h"
#include "platform/DialogService.h"
#include "platform/FileDialogs.h"
#include "platform/InputSource.h"
#include "platform/Messages.h"
#include "platform/ScriptedRun.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessInput.h"
#include "resource/BaseFolder.h"
#include "script/NativeArgs.h"
#include "sound/OggFixture.h"

namespace {

using namespace orrivel;

constexpr uint8_t kModeFrame = 1;
constexpr uint8_t kModeFullSave = 2;
// Frames a wait inside an input may pump before the pump answers as for a
// closing program.
constexpr int kPumpsPerWait = 6;
// Frames the scripts run after the load.
constexpr int kFramesAfterLoad = 3;
// The settings byte of the player's "always skip" choice.
constexpr size_t kSettingAlwaysSkip = 3;

// The game's variables, in the order the story names them too: each save
// scope holds a number and a string buffer, and a normal number stays out
// of saves.
constexpr const char* kVariables = R"(
vars
  int  score save = 120
  str  title save size 16 = "chapter one"
  int  choice save = 0
  int  volume autosave = 80
  str  name autosave size 8 = "42"
  int  scratch = 0
)";

// The scenes' script: each frame it measures the title, reads the name as
// a number and counts on from the score.
constexpr const char* kScenes = R"(
scene MAIN
loop:
  mov $title @titleArg
  native !StrLen @titleArg @length
  mov $name @nameArg
  native !StrToInt @nameArg @number
  add $score @length $scratch
  yield
  jmp @loop
data
length:   word 0
number:   word 0
titleArg: word 0
nameArg:  word 0
)";

// The frame's story: a page with music, a background along a transition,
// a speaker and a choice, then a page for each answer.
constexpr const char* kStoryModule = "T";
constexpr const char* kStory = R"(
module T tob1 choices 3
label start:
[12 0][bgm 1 100 1][bg_change "SYS/MS_BAR.ELG" 20 0x000000][wait_transition 1]
[name "me" "WT0001"]Rain.[br]Again.
[choices _ "one" "two"][choose]
[1 if $choice[0] @two]
[12 1]Sun.[page]
label two:
[12 2]Snow.[page]
)";

std::vector<uint8_t> Music() {
  constexpr uint32_t kRate = 22050;
  return orrivel::testing::EncodeOgg(kRate, 1, orrivel::testing::Sine(kRate, 1, kRate / 4, 440.0, 12000.0));
}

void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "GameSaveRestoreFuzz: %s\n", why.c_str());
  std::abort();
}

// The game under the fuzzer, for the process's whole life.
class RestoreGame {
 public:
  RestoreGame()
      : scopedBackend_(backend_),
        scopedSource_(source_),
        scopedDialogs_(dialogs_),
        scopedFileDialogs_(fileDialogs_),
        scopedShell_(shell_) {
    orrivel::fuzz::KeepLibrariesBesideTheProgramLoaded();
    MakeGameFolder();
    backend_.SetRuntimeFolder(folder_.string());
    SetBaseFolderForTest("");
    SetProcessObjects(&processObjects_);
    SetConfirmBox(&confirmBox_);
    app_ = std::make_unique<GameApplication>();
    app_->commandLine = commandLine_.c_str();
    app_->showCommand = platform::SW_SHOWNORMAL;
    if (app_->Init() != 0) Fail("the game did not start");
    // The player's "always skip" setting: a frame that takes a load back
    // shows the restored screen at once instead of fading it in. The fade
    // presents the whole screen frame after frame for half a second of the
    // game's clock (seconds of drawing an input with the sanitizers), and
    // nothing here looks at what it shows.
    app_->settings.blocks.appConfig[kSettingAlwaysSkip] = 1;
    app_->isActive = true;
    app_->scriptedRun = &run_;
    app_->framePump = [this] {
      if (duringWait_) std::exchange(duringWait_, {})();
      return pumpsLeft_-- > 0 ? 1 : 0;
    };
  }

  GameApplication& App() { return *app_; }
  void Close() {
    processObjects_.StopSoundManager();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Fresh scripts for an input, with a frame that has read the story as
  // far as its waits' few frames let it, when asked; false when they cannot
  // be made.
  bool Boot(bool withFrame) {
    app_->endRequested = false;
    pumpsLeft_ = kPumpsPerWait;
    if (app_->BootScripts() != 0 || !app_->scripts) return false;
    if (!withFrame) return true;
    TgsFrame* frame = OpenFrame();
    if (!frame || frame->LoadScriptByName(kStoryModule) != 0 || frame->BeginRun(false) != 0) return false;
    frame->ReadText();
    return true;
  }
  TgsFrame* Frame() { return app_->scripts ? app_->scripts->TextFrameSlot().frame.get() : nullptr; }
  GameSaveService& Saves() {
    auto* saves = dynamic_cast<GameSaveService*>(&SystemSaves());
    if (!saves) Fail("the game's save service is not installed");
    return *saves;
  }
  // One frame of the game outside any wait.
  void Pump() {
    pumpsLeft_ = kPumpsPerWait;
    app_->PumpFrame();
  }
  // Lets the frame's waits pump their few frames again.
  void AllowWaits() { pumpsLeft_ = kPumpsPerWait; }
  // Runs `work` once, inside the next wait's first frame (where a player
  // saves from the system menu while the story waits).
  void DuringNextWait(std::function<void()> work) { duringWait_ = std::move(work); }
  // Drops what the input made, in the order the program drops it when it
  // ends.
  void Drop() {
    if (TgsFrame* frame = Frame()) frame->EndRun();
    if (auto* saves = dynamic_cast<GameSaveService*>(&SystemSaves())) saves->DiscardStateSnapshot();
    app_->timerLists[1].Clear();
    processObjects_.Controls().DeleteAll();
    processObjects_.ControlHost().Clear();
    app_->movies.Close();
    app_->scripts.reset();
    if (DisplayScreenDevice* display = app_->Display()) {
      display->SetScreenImage(0, 0);
      display->DeleteAll();
      display->DeleteAllFonts();
    }
    app_->sound.DeleteAllSounds();
    backend_.ClearTranscript();
  }

 private:
  // The frame as a script's create native makes it.
  TgsFrame* OpenFrame() {
    GameScriptHost& host = *app_->scripts;
    const uint32_t cells = host.Space().Allocate(12);
    if (cells == 0) return nullptr;
    NativeArgs create(host.Space(), nullptr, cells);
    const uint32_t made = host.Natives()[ScriptNativeNumber(tgs_natives::kCreateFrame)](create);
    host.Space().Free(cells);
    return made == 0 ? Frame() : nullptr;
  }

  void MakeGameFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orrivel-restore-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
    folder_ = pattern;
    commandLine_ = "/L" + folder_.string();
    AppSettings settings;
    settings.SetSaveFolderMode(1);
    settings.info[0] = "RESTOREFUZZ";
    settings.window[0] = 2;
    // A small screen keeps each frame cheap.
    settings.system[0] = 320 & 0xFF;
    settings.system[1] = 320 >> 8;
    settings.system[2] = 240;
    settings.system[3] = 0;
    Write("script/VQ_APP.SYS", EncodeSystemFile(settings.system));
    Write("script/VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    Write("USER.CFG", EncodeUserConfig(settings));
    Write("BGM/BGM01.OGG", Music());
    std::string error;
    sob::Project project;
    if (!sob::Assemble(std::string(kVariables) + kScenes, project, error)) Fail(error);
    for (auto& [name, bytes] : sob::ProjectFiles(project)) Write("script/" + name, bytes);
    tob::Story story;
    if (!tob::Compile(std::string(kVariables) + kStory, story, error)) Fail(error);
    for (auto& [name, bytes] : tob::StoryFiles(story))
      if (name != "TGS_INIT.DAT") Write("script/" + name, bytes);
    orrivel::test::WriteRunPictures(*this);
  }

 public:
  // For the picture writer.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) { WriteBytes(folder_ / name, bytes); }

 private:
  platform::ScriptedRun run_{{}, true};
  platform::HeadlessBackend backend_;
  platform::ScopedBackend scopedBackend_;
  platform::HeadlessInput source_;
  platform::ScopedInputSource scopedSource_;
  // Every dialog and file dialog is cancelled.
  platform::ScriptedDialogs dialogs_;
  platform::ScopedDialogs scopedDialogs_;
  platform::ScriptedFileDialogs fileDialogs_;
  platform::ScopedFileDialogs scopedFileDialogs_;
  platform::RecordingDesktopShell shell_;
  platform::ScopedDesktopShell scopedShell_;
  ProcessObjects processObjects_;
  ConfirmBox confirmBox_;
  std::filesystem::path folder_;
  std::string commandLine_;
  std::unique_ptr<GameApplication> app_;
  int pumpsLeft_ = 0;
  std::function<void()> duringWait_;
};

RestoreGame& Game() {
  // Never destroyed: the game lives as long as the process.
  static RestoreGame* game = [] {
    auto* made = new RestoreGame;
    std::atexit([] { Game().Close(); });
    return made;
  }();
  return *game;
}

// The game's setting that puts the text and the snapshot into a save.
void SetFullSaves(GameApplication& app, bool full) {
  app.settings.blocks.appConfig[GameSaveService::kSaveHistory] = full ? 1 : 0;
}

// What a load may answer once its check answered `check`: a damaged or
// refused blob changes nothing, variables that stop matching are restored
// as far as they match, and a blob that checks sound may still be refused
// by the frame's modules.
bool RestoreAgreesWithCheck(int32_t check, int32_t restored) {
  switch (check) {
    case kGameStateOk:
      return restored == kGameStateOk || restored == kGameStateRefused;
    case kGameStateNoBlob:
      return restored == kGameStateNoBlob;
    case kGameStateVariablesDiffer:
      return restored == kGameStateVariablesDiffer;
    default:
      return restored == kGameStateRefused;
  }
}

// What follows a restore: a frame that took its block resumes its run on
// the restored page (its screen and music put back) and reads on, and the
// scripts run a few frames on the restored variables.
void PlayOn(RestoreGame& game) {
  if (TgsFrame* frame = game.Frame(); frame && frame->ReapplyPending()) {
    game.AllowWaits();
    if (frame->BeginRun(true) == 0) {
      game.AllowWaits();
      frame->ReadText();
    }
  }
  for (int i = 0; i < kFramesAfterLoad && game.App().scripts; ++i) game.Pump();
}

void LoadAndPlay(RestoreGame& game, uint8_t mode, std::span<const uint8_t> blob) {
  GameApplication& app = game.App();
  GameSaveService& saves = game.Saves();
  SaveServicePorts& ports = saves.Ports();
  const int32_t check = ports.checkState(blob);
  const int32_t restored = ports.restoreState(blob);
  if (!RestoreAgreesWithCheck(check, restored)) {
    std::fprintf(stderr, "GameSaveRestoreFuzz: the check answered %d, the restore %d\n", check, restored);
    __builtin_trap();
  }
  PlayOn(game);
  if (!app.scripts) return;
  std::string comment;
  app.scripts->GetCommentText(comment);
  // The snapshot the blob carried, restored as the snapshot natives do.
  if (saves.HasStateSnapshot() && saves.RestoreStateSnapshot() == 0) PlayOn(game);
  if (!app.scripts) return;
  SetFullSaves(app, (mode & kModeFullSave) != 0);
  std::vector<uint8_t> again;
  ports.buildState(again, true);
}

// Seeds: the states this game builds, with the mode byte each was made in.
// A game with a frame saves inside the story's first wait, as a player
// saves from the system menu; one without, between frames.
void WriteSeeds(RestoreGame& game, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  GameApplication& app = game.App();
  struct Seed {
    const char* name;
    uint8_t mode;
    bool snapshot;  // a snapshot taken first, carried by the state
    bool cut;       // the state cut short
  } seeds[] = {
      {"bare.bin", 0, false, false},
      {"text-and-snapshot.bin", kModeFullSave, true, false},
      {"frame.bin", kModeFrame, false, false},
      {"frame-text-and-snapshot.bin", kModeFrame | kModeFullSave, true, false},
      {"frame-text-cut.bin", kModeFrame | kModeFullSave, true, true},
  };
  for (const Seed& seed : seeds) {
    std::vector<uint8_t> blob;
    int32_t built = -1;
    auto save = [&] {
      GameScriptHost& host = *app.scripts;
      const std::string page = "#Aki\\It rains.\\Again.";
      host.Message().SetText(reinterpret_cast<const uint8_t*>(page.c_str()), page.size() + 1);
      host.Message().AddItem("one");
      host.Space().Write32(host.LiveRecords()[0].address, 7);
      SetFullSaves(app, (seed.mode & kModeFullSave) != 0);
      if (seed.snapshot && game.Saves().TakeStateSnapshot() != 0) return;
      built = game.Saves().Ports().buildState(blob, true);
    };
    const bool withFrame = (seed.mode & kModeFrame) != 0;
    if (withFrame) game.DuringNextWait(save);
    if (!game.Boot(withFrame)) Fail(std::string("no game for ") + seed.name);
    if (!withFrame) save();
    game.DuringNextWait({});
    if (built != 0) Fail(std::string("no state for ") + seed.name);
    if (seed.cut) blob.resize(blob.size() * 2 / 3);
    blob.insert(blob.begin(), seed.mode);
    WriteBytes(folder / seed.name, blob);
    game.Drop();
  }
  std::printf("GameSaveRestoreFuzz: seeds written to %s\n", folder.c_str());
}

}  // namespace

// The game is made before the first input, so that the time it takes to
// make is not counted against that input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Game();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RestoreGame& game = Game();
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    if (const char* folder = std::getenv("ORRIVEL_SAVE_RESTORE_SEEDS")) WriteSeeds(game, folder);
  }
  const uint8_t mode = size > 0 ? data[0] : 0;
  const std::span<const uint8_t> blob = size > 0 ? std::span<const uint8_t>(data + 1, size - 1)
                                                 : std::span<const uint8_t>();
  if (game.Boot((mode & kModeFrame) != 0)) LoadAndPlay(game, mode, blob);
  game.Drop();
  return 0;
}
