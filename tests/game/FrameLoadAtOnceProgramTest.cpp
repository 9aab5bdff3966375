// What a page of the text-adventure frame shows comes back from a save and
// a load through the game's save service as it was: an action or effect
// applied at once (no time to run) leaves its end state on screen, and the
// load shows that end state again. A one-shot key animation saved while it
// runs never runs backwards after the load: its sprite stands at the end it
// was heading for.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../frame/FramePictures.h"
#include "SavedStoryGame.h"
#include "frame/TgsLayerSets.h"
#include "scene/ImageSprite.h"

namespace orrivel {
namespace {

// The background: red on the left, blue on the right, each in a checker of
// 80-pixel squares of two shades, so that any zoom, turn or pan shows.
uint32_t BackgroundColour(int x, int y) {
  const bool light = ((x / 80) + (y / 80)) % 2 == 0;
  return x < 640 ? (light ? 0xFFE02020u : 0xFF901010u) : (light ? 0xFF2020E0u : 0xFF101090u);
}
// The figures: 80 x 80 squares with their own placement (100, 20).
constexpr int32_t kFigureX = 100, kFigureY = 20, kFigureSide = 80;

class FrameLoadAtOnceTest : public testing::SavedStoryGameTest {
 protected:
  void WriteGame(const std::string& page) {
    WriteStory("module T\n" + page);
    Write("BG01A.ELG", test::ElgPicture(1280, 720, 0, 0, BackgroundColour));
    Write("FIG01.ELG", test::PlacedPicture(kFigureSide, kFigureSide, kFigureX, kFigureY, 0xFF30D060));
    Write("FIG02.ELG", test::PlacedPicture(kFigureSide, kFigureSide, kFigureX, kFigureY, 0xFFF0C020));
  }
  // Saves, lets the player's screen go blank (no layer, no sprite), and
  // loads the save back. With atOnce the loaded screen shows without
  // fading in (the extra skip switch, which also applies the effects'
  // ends instead of running them).
  void SaveClearAndLoad(GameApplication& app, TgsFrame& frame, bool atOnce) {
    SaveChangeAndLoad(app, frame, atOnce, [](TgsLayerSets& sets) {
      sets.ClearSpriteGroup(TgsLayerSets::kFront, -1);
      sets.ClearLayer(0, TgsLayerSets::kFront);
    });
  }
  static std::vector<uint8_t> Pixels(Surface& shown) {
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < 720; ++y) pixels.insert(pixels.end(), shown.GetScanLine(y), shown.GetScanLine(y) + 4 * 1280);
    return pixels;
  }
  // How many pixels of the front set differ from the plain background.
  static size_t OffThePlainBackground(Surface& shown) {
    size_t differ = 0;
    for (int32_t y = 0; y < 720; y += 4)
      for (int32_t x = 0; x < 1280; x += 4)
        if (Pixel(shown, x, y) != BackgroundColour(x, y)) ++differ;
    return differ;
  }
};

// Every action a page starts with no time to run shows, after a save and a
// load, what it showed before them.
TEST_F(FrameLoadAtOnceTest, ActionsAppliedAtOnceComeBackFromALoad) {
  const std::string background = "[bg \"BG01A.ELG\" 0]";
  const std::string figure = background + "[sp 0 \"FIG01.ELG\" 0 0 0 0]";
  const struct {
    const char* name;
    std::string page;
  } cases[] = {
      {"bg_zoom", background + "[bg_zoom 0 320 360 \"2.0\" _ 0]"},
      // The back set zoomed and brought forward; no frame is drawn here, so
      // the cross is ended at once rather than waited for.
      {"bg_zoom on the back set, brought forward",
       background + "[prepare_back][bg_zoom 1 960 200 \"3.0\" _ 0][cross 0][stop_transition]"},
      {"bg_rot", background + "[bg_rot 0 64 \"1.5\" 640 360 _ 0]"},
      {"bg_panime on the layer", background + "[bg_panime 0 \"p-100,-50\" 0 65535 0]"},
      {"bg_panime in an effect slot", background + "[bg_panime 0 \"p-100,-50\" 0 65535 0 1]"},
      {"bg_blur keeping its end", background + "[bg_blur 0 320 360 0 \"1.0\" \"2.0\" \"0\" \"0\" 255 _ _ 0 0 0 0 0 1]"},
      {"sp_panime", figure + "[sp_panime 0 \"p300,-10\" 0]"},
      {"sp_panime looping", figure + "[sp_panime 0 \"p0,0 p300,-10\" 0 1]"},
      {"sp_change", figure + "[sp_change 0 \"FIG02.ELG\" 0 \"p300,-10\"]"},
      {"sp_cfade", figure + "[sp_cfade 0 \"FIG02.ELG\" -1 0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(c.page);
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      StepTo(app, 0);
      StepTo(app, 1000);
      const std::unique_ptr<Surface> before = Rendered(frame);
      // The action changed the page: the background, or the figure left
      // its place.
      ASSERT_GT(OffThePlainBackground(*before), 0u);
      ASSERT_NE(Pixel(*before, kFigureX + 4, kFigureY + 4), 0xFF30D060u);

      SaveClearAndLoad(app, frame, true);
      StepTo(app, 0);
      StepTo(app, 1000);
      EXPECT_TRUE(Pixels(*Rendered(frame)) == Pixels(*before));
    });
  }
}

