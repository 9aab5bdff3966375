// The program on a desktop: what another program there sees of it. A game
// on a display of too few colours is refused; the scripts' requests to the
// desktop (an address or a folder to open, the wallpaper, the screen saver)
// reach the desktop's own programs; the mouse cursor takes each kind's
// shape; the system information copied lands on the X clipboard; the
// settings sheet moves a key between fields and takes a page's defaults.
// The runs in a window are skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "MenuCommandScripts.h"
#include "ProbeGameFiles.h"
#include "ProgramRun.h"
#include "RunningGame.h"
#include "SobAssembler.h"
#include "WindowOnDisplay.h"
#include "XDesktopProbe.h"
#include "elg/BmpWriter.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"
#include "game/SettingsSheetLayout.h"
#include "platform/MessageBoxPainter.h"
#include "platform/ProgramCursors.h"
#include "platform/TextCodec.h"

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
using test::WriteBytes;
using test::XdotoolOn;

// The caption bar of a drawn dialog.
constexpr uint32_t kCaptionColour = 0x0A246A;
// The settings file's blocks follow a header of this many bytes.
constexpr size_t kAppConfigHeader = 4;

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An opaque 16 x 16 bitmap of one colour (0xRRGGBB).
Bytes SolidBitmap(uint32_t colour) {
  tools::BmpFile file;
  file.width = 16;
  file.height = -16;
  file.bitCount = 32;
  file.data.assign(16 * 16 * 4, 0);
  for (size_t at = 0; at < file.data.size(); at += 4) {
    file.data[at] = uint8_t(colour);
    file.data[at + 1] = uint8_t(colour >> 8);
    file.data[at + 2] = uint8_t(colour >> 16);
    file.data[at + 3] = 0xFF;
  }
  return tools::WriteBmpFile(file);
}

