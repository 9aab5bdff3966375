// The open, save and folder dialogs of the program when the desktop has no
// dialog tool: the program draws its own. Headless runs answer them from
// their input file (the kind chosen, the name typed, the button), as a
// player answers them on a virtual X display with the real pointer and
// keys (skipped where Xvfb or xdotool is missing). The version dialog's
// information box, drawn the same way, scrolls to its last line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "SobAssembler.h"
#include "WindowOnDisplay.h"
#include "game/AppSettings.h"
#include "game/DrawnFileDialog.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;
using test::Child;
using test::Describe;
using test::kSlowMachine;
using test::OnPath;
using test::WaitFor;
using test::XdotoolOn;

constexpr uint32_t kCaptionColour = 0x0A246A;
constexpr uint32_t kFaceColour = 0xD4D0C8;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A host folder as the scripts name it, escaped for a script's string.
std::string ScriptPath(const fs::path& folder) {
  std::string out = "Z:";
  for (char c : folder.string()) out += c == '/' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// The same as the engine answers it (no escapes).
std::string EnginePath(const fs::path& folder) {
  std::string out = "Z:";
  for (char c : folder.string()) out += c == '/' ? '\\' : c;
  return out;
}

// The standard error's lines that echo a file dialog's answer.
std::vector<std::string> FileDialogEchoes(const std::string& err) {
  std::vector<std::string> lines;
  size_t at = 0;
  while ((at = err.find("[dialog 12", at)) != std::string::npos) {
    size_t end = err.find(" -> ", at);
    if (end == std::string::npos) break;
    lines.push_back(err.substr(at, end - at));
    at = end;
  }
  return lines;
}

// One dialog call of a probe script: its lines, which leave the answer's
// number in $got, and the buffer in which they leave its path.
struct DialogCall {
  std::string lines;
  std::string path = "path";
};

// What a probe script does once its calls are answered: idles until the
// test ends the run, or ends, so that the run ends by itself.
enum class AfterProbe { Idles, Ends };

// A script that, a few frames in, makes its dialog calls in turn and, as
// each is answered, writes "number path" of its answer as a line of the
// probe file; `data` holds the calls' own data lines (their buffers other
// than @path among them).
std::string DialogProbeScript(const fs::path& probe, const std::vector<DialogCall>& calls, const std::string& data,
                              AfterProbe after = AfterProbe::Idles) {
  std::string script = R"(
vars
  int file = 0
  int got = 0
  int scratch = 0
scene MAIN
  yield
  yield
  yield
  native !FileCreate @none $file
  mov $file @open
  native !FileOpenForWrite @open $scratch
  mov $file @line
)";
  for (const DialogCall& call : calls) {
    script += call.lines;
    script += "  mov $got @number\n  set @" + call.path + " @text\n  native !FilePrintf @line $scratch\n";
  }
  script += "  mov $file @close\n  native !FileClose @close $scratch\n";
  script += after == AfterProbe::Idles ? "loop:\n  yield\n  jmp @loop\n" : "  ret\n";
  return script + R"(data
none: word 0
open: word 0 @probe 1
close: word 0
line: word 0 @format
number: word 0
text: word 0
probe: string ")" + ScriptPath(probe) + R"("
format: string "%d %s\n"
path: space 260
)" + data;
}

