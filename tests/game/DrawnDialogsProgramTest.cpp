// The program's drawn dialogs worked by a player on a virtual X display:
// the clicks and keys of the real X pointer and keyboard (through xdotool)
// must do what an input file's answers do: the same button, the same
// check boxes, fields and settings kept. Each test walks several controls
// of one dialog; they are skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

#include "../scene/GoldenSupport.h"
#include "MenuCommandScripts.h"
#include "SobAssembler.h"
#include "ProgramRun.h"
#include "TestBuildDirs.h"
#include "WindowOnDisplay.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"
#include "game/GameApplication.h"
#include "game/GameDialogs.h"
#include "game/SettingsSheetWindow.h"
#include "game/TextInputDialog.h"
#include "platform/TextCodec.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// The caption bar of a drawn dialog.
constexpr uint32_t kCaptionColour = 0x0A246A;
// The settings file's blocks follow a header of this many bytes.
constexpr size_t kAppConfigHeader = 4;

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

using test::Child;
using test::Describe;
using test::kSlowMachine;
using test::OnPath;
using test::WaitFor;
using test::XdotoolOn;

class DrawnDialogsProgramTest : public ::testing::Test {
 protected:
  DrawnDialogsProgramTest() {
    root_ = fs::temp_directory_path() / ("orrivel-drawn-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter_++));
    game_ = root_ / "game";
    fs::create_directories(root_ / "runtime");
    fs::create_directories(root_ / "home");
  }
  ~DrawnDialogsProgramTest() override {
    run_ = Child();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A game whose player's files go to the data folder, with the menu's
  // shortcut keys (Shift+V: the version dialog).
  void WriteGame(const char* scripts, const std::function<void(AppSettings&)>& adjust = {}) {
    AppSettings settings;
    settings.SetSaveFolderMode(3);
    settings.system[18] = 1;
    settings.system[16] = 102;
    settings.system[17] = 0;
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = 2;
    if (adjust) adjust(settings);
    WriteBytes(game_ / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
    WriteBytes(game_ / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    WriteBytes(game_ / "USER.CFG", EncodeUserConfig(settings));
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(scripts, project, error)) << error;
    for (auto& [name, bytes] : sob::ProjectFiles(project)) WriteBytes(game_ / "script" / name, bytes);
  }
  fs::path PlayerFolder() const { return root_ / "data" / "Saves"; }

  // The program on the game in a window of the virtual display.
  void StartInWindow() { run_ = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()}); }
  std::string Err() const { return run_.Err(); }
  std::string Out() const { return run_.Out(); }
  // The run's status once it ended by itself, or nothing.
  std::optional<int> Ended(std::chrono::milliseconds limit) { return run_.Wait(limit); }
  // Whether the run is still there, for a failure's message: a game that
  // stopped answering and one that ended call for different mends.
  std::string RunState() {
    const std::optional<int> status = Ended(0ms);
    return status ? "the program had ended (" + Describe(*status) + ")" : std::string("the program still runs");
  }
  // Ends the run the orderly way (the player's settings are written) and
  // gives how it ended.
  std::string Stop() {
    run_.Signal(SIGTERM);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    if (!status) return "still running after the signal";
    return Describe(*status);
  }
  Bytes PlayerAppConfig() const { return ReadBytes(PlayerFolder() / "APP_CFG.DAT"); }

  bool StartDisplay() {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import")) return false;
    if (!xServer_.Start("1280x720x24")) return false;
    display_ = xServer_.Name();
    return true;
  }

  // xdotool on the virtual display; true when it succeeded.
  bool Xdotool(const std::string& words) {
    const std::string command =
        XdotoolOn(display_, 60) + words + " > " + (root_ / "xdotool.txt").string() + " 2>&1";
    return std::system(command.c_str()) == 0;
  }
  // The game's window (the last of its caption) and where it lies.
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
  bool Grab() { return screen_.Grab(display_); }
  uint32_t Pixel(int32_t px, int32_t py) const { return screen_.Pixel(px, py); }
  // The client area of a dialog of this client size centred on the window
  // (the caption and border above and left of it).
  platform::Point ClientOf(int32_t clientWidth, int32_t clientHeight, bool ownFrame) const {
    if (!ownFrame) return test::GameDialogClientOf({"", left_, top_, width_, height_}, clientWidth, clientHeight);
    // The settings sheet centres its frame on the whole window.
    const int32_t frameWidth = clientWidth + 2;
    const int32_t frameHeight = clientHeight + 22;
    return {left_ + (width_ - frameWidth) / 2 + 1, top_ + (height_ - frameHeight) / 2 + 21};
  }
  bool CaptionAbove(platform::Point client) { return Grab() && Pixel(client.x + 40, client.y - 18) == kCaptionColour; }
  bool ClickAt(platform::Point client, int32_t x, int32_t y) {
    return Xdotool("mousemove " + std::to_string(client.x + x) + " " + std::to_string(client.y + y) +
                   " sleep 0.2 click 1 sleep 0.2");
  }

  // A game that yields for ever and whose menu's Alt+E asks to quit, its
  // frames on the worker or on the window thread, started in a window.
  void StartQuittingGame(bool worker) {
    std::error_code ignored;
    fs::remove_all(root_ / "data", ignored);
    WriteGame("scene MAIN\nloop:\n  yield\n  jmp @loop\n", [worker](AppSettings& settings) {
      settings.system[14] = 101;  // the menu, whose Alt+E asks to quit
      settings.user[0] = worker ? 1 : 0;
    });
    StartInWindow();
  }
  // Alt+E until the quit question shows (a key that comes while the window
  // is still getting ready is lost); `asked` is its client area.
  bool AskToQuit(platform::Point& asked) {
    const platform::DialogRequest& question = QuitQuestion();
    return WaitFor(
        [&] {
          if (!Locate()) return false;
          asked = ClientOf(question.rect.Width(), question.rect.Height(), false);
          return Xdotool("windowfocus --sync " + window_ + " key alt+e") &&
                 WaitFor([&] { return CaptionAbove(asked); }, 5s);
        },
        kSlowMachine);
  }
  // The quit question as the game lays it out.
  static const platform::DialogRequest& QuitQuestion() {
    static const platform::DialogRequest question = [] {
      GameApplication app;
      return app.dialogs.MessageLayout(2, platform::Utf8ToCp932Lossy("『PROGRAM』\nを終了しますか？"), true);
    }();
    return question;
  }
  // The question whose client area lay there is gone from the screen.
  bool QuestionClosed(platform::Point asked) {
    return Grab() && Pixel(asked.x + 40, asked.y - 18) != kCaptionColour;
  }

  // The top left of the first drawn dialog's client area on the screen
  // last grabbed, found by its caption bar (which starts a pixel inside
  // the dialog's border, 20 pixels above its client area).
  std::optional<platform::Point> DrawnDialogClient() const {
    const tools::PngPicture& picture = screen_.Picture();
    for (int32_t y = 0; y < int32_t(picture.height); ++y) {
      for (int32_t x = 0; x < int32_t(picture.width); ++x) {
        if (Pixel(x, y) == kCaptionColour) return platform::Point{x, y + DialogPainter::kCaptionHeight};
      }
    }
    return std::nullopt;
  }
  // The dialog whose client area lies there as the screen shows it, its
  // border and caption with it.
  void TakeShownDialog(platform::Point client, const platform::DialogRequest& request, Surface& shot) const {
    const platform::Point origin = DialogPainter::ClientOrigin();
    const platform::Size size = DialogPainter::FrameSize({request.rect.Width(), request.rect.Height()});
    ASSERT_EQ(shot.Create(size.width, size.height, 32, 0), 0);
    for (int32_t y = 0; y < size.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(shot.GetScanLine(y));
      for (int32_t x = 0; x < size.width; ++x) row[x] = Pixel(client.x - origin.x + x, client.y - origin.y + y);
    }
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

// The settings sheet, opened by the scripts (menu command 0), worked by the
// player: a click on a page's tab shows it, a click on a check box ticks
// it, a click on a radio chooses it, a click on an action's key field and
// a key pressed binds that key, OK keeps it all: the player's settings
// file holds what an input file's commands would have set.
TEST_F(DrawnDialogsProgramTest, ThePlayersClicksAndKeysOnTheSettingsSheetAreKept) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  WriteGame(test::MenuCommandScripts(0).c_str());
  StartInWindow();
  // The window by its caption, looked for again until the sheet shows over
  // it: the window system may swap the first for another of the same
  // caption while the game starts.
  platform::Point sheet;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!Locate()) return false;
        sheet = ClientOf(SettingsSheetLayout::kClientWidth, SettingsSheetLayout::kClientHeight, true);
        return CaptionAbove(sheet);
      },
      kSlowMachine))
      << "the sheet did not show\n" << Err();
  // "その他": the comment of a save is the page's text (byte 180, off).
  ASSERT_TRUE(ClickAt(sheet, 258, 17));
  ASSERT_TRUE(ClickAt(sheet, 22, 43));
  // "キーボード": the skip key is Shift (byte 130 from 1 to 0); the
  // cancel action's key (byte 115) is the one pressed in its field.
  ASSERT_TRUE(ClickAt(sheet, 40, 17));
  ASSERT_TRUE(ClickAt(sheet, 30, 259));
  ASSERT_TRUE(ClickAt(sheet, 170, 86));
  // Tapped: down and up again quicker than the sheet reads the keyboard.
  ASSERT_TRUE(Xdotool("key q sleep 0.5"));
  ASSERT_TRUE(ClickAt(sheet, 298, 356));  // OK
  EXPECT_TRUE(WaitFor([&] { return Grab() && Pixel(sheet.x + 40, sheet.y - 18) != kCaptionColour; }, kSlowMachine))
      << "the sheet stayed open";
  EXPECT_EQ(Stop(), "exit 0") << Err();
  const Bytes settings = PlayerAppConfig();
  ASSERT_GT(settings.size(), kAppConfigHeader + 180) << Err();
  EXPECT_EQ(settings[kAppConfigHeader + 180], 1) << "the check box was not ticked";
  EXPECT_EQ(settings[kAppConfigHeader + 130], 0) << "the radio was not chosen";
  EXPECT_EQ(settings[kAppConfigHeader + 115], 16) << "the key pressed in the field was not bound";
}

