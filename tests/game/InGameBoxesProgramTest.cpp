// The in-game question box and its notices, worked by a player in the real
// program on a virtual X display: the clicks and keys of the real X pointer
// and keyboard (through xdotool) must give the scripts what an input file's
// events give them in a headless run of the same game. The scripts write
// what they got into a state file after every answer, so each step is
// checked as it happens. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "RunningGame.h"
#include "SobAssembler.h"
#include "TestBuildDirs.h"
#include "WindowOnDisplay.h"
#include "elg/BmpWriter.h"
#include "elg/ElgWriter.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"
#include "game/ConfirmBox.h"
#include "game/ConfirmBoxLayout.h"
#include "game/GameApplication.h"
#include "game/DialogPainter.h"
#include "game/GameDialogs.h"
#include "natives/GameControlHost.h"
#include "platform/ScriptedInput.h"
#include "platform/TextCodec.h"
#include "platform/Menu.h"
#include "platform/ScriptedRun.h"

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

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 32-bit picture of one colour, with a rim of another.
Bytes Picture(uint16_t width, uint16_t height, uint32_t face, uint32_t rim) {
  tools::ElgImage image;
  image.depth = 32;
  image.width = width;
  image.height = height;
  for (uint16_t y = 0; y < height; ++y)
    for (uint16_t x = 0; x < width; ++x) {
      const bool edge = x == 0 || y == 0 || x + 1 == width || y + 1 == height;
      const uint32_t pixel = edge ? rim : face;
      for (int b = 0; b < 4; ++b) image.pixels.push_back(uint8_t(pixel >> (8 * b)));
    }
  return tools::EncodeElg(image, tools::ElgHeaderVariant::kOffset);
}

// The box's thirteen parts: the frame's corners and edges, and its buttons
// as strips of two cells (normal, hovered) of the set widths.
void WriteBoxParts(const fs::path& game) {
  const uint32_t face = 0xE0182848, rim = 0xFFB0C0E0;
  const fs::path sys = game / "SYS";
  WriteBytes(sys / "IF_LT.ELG", Picture(25, 19, face, rim));
  WriteBytes(sys / "IF_RT.ELG", Picture(25, 19, face, rim));
  WriteBytes(sys / "IF_LB.ELG", Picture(25, 66, face, rim));
  WriteBytes(sys / "IF_RB.ELG", Picture(25, 66, face, rim));
  WriteBytes(sys / "IF_TBAR.ELG", Picture(1, 19, face, rim));
  WriteBytes(sys / "IF_BBAR.ELG", Picture(1, 66, face, rim));
  WriteBytes(sys / "IF_LBAR.ELG", Picture(25, 1, face, rim));
  WriteBytes(sys / "IF_RBAR.ELG", Picture(25, 1, face, rim));
  WriteBytes(sys / "IF_OK2.ELG", Picture(140, 32, 0xF0203C70, rim));
  WriteBytes(sys / "IF_OK.ELG", Picture(202, 32, 0xF0203C70, rim));
  WriteBytes(sys / "IF_CANCL.ELG", Picture(202, 32, 0xF0203C70, rim));
  WriteBytes(sys / "IF_YES.ELG", Picture(166, 32, 0xF0203C70, rim));
  WriteBytes(sys / "IF_NO.ELG", Picture(166, 32, 0xF0203C70, rim));
}

// The caption bar of a drawn dialog.
constexpr uint32_t kCaptionColour = 0x0A246A;

// A 24-bit picture of four cells of 40 x 30 (normal, hovered, on, on and
// hovered), each a shade of its own.
Bytes CheckCells() {
  tools::BmpFile file;
  file.width = 160;
  file.height = 30;
  file.bitCount = 24;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 160; ++x) {
      const auto shade = uint8_t(0x40 + 0x30 * (x / 40));
      file.data.insert(file.data.end(), {shade, uint8_t(0x80), uint8_t(0xC0)});
    }
  return tools::WriteBmpFile(file);
}

// The game's screen: the in-game boxes are laid out on 1280 x 720.
void UseWideScreen(AppSettings& settings) {
  settings.system[0] = uint8_t(1280 & 0xFF);
  settings.system[1] = uint8_t(1280 >> 8);
  settings.system[2] = uint8_t(720 & 0xFF);
  settings.system[3] = uint8_t(720 >> 8);
}

// The header integer of a script's state file (native 28): the scripts
// here keep their tally of answers in it. Nothing while there is no file.
std::optional<int32_t> StateFileNumber(const fs::path& folder, const std::string& name) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->path().filename() != name) continue;
    const Bytes bytes = ReadBytes(it->path());
    if (bytes.size() < 16 || bytes[8] != 4) return std::nullopt;
    return int32_t(uint32_t(bytes[12]) | uint32_t(bytes[13]) << 8 | uint32_t(bytes[14]) << 16 |
                   uint32_t(bytes[15]) << 24);
  }
  return std::nullopt;
}

// MAIN asks the box again and again (native 55, command 7: OK and CANCEL,
// centred, the pointer brought to OK, on the screen's canvas, unless the
// test asks another), 20 frames after the start, and keeps
// its answers as digits in $tally (an answer of 1 as 3, 0 as 2, -1 as 1),
// written to "ANSWERS.DAT" after each.
constexpr const char* kAskingGame = R"(
vars
  int canvas = 0
  int result = 0
  int answer = 0
  int tally = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  mov $canvas @boxArgs+24
  set 20 $answer
pause:
  yield
  dec $answer
  mov $answer @paused.1
paused:
  bz 0 @ask
  jmp @pause
ask:
  native !NativeSystemCommand @boxArgs $answer
  mov $tally @times.1
