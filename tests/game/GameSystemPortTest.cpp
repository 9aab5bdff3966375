// The running game's system command that brings the pointer to one of the
// script's controls: any kind of control is taken as a control (only a
// button glides the pointer; the others are focused), and a handle that
// names no control any more, or never did, answers "no control".
#include <gtest/gtest.h>

#include <string>

#include "GameNativeCalls.h"
#include "StoryGame.h"

namespace orrivel {
namespace {

using testing::CallNative;

constexpr uint32_t kSystemCommand = 55;
constexpr uint32_t kMoveCursorTo = 6;
constexpr uint32_t kCreateSurface = 228;
constexpr uint32_t kCreateCanvasImage = 236;
constexpr uint32_t kSurfaceButton = 684;
constexpr uint32_t kSurfaceCheckButton = 686;
constexpr uint32_t kColorBox = 687;
constexpr uint32_t kScrollBar = 690;
constexpr uint32_t kHotSpot = 696;
constexpr uint32_t kSetControlCanvas = 699;
constexpr uint32_t kDeleteAllControls = 708;
constexpr uint32_t kDeleteControl = 712;
constexpr uint32_t kNoControl = uint32_t(-2);
constexpr uint32_t kFocused = 1;
constexpr uint32_t kMinusOne = uint32_t(-1);

class GameSystemPortTest : public testing::StoryGameTest {
 protected:
  static uint32_t MoveCursorTo(GameScriptHost& host, uint32_t control) {
    return CallNative(host, kSystemCommand, {kMoveCursorTo, control, 0, 0});
  }
};

TEST_F(GameSystemPortTest, ControlsOfEveryKindAreFocusedAndGoneOnesAnswerNoControl) {
  WriteStory("module T\n[message 0]Hello\n");
  testing::ProgramObjects program;
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_TRUE(app.scripts);
    GameScriptHost& host = *app.scripts;
    // The controls go on a canvas of the script's.
    const uint32_t canvas = CallNative(host, kCreateCanvasImage, {96, 48, 32, 1});
    ASSERT_EQ(CallNative(host, kSetControlCanvas, {canvas}), 0u);
    const uint32_t picture = CallNative(host, kCreateSurface, {24, 12, 32, 0});
    ASSERT_NE(picture, 0u);

    struct Made {
      std::string kind;
      uint32_t handle;
    };
    const Made controls[] = {
        {"hot spot", CallNative(host, kHotSpot, {0, 0, 8, 8, kMinusOne})},
        {"check button", CallNative(host, kSurfaceCheckButton, {0, 0, picture, 0, 65535})},
        {"colour box", CallNative(host, kColorBox, {0, 0, 20, 10, 0x00FF0000, 0x0000FF00, 0x000000FF, 0})},
        {"scroll bar", CallNative(host, kScrollBar, {0, 0, 1, 65535})},
    };
    for (const Made& made : controls) {
      SCOPED_TRACE(made.kind);
      ASSERT_NE(host.FindControl(made.handle), nullptr) << "made: " << made.handle;
      EXPECT_EQ(MoveCursorTo(host, made.handle), kFocused);
    }

    const uint32_t button = CallNative(host, kSurfaceButton, {0, 0, picture, 65535});
    ASSERT_NE(host.FindControl(button), nullptr);
    EXPECT_EQ(MoveCursorTo(host, 0), kNoControl);
    EXPECT_EQ(MoveCursorTo(host, button ^ 0x00100000u), kNoControl);
    // The delete native takes the variable that holds the handle.
    const uint32_t variable = host.Space().Allocate(4);
    host.Space().Write32(variable, button);
    EXPECT_EQ(CallNative(host, kDeleteControl, {variable}), 0u);
    host.Space().Free(variable);
    EXPECT_EQ(MoveCursorTo(host, button), kNoControl);
    CallNative(host, kDeleteAllControls, {});
    for (const Made& made : controls) {
      SCOPED_TRACE(made.kind);
      EXPECT_EQ(MoveCursorTo(host, made.handle), kNoControl);
    }
  });
}

}  // namespace
}  // namespace orrivel