class DesktopProgramTest : public ::testing::Test {
 protected:
  DesktopProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-desktop-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    game_ = root_ / "game";
    fs::create_directories(root_ / "runtime");
    fs::create_directories(root_ / "home");
  }
  ~DesktopProgramTest() override {
    run_ = Child();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A game whose player's files go to the data folder ("Saves"), with the
  // menu's shortcut keys (Shift+V: the version dialog).
  void WriteGame(const char* scripts, const std::function<void(AppSettings&)>& adjust = {}) {
    AppSettings settings = test::ProbeGameSettings();
    settings.system[18] = 1;
    settings.system[16] = 102;
    settings.system[17] = 0;
    if (adjust) adjust(settings);
    test::WriteSettingsFiles(game_, settings);
    std::string error;
    ASSERT_TRUE(test::WriteScripts(game_, scripts, error)) << error;
  }
  fs::path PlayerFolder() const { return root_ / "data" / "Saves"; }
  // The number a probe wrote last in a state file of that name (native 28,
  // selector 2) anywhere under the player's folders.
  std::optional<uint32_t> Probe(const std::string& name) const {
    const std::optional<test::ProbeState> state = test::ReadProbeState(root_ / "data", name);
    if (!state) return std::nullopt;
    return state->number;
  }

  bool StartDisplay(const char* screen = "1280x720x24") {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import")) return false;
    if (!xServer_.Start(screen)) return false;
    display_ = xServer_.Name();
    return true;
  }
  void StartInWindow(const test::ProgramOptions& options = {}) {
    run_ = test::StartProgramInWindow(display_, root_, {"/L" + game_.string()}, options);
  }
  // Ends the run the orderly way (the player's settings are written) and
  // gives how it ended.
  std::string Stop() {
    run_.Signal(SIGTERM);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    if (!status) return "still running after the signal";
    return Describe(*status);
  }

  bool Xdotool(const std::string& words) {
    const std::string command = XdotoolOn(display_, 60) + words + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
  // The game's window (the last of its caption) and where it lies.
  bool Locate() {
    const std::optional<test::WindowPlace> window = test::LocateWindow(display_, "--sync --name '^PROGRAM$'");
    if (!window) return false;
    window_ = *window;
    return window_.width > 440 && window_.height > 420;
  }
  bool Grab() { return screen_.Grab(display_); }
  uint32_t Pixel(int32_t px, int32_t py) const { return screen_.Pixel(px, py); }
  // The client area of a dialog of this client size: the message and
  // version dialogs stand in the middle of the game's picture, the settings
  // sheet centres its frame on the whole window.
  platform::Point ClientOf(int32_t clientWidth, int32_t clientHeight, bool ownFrame) const {
    if (!ownFrame) return test::GameDialogClientOf(window_, clientWidth, clientHeight);
    return {window_.left + (window_.width - clientWidth - 2) / 2 + 1,
            window_.top + (window_.height - clientHeight - 22) / 2 + 21};
  }
  bool CaptionAbove(platform::Point client) { return Grab() && Pixel(client.x + 40, client.y - 18) == kCaptionColour; }
  bool ClickAt(platform::Point client, int32_t x, int32_t y) {
    return Xdotool("mousemove " + std::to_string(client.x + x) + " " + std::to_string(client.y + y) +
                   " sleep 0.2 click 1 sleep 0.2");
  }

  fs::path root_, game_;
  std::string display_;
  test::WindowPlace window_;
  test::ScreenShot screen_;
  test::VirtualDisplay xServer_;
  Child run_;

 private:
  static inline int counter_ = 0;
};

// --- the display the game starts on ----------------------------------------------------------------

// A display of 256 colours: a game that may only run in a window refuses
// to start, with the refusal's code 5 and its text in an information box
// that waits for the player. The box shows on that display as its few
// colours allow: each pixel near the box's own picture (the display's
// colour steps are a third of the range for blue, a seventh for red and
// green, and its map need not hold pure black).
TEST_F(DesktopProgramTest, AWindowOnlyGameRefusesADisplayOfTooFewColours) {
  if (!StartDisplay("640x480x8")) GTEST_SKIP() << "no virtual display or tools";
  WriteGame("scene MAIN\nloop:\n  yield\n  jmp @loop\n", [](AppSettings& settings) { settings.system[19] = 0; });
  StartInWindow();
  const std::string message = "画面モードをHighColor(16bit)以上にして起動して下さい";
  ASSERT_TRUE(WaitFor([&] { return run_.Err().find(message) != std::string::npos; }, kSlowMachine)) << run_.Err();
  platform::MessageBoxRequest request;
  request.text = platform::Utf8ToCp932Lossy(message);
  request.caption = "PROGRAM";
  request.icon = platform::MessageBoxIcon::Information;
  request.owner = platform::kDesktopWindow;
  request.systemModal = true;
  const auto painter = platform::MessageBoxPainter::Create(request);
  ASSERT_TRUE(painter);
  const std::vector<uint32_t> painted = painter->Paint(painter->DefaultButton());
  // The box by the game's title; the window may be mapped a moment before
  // it is drawn: read until it holds its picture, or time runs out.
  constexpr int kCoarse = 80;
  size_t different = painted.size();
  WaitFor(
      [&] {
        const std::string id = test::LastWindow(display_, "--name '^PROGRAM$'");
        if (id.empty() || !screen_.Grab(display_, id)) return false;
        const tools::PngPicture& picture = screen_.Picture();
        if (picture.width != uint32_t(painter->Width()) || picture.height != uint32_t(painter->Height())) return false;
        different = 0;
        for (size_t i = 0; i < painted.size(); ++i) {
          const uint32_t shown = screen_.Pixel(int32_t(i % picture.width), int32_t(i / picture.width));
          const auto off = [&](int shift, int most) {
            return std::abs(int((shown >> shift) & 0xFF) - int((painted[i] >> shift) & 0xFF)) > most;
          };
          if (off(16, kCoarse) || off(8, kCoarse) || off(0, kCoarse)) ++different;
        }
        return different == 0;
      },
      kSlowMachine);
  EXPECT_EQ(different, 0u) << "of " << painted.size() << " pixels";
  EXPECT_FALSE(run_.Wait(0ms)) << "the box did not wait for an answer";
  EXPECT_EQ(Stop(), "exit 5") << run_.Err();
  EXPECT_EQ(run_.Err().find("画面解像度を現在の設定より大きくして起動して下さい"), std::string::npos) << run_.Err();
}

// --- the scripts' requests to the desktop -------------------------------------------------------------

// The desktop's own programs, stood in for by scripts on the program's
// search path that write down what they were asked (one line each: the
// program's name and each argument in brackets).
class DesktopRequestsTest : public DesktopProgramTest {
 protected:
  void WriteDesktopPrograms() {
    fs::create_directories(root_ / "bin");
    for (const char* name : {"xdg-open", "gsettings", "xdg-screensaver"}) {
      const fs::path program = root_ / "bin" / name;
      // The line goes out in one write: the program starts the desktop's
      // programs side by side, and pieces written apart would interleave.
      std::ofstream(program) << "#!/bin/sh\n"
                             << "line=$(basename \"$0\"); for a in \"$@\"; do line=\"$line [$a]\"; done\n"
                             << "printf '%s\\n' \"$line\" >> '" << Log().string() << "'\n";
      fs::permissions(program, fs::perms::owner_all);
    }
  }
  fs::path Log() const { return root_ / "desktop.log"; }
  std::set<std::string> Asked() const {
    std::set<std::string> lines;
    std::istringstream in(test::ReadText(Log()));
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
  }
  test::ProgramOptions OnTheDesktop() const {
    test::ProgramOptions options;
    const char* path = std::getenv("PATH");
    options.environment = {{"PATH", (root_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")},
                           {"XDG_CURRENT_DESKTOP", "GNOME"}};
    return options;
  }
};

// An address (native 799) and one of the game's folders (native 801) go to
// the desktop's opener as they are (the address one argument, never shell
// text); the wallpaper (native 803, stretched) is the picture the script
// names, written where the desktop can read it and set through the
// desktop's settings; the screen saver (native 805) is started.
TEST_F(DesktopRequestsTest, TheScriptsRequestsReachTheDesktopsOwnPrograms) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  WriteDesktopPrograms();
  WriteBytes(game_ / "WALL.BMP", SolidBitmap(0x336699));
  fs::create_directories(game_ / "MOVIES");
  WriteGame(R"SCRIPT(
vars
  int opened = -7
  int explored = -7
  int wallpaper = -7
  int saver = -7
  int started = -7
  int result = 0
  str blank size 4
scene MAIN
  yield
  yield
  native !ShellOpen @address $opened
  native !OpenFolderWindow @folder $explored
  native !SetWallpaper @wall $wallpaper
  native !SetScreenSaver @saver $saver
  native !StartScreenSaver @none $started
  native !WriteStateFile @wallState $result
  native !WriteStateFile @folderState $result
loop:
  yield
  jmp @loop
data
address:     word @addressText
addressText: string "https://example.invalid/page?a=1&b=$(touch x)"
folder:      word @folderName
folderName:  string "MOVIES"
wall:        word @wallName 2
wallName:    string "WALL.BMP"
saver:       word @saverName
saverName:   string "PROBE.SCR"
none:        word 0
wallState:   word @wallFile 2 $wallpaper $blank
wallFile:    string "WALL.DAT"
folderState: word @folderFile 2 $explored $blank
folderFile:  string "FOLDER.DAT"
)SCRIPT");
  StartInWindow(OnTheDesktop());
  ASSERT_TRUE(WaitFor([&] { return Probe("FOLDER.DAT").has_value(); }, kSlowMachine)) << run_.Err();
  EXPECT_EQ(Probe("WALL.DAT"), std::optional<uint32_t>(1)) << "the wallpaper was not set";
  EXPECT_EQ(Probe("FOLDER.DAT"), std::optional<uint32_t>(0)) << "the folder was not shown";
  const fs::path picture = root_ / "data" / "orrivel" / "wallpaper.png";
  const std::string uri = "'file://" + picture.string() + "'";
  const std::string schema = "gsettings [set] [org.gnome.desktop.background] ";
  const std::set<std::string> expected{
      "xdg-open [https://example.invalid/page?a=1&b=$(touch x)]",
      "xdg-open [" + (game_ / "MOVIES").string() + "]",
      schema + "[picture-options] ['stretched']",
      schema + "[picture-uri] [" + uri + "]",
      schema + "[picture-uri-dark] [" + uri + "]",
      "xdg-screensaver [activate]",
  };
  // The openers are not waited for: their lines come when they ran.
  EXPECT_TRUE(WaitFor([&] { return Asked() == expected; }, kSlowMachine));
  EXPECT_EQ(Asked(), expected);
  EXPECT_FALSE(fs::exists(root_ / "x")) << "the address was run as shell text";
  tools::PngPicture shown;
  std::string error;
  ASSERT_TRUE(tools::ReadPng(picture.string(), &shown, &error)) << error;
  EXPECT_EQ(shown.width, 16u);
  EXPECT_EQ(shown.height, 16u);
  ASSERT_FALSE(shown.indexed);
  // Its pixels as blue, green, red and alpha.
  EXPECT_EQ((Bytes{shown.pixels[0], shown.pixels[1], shown.pixels[2]}), (Bytes{0x99, 0x66, 0x33}));
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// --- the mouse cursor ---------------------------------------------------------------------------------

// Each press of Enter sets the next cursor kind (native 701, kinds 1 to 7)
// and writes the kind and the answer to KIND.DAT (kind x 10 + answer).
constexpr const char* kCursorProbe = R"(
vars
  int canvas = 0
  int result = 0
  int pressed = 0
  int kind = 0
  int answer = 0
  int code = 0
  str blank size 4
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
loop:
  native !IsActionPressed @four $pressed
  mov $pressed @press.1
press:
  bz 0 @write
  inc $kind
  mov $kind @kindArgs
  native !NativeSetControlCursorKind @kindArgs $answer
  mov $kind @times.1
times:
  mul 0 10 $code
  mov $code @plus.1
  mov $answer @plus.2
plus:
  add 0 0 $code
write:
  native !WriteStateFile @state $result
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 1
four:       word 4
kindArgs:   word 0
state:      word @stateName 2 $code $blank
stateName:  string "KIND.DAT"
)";

// Shapes of the X cursor font (X11/cursorfont.h), named here so that the
// test builds where the X headers are missing (and is skipped there).
constexpr unsigned kFontArrow = 68, kFontFourWay = 52, kFontTextBeam = 152, kFontUpDown = 116;

// A program cursor as the X server shows it: the picture with its colours
// weighted by their cover, as X keeps cursor pictures.
test::CursorPicture AsShown(const platform::ProgramCursor& cursor) {
  test::CursorPicture picture;
  picture.width = cursor.width;
  picture.height = cursor.height;
  picture.hotX = cursor.hotX;
  picture.hotY = cursor.hotY;
  for (const uint32_t pixel : cursor.pixels) {
    const uint32_t alpha = pixel >> 24;
    uint32_t shown = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) shown |= (((pixel >> shift) & 0xFF) * alpha + 127) / 255 << shift;
    picture.pixels.push_back(shown);
  }
  return picture;
}

// The player's pointer over the game takes the shape of each kind the
// scripts set: kinds 0 and 2 the arrow, 1 and 5 the program's own hand and
// hourglass, 3 the four-way arrow, 4 the text beam, 6 the up-down arrow; a
// kind above 6 is refused (0) and the shape stays.
TEST_F(DesktopProgramTest, ThePointerTakesTheShapeOfEachCursorKind) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  // The X cursor font's shapes, read before the game's window is there.
  struct Expected {
    const char* shape;
    std::optional<test::CursorPicture> picture;
  };
  const std::optional<test::CursorPicture> arrow = test::FontCursor(display_, kFontArrow, 0, 0);
  if (!arrow) GTEST_SKIP() << "no X fixes extension";
  const std::optional<platform::ProgramCursor> hand = platform::MakeProgramCursor(120);
  const std::optional<platform::ProgramCursor> hourglass = platform::MakeProgramCursor(121);
  ASSERT_TRUE(hand && hourglass);
  const Expected expected[] = {
      {"the program's hand (kind 1)", AsShown(*hand)},
      {"the arrow (kind 2)", arrow},
      {"the four-way arrow (kind 3)", test::FontCursor(display_, kFontFourWay, 0, 0)},
      {"the text beam (kind 4)", test::FontCursor(display_, kFontTextBeam, 0, 0)},
      {"the program's hourglass (kind 5)", AsShown(*hourglass)},
      {"the up-down arrow (kind 6)", test::FontCursor(display_, kFontUpDown, 0, 0)},
      {"the up-down arrow kept (kind 7 refused)", test::FontCursor(display_, kFontUpDown, 0, 0)},
  };
  WriteGame(kCursorProbe);
  StartInWindow();
  ASSERT_TRUE(WaitFor([&] { return Locate() && Probe("KIND.DAT").has_value(); }, kSlowMachine)) << run_.Err();
  ASSERT_TRUE(Xdotool("mousemove " + std::to_string(window_.left + window_.width / 2) + " " +
                      std::to_string(window_.top + window_.height / 2)));
  for (uint32_t kind = 1; kind <= 7; ++kind) {
    const Expected& e = expected[kind - 1];
    SCOPED_TRACE(e.shape);
    ASSERT_TRUE(e.picture);
    const uint32_t code = kind * 10 + (kind <= 6 ? 1 : 0);
    // Enter until the kind is taken: a key that comes while the window is
    // still getting ready is lost.
    ASSERT_TRUE(WaitFor(
        [&] {
          if (Probe("KIND.DAT") == std::optional<uint32_t>(code)) return true;
          // Once a press: the one before must have been taken.
          if (Probe("KIND.DAT") != std::optional<uint32_t>(kind == 1 ? 0 : (kind - 1) * 10 + 1)) return false;
          Xdotool("windowfocus --sync " + window_.id + " key Return");
          return WaitFor([&] { return Probe("KIND.DAT") == std::optional<uint32_t>(code); }, 3s);
        },
        kSlowMachine))
        << "the script did not take the kind: " << Probe("KIND.DAT").value_or(0);
    std::optional<test::CursorPicture> shown;
    EXPECT_TRUE(WaitFor(
        [&] {
          shown = test::CurrentCursor(display_);
          return shown == e.picture;
        },
        10s));
    if (shown && shown != e.picture) {
      ADD_FAILURE() << "shown " << shown->width << "x" << shown->height << " at " << shown->hotX << "," << shown->hotY
                    << "; expected " << e.picture->width << "x" << e.picture->height << " at " << e.picture->hotX << ","
                    << e.picture->hotY;
    }
  }
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// --- the clipboard ------------------------------------------------------------------------------------

// The version dialog's copy button puts the system information on the X
// clipboard, where another program pastes it: the game's title and version
// first, then the system's block.
TEST_F(DesktopProgramTest, TheSystemInformationCopiedIsOnTheXClipboard) {
  if (!test::DesktopProbeBuiltIn() || !StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  WriteGame("scene MAIN\nloop:\n  yield\n  jmp @loop\n");
  StartInWindow();
  platform::Point version;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!Locate()) return false;
        version = ClientOf(400, 330, false);
        return Xdotool("windowfocus --sync " + window_.id + " key shift+v") &&
               WaitFor([&] { return CaptionAbove(version); }, 5s);
      },
      kSlowMachine))
      << "the version dialog did not show\n" << run_.Err();
  EXPECT_FALSE(test::ReadClipboardText(display_)) << "something was on the clipboard before the copy";
  ASSERT_TRUE(ClickAt(version, 25, 236));  // "システム情報"
  ASSERT_TRUE(ClickAt(version, 70, 302));  // "コピー"
  std::optional<std::string> pasted;
  EXPECT_TRUE(WaitFor(
      [&] {
        pasted = test::ReadClipboardText(display_);
        return pasted.has_value();
      },
      kSlowMachine))
      << "nothing on the clipboard";
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->rfind("「PROGRAM」Version ", 0), 0u) << *pasted;
  EXPECT_NE(pasted->find("\r\n------ システム ------\r\nOS "), std::string::npos) << *pasted;
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
}

