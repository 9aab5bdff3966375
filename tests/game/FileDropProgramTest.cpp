// Files a player drops onto the game's window from a file manager, as the
// scripts see them: the window takes the names only once the scripts have
// asked for dropped files, keeps a drop's names, in order, until the
// scripts clear them, and ignores a drop that comes while earlier names
// still wait. While the scripts take no files the window does not offer
// itself as a place to drop them. The drop is made by another X client
// through the X desktop's drag-and-drop protocol, as a file manager makes
// it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ProbeGameFiles.h"
#include "ProgramRun.h"
#include "SobAssembler.h"
#include "WindowOnDisplay.h"
#include "XFileDrag.h"
#include "game/AppSettings.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using test::Child;
using test::DropOutcome;
using test::kSlowMachine;
using test::ProbeState;
using test::ReadProbeState;
using test::WaitFor;

// MAIN shows a 640 x 480 screen canvas. Each press of action 4 (Enter)
// turns dropped files on (native 152) and clears the names waiting
// (native 154), and a press of action 5 (Escape) turns them off; every
// frame the probe writes the count of waiting names and the first two
// (native 153) to state files: FIRST.DAT holds the frame count and the
// first name, SECOND.DAT the count of names and the second.
constexpr const char* kDropProbe = R"(
vars
  int canvas = 0
  int result = 0
  int pressed = 0
  int frames = 0
  int count = 0
  int name = 0
  str first size 512
  str second size 512
  str blank size 4
  int firstAt = &first
  int secondAt = &second
  int blankAt = &blank
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
loop:
  native !IsActionPressed @four $pressed
  mov $pressed @press.1
press:
  bz 0 @escape
  native !EnableFileDrop @one $result
  native !ClearDroppedFiles @none $result
  jmp @read
escape:
  native !IsActionPressed @five $pressed
  mov $pressed @off.1
off:
  bz 0 @read
  native !EnableFileDrop @none $result
read:
  native !GetDroppedFile @all $count
  mov $firstAt @copy
  mov $blankAt @copy+4
  native !GetDroppedFile @none $name
  mov $name @has0.1
has0:
  bz 0 @copy0
  mov $name @copy+4
copy0:
  native !StrCopy @copy $result
  mov $secondAt @copy
  mov $blankAt @copy+4
  native !GetDroppedFile @one $name
  mov $name @has1.1
has1:
  bz 0 @copy1
  mov $name @copy+4
copy1:
  native !StrCopy @copy $result
  inc $frames
  native !WriteStateFile @firstState $result
  native !WriteStateFile @secondState $result
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
four:        word 4
five:        word 5
one:         word 1
none:        word 0
all:         word -1
copy:        word 0 0
firstState:  word @firstName 2 $frames $first
firstName:   string "FIRST.DAT"
secondState: word @secondName 2 $count $second
secondName:  string "SECOND.DAT"
)";

// A host path as the scripts are given it: on the root drive, with
// backslashes.
std::string ScriptPath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

