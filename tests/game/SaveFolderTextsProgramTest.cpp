// The player reads the save folder's path in the boxes of the game's
// start-up as the path on this machine, not in the engine's own form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "ScopedEnv.h"
#include "game/AppSettings.h"
#include "game/GameApplication.h"
#include "platform/MessageBox.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;

class SaveFolderTextsProgramTest : public testing::RunningGameTest {
 protected:
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const platform::MessageBoxRequest& box : backend().MessageBoxes()) texts.push_back(testing::Utf8(box.text));
    return texts;
  }
};

// A first start in save-folder mode 3 whose folder is already there (with
// only the application settings in it) asks before it makes the player's
// settings there, naming the folder as this machine has it; a "no" is told
// to move the folder, named the same way.
TEST_F(SaveFolderTextsProgramTest, TheStartUpQuestionNamesTheFolderOnThisMachine) {
  const fs::path data = folder_ / "data";
  const testing::ScopedEnv home("XDG_DATA_HOME", data.string());
  const fs::path saves = data / "a2-probe";
  const std::string question = saves.string() +
                               "\nに、「a2 probe」のセーブデータを作成します。\n"
                               "作成するセーブファイルと同名のファイルが存在する場合、\n"
                               "上書きされる可能性があります。\nよろしいですか？";
  const std::string moveIt = saves.string() +
                             "\nを移動させるか名前を変更して、セーブデータを保存できる状態にしてから、\n"
                             "「a2 probe」を再度、実行して下さい。";
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    fs::remove_all(data);
    fs::create_directories(saves);
    AppSettings settings;
    Write("data/a2-probe/APP_CFG.DAT", EncodeAppConfig(settings.appConfig));
    WriteSettings(3, 2, [](AppSettings& s) {
      s.info[0] = "a2 probe";
      s.info[4] = "a2-probe";
    });
    if (!yes) NewBackend();
    backend().QueueMessageBoxAnswer(yes ? platform::IDYES : platform::IDNO);
    testing::ProgramObjects program;
    GameApplication app;
    const std::string commandLine = "/L" + folder_.string();
    app.frameLimit = 600;
    const int result = app.Run(nullptr, nullptr, commandLine.c_str(), platform::SW_SHOWNORMAL);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], question);
    if (yes) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(boxes.size(), 1u);
      EXPECT_TRUE(fs::exists(saves / "USER.CFG"));
    } else {
      EXPECT_NE(result, 0);
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[1], moveIt);
    }
  }
}

}  // namespace
}  // namespace orrivel