// --- the settings sheet -------------------------------------------------------------------------------

// The player's settings sheet, opened by the scripts: a key pressed in the
// cancel action's field is taken from the decide action's field (Z), and
// on the "その他" page the defaults button puts back that page's settings
// (the movies and their window, which the player had turned off) and no
// other page's; OK keeps it all.
TEST_F(DesktopProgramTest, TheSettingsSheetMovesAKeyAndPutsBackAPagesDefaults) {
  if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
  WriteGame(test::MenuCommandScripts(0).c_str());
  AppSettings::AppConfigBlock before = DefaultAppConfigBlock();
  ASSERT_EQ(before[114], 44);  // decide: Z
  ASSERT_EQ(before[115], 45);  // cancel: X
  before[166] = 0;
  before[167] = 0;
  // A player who has played before: the settings of the last run.
  WriteBytes(PlayerFolder() / "APP_CFG.DAT", EncodeAppConfig(before));
  WriteBytes(PlayerFolder() / "USER.CFG", ReadBytes(game_ / "USER.CFG"));
  StartInWindow();
  platform::Point sheet;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!Locate()) return false;
        sheet = ClientOf(SettingsSheetLayout::kClientWidth, SettingsSheetLayout::kClientHeight, true);
        return CaptionAbove(sheet);
      },
      kSlowMachine))
      << "the sheet did not show\n" << run_.Err();
  // "キーボード": Z pressed in the cancel action's field.
  ASSERT_TRUE(ClickAt(sheet, 40, 17));
  ASSERT_TRUE(ClickAt(sheet, 170, 86));
  ASSERT_TRUE(Xdotool("key z sleep 0.5"));
  // "その他": the defaults button.
  ASSERT_TRUE(ClickAt(sheet, 258, 17));
  ASSERT_TRUE(ClickAt(sheet, 66, 356));
  ASSERT_TRUE(ClickAt(sheet, 298, 356));  // OK
  EXPECT_TRUE(WaitFor([&] { return Grab() && Pixel(sheet.x + 40, sheet.y - 18) != kCaptionColour; }, kSlowMachine))
      << "the sheet stayed open";
  EXPECT_EQ(Stop(), "exit 0") << run_.Err();
  const Bytes settings = ReadBytes(PlayerFolder() / "APP_CFG.DAT");
  ASSERT_GT(settings.size(), kAppConfigHeader + 167) << run_.Err();
  EXPECT_EQ(settings[kAppConfigHeader + 115], 44) << "the cancel action did not take Z";
  EXPECT_EQ(settings[kAppConfigHeader + 114], 0) << "the decide action kept Z";
  EXPECT_EQ(settings[kAppConfigHeader + 166], 1) << "the page's defaults were not put back";
  EXPECT_EQ(settings[kAppConfigHeader + 167], 1) << "the page's defaults were not put back";
}