// A one-shot key animation saved while it runs: after the load its sprite
// stands at the end its path was heading for, and stays there; it never
// goes back along its path.
TEST_F(FrameLoadAtOnceTest, AKeyAnimationSavedWhileItRunsNeverRunsBackwards) {
  const struct {
    const char* path;
    uint32_t savedAtMs;  // while the sprite moves
  } cases[] = {
      {"p600,400", 1000},
      {"p0,0 p600,400", 3000},
  };
  const int32_t endX = kFigureX + 600, endY = kFigureY + 400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A second figure loops beside it, up and down, so that the loaded
    // screen needs no closing fade.
    WriteGame(std::string("[bg \"BG01A.ELG\" 0][sp 1 \"FIG02.ELG\" 0 0 0 0][sp_panime 1 \"p0,200 p0,0\" 500 1]"
                          "[sp 0 \"FIG01.ELG\" 0 0 0 0][sp_panime 0 \"") +
              c.path + "\" 2000]");
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      TgsLayerSets::SpriteSlot& slot = *frame.Layers()->FindSprite(0, TgsLayerSets::kFront, 0);
      StepTo(app, 0);
      StepTo(app, c.savedAtMs);
      ASSERT_NE(slot.sprite, nullptr);
      const int32_t savedX = slot.sprite->GetX(), savedY = slot.sprite->GetY();
      ASSERT_GT(savedX, kFigureX);
      ASSERT_LT(savedX, endX);

      // Loaded as a player loads, running what the save holds.
      SaveClearAndLoad(app, frame, false);
      ASSERT_NE(slot.sprite, nullptr);
      int32_t lastX = savedX, lastY = savedY;
      for (uint32_t ms = 0; ms <= 6000; ms += 100) {
        SCOPED_TRACE(ms);
        StepTo(app, ms);
        EXPECT_GE(slot.sprite->GetX(), lastX);
        EXPECT_GE(slot.sprite->GetY(), lastY);
        lastX = slot.sprite->GetX();
        lastY = slot.sprite->GetY();
      }
      EXPECT_EQ(lastX, endX);
      EXPECT_EQ(lastY, endY);
      // The screen shows it there too.
      const std::unique_ptr<Surface> shown = Rendered(frame);
      EXPECT_EQ(Pixel(*shown, endX + 4, endY + 4), 0xFF30D060u);
    });
  }
}

}  // namespace
}  // namespace orrivel