times:
  mul 0 10 $tally
  mov $tally @plus.1
  mov $answer @plus.2
plus:
  add 0 0 $tally
  mov $tally @shift.1
shift:
  add 0 2 $tally
  native !WriteStateFile @stateArgs $result
  yield
  jmp @ask
data
canvasArgs: word 1280 720 32 1
boxArgs:    word 7 BOXMODE @text BOXX -1 BOXDEFAULT 0
stateArgs:  word @name 2 $tally 0
text:       string ""
name:       string "ANSWERS.DAT"
)";

std::string AskingGame(int32_t mode, int32_t x = -1, int32_t defaultButton = 0) {
  std::string script = kAskingGame;
  script.replace(script.find("BOXMODE"), 7, std::to_string(mode));
  script.replace(script.find("BOXX"), 4, std::to_string(x));
  script.replace(script.find("BOXDEFAULT"), 10, std::to_string(defaultButton));
  return script;
}

// Where the box of an empty text lies on the screen, and its buttons.
ConfirmBoxLayout EmptyBoxLayout(int32_t set, int32_t x = -1, int32_t pointerX = 0, int32_t pointerY = 0,
                                int32_t defaultButton = 0) {
  ConfirmBoxLayout::Request request;
  request.set = set;
  request.x = x;
  request.y = -1;
  request.pointerX = pointerX;
  request.pointerY = pointerY;
  request.defaultButton = defaultButton;
  request.buttonSizes[0] = {0, 0, set == 0 ? 70 : set == 1 ? 101 : 83, 32};
  request.buttonSizes[1] = {0, 0, set == 1 ? 101 : 83, 32};
  return ConfirmBoxLayout::Compute(request);
}

struct Point {
  int32_t x = 0, y = 0;
};
Point ButtonCentre(const ConfirmBoxLayout& layout, int32_t index) {
  const ConfirmBoxLayout::Button& button = layout.buttons[size_t(index)];
  return {button.x + button.width / 2, button.y + button.height / 2};
}

// One step of the player at the open box: what the real X pointer and
// keyboard do (xdotool words, at the screen's coordinates), what an input
// file does in the headless run, and the digit the scripts then keep.
struct BoxStep {
  const char* name;
  std::string xdotool;
  std::string input;
  int32_t digit;
  // Where the open box lies, and where the pointer rests once it is
  // open (none: it is not looked at).
  ConfirmBoxLayout layout = EmptyBoxLayout(1);
  std::optional<Point> rest = std::nullopt;
};