class FileDialogsProgramTest : public ::testing::Test {
 protected:
  FileDialogsProgramTest() {
    root_ = fs::temp_directory_path() / ("orrivel-filedlg-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter_++));
    game_ = root_ / "game";
    fs::create_directories(root_ / "bin");
  }
  ~FileDialogsProgramTest() override {
    run_ = Child();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A game whose player's files go to the data folder, with the menu's
  // shortcut keys (Shift+V: the version dialog).
  void WriteGame(const std::string& scripts, uint8_t saveFolderMode = 3) {
    AppSettings settings;
    settings.SetSaveFolderMode(saveFolderMode);
    settings.system[18] = 1;
    settings.system[16] = 102;
    settings.system[17] = 0;
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = 2;
    WriteBytes(game_ / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
    WriteBytes(game_ / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    WriteBytes(game_ / "USER.CFG", EncodeUserConfig(settings));
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(scripts, project, error)) << error;
    for (auto& [name, bytes] : sob::ProjectFiles(project)) WriteBytes(game_ / "script" / name, bytes);
  }

  // The program's search path holds no desktop dialog tool.
  test::ProgramOptions WithoutDialogTools() const {
    test::ProgramOptions options;
    options.environment.push_back({"PATH", (root_ / "bin").string()});
    return options;
  }

  // A headless run of the game with the input given; its status.
  std::string RunHeadless(const std::string& input) {
    WriteText(root_ / "input.txt", input);
    run_ = test::StartProgramInWindow("", root_, {"--headless", "--input", (root_ / "input.txt").string(),
                                                 "/L" + game_.string()},
                                      WithoutDialogTools());
    const std::optional<int> status = run_.Wait(kSlowMachine);
    return status ? Describe(*status) : "still running";
  }

  fs::path Documents() const { return root_ / "home" / "Documents"; }

  bool StartDisplay() {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import")) return false;
    if (!xServer_.Start("1280x720x24")) return false;
    display_ = xServer_.Name();
    return true;
  }
  void StartInWindow() {
    run_ = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()}, WithoutDialogTools());
  }
  bool Xdotool(const std::string& words) {
    const std::string command =
        XdotoolOn(display_, 60) + words + " > " + (root_ / "xdotool.txt").string() + " 2>&1";
    return std::system(command.c_str()) == 0;
  }
  bool Locate() {
    const std::optional<test::WindowPlace> window = test::LocateWindow(display_, "--sync --name '^PROGRAM$'");
    if (!window) return false;
    window_ = window->id;
    left_ = window->left;
    top_ = window->top;
    width_ = window->width;
    height_ = window->height;
    return width_ > 440 && height_ > 420;
  }
  // The client area of a dialog of that size centred on the game's window.
  platform::Point ClientOf(int32_t width, int32_t height) const {
    return {left_ + (width_ - width) / 2, top_ + (height_ - height) / 2};
  }
  bool Grab() { return screen_.Grab(display_); }
  uint32_t Pixel(int32_t x, int32_t y) const { return screen_.Pixel(x, y); }
  bool CaptionAbove(platform::Point client) { return Grab() && Pixel(client.x + 40, client.y - 18) == kCaptionColour; }
  // Waits for the drawn file dialog or folder browser over the game's
  // window; `client` is then its client area's origin.
  bool WaitForFileDialog(platform::Point& client) {
    return WaitFor(
        [&] {
          if (!Locate()) return false;
          client = ClientOf(440, 316);
          return CaptionAbove(client);
        },
        kSlowMachine);
  }
  bool ClickAt(platform::Point client, int32_t x, int32_t y, const std::string& button = "1") {
    return Xdotool("mousemove " + std::to_string(client.x + x) + " " + std::to_string(client.y + y) +
                   " sleep 0.2 click " + button + " sleep 0.2");
  }
  // The pixels of a rectangle of the screen as last grabbed.
  std::vector<uint32_t> Area(platform::Point client, const platform::Rect& r) const {
    std::vector<uint32_t> pixels;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) pixels.push_back(Pixel(client.x + x, client.y + y));
    }
    return pixels;
  }
  std::string Stop() {
    run_.Signal(SIGTERM);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    return status ? Describe(*status) : "still running after the signal";
  }

  fs::path root_, game_;
  std::string display_, window_;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  test::ScreenShot screen_;
  test::VirtualDisplay xServer_;
  Child run_;

 private:
  static inline int counter_ = 0;
};

constexpr const char* kIdleGame = "scene MAIN\nloop:\n  yield\n  jmp @loop\n";

