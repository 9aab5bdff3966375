// Natives whose cells and answers come from the running game: probe scripts
// call them in the real program and the test reads what the script got and
// what the game did.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "display/DisplayScreenDevice.h"
#include "game/GameApplication.h"

namespace orrivel {
namespace {

using testing::Utf8;

class ScriptNativeAnswersProgramTest : public testing::RunningGameTest {};

// Native 796's second cell is the caption of the dialog the main window
// shows (0: the game's title); the player's Yes is the script's answer.
TEST_F(ScriptNativeAnswersProgramTest, Native796ShowsItsCaptionAndAnswersThePlayersButton) {
  WriteScripts(R"(
vars
  int asked = -7
  int told = -7
scene MAIN
  native !SendDialogRequest @question $asked
  native !SendDialogRequest @notice $told
  ret
data
question: word 1 @caption @questionText
notice:   word 0 0 @noticeText
caption:      string "Probe caption"
questionText: string "Go on?"
noticeText:   string "Noted"
)");
  dialogs_.Answer(1);
  dialogs_.Answer(1);
  GameApplication app;
  RunToEnd(app);
  EXPECT_EQ(Variables(app), (std::vector<int32_t>{1, 1}));
  const auto& shown = dialogs_.Transcript();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].request.caption, "Probe caption");
  EXPECT_EQ(dialogs_.Texts()[0], "Go on?");
  ASSERT_NE(app.GetTitle(), nullptr);
  EXPECT_EQ(shown[1].request.caption, app.GetTitle());
  EXPECT_EQ(dialogs_.Texts()[1], "Noted");
}

// Native 10 asks the monitor for the depth the script names before it goes
// to full screen: a depth the monitor offers (16 bits) is the one the game
// shows, one it lacks (24 bits) gives way to its deepest (32 bits), and the
// application's depth follows the display's.
TEST_F(ScriptNativeAnswersProgramTest, Native10GoesToFullScreenAtTheDepthTheMonitorSettledOn) {
  const struct {
    int mode;
    uint8_t bits;
    uint8_t code;
  } cases[] = {{0, 16, 1}, {1, 32, 3}, {2, 32, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string script = R"(
vars
  int allowed = -7
  int changed = -7
scene MAIN
  native !SetScreenModeOption @allow $allowed
  native !ChangeScreenMode @mode $changed
  yield
  ret
data
allow: word 0 1
mode:  word )" + std::to_string(c.mode) + "\n";
    WriteScripts(script.c_str());
    GameApplication app;
    std::optional<uint8_t> screenMode, appDepth, displayDepth;
    app.framePump = [&] {
      const std::vector<int32_t> values = Variables(app);
      if (values.size() == 2 && values[1] != -7 && !screenMode) {
        screenMode = app.screenMode;
        appDepth = app.screenDepth;
        if (app.Display() != nullptr) displayDepth = app.Display()->FullScreenDepth();
      }
      return 1;
    };
    RunToEnd(app);
    EXPECT_EQ(Variables(app), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(screenMode, std::optional<uint8_t>(1));
    EXPECT_EQ(displayDepth, std::optional<uint8_t>(c.bits));
    EXPECT_EQ(appDepth, std::optional<uint8_t>(c.code));
  }
}

}  // namespace
}  // namespace orrivel