class InGameBoxesProgramTest : public ::testing::Test {
 protected:
  InGameBoxesProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-boxes-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    game_ = root_ / "game";
    fs::create_directories(root_ / "runtime");
    fs::create_directories(root_ / "home");
  }
  ~InGameBoxesProgramTest() override {
    run_ = Child();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void WriteGame(const std::string& scripts, bool workerThread = false) {
    AppSettings settings;
    settings.SetSaveFolderMode(3);
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = 2;
    UseWideScreen(settings);
    // The scripts run on the worker thread, the window on the main one.
    settings.user[0] = workerThread ? 1 : 0;
    WriteBytes(game_ / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
    WriteBytes(game_ / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    WriteBytes(game_ / "USER.CFG", EncodeUserConfig(settings));
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(scripts, project, error)) << error;
    for (auto& [name, bytes] : sob::ProjectFiles(project)) WriteBytes(game_ / "script" / name, bytes);
    WriteBoxParts(game_);
    WriteBytes(game_ / "CHECK.BMP", CheckCells());
  }

  bool StartDisplay() {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import")) return false;
    // Tall enough for the sample's 1280 x 720 window with its menu bar.
    if (!xServer_.Start("1280x800x24")) return false;
    display_ = xServer_.Name();
    return true;
  }
  void StartInWindow(const fs::path& game) {
    game_ = game;
    StartInWindow();
  }
  void StartInWindow() { run_ = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()}); }
  std::string Err() const { return run_.Err(); }
  std::string Out() const { return run_.Out(); }
  std::string Stop() {
    run_.Signal(SIGTERM);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    if (!status) return "still running after the signal";
    return Describe(*status);
  }

  bool Xdotool(const std::string& words) {
    const std::string command =
        XdotoolOn(display_, 60) + words + " > " + (root_ / "xdotool.txt").string() + " 2>&1";
    return std::system(command.c_str()) == 0;
  }
  std::string XdotoolOutput() const { return test::ReadText(root_ / "xdotool.txt"); }
  // The game's window by the search given (its caption or its class),
  // focused, and where its client area lies.
  bool Locate(const std::string& search = "--name '^PROGRAM$'") {
    const std::optional<test::WindowPlace> window = test::LocateWindow(display_, "--sync " + search);
    if (!window) return false;
    // The game's 1280 x 720 picture lies under the window's menu bar.
    const int32_t bar = window->height - 720;
    left_ = window->left;
    top_ = window->top + bar;
    window_ = window->id;
    return window->width == 1280 && bar >= 0 && bar <= platform::kMenuBarHeight &&
           Xdotool("windowfocus --sync " + window_);
  }
  // The pointer's place on the screen, or nothing.
  std::optional<Point> Pointer() {
    if (!Xdotool("getmouselocation --shell")) return std::nullopt;
    Point at;
    std::ifstream in(root_ / "xdotool.txt");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("X=", 0) == 0) at.x = std::atoi(line.c_str() + 2) - left_;
      if (line.rfind("Y=", 0) == 0) at.y = std::atoi(line.c_str() + 2) - top_;
    }
    return at;
  }
  bool Grab() { return screen_.Grab(display_); }
  // A pixel of the game's screen (its client area) from the last grab.
  uint32_t Pixel(int32_t px, int32_t py) const { return screen_.Pixel(left_ + px, top_ + py); }
  std::optional<int32_t> Tally() { return StateFileNumber(root_ / "data", "ANSWERS.DAT"); }
  std::string WalkTheBox(const std::vector<BoxStep>& steps);

  // Alt+F4, the window's close, asks first; Enter answers its "はい" and
  // the run ends in order. True when it did.
  bool CloseTheWindow() {
    if (!Xdotool("key alt+F4")) return false;
    const Point frame = DialogFrameOnPicture(QuestionFrameSize(platform::Utf8ToCp932Lossy("『PROGRAM』\nを終了しますか？")),
                                             platform::Size{1280, 720});
    if (!WaitFor([&] { return Grab() && CaptionAt(left_ + frame.x, top_ + frame.y); }, kSlowMachine)) {
      ADD_FAILURE() << "no question before the close, or not in the middle of the game's picture: its caption "
                    << CaptionReport(left_ + frame.x, top_ + frame.y);
      return false;
    }
    if (!Xdotool("key --delay 200 Return")) return false;
    const std::optional<int> status = run_.Wait(kSlowMachine);
    if (!status) {
      ADD_FAILURE() << "the window's close did not end the run";
      return false;
    }
    EXPECT_EQ(Describe(*status), "exit 0");
    EXPECT_NE(Out().find("window closed"), std::string::npos) << Out();
    return Describe(*status) == "exit 0";
  }
  // The size of a question dialog (native 796's, the close's) as drawn,
  // its caption bar and border around its client area.
  static platform::Size QuestionFrameSize(const std::string& cp932) {
    GameApplication app;
    const platform::DialogRequest question = app.dialogs.MessageLayout(2, cp932, true);
    return DialogPainter::FrameSize(platform::Size{question.rect.Width(), question.rect.Height()});
  }
  // Where a dialog's frame stands in the middle of an area of that size.
  static Point DialogFrameOnPicture(platform::Size frame, platform::Size area) {
    return Point{(area.width - frame.width) / 2, (area.height - frame.height) / 2};
  }
  // Whether the last grab shows a dialog whose frame's top left corner is
  // at (x, y) of the screen: its caption bar starts one pixel in, both
  // across and down, and is as tall as the painter draws it.
  bool CaptionAt(int32_t x, int32_t y) const {
    const int32_t along = x + 40;
    const int32_t height = DialogPainter::kCaptionHeight;
    return screen_.Pixel(along, y) != kCaptionColour && screen_.Pixel(along, y + 1) == kCaptionColour &&
           screen_.Pixel(along, y + height) == kCaptionColour && screen_.Pixel(along, y + height + 1) != kCaptionColour &&
           screen_.Pixel(x, y + 10) != kCaptionColour && screen_.Pixel(x + 1, y + 10) == kCaptionColour;
  }
  // Where a caption bar was found down the column of the one looked for.
  std::string CaptionReport(int32_t x, int32_t y) const {
    for (int32_t row = 0; row < int32_t(screen_.Picture().height); ++row) {
      if (screen_.Pixel(x + 40, row) == kCaptionColour) {
        return "starts at screen row " + std::to_string(row) + ", looked for at row " + std::to_string(y + 1);
      }
    }
    return "is nowhere down column " + std::to_string(x + 40);
  }
  std::string Screen(int32_t x, int32_t y) const {
    return "mousemove " + std::to_string(left_ + x) + " " + std::to_string(top_ + y);
  }

  fs::path root_, game_;
  std::string display_, window_;
  int32_t left_ = 0, top_ = 0;
  test::ScreenShot screen_;
  test::VirtualDisplay xServer_;
  Child run_;

 private:
  static inline int counter_ = 0;
};

// The same game run headless on an input file: the tally the scripts kept.
class InGameBoxesHeadlessTest : public testing::RunningGameTest {
 protected:
  int32_t TallyAfter(const std::string& scripts, const std::string& input) {
    // The tally is the game's one variable named so.
    size_t index = 0;
    for (size_t at = scripts.find("\n  int "); at < scripts.find("\n  int tally"); at = scripts.find("\n  int ", at + 1))
      ++index;
    WriteSettings(5, 2, UseWideScreen);
    WriteScripts(scripts.c_str());
    WriteBoxParts(folder_);
    Write("CHECK.BMP", CheckCells());
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    EXPECT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true);
    testing::ProgramObjects program;
    GameApplication app;
    int32_t tally = 0;
    RunInput(app, run, [&] {
      const std::vector<int32_t> values = Variables(app);
      if (values.size() > index) tally = values[index];
    });
    // What the scripts did after the last frame (the program closing).
    const std::vector<int32_t> values = Variables(app);
    return values.size() > index ? values[index] : tally;
  }
};

