// A text-frame run that the program's closing ends, in the running game:
// the player closes the window (and says yes to the question) or the
// program quits while a page waits. The frame's wait ends, the run is ended
// as a stopped one (the run native answers 0, the frame is left without a
// module), whichever way the program closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunningGame.h"
#include "StoryGame.h"

namespace orrivel {
namespace {

class FrameRunClosingProgramTest : public testing::StoryGameTest {};

TEST_F(FrameRunClosingProgramTest, ARunTheProgramsClosingEndsIsEnded) {
  const struct {
    const char* name;
    const char* input;
  } cases[] = {
      {"the window closed", "60 answer yes\n61 close\n"},
      {"the program quits", "61 quit\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFrameSizedSettings();
    WriteStory("module T\n[wait 60000]After the wait[page]\n");
    WriteScripts(testing::kStoryOnItsOwnCanvas);
    testing::ProgramObjects program;
    GameApplication app;
    PlayInput(app, c.input);
    ASSERT_TRUE(app.scripts);
    EXPECT_EQ(Variables(app), (std::vector<int32_t>{0, 0})) << "the frame made, its run ended";
    const TgsFrameSlot& slot = app.scripts->TextFrameSlot();
    EXPECT_EQ(slot.frameResult, TgsFrame::kReadFailed) << "the wait was ended by the closing";
    if (slot.frame) {
      EXPECT_EQ(slot.frame->RunStackSize(), 0u) << "the run's module is let go";
    }
  }
}

}  // namespace
}  // namespace orrivel
