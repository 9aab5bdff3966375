// Natives of the display, font and control families in the running game:
// probe scripts call them and the test reads what they answered, or what
// the player then sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "elg/PngFile.h"
#include "game/AppSettings.h"
#include "display/DisplayScreenDevice.h"
#include "natives/DisplayObjectArguments.h"
#include "natives/GameControlHost.h"
#include "natives/ProcessObjects.h"
#include "platform/ScriptedRun.h"
#include "platform/font/FontFace.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

class NativeAnswersProgramTest : public RunningGameTest {
 protected:
  ~NativeAnswersProgramTest() override { platform::SetFontFilesUnavailable(false); }

  // The player's settings with the control hints on or off and their delay.
  void WriteHints(bool shown, uint32_t delay) {
    AppSettings settings;
    settings.SetSaveFolderMode(5);
    settings.system[14] = 1;
    settings.system[16] = 1;
    settings.system[19] = 2;
    settings.window[0] = 2;
    settings.appConfig[GameApplication::kHintsShownOffset] = shown ? 1 : 0;
    for (size_t i = 0; i < 4; ++i) settings.appConfig[GameApplication::kHintDelayOffset + i] = uint8_t(delay >> (8 * i));
    Write("USER.CFG", EncodeUserConfig(settings));
    Write("APP_CFG.DAT", EncodeAppConfig(settings.appConfig));
  }

  static platform::ScriptedRun Events(std::vector<platform::ScriptedEvent> events) {
    return platform::ScriptedRun(std::move(events), true);
  }
  static platform::ScriptedEvent At(uint32_t frame, platform::ScriptedEvent::Kind kind, int32_t x = 0, int32_t y = 0) {
    platform::ScriptedEvent event;
    event.frame = frame;
    event.kind = kind;
    event.x = x;
    event.y = y;
    return event;
  }
};

// Natives 178 and 179 answer the code of making the device font again: 0
// while the font's face can be had, 1 once it cannot.
constexpr const char* kRemakesTheDeviceFont = R"(
vars
  int font = 0
  int underline = -7
  int quality = -7
  int underlineLater = -7
  int qualityLater = -7
scene MAIN
  native !NativeCreateGdiFont @fontArgs $font
  mov $font @underlineArgs
  mov $font @qualityArgs
  native !NativeSetFontUnderline @underlineArgs $underline
  native !NativeSetFontQuality @qualityArgs $quality
  yield
  native !NativeSetFontUnderline @underlineArgs $underlineLater
  native !NativeSetFontQuality @qualityArgs $qualityLater
  ret
data
fontArgs:      word @face 20
face:          string ""
underlineArgs: word 0 1 0
qualityArgs:   word 0 4
)";

TEST_F(NativeAnswersProgramTest, FontUnderlineAndQualityAnswerWhetherTheFontWasMadeAgain) {
  WriteScripts(kRemakesTheDeviceFont);
  platform::ScriptedRun input = Events({At(12, platform::ScriptedEvent::Kind::Quit)});
  testing::ProgramObjects program;
  GameApplication app;
  // Once the script holds its font, the font files go away: making the
  // font again fails from then on.
  RunInput(app, input, [&] {
    const std::vector<int32_t> values = Variables(app);
    if (!values.empty() && values[0] != 0) platform::SetFontFilesUnavailable(true);
  });
  platform::SetFontFilesUnavailable(false);
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_NE(values[0], 0) << "native 164 made the font";
  EXPECT_EQ(values[1], 0) << "underline: the font was made again";
  EXPECT_EQ(values[2], 0) << "quality: the font was made again";
  EXPECT_EQ(values[3], 1) << "underline: the font could not be made again";
  EXPECT_EQ(values[4], 1) << "quality: the font could not be made again";
}

// A named colour box in the control host; native 700 (TIPCELLS: shown,
// delay, duration, value) sets the tool tips; the controls take their
// input every frame.
constexpr const char* kToolTipOverABox = R"(
vars
  int canvas = 0
  int box = 0
  int result = 0
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSetControlCanvas $canvas $result
  native !NativeCreateColorBox @boxArgs $box
  mov $box @nameArgs
  native !NativeSetControlName @nameArgs $result
  mov $box @attachArgs
  native !NativeAttachControl @attachArgs $result
  native !NativeRequestControlRedraw @tipArgs $result
loop:
  native !NativeUpdateControls @none $result
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 1
boxArgs:    word 100 100 80 40 0xFF2040C0 0xFF4060E0 0xFF102060 0
nameArgs:   word 0 @tip
tip:        string "Tip"
attachArgs: word 0 -1
tipArgs:    word TIPCELLS
none:       word 0
)";

