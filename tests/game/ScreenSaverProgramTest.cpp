// The player's screen saver while the game runs in a window on a virtual X
// display: a game whose user settings ask for it holds the saver off for
// the whole run and gives it back when it ends; any other game leaves the
// saver as the player set it. The X server's own saver is watched from
// another client (its screen-saver extension), with a time-out of one
// second and no input, as a player who leaves the machine idle.
// Skipped where Xvfb, xdotool or the extension's library is missing.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "SobAssembler.h"
#include "WindowOnDisplay.h"
#include "XScreenSaverWatch.h"
#include "game/AppSettings.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::kSlowMachine;
using test::WaitFor;

class ScreenSaverProgramTest : public ::testing::Test {
 protected:
  ScreenSaverProgramTest() {
    root_ = fs::temp_directory_path() / ("orrivel-saver-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter_++));
    game_ = root_ / "game";
    fs::create_directories(game_ / "script");
  }
  ~ScreenSaverProgramTest() override {
    run_ = test::Child();
    xServer_.Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  static void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The scripts run once the start-up is over (the saver held off by then,
  // when the game holds it): they write READY.DAT to the player's folder,
  // then wait for ever.
  static constexpr const char* kReadyThenWaits = R"(
vars
  int scratch = 0
  int kept = 0
  str blank size 4
scene MAIN
  native !WriteStateFile @readyState $scratch
loop:
  yield
  jmp @loop
data
readyState: word @readyName 2 $kept $blank
readyName:  string "READY.DAT"
)";
  // A game in a window that waits for ever; `holdSaver` is the user
  // settings' choice to keep the screen saver off.
  void WriteGame(uint8_t holdSaver) {
    AppSettings settings;
    settings.SetSaveFolderMode(3);
    settings.system[19] = 2;
    settings.info[0] = "PROGRAM";
    settings.info[4] = "Saves";
    settings.window[0] = 2;
    settings.user[24] = holdSaver;
    WriteBytes(game_ / "script" / "VQ_APP.SYS", EncodeSystemFile(settings.system));
    WriteBytes(game_ / "script" / "VQ_APP.INF", EncodeInfoFile(settings.version, settings.info));
    WriteBytes(game_ / "USER.CFG", EncodeUserConfig(settings));
    sob::Project project;
    std::string error;
    ASSERT_TRUE(sob::Assemble(kReadyThenWaits, project, error)) << error;
    for (auto& [name, bytes] : sob::ProjectFiles(project)) WriteBytes(game_ / "script" / name, bytes);
  }
  bool StartDisplay() {
    if (!test::OnPath("Xvfb") || !test::OnPath("xdotool")) return false;
    return xServer_.Start("800x600x24");
  }
  // The game in its window, on a desktop without a screen-saver service on
  // its message bus: the X server's saver is the only one.
  bool StartGame() {
    test::ProgramOptions options;
    options.environment = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root_ / "no-bus").string()}};
    run_ = test::StartProgramInWindow(xServer_.Name(), root_, {"/L" + game_.string()}, options);
    return !test::LastWindow(xServer_.Name(), "--sync --onlyvisible --name '^PROGRAM$'").empty();
  }
  // Whether the saver comes on within a few seconds of no input.
  bool SaverComesOn(test::XScreenSaverWatch& watch, std::chrono::milliseconds limit) {
    watch.Reset();
    return WaitFor([&] { return watch.On(); }, limit);
  }

  // One run of the game with the watch on its display.
  void Watch(uint8_t holdSaver, bool onWhileRunning);

  fs::path root_, game_;
  test::VirtualDisplay xServer_;
  test::Child run_;

 private:
  static inline int counter_ = 0;
};

TEST_F(ScreenSaverProgramTest, AGameThatAsksHoldsTheSaverOffUntilItEnds) {
  struct Case {
    uint8_t holdSaver;
    bool onWhileRunning;
  };
  for (const Case& c : {Case{1, false}, Case{0, true}}) {
    SCOPED_TRACE(int(c.holdSaver));
    if (!StartDisplay()) GTEST_SKIP() << "no virtual display or tools";
    Watch(c.holdSaver, c.onWhileRunning);
    // The watch's connection is closed by now: the server may go.
    xServer_.Stop();
    if (HasFatalFailure() || IsSkipped()) return;
  }
}

void ScreenSaverProgramTest::Watch(uint8_t holdSaver, bool onWhileRunning) {
  {
    test::XScreenSaverWatch watch(xServer_.Name());
    if (!watch.Available()) GTEST_SKIP() << "no screen-saver extension";
    watch.SetTimeout(1);
    ASSERT_TRUE(SaverComesOn(watch, kSlowMachine)) << "the server's own saver works before the game";
    // The player's own copy of the settings, written when the last run
    // ended, would stand over the game's.
    std::error_code ignored;
    fs::remove_all(root_ / "data", ignored);
    fs::remove_all(root_ / "home", ignored);
    WriteGame(holdSaver);
    ASSERT_TRUE(StartGame()) << run_.Err();
    // Start-up ends a moment after the window shows: the scripts tell when.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(root_ / "data" / "Saves" / "READY.DAT"); }, kSlowMachine))
        << "the scripts never ran: " << run_.Err();
    if (onWhileRunning) {
      EXPECT_TRUE(SaverComesOn(watch, kSlowMachine)) << "the player's saver is left alone";
    } else {
      EXPECT_FALSE(SaverComesOn(watch, 4s)) << "the saver came on while the game ran";
    }
    run_.Signal(SIGTERM);
    const std::optional<int> status = run_.Wait(kSlowMachine);
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_EQ(test::Describe(*status), "exit 0") << run_.Err();
    EXPECT_TRUE(SaverComesOn(watch, kSlowMachine)) << "the saver works again after the game";
  }
}

}  // namespace
}  // namespace orrivel