// The version dialog's address link asks first, in a message dialog with a
// check box: the player's click ticks "do not show again", Esc answers
// "いいえ" (the page does not open), the version dialog comes back, and
// Enter closes it with its OK. The player's settings no longer ask
// (byte 0), as with an input file's "answer 1014", "answer no checked".
TEST_F(DrawnDialogsProgramTest, ThePlayersClickAndKeysAnswerTheQuestionBeforeTheWebPage) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  WriteGame("scene MAIN\nloop:\n  yield\n  jmp @loop\n",
            [](AppSettings& settings) { settings.info[3] = "https://example.invalid/"; });
  platform::DialogRequest question;
  {
    GameApplication app;
    question = app.dialogs.MessageLayout(
        3, platform::Utf8ToCp932Lossy("「Ferrowick」のWebページを表示します。\nよろしいですか？"), true);
  }
  const platform::DialogControl* check = question.Find(kControlCheck);
  ASSERT_NE(check, nullptr);
  StartInWindow();
  // Shift+V until the dialog shows: a key that comes while the window is
  // still getting ready is lost, and the window system may swap the first
  // window of the caption for another while the game starts.
  platform::Point version;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!Locate()) return false;
        version = ClientOf(400, 330, false);
        return Xdotool("windowfocus --sync " + window_ + " key shift+v") &&
               WaitFor([&] { return CaptionAbove(version); }, 5s);
      },
      kSlowMachine))
      << "the version dialog did not show\n" << Err();
  ASSERT_TRUE(ClickAt(version, 40, 262));  // the address
  const platform::Point asked = ClientOf(question.rect.Width(), question.rect.Height(), false);
  ASSERT_TRUE(WaitFor([&] { return CaptionAbove(asked); }, kSlowMachine)) << "no question\n" << Err();
  ASSERT_TRUE(ClickAt(asked, check->rect.left + 6, (check->rect.top + check->rect.bottom) / 2));
  ASSERT_TRUE(Xdotool("key --delay 200 Escape sleep 0.5"));
  // The version dialog again, alone: its caption shows where the
  // question's client area was.
  EXPECT_TRUE(WaitFor([&] { return CaptionAbove(version) && Pixel(asked.x + 40, asked.y - 18) != kCaptionColour; },
                      kSlowMachine))
      << "the question stayed open";
  ASSERT_TRUE(Xdotool("key --delay 200 Return sleep 0.5"));
  EXPECT_TRUE(WaitFor([&] { return Grab() && Pixel(version.x + 40, version.y - 18) != kCaptionColour; }, kSlowMachine))
      << "the version dialog stayed open";
  EXPECT_EQ(Stop(), "exit 0") << Err();
  const Bytes settings = PlayerAppConfig();
  ASSERT_GT(settings.size(), kAppConfigHeader + 1) << Err();
  EXPECT_EQ(settings[kAppConfigHeader + 0], 0) << "the box's tick was not kept";
}

