// Natives 793 to 805 called from assembled scripts: message boxes and
// dialog requests reach the shell's port, the desktop's requests are
// recorded and change nothing, folders and exports reach the disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "elg/BmpWriter.h"
#include "elg/PngFile.h"
#include "natives/NativeHarness.h"
#include "natives/ShellNativePort.h"
#include "platform/DesktopShell.h"
#include "platform/PathResolver.h"
#include "resource/ArchiveManager.h"
#include "raster/Surface.h"
#include "resource/BaseFolder.h"
#include "resource/ImageLoaderManager.h"

namespace orrivel {
namespace {

using testing::Arg;
using testing::NativeCall;
using testing::NativeHarness;

// One message box or dialog request as the port saw it.
struct Asked {
  // The kind as the port received it; for dialog requests this is the port's own value, which
  // DialogRequests shows differs from the script's first argument.
  uint8_t kind = 0;
  std::string text;
  // Empty when the script passed 0 or a number that names no text, so a test can tell a missing
  // caption from an empty one.
  std::optional<std::string> caption;
  uint8_t icon = 0;
};

// Gives each test a temporary folder and home of its own, a port that records every message box
// and dialog request and answers with answer_, and its own archive manager; the destructor puts
// all of it back.
class ShellNativesTest : public ::testing::Test {
 protected:
  // scopedShell_ is built from shell_, which is declared earlier, so shell_ is constructed before
  // it and destroyed after it.
  ShellNativesTest() : scopedShell_(shell_) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    folder_ = std::filesystem::temp_directory_path() / ("orrivel-shell-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // The user's folders live in the test's own home.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CURRENT_DESKTOP"}) {
      // Each variable's value, or its absence, is saved before it is changed, so the destructor
      // can either restore it or unset it.
      const char* value = std::getenv(name);
      savedEnv_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    ::setenv("HOME", (folder_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_ / "home" / ".config").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    // Both callbacks append what they were asked and return answer_, so a test sets answer_ first
    // and then reads asked_.
    port_.messageBox = [this](uint8_t kind, const std::string& text, const std::optional<std::string>& caption,
                              uint8_t icon) -> uint8_t {
      asked_.push_back({kind, text, caption, icon});
      return answer_;
    };
    port_.dialogRequest = [this](uint8_t kind, const std::string& text,
                                 const std::optional<std::string>& caption) -> uint8_t {
      asked_.push_back({kind, text, caption, 0});
      return answer_;
    };
    // Each setter returns what was installed before, and the destructor reinstalls it.
    previousPort_ = SetShellPort(&port_);
    previousArchives_ = SetArchiveManager(&archives_);
  }
  // Undoes the constructor in reverse order; the desktop shell goes back afterwards, when
  // scopedShell_ is destroyed after this body.
  ~ShellNativesTest() override {
    SetArchiveManager(previousArchives_);
    SetShellPort(previousPort_);
    for (const auto& [name, value] : savedEnv_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    // The error_code overload reports a failed cleanup in ignored instead of throwing from a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // This is the form the natives take and return, with backslash separators, as the expectations
  // below show.
  std::string Internal(const std::filesystem::path& path) { return *platform::ToInternalPath(path.string()); }

  NativeHarness harness_;
  platform::RecordingDesktopShell shell_;
  ShellNativePort port_;
  std::vector<Asked> asked_;
  uint8_t answer_ = 1;
  std::filesystem::path folder_;

 private:
  platform::ScopedDesktopShell scopedShell_;
  ShellNativePort* previousPort_ = nullptr;
  ArchiveManager archives_;
  ArchiveManager* previousArchives_ = nullptr;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

TEST_F(ShellNativesTest, MessageBoxesOfEachKindAndIcon) {
  struct Row {
    const char* native;
    uint8_t kind;
    uint8_t answer;
    uint32_t result;
  };
  // kind is what the port receives and result is what the script sees for the given answer.
  // ShowMessage returns 0 whatever the answer; AskOkCancel with answer 0 reaches the port as kind
  // 2 and returns 0.
  for (const Row& row : {Row{"ShowMessage", 0, 1, 0}, Row{"NativeAskYesNo", 1, 1, 1}, Row{"NativeAskYesNo", 1, 0, 0},
                         Row{"AskOkCancel", 2, 1, 1}, Row{"AskOkCancel", 2, 0, 0}}) {
    // Every icon from 1 to 4 is handed to the port unchanged.
    for (uint8_t icon = 1; icon <= 4; ++icon) {
      SCOPED_TRACE(std::string(row.native) + " icon " + std::to_string(icon));
      answer_ = row.answer;
      asked_.clear();
      const NativeCall call = harness_.Call(row.native, {Arg::Text("Cap"), Arg::Text("Body"), Arg::Int(icon)});
      ASSERT_TRUE(call.Ran());
      EXPECT_EQ(call.result, row.result);
      ASSERT_EQ(asked_.size(), 1u);
      EXPECT_EQ(asked_[0].kind, row.kind);
      EXPECT_EQ(asked_[0].text, "Body");
      EXPECT_EQ(asked_[0].caption, std::optional<std::string>("Cap"));
      EXPECT_EQ(asked_[0].icon, icon);
    }
  }
  // A null caption leaves the title to the window.
  asked_.clear();
  // An integer 0 in the caption slot stands for no text.
  harness_.Call("ShowMessage", {Arg::Int(0), Arg::Text("Body"), Arg::Int(2)});
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_FALSE(asked_[0].caption.has_value());
}

// The second cell is the dialog's caption: a text, or 0 (or a number that
// names no text) for the title.
TEST_F(ShellNativesTest, DialogRequests) {
  answer_ = 1;
  // Script kind 1 reaches the port as kind 2, and kind 0 as kind 0, as the checks below confirm;
  // the result is the port's answer.
  EXPECT_EQ(harness_.Call("SendDialogRequest", {Arg::Int(1), Arg::Text("Cap"), Arg::Text("Sure?")}).result, 1u);
  answer_ = 0;
  EXPECT_EQ(harness_.Call("SendDialogRequest", {Arg::Int(0), Arg::Int(0), Arg::Text("Note")}).result, 0u);
  // 9 names no text, so it is treated like 0 and no caption is passed.
  EXPECT_EQ(harness_.Call("SendDialogRequest", {Arg::Int(0), Arg::Int(9), Arg::Text("Odd")}).result, 0u);
  ASSERT_EQ(asked_.size(), 3u);
  EXPECT_EQ(asked_[0].kind, 2);
  EXPECT_EQ(asked_[0].caption, std::optional<std::string>("Cap"));
  EXPECT_EQ(asked_[1].kind, 0);
  EXPECT_FALSE(asked_[1].caption.has_value());
  EXPECT_FALSE(asked_[2].caption.has_value());
  // A null text sends nothing.
  answer_ = 1;
  // The result is 0 although answer_ is 1, and asked_ keeps three entries, because the port is
  // never called.
  EXPECT_EQ(harness_.Call("SendDialogRequest", {Arg::Int(1), Arg::Int(0), Arg::Int(0)}).result, 0u);
  EXPECT_EQ(asked_.size(), 3u);
}

// Index 1 gives the home's Documents folder, 2 Pictures, 3 the configuration folder and 4 Desktop;
// 0 gives /usr, and any other index fails.
TEST_F(ShellNativesTest, SystemFolders) {
  const std::filesystem::path home = folder_ / "home";
  struct Row {
    int32_t which;
    uint32_t result;
    std::filesystem::path folder;  // empty: the buffer stays
  };
  const std::vector<Row> present = {Row{1, 1, home / "Documents"}, Row{2, 1, home / "Pictures"},
                                    Row{3, 1, home / ".config"}, Row{4, 1, home / "Desktop"}};
  // A folder the player does not have is 0, and asking does not make it.
  for (const Row& row : present) {
    SCOPED_TRACE(row.which);
    // The folder is removed first, to show that a missing folder gives 0, keeps the buffer's old
    // text and is not created; it is then made for the second pass.
    std::filesystem::remove_all(row.folder);
    const NativeCall call = harness_.Call("GetSystemFolder", {Arg::Buffer(260, "untouched"), Arg::Int(row.which)});
    EXPECT_EQ(call.result, 0u);
    EXPECT_EQ(call.texts.at(0), "untouched");
    EXPECT_FALSE(std::filesystem::exists(row.folder));
    std::filesystem::create_directories(row.folder);
  }
  // 0 is the system's own folder, where the games look for the Windows one.
  std::vector<Row> rows = {Row{0, 1, "/usr"}, Row{5, 0, {}}, Row{-1, 0, {}}};
  rows.insert(rows.end(), present.begin(), present.end());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.which);
    const NativeCall call = harness_.Call("GetSystemFolder", {Arg::Buffer(260, "untouched"), Arg::Int(row.which)});
    EXPECT_EQ(call.result, row.result);
    if (row.folder.empty()) {
      EXPECT_EQ(call.texts.at(0), "untouched");
      continue;
    }
    const std::string text = call.texts.at(0);
    // Exactly one backslash is appended: the text equals the folder plus one separator and does
    // not end in two.
    EXPECT_EQ(text, Internal(row.folder) + "\\");
    EXPECT_NE(text.substr(text.size() - 2), "\\\\");
  }
}

// A folder whose name ends in a two-byte character with 0x5C for its second
// byte (表) still gets its separator: a script appends a file name to it.
TEST_F(ShellNativesTest, ASystemFolderEndingInATwoByteLetterGetsItsSeparator) {
  const std::filesystem::path config = folder_ / "home" / "\xE8\xA8\xAD\xE5\xAE\x9A\xE8\xA1\xA8";  // 設定表
  std::filesystem::create_directories(config);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // XDG_CONFIG_HOME points at the new folder only for this call and is set back straight after, so
  // index 3 resolves to it here.
  const NativeCall call = harness_.Call("GetSystemFolder", {Arg::Buffer(260, "untouched"), Arg::Int(3)});
  ::setenv("XDG_CONFIG_HOME", (folder_ / "home" / ".config").c_str(), 1);
  EXPECT_EQ(call.result, 1u);
  EXPECT_EQ(call.texts.at(0), Internal(config) + "\\");
  // The last three bytes are the letter's two bytes followed by one added separator, so the
  // backslash byte inside the letter was not taken as a separator already present.
  EXPECT_EQ(call.texts.at(0).substr(call.texts.at(0).size() - 3), "\x95\x5C\\");
}

// Result codes seen here: 0 when the file is copied, 1 when the source is missing, 2 when the
// destination's folder is missing or lies outside the game and save folders.
TEST_F(ShellNativesTest, ExportFileCopiesAGameFileToDisk) {
  {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // export reads them.
    std::ofstream(folder_ / "source.bin", std::ios::binary) << "exported bytes";
  }
  // The export goes inside the game folder (each call boots its host there).
  const std::string savedBase = SetBaseFolderForTest(Internal(folder_) + "\\");
  const std::string source = Internal(folder_ / "source.bin");
  const std::string target = Internal(folder_ / "copy.bin");
  EXPECT_EQ(harness_.Call("ExportFile", {Arg::Text(source), Arg::Text(target)}).result, 0u);
  std::ifstream in(folder_ / "copy.bin", std::ios::binary);
  std::stringstream copied;
  copied << in.rdbuf();
  EXPECT_EQ(copied.str(), "exported bytes");
  EXPECT_EQ(harness_.Call("ExportFile", {Arg::Text(Internal(folder_ / "missing.bin")), Arg::Text(target)}).result,
            1u);
  // A destination in folders that do not exist gives 2, the same code as the refused destination
  // below.
  EXPECT_EQ(harness_.Call("ExportFile", {Arg::Text(source), Arg::Text(Internal(folder_ / "no" / "dir" / "x"))}).result,
            2u);
  // A destination outside the game and save folders is refused.
  EXPECT_EQ(harness_.Call("ExportFile", {Arg::Text(source), Arg::Text(Internal(folder_ / ".." / "copy.bin"))}).result,
            2u);
  SetBaseFolderForTest(savedBase);
}

// Runs against the recording shell from the fixture, so each native's effect shows only in
// shell_'s requests and stored values.
TEST_F(ShellNativesTest, DesktopRequestsAreRecordedAndChangeNothing) {
  using Kind = platform::DesktopShell::RequestKind;
  EXPECT_EQ(harness_.Call("ShellOpen", {Arg::Text("https://example.invalid/")}).result, 0u);
  // The folder window opens on a folder of the game's own.
  const std::string savedBase = SetBaseFolderForTest(Internal(folder_) + "\\");
  // The relative name is joined to the base folder, as the last check shows: the target is the
  // base followed by saves.
  EXPECT_EQ(harness_.Call("OpenFolderWindow", {Arg::Text("saves")}).result, 0u);
  SetBaseFolderForTest(savedBase);
  // Style 1 sets TileWallpaper to 1 and WallpaperStyle to 0; style 2 sets them to 0 and 2.
  for (const int32_t style : {1, 2}) {
    SCOPED_TRACE(style);
    EXPECT_EQ(harness_.Call("SetWallpaper", {Arg::Text("C:\\wall.bmp"), Arg::Int(style)}).result, 0u);
    EXPECT_EQ(shell_.ReadValue("Control Panel\\desktop", "TileWallpaper"), style == 1 ? "1" : "0");
    EXPECT_EQ(shell_.ReadValue("Control Panel\\desktop", "WallpaperStyle"), style == 2 ? "2" : "0");
  }
  EXPECT_EQ(harness_.Call("SetScreenSaver", {Arg::Text("saver.scr")}).result, 0u);
  EXPECT_EQ(shell_.ReadProfile("system.ini", "boot", "SCRNSAVE.EXE"), std::optional<std::string>("saver.scr"));
  // An integer 0 in place of a name removes the SCRNSAVE.EXE entry.
  EXPECT_EQ(harness_.Call("SetScreenSaver", {Arg::Int(0)}).result, 0u);
  EXPECT_FALSE(shell_.ReadProfile("system.ini", "boot", "SCRNSAVE.EXE").has_value());
  EXPECT_EQ(harness_.Call("StartScreenSaver", {}).result, 0u);
  // Seven requests in call order: each SetWallpaper adds one, and so does each SetScreenSaver
  // call, which is recorded as ScreenSaverActive.
  std::vector<Kind> kinds;
  for (const auto& request : shell_.Requests()) kinds.push_back(request.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Open, Kind::Explore, Kind::SetWallpaper, Kind::SetWallpaper,
                                      Kind::ScreenSaverActive, Kind::ScreenSaverActive, Kind::StartScreenSaver}));
  EXPECT_EQ(shell_.Requests()[0].target, "https://example.invalid/");
  EXPECT_EQ(shell_.Requests()[1].target, Internal(folder_) + "\\saves");
}

// A desktop that keeps its wallpaper in gsettings, whose programs are only
// noted: the tester's own desktop is never changed.
class NotedDesktop : public platform::XdgDesktopShell {
 public:
  std::vector<std::vector<std::string>> ran;
  std::set<std::string> installed = {"gsettings", "xdg-screensaver"};

