// Which pages of the scripts' own message window count as read before: a
// page the scripts hand over carries no entry of the game's read-text flags,
// so reading it to its end marks nothing, and with "skip read text" on the
// next page is typed for the player rather than skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "elg/PngFile.h"
#include "natives/AppNativePort.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

// MAIN (a scene with read-text flags) reads a first page to its end at once
// (command 2), then starts a second, long page with the read permission.
constexpr const char* kTwoPagesGame = R"(
vars
  int font = 0
  int canvas = 0
  int result = 0
  int drawable = 0
  int started = -7
scene MAIN flags 64 64
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeSetMessageText @firstArgs $result
  mov $font @windowArgs+28
  native !NativeCreateGameDrawable @windowArgs $drawable
  mov $drawable @startArgs
  native !NativeStartDrawableText @startArgs $result
  mov $drawable @finishArgs
  native !NativeDrawableCommand @finishArgs $result
  yield
  yield
  native !NativeSetMessageText @secondArgs $result
  native !NativeStartDrawableText @startArgs $started
loop:
  yield
  jmp @loop
data
fontArgs:   word @face 24
face:       string ""
canvasArgs: word 1280 720 32 1
firstArgs:  word @first
first:      string "One$"
secondArgs: word @second
second:     string "Two two two two two two two two two two$"
windowArgs: word 100 100 600 200 1 0x203060 200 0 0 0
startArgs:  word 0 1
finishArgs: word 0 2 0
)";

// Pixels of the window's area brighter than its dark background: the text.
size_t TextPixels(const std::filesystem::path& png) {
  tools::PngPicture picture;
  std::string error;
  EXPECT_TRUE(tools::ReadPng(png.string(), &picture, &error)) << error;
  size_t count = 0;
  for (uint32_t y = 100; y < 300 && y < picture.height; ++y) {
    for (uint32_t x = 100; x < 700 && x < picture.width; ++x) {
      const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
      if (p[0] + p[1] + p[2] > 450) ++count;
    }
  }
  return count;
}

using ScriptPageReadProgramTest = testing::RunningGameTest;

// With "skip read text" on and unread text typed slowly, the second page is
// typed, not shown at once: snapshots early and late in its typing differ
// by most of its text.
TEST_F(ScriptPageReadProgramTest, AScriptsNextPageIsNotSkippedAsReadBefore) {
  WriteScripts(kTwoPagesGame);
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput("12 snapshot early\n400 snapshot late\n402 quit\n", events, &error))
      << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  bool set = false;
  RunInput(app, run, [&] {
    if (set) return;
    set = true;
    auto& config = app.settings.blocks.appConfig;
    config[24] = 0;   // unread text is typed
    config[25] = 60;  // 60 ms a character
    config[28] = 1;   // skip read text
  });
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[4], 0) << "the second page started";
  const size_t early = TextPixels(folder_ / "early.png");
  const size_t late = TextPixels(folder_ / "late.png");
  EXPECT_GT(late, 0u);
  EXPECT_LT(early * 3, late) << "the second page was shown at once: early " << early << ", late " << late;
}

// Native 11 holds the application's skip-suppress byte, which keeps pages
// read before from being skipped: bit 0 of its value sets it, and a value
// with bit 0 clear clears it again.
constexpr const char* kSuppressGame = R"(
vars
  int result = 0
  int stage = 0
scene MAIN
  native !SetAppFlagA @on $result
  set 1 $stage
  yield
  yield
  native !SetAppFlagA @off $result
  set 2 $stage
loop:
  yield
  jmp @loop
data
on:  word 3
off: word 2
)";

TEST_F(ScriptPageReadProgramTest, NativeElevenSetsAndClearsTheSkipSuppressByte) {
  WriteScripts(kSuppressGame);
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput("12 quit\n", events, &error)) << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  int32_t atStage[3] = {-1, -1, -1};
  RunInput(app, run, [&] {
    const std::vector<int32_t> values = Variables(app);
    if (values.size() == 2 && values[1] >= 0 && values[1] <= 2) atStage[values[1]] = AppPort().skipSuppress;
  });
  EXPECT_EQ(atStage[1], 1);
  EXPECT_EQ(atStage[2], 0);
}

}  // namespace
}  // namespace orrivel