// The quit question (Alt+E) over the game, with the frames on the window
// thread and on the worker, worked by the player's real keys: Alt+Enter is
// the system's key, not the box's Enter, so it presses neither button (the
// game goes on); Esc answers No; and at the question asked again a plain
// Return answers Yes, its default, and the game ends.
TEST_F(DrawnDialogsProgramTest, AltEnterAtTheQuitQuestionPressesNoneOfItsButtons) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  for (const bool worker : {false, true}) {
    SCOPED_TRACE(worker ? "frames on the worker thread" : "one thread");
    StartQuittingGame(worker);
    platform::Point asked;
    ASSERT_TRUE(AskToQuit(asked)) << "no quit question\n" << Err();
    const std::string askedOn = window_;
    ASSERT_TRUE(Xdotool("key --delay 200 alt+Return sleep 0.5"));
    ASSERT_TRUE(Xdotool("key --delay 200 Escape sleep 0.5"));
    EXPECT_TRUE(WaitFor([&] { return QuestionClosed(asked); }, kSlowMachine)) << "the question stayed open";
    // The game is still there to be asked again.
    ASSERT_TRUE(AskToQuit(asked)) << "the game did not go on after Alt+Enter: " << RunState() << ", the question was on window "
                             << askedOn << ", the game's window now " << (Locate() ? window_ : "not found") << "\n"
                             << Err();
    ASSERT_TRUE(Xdotool("key --delay 200 Return"));
    const std::optional<int> status = Ended(kSlowMachine);
    ASSERT_TRUE(status) << "the Return did not answer the question\n" << Err();
    EXPECT_EQ(Describe(*status), "exit 0") << Err();
  }
}