 protected:
  // Records each command line and reports success without running anything.
  bool RunProgram(const std::vector<std::string>& args) override {
    ran.push_back(args);
    return true;
  }
  // Only names in installed count as present, so each test decides which programs the desktop
  // appears to have.
  bool HasProgram(const std::string& name) override { return installed.count(name) != 0; }
};

class DesktopSettingsTest : public ShellNativesTest {
 protected:
  // scopedDesktop_ is built from desktop_, which is declared before it. The base folder moves to
  // the test folder, so WALL.BMP counts as a game file.
  DesktopSettingsTest() : scopedDesktop_(desktop_) {
    previousLoaders_ = Surface::SetLoaderManager(&loaders_);
    loaders_.RegisterBuiltInDecoders();
    savedBase_ = SetBaseFolderForTest(Internal(folder_) + "\\");
    // A 2 x 2 picture, rows stored bottom-up: red, green over blue, white.
    tools::BmpFile bmp;
    bmp.width = 2;
    bmp.height = 2;
    bmp.bitCount = 24;
    // Each row is 2 pixels of 3 bytes padded to 8, so the two rows make 16 bytes.
    bmp.data = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    const std::vector<uint8_t> bytes = tools::WriteBmpFile(bmp);
    std::ofstream(folder_ / "WALL.BMP", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
    ::setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
  }
  // XDG_CURRENT_DESKTOP, set at the end of the constructor, is restored by the base fixture's
  // destructor, which saved it.
  ~DesktopSettingsTest() override {
    SetBaseFolderForTest(savedBase_);
    Surface::SetLoaderManager(previousLoaders_);
  }
  // The PNG lands under .local/share in the test home because the base fixture unset
  // XDG_DATA_HOME.
  std::filesystem::path Written() { return folder_ / "home" / ".local" / "share" / "orrivel" / "wallpaper.png"; }
  uint32_t SetWallpaper(const std::string& file, int32_t style) {
    return harness_.Call("SetWallpaper", {Arg::Text(file), Arg::Int(style)}).result;
  }

  NotedDesktop desktop_;
  ImageLoaderManager loaders_;

 private:
  platform::ScopedDesktopShell scopedDesktop_;
  ImageLoaderManager* previousLoaders_ = nullptr;
  std::string savedBase_;
};

TEST_F(DesktopSettingsTest, TheWallpaperIsWrittenAsAPngAndGivenToTheDesktopsSetting) {
  const std::string picture = Written().string();
  // The URI goes in single quotes, the text form gsettings set takes for a string.
  const std::string uri = "'file://" + picture + "'";
  struct Row {
    int32_t style;
    const char* options;
  };
  // Styles 0, 1 and 2 map to centered, wallpaper and stretched; each call runs these three
  // gsettings commands in this order and nothing else.
  for (const Row& row : {Row{0, "'centered'"}, Row{1, "'wallpaper'"}, Row{2, "'stretched'"}}) {
    SCOPED_TRACE(row.style);
    desktop_.ran.clear();
    EXPECT_EQ(SetWallpaper(Internal(folder_ / "WALL.BMP"), row.style), 1u);
    const std::string schema = "org.gnome.desktop.background";
    EXPECT_EQ(desktop_.ran, (std::vector<std::vector<std::string>>{
                                {"gsettings", "set", schema, "picture-options", row.options},
                                {"gsettings", "set", schema, "picture-uri", uri},
                                {"gsettings", "set", schema, "picture-uri-dark", uri}}));
  }
  tools::PngPicture png;
  std::string error;
  // The PNG read here is the one written by the last call, style 2.
  ASSERT_TRUE(tools::ReadPng(picture, &png, &error)) << error;
  ASSERT_EQ(png.width, 2u);
  ASSERT_EQ(png.height, 2u);
  std::vector<uint32_t> rgb;
  for (size_t i = 0; i + 3 < png.pixels.size(); i += 4) {
    // Packs each four-byte pixel with its third byte highest and its first lowest, dropping the
    // fourth, so the four pixels compare as single numbers.
    rgb.push_back(uint32_t(png.pixels[i + 2]) << 16 | uint32_t(png.pixels[i + 1]) << 8 | png.pixels[i]);
  }
  EXPECT_EQ(rgb, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  // The style values are kept as before, for scripts that read them back.
  EXPECT_EQ(desktop_.ReadValue("Control Panel\\desktop", "WallpaperStyle"), std::optional<std::string>("2"));
}

TEST_F(DesktopSettingsTest, WithoutADesktopSettingOrAPictureNothingIsWrittenOrStarted) {
  struct Row {
    const char* desktop;
    bool gsettings;
    std::string file;
  };
  const std::string good = Internal(folder_ / "WALL.BMP");
  // Each row lacks one condition: a GNOME desktop, gsettings, the picture, or a picture inside the
  // game folder. Every row must return 0, run nothing and write no PNG.
  for (const Row& row : {Row{"KDE", true, good},                                 // keeps its wallpaper elsewhere
                         Row{"GNOME", false, good},                              // gsettings not installed
                         Row{"GNOME", true, Internal(folder_ / "MISSING.BMP")},  // no picture
                         Row{"GNOME", true, Internal(folder_ / ".." / "WALL.BMP")}}) {  // outside the game
    SCOPED_TRACE(std::string(row.desktop) + " " + row.file);
    ::setenv("XDG_CURRENT_DESKTOP", row.desktop, 1);
    // The installed set is replaced on each row, so xdg-screensaver is absent from here on.
    desktop_.installed = row.gsettings ? std::set<std::string>{"gsettings"} : std::set<std::string>{};
    desktop_.ran.clear();
    EXPECT_EQ(SetWallpaper(row.file, 2), 0u);
    EXPECT_TRUE(desktop_.ran.empty());
    EXPECT_FALSE(std::filesystem::exists(Written()));
  }
}

// StartScreenSaver returns 0 whether or not xdg-screensaver is there to run.
TEST_F(DesktopSettingsTest, TheScreenSaverStartsThroughTheDesktopAndNoneIsInstalled) {
  EXPECT_EQ(harness_.Call("StartScreenSaver", {}).result, 0u);
  EXPECT_EQ(desktop_.ran, (std::vector<std::vector<std::string>>{{"xdg-screensaver", "activate"}}));
  desktop_.installed.clear();
  desktop_.ran.clear();
  EXPECT_EQ(harness_.Call("StartScreenSaver", {}).result, 0u);
  EXPECT_TRUE(desktop_.ran.empty());
  // Installing a screen-saver program is not offered: 0, and nothing runs.
  EXPECT_EQ(harness_.Call("SetScreenSaver", {Arg::Text("saver.scr")}).result, 0u);
  EXPECT_TRUE(desktop_.ran.empty());
}

}  // namespace
}  // namespace orrivel
