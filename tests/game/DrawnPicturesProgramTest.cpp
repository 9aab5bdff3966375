// A picture drawn into reaches the sprites that show it on the presented
// frames, whoever drew, in the running game: timed effects the script only
// waits on (rows opening over a green picture, fades to black), a picture
// that keeps no changed area filled and mirrored by the scripts' natives,
// and the scene painted by the script itself (native 425). Headless and in
// a real window, in both thread modes (user byte 0).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "ProgramRun.h"
#include "RunningGame.h"
#include "game/AppSettings.h"
#include "platform/ScriptedInput.h"
#include "platform/ScriptedRun.h"

namespace orrivel {
namespace {

namespace fs = std::filesystem;

// Five 64 x 64 pictures filled red, each shown by a sprite along the top of
// a 640 x 480 screen canvas, 80 pixels apart:
//   0 (x 0)    rows opening from the centre line onto green (kind 2), 1 s;
//   1 (x 80)   a fade to black (kind 0), 1 s;
//   2 (x 160)  a fade to black over 10 minutes;
//   3 (x 240)  rows opening onto green over 200 s;
//   4 (x 320)  a picture made without a changed area (flags 0): on the
//              script's 100th frame (after the short effects) its left
//              half is filled green (native 320), on its 110th the library
//              mirrors it left to right (native 392).
// Then the script only waits (painting the screen's canvas itself with
// native 425 on each frame where WAIT says so).
constexpr const char* kScript = R"(
vars
  int canvas = 0
  int result = 0
  int green = 0
  int sprite = 0
  int effect = 0
  int frames = 0
  int picture0 = 0
  int picture1 = 0
  int picture2 = 0
  int picture3 = 0
  int picture4 = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  mov $canvas @addArgs
  native !NativeCreateSurface @pictureArgs $green
  mov $green @greenFill
  native !NativeFillRectRgb @greenFill $result
  native !NativeCreateSurface @pictureArgs $picture0
  mov $picture0 @redFill
  native !NativeFillRectRgb @redFill $result
  mov $picture0 @sprite0
  native !NativeCreateImageSprite @sprite0 $sprite
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  native !NativeCreateSurface @pictureArgs $picture1
  mov $picture1 @redFill
  native !NativeFillRectRgb @redFill $result
  mov $picture1 @sprite1
  native !NativeCreateImageSprite @sprite1 $sprite
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  native !NativeCreateSurface @pictureArgs $picture2
  mov $picture2 @redFill
  native !NativeFillRectRgb @redFill $result
  mov $picture2 @sprite2
  native !NativeCreateImageSprite @sprite2 $sprite
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  native !NativeCreateSurface @pictureArgs $picture3
  mov $picture3 @redFill
  native !NativeFillRectRgb @redFill $result
  mov $picture3 @sprite3
  native !NativeCreateImageSprite @sprite3 $sprite
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  native !NativeCreateSurface @plainArgs $picture4
  mov $picture4 @redFill
  native !NativeFillRectRgb @redFill $result
  mov $picture4 @sprite4
  native !NativeCreateImageSprite @sprite4 $sprite
  mov $sprite @addArgs+4
  native !NativeAddToCanvas @addArgs $result
  mov $picture0 @effect0+8
  mov $green @effect0+12
  native !NativeStartTransitionEffect @effect0 $effect
  mov $picture1 @effect1+8
  mov $green @effect1+12
  native !NativeStartTransitionEffect @effect1 $effect
  mov $picture2 @effect2+8
  mov $green @effect2+12
  native !NativeStartTransitionEffect @effect2 $effect
  mov $picture3 @effect3+8
  mov $green @effect3+12
  native !NativeStartTransitionEffect @effect3 $effect
loop:
  inc $frames
  mov $frames @tenth.1
tenth:
  eq 0 100 @fill.1
fill:
  bz 0 @twentieth
  mov $picture4 @halfGreen
  native !NativeFillRect @halfGreen $result
twentieth:
  mov $frames @atTwenty.1
atTwenty:
  eq 0 110 @mirror.1
mirror:
  bz 0 @wait
  mov $picture4 @mirrorArgs
  native !NativeMirrorImageA @mirrorArgs $result
wait:
  WAIT
  yield
  jmp @loop
data
canvasArgs:  word 640 480 32 1
pictureArgs: word 64 64 32 2
plainArgs:   word 64 64 32 0
redFill:     word 0 0 0 64 64 255 0 0
greenFill:   word 0 0 0 64 64 0 255 0
halfGreen:   word 0 0x0000FF00 0 0 32 64
mirrorArgs:  word 0 0 0 64 64
addArgs:     word 0 0 100 0 0
sprite0:     word 0 0 0 64 64 0 0
sprite1:     word 0 0 0 64 64 80 0
sprite2:     word 0 0 0 64 64 160 0
sprite3:     word 0 0 0 64 64 240 0
sprite4:     word 0 0 0 64 64 320 0
effect0:     word 2 1000 0 0 65535 0 0 0 0 0 0 0
effect1:     word 0 1000 0 0 65535 0 0 0 0 0 0 0
effect2:     word 0 600000 0 0 65535 0 0 0 0 0 0 0
effect3:     word 2 200000 0 0 65535 0 0 0 0 0 0 0
)";

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlack = 0x000000;

std::string Script(bool paintsItself) {
  std::string text = kScript;
  const std::string wait = "  WAIT\n";
  text.replace(text.find(wait), wait.size(), paintsItself ? "  native !NativeRenderCanvas $canvas $result\n" : "");
  return text;
}

class DrawnPicturesProgramTest : public testing::RunningGameTest {
 protected:
  void UseSettings(bool threadMode) {
    WriteSettings(5, 2, [threadMode](AppSettings& settings) { settings.user[0] = threadMode ? 1 : 0; });
  }
};

// What every run shows once the short effects have ended and the long
// ones have run for some seconds: the rows all opened onto green, the fade
// black; the long fade darker than the red it began from yet far from
// black, the long rows open about the centre line only; the plain
// picture's green half on the right.
void ExpectLaterFrame(const std::function<uint32_t(int32_t, int32_t)>& shown, const std::string& what) {
  SCOPED_TRACE(what);
  for (int32_t y : {0, 31, 63}) EXPECT_EQ(shown(32, y), kGreen) << "rows opened, row " << y;
  EXPECT_EQ(shown(80 + 32, 10), kBlack) << "faded";
  const uint32_t slow = shown(160 + 32, 10);
  EXPECT_EQ(slow & 0xFFFF, 0u);
  EXPECT_LT(slow >> 16, 0xFFu) << "the long fade shows on the frames while it runs";
  EXPECT_GT(slow >> 16, 0xC0u);
  EXPECT_EQ(shown(240 + 32, 31), kGreen) << "the long rows opening show while they run";
  EXPECT_EQ(shown(240 + 32, 32), kGreen);
  EXPECT_EQ(shown(240 + 32, 0), kRed);
  EXPECT_EQ(shown(320 + 48, 10), kGreen) << "the mirrored half shows";
  EXPECT_EQ(shown(320 + 16, 10), kRed);
}

// Headless on the virtual clock (a frame every 1/60 s): 0.4 s in, while
// no native has run since the effects began, the short rows have opened a
// band about the centre line and the fade has taken off part of the red;
// the fill shows at the frames after it, the mirror after that.
TEST_F(DrawnPicturesProgramTest, EffectsFillsAndLibraryOperationsShowOnTheFramesInBothThreadModes) {
  for (bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "worker-thread mode" : "one thread");
    UseSettings(threadMode);
    WriteScripts(Script(false).c_str());
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseScriptedInput("25 snapshot running\n105 snapshot filled\n400 snapshot later\n401 quit\n",
                                             events, &error))
        << error;
    platform::ScriptedRun run(std::move(events), true, folder_.string());
    testing::ProgramObjects program;
    GameApplication app;
    RunInput(app, run, [] {});
    EXPECT_EQ(app.threadMode, threadMode);