std::string At(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
const Point kKeysPlace{ConfirmBoxLayout::kKeyboardPointerX, ConfirmBoxLayout::kKeyboardPointerY};

// The steps of the walk through the OK and CANCEL box, in order: each
// starts once the box is open again, with the pointer brought to OK or
// resting at the keys' place.
std::vector<BoxStep> OkCancelSteps() {
  const ConfirmBoxLayout layout = EmptyBoxLayout(1);
  const Point ok = ButtonCentre(layout, 0), cancel = ButtonCentre(layout, 1);
  const Point body{layout.x + 40, layout.y + 30};
  std::vector<BoxStep> steps = {
      {"a click on OK", "MOVE(" + At(ok) + ") sleep 0.2 click 1", "move " + At(ok) + "\nNEXT click " + At(ok), 3},
      {"a click on CANCEL", "MOVE(" + At(cancel) + ") sleep 0.2 click 1",
       "move " + At(cancel) + "\nNEXT click " + At(cancel), 2},
      // X is the cancel action's key of the player's settings, beside Esc.
      {"Enter with the pointer on OK answers nothing; X then cancels", "key Return sleep 0.5 key x",
       "key enter\nNEXT key x", 2},
      {"the right button on the box", "MOVE(" + At(body) + ") sleep 0.2 click 3",
       "move " + At(body) + "\nNEXT rclick " + At(body), 2},
      // The keys' steps: the first arrow from no focus takes the first
      // button, or the last going back; a box opened with the pointer at
      // the keys' place (where a key's focus parks it) has its default
      // button in focus already, and Tab goes round.
      {"the right arrow, then Enter", "key Right sleep 0.3 key Return", "key right\nNEXT key enter", 3},
      {"the left arrow, then Enter", "key Left sleep 0.3 key Return", "key left\nNEXT key enter", 2},
      {"Tab twice, then Enter", "key Tab sleep 0.3 key Tab sleep 0.3 key Return",
       "key tab\nNEXT key tab\nNEXT key enter", 3},
      {"Enter on OK in focus", "key Return", "key enter", 3},
  };
  for (BoxStep& step : steps) step.layout = layout;
  return steps;
}

// The walk through the YES and NO box that zooms in and opens at the
// pointer with NO under it (mode 0x82, x -2, the second button): the
// pointer starts at the screen's centre, and each box opens where the last
// step left the pointer, NO's centre as the layout counts it (2 right of
// the button's middle) on the pointer, which then glides to NO's middle.
std::vector<BoxStep> YesNoAtThePointerSteps() {
  Point pointer{640, 360};
  std::vector<BoxStep> steps;
  auto open = [&] {
    BoxStep step;
    step.layout = EmptyBoxLayout(2, -2, pointer.x, pointer.y, 1);
    const Point no = ButtonCentre(step.layout, 1);
    // At the keys' place the box is centred and NO takes the focus: the
    // pointer stays.
    if (pointer.x != kKeysPlace.x || pointer.y != kKeysPlace.y) pointer = no;
    step.rest = pointer;
    return step;
  };
  BoxStep first = open();
  first.name = "a click where the box opened: NO";
  first.xdotool = "click 1";
  first.input = "click " + At(pointer);
  first.digit = 2;
  steps.push_back(first);
  BoxStep second = open();
  const Point yes = ButtonCentre(second.layout, 0);
  second.name = "a click on YES";
  second.xdotool = "MOVE(" + At(yes) + ") sleep 0.2 click 1";
  second.input = "move " + At(yes) + "\nNEXT click " + At(yes);
  second.digit = 3;
  pointer = yes;
  steps.push_back(second);
  BoxStep third = open();
  third.name = "Esc";
  third.xdotool = "key Escape";
  third.input = "key esc";
  third.digit = 2;
  steps.push_back(third);
  BoxStep fourth = open();
  fourth.name = "the right arrow, then Enter: YES";
  fourth.xdotool = "key Right sleep 0.3 key Return";
  fourth.input = "key right\nNEXT key enter";
  fourth.digit = 3;
  pointer = kKeysPlace;
  steps.push_back(fourth);
  BoxStep fifth = open();
  fifth.name = "the box centred for the keys, Enter on NO in focus";
  fifth.xdotool = "key Return";
  fifth.input = "key enter";
  fifth.digit = 2;
  steps.push_back(fifth);
  return steps;
}

// An input file's lines of a step: each NEXT is the frame 5 after the
// line before.
std::string Numbered(std::string step, int32_t frame) {
  for (size_t next = step.find("NEXT"); next != std::string::npos; next = step.find("NEXT")) {
    frame += 5;
    step.replace(next, 4, std::to_string(frame));
  }
  return step;
}

// The input file of the steps: the pointer at the screen's centre first,
// then a step every 40 frames, the box's zoom and glide long over by then.
std::string InputOf(const std::vector<BoxStep>& steps) {
  std::string text = "1 move 640 360\n";
  int32_t frame = 60;
  for (const BoxStep& step : steps) {
    text += std::to_string(frame) + " " + Numbered(step.input, frame) + "\n";
    frame += 40;
  }
  text += std::to_string(frame) + " quit\n";
  return text;
}

std::string Digits(const std::vector<BoxStep>& steps) {
  std::string digits;
  for (const BoxStep& step : steps) digits += std::to_string(step.digit);
  return digits;
}

// Each walk's steps give the scripts their answers in a headless run on an
// input file; the box open when the file quits, or when the window is
// closed and the question before it answered yes, answers -1.
TEST_F(InGameBoxesHeadlessTest, AnInputFileAnswersTheBoxByClickKeyAndRightButton) {
  const std::vector<BoxStep> okCancel = OkCancelSteps();
  EXPECT_EQ(std::to_string(TallyAfter(AskingGame(1), InputOf(okCancel))), Digits(okCancel) + "1");
  const std::vector<BoxStep> yesNo = YesNoAtThePointerSteps();
  EXPECT_EQ(std::to_string(TallyAfter(AskingGame(0x82, -2, 1), InputOf(yesNo))), Digits(yesNo) + "1");
  std::string closing = InputOf(okCancel);
  closing.replace(closing.rfind("quit"), 4, "close");
  dialogs_.Answer(1);
  EXPECT_EQ(std::to_string(TallyAfter(AskingGame(1), closing)), Digits(okCancel) + "1") << closing;
}

// The xdotool words of a step, its pointer moves at the window's place.
std::string XdotoolOf(const std::string& words, int32_t left, int32_t top) {
  std::string out = words;
  for (size_t at = out.find("MOVE("); at != std::string::npos; at = out.find("MOVE(")) {
    const size_t close = out.find(')', at);
    int32_t x = 0, y = 0;
    std::sscanf(out.c_str() + at + 5, "%d %d", &x, &y);
    out.replace(at, close + 1 - at, "mousemove " + std::to_string(left + x) + " " + std::to_string(top + y));
  }
  return out;
}

// The walk by the real X pointer and keyboard: each step once its box is
// open, the answers the scripts kept in order.
std::string InGameBoxesProgramTest::WalkTheBox(const std::vector<BoxStep>& steps) {
  std::string digits;
  for (size_t i = 0; i < steps.size(); ++i) {
    const BoxStep& step = steps[i];
    SCOPED_TRACE(step.name);
    // The box is open again when it shows and the pointer came to rest.
    std::optional<Point> at;
    const bool open = WaitFor(
        [&] {
          at = Pointer();
          bool rests = at && ((at->x == kKeysPlace.x && at->y == kKeysPlace.y) ||
                              (step.rest && at->x == step.rest->x && at->y == step.rest->y));
          if (!step.rest && at) rests = rests || at->x == ButtonCentre(step.layout, 0).x;
          return rests && Grab() && Pixel(step.layout.x + 40, step.layout.y + 30) != Pixel(4, 4);
        },
        kSlowMachine);
    EXPECT_TRUE(open) << "the box did not open, the pointer at " << (at ? At(*at) : "?") << "\n" << Err();
    if (!open) return digits;
    EXPECT_TRUE(Xdotool(XdotoolOf(step.xdotool, left_, top_) + " sleep 0.2")) << XdotoolOutput();
    const bool answered = WaitFor(
        [&] {
          const std::optional<int32_t> tally = Tally();
          digits = tally ? std::to_string(*tally) : std::string();
          return digits.size() == i + 1;
        },
        kSlowMachine);
    EXPECT_TRUE(answered) << "no answer; the answers so far: " << digits << "\n" << Err();
    if (!answered) return digits;
  }
  return digits;
}

// Every step of the walks by the real X pointer and keyboard gives the
// scripts the answer the input file gives them: the box centred with the
// pointer brought to OK, asked from the main thread and from the worker
// thread; the box that zooms in at the pointer.
// One walk a test, so each run of the program has the whole time limit to
// itself on a slow machine.
struct BoxWalk {
  const char* name;
  std::string game;
  std::vector<BoxStep> steps;
  bool closeTheWindow;
  bool workerThread;
};

BoxWalk BoxWalkOf(int index) {
  switch (index) {
    case 0: return {"OK and CANCEL", AskingGame(1), OkCancelSteps(), true, false};
    case 1: return {"YES and NO at the pointer", AskingGame(0x82, -2, 1), YesNoAtThePointerSteps(), false, false};
    default: return {"OK and CANCEL, the scripts on the worker thread", AskingGame(1), OkCancelSteps(), true, true};
  }
}

class InGameBoxesWalkTest : public InGameBoxesProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(InGameBoxesWalkTest, ThePlayersClicksAndKeysAnswerTheBoxAsAnInputFileDoes) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  const BoxWalk walk = BoxWalkOf(GetParam());
  SCOPED_TRACE(walk.name);
  WriteGame(walk.game, walk.workerThread);
  StartInWindow();
  ASSERT_TRUE(WaitFor([&] { return Locate(); }, kSlowMachine)) << "no window\n" << Err();
  const std::string digits = WalkTheBox(walk.steps);
  EXPECT_EQ(digits, Digits(walk.steps));
  if (!walk.closeTheWindow || digits != Digits(walk.steps)) {
    EXPECT_EQ(Stop(), "exit 0") << Err();
    return;
  }
  // Alt+F4 while the box asks: the quit question, answered yes by Enter,
  // ends the run, and the box answers -1 on the way.
  ASSERT_TRUE(WaitFor([&] { return Grab() && Pixel(walk.steps[0].layout.x + 40, walk.steps[0].layout.y + 30) !=
                                                 Pixel(4, 4); },
                      kSlowMachine));
  EXPECT_TRUE(CloseTheWindow()) << Err();
  EXPECT_EQ(std::to_string(Tally().value_or(0)), digits + "1");
}