// The version dialog's 保存 with no desktop tool: the drawn save dialog
// opens in the documents folder with the proposed name; its answer decides
// what is written where. The proposed name is written as a UTF-8 name on
// disk; a name typed gets the kind's extension; Cancel writes nothing.
TEST_F(FileDialogsProgramTest, TheVersionDialogsSaveButtonWritesWhereTheDrawnDialogWasAnswered) {
  const struct {
    const char* answer;
    const char* written;  // empty: nothing
  } cases[] = {
      {"ok", "「PROGRAM」システム情報.txt"},
      {"ok text notes", "notes.TXT"},
      {"no text notes", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    std::error_code ignored;
    fs::remove_all(root_ / "home", ignored);
    fs::create_directories(Documents());
    WriteGame(kIdleGame);
    // The box's information first (its check box), then 保存, the file
    // dialog's answer, and OK.
    const std::string input = std::string("3 key Shift+V\n3 answer 1013 checked\n3 answer 1017\n3 answer ") +
                              c.answer + "\n3 answer ok\n8 quit\n";
    ASSERT_EQ(RunHeadless(input), "exit 0") << run_.Err();
    const std::string err = run_.Err();
    const std::vector<std::string> echoes = FileDialogEchoes(err);
    ASSERT_EQ(echoes.size(), 1u) << "no drawn save dialog\n" << err;
    EXPECT_NE(echoes[0].find("ログを保存"), std::string::npos) << echoes[0];
    EXPECT_NE(echoes[0].find(Documents().string()), std::string::npos) << "not in the documents folder\n"
                                                                     << echoes[0];
    EXPECT_EQ(echoes[0].find("Z:"), std::string::npos) << echoes[0];
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(Documents())) files.push_back(entry.path().filename().string());
    if (*c.written == '\0') {
      EXPECT_TRUE(files.empty()) << files.front();
      continue;
    }
    ASSERT_EQ(files, std::vector<std::string>{c.written});
    const std::string text = ReadText(Documents() / c.written);
    EXPECT_NE(text.find("Version"), std::string::npos) << text.substr(0, 200);
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 20) << "not the whole information";
  }
}

// Natives 155-157 in a probe script answered by the input file: the kind
// chosen lists its files and gives its extension (the default one for a
// kind of any extension); the save dialog's answer adds the kind's number;
// the open dialog answers the file typed, the folder browser the folder
// with a final separator, and a cancelled one 0 and an empty path.
TEST_F(FileDialogsProgramTest, FileDialogNativesAnswerTheChosenPathsOrCancel) {
  const fs::path pick = game_ / "pick";
  WriteText(pick / "a.TXT", "a");
  WriteText(pick / "b.BMP", "b");
  fs::create_directories(pick / "sub");
  WriteGame(DialogProbeScript(game_ / "probe.txt",
                              {{"  native !SaveFileDialog @save1 $got\n", "path1"},
                               {"  native !SaveFileDialog @save2 $got\n", "path2"},
                               {"  native !OpenFileDialog @open1 $got\n", "path3"},
                               {"  native !BrowseFolderDialog @browse1 $got\n", "path4"},
                               {"  native !BrowseFolderDialog @browse2 $got\n", "path5"}},
                              R"(save1: word @saveTitle @path1 @title1 @folder @filter1 @ext
save2: word @saveTitle @path2 @title2 @folder @filter2 @ext
open1: word @openTitle @path3 @title3 @folder @filter3
browse1: word @browseTitle @folder @path4
browse2: word @browseTitle @folder @path5
folder: string ")" + ScriptPath(pick) + R"("
saveTitle: string "Save"
openTitle: string "Open"
browseTitle: string "Where"
ext: string "dat"
filter1: string "Pictures\t*.BMP\tText\t*.TXT\tAll\t*.*\t"
filter2: string "Pictures\t*.BMP\tText\t*.TXT\tAll\t*.*\t"
filter3: string "Text\t*.TXT\t"
path1: space 260
path2: space 260
path3: space 260
path4: space 260
path5: space 260
title1: space 260
title2: space 260
title3: space 260
)",
                              AfterProbe::Ends));
  const std::string input =
      "2 answer ok choice 2 text first\n"
      "2 answer ok choice 3 text second\n"
      "2 answer ok text a.TXT\n"
      "2 answer ok text sub\n"
      "2 answer no\n";
  ASSERT_EQ(RunHeadless(input), "exit 0") << run_.Err();
  EXPECT_NE(run_.Out().find("the game's scripts ran to their end"), std::string::npos) << run_.Out() << run_.Err();
  const std::string base = EnginePath(pick);
  EXPECT_EQ(ReadText(game_ / "probe.txt"), "3 " + base + "\\first.TXT\n" +  //
                                               "4 " + base + "\\second.dat\n" +
                                               "1 " + base + "\\a.TXT\n" +
                                               "1 " + base + "\\sub\\\n" +
                                               "0 \n")
      << run_.Err();
  // What each dialog listed when it was answered: the first kind's files
  // (pictures) and the folders; the folder browser folders only.
  const std::vector<std::string> echoes = FileDialogEchoes(run_.Err());
  ASSERT_EQ(echoes.size(), 5u) << run_.Err();
  EXPECT_NE(echoes[0].find("[sub]\nb.BMP"), std::string::npos) << echoes[0];
  EXPECT_EQ(echoes[0].find("a.TXT"), std::string::npos) << echoes[0];
  EXPECT_NE(echoes[2].find("[sub]\na.TXT"), std::string::npos) << echoes[2];
  EXPECT_EQ(echoes[2].find("b.BMP"), std::string::npos) << echoes[2];
  EXPECT_NE(echoes[3].find("[sub]"), std::string::npos) << echoes[3];
  EXPECT_EQ(echoes[3].find(".BMP"), std::string::npos) << echoes[3];
}