// The Alt held with the Enter is the one held when the Enter was pressed,
// however late the program reads the keys: here the focus went away and
// came back between the Alt's press and the Enter's, and the Alt was let
// go of before the program read any of it (it was stopped meanwhile). The
// question then stays open, as for an Alt+Enter read at once.
TEST_F(DrawnDialogsProgramTest, AltEnterReadAfterAFocusChangeAndTheAltsReleaseStillPressesNoneOfTheQuestionsButtons) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  for (const bool worker : {false, true}) {
    SCOPED_TRACE(worker ? "frames on the worker thread" : "one thread");
    StartQuittingGame(worker);
    platform::Point asked;
    ASSERT_TRUE(AskToQuit(asked)) << "no quit question\n" << Err();
    // Stopped, the program reads nothing until all of it is queued: the
    // Alt's press, the focus leaving for the desktop and coming back, the
    // Enter's press and release, the Alt's release.
    run_.Signal(SIGSTOP);
    // (Two runs of xdotool: after its search, its keys would go to the
    // window found, not through the keyboard.)
    const bool typed = Xdotool("keydown alt search --maxdepth 0 --name '' windowfocus %1") &&
                       Xdotool("windowfocus " + window_ + " key Return keyup alt");
    run_.Signal(SIGCONT);
    ASSERT_TRUE(typed);
    // The Escape after it answers No: the question closes and the game goes on.
    ASSERT_TRUE(Xdotool("key --delay 200 Escape sleep 0.5"));
    EXPECT_TRUE(WaitFor([&] { return QuestionClosed(asked); }, kSlowMachine)) << "the question stayed open";
    ASSERT_TRUE(AskToQuit(asked)) << "the game did not go on after Alt+Enter: " << RunState() << "\n" << Err();
    ASSERT_TRUE(Xdotool("key --delay 200 Return"));
    const std::optional<int> status = Ended(kSlowMachine);
    ASSERT_TRUE(status) << "the Return did not answer the question\n" << Err();
    EXPECT_EQ(Describe(*status), "exit 0") << Err();
  }
}