INSTANTIATE_TEST_SUITE_P(OkCancelYesNoAndWorker, InGameBoxesWalkTest, ::testing::Values(0, 1, 2));

// MAIN types a text of six stops in its own message window (native 694,
// 600 x 200 at (100, 100)) and keeps a tally of what the window does, in
// "ANSWERS.DAT" after each change: one for every stop it comes to and
// waits at, 100 when the text ended, 1000 when the rest of it was shown at
// once.
constexpr const char* kMessageWindowGame = R"(
vars
  int font = 0
  int canvas = 0
  int result = 0
  int drawable = 0
  int state = 0
  int last = 0
  int tally = 0
  int flag = 0
  int button = 0
  int attached = 0
scene MAIN
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeSetMessageText @textArgs $result
  mov $font @windowArgs+28
  native !NativeCreateGameDrawable @windowArgs $drawable
  mov $drawable @startArgs
  mov $drawable @stateArgs
SKIPBUTTON
  native !NativeStartDrawableText @startArgs $result
loop:
CONTROLS
  native !NativeGetDrawableMotionState @stateArgs $state
  mov $state @same.1
  mov $last @same.2
same:
  eq 0 0 $flag
  mov $flag @changed.1
changed:
  bz 0 @record
  jmp @wait
record:
  mov $state $last
  mov $state @isWait.1