// A game whose save-data folder the player chooses at the first start: the
// drawn folder browser opens in the documents folder, and the folder typed
// there holds the game's folder from then on; a browser cancelled ends the
// start.
TEST_F(FileDialogsProgramTest, TheSaveFolderChosenAtTheFirstStartIsMadeAndKept) {
  fs::create_directories(Documents() / "picked");
  WriteGame(kIdleGame, 2);
  ASSERT_EQ(RunHeadless("1 answer ok text picked\n4 quit\n"), "exit 0") << run_.Err();
  const std::vector<std::string> echoes = FileDialogEchoes(run_.Err());
  ASSERT_EQ(echoes.size(), 1u) << run_.Err();
  EXPECT_NE(echoes[0].find(Documents().string()), std::string::npos) << echoes[0];
  EXPECT_EQ(echoes[0].find("Z:"), std::string::npos) << echoes[0];
  EXPECT_NE(echoes[0].find("[picked]"), std::string::npos) << echoes[0];
  EXPECT_TRUE(fs::is_directory(Documents() / "picked" / "Saves")) << run_.Err();
  EXPECT_TRUE(fs::exists(Documents() / "picked" / "Saves" / "APP_CFG.DAT")) << run_.Err();

  std::error_code ignored;
  fs::remove_all(root_ / "data", ignored);
  fs::remove_all(Documents() / "picked" / "Saves", ignored);
  EXPECT_EQ(RunHeadless("1 answer no\n4 quit\n"), "exit 4") << run_.Err();
  EXPECT_FALSE(fs::exists(Documents() / "picked" / "Saves"));
}

// The lines of the standard error that show the player a box or a dialog.
std::vector<std::string> ShownLines(const std::string& err) {
  std::vector<std::string> shown;
  size_t at = 0;
  while (at < err.size()) {
    size_t end = err.find("\n[", at);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(at, end - at);
    if (line.rfind("[message box]", 0) == 0 || line.rfind("[dialog ", 0) == 0) shown.push_back(line);
    at = end + 1;
  }
  return shown;
}