// The pointer rests on the box: its tool tip shows as native 700 set the
// tips, over the player's settings of the start.
TEST_F(NativeAnswersProgramTest, Native700SetsTheControlsToolTips) {
  struct Case {
    const char* name;
    bool settingShown;
    const char* cells;
    bool tipShown;
  };
  const Case cases[] = {
      {"switched on by the script", false, "1 0 0 5", true},
      {"switched off by the script", true, "0 0 0 0", false},
      {"a rest longer than the run", true, "1 100000 0 0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = kToolTipOverABox;
    script.replace(script.find("TIPCELLS"), 8, c.cells);
    WriteScripts(script.c_str());
    WriteHints(c.settingShown, 0);
    platform::ScriptedRun input = Events({At(4, platform::ScriptedEvent::Kind::Move, 120, 115),
                                          At(40, platform::ScriptedEvent::Kind::Quit)});
    testing::ProgramObjects program;
    GameApplication app;
    bool hovered = false, shown = false;
    RunInput(app, input, [&] {
      GameControlHost& host = program.objects.ControlHost();
      hovered = hovered || host.GetHovered() != nullptr;
      shown = shown || (host.IsTooltipShown() && host.TipSprite().IsVisible());
    });
    EXPECT_TRUE(hovered) << "the pointer rested on the box";
    EXPECT_EQ(shown, c.tipShown);
  }
}

// The pointer rests on the box and its tool tip shows, on the screen the
// player sees, whether the game's frames compose the controls' canvas or
// the script composes it itself every frame (native 425) after the
// controls took their input: the same picture either way, with the tip's
// border under the pointer.
TEST_F(NativeAnswersProgramTest, AToolTipShowsOnACanvasTheScriptRendersItself) {
  std::vector<uint8_t> shown[2];
  for (const bool scriptRenders : {false, true}) {
    SCOPED_TRACE(scriptRenders ? "the script renders the canvas" : "the frames render the canvas");
    std::string script = kToolTipOverABox;
    script.replace(script.find("TIPCELLS"), 8, "1 0 0 0");
    if (scriptRenders) {
      const std::string update = "native !NativeUpdateControls @none $result\n";
      script.insert(script.find(update) + update.size(), "  native !NativeRenderCanvas $canvas $result\n");
    }
    WriteScripts(script.c_str());
    WriteHints(true, 0);
    platform::ScriptedEvent shot = At(30, platform::ScriptedEvent::Kind::Snapshot);
    shot.text = "tip";
    platform::ScriptedRun input({At(4, platform::ScriptedEvent::Kind::Move, 120, 115), shot,
                                 At(32, platform::ScriptedEvent::Kind::Quit)},
                                true, folder_.string());
    testing::ProgramObjects program;
    GameApplication app;
    bool tipShown = false;
    RunInput(app, input, [&] { tipShown = tipShown || program.objects.ControlHost().IsTooltipShown(); });
    EXPECT_TRUE(tipShown) << "the host showed the tip";
    tools::PngPicture picture;
    std::string error;
    ASSERT_TRUE(tools::ReadPng((folder_ / "tip.png").string(), &picture, &error)) << error;
    // The tip's border below the pointer, in the rows the cursor's offset
    // puts it.
    const uint32_t border = GameControlHost::kTipBorder & 0xFFFFFF;
    size_t borderPixels = 0;
    for (uint32_t y = 115; y < std::min<uint32_t>(picture.height, 175); ++y) {
      for (uint32_t x = 120; x < std::min<uint32_t>(picture.width, 200); ++x) {
        const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
        if ((uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]) == border) ++borderPixels;
      }
    }
    EXPECT_GT(borderPixels, 10u) << "the tip's box is on the screen";
    shown[scriptRenders ? 1 : 0] = std::move(picture.pixels);
  }
  EXPECT_TRUE(shown[0] == shown[1]) << "the same screen either way";
}

// A game of scripts alone (no text frame) presents a canvas image; the
// in-game notice of native 55 goes over it, on the presented canvas.
constexpr const char* kNoticeOverThePresentedCanvas = R"(
vars
  int canvas = 0
  int result = 0
  int notice = -7
scene MAIN
  native !NativeCreateCanvasImage @canvasArgs $canvas
  native !NativeSetScreenImage $canvas $result
  native !NativeSystemCommand @noticeArgs $notice
loop:
  yield
  jmp @loop
data
canvasArgs: word 640 480 32 1
noticeArgs: word 5 @text 0
text:       string "Saved"
)";

TEST_F(NativeAnswersProgramTest, ANoticeWithoutATextFrameShowsOnThePresentedCanvas) {
  WriteScripts(kNoticeOverThePresentedCanvas);
  platform::ScriptedRun input = Events({At(10, platform::ScriptedEvent::Kind::Quit)});
  testing::ProgramObjects program;
  GameApplication app;
  bool onCanvas = false, listed = false;
  RunInput(app, input, [&] {
    const std::vector<int32_t> values = Variables(app);
    if (values.size() != 3 || values[0] == 0 || app.Display() == nullptr) return;
    SpriteCanvas* canvas = GetObjectSpriteCanvas(app.Display(), uint32_t(values[0]));
    const SpriteList* owner = program.box.NoticeSprite().OwningList();
    listed = listed || owner != nullptr;
    onCanvas = onCanvas || (canvas != nullptr && owner == &canvas->MainList());
  });
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[2], 0) << "native 55 opened the notice";
  EXPECT_TRUE(listed) << "the notice went into no sprite list";
  EXPECT_TRUE(onCanvas);
}

}  // namespace
}  // namespace orrivel