class FileDropProgramTest : public ::testing::Test {
 protected:
  FileDropProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-drop-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    game_ = root_ / "game";
    files_ = root_ / "dropped files";
    fs::create_directories(files_);
    for (const char* name : {"one.txt", "two words.txt", "three.png"}) std::ofstream(files_ / name) << name;
  }
  ~FileDropProgramTest() override {
    run_ = Child();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void WriteGame() {
    test::WriteSettingsFiles(game_, test::ProbeGameSettings());
    std::string error;
    ASSERT_TRUE(test::WriteScripts(game_, kDropProbe, error)) << error;
  }

  std::optional<ProbeState> Probe(const std::string& name) const { return ReadProbeState(root_ / "data", name); }

  bool StartDisplay() {
    if (!test::OnPath("Xvfb") || !test::OnPath("xdotool")) return false;
    if (!xServer_.Start("1024x768x24")) return false;
    display_ = xServer_.Name();
    return true;
  }
  bool Xdotool(const std::string& words) {
    const std::string command = test::XdotoolOn(display_, 60) + words + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
  bool Locate() {
    const std::optional<test::WindowPlace> window = test::LocateWindow(display_, "--sync --name '^PROGRAM$'");
    if (!window) return false;
    window_ = *window;
    return window->width == 640 && window->height == 480 && Xdotool("windowfocus --sync " + window->id);
  }
  // Waits until the probe has lived `frames` frames more than now.
  bool FramesPass(uint32_t frames) { return test::ProbeFramesPass(root_ / "data", "FIRST.DAT", frames); }
  DropOutcome Drop(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back((files_ / name).string());
    return test::DropFiles(display_, window_.id, window_.left + 320, window_.top + 240, paths);
  }
  void Press(const std::string& key) {
    ASSERT_TRUE(Xdotool("key " + key));
    ASSERT_TRUE(FramesPass(5));
  }
  // What the scripts are given after a few frames: the count, the first
  // name and the second.
  void ExpectNames(uint32_t count, const std::string& first, const std::string& second) {
    // A drop reaches the window through the X server, as late as a busy
    // machine makes it: the names are waited for, then a few frames more
    // let a drop that should not be there arrive before they are read.
    WaitFor(
        [&] {
          const std::optional<ProbeState> one = Probe("FIRST.DAT");
          const std::optional<ProbeState> two = Probe("SECOND.DAT");
          return one && two && two->number == count && one->text == first && two->text == second;
        },
        kSlowMachine);
    ASSERT_TRUE(FramesPass(10)) << run_.Err();
    const std::optional<ProbeState> one = Probe("FIRST.DAT");
    const std::optional<ProbeState> two = Probe("SECOND.DAT");
    ASSERT_TRUE(one && two) << run_.Err();
    EXPECT_EQ(two->number, count);
    EXPECT_EQ(one->text, first);
    EXPECT_EQ(two->text, second);
  }
  std::string Named(const char* name) const { return ScriptPath(files_ / name); }

  fs::path root_, game_, files_;
  std::string display_;
  test::WindowPlace window_;
  test::VirtualDisplay xServer_;
  Child run_;

 private:
  static inline int counter_ = 0;
};

TEST_F(FileDropProgramTest, FilesDroppedFromAFileManagerWaitForTheScriptsUntilTheyClearThem) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or xdotool";
  WriteGame();
  run_ = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()});
  ASSERT_TRUE(WaitFor([&] { return Locate(); }, kSlowMachine)) << "no window\n" << run_.Err();
  ASSERT_TRUE(WaitFor([&] { return Probe("FIRST.DAT").has_value(); }, kSlowMachine)) << "no probe\n" << run_.Err();
  if (Drop({}) == DropOutcome::kUnavailable) GTEST_SKIP() << "no X library to drag with";
  {
    SCOPED_TRACE("before the scripts ask for files the window takes none");
    EXPECT_EQ(Drop({"one.txt"}), DropOutcome::kNotAware);
    ExpectNames(0, "", "");
  }
  Press("Return");
  {
    SCOPED_TRACE("two files, one with a space in its name, in the order dropped");
    EXPECT_EQ(Drop({"two words.txt", "one.txt"}), DropOutcome::kDelivered);
    ExpectNames(2, Named("two words.txt"), Named("one.txt"));
  }
  {
    SCOPED_TRACE("a drop while names still wait is ignored");
    EXPECT_EQ(Drop({"three.png"}), DropOutcome::kDelivered);
    ExpectNames(2, Named("two words.txt"), Named("one.txt"));
  }
  Press("Return");
  {
    SCOPED_TRACE("cleared by the scripts");
    ExpectNames(0, "", "");
  }
  {
    SCOPED_TRACE("the next drop is kept");
    EXPECT_EQ(Drop({"three.png"}), DropOutcome::kDelivered);
    ExpectNames(1, Named("three.png"), "");
  }
  Press("Escape");
  {
    SCOPED_TRACE("turned off by the scripts, the window takes none again");
    EXPECT_EQ(Drop({"one.txt"}), DropOutcome::kNotAware);
    ExpectNames(1, Named("three.png"), "");
  }

  run_.Signal(SIGTERM);
  const std::optional<int> status = run_.Wait(kSlowMachine);
  ASSERT_TRUE(status);
  EXPECT_EQ(test::Describe(*status), "exit 0") << run_.Err();
}

}  // namespace
}  // namespace orrivel