// The save folder chosen at a first start, gone with the folder it was made
// in (deleted, or its medium taken away): the next start names it in the
// question as the player knows it on this machine, and the browser that a
// Yes opens shows where it is the same way. No box or dialog names the
// engine's drive.
TEST_F(FileDialogsProgramTest, ASaveFolderGoneTwoLevelsDeepIsNamedAsThePlayerKnowsIt) {
  fs::create_directories(Documents() / "picked");
  WriteGame(kIdleGame, 2);
  ASSERT_EQ(RunHeadless("1 answer ok text picked\n4 quit\n"), "exit 0") << run_.Err();
  ASSERT_TRUE(fs::is_directory(Documents() / "picked" / "Saves")) << run_.Err();
  fs::remove_all(Documents() / "picked");
  fs::create_directories(Documents() / "again");

  // The file's first answer is the question's Yes, its second answers the
  // browser.
  ASSERT_EQ(RunHeadless("1 answer yes\n1 answer ok text again\n4 quit\n"), "exit 0") << run_.Err();
  const std::string err = run_.Err();
  const std::vector<std::string> shown = ShownLines(err);
  const std::string gone = (Documents() / "picked" / "Saves").string() + "\nセーブデータ作成フォルダが見つかりません。";
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                          [&](const std::string& line) { return line.find(gone) != std::string::npos; }))
      << "the question does not name the folder as it was\n" << err;
  const std::vector<std::string> echoes = FileDialogEchoes(err);
  ASSERT_EQ(echoes.size(), 1u) << "no folder browser\n" << err;
  EXPECT_NE(echoes[0].find(Documents().string()), std::string::npos) << echoes[0];
  ASSERT_GE(shown.size(), 2u) << err;
  for (const std::string& line : shown) EXPECT_EQ(line.find("Z:"), std::string::npos) << line;
  EXPECT_TRUE(fs::is_directory(Documents() / "again" / "Saves")) << err;
}

