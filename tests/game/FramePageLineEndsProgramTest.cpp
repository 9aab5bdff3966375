// A page of the running game whose lines reach the message window's right
// edge on a full stop and on a closing bracket: each stays at the end of
// its line, in the cell the window keeps for it past the wrap limit, and
// never starts the next line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SavedStoryGame.h"
#include "SnapshotGolden.h"
#include "frame/MessageTextWindow.h"
#include "game/AppSettings.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

// The game's scripts: the frame, then the story "T" in it.
constexpr const char* kPlaysTheStory = R"(
scene MAIN
  native !NativeCreateTgsFrame @frameArgs @scratch
  native !NativeRunTgsScript @storyArgs @scratch
again:
  yield
  jmp @again
data
scratch:      word 0
frameArgs:    word 0 0 0
storyArgs:    word 0 @storyName
storyName:    string "T"
)";

constexpr size_t kUnreadAtOnce = 24;

// Characters of one cell each, n of them.
std::string Cells(int n) {
  static const char* const kKana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ"};
  std::string text;
  for (int i = 0; i < n; ++i) text += kKana[i % 10];
  return text;
}

class FramePageLineEndsProgramTest : public testing::StoryGameTest {};

TEST_F(FramePageLineEndsProgramTest, AFullStopAndAClosingBracketHangAtTheLineEnd) {
  WriteScripts(kPlaysTheStory);
  AppSettings::AppConfigBlock config = DefaultAppConfigBlock();
  config[kUnreadAtOnce] = 1;
  Write("APP_CFG.DAT", EncodeAppConfig(config));
  // Forty-five cells fill a line up to the wrap limit; the mark after them
  // falls in the reserved cell.
  WriteStory("module T\n" + Cells(45) + "。" + Cells(45) + "」" + Cells(3) + "。\n[page]\n");
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput("40 snapshot page\n42 quit\n", events, &error)) << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<LineBox> lines;
  int32_t wrapLimit = 0, rightEdge = 0, top = 0;
  RunInput(app, run, [&] {
    TgsFrame* frame = app.scripts ? app.scripts->TextFrameSlot().frame.get() : nullptr;
    MessageTextWindow* window = frame ? frame->CurrentWindow() : nullptr;
    if (window == nullptr || !window->HasPageText()) return;
    lines.assign(window->LineBoxes().begin(), window->LineBoxes().begin() + window->LineCount());
    wrapLimit = window->WrapLimit();
    rightEdge = window->GetWidth() - window->MarginRight();
    top = window->GetY();
  });
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The box reaches past the wrap limit, by the mark, and stays inside
    // the margin; the next line starts with an ordinary character.
    EXPECT_GT(lines[i].left + lines[i].right, wrapLimit);
    EXPECT_LE(lines[i].left + lines[i].right, rightEdge);
  }
  test::ExpectSnapshotPart(folder_ / "page.png", test::Crop{0, uint32_t(top), 1280, uint32_t(top + 140)},
                           "frame_page_line_ends");
}

}  // namespace
}  // namespace orrivel
