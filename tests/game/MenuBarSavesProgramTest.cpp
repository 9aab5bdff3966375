// The window menu's save and load (セーブ(S), ロード(L)) in the bundled
// sample game, played by the real program headless on an input file's
// keys, with one thread and with the worker thread: each opens the game's
// own screen as the message window's save and load buttons do, so the save
// chosen there is written to its slot's file and the load brings the story
// back to the page it was saved on. And the command the window hands the
// text frame: once, and only while its switch lets it run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "PictureColours.h"
#include "ProgramRun.h"
#include "RunningGame.h"
#include "SampleGameCopy.h"
#include "TestBuildDirs.h"
#include "game/GameMenu.h"
#include "game/GameWindowCommands.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path kGoldens = ORRIVEL_SOURCE_DIR "/tests/game/golden/saves";
// The sample's save screen keeps its one save in slot 0 of group 0.
constexpr const char* kSampleSave = "data/orrivel-sample/DATA0000.SAV";

class MenuBarSavesProgramTest : public ::testing::Test {
 protected:
  MenuBarSavesProgramTest() {
    root_ = fs::temp_directory_path() /
            ("orrivel-menubar-saves-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    fs::create_directories(root_);
  }
  ~MenuBarSavesProgramTest() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path root_;

 private:
  static inline int counter_ = 0;
};

// On the story's first page Alt and S work the bar's セーブ: the sample's
// save screen writes its save. Two pages on, Alt and L work ロード: the
// load screen chooses that save and the game loads it, so the first page
// is back (its text as after the save key's load), and the next click shows
// the second page. Before, both commands reached nothing: no save was
// written and the load screen never opened.
TEST_F(MenuBarSavesProgramTest, TheMenusSaveAndLoadOpenTheGamesScreensInBothThreadModes) {
  const fs::path input = root_ / "menu-saves.input";
  std::ofstream(input) << "31 move 640 208\n33 click 640 208\n90 key Alt\n92 key S\n140 click 640 600\n"
                          "170 click 640 600\n202 key Alt\n204 key L\n280 snapshot first-page\n"
                          "281 click 640 600\n320 snapshot next-after-load\n330 quit\n";
  // The page's text tells the pages apart; the click-wait mark beside it
  // turns at the pace of the thread that draws it.
  const test::Crop pageText{20, 530, 290, 575};
  for (const bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "worker-thread mode" : "one thread");
    const std::string mode = threadMode ? "worker" : "one";
    const fs::path game = root_ / ("game-" + mode);
    test::CopySampleGame(game, threadMode);
    if (HasFatalFailure()) return;
    const fs::path place = root_ / ("run-" + mode);
    fs::create_directories(place);
    test::Child run = test::StartProgramInWindow(
        std::string(), place, {"--headless", "--input", input.string(), "/L" + game.string()});
    const std::optional<int> status = run.Wait(test::kSlowMachine);
    ASSERT_TRUE(status) << "still running\n" << run.Err();
    EXPECT_EQ(test::Describe(*status), "exit 0") << run.Err();
    EXPECT_TRUE(fs::exists(place / kSampleSave)) << "the save screen wrote no save\n" << run.Err();
    for (const char* shot : {"first-page", "next-after-load"}) {
      SCOPED_TRACE(shot);
      const Bytes shown = test::PictureColours(place / (std::string(shot) + ".png"), pageText);
      ASSERT_FALSE(shown.empty()) << "no snapshot\n" << run.Err();
      EXPECT_TRUE(shown == test::PictureColours(kGoldens / (std::string(shot) + ".png"), pageText))
          << (place / (std::string(shot) + ".png")).string() << " shows another page's text than its golden";
    }
  }
}

class MenuBarFrameCommandTest : public testing::RunningGameTest {};

// What the window hands the text frame: the command given while its switch
// is on, once; nothing when the switch is off, was turned off before the
// frame asked, or a screen of the frame (its history) is open over it.
TEST_F(MenuBarFrameCommandTest, ASaveOrLoadCommandWaitsForTheFrameOnlyWhileItsSwitchIsOn) {
  using Commands = GameWindowCommands;
  struct Case {
    const char* name;
    uint32_t command;
    uint32_t switchOn;  // the switch turned on before the command
    bool offBeforeTaken;
    bool frameScreenOpen;
    uint32_t taken;
  };
  const Case cases[] = {
      {"save allowed", kCommandSave, Commands::kSwitchSave, false, false, kCommandSave},
      {"load allowed", kCommandLoad, Commands::kSwitchLoad, false, false, kCommandLoad},
      {"save while only load is allowed", kCommandSave, Commands::kSwitchLoad, false, false, 0},
      {"load while only save is allowed", kCommandLoad, Commands::kSwitchSave, false, false, 0},
      {"save turned off before the frame asked", kCommandSave, Commands::kSwitchSave, true, false, 0},
      {"load with the history open", kCommandLoad, Commands::kSwitchLoad, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ProgramObjects objects;
    GameApplication app;
    RunWith(app, [&] {
      Commands& commands = app.windowCommands;
      EXPECT_EQ(commands.TakeFrameCommand(), 0u) << "a command before any was given";
      commands.UpdateMenuBar(c.switchOn, true);
      commands.SetFrameScreenOpen(c.frameScreenOpen);
      commands.OnMenuCommand(c.command, 0);
      if (c.offBeforeTaken) commands.UpdateMenuBar(c.switchOn, false);
      EXPECT_EQ(commands.TakeFrameCommand(), c.taken);
      EXPECT_EQ(commands.TakeFrameCommand(), 0u) << "a command handed out twice";
      commands.SetFrameScreenOpen(false);
    });
  }
}

}  // namespace
}  // namespace orrivel