// The folder browser of native 157 worked by a player on a virtual X
// display without a desktop tool: the drawn dialog opens over the game, a
// click on a folder of its list and a click on OK answer that folder.
TEST_F(FileDialogsProgramTest, ThePlayersClickOnAFolderAndOkAnswerTheDrawnFolderBrowser) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  const fs::path pick = game_ / "pick";
  fs::create_directories(pick / "alpha");
  fs::create_directories(pick / "beta");
  WriteText(pick / "c.TXT", "c");
  WriteGame(DialogProbeScript(game_ / "probe.txt", {{"  native !BrowseFolderDialog @browse $got\n"}},
                              "browse: word @title @folder @path\n"
                              "folder: string \"" + ScriptPath(pick) + "\"\n"
                              "title: string \"Where\"\n"));
  StartInWindow();
  platform::Point dialog;
  ASSERT_TRUE(WaitForFileDialog(dialog)) << "the folder browser did not show\n" << run_.Err();
  // The list under the title and the folder shown: "[alpha]", "[beta]".
  ASSERT_TRUE(ClickAt(dialog, 100, 74 + 14 + 7));
  ASSERT_TRUE(ClickAt(dialog, 390, 266));  // OK
  EXPECT_TRUE(WaitFor([&] { return fs::exists(game_ / "probe.txt") && !ReadText(game_ / "probe.txt").empty(); },
                      kSlowMachine))
      << "the script got no answer\n" << run_.Err();
  EXPECT_EQ(ReadText(game_ / "probe.txt"), "1 " + EnginePath(pick) + "\\beta\\\n");
  EXPECT_TRUE(Grab() && Pixel(dialog.x + 40, dialog.y - 18) != kCaptionColour) << "the browser stayed open";
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// The drawn save dialog opens with the name it proposes selected, as the
// player sees it; the name the player types replaces it rather than
// running on after it, and takes the kind's extension.
TEST_F(FileDialogsProgramTest, ANameTypedInTheDrawnSaveDialogReplacesTheProposedOne) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  const fs::path pick = game_ / "pick";
  fs::create_directories(pick);
  WriteGame(DialogProbeScript(game_ / "probe.txt",
                              {{"  native !StrCopy @propose $scratch\n"
                                "  native !SaveFileDialog @save $got\n"}},
                              "propose: word @path @proposed\n"
                              "save: word @title @path @fileTitle @folder @filter @ext\n"
                              "folder: string \"" + ScriptPath(pick) + "\"\n"
                              "title: string \"Save\"\n"
                              "proposed: string \"proposed.TXT\"\n"
                              "ext: string \"dat\"\n"
                              "filter: string \"Text\\t*.TXT\\t\"\n"
                              "fileTitle: space 260\n"));
  StartInWindow();
  platform::Point dialog;
  ASSERT_TRUE(WaitForFileDialog(dialog)) << "the save dialog did not show\n" << run_.Err();
  // Inside the name field (its edge left out): the proposed name white on
  // the selection's colour.
  const platform::Rect inside{106, 228, 330, 242};
  const auto lit = [&] {
    const std::vector<uint32_t> pixels = Area(dialog, inside);
    return std::count(pixels.begin(), pixels.end(), 0x316AC5u);
  };
  EXPECT_TRUE(WaitFor([&] { return Grab() && lit() > 50; }, kSlowMachine)) << "the proposed name is not selected";
  ASSERT_TRUE(Xdotool("type --delay 150 newname"));
  EXPECT_TRUE(WaitFor([&] { return Grab() && lit() == 0; }, kSlowMachine)) << "a selection is left after typing";
  ASSERT_TRUE(Xdotool("key --delay 200 Return"));
  EXPECT_TRUE(WaitFor([&] { return fs::exists(game_ / "probe.txt") && !ReadText(game_ / "probe.txt").empty(); },
                      kSlowMachine))
      << "the script got no answer\n" << run_.Err();
  EXPECT_EQ(ReadText(game_ / "probe.txt"), "2 " + EnginePath(pick) + "\\newname.TXT\n") << run_.Err();
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// The version dialog's information box holds many more lines than it
// shows: the wheel over it and the keys (Ctrl+Home, Ctrl+End, Page Up)
// scroll it, its thumb going with it, and its last line comes into view.
TEST_F(FileDialogsProgramTest, TheInformationBoxScrollsByWheelAndKeysToItsLastLine) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  WriteGame(kIdleGame);
  StartInWindow();
  platform::Point version;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!Locate()) return false;
        version = test::GameDialogClientOf({"", left_, top_, width_, height_}, 400, 330);
        return Xdotool("windowfocus --sync " + window_ + " key shift+v") &&
               WaitFor([&] { return CaptionAbove(version); }, 5s);
      },
      kSlowMachine))
      << "the version dialog did not show\n" << run_.Err();
  // The box (20, 48) - (380, 220); its scroll bar the last 16 pixels
  // inside its edge. The check box fills it.
  const platform::Rect text{22, 50, 362, 218};
  ASSERT_TRUE(ClickAt(version, 26, 236));
  auto thumbAt = [&](int32_t y) { return Pixel(version.x + 370, version.y + y) == kFaceColour; };
  ASSERT_TRUE(WaitFor([&] { return Grab() && thumbAt(50 + 16 + 3); }, kSlowMachine))
      << "no scroll bar with its thumb at the top\n" << run_.Err();
  const std::vector<uint32_t> first = Area(version, text);
  // The wheel over the box, a few notches at a time until the end shows.
  ASSERT_TRUE(WaitFor(
      [&] {
        return Xdotool("mousemove " + std::to_string(version.x + 200) + " " + std::to_string(version.y + 130) +
                       " sleep 0.2 click --repeat 30 --delay 30 5 sleep 0.5") &&
               Grab() && thumbAt(218 - 16 - 3);
      },
      kSlowMachine))
      << "the thumb is not at the end";
  const std::vector<uint32_t> last = Area(version, text);
  EXPECT_NE(first, last) << "the wheel did not scroll";
  // Keys: the box has the focus once clicked.
  ASSERT_TRUE(ClickAt(version, 200, 130));
  ASSERT_TRUE(Xdotool("key --delay 200 ctrl+Home sleep 0.5"));
  ASSERT_TRUE(WaitFor([&] { return Grab() && Area(version, text) == first; }, kSlowMachine))
      << "Ctrl+Home did not go back to the first line";
  ASSERT_TRUE(Xdotool("key --delay 200 ctrl+End sleep 0.5"));
  ASSERT_TRUE(WaitFor([&] { return Grab() && Area(version, text) == last; }, kSlowMachine))
      << "Ctrl+End did not go to the last line";
  ASSERT_TRUE(Xdotool("key --delay 200 Prior sleep 0.5"));
  EXPECT_TRUE(WaitFor([&] { return Grab() && Area(version, text) != last && !thumbAt(218 - 16 - 3); }, kSlowMachine))
      << "Page Up did not scroll";
  ASSERT_TRUE(Xdotool("key --delay 200 Escape sleep 0.5"));
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

}  // namespace
}  // namespace orrivel