isWait:
  eq 0 2 $flag
  mov $flag @addWait.1
addWait:
  bz 0 @notWait
  inc $tally
notWait:
  mov $state @isEnd.1
isEnd:
  eq 0 3 $flag
  mov $flag @addEnd.1
addEnd:
  bz 0 @notEnd
  mov $tally @plusEnd.1
plusEnd:
  add 0 100 $tally
notEnd:
  mov $state @isAtOnce.1
isAtOnce:
  eq 0 4 $flag
  mov $flag @addAtOnce.1
addAtOnce:
  bz 0 @write
  mov $tally @plusAtOnce.1
plusAtOnce:
  add 0 1000 $tally
write:
  native !WriteStateFile @stateFile $result
wait:
  yield
  jmp @loop
data
fontArgs:   word @face 24
face:       string ""
canvasArgs: word 1280 720 32 1
textArgs:   word @text
text:       string "One$&Two$&Three$&Four$&Five$&Six$"
windowArgs: word 100 100 600 200 1 0x203060 200 0 0 0
startArgs:  word 0 0
stateArgs:  word 0
stateFile:  word @name 2 $tally 0
skipAllArgs: word 0 2 0
checkArgs:  word 720 100 @checkName 1 65535
checkName:  string "CHECK.BMP"
bindArgs:   word 0 0
attachArgs: word 0 -1
unlock:     word 0 0
none:       word 0
name:       string "ANSWERS.DAT"
)";

// The message window's game, with a skip button of its own (native 774: a
// check button of 40 x 30 at (720, 100) in the control host; the player's
// setting that skips only text read before off, native 5) or without.
std::string MessageWindowGame(bool skipButton) {
  std::string script = kMessageWindowGame;
  const std::string setup = skipButton ? R"(  native !SetUserSetting @skipAllArgs $result
  native !NativeCreateImageCheckButton @checkArgs $button
  mov $drawable @bindArgs
  mov $button @bindArgs+4
  native !NativeBindDrawableFont @bindArgs $result
  mov $button @attachArgs
  mov $button @unlock
  native !NativeAttachControl @attachArgs $attached)"
                                       : "";
  const std::string controls = skipButton ? R"(  native !NativeSetControlOption @unlock $result
  native !NativeUpdateControls @none $result)"
                                          : "";
  script.replace(script.find("SKIPBUTTON"), 10, setup);
  script.replace(script.find("CONTROLS"), 8, controls);
  return script;
}

// The steps through the message window, each taken once the window waits
// at a stop, with the tally the scripts then keep.
struct PageStep {
  const char* name;
  std::string xdotool;
  std::string input;
  int32_t tally;
};
std::vector<PageStep> PageSteps() {
  return {
      {"a click in the window", "MOVE(400 200) sleep 0.2 click 1", "move 400 200\nNEXT click 400 200", 2},
      {"Enter", "key Return", "key enter", 3},
      {"Page Down", "key Next", "key pagedown", 4},
      {"the wheel turned down", "click 5", "wheel -1", 5},
      {"the skip key held", "keydown Control_L sleep 1 keyup Control_L", "keydown ctrl\nNEXT keyup ctrl", 1005},
  };
}

TEST_F(InGameBoxesHeadlessTest, AnInputFileTurnsTheMessageWindowsPages) {
  const std::vector<PageStep> steps = PageSteps();
  for (size_t count = 1; count <= steps.size(); ++count) {
    SCOPED_TRACE(steps[count - 1].name);
    std::string input;
    int32_t frame = 40;
    for (size_t i = 0; i < count; ++i, frame += 40) {
      input += std::to_string(frame) + " " + Numbered(steps[i].input, frame) + "\n";
    }
    input += std::to_string(frame) + " quit\n";
    EXPECT_EQ(TallyAfter(MessageWindowGame(false), input), steps[count - 1].tally) << input;
  }
}

TEST_F(InGameBoxesProgramTest, ThePlayersClicksKeysAndWheelTurnTheMessageWindowsPages) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  WriteGame(MessageWindowGame(false));
  StartInWindow();
  ASSERT_TRUE(WaitFor([&] { return Locate(); }, kSlowMachine)) << "no window\n" << Err();
  int32_t tally = 0;
  ASSERT_TRUE(WaitFor([&] { return Tally().value_or(0) == 1; }, kSlowMachine)) << "no first stop\n" << Err();
  for (const PageStep& step : PageSteps()) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(Xdotool(XdotoolOf(step.xdotool, left_, top_))) << XdotoolOutput();
    EXPECT_TRUE(WaitFor(
        [&] {
          tally = Tally().value_or(0);
          return tally == step.tally;
        },
        kSlowMachine))
        << "the tally reads " << tally << "\n" << Err();
  }
  EXPECT_TRUE(CloseTheWindow()) << Err();
}

// MAIN shows a notice (native 55, command 5) each time the player clicks
// its hot spot (the screen's top left 200 x 100), counting the clicks in
// "ANSWERS.DAT".
constexpr const char* kNoticeGame = R"(
vars
  int canvas = 0
  int result = 0
  int control = 0
  int event = -1
  int notice = -7
  int tally = 0
  int flag = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeCreateHotSpot @spotArgs $control
  mov $control @tag
  native !NativeSetControlTag @tag $result
  mov $control @attachArgs
  native !NativeAttachControl @attachArgs $result
  mov $control @unlock
loop:
  native !NativeSetControlOption @unlock $result
  native !NativeUpdateControls @none $result
  native !NativeTakeControlEvent @none $event
  mov $event @taken.1
taken:
  eq 0 7 $flag
  mov $flag @clicked.1
