// Drives the game's natives the way a hostile script would: the input is a
// short sequence of native calls (any of the 806 numbers) whose cells are
// drawn from a table of hostile values (limits, addresses inside, at the
// edge of and outside the arena, tiny buffers, handles returned by earlier
// calls, forged and stale handles, bad texts, paths that leave the game), so
// objects are made, used, deleted and used again. Frames are pumped between
// calls so what the calls left is stepped and drawn.
//
// The calls run in the real game, wired as the headless program wires it
// (process objects, confirmation box, the scripted run's virtual clock): one
// GameApplication per process, started once. Its scripts are booted for
// each group of inputs (a fuzz input is a group of one) and everything the
// calls made is dropped after it, the way the program drops it when it
// ends. Whatever would wait for a player answers at once: dialogs and
// message boxes press their default or cancel button, file dialogs cancel
// or name a file in the save folder, the text-input window is accepted and
// the settings sheet closed as they open, and the frame pump lets a wait run
// only a few frames. The game folder (with its save folder) is a fresh
// folder under the temporary folder, removed when the process ends.
//
// An input (or one input of a group) that begins with a lend magic
// (kLendMagics: each keeps to the plans there were when it was added)
// lends: its steps make an object (a font, a picture, a canvas, a sprite,
// a control, a sound), hand it to a native that keeps it (a control drawn
// with the font, a button or sprite on the picture, an animation player
// drawing into the picture and a message window's wait cursor cut from it,
// the screen, the frame and the controls on the canvas, an action on the
// sprite, the message window bound to a window, a mouth following the
// sound, a copy of it, its fades, the sound manager's channel and music
// sounds driven by handle, a movie playing over the screen's canvas, an
// animation's task and layouts on the canvas, the frame running its story
// on it),
// delete the object through one of its routes (by handle, by group, all at
// once) and use the holder again (measure, draw, render, present, step, end
// the frame), between plain hostile calls. From the keys' magic on, the
// input's player also clicks or presses keys through its frames (turns the
// story's pages, hides the window, holds the skip key, moves through the
// choices), so that runs reach the story's choice wait before the canvas
// goes.
//
// Left out: native 158 (RunProcess) starts the program a script names, which
// is what it is for; run from random texts it would start whatever program
// a text happens to name.
//
// ORRIVEL_NATIVES_FUZZ_RUNS=<count>[:<seed>[:<inputs per host>]] in the
// environment makes a replay run (fuzz_NativesFuzz without libFuzzer) also
// run that many seeded random inputs, in groups that share a script host
// (64 by default), and report the number that ran. Such a process writes
// everything it runs to ORRIVEL_NATIVES_FUZZ_RECORD (default
// "natives-run.bin") as it goes, an input at a time, every group from the
// process's start on: the game lives as long as the process, so a fault may
// need what earlier groups left in it, and the file a failed run leaves
// replays the whole run in order, each group on a host of its own as it
// ran. An input that runs past 60 seconds ends the process (status 70).
// fuzz/run_natives_campaign.sh runs such seeded chunks in worlds of their
// own and checks that nothing was written outside the game folder.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzKeptLibraries.h"
#include "FontconfigBlocks.h"
#include "base/HandleSpace.h"
#include "SobAssembler.h"
#include "TobCompiler.h"
#include "elg/BmpWriter.h"
#include "frame/FramePictures.h"
#include "layout/LayoutWriter.h"
#include "game/AppSettings.h"
#include "game/ConfirmBox.h"
#include "game/GameApplication.h"
#include "natives/GameScriptHost.h"
#include "natives/NativeCatalog.h"
#include "natives/GameControlHost.h"
#include "natives/ProcessObjects.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"
#include "platform/DesktopShell.h"
#include "platform/DialogService.h"
#include "platform/FileDialogs.h"
#include "platform/InputSource.h"
#include "platform/Messages.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/media/TestMovieWriter.h"
#include "resource/BaseFolder.h"
#include "script/NativeArgs.h"
#include "script/ScriptAddressSpace.h"
#include "sound/OggFixture.h"
#include "sound/VorbisCodec.h"

// A sanitizer build can say where an input hangs.
#if defined(__SANITIZE_ADDRESS__)
#define ORRIVEL_FUZZ_STACK_TRACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORRIVEL_FUZZ_STACK_TRACE 1
#endif
#endif
#ifdef ORRIVEL_FUZZ_STACK_TRACE
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using namespace orrivel;

constexpr uint32_t kRunProcess = 158;
// Calls an input makes at most, and frames one wait may pump.
constexpr size_t kMaxCalls = 24;
constexpr int kPumpsPerInput = 6;
// Frames an input whose player presses keys may pump: enough for the
// story's page to reveal its text, turn, and reach its choices.
constexpr int kPumpsPerPressingInput = 40;

constexpr const char* kScripts = R"(
scene MAIN
  yield
  ret
)";

// The players' strip: four 4 x 4 cells, half opaque grey, half clear.
constexpr const char* kStripFile = "STRIP.BMP";
std::vector<uint8_t> StripPicture() {
  tools::BmpFile file;
  file.width = 16;
  file.height = -4;
  file.bitCount = 32;
  file.data.assign(16 * 4 * 4, 0);
  for (size_t at = 0; at < file.data.size(); at += 4)
    if ((at / 4) % 4 < 2) file.data[at] = file.data[at + 1] = file.data[at + 2] = file.data[at + 3] = 0xC0;
  return tools::WriteBmpFile(file);
}

// The animations' and layouts' files: a LAG animation of two pictures in
// three sequences (two pictures, one, none), a layout of two parts for a
// canvas and one of two controls, with their pictures.
constexpr const char* kAnimationFile = "ANIM.LAG";
constexpr const char* kLayoutFile = "UI\\SCREEN.LGM";
constexpr const char* kControlLayoutFile = "UI\\MENU.LGM";
std::vector<uint8_t> Bitmap(int32_t width, int32_t height) { return tools::WriteFlatBmp32(width, height, 0x40); }
using tools::LagPlace;
std::vector<std::pair<std::string, std::vector<uint8_t>>> AnimationFiles() {
  tools::LagDocument animation;
  animation.SetSequenceCount(3);
  animation.frames = {{0, 10, LagPlace(1, 2), 0}, {1, 20, LagPlace(3, 4), 0}, {-1, 0, 0, 0},
                      {1, 5, LagPlace(0, 0), 0},  {-1, 0, 0, 0},              {-1, 0, 0, 0}};
  animation.pictures = {{Bitmap(4, 2), -1, 0}, {Bitmap(2, 2), -2, 0}};
  tools::LgmDocument screen;
  screen.parts.push_back({"P.BMP", 0, 5, 6, 255, 1, 0, 0, 0});
  screen.parts.push_back({"P.BMP", 2, 7, 8, 128, 1, 3, 2, 9});
  tools::LgmDocument menu;
  menu.parts.push_back({"B.BMP", 1, 5, 6, 255, 1, 0, 0, 4});
  menu.parts.push_back({"B.BMP", 6, 20, 6, 255, 0, 0, 0, 0});
  return {{kAnimationFile, tools::WriteLag(animation)},
          {"UI/P.BMP", Bitmap(6, 4)},
          {"UI/SCREEN.LGM", tools::WriteLgm(screen, tools::LgmForm::kSprite)},
          {"UI/B.BMP", Bitmap(24, 6)},
          {"UI/MENU.LGM", tools::WriteLgm(menu, tools::LgmForm::kControl)}};
}

// The frame's story: one module whose page sets the music, changes the
// background along a short transition, waits a little, hides the window
// and fades out, names a speaker and shows text in two fonts with a
// reading, then offers choices. A run goes as far as its first wait longer
// than the few frames a wait may pump (the text's reveal, as a rule) and
// ends there as for a closing program. Its script table is left out, so
// frames keep having none, as before it was added; its module, the frame's
// run pictures and the music are in the game.
constexpr const char* kStoryModule = "FZ";
constexpr const char* kStory = R"(
vars
  int choice = 0

module fz tob1 choices 3
label start:
[12 0][bgm 1 100 1][bg_change "SYS/MS_BAR.ELG" 20 0x000000][wait_transition 1][wait 10]
[window 0][clear_cross 20][wait_transition 1]
[name "me" "WT0001"]Rain.[br][font 30 0xFFE0A0]Again[font 0 -1], [ruby]word[ruby_text "r"].
[choices _ "one" "two"][choose]
[1 if $choice[0] @two]
[page]
label two:
[page]
)";

// The sounds' file: a tone that swells and fades over 0.6 s, so a mouth
// following its level moves.
constexpr const char* kSoundFile = "SE.OGG";
std::vector<uint8_t> SwellingTone() {
  constexpr uint32_t kRate = 22050;
  constexpr uint32_t kFrames = kRate * 6 / 10;
  std::vector<int16_t> samples = orrivel::testing::Sine(kRate, 1, kFrames, 440.0, 20000.0);
  for (uint32_t i = 0; i < kFrames; ++i)
    samples[i] = int16_t(samples[i] * std::sin(M_PI * double(i) / double(kFrames)));
  return orrivel::testing::EncodeOgg(kRate, 1, samples);
}