    EXPECT_EQ(Shown("filled", 320 + 16, 10), kGreen) << "the fill of a picture without a changed area shows";
    EXPECT_EQ(Shown("filled", 320 + 48, 10), kRed);

    EXPECT_EQ(Shown("running", 32, 31), kGreen) << "the rows about the centre line show while they open";
    EXPECT_EQ(Shown("running", 32, 32), kGreen);
    EXPECT_EQ(Shown("running", 32, 0), kRed) << "the outer rows are still to come";
    EXPECT_EQ(Shown("running", 32, 63), kRed);
    const uint32_t fading = Shown("running", 80 + 32, 10);
    EXPECT_EQ(fading & 0xFFFF, 0u);
    EXPECT_LT(fading >> 16, 0xF0u) << "the fade shows while it runs";
    EXPECT_GT(fading >> 16, 0x40u);

    ExpectLaterFrame([&](int32_t x, int32_t y) { return Shown("later", x, y); }, "later");
  }
}

// The script paints the screen's canvas itself on every frame: what it
// paints holds the effect's picture as it stands.
TEST_F(DrawnPicturesProgramTest, TheCanvasAScriptPaintsItselfShowsTheRunningEffect) {
  WriteScripts(Script(true).c_str());
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(platform::ParseScriptedInput("25 snapshot running\n26 quit\n", events, &error)) << error;
  platform::ScriptedRun run(std::move(events), true, folder_.string());
  testing::ProgramObjects program;
  GameApplication app;
  RunInput(app, run, [] {});
  EXPECT_EQ(Shown("running", 32, 32), kGreen);
  EXPECT_EQ(Shown("running", 32, 0), kRed);
  EXPECT_LT(Shown("running", 80 + 32, 10) >> 16, 0xF0u);
}

// The program itself in a window on a virtual display, on the real clock,
// in both thread modes: at the 400th frame (at least six seconds in, as
// frames come no faster than 60 a second) the same picture.
TEST_F(DrawnPicturesProgramTest, EffectsFillsAndLibraryOperationsShowInAWindowInBothThreadModes) {
  if (!test::OnPath("Xvfb")) GTEST_SKIP() << "no Xvfb";
  WriteScripts(Script(false).c_str());
  const fs::path input = folder_ / "probe.input";
  std::ofstream(input) << "400 snapshot later\n401 quit\n";
  for (bool threadMode : {false, true}) {
    SCOPED_TRACE(threadMode ? "worker-thread mode" : "one thread");
    UseSettings(threadMode);
    test::VirtualDisplay display;
    ASSERT_TRUE(display.Start("1024x768x24"));
    const std::string run = threadMode ? "run-worker" : "run-one";
    const fs::path place = folder_ / run;
    fs::create_directories(place);
    test::Child program = test::StartProgramInWindow(display.Name(), place,
                                                     {"--input", input.string(), "/L" + folder_.string()});
    const std::optional<int> status = program.Wait(test::kSlowMachine);
    ASSERT_TRUE(status) << "still running\n" << program.Err();
    EXPECT_EQ(test::Describe(*status), "exit 0") << program.Err();
    ASSERT_TRUE(fs::exists(place / "later.png")) << program.Err();
    ExpectLaterFrame([&](int32_t x, int32_t y) { return Shown(run + "/later", x, y); }, "in a window");
  }
}

}  // namespace
}  // namespace orrivel