clicked:
  bz 0 @wait
  native !NativeSystemCommand @noticeArgs $notice
  inc $tally
  native !WriteStateFile @stateFile $result
wait:
  yield
  jmp @loop
data
canvasArgs: word 1280 720 32 1
spotArgs:   word 0 0 200 100 -2 -2 1 1
tag:        word 0 7
attachArgs: word 0 -1
unlock:     word 0 0
none:       word 0
noticeArgs: word 5 @text 100
text:       string "Saved the game"
stateFile:  word @name 2 $tally 0
name:       string "ANSWERS.DAT"
)";

// Bright (text) pixels of the notice's row at the bottom left: from x 12,
// between the rows given.
size_t BrightPixels(const std::function<uint32_t(int32_t, int32_t)>& pixel, int32_t top, int32_t bottom) {
  size_t bright = 0;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = 0; x < 300; ++x) bright += (pixel(x, y) & 0xFF) > 0xC0 ? 1 : 0;
  return bright;
}

// The player's click starts a notice: it rises into the bottom left row
// (y 689 on), only there, and sinks out of sight again by itself; a
// second click starts it again.
TEST_F(InGameBoxesProgramTest, APlayersClickBringsANoticeThatRisesAndGoesByItself) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  WriteGame(kNoticeGame);
  StartInWindow();
  ASSERT_TRUE(WaitFor([&] { return Locate(); }, kSlowMachine)) << "no window\n" << Err();
  auto pixel = [this](int32_t x, int32_t y) { return Pixel(x, y); };
  for (int32_t notice = 1; notice <= 2; ++notice) {
    SCOPED_TRACE(notice);
    // Clicked again until the scripts count it: a click that comes while
    // the window is still getting ready is lost.
    const int32_t before = Tally().value_or(0);
    ASSERT_TRUE(WaitFor(
        [&] {
          Xdotool(Screen(100, 50) + " sleep 0.2 click 1");
          return WaitFor([&] { return Tally().value_or(0) > before; }, 5s);
        },
        kSlowMachine))
        << Err();
    size_t shown = 0, above = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
          if (!Grab()) return false;
          shown = BrightPixels(pixel, ConfirmBox::kNoticeShownY, 720);
          above = BrightPixels(pixel, 0, ConfirmBox::kNoticeShownY);
          return shown > 20;
        },
        kSlowMachine))
        << "no notice\n" << Err();
    EXPECT_EQ(above, 0u) << "the notice rose past its row";
    EXPECT_TRUE(WaitFor([&] { return Grab() && BrightPixels(pixel, 600, 720) == 0; }, kSlowMachine))
        << "the notice stayed";
  }
  EXPECT_EQ(Stop(), "exit 0") << Err();
}

// The message window's skip button: a click on it turns the skip mode on
// and the rest of the text shows at once, as the input file's click does;
// the click on the button is no page turn of its own.
TEST_F(InGameBoxesHeadlessTest, AClickOnTheSkipButtonShowsTheRestAtOnce) {
  EXPECT_EQ(TallyAfter(MessageWindowGame(true), "40 move 400 200\n45 click 400 200\n80 move 740 115\n85 click 740 115\n"
                                                "120 quit\n"),
            1002);
}

TEST_F(InGameBoxesProgramTest, APlayersClickOnTheSkipButtonShowsTheRestAtOnce) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  WriteGame(MessageWindowGame(true));
  StartInWindow();
  ASSERT_TRUE(WaitFor([&] { return Locate(); }, kSlowMachine)) << "no window\n" << Err();
  ASSERT_TRUE(WaitFor([&] { return Tally().value_or(0) == 1; }, kSlowMachine)) << "no first stop\n" << Err();
  int32_t tally = 0;
  const std::pair<const char*, int32_t> steps[] = {{"MOVE(400 200) sleep 0.2 click 1", 2},
                                                   {"MOVE(740 115) sleep 0.2 click 1", 1002}};

  for (const auto& [words, expected] : steps) {
    SCOPED_TRACE(words);
    ASSERT_TRUE(Xdotool(XdotoolOf(words, left_, top_))) << XdotoolOutput();
    EXPECT_TRUE(WaitFor(
        [&] {
          tally = Tally().value_or(0);
          return tally == expected;
        },
        kSlowMachine))
        << "the tally reads " << tally << "\n" << Err();
  }
  EXPECT_EQ(Stop(), "exit 0") << Err();
}

// The saves of the quick ring in the player's folders.
size_t QuickSaves(const fs::path& data) {
  size_t count = 0;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(data, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    count += name.rfind("DATA11", 0) == 0 && it->path().extension() == ".SAV" ? 1 : 0;
  }
  return count;
}

