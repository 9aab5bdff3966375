// The default font in the running game: once a script names it (native
// 167), text the scripts make without a font of their own draws with it,
// as the display picture of native 222 shows; the handle and width the
// natives answer are what the script sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunningGame.h"
#include "game/AppSettings.h"
#include "display/DisplayScreenDevice.h"
#include "display/DrawObjectManager.h"
#include "natives/ProcessObjects.h"
#include "platform/ScriptedRun.h"
#include "raster/Image.h"
#include "text/SurfaceText.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

// MAIN first asks for a display picture before any default font exists;
// then it makes an outline font, makes it the default, makes a display
// picture of the same text with font 0 and reads its width (native 241).
constexpr const char* kTextWithTheDefaultFont = R"(
vars
  int font = 0
  int isDefault = 0
  int picture = 0
  int pictureWidth = 0
  int before = 0
scene MAIN
  native !NativeLoadDdSurface @pictureArgs $before
  native !NativeCreateOutlineFont @fontArgs $font
  native !NativeSetDefaultTextFont $font $isDefault
  native !NativeLoadDdSurface @pictureArgs $picture
  native !g241 $picture $pictureWidth
  yield
  yield
  ret
data
fontArgs:     word @face 24
face:         string ""
pictureArgs:  word @text 0
text:         string "Default"
)";

enum { kFont, kIsDefault, kPicture, kPictureWidth, kBefore, kVariables };

class GameDefaultFontTest : public RunningGameTest {
 protected:
  ~GameDefaultFontTest() override { SetDefaultFont(nullptr); }
};

TEST_F(GameDefaultFontTest, TextWithoutAFontDrawsWithTheScriptsDefault) {
  WriteScripts(kTextWithTheDefaultFont);
  // The display draws through surfaces (the plain blit, also in a
  // window), where the scripts' display pictures live.
  AppSettings settings;
  settings.SetSaveFolderMode(5);
  settings.system[14] = 1;
  settings.system[16] = 1;
  settings.system[19] = 2;
  settings.window[0] = 2;
  settings.appConfig[160] = 2;
  settings.appConfig[161] = 1;
  Write("USER.CFG", EncodeUserConfig(settings));
  Write("APP_CFG.DAT", EncodeAppConfig(settings.appConfig));
  platform::ScriptedEvent quit;
  quit.frame = 8;
  quit.kind = platform::ScriptedEvent::Kind::Quit;
  platform::ScriptedRun input({quit}, true);
  testing::ProgramObjects program;
  GameApplication app;
  std::vector<uint32_t> values;
  int32_t measured = 0;
  Font* defaultFont = nullptr;
  Font* listed = nullptr;
  // What the script and the display hold at the start of each frame; the
  // last frame's is kept.
  RunInput(app, input, [&] {
    DrawObjectManager* objects = app.Display();
    if (!app.scripts || objects == nullptr) return;
    values.clear();
    for (const VariableRecord& record : app.scripts->LiveRecords()) {
      uint32_t value = 0;
      app.scripts->Space().Read32(record.address, value);
      values.push_back(value);
    }
    if (values.size() != size_t(kVariables)) return;
    listed = objects->GetFont(values[kFont]);
    defaultFont = DefaultFont();
    if (listed != nullptr) {
      Size size;
      int32_t left = 0, top = 0;
      listed->MeasureText("Default", &size, &left, &top, true, nullptr);
      measured = size.width;
    }
  });
  ASSERT_EQ(values.size(), size_t(kVariables));
  EXPECT_EQ(values[kBefore], 0u) << "no default font yet: nothing to draw with";
  ASSERT_NE(values[kFont], 0u);
  EXPECT_EQ(values[kIsDefault], 1u);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(defaultFont, listed);
  EXPECT_GT(measured, 0);
  EXPECT_NE(values[kPicture], 0u) << "native 222 with font 0 draws with the default font";
  EXPECT_EQ(int32_t(values[kPictureWidth]), measured);
}

}  // namespace
}  // namespace orrivel