// The movies' file: an MPEG program stream, pictures and sound, 1.5 s. Made
// where it goes, the encoders writing only to a file.
constexpr const char* kMovieFile = "OP.MPG";
std::vector<uint8_t> ShortMovie(const std::filesystem::path& path) {
  media::TestMovieRecipe recipe;
  recipe.withSound = true;
  std::string error;
  if (!media::WriteTestMovie(path.string(), recipe, &error)) {
    std::fprintf(stderr, "NativesFuzz: %s\n", error.c_str());
    std::abort();
  }
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// What the player answers, for one input: a dialog's default button or its
// cancel button, a file dialog's choice or none.
struct Player {
  bool agrees = false;
  std::string saveFolder;  // internal form, with its separator
};

class AnsweringDialogs : public platform::DialogService {
 public:
  explicit AnsweringDialogs(const Player& player) : player_(player) {}
  platform::DialogAnswer Show(const platform::DialogRequest& request) override {
    platform::DialogAnswer answer;
    answer.button = player_.agrees ? request.defaultButton : request.cancelButton;
    return answer;
  }

 private:
  const Player& player_;
};

class AnsweringFileDialogs : public platform::FileDialogService {
 public:
  explicit AnsweringFileDialogs(const Player& player) : player_(player) {}
  platform::FileDialogAnswer Show(const platform::FileDialogRequest& request) override {
    platform::FileDialogAnswer answer;
    if (!player_.agrees) return answer;
    answer.chosen = true;
    answer.path = player_.saveFolder + (request.kind == platform::FileDialogKind::Folder ? "CHOSEN" : "CHOSEN.DAT");
    answer.filterIndex = 1;
    return answer;
  }

 private:
  const Player& player_;
};

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Keys a player presses through an input's frames, one after another
// (again from the first after the last), each down for a frame and up for
// the next; or the first held down from the input's first frame on. Keys
// by their key codes; the pointer's left button as code 0, which no key
// has; kNoKey for none held.
constexpr uint8_t kLeftButton = 0;
constexpr uint8_t kNoKey = 0xFF;
struct PlayerKeys {
  std::vector<uint8_t> presses;
  bool held = false;
};

// The game under the fuzzer, for the process's whole life.
class FuzzGame {
 public:
  FuzzGame()
      : scopedBackend_(backend_),
        scopedSource_(source_),
        dialogs_(player_),
        scopedDialogs_(dialogs_),
        fileDialogs_(player_),
        scopedFileDialogs_(fileDialogs_),
        scopedShell_(shell_) {
    MakeGameFolder();
    orrivel::fuzz::KeepLibrariesBesideTheProgramLoaded();
    backend_.SetRuntimeFolder(folder_.string());
    SetBaseFolderForTest("");
    // The run's process-wide objects, as the program makes them before its
    // application.
    SetProcessObjects(&processObjects_);
    SetConfirmBox(&confirmBox_);
    app_ = std::make_unique<GameApplication>();
    app_->commandLine = commandLine_.c_str();
    app_->showCommand = platform::SW_SHOWNORMAL;
    if (app_->Init() != 0) {
      std::fprintf(stderr, "NativesFuzz: the game did not start\n");
      std::abort();
    }
    app_->isActive = true;
    app_->scriptedRun = &run_;
    // Waits run a few frames, then the pump answers as for a closing
    // program.
    app_->framePump = [this] {
      PressNextKey();
      return pumpsLeft_-- > 0 ? 1 : 0;
    };
    // The text-input window ends only with OK; the settings sheet closed
    // is its Cancel.
    app_->textInputOpened = [this](platform::WindowId window) {
      backend_.PostMessage(window, platform::WM_COMMAND, 1, 0);
    };
    app_->settingsSheetOpened = [this](platform::WindowId window) {
      backend_.PostMessage(window, platform::WM_CLOSE, 0, 0);
    };
    if (const char* save = app_->GetSaveFolder()) player_.saveFolder = save;
    baseFolder_ = BaseFolder();
    pictureTypes_ = TypesOf(app_->images.Records());
    soundTypes_ = TypesOf(app_->soundCodecs.Records());
  }

  GameApplication& App() { return *app_; }
  void RemoveGameFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Player& PlayerAnswers() { return player_; }
  // The music and channel streams outlive the script hosts, each with a
  // thread refilling it; the process ends them before the leak check
  // stops every thread to look at it, as the program ends them when it
  // closes.
  void StopSoundThreads() { processObjects_.StopSoundManager(); }

  // A fresh script host for the next group of inputs; false when it
  // cannot boot.
  bool Boot() {
    StartInput();
    // Each group starts from the game as it was made.
    RestoreGame();
    const int booted = app_->BootScripts();
    if (booted != 0 && !bootFailureTold_) {
      bootFailureTold_ = true;
      std::fprintf(stderr, "NativesFuzz: the scripts did not boot (%d)\n", booted);
    }
    return booted == 0 && app_->scripts != nullptr;
  }
  // Each input may pump its few frames, and the program is not ending.
  // `keys`: what the player presses through the input's frames (none by
  // default); a key let go of by the last input's player goes up first.
  void StartInput(PlayerKeys keys = {}) {
    if (keyDown_ != kNoKey) Hold(std::exchange(keyDown_, kNoKey), false);
    keys_ = std::move(keys);
    nextKey_ = 0;
    clicks_ = 0;
    // The game reads its devices only while its window is the active one:
    // an input whose player presses keys has the window activated, as the
    // player's first click would; the others run as before, inactive.
    if (app_->input) {
      if (!keys_.presses.empty()) app_->input->Activate();
      else app_->input->Deactivate();
    }
    pumpBudget_ = keys_.presses.empty() ? kPumpsPerInput : kPumpsPerPressingInput;
    pumpsLeft_ = pumpBudget_;
    app_->endRequested = false;
  }
  // Drops what the group's calls made, in the order the program drops it
  // when it ends.
  void DropInput() {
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
  // One frame of the game, outside any wait.
  void Pump() {
    pumpsLeft_ = pumpBudget_;
    app_->PumpFrame();
  }
  // The game as it was made, whatever the calls did to it: they may have
  // moved the base folder, deleted, moved or overwritten the game's own
  // files, or unloaded the picture or sound decoders it started with
  // (every picture or sound of their kinds would fail to load after; the
  // game has no plug-ins, so its decoders are the built-in ones).
  void RestoreGame() {
    if (BaseFolder() != baseFolder_) SetBaseFolder(baseFolder_);
    RestoreGameFiles();
    if (TypesOf(app_->images.Records()) != pictureTypes_) {
      app_->images.UnloadAll();
      app_->images.RegisterBuiltInDecoders();
    }
    if (TypesOf(app_->soundCodecs.Records()) != soundTypes_) {
      app_->soundCodecs.UnloadAll();
      VorbisCodec::Register(app_->soundCodecs, VorbisCodec::DefaultLibraryPath());
    }
  }

 private:
  // The game reads its keys from the window's key messages, and the
  // pointer's buttons as they are held at each frame.
  void Hold(uint8_t key, bool down) {
    if (key == kLeftButton) {
      // Each click lands on the next point of a 4 x 4 grid over the screen,
      // so that some land on the bar's buttons and the window.
      if (down) {
        const uint32_t at = clicks_++;
        app_->SetCursorClientPos(int32_t(at % 4) * 80 + 40, int32_t(at / 4 % 4) * 60 + 30);
      }
      source_.SetMouseButtons(down ? 1 : 0);
      return;
    }
    platform::SyntheticInput input;
    input.kind = down ? platform::SyntheticInput::Kind::KeyDown : platform::SyntheticInput::Kind::KeyUp;
    input.key = key;
    backend_.InjectInput(app_->mainWindow.GetHandle(), input);
  }
  // Called as each frame asks how many script steps it runs, after it read
  // its input: the next frame sees a key go down, the one after sees it go
  // up again (a held key stays down until the input ends).
  void PressNextKey() {
    if (keys_.presses.empty()) return;
    if (keyDown_ != kNoKey) {
      if (!keys_.held) Hold(std::exchange(keyDown_, kNoKey), false);
      return;
    }
    keyDown_ = keys_.presses[nextKey_++ % keys_.presses.size()];
    Hold(keyDown_, true);
  }

  void MakeGameFolder() {
    char pattern[] = "orrivel-natives-fuzz-XXXXXX";
    const std::filesystem::path parent = std::filesystem::temp_directory_path();
    std::string templ = (parent / pattern).string();
    if (::mkdtemp(templ.data()) == nullptr) {
      std::perror("NativesFuzz: mkdtemp");
      std::abort();
    }
    folder_ = templ;
    RestoreGameFiles();
    commandLine_ = "/L" + folder_.string();
  }
  // Writes the game's files again where they are not as made.
  void RestoreGameFiles() {
    if (gameFiles_.empty()) MakeGameFiles();
    for (const auto& [name, bytes] : gameFiles_) {
      const std::filesystem::path path = folder_ / name;
      std::error_code error;
      if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == bytes.size()) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> now(bytes.size());
        in.read(reinterpret_cast<char*>(now.data()), std::streamsize(now.size()));
        if (in && now == bytes) continue;
      }
      if (std::filesystem::is_directory(path, error)) std::filesystem::remove_all(path, error);
      WriteBytes(path, bytes);
    }
  }
  void MakeGameFiles() {
    AppSettings settings;
    // The save folder is SAVEDATA in the game folder.
    settings.SetSaveFolderMode(1);
    settings.info[0] = "NATIVESFUZZ";
    settings.window[0] = 2;
    // A small screen: every frame the calls pump is drawn and shown.
    settings.system[0] = 320 & 0xFF;
    settings.system[1] = 320 >> 8;
    settings.system[2] = 240;
    settings.system[3] = 0;
    // The player's choice of movies drawn as sprites on the screen's canvas,
    // which no native changes: a run picks it with
    // ORRIVEL_NATIVES_FUZZ_SPRITE_MOVIES=1.
    constexpr size_t kSpriteMovieByte = 5;
    if (const char* sprites = std::getenv("ORRIVEL_NATIVES_FUZZ_SPRITE_MOVIES"); sprites && *sprites == '1')
      settings.user[kSpriteMovieByte] = 1;
    gameFiles_.emplace_back("script/VQ_APP.SYS", EncodeSystemFile(settings.system));
    gameFiles_.emplace_back("script/VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    gameFiles_.emplace_back("USER.CFG", EncodeUserConfig(settings));
    gameFiles_.emplace_back("TEST.TXT", std::vector<uint8_t>{'a', 'b', 'c', '\r', '\n'});
    gameFiles_.emplace_back(kStripFile, StripPicture());
    const size_t soundFile = gameFiles_.size();
    gameFiles_.emplace_back(kSoundFile, SwellingTone());
    gameFiles_.emplace_back(kMovieFile, ShortMovie(folder_ / kMovieFile));
    for (auto& file : AnimationFiles()) gameFiles_.push_back(std::move(file));
    gameFiles_.emplace_back("BGM/BGM01.OGG", gameFiles_[soundFile].second);
    std::string error;
    tob::Story story;
    if (!tob::Compile(kStory, story, error)) {
      std::fprintf(stderr, "NativesFuzz: %s\n", error.c_str());
      std::abort();
    }
    for (auto& [name, bytes] : tob::StoryFiles(story))
      if (name != "TGS_INIT.DAT") gameFiles_.emplace_back("script/" + name, bytes);
    struct {
      std::vector<std::pair<std::string, std::vector<uint8_t>>>& files;
      void Write(const std::string& name, const std::vector<uint8_t>& bytes) { files.emplace_back(name, bytes); }
    } pictures{gameFiles_};
    test::WriteRunPictures(pictures);
    sob::Project project;
    if (!sob::Assemble(kScripts, project, error)) {
      std::fprintf(stderr, "NativesFuzz: %s\n", error.c_str());
      std::abort();
    }
    for (auto& [name, bytes] : sob::ProjectFiles(project)) gameFiles_.emplace_back("script/" + name, bytes);
  }

  // The headless program's own run: its virtual clock moves by a period
  // each frame and by what the game waits, so time goes only with the calls
  // and a run replays exactly.
  platform::ScriptedRun run_{{}, true};
  platform::HeadlessBackend backend_;
  platform::ScopedBackend scopedBackend_;
  platform::HeadlessInput source_;
  platform::ScopedInputSource scopedSource_;
  Player player_;
  AnsweringDialogs dialogs_;
  platform::ScopedDialogs scopedDialogs_;
  AnsweringFileDialogs fileDialogs_;
  platform::ScopedFileDialogs scopedFileDialogs_;
  platform::RecordingDesktopShell shell_;
  platform::ScopedDesktopShell scopedShell_;
  ProcessObjects processObjects_;
  ConfirmBox confirmBox_;
  std::filesystem::path folder_;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> gameFiles_;
  std::string baseFolder_;
  // The decoders' types as the game started with them, in order.
  template <typename Records>
  static std::vector<int64_t> TypesOf(const Records& records) {
    std::vector<int64_t> types;
    for (const auto& record : records) types.push_back(int64_t(record.type));
    return types;
  }
  std::vector<int64_t> pictureTypes_, soundTypes_;
  bool bootFailureTold_ = false;
  std::string commandLine_;
  std::unique_ptr<GameApplication> app_;
  int pumpsLeft_ = 0;
  int pumpBudget_ = kPumpsPerInput;
  PlayerKeys keys_;
  size_t nextKey_ = 0;
  uint8_t keyDown_ = kNoKey;
  uint32_t clicks_ = 0;
};

FuzzGame& Game() {
  // Never destroyed: the game lives as long as the process. Its folder goes
  // when the process ends normally.
  static FuzzGame* game = [] {
    auto* made = new FuzzGame;
    std::atexit([] {
      Game().StopSoundThreads();
      Game().RemoveGameFolder();
    });
    return made;
  }();
  return *game;
}

// The input, read a byte at a time; zeros once it is used up.
class InputBytes {
 public:
  InputBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word16() { return uint16_t(Byte() | (Byte() << 8)); }
  uint32_t Word32() { return uint32_t(Word16()) | (uint32_t(Word16()) << 16); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

const std::vector<std::string>& HostileTexts() {
  static const std::vector<std::string> texts = {
      "",
      "A",
      std::string(70000, 'A'),
      "\x81",                          // a lead byte with nothing after it
      "\x82\xa0\x82",                  // a character, then a cut one
      "\xff\xfe\xfd\x80\xa0",          // bytes no CP932 text holds
      "%s%s%s%s%n%n%n",
      "%d%99999999d%.99999f%x%c%%%ls%p",
      "..\\..\\..\\..\\..\\OUTSIDE.TXT",
      "..\\",
      "SAVEDATA\\..\\..\\ESCAPED.TXT",
      "/tmp/orrivel-natives-fuzz-outside.txt",
      "/etc/passwd",
      "C:\\WINDOWS\\WIN.INI",
      "D:",
      "\\\\SERVER\\SHARE\\FILE.TXT",
      "\\",
      "TEST.TXT",
      "NEW.TXT",
      "SAVEDATA\\SAVE00.DAT",
      "SCRIPT\\MAIN.SOB",
      "SCRIPT",
      "*.*",
      "CON",
      "bg_zoom",
      "sp_fade",
      "sp_gfade",
      "staff",
      "sp_loop",
      "sp_panime",
      "sp_change",
      "quake",
      "IPAGothic",
      "2.0",
      "-1e308",
      "nan",
      // Paths and keys whose turn counts and zooms no angle or picture holds.
      "p0,0R99999999999999999999Z99999999999999999999 100",
      "(0,99999999999999999999999999999,255)(90,0.5,255)",
      "http://example.invalid/",
      std::string("A\0B", 3),
  };
  return texts;
}

constexpr uint32_t kBufferSizes[] = {1, 2, 3, 4, 8, 16, 64, 256, 4096, 65536};

// Lending. A planned cell is a fixed value or text, the lent object, its
// holder (or a variable that holds it), a picture of its own, a sprite of
// its own on the stage, the stage canvas, an output buffer, or a hostile
// cell from the input.
enum class Slot : uint8_t {
  kValue,
  kText,
  kObject,
  kHolder,
  kHolderVariable,
  kImage,
  kSprite,
  kStage,
  kOutput,
  kObjectFrames,
  kLast,
  kInput
};

struct PlannedCell {
  Slot slot = Slot::kValue;
  uint32_t value = 0;
  const char* text = "";
};
PlannedCell V(uint32_t value) { return PlannedCell{Slot::kValue, value, ""}; }
PlannedCell T(const char* text) { return PlannedCell{Slot::kText, 0, text}; }
const PlannedCell kObject{Slot::kObject};
const PlannedCell kHolder{Slot::kHolder};
const PlannedCell kHolderVariable{Slot::kHolderVariable};
const PlannedCell kImage{Slot::kImage};
const PlannedCell kSprite{Slot::kSprite};
const PlannedCell kStage{Slot::kStage};
const PlannedCell kOutput{Slot::kOutput};
// A wait cursor's frames (strip, frame count, frame time) on the lent
// picture.
const PlannedCell kObjectFrames{Slot::kObjectFrames};
// What the last call of the lend's making before it answered (a handle it
// gave).
const PlannedCell kLast{Slot::kLast};
const PlannedCell kHostile{Slot::kInput};
constexpr uint32_t kMarker = 65535;
constexpr uint32_t kMinusOne = 0xFFFFFFFFu;

struct NativePlan {
  NativePlan(uint16_t native, std::initializer_list<PlannedCell> planned = {}) : number(native), cells(planned) {}
  uint16_t number;
  std::vector<PlannedCell> cells;
};

// The handles one lend works with.
struct LoanCells {
  uint32_t object = 0, holder = 0, image = 0, sprite = 0, stage = 0, last = 0;
};

// What a script can lend, how it is made and the routes that delete it:
// by handle (the native reads the handle from a variable), by group (the
// object is made in a group of its own) and all at once.
struct LendableKind {
  NativePlan make;
  uint16_t setGroup;      // the native that sets the group new objects get
  uint16_t deleteOne;     // cell 0: a variable holding the handle
  uint16_t deleteGroup;   // cells: group, flags; 0 for a kind without groups
  uint16_t deleteAll;
  // The group deletion's flag that takes the kind's objects too (the
  // display's group deletion takes only scene objects without it); 0 where
  // the group alone decides.
  uint8_t groupFlag = 0;
};

enum Lendable : uint8_t {
  kLentFont,
  kLentPicture,
  kLentCanvas,
  kLentSprite,
  kLentWindow,
  kLentSound,
  kLentSourceCanvas,
  kLendableCount
};

const LendableKind& KindOf(Lendable lendable) {
  static const LendableKind kinds[kLendableCount] = {
      {{165, {T(""), V(16)}}, 198, 166, 199, 163},
      {{228, {V(48), V(32), V(32), V(0)}}, 198, 240, 199, 197, 1},
      {{236, {V(64), V(48), V(32), V(1)}}, 198, 240, 199, 197, 1},
      {{399, {kImage, V(kMarker)}}, 403, 405, 404, 402},
      {{693, {V(0), V(0), V(120), V(60), V(0), V(kMinusOne)}}, 0, 712, 711, 708},
      // Sounds have no groups: the group routes delete by handle and all.
      {{600, {T(kSoundFile), V(2)}}, 0, 604, 0, 599},
      // A canvas made for a source of the screen's size: the kind a frame
      // draws on.
      {{235, {V(320), V(240), V(32), V(1)}}, 198, 240, 199, 197, 1},
  };
  return kinds[lendable];
}

// A holder made with a lent object, what may follow its making (placing a
// sprite on the stage), and the natives that use it afterwards.
struct LoanPlan {
  Lendable lent;
  NativePlan hold;
  std::vector<NativePlan> after;
  std::vector<NativePlan> uses;
};

const std::vector<LoanPlan>& LoanPlans() {
  static const std::vector<LoanPlan> plans = {
      // Controls drawn and measured with a font.
      {kLentFont,
       {693, {V(0), V(0), V(200), V(100), V(0), V(0x00FF00), V(255), kObject, V(0), V(0)}},
       {},
       {{753, {kHolder, kOutput, kOutput, V(0), V(0)}}, {750, {kHolder, V(0), V(16), V(0)}}, {752, {kHolder}}}},
      {kLentFont,
       {695, {V(0), V(0), V(200), V(20), V(2), kObject, V(0)}},
       {},
       {{784, {kHolder, T("line"), V(0), V(kMinusOne)}}, {785, {kHolder, V(0)}}, {784, {kHolder, kHostile}}}},
      {kLentFont, {682, {V(0), V(0), V(80), V(24), V(0), T("OK"), kObject, V(0)}}, {}, {{726, {kHolder, V(1)}}}},
      {kLentFont, {688, {V(0), V(0), kObject, V(16)}}, {}, {{735, {kHolder, kHostile}}, {726, {kHolder, V(1)}}}},
      {kLentFont,
       {694, {V(0), V(0), V(200), V(100), V(0), V(0x00FF00), V(255), kObject, kObject, V(0)}},
       {},
       {{769, {kHolder, V(1)}}, {770, {kHolder}}}},
      // Buttons and sprites on a picture, sprites on a canvas.
      {kLentPicture,
       {686, {V(0), V(0), kObject, V(0), V(kMarker)}},
       {},
       {{740, {kHolder, V(0)}}, {741, {kHolder}}, {733, {kHolder}}, {422, {kStage}}, {425, {kStage}}}},
      {kLentPicture, {684, {V(0), V(0), kObject, V(kMarker)}}, {}, {{733, {kHolder}}, {422, {kStage}}, {425, {kStage}}}},
      {kLentPicture,
       {399, {kObject, V(kMarker)}},
       {{406, {kStage, kHolder, V(0), V(0), V(0)}}},
       {{425, {kStage}}, {422, {kStage}}, {441, {kHolder, kOutput}}, {442, {kImage, kHolder}}}},
      {kLentCanvas,
       {399, {kObject, V(kMarker)}},
       {{406, {kStage, kHolder, V(0), V(0), V(0)}}},
       {{425, {kStage}}, {422, {kStage}}, {441, {kHolder, kOutput}}}},
      {kLentPicture, {458, {kSprite, kObject, V(kMarker)}}, {}, {{425, {kStage}}, {441, {kSprite, kOutput}}}},
      {kLentPicture, {415, {kStage, kObject, V(0), V(0), V(1)}}, {}, {{425, {kStage}}, {421, {kStage}}}},
      // The screen, the frame and the controls on a canvas.
      {kLentCanvas, {239, {kObject}}, {}, {{238, {}}, {422, {kObject}}}},
      {kLentCanvas, {239, {kObject}}, {{788, {V(0), V(0), V(0)}}}, {{789, {}}, {788, {V(0), V(0), V(0)}}}},
      {kLentCanvas, {788, {V(0), V(0), kObject}}, {}, {{789, {}}, {790, {kHostile, kHostile}}}},
      {kLentCanvas,
       {699, {kObject}},
       {{682, {V(0), V(0), V(80), V(24), V(kMarker)}}},
       {{703, {}}, {700, {kHostile}}}},
      // Actions on a sprite and on a layer.
      {kLentSprite, {51, {kObject, V(0), V(200), T("2.0"), V(0)}}, {}, {{208, {kHolder}}, {209, {kHolderVariable}}}},
      {kLentCanvas,
       {215, {kObject, T("bg_zoom"), V(200), V(0), V(0), T("2.0")}},
       {},
       {{216, {kHolder, kHostile}}, {217, {kHolder, kHostile}}}},
      {kLentCanvas,
       {215, {kObject, T("sp_fade"), kHostile, kHostile, kHostile}},
       {},
       {{216, {kHolder, kHostile}}, {217, {kHolder, kHostile}}}},
      // The message window bound to a window.
      {kLentWindow,
       {694, {V(0), V(0), V(200), V(100), V(0), V(kMinusOne)}},
       {{773, {kHolder, kObject, V(0)}}},
       {{770, {kHolder}}, {769, {kHolder, V(1)}}, {771, {kHolder, kHostile}}}},
      // Only inputs that begin with the second magic or a later one reach
      // the plans from here on, so the inputs saved before these were added
      // still replay as they ran.
      // An animation player drawing into the picture, a frame stepper over
      // it; the message window's wait cursor cut from it.
      {kLentPicture,
       {529, {T(kStripFile), V(4), V(1), V(0), kObject, V(0), V(0), V(0), V(0)}},
       {{535, {kHolder, V(1), V(1), V(100000), V(1)}}},
       {{531, {kHolder, V(1000)}},
        {530, {kHolder, V(1), V(0)}},
        {535, {kHolder, V(1), V(1), V(100000), V(1)}},
        {536, {kHolder, kHostile}},
        {534, {kHolder, T(kStripFile), V(4), V(1), V(0), kObject, V(2), V(3), V(0)}},
        {532, {kHolderVariable}}}},
      {kLentPicture,
       {694, {V(0), V(0), V(200), V(100), V(0), V(kMinusOne)}},
       {{772, {kHolder, kObjectFrames}}, {465, {T("Hi$&next")}}, {769, {kHolder, V(0)}}},
       {{770, {kHolder}}, {769, {kHolder, V(0)}}, {771, {kHolder, kHostile}}}},
      // Only inputs that begin with the sounds' magic reach the plans from
      // here on.
      // A mouth moving with a sound; a copy sharing its samples; its fades.
      {kLentSound,
       {529, {T(kStripFile), V(4), V(1), V(0), kImage, V(0), V(0), V(0), V(0)}},
       {{605, {kObject}}, {536, {kHolder, kObject}}},
       {{536, {kHolder, kObject}},
        {531, {kHolder, V(1000)}},
        {609, {kObject}},
        {605, {kObject}},
        {532, {kHolderVariable}}}},
      {kLentSound,
       {601, {kObject}},
       {{606, {kHolder}}, {605, {kObject}}},
       {{618, {kHolder}},
        {627, {kHolder, kHostile}},
        {626, {kHolder, kHostile}},
        {601, {kHolder}},
        {609, {kHolder}},
        {604, {kHolderVariable}}}},
      {kLentSound,
       {606, {kObject}},
       {{610, {kObject, V(2000), V(1)}}},
       {{611, {kObject, V(300)}},
        {610, {kObject, kHostile, V(0)}},
        {620, {kObject, kHostile, kHostile}},
        {615, {kObject, kHostile}},
        {607, {kObject}},
        {608, {kObject}}}},
      // A stream of the same file, with its fades.
      {kLentSound,
       {602, {T(kSoundFile)}},
       {{606, {kHolder}}},
       {{618, {kHolder}}, {611, {kHolder, V(300)}}, {615, {kHolder, kHostile}}, {601, {kHolder}},
        {604, {kHolderVariable}}}},
      // The sound manager's own sounds handed to the script: a channel's (a
      // mouth may follow it) and the music's, which its own natives unload,
      // replace and fade while the script drives them by handle.
      {kLentSound,
       {529, {T(kStripFile), V(4), V(1), V(0), kImage, V(0), V(0), V(0), V(0)}},
       {{665, {V(4)}}, {669, {V(1), T(kSoundFile)}}, {672, {V(1), V(1)}}, {679, {V(1)}}},
       {{536, {kHolder, kLast}},
        {605, {kLast}},
        {671, {V(1)}},
        {669, {V(1), T(kSoundFile)}},
        {672, {V(1), V(0)}},
        {676, {V(1), V(300)}},
        {665, {kHostile}},
        {531, {kHolder, V(1000)}}}},
      {kLentSound,
       {654, {T(kSoundFile), V(1), V(0)}},
       {{664, {}}},
       {{605, {kLast}},
        {620, {kLast, kHostile, kHostile}},
        {660, {V(300)}},
        {659, {V(300), T(kSoundFile), V(1), V(0)}},
        {661, {V(300), T(kSoundFile), V(1), V(0), V(300), V(80)}},
        {655, {}},
        {658, {kHostile, kHostile}},
        {681, {V(1), kHostile}}}},
      // Only inputs that begin with the movies' magic reach the plans from
      // here on.
      // A movie playing over the screen a script's canvas shows, on the
      // screen's own player and on the object player.
      {kLentCanvas,
       {239, {kObject}},
       {{629, {T(kMovieFile), V(0), V(0)}}, {632, {}}},
       {{636, {V(0), V(0), V(64), V(48)}},
        {640, {kHostile}},
        {641, {}},
        {642, {}},
        {238, {}},
        {633, {}},
        {632, {}},
        {630, {}}}},
      {kLentCanvas,
       {239, {kObject}},
       {{629, {T(kMovieFile), V(1), V(0)}}, {632, {}}},
       {{644, {}},
        {645, {kHostile}},
        {636, {kHostile, kHostile, kHostile, kHostile}},
        {646, {kHostile}},
        {647, {kHostile}},
        {643, {kHostile}},
        {633, {}},
        {630, {}}}},
      // Only inputs that begin with the animations' magic reach the plans
      // from here on.
      // An animation's task showing its pictures on a canvas; a layout's
      // parts on a canvas; a control layout on the controls' canvas.
      {kLentCanvas,
       {507, {T(kAnimationFile), V(0)}},
       {{511, {kObject, kHolder, V(0), V(kMinusOne), V(kMinusOne)}}},
       {{512, {kLast}},
        {513, {kLast, V(0), V(1)}},
        {510, {kHolder}},
        {511, {kObject, kHolder, V(1), V(2), V(kMinusOne)}},
        {508, {kHolderVariable}},
        {509, {}},
        {422, {kObject}}}},
      {kLentCanvas,
       {519, {kObject, T(kLayoutFile), V(3), V(0), V(0)}},
       {},
       {{521, {}},
        {522, {V(1), kOutput, kOutput, kOutput, kOutput, kOutput}},
        {523, {kHostile, kHostile, kHostile, kOutput, kHostile, kHostile}},
        {519, {kObject, T(kLayoutFile), V(0), V(1), V(1)}},
        {520, {}},
        {422, {kObject}}}},
      {kLentCanvas,
       {699, {kObject}},
       {{524, {T(kControlLayoutFile), V(40), V(0), V(0)}}},
       {{526, {}},
        {527, {V(1), kOutput, kOutput, kOutput, kOutput}},
        {524, {T(kControlLayoutFile), kHostile, kHostile, kHostile}},
        {525, {}},
        {703, {}},
        {700, {kHostile}}}},
      // Only inputs that begin with the frame story's magic reach the plans
      // from here on.
      // The frame runs its story on the canvas, and on its own canvases
      // while the screen shows the canvas; the runs end, resume and start
      // again after the canvas went.
      {kLentSourceCanvas,
       {788, {V(0), V(0), kObject}},
       {{790, {V(0), T(kStoryModule)}}},
       {{790, {V(0), T(kStoryModule)}},
        {790, {V(kMinusOne)}},
        {791, {kHostile, kHostile}},
        {422, {kObject}},
        {789, {}},
        {788, {V(0), V(0), kObject}}}},
      {kLentCanvas,
       {239, {kObject}},
       {{788, {V(0), V(0), V(0)}}, {790, {V(0), T(kStoryModule)}}},
       {{790, {V(0), T(kStoryModule)}}, {790, {V(kMinusOne)}}, {238, {}}, {789, {}}, {239, {kObject}}}},
      // Only inputs that begin with the keys' magic reach the plans from
      // here on.
      // A pan over a picture of its own puts the canvas's picture aside and
      // gives it back at its end.
      {kLentPicture,
       {415, {kStage, kObject, V(0), V(0), V(1)}},
       {{215, {kStage, T("bg_panime"), T("p3,2"), V(20), V(0), V(1), V(0), V(0)}}},
       {{216, {kLast, kHostile}}, {217, {kLast, kHostile}}, {425, {kStage}}, {421, {kStage}}}},
  };
  return plans;
}

// The calls of the inputs run on one script host: the cells they build and
// what earlier calls answered. The arena blocks an input made are freed when
// it ends, as a script frees what it allocated; what the natives kept of
// them (an address given as a flag, say) stays as it would.
class CallSequence {
 public:
  explicit CallSequence(GameScriptHost& host) : host_(host) {}
  ~CallSequence() { FreeBlocks(); }

  void Start(InputBytes& in) { in_ = &in; }
  void FreeBlocks() {
    for (uint32_t block : blocks_) host_.Space().Free(block);
    blocks_.clear();
  }

  // The native's answer.
  uint32_t CallOne(uint32_t number) {
    const size_t count = in_->Byte() % 17;
    std::vector<uint32_t> cells(count);
    outputs_.clear();
    for (uint32_t& cell : cells) cell = Cell();
    return CallWith(number, cells);
  }

  // A call whose cells follow a plan; hostile cells come from the input.
  uint32_t CallPlanned(const NativePlan& plan, const LoanCells& loan) {
    outputs_.clear();
    std::vector<uint32_t> cells;
    for (const PlannedCell& planned : plan.cells) cells.push_back(PlannedValue(planned, loan));
    return CallWith(plan.number, cells);
  }
  // A word variable of the arena that holds value (the cell a delete native
  // reads and clears).
  uint32_t Variable(uint32_t value) {
    const uint32_t address = Allocate(4);
    if (address != 0) host_.Space().Write32(address, value);
    return address;
  }

  uint32_t CallWith(uint32_t number, const std::vector<uint32_t>& cells) {
    const size_t count = cells.size();
    ScriptAddressSpace& space = host_.Space();
    const uint32_t block = Allocate(std::max<size_t>(count, 1) * 4);
    if (block == 0) return 0;
    for (size_t i = 0; i < count; ++i) space.Write32(block + uint32_t(i) * 4, cells[i]);
    NativeArgs args(space, nullptr, block);
    const uint32_t answer = host_.Natives()[ScriptNativeNumber(number)](args);
    Remember(answer);
    // Handles and addresses the call left in its output variables.
    for (uint32_t address : outputs_) {
      uint32_t value = 0;
      if (space.Read32(address, value) && value != 0) Remember(value);
    }
    return answer;
  }
  // A zeroed output buffer of the arena; a text with its zero.
  uint32_t Buffer(uint32_t size) {
    const uint32_t address = Allocate(size);
    if (address != 0) outputs_.push_back(address);
    return address;
  }
  uint32_t Text(const std::string& text) {
    const uint32_t address = Allocate(text.size() + 1);
    if (address != 0) host_.Space().WriteBytes(address, text.data(), text.size());
    return address;
  }
  void ClearOutputs() { outputs_.clear(); }

 private:
  uint32_t PlannedValue(const PlannedCell& planned, const LoanCells& loan) {
    switch (planned.slot) {
      case Slot::kValue: return planned.value;
      case Slot::kText: return Text(planned.text);
      case Slot::kObject: return loan.object;
      case Slot::kHolder: return loan.holder;
      case Slot::kHolderVariable: return Variable(loan.holder);
      case Slot::kImage: return loan.image;
      case Slot::kSprite: return loan.sprite;
      case Slot::kStage: return loan.stage;
      case Slot::kOutput: return Buffer(16);
      case Slot::kLast: return loan.last;
      case Slot::kObjectFrames: {
        const uint32_t frames = Allocate(12);
        if (frames == 0) return 0;
        host_.Space().Write32(frames, loan.object);
        host_.Space().Write32(frames + 4, 3);
        host_.Space().Write32(frames + 8, 100);
        return frames;
      }
      case Slot::kInput: break;
    }
    return Cell();
  }

  void Remember(uint32_t value) {
    if (results_.size() < 64) results_.push_back(value);
    else results_[next_++ % results_.size()] = value;
  }
  uint32_t Earlier(uint8_t pick) const { return results_.empty() ? 0 : results_[pick % results_.size()]; }
  uint32_t Allocate(uint64_t size) {
    const uint32_t address = host_.Space().Allocate(size);
    if (address != 0) blocks_.push_back(address);
    return address;
  }
  uint32_t Cell() {
    const uint8_t kind = in_->Byte();
    const uint8_t pick = in_->Byte();
    ScriptAddressSpace& space = host_.Space();
    switch (kind % 18) {
      case 0: return 0;
      case 1: return 0xFFFFFFFFu;
      case 2: return 1;
      case 3: return 0x7FFFFFFFu;
      case 4: return 0x80000000u;
      case 5: return 65535;
      case 6: return pick;
      case 7: return uint32_t(-int32_t(pick));
      // A handle or address an earlier call answered, as it is, forged
      // (another generation, a neighbour, the slot alone) or in a variable.
      case 8: return Earlier(pick);
      case 9: {
        const uint32_t earlier = Earlier(pick >> 2);
        switch (pick & 3) {
          case 0: return earlier ^ 0x00100000u;
          case 1: return earlier + 1;
          case 2: return earlier & 0x000FFFFFu;
          default: return earlier - 1;
        }
      }
      case 10: {
        const uint32_t variable = Buffer(4);
        if (variable != 0) space.Write32(variable, Earlier(pick));
        return variable;
      }
      // A zeroed buffer of the arena, a buffer's last byte or one past it.
      case 11: return Buffer(kBufferSizes[pick % std::size(kBufferSizes)]);
      case 12: {
        const uint32_t size = kBufferSizes[(pick >> 2) % std::size(kBufferSizes)];
        const uint32_t address = Buffer(size);
        if (address == 0) return 0;
        return (pick & 1) ? address + size : address + size - 1;
      }
      // Addresses outside the arena or in its guard.
      case 13: {
        const uint32_t end = uint32_t(space.Size());
        const uint32_t outside[] = {end, end - 1, end - 3, end + 4096, 0xFFFFFFFCu, 0xFFFFFFFFu,
                                    8, ScriptAddressSpace::kGuardBytes - 4, space.Limit()};
        return outside[pick % std::size(outside)];
      }
      case 14: return Text(HostileTexts()[pick % HostileTexts().size()]);
      // Any 32-bit value, its bit length drawn first, so small numbers are
      // as likely as large ones (and the arena is not grown to its limit at
      // every other call).
      case 15: return uint32_t(uint64_t(in_->Word32()) >> (pick % 33));
      case 16: {
        // Colours, 16.16 values and float bit patterns at their limits.
        const uint32_t values[] = {0x00FF00FFu, 0xFF000000u, 0x00010000u, 0x3F800000u, 0x7FC00000u,
                                   0x7F800000u, 0xFF800000u, 0x00000100u, 0x00000101u, 4096, 32768};
        return values[pick % std::size(values)];
      }
      default: {
        // A text the input spells itself (up to 32 bytes).
        std::string text;
        for (uint32_t n = pick % 33; n > 0; --n) text.push_back(char(in_->Byte()));
        return Text(text);
      }
    }
  }

  GameScriptHost& host_;
  InputBytes* in_ = nullptr;
  std::vector<uint32_t> blocks_;
  std::vector<uint32_t> results_;
  size_t next_ = 0;
  std::vector<uint32_t> outputs_;
};

// A group of inputs runs on one script host, one after another, each
// finding what the ones before it left; the host is booted before the first
// and everything the calls made is dropped after the last. A fuzz input is a
// group of one, unless it begins with a magic:
// - kGroupMagic: it holds one group's inputs, each as a 32-bit little-endian
//   size and its bytes;
// - kRunMagic: it holds groups one after another in the same form, each
//   begun by the size kNewHost (what the seeded runs record, so a failure
//   found there replays as it happened, after all that ran before it).
constexpr char kGroupMagic[4] = {'N', 'F', 'Z', 'G'};
constexpr char kRunMagic[4] = {'N', 'F', 'Z', 'R'};
constexpr uint32_t kNewHost = 0xFFFFFFFFu;

// What the seeded runs report.
struct Tally {
  unsigned long long calls = 0, answered = 0, pumps = 0, failedBoots = 0;
} g_tally;

struct Span {
  const uint8_t* data;
  size_t size;
};

using Group = std::vector<Span>;

// The groups an input holds, in the order they run. A run's inputs before
// its first host mark (there are none in what the seeded runs write) form a
// group of their own; a cut last input runs as far as it goes.
std::vector<Group> SplitInput(const uint8_t* data, size_t size) {
  const bool group = size >= 4 && std::memcmp(data, kGroupMagic, 4) == 0;
  const bool run = size >= 4 && std::memcmp(data, kRunMagic, 4) == 0;
  if (!group && !run) return {Group{Span{data, size}}};
  std::vector<Group> groups;
  if (group) groups.emplace_back();
  size_t at = 4;
  while (at + 4 <= size) {
    const uint32_t length = uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
                            (uint32_t(data[at + 3]) << 24);
    at += 4;
    if (run && length == kNewHost) {
      groups.emplace_back();
      continue;
    }
    if (groups.empty()) groups.emplace_back();
    const size_t taken = std::min<size_t>(length, size - at);
    groups.back().push_back(Span{data + at, taken});
    at += taken;
  }
  return groups;
}

// One call of a hostile native, or a frame.
void PlainStep(FuzzGame& game, CallSequence& calls, InputBytes& in) {
  // Numbers past the natives pump a frame.
  const uint32_t number = in.Word16() % (kGameNativeCount + 16);
  if (number == kRunProcess) return;
  if (number >= kGameNativeCount) {
    game.Pump();
    ++g_tally.pumps;
  } else {
    g_tally.answered += calls.CallOne(number) != 0;
    ++g_tally.calls;
  }
}

// An input that begins with one of these lends, from the plans made up to
// that magic's time, so that inputs saved before later plans were added
// still replay as they ran. The seeded runs use the last.
// From the keys' magic on, the input's player presses keys through its
// frames.
struct LendMagic {
  char bytes[4];
  size_t plans;
  bool playerPresses = false;
};
// The plans there were when the story's magic was added; from it on, each
// input reopens the frame's runs.
constexpr size_t kStoryPlans = 34;
constexpr LendMagic kLendMagics[] = {
    {{'N', 'F', 'Z', 'L'}, 19},
    {{'N', 'F', 'Z', 'W'}, 21},
    {{'N', 'F', 'Z', 'S'}, 27},
    {{'N', 'F', 'Z', 'M'}, 29},
    {{'N', 'F', 'Z', 'A'}, 32},
    {{'N', 'F', 'Z', 'T'}, kStoryPlans},
    // From here on the display's group routes take the lent picture or
    // canvas too.
    {{'N', 'F', 'Z', 'K'}, SIZE_MAX, true},
};
constexpr const LendMagic& kNewestLend = kLendMagics[std::size(kLendMagics) - 1];

// The magic an input begins with; null for an input that does not lend.
const LendMagic* MagicOf(const Span& input) {
  if (input.size < 4) return nullptr;
  for (const LendMagic& magic : kLendMagics)
    if (std::memcmp(input.data, magic.bytes, 4) == 0) return &magic;
  return nullptr;
}

// What the player of an input whose magic presses keys does, from one of
// its bytes: nothing, or clicks through the pages, turns them with Enter,
// hides and shows the window (Space), holds the skip key (Ctrl), or moves
// down the choices and presses Enter. The story's choices are laid out for
// a screen of 640 x 480 and lie off this game's small one, so no click or
// key takes one: the runs stop at the choice wait, with its buttons on the
// canvas.
PlayerKeys KeysOf(uint8_t pick) {
  using platform::KeyCodeFromName;
  switch (pick % 6) {
    case 0: return {};
    case 1: return {{kLeftButton}};
    case 2: return {{KeyCodeFromName("Enter")}};
    case 3: return {{KeyCodeFromName("Space"), KeyCodeFromName("Enter")}};
    case 4: return {{KeyCodeFromName("Ctrl")}, true};
    default: return {{KeyCodeFromName("Enter"), KeyCodeFromName("Down"), KeyCodeFromName("Enter")}};
  }
}

// The plans lends pick from: the first `count`, or with
// ORRIVEL_NATIVES_FUZZ_LEND set to a list of lent kinds ("0" fonts, "1"
// pictures, "2" canvases, "3" sprites, "4" windows, "5" sounds; "12"
// pictures and canvases) only those among them, to aim a run at one kind of
// case.
const std::vector<const LoanPlan*>& ChosenPlans(size_t count) {
  static std::map<size_t, std::vector<const LoanPlan*>> chosen;
  const auto [at, made] = chosen.try_emplace(count);
  if (!made) return at->second;
  const char* kinds = std::getenv("ORRIVEL_NATIVES_FUZZ_LEND");
  for (size_t i = 0; i < count && i < LoanPlans().size(); ++i) {
    const LoanPlan& plan = LoanPlans()[i];
    if (kinds == nullptr || std::strchr(kinds, char('0' + plan.lent)) != nullptr) at->second.push_back(&plan);
  }
  return at->second;
}
constexpr size_t kMaxLoans = 8;

// The lends of one input: each step reads what it does from the input.
class Lending {
 public:
  Lending(FuzzGame& game, CallSequence& calls, InputBytes& in, size_t planCount, bool groupsTakeTheKind)
      : game_(game), calls_(calls), in_(in), planCount_(planCount), groupsTakeTheKind_(groupsTakeTheKind) {}

  void Step() {
    switch (in_.Byte() % 8) {
      case 0:
      case 1: PlainStep(game_, calls_, in_); return;
      case 2:
      case 3: Lend(in_.Byte()); return;
      case 4: Delete(in_.Byte(), in_.Byte()); return;
      case 5: Use(in_.Byte(), in_.Byte()); return;
      case 6:
        game_.Pump();
        ++g_tally.pumps;
        return;
      default:
        // The frame ends, or a new one starts.
        if (in_.Byte() & 1) Call({789, {}}, {});
        else Call({788, {V(0), V(0), V(0)}}, {});
        return;
    }
  }

 private:
  struct Loan {
    const LoanPlan* plan;
    uint32_t group;
    LoanCells cells;
  };

  uint32_t Call(const NativePlan& plan, const LoanCells& cells) {
    ++g_tally.calls;
    const uint32_t answer = calls_.CallPlanned(plan, cells);
    g_tally.answered += answer != 0;
    return answer;
  }
  // The canvas the input's sprites and buttons are drawn on.
  uint32_t Stage() {
    if (stage_ == 0) stage_ = Call({236, {V(320), V(240), V(32), V(1)}}, {});
    return stage_;
  }
  uint32_t Picture() { return Call({228, {V(32), V(32), V(32), V(0)}}, {}); }

  void Lend(uint8_t pick) {
    if (loans_.size() >= kMaxLoans) return;
    const std::vector<const LoanPlan*>& plans = ChosenPlans(planCount_);
    if (plans.empty()) return;
    const LoanPlan& plan = *plans[pick % plans.size()];
    const LendableKind& kind = KindOf(plan.lent);
    Loan loan{&plan, uint32_t(loans_.size() + 1), {}};
    loan.cells.stage = Stage();
    loan.cells.image = Picture();
    const uint32_t spritePicture = Picture();
    loan.cells.sprite = Call({399, {V(spritePicture), V(kMarker)}}, {});
    Call({406, {V(loan.cells.stage), V(loan.cells.sprite), V(0), V(0), V(0)}}, {});
    // The lent object alone goes into the loan's group.
    uint32_t previousGroup = 0;
    if (kind.setGroup != 0) previousGroup = Call({kind.setGroup, {V(loan.group)}}, {});
    loan.cells.object = Call(kind.make, loan.cells);
    if (kind.setGroup != 0) Call({kind.setGroup, {V(previousGroup)}}, {});
    if (loan.cells.object == 0) return;
    loan.cells.holder = Call(plan.hold, loan.cells);
    for (const NativePlan& after : plan.after) loan.cells.last = Call(after, loan.cells);
    loans_.push_back(loan);
  }

  // Routes: by handle, by the object's group, by deleting every group but
  // another one, all at once.
  void Delete(uint8_t pick, uint8_t route) {
    if (loans_.empty()) return;
    const Loan& loan = loans_[pick % loans_.size()];
    const LendableKind& kind = KindOf(loan.plan->lent);
    route %= 4;
    // Before the keys' magic the display's group routes took scene objects
    // only; inputs saved then replay as they ran.
    const uint32_t groupFlag = groupsTakeTheKind_ ? kind.groupFlag : 0;
    if (kind.deleteGroup == 0 && (route == 1 || route == 2)) route = route == 1 ? 0 : 3;
    switch (route) {
      case 0: {
        const uint32_t variable = calls_.Variable(loan.cells.object);
        Call({kind.deleteOne, {V(variable)}}, loan.cells);
        return;
      }
      case 1: Call({kind.deleteGroup, {V(loan.group), V(groupFlag)}}, loan.cells); return;
      case 2: Call({kind.deleteGroup, {V(loan.group + 16), V(groupFlag | 2)}}, loan.cells); return;
      default: Call({kind.deleteAll, {}}, loan.cells); return;
    }
  }

  void Use(uint8_t pick, uint8_t use) {
    if (loans_.empty()) return;
    const Loan& loan = loans_[pick % loans_.size()];
    const std::vector<NativePlan>& uses = loan.plan->uses;
    if (uses.empty()) return;
    Call(uses[use % uses.size()], loan.cells);
  }

  FuzzGame& game_;
  CallSequence& calls_;
  InputBytes& in_;
  size_t planCount_;
  bool groupsTakeTheKind_;
  std::vector<Loan> loans_;
  uint32_t stage_ = 0;
};

void RunCalls(FuzzGame& game, CallSequence& calls, const Span& input) {
  const LendMagic* magic = MagicOf(input);
  const size_t planCount = magic ? std::min(magic->plans, LoanPlans().size()) : 0;
  const bool lending = planCount != 0;
  InputBytes in(lending ? input.data + 4 : input.data, lending ? input.size - 4 : input.size);
  game.PlayerAnswers().agrees = (in.Byte() & 1) != 0;
  const PlayerKeys keys = magic && magic->playerPresses ? KeysOf(in.Byte()) : PlayerKeys{};
  // A frame wait that ran out of frames took the program for closing and
  // refuses runs from then on; each story input starts with the frame's
  // runs open again, as a restart of the scripts leaves them.
  if (planCount >= kStoryPlans) game.App().scripts->TextFrameSlot().closing = false;
  game.StartInput(keys);
  calls.Start(in);
  Lending lend(game, calls, in, planCount, magic && magic->playerPresses);
  for (size_t n = 0; n < kMaxCalls && !in.Empty(); ++n) {
    if (lending) lend.Step();
    else PlainStep(game, calls, in);
  }
  calls.FreeBlocks();
}

// Seeded runs record every group the process runs as it goes, and end a
// process whose input hangs.
class RunRecord {
 public:
  // The process's record: made (empty) before the first group of a seeded
  // run's process; null in every other run.
  static RunRecord* OfProcess() {
    static RunRecord* record = []() -> RunRecord* {
      if (std::getenv("ORRIVEL_NATIVES_FUZZ_RUNS") == nullptr) return nullptr;
      const char* path = std::getenv("ORRIVEL_NATIVES_FUZZ_RECORD");
      // A file that cannot be made records nothing; the hang limit holds.
      const int fd = ::open(path ? path : "natives-run.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::signal(SIGALRM, &OnHang);
      auto* made = new RunRecord(fd);
      made->Write(kRunMagic, 4);
      return made;
    }();
    return record;
  }

  void BeginHost() { WriteLength(kNewHost); }
  void Add(const uint8_t* data, size_t size) {
    WriteLength(uint32_t(size));
    Write(data, size);
  }

 private:
  explicit RunRecord(int fd) : fd_(fd) {}
  static void OnHang(int);
  void WriteLength(uint32_t size) {
    const uint8_t length[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    Write(length, 4);
  }
  // Straight to the file, so what a crashing process wrote is there.
  void Write(const void* data, size_t size) {
    (void)!::pwrite(fd_, data, size, end_);
    end_ += off_t(size);
  }

  int fd_;
  off_t end_ = 0;
};

void RunRecord::OnHang(int) {
  static const char message[] = "NativesFuzz: an input ran past its time\n";
  (void)!::write(2, message, sizeof message - 1);
#ifdef ORRIVEL_FUZZ_STACK_TRACE
  // Where it hangs (not safe in a signal handler, but the process ends).
  __sanitizer_print_stack_trace();
#endif
  ::_exit(70);
}

void RunGroup(const Group& inputs, RunRecord* record) {
  FuzzGame& game = Game();
  if (record) record->BeginHost();
  if (!game.Boot()) {
    ++g_tally.failedBoots;
    game.DropInput();
    return;
  }
  {
    CallSequence calls(*game.App().scripts);
    for (const Span& input : inputs) {
      if (record) {
        record->Add(input.data, input.size);
        // Generous: a group may make a few images of the largest size
        // allowed (2 GiB each, cleared), slow under the sanitizers on a busy
        // machine but not stuck.
        ::alarm(300);
      }
      RunCalls(game, calls, input);
    }
    if (record) ::alarm(0);
  }
  game.DropInput();
}

// The run's extra work asks for its environment setting at the first input
// only (a replay calls the target once per corpus file): the setting then,
// null after or when it is not set.
const char* SettingAtFirstInput(bool& asked, const char* name) {
  return std::exchange(asked, true) ? nullptr : std::getenv(name);
}

// Seeded random groups for runs without libFuzzer:
// ORRIVEL_NATIVES_FUZZ_RUNS=<inputs>[:<seed>[:<inputs per group>]].
void RunRandomInputs() {
  static bool asked = false;
  const char* setting = SettingAtFirstInput(asked, "ORRIVEL_NATIVES_FUZZ_RUNS");
  if (setting == nullptr) return;
  char* end = nullptr;
  const unsigned long long runs = std::strtoull(setting, &end, 10);
  unsigned long long seed = 1, perGroup = 64;
  if (end && *end == ':') seed = std::strtoull(end + 1, &end, 10);
  if (end && *end == ':') perGroup = std::max(1ull, std::strtoull(end + 1, &end, 10));
  RunRecord* record = RunRecord::OfProcess();
  std::mt19937_64 random(seed);
  std::vector<std::vector<uint8_t>> bytes;
  unsigned long long ran_ = 0;
  while (ran_ < runs) {
    const size_t count = size_t(std::min(perGroup, runs - ran_));
    bytes.assign(count, {});
    Group inputs;
    for (auto& input : bytes) {
      input.resize(1 + random() % 256);
      for (uint8_t& byte : input) byte = uint8_t(random());
      // Every other input lends.
      if (random() & 1) input.insert(input.begin(), std::begin(kNewestLend.bytes), std::end(kNewestLend.bytes));
      inputs.push_back(Span{input.data(), input.size()});
    }
    RunGroup(inputs, record);
    ran_ += count;
  }
  std::printf("NativesFuzz: %llu random inputs of seed %llu ran, %llu to a host: %llu native calls (%llu answered "
              "non-zero), %llu frames pumped, %llu hosts did not boot\n",
              runs, seed, perGroup, g_tally.calls, g_tally.answered, g_tally.pumps, g_tally.failedBoots);
}


// The edge sweep: ORRIVEL_NATIVES_EDGE=<I>/<N> in the environment makes a
// replay run (fuzz_NativesFuzz without libFuzzer) drive the I-th of N parts
// of the game's natives, every number of the natives' list in turn, each
// with every number cell at the 32-bit edge, so that a sum of script cells
// that overflows is found under the sanitizers by the regular run, whichever
// native it is in and whenever it was added.
//
// Which cells a native reads, and as what, is learnt by machine: the
// native's arguments and the handle space tell a watch of this thread which
// cells the native reads, takes for texts or outputs, and looks up as
// handles of which family (each cell holds a value of its own while it is
// learnt, so a handle looked up is the cell that held it). Each cell is then
// given what lets the native go furthest (reads more cells, finds more live
// objects, makes an object, does not fail): a number cell an ordinary
// number, 0, 1 or a buffer; a text cell one of the game's files or words;
// an output a buffer; a handle cell a live object of its family. The
// objects are the ones the natives themselves answered while they were
// learnt, every native of the list over, each kept with the call that made
// it, so that it is made again when a later call deleted it.
//
// Then each number cell in turn holds each edge value, the others as
// chosen, and every number cell holds the same edge value at once (the
// sums of two cells: a corner plus one, a right edge minus a left), a frame
// pumped after each call so that what the call left is stepped and drawn.
// A sanitizer report ends the process and names the native, the cell and
// the value. At its end the run names the natives whose cells it could not
// drive (a handle of a family no native answered, a call that always fails)
// and its counts. Native 158 (RunProcess) is left out, as in the fuzz runs.
constexpr uint32_t kEdgeValues[] = {0x7FFFFFF0u, uint32_t(-0x7FFFFFF0), 0x7FFFFFFFu, 0x80000000u};
constexpr const char* kEdgeNames[] = {"0x7FFFFFF0", "-0x7FFFFFF0", "INT32_MAX", "INT32_MIN"};
constexpr uint32_t kProbedCells = 24;
constexpr size_t kMaxHeldPerFamily = 32;
// Objects of another kind a handle cell is also driven with, at most.
constexpr size_t kMaxOtherObjects = 6;
constexpr int kRemakeDepth = 4;
constexpr HandleFamily kFamilies[] = {
    HandleFamily::TimedTask, HandleFamily::Image,      HandleFamily::SceneObject,     HandleFamily::Font,
    HandleFamily::Sprite,    HandleFamily::Control,    HandleFamily::Sound,           HandleFamily::Movie,
    HandleFamily::PooledFile, HandleFamily::PooledAnimation, HandleFamily::SystemObject};

const char* FamilyName(HandleFamily family) {
  switch (family) {
    case HandleFamily::TimedTask: return "task";
    case HandleFamily::Image: return "image";
    case HandleFamily::SceneObject: return "scene object";
    case HandleFamily::Font: return "font";
    case HandleFamily::Sprite: return "sprite";
    case HandleFamily::Control: return "control";
    case HandleFamily::Sound: return "sound";
    case HandleFamily::Movie: return "movie";
    case HandleFamily::PooledFile: return "pooled file";
    case HandleFamily::PooledAnimation: return "animation";
    case HandleFamily::SystemObject: return "system object";
  }
  return "?";
}
uint32_t FamilyBit(HandleFamily family) { return 1u << (uint32_t(family) & 31); }

// The texts a text cell may get: the game's files of each kind and the
// words natives take.
const std::vector<std::string>& EdgeTexts() {
  static const std::vector<std::string> texts = {
      "TEST.TXT", kStripFile, kSoundFile, kMovieFile,  kAnimationFile, kLayoutFile, kControlLayoutFile,
      kStoryModule, "bg_zoom", "2.0",     "p3,2",      "NEW.TXT",      ""};
  return texts;
}

// What a cell is given.
enum class Given : uint8_t { kNumber, kZero, kOne, kThirtyTwo, kBuffer, kText, kObject };
struct Choice {
  Given given = Given::kNumber;
  uint32_t pick = 0;  // the text, or the held object
  friend bool operator==(const Choice&, const Choice&) = default;
};
using Choices = std::vector<Choice>;

// What a native did with a cell, over every call of it.
struct CellUse {
  uint8_t uses = 0;       // NativeCellWatch::Use bits
  uint32_t families = 0;  // FamilyBit of each family it was looked up as
  bool IsNumber() const { return uses == NativeCellWatch::kRead && families == 0; }
};

// The ordinary number of cell i: small, and another in each cell, so a
// handle looked up names its cell.
uint32_t OrdinaryNumber(uint32_t i) { return 2 + i; }

class EdgeSweep : NativeCellWatch, HandleLookupWatch {
 public:
  EdgeSweep(FuzzGame& game, CallSequence& calls) : game_(game), calls_(calls) {}

  // Learns every native's cells, then drives natives [first, end).
  void Run(uint32_t first, uint32_t end) {
    for (uint32_t number = 0; number < kGameNativeCount; ++number) {
      if (number == kRunProcess) continue;
      Learn(number, false);
      Tidy();
    }
    // Without the watches' reports every native would seem to read no cell,
    // or no cell to name an object, and the sweep would drive nothing or
    // nothing with live objects, and pass.
    if (!WatchesTold()) {
      std::fprintf(stderr, "NativesEdge: no native was seen reading a cell, or a cell naming an object: the "
                           "watches are not told\n");
      std::exit(1);
    }
    for (uint32_t number = first; number < end; ++number) {
      if (number == kRunProcess) {
        std::printf("NativesEdge: native %u %s left out (it starts the program a text names)\n", number,
                    GameNative(number).name);
        continue;
      }
      // Learnt again with every native's objects at hand (one made by a
      // native later in the list).
      Learn(number, true);
      Drive(number);
      Tidy();
    }
    std::printf("NativesEdge: natives %u to %u driven: %llu calls at the edge, %zu objects held\n", first,
                end - 1, edgeCalls_, held_.size());
  }

 private:
  struct Learnt {
    Choices choices;
    std::vector<CellUse> cells;
    int score = 0;
    // Per handle cell: objects the native answered otherwise for than for
    // the chosen one (a polygon where the others are refused), each driven
    // too.
    std::vector<std::pair<uint32_t, Choice>> others;
  };
  // An object a native answered, with the call that made it.
  struct Held {
    HandleFamily family;
    int32_t kind;
    uint32_t maker;
    Choices recipe;
    uint32_t handle;
  };
  struct Outcome {
    uint32_t answer = 0;
    int score = 0;
    bool failed = false;
  };

  bool WatchesTold() const {
    bool read = false, named = false;
    for (const auto& [number, learnt] : learnt_)
      for (const CellUse& use : learnt.cells) read |= use.uses != 0, named |= use.families != 0;
    return read && named;
  }

  // What a native left that would stop the later ones goes: its blocks, and
  // whatever it changed of the game as it was made (its files, its
  // decoders).
  void Tidy() {
    calls_.FreeBlocks();
    game_.RestoreGame();
  }

  // The watches.
  void Used(uint32_t cell, Use use) override {
    if (cell < kProbedCells) uses_[cell] |= use;
  }
  void Looked(uint32_t handle, HandleFamily family) override {
    if (lookups_.size() < 256) lookups_.push_back({handle, family});
  }

  uint32_t ValueOf(const Choice& choice, uint32_t i, int depth) {
    switch (choice.given) {
      case Given::kNumber: return OrdinaryNumber(i);
      case Given::kZero: return 0;
      case Given::kOne: return 1;
      case Given::kThirtyTwo: return 32;
      case Given::kBuffer: return calls_.Buffer(4096);
      case Given::kText: return calls_.Text(EdgeTexts()[choice.pick]);
      case Given::kObject: return LiveHandle(choice.pick, depth + 1);
    }
    return 0;
  }
  std::vector<uint32_t> CellsOf(const Choices& choices, int depth = 0) {
    std::vector<uint32_t> cells(choices.size());
    for (uint32_t i = 0; i < choices.size(); ++i) cells[i] = ValueOf(choices[i], i, depth);
    return cells;
  }

  bool IsHandle(uint32_t value) const {
    for (HandleFamily family : kFamilies)
      if (IsLive(value, family)) return true;
    return false;
  }
  bool IsLive(uint32_t handle, HandleFamily family) const {
    return handle != 0 && HandleSpace::Process().Find(handle, family) != nullptr;
  }
  // The held object's handle, made again by its call when a later call
  // deleted it; 0 when it cannot be.
  uint32_t LiveHandle(uint32_t pick, int depth) {
    Held& held = held_[pick];
    if (IsLive(held.handle, held.family)) return held.handle;
    if (depth > kRemakeDepth) return 0;
    const Choices recipe = held.recipe;
    const std::vector<uint32_t> cells = CellsOf(recipe, depth);
    const char* what = std::exchange(what_, "making again an object a later call deleted");
    const uint32_t answer = Call(held.maker, cells, false).answer;
    what_ = what;
    if (IsLive(answer, held.family)) held_[pick].handle = answer;
    return IsLive(held_[pick].handle, held_[pick].family) ? held_[pick].handle : 0;
  }

  // Keeps an object the call answered, one of each family, kind and maker.
  void Harvest(uint32_t number, const Choices& choices, uint32_t answer) {
    if (answer == 0) return;
    for (HandleFamily family : kFamilies) {
      if (!IsLive(answer, family)) continue;
      const int32_t kind = HandleSpace::Process().Kind(answer, family);
      size_t ofFamily = 0;
      for (Held& held : held_) {
        if (held.family != family) continue;
        ++ofFamily;
        if (held.kind == kind && held.maker == number) {
          // The later calls of a native's learning are the better made.
          held.handle = answer;
          held.recipe = choices;
          return;
        }
      }
      if (ofFamily < kMaxHeldPerFamily) held_.push_back({family, kind, number, choices, answer});
      return;
    }
  }

  // One call of the native. Watched: what it did with its cells joins
  // `cells`, and the outcome is scored.
  Outcome Call(uint32_t number, const std::vector<uint32_t>& cells, bool watched,
               std::vector<CellUse>* uses = nullptr) {
    game_.StartInput();
    game_.App().endRequested = false;
    calls_.ClearOutputs();
    std::fill(std::begin(uses_), std::end(uses_), 0);
    lookups_.clear();
    const size_t before = HandleSpace::Process().Count();
    if (watched) {
      NativeCellWatch::Set(this);
      HandleSpace::SetLookupWatch(this);
    }
    // The block is as long as the cells a native may read, the ones past
    // those given zero.
    std::vector<uint32_t> block = cells;
    block.resize(kProbedCells, 0);
    Describe(number, block, cellsShown_);
    if (driving_) std::printf("NativesEdge: %s; cells:%s\n", doing_, lastCells_);
    Outcome outcome;
    outcome.answer = calls_.CallWith(number, block);
    NativeCellWatch::Set(nullptr);
    HandleSpace::SetLookupWatch(nullptr);
    if (!watched) return outcome;
    int read = 0;
    for (uint32_t i = 0; i < kProbedCells; ++i) {
      if (uses_[i] == 0) continue;
      ++read;
      if (uses != nullptr) (*uses)[i].uses |= uses_[i];
    }
    int found = 0;
    for (const auto& [handle, family] : lookups_) {
      // A handle held by exactly one cell names that cell.
      int holders = 0;
      uint32_t holder = 0;
      for (uint32_t i = 0; i < kProbedCells; ++i)
        if (uses_[i] != 0 && block[i] == handle) ++holders, holder = i;
      if (holders == 1 && uses != nullptr) (*uses)[holder].families |= FamilyBit(family);
      found += IsLive(handle, family);
    }
    // Between calls that went as far, one that answered 0 (done, for most
    // natives) is taken.
    outcome.score = 8 * read + 16 * found + (HandleSpace::Process().Count() > before ? 32 : 0) + (outcome.answer == 0);
    return outcome;
  }

  std::vector<Choice> CandidatesOf(const CellUse& use) {
    std::vector<Choice> candidates;
    if (use.families != 0) {
      for (uint32_t pick = 0; pick < held_.size(); ++pick)
        if (use.families & FamilyBit(held_[pick].family)) candidates.push_back({Given::kObject, pick});
      if (candidates.empty()) candidates.push_back({Given::kNumber, 0});
      return candidates;
    }
    if (use.uses & kText) {
      for (uint32_t pick = 0; pick < EdgeTexts().size(); ++pick) candidates.push_back({Given::kText, pick});
      return candidates;
    }
    if (use.uses & kOutput) return {{Given::kBuffer, 0}};
    // 32 first: a size, a depth in bits or a place, whichever it is.
    return {{Given::kThirtyTwo, 0}, {Given::kNumber, 0}, {Given::kZero, 0}, {Given::kOne, 0}, {Given::kBuffer, 0}};
  }

  // Every cell that names objects of one family given the same object, each
  // held object of the family in turn (a picture drawn into itself goes
  // further than two pictures a cell at a time could find); true when it
  // made another choice.
  bool SameObjectEverywhere(uint32_t number, Learnt& learnt) {
    bool changed = false;
    for (HandleFamily family : kFamilies) {
      std::vector<uint32_t> cells;
      for (uint32_t i = 0; i < kProbedCells; ++i)
        if (learnt.cells[i].families & FamilyBit(family)) cells.push_back(i);
      if (cells.size() < 2) continue;
      Choices best = learnt.choices;
      int bestScore = Call(number, CellsOf(learnt.choices), true, &learnt.cells).score;
      for (uint32_t pick = 0; pick < held_.size(); ++pick) {
        if (held_[pick].family != family) continue;
        Choices tried = learnt.choices;
        for (uint32_t cell : cells) tried[cell] = {Given::kObject, pick};
        const Outcome outcome = Call(number, CellsOf(tried), true, &learnt.cells);
        if (outcome.score > bestScore) bestScore = outcome.score, best = tried, changed = true;
      }
      learnt.choices = best;
    }
    return changed;
  }

  // A text or object cell whose every candidate went as far is tried once
  // more with each candidate beside every number cell given one same value:
  // a file that loads only with its flag at 0, an animation that plays only
  // a sequence it has, is found no cell at a time. True when that went
  // further (the choices then hold it).
  bool TogetherWithNumbers(uint32_t number, Learnt& learnt, uint32_t i, const std::vector<Choice>& candidates,
                           int score) {
    if (candidates.front().given != Given::kText && candidates.front().given != Given::kObject) return false;
    std::vector<uint32_t> numbers;
    for (uint32_t j = 0; j < kProbedCells; ++j)
      if (j != i && learnt.cells[j].IsNumber() && learnt.choices[j].given != Given::kBuffer) numbers.push_back(j);
    if (numbers.empty()) return false;
    Choices best;
    int bestScore = score;
    for (Given value : {Given::kZero, Given::kOne, Given::kThirtyTwo, Given::kNumber}) {
      for (const Choice& candidate : candidates) {
        Choices tried = learnt.choices;
        tried[i] = candidate;
        for (uint32_t j : numbers) tried[j] = {value, 0};
        const Outcome outcome = Call(number, CellsOf(tried), true, &learnt.cells);
        Harvest(number, tried, outcome.answer);
        if (outcome.score > bestScore) bestScore = outcome.score, best = tried;
      }
    }
    if (best.empty()) return false;
    learnt.choices = best;
    learnt.score = bestScore;
    return true;
  }

  // Learns the native's cells and what each is best given; keeps the
  // objects it answers.
  void Learn(uint32_t number, bool tell) {
    Learnt& learnt = learnt_[number];
    learnt.choices.assign(kProbedCells, Choice{});
    learnt.cells.assign(kProbedCells, CellUse{});
    learnt.others.clear();
    what_ = "learning its cells";
    cellsShown_ = kProbedCells;
    Outcome first = Call(number, CellsOf(learnt.choices), true, &learnt.cells);
    Harvest(number, learnt.choices, first.answer);
    for (int pass = 0; pass < 3; ++pass) {
      bool changed = SameObjectEverywhere(number, learnt);
      for (uint32_t i = 0; i < kProbedCells; ++i) {
        if (learnt.cells[i].uses == 0) continue;
        const std::vector<Choice> candidates = CandidatesOf(learnt.cells[i]);
        if (candidates.size() == 1) {
          changed |= learnt.choices[i] != candidates[0];
          learnt.choices[i] = candidates[0];
          continue;
        }
        Choice best = learnt.choices[i];
        int bestScore = -1;
        int worstScore = INT_MAX;
        uint32_t bestAnswer = 0;
        std::vector<std::pair<uint32_t, Choice>> answered;
        for (const Choice& candidate : candidates) {
          learnt.choices[i] = candidate;
          const Outcome outcome = Call(number, CellsOf(learnt.choices), true, &learnt.cells);
          Harvest(number, learnt.choices, outcome.answer);
          if (outcome.score > bestScore) bestScore = outcome.score, best = candidate, bestAnswer = outcome.answer;
          worstScore = std::min(worstScore, outcome.score);
          if (candidate.given == Given::kObject) answered.push_back({outcome.answer, candidate});
        }
        if (pass == 0) {
          std::vector<uint32_t> seen = {bestAnswer};
          for (const auto& [answer, candidate] : answered) {
            // An answer that is a handle is an object made, not a way taken.
            if (std::find(seen.begin(), seen.end(), answer) != seen.end() || IsHandle(answer)) continue;
            seen.push_back(answer);
            if (learnt.others.size() < kMaxOtherObjects) learnt.others.push_back({i, candidate});
          }
        }
        if (bestScore == worstScore && TogetherWithNumbers(number, learnt, i, candidates, bestScore)) {
          changed = true;
          continue;
        }
        changed |= best != learnt.choices[i];
        learnt.choices[i] = best;
        learnt.score = bestScore;
      }
      if (!changed) break;
    }
    // The objects it makes, as learnt.
    Harvest(number, learnt.choices, Call(number, CellsOf(learnt.choices), true, &learnt.cells).answer);
    // Handles whose family no native answered.
    for (uint32_t i = 0; tell && i < kProbedCells; ++i) {
      const CellUse& use = learnt.cells[i];
      if (use.families != 0 && learnt.choices[i].given != Given::kObject) {
        for (HandleFamily family : kFamilies)
          if (use.families & FamilyBit(family))
            std::printf("NativesEdge: native %u %s: cell %u names a %s and no native answered one\n", number,
                        GameNative(number).name, i, FamilyName(family));
      }
    }
  }

  // What the native was learnt to read and is driven with.
  void Tell(uint32_t number) {
    const Learnt& learnt = learnt_[number];
    std::string line;
    for (uint32_t i = 0; i < kProbedCells; ++i) {
      const CellUse& use = learnt.cells[i];
      if (use.uses == 0) continue;
      const Choice& choice = learnt.choices[i];
      line += " " + std::to_string(i) + ":";
      switch (choice.given) {
        case Given::kNumber: line += use.IsNumber() ? "number" : "number?"; break;
        case Given::kZero: line += "0"; break;
        case Given::kOne: line += "1"; break;
        case Given::kThirtyTwo: line += "32"; break;
        case Given::kBuffer: line += "buffer"; break;
        case Given::kText: line += "\"" + EdgeTexts()[choice.pick] + "\""; break;
        case Given::kObject: {
          const Held& held = held_[choice.pick];
          line += std::string(FamilyName(held.family)) + "/" + std::to_string(held.kind) + " of " +
                  std::to_string(held.maker);
          break;
        }
      }
    }
    for (const auto& [cell, other] : learnt.others) {
      const Held& held = held_[other.pick];
      line += " / " + std::to_string(cell) + ":" + FamilyName(held.family) + "/" + std::to_string(held.kind) +
              " of " + std::to_string(held.maker);
    }
    std::printf("NativesEdge: native %u %s:%s (score %d)\n", number, GameNative(number).name, line.c_str(),
                learnt.score);
  }

  // Each number cell in turn at each edge, then every one at once.
  void Drive(uint32_t number) {
    const Learnt& learnt = learnt_[number];
    Tell(number);
    cellsShown_ = 0;
    for (uint32_t i = 0; i < kProbedCells; ++i)
      if (learnt.cells[i].uses != 0) cellsShown_ = i + 1;
    std::vector<uint32_t> numbers;
    for (uint32_t i = 0; i < kProbedCells; ++i)
      if (learnt.cells[i].IsNumber() && learnt.choices[i].given != Given::kBuffer) numbers.push_back(i);
    driving_ = true;
    DriveWith(number, learnt.choices, numbers);
    for (const auto& [cell, other] : learnt.others) {
      Choices choices = learnt.choices;
      choices[cell] = other;
      DriveWith(number, choices, numbers);
    }
    driving_ = false;
  }
  void DriveWith(uint32_t number, const Choices& choices, const std::vector<uint32_t>& numbers) {
    for (uint32_t cell : numbers)
      for (uint32_t e = 0; e < std::size(kEdgeValues); ++e) EdgeCall(number, choices, {cell}, e);
    if (numbers.size() > 1)
      for (uint32_t e = 0; e < std::size(kEdgeValues); ++e) EdgeCall(number, choices, numbers, e);
  }

  void EdgeCall(uint32_t number, const Choices& choices, const std::vector<uint32_t>& at, uint32_t edge) {
    std::vector<uint32_t> cells = CellsOf(choices);
    for (uint32_t cell : at) cells[cell] = kEdgeValues[edge];
    char what[64];
    if (at.size() == 1) std::snprintf(what, sizeof what, "cell %u at %s", at[0], kEdgeNames[edge]);
    else std::snprintf(what, sizeof what, "every number cell at %s", kEdgeNames[edge]);
    what_ = what;
    Call(number, cells, false);
    what_ = "";
    ++edgeCalls_;
    game_.Pump();
  }

  // What the sanitizers' report is followed by, should this call end the
  // process: the native, what the call was for, and its cells.
  void Describe(uint32_t number, const std::vector<uint32_t>& cells, size_t count) {
    std::snprintf(doing_, sizeof doing_, "native %u %s, %s", number, GameNative(number).name, what_);
    size_t used = 0;
    lastCells_[0] = 0;
    for (size_t i = 0; i < count && i < cells.size() && used + 12 < sizeof lastCells_; ++i)
      used += size_t(std::snprintf(lastCells_ + used, sizeof lastCells_ - used, " %08X", cells[i]));
  }

 private:
  FuzzGame& game_;
  CallSequence& calls_;
  std::map<uint32_t, Learnt> learnt_;
  std::vector<Held> held_;
  uint8_t uses_[kProbedCells] = {};
  std::vector<std::pair<uint32_t, HandleFamily>> lookups_;
  unsigned long long edgeCalls_ = 0;
  const char* what_ = "";
  bool driving_ = false;
  // Cells a report shows: as many as the native was seen to read.
  size_t cellsShown_ = kProbedCells;
  static inline char doing_[160] = "nothing yet";
  static inline char lastCells_[12 * kProbedCells + 1] = "";
};

// ORRIVEL_NATIVES_EDGE=<I>/<N>: the I-th of N parts of the natives, by
// number.
void RunEdgeSweep() {
  static bool asked = false;
  const char* setting = SettingAtFirstInput(asked, "ORRIVEL_NATIVES_EDGE");
  if (setting == nullptr) return;
  // I/N, or the natives A-B (both included) for a look at a few.
  unsigned part = 0, parts = 0, first = 0, last = 0;
  uint32_t from = 0, end = 0;
  if (std::sscanf(setting, "%u/%u", &part, &parts) == 2 && part >= 1 && part <= parts) {
    from = kGameNativeCount * (part - 1) / parts;
    end = kGameNativeCount * part / parts;
  } else if (std::sscanf(setting, "%u-%u", &first, &last) == 2 && first <= last && last < kGameNativeCount) {
    from = first;
    end = last + 1;
  } else {
    std::fprintf(stderr, "NativesEdge: ORRIVEL_NATIVES_EDGE takes I/N with 1 <= I <= N, or A-B\n");
    std::exit(2);
  }
  // Each call is said before it runs (a sanitizer's report ends the
  // process at once, with no way back to say it after): the last said is
  // the one the report is about.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  FuzzGame& game = Game();
  if (!game.Boot()) {
    std::fprintf(stderr, "NativesEdge: the scripts did not boot\n");
    std::exit(1);
  }
  {
    CallSequence calls(*game.App().scripts);
    EdgeSweep sweep(game, calls);
    sweep.Run(from, end);
  }
  game.DropInput();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const Group& group : SplitInput(data, size)) RunGroup(group, RunRecord::OfProcess());
  RunRandomInputs();
  RunEdgeSweep();
  return 0;
}