// --- the save comment ---------------------------------------------------------------------------------

class SaveCommentProgramTest : public testing::RunningGameTest {
 protected:
  testing::ProgramObjects program_;
};

// A comment the scripts write on a save (native 44) keeps at most 139
// bytes and never half a two-byte character; read back (native 43) as it
// is, or wrapped for the screen: lines of 34 bytes, at most four.
TEST_F(SaveCommentProgramTest, ACommentIsCutToItsRoomAndWrappedInLinesOf34) {
  std::string letters;
  for (int i = 0; letters.size() < 150; ++i) letters += char('a' + i % 26);
  const std::string kanji = "\x88\x9f";
  struct Case {
    const char* name;
    std::string text, stored;
  };
  const Case cases[] = {
      {"150 letters", letters, letters.substr(0, 139)},
      {"a two-byte character past the room", std::string(138, 'k') + kanji, std::string(138, 'k')},
      {"a two-byte character that fits", std::string(137, 'k') + kanji, std::string(137, 'k') + kanji},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string escaped;
    for (const char ch : c.text) {
      static const char kHex[] = "0123456789abcdef";
      escaped += std::string("\\x") + kHex[uint8_t(ch) >> 4] + kHex[uint8_t(ch) & 15];
    }
    const std::string script = R"(
vars
  int wrote = -7
  int commented = -7
  int plain = -7
  int wrapped = -7
  str plainText size 160
  str wrappedText size 160
  int plainAt = &plainText
  int wrappedAt = &wrappedText
scene MAIN
  mov $plainAt @plainInfo+16
  mov $wrappedAt @wrappedInfo+16
  native !NativeCreateCanvasImage @screenArgs @thumbnailArgs
  native !NativeSetSaveThumbnailSource @thumbnailArgs @thumbnailArgs+8
  native !NativeWriteSave @slot $wrote
  native !NativeWriteSaveComment @comment $commented
  native !NativeReadSaveInfo @plainInfo $plain
  native !NativeReadSaveInfo @wrappedInfo $wrapped
  ret
data
slot:        word 3 1
screenArgs:    word 640 480 32 1
thumbnailArgs: word 0 0 0
comment:     word 3 1 @text
plainInfo:   word 3 1 0 0 0 0 0 0
wrappedInfo: word 3 1 0 0 0 0 1 0
text:        string ")" + escaped + "\"\n";
    WriteScripts(script.c_str());
    GameApplication app;
    RunToEnd(app);
    const std::vector<int32_t> values = Variables(app);
    ASSERT_GE(values.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(values.begin(), values.begin() + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    const auto text = [&](size_t variable) {
      // A text variable's cell holds its characters' address.
      uint32_t characters = 0;
      std::string read;
      app.scripts->Space().Read32(app.scripts->LiveRecords()[variable].address, characters);
      app.scripts->Space().ReadString(characters, read);
      return read;
    };
    EXPECT_EQ(text(4), c.stored);
    // Wrapped: every 34 bytes a new line, a two-byte character kept whole.
    std::string lines, line;
    int count = 1;
    for (size_t at = 0; at < c.stored.size() && count <= 4;) {
      const size_t width = (uint8_t(c.stored[at]) >= 0x81 && uint8_t(c.stored[at]) <= 0x9F) ? 2 : 1;
      if (line.size() + width > 34) {
        lines += line;
        line.clear();
        if (++count > 4) break;
        lines += '\n';
      }
      line += c.stored.substr(at, width);
      at += width;
    }
    if (count <= 4) lines += line;
    EXPECT_EQ(text(5), lines);
  }
}

}  // namespace
}  // namespace orrivel
