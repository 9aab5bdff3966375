// The wait cursors in the running game, the scripts' own message window's
// and the text frame's click-wait cursor: their frames are drawn into the
// window's picture between the scripts' natives, and the screen shows them
// as they change.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "StoryGame.h"
#include "elg/PngFile.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

// MAIN types "One" in its message window (native 694, 600 x 200 at
// (100, 100)) and waits there with a wait cursor of three 12 x 12 frames,
// red, green and blue, each shown for 100 ms.
constexpr const char* kWaitCursorGame = R"(
vars
  int font = 0
  int canvas = 0
  int result = 0
  int drawable = 0
  int strip = 0
  int cursor = -7
scene MAIN
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeSetMessageText @textArgs $result
  mov $font @windowArgs+28
  native !NativeCreateGameDrawable @windowArgs $drawable
  native !NativeCreateSurface @stripArgs $strip
  mov $strip @red
  native !NativeFillRect @red $result
  mov $strip @green
  native !NativeFillRect @green $result
  mov $strip @blue
  native !NativeFillRect @blue $result
  mov $strip @frames
  mov $drawable @cursorArgs
  native !NativeSetDrawableWaitCursor @cursorArgs $cursor
  mov $drawable @startArgs
  native !NativeStartDrawableText @startArgs $result
loop:
  yield
  jmp @loop
data
fontArgs:   word @face 24
face:       string ""
canvasArgs: word 1280 720 32 1
textArgs:   word @text
text:       string "One$&Two$"
windowArgs: word 100 100 600 200 1 0x203060 200 0 0 0
stripArgs:  word 36 12 32 2
red:        word 0 0xFFFF0000 0 0 12 12
green:      word 0 0xFF00FF00 12 0 24 12
blue:       word 0 0xFF0000FF 24 0 36 12
cursorArgs: word 0 @frames
frames:     word 0 3 100
startArgs:  word 0 0
)";

// The cursor colours a snapshot shows inside the rectangle: 'r', 'g' and
// 'b' for pixels of one strong channel (text is grey, the windows dark).
std::set<char> StrongColours(const std::filesystem::path& png, uint32_t left, uint32_t top, uint32_t right,
                             uint32_t bottom) {
  tools::PngPicture picture;
  std::string error;
  EXPECT_TRUE(tools::ReadPng(png.string(), &picture, &error)) << error;
  std::set<char> seen;
  for (uint32_t y = top; y < bottom && y < picture.height; ++y) {
    for (uint32_t x = left; x < right && x < picture.width; ++x) {
      const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
      const int b = p[0], g = p[1], r = p[2];  // stored B, G, R, A
      if (r > 160 && g < 80 && b < 80) seen.insert('r');
      if (g > 160 && r < 80 && b < 80) seen.insert('g');
      if (b > 160 && r < 80 && g < 80) seen.insert('b');
    }
  }
  return seen;
}

// An input file of snapshots named "at<frame>" and a quit after them.
std::string Snapshots(const std::vector<int>& frames) {
  std::string input;
  for (int frame : frames) input += std::to_string(frame) + " snapshot at" + std::to_string(frame) + "\n";
  return input + std::to_string(frames.back() + 2) + " quit\n";
}

template <class Base>
class CursorRun : public Base {
 protected:
  void Play(GameApplication& app, const std::string& script, const std::string& input) {
    this->WriteScripts(script.c_str());
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput(input, events, &error)) << error;
    platform::ScriptedRun run(std::move(events), true, this->folder_.string());
    this->RunInput(app, run, [] {});
  }
  std::filesystem::path Shot(int frame) const { return this->folder_ / ("at" + std::to_string(frame) + ".png"); }
};

using WaitCursorProgramTest = CursorRun<testing::RunningGameTest>;
using ClickWaitCursorProgramTest = CursorRun<testing::StoryGameTest>;

// Snapshots 100 ms apart while the window waits: each shows one frame of
// the cursor, and they do not all show the same one.
TEST_F(WaitCursorProgramTest, TheWaitCursorsFramesShowOnTheScreen) {
  testing::ProgramObjects program;
  GameApplication app;
  const std::vector<int> shots = {60, 66, 72, 78};
  Play(app, kWaitCursorGame, Snapshots(shots));
  ASSERT_TRUE(app.scripts);
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[5], 0) << "the wait cursor is taken";
  std::set<char> all;
  for (int frame : shots) {
    SCOPED_TRACE(frame);
    const std::set<char> seen = StrongColours(Shot(frame), 100, 100, 700, 300);
    EXPECT_EQ(seen.size(), 1u) << "one frame of the cursor";
    all.insert(seen.begin(), seen.end());
  }
  EXPECT_GE(all.size(), 2u) << "the cursor moves on the screen";
}

// The frame's first click-wait cursor, four 32 x 32 frames of 200 ms (red,
// green, blue and white), stands after the page's text while it waits:
// snapshots 200 ms apart show its coloured frames changing in the window.
TEST_F(ClickWaitCursorProgramTest, TheClickWaitCursorsFramesShowOnTheScreen) {
  WriteStory("module T\n[message 0]Hello[page]\n");
  Write("SYS/MS_CUR0.ELG", test::StripPicture(32, 32, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
  testing::ProgramObjects program;
  GameApplication app;
  const std::vector<int> shots = {120, 132, 144, 156};
  Play(app, testing::kStoryOnItsOwnCanvas, Snapshots(shots));
  std::set<char> all;
  for (int frame : shots) {
    SCOPED_TRACE(frame);
    const std::set<char> seen = StrongColours(Shot(frame), 0, 520, 1280, 688);
    EXPECT_LE(seen.size(), 1u) << "one frame of the cursor";
    all.insert(seen.begin(), seen.end());
  }
  EXPECT_GE(all.size(), 2u) << "the cursor moves on the screen";
}

}  // namespace
}  // namespace orrivel