// The start's sound warning, drawn over the game's window while the window
// gains its menu bar (the client area moves down under it): the player's
// click on the check box where the screen shows it ticks it, the click on
// OK where it shows closes the warning, and the player's settings never
// show it again (boot byte 6 cleared).
TEST_F(DrawnDialogsProgramTest, ClicksWhereTheSoundWarningIsDrawnTickItsBoxAndCloseIt) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  WriteGame("scene MAIN\nloop:\n  yield\n  jmp @loop\n", [](AppSettings& settings) {
    settings.system[14] = 101;  // the menu bar
    settings.boot[6] = 1;       // warn of a machine without sound
  });
  platform::DialogRequest warning;
  {
    GameApplication app;
    warning = app.dialogs.MessageLayout(
        1,
        platform::Utf8ToCp932Lossy("サウンドカードが正常に接続されていないか\n対応していないため、DirectSoundを利用"
                                   "できません。\nサウンドを再生できません。"),
        true);
  }
  const platform::DialogControl* check = warning.Find(kControlCheck);
  const platform::DialogControl* ok = warning.Find(kControlOk);
  ASSERT_NE(check, nullptr);
  ASSERT_NE(ok, nullptr);
  test::ProgramOptions options;
  options.environment = {{"SDL_AUDIODRIVER", "no-such-sound-system"}};
  run_ = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()}, options);
  // The warning as the screen shows it, once the window has its menu bar
  // (the window is then taller than the game's picture).
  const int32_t gameHeight = AppSettings().GameHeight();
  platform::Point client;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!Locate() || height_ <= gameHeight || !Grab()) return false;
        const std::optional<platform::Point> found = DrawnDialogClient();
        if (found) client = *found;
        return found.has_value();
      },
      kSlowMachine))
      << "no warning over a window with its menu bar\n" << Err();
  // The check box's square, at its drawn centre: white, and black (the
  // tick) once ticked.
  const int32_t markX = check->rect.left + 6, markY = (check->rect.top + check->rect.bottom) / 2;
  ASSERT_TRUE(ClickAt(client, markX, markY));
  EXPECT_TRUE(WaitFor([&] { return Grab() && Pixel(client.x + markX, client.y + markY) == 0x000000; }, kSlowMachine))
      << "the click on the drawn check box did not tick it\n" << Err();
  Surface shot;
  TakeShownDialog(client, warning, shot);
  test::ExpectGolden(shot, "sound_warning_ticked", "game");
  ASSERT_TRUE(ClickAt(client, (ok->rect.left + ok->rect.right) / 2, (ok->rect.top + ok->rect.bottom) / 2));
  EXPECT_TRUE(WaitFor([&] { return Grab() && Pixel(client.x + 40, client.y - 18) != kCaptionColour; }, kSlowMachine))
      << "the click on the drawn OK did not close the warning";
  EXPECT_EQ(Stop(), "exit 0") << Err();
  AppSettings settings;
  ASSERT_EQ(ReadUserConfig(ReadBytes(PlayerFolder() / "USER.CFG"), settings), 0) << Err();
  EXPECT_EQ(settings.boot[6], 0) << "the warning comes back at the next start";
}

// The text-input dialog a script asks through (native 70), worked by the
// player: the typed text with a Backspace fills its field, a click on OK
// hands it to the script, which ends the run when it got "Tomo".
TEST_F(DrawnDialogsProgramTest, ThePlayersTypingAndClickFillTheTextInputDialog) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  WriteGame(R"(
scene MAIN
  yield
  yield
  yield
  native !AskText @buffer @scratch
  native !StrCmp @compare @same
  mov @same @check.1
check:
  bz 1 @done
loop:
  yield
  jmp @loop
done:
  ret
data
scratch: word 0
same: word 1
buffer: word @text
compare: word @text @expected
expected: string "Tomo"
text: string ""
room: word 0 0 0 0 0 0 0 0
)");
  StartInWindow();
  platform::Point dialog;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!Locate()) return false;
        dialog = ClientOf(TextInputLayout::kTemplateWidth - 2, TextInputLayout::kTemplateHeight - 22, true);
        return CaptionAbove(dialog);
      },
      kSlowMachine))
      << "no text-input dialog\n" << Err();
  // The keys go to the game's window once the X server shows it has the
  // focus: a key typed before that goes to whatever held it.
  ASSERT_TRUE(Xdotool("windowfocus --sync " + window_ + " type --delay 100 Tomox"));
  ASSERT_TRUE(Xdotool("key --delay 200 BackSpace sleep 0.5"));
  const int32_t okLeft = (TextInputLayout::kTemplateWidth - TextInputLayout::kOkWidth) / 2;
  ASSERT_TRUE(ClickAt(dialog, okLeft + TextInputLayout::kOkWidth / 2, 58));
  const std::optional<int> status = Ended(kSlowMachine);
  ASSERT_TRUE(status) << "the script did not get the typed text\n" << Err();
  EXPECT_EQ(Describe(*status), "exit 0") << Err();
  EXPECT_NE(Out().find("the game's scripts ran to their end"), std::string::npos) << Out() << Err();
}

}  // namespace
}  // namespace orrivel