// The sample story's own questions in its box, worked by the player in a
// window: F9 on the page saves with its notice; T asks to go back to the
// title and Esc says no (the page then listens again: F9 saves); the system
// menu's quit item asks, and a click on OK, where the pointer was brought,
// ends the run.
TEST_F(InGameBoxesProgramTest, TheStorysQuestionsInTheBoxAnswerThePlayersClicksAndKeys) {
  const fs::path game = ORRIVEL_BINARY_DIR "/sample-game";
  ASSERT_TRUE(fs::exists(game / "SCRIPT.LPK")) << "the sample game is not built";
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  StartInWindow(game);
  ASSERT_TRUE(WaitFor([&] { return Locate("--class '^orrivel$'"); }, kSlowMachine)) << "no window\n" << Err();
  auto pixel = [this](int32_t x, int32_t y) { return Pixel(x, y); };
  // The title's first line ("はじめから") shows its light rim.
  auto titleShown = [&] { return Grab() && (Pixel(640, 192) & 0xFF) > 0xC0; };
  ASSERT_TRUE(WaitFor(titleShown, kSlowMachine)) << "no title\n" << Err();
  // The page waits once F9 saves there; its notice rises below the window.
  // The title is clicked again while it shows: a click that comes while
  // the window is still getting ready is lost.
  ASSERT_TRUE(WaitFor(
      [&] {
        if (titleShown()) Xdotool(Screen(640, 208) + " sleep 0.3 click 1 sleep 0.3");
        Xdotool("key F9 sleep 0.5");
        return QuickSaves(root_ / "data") > 0;
      },
      kSlowMachine))
      << "no quick save on the page\n" << Err();
  EXPECT_TRUE(WaitFor([&] { return Grab() && BrightPixels(pixel, ConfirmBox::kNoticeShownY, 720) > 20; },
                      kSlowMachine))
      << "no notice of the save";
  EXPECT_TRUE(WaitFor([&] { return Grab() && BrightPixels(pixel, ConfirmBox::kNoticeShownY, 720) == 0; },
                      kSlowMachine))
      << "the notice stayed";
  // The pointer comes to rest where the box brought it: on OK.
  auto settled = [&](Point from) {
    std::optional<Point> at;
    const bool moved = WaitFor(
        [&] {
          const std::optional<Point> now = Pointer();
          const bool still = now && at && now->x == at->x && now->y == at->y && (now->x != from.x || now->y != from.y);
          at = now;
          if (!still) Xdotool("sleep 0.3");
          return still;
        },
        kSlowMachine);
    return moved ? at : std::nullopt;
  };
  const Point title{640, 208};
  ASSERT_TRUE(Xdotool("key T"));
  ASSERT_TRUE(settled(title)) << "no question for the title\n" << Err();
  ASSERT_TRUE(Xdotool("key Escape sleep 0.5"));
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(root_ / "data", ignored); it != fs::recursive_directory_iterator();
       ++it)
    if (it->path().filename().string().rfind("DATA11", 0) == 0) fs::remove(it->path(), ignored);
  ASSERT_EQ(QuickSaves(root_ / "data"), 0u);
  EXPECT_TRUE(WaitFor(
      [&] {
        Xdotool("key F9 sleep 0.5");
        return QuickSaves(root_ / "data") > 0;
      },
      kSlowMachine))
      << "the page did not listen after the box said no\n" << Err();
  // The system menu by the right button, its quit item, and the right
  // button on the box says no: the page listens again, no menu left open.
  const std::string quitItem =
      Screen(400, 300) + " sleep 0.3 click 3 sleep 0.8 " + Screen(400, 455) + " sleep 0.3 click 1";
  ASSERT_TRUE(Xdotool(quitItem));
  ASSERT_TRUE(settled({400, 455})) << "no question for the quit\n" << Err();
  ASSERT_TRUE(Xdotool("click 3 sleep 0.5"));
  for (auto it = fs::recursive_directory_iterator(root_ / "data", ignored); it != fs::recursive_directory_iterator();
       ++it)
    if (it->path().filename().string().rfind("DATA11", 0) == 0) fs::remove(it->path(), ignored);
  EXPECT_TRUE(WaitFor(
      [&] {
        Xdotool("key F9 sleep 0.5");
        return QuickSaves(root_ / "data") > 0;
      },
      kSlowMachine))
      << "the page did not listen after the right button said no\n" << Err();
  // Again, and OK.
  ASSERT_TRUE(Xdotool(quitItem));
  const std::optional<Point> ok = settled({400, 455});
  ASSERT_TRUE(ok) << "no question for the quit\n" << Err();
  ASSERT_TRUE(Xdotool("click 1"));
  const std::optional<int> status = run_.Wait(kSlowMachine);
  ASSERT_TRUE(status) << "OK did not end the run\n" << Err();
  EXPECT_EQ(Describe(*status), "exit 0") << Err();
  EXPECT_EQ(Err().find("[message box]"), std::string::npos) << Err();
}

// Asks native 796's question (caption "PLACE") and ends once it is
// answered.
constexpr const char* kAsksOnce = R"(
vars
  int answer = -7
scene MAIN
  yield
  yield
  native !SendDialogRequest @question $answer
  ret
data
question: word 1 @caption @text
caption:  string "PLACE"
text:     string "Go on?"
)";

// The game's dialogs (native 796's question here, the close's question in
// CloseTheWindow) stand in the middle of the game's picture, the client
// area under the menu bar, not of the whole window, with one thread and
// with the worker (full screen: WindowManagerProgramTest).
TEST_F(InGameBoxesProgramTest, TheDialogsStandInTheMiddleOfTheGamesPictureInAWindow) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  const platform::Size frame = QuestionFrameSize("Go on?");
  for (const bool workerThread : {false, true}) {
    SCOPED_TRACE(workerThread ? "worker" : "one thread");
    WriteGame(kAsksOnce, workerThread);
    StartInWindow();
    ASSERT_TRUE(WaitFor([&] { return Locate(); }, kSlowMachine)) << "no window\n" << Err();
    const Point onPicture = DialogFrameOnPicture(frame, platform::Size{1280, 720});
    const Point at{left_ + onPicture.x, top_ + onPicture.y};
    EXPECT_TRUE(WaitFor([&] { return Grab() && CaptionAt(at.x, at.y); }, kSlowMachine))
        << "the dialog's caption " << CaptionReport(at.x, at.y) << "\n" << Err();
    ASSERT_TRUE(Xdotool("key Return"));
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "the Return did not answer the dialog\n" << Err();
    EXPECT_EQ(Describe(*status), "exit 0") << Err();
  }
}

}  // namespace
}  // namespace orrivel
