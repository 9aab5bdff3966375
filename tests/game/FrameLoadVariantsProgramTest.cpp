// What runs on the text-adventure frame's screen comes back from a save and
// a load through the game's save service as it ran, and what had ended
// stays ended where it ended: a background animation keeps showing its last
// frame, a kept parts table is not started again, a pan leaves the picture
// at its path's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../frame/FramePictures.h"
#include "SavedStoryGame.h"
#include "effect/BgAnimeAction.h"
#include "frame/TgsLayerSets.h"
#include "layout/LayoutWriter.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {
namespace {

using test::PlacedPicture;

// The colours of the background and of the animation's two frames.
constexpr uint32_t kBackground = 0xFF204060;
constexpr uint32_t kFirstFrame = 0xFF202020;
constexpr uint32_t kLastFrame = 0xFF404040;

class FrameLoadVariantsTest : public testing::SavedStoryGameTest {
 protected:
  // The story, a background, and "OPENING.LAD": one sequence of two
  // 100 ms frames of full-screen pictures.
  void WriteGame(const std::string& story) {
    WriteStory(story);
    Write("BG01A.ELG", PlacedPicture(1280, 720, 0, 0, kBackground));
    std::filesystem::create_directories(folder_ / "ANIME");
    Write("ANIME/P0.ELG", PlacedPicture(1280, 720, 0, 0, kFirstFrame));
    Write("ANIME/P1.ELG", PlacedPicture(1280, 720, 0, 0, kLastFrame));
    tools::LadDocument lad;
    lad.header[0] = lad.header[2] = 8;
    lad.SetSequenceCount(1);
    lad.frames = {{0, 100, 0, 0, 0}, {1, 100, 0, 0, 0}, {-1, 0, 0, 0, 0}};
    lad.names = {{"P0.ELG", 0, 0}, {"P1.ELG", 0, 0}};
    Write("OPENING.LAD", tools::WriteLad(lad));
  }

  // Saves, lets the screen change, and loads the save back: the resumed run
  // rebuilds the screen from it. Later steps count from the load.
  // With atOnce the loaded screen shows without fading in (the extra skip
  // switch, which also skips the effects that wait for no skipping); else
  // it must bring something moving, which makes the fade needless.
  void SaveChangeAndLoad(GameApplication& app, TgsFrame& frame, bool atOnce = true) {
    SavedStoryGameTest::SaveChangeAndLoad(app, frame, atOnce,
                                          [](TgsLayerSets& sets) { sets.ClearLayer(0, TgsLayerSets::kFront); });
  }

  // The colour the front set shows at the top left, where the animation's
  // frames are 8 x 8.
  static uint32_t Shown(TgsFrame& frame) { return Pixel(*Rendered(frame), 4, 4); }
  static const BgAnimeAction* Animation(TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    return dynamic_cast<const BgAnimeAction*>(sets.ActionOf(sets.GetLayer(TgsLayerSets::kFront).animation));
  }
};

// An animation that has played to its end shows its last frame; after a
// load it shows that frame again and ends there, never the first frame. One
// saved while it plays starts again from its beginning, as the frame keeps
// it.
TEST_F(FrameLoadVariantsTest, AnEndedBackgroundAnimationStaysAtItsLastFrameAfterALoad) {
  WriteGame("module T\n[bg \"BG01A.ELG\" 0][bg_anime \"OPENING.LAD\" 0 0 0][bg_anime_control 0 1 0 0]");
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    ASSERT_NE(Animation(frame), nullptr);
    ASSERT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kPlaying);
    ASSERT_EQ(Animation(frame)->ShownStep(), 0);
    EXPECT_EQ(Shown(frame), kFirstFrame);
    StepTo(app, 0);
    StepTo(app, 150);
    EXPECT_EQ(Shown(frame), kLastFrame);
    StepTo(app, 1000);
    ASSERT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kStopped);
    ASSERT_EQ(Shown(frame), kLastFrame);

    SaveChangeAndLoad(app, frame);
    ASSERT_NE(Animation(frame), nullptr);
    EXPECT_EQ(Shown(frame), kLastFrame);
    std::vector<uint32_t> seen;
    for (uint32_t ms = 0; ms <= 1000; ms += 50) {
      StepTo(app, ms);
      seen.push_back(Shown(frame));
    }
    EXPECT_EQ(seen, std::vector<uint32_t>(seen.size(), kLastFrame));
    EXPECT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kStopped);

    // Started again and saved while it plays, it plays from its beginning
    // to its end again.
    ASSERT_EQ(frame.Layers()->SetLayerAnimation("OPENING.LAD", 0, 0, TgsLayerSets::kFront), 0);
    ASSERT_EQ(frame.Layers()->ControlLayerAnimation(TgsLayerSets::kFront, 1, 0, 0), 0);
    ASSERT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kPlaying);
    SaveChangeAndLoad(app, frame);
    EXPECT_EQ(Shown(frame), kFirstFrame);
    EXPECT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kPlaying);
    StepTo(app, 0);
    StepTo(app, 150);
    EXPECT_EQ(Shown(frame), kLastFrame);
    StepTo(app, 1000);
    EXPECT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kStopped);
    EXPECT_EQ(Shown(frame), kLastFrame);
  });
}

// A kept parts table whose parts have all played to their end stays ended
// after a load; one still playing at the save starts again.
TEST_F(FrameLoadVariantsTest, AnEndedPartsTableIsNotStartedAgainByALoad) {
  WriteGame("module T\n[bg \"BG01A.ELG\" 0][sp 0 \"ABC01.ELG\" 0 0 0 0]");
  Write("ABC01.ELG", PlacedPicture(200, 400, 540, 320, 0xFFD07040));
  std::filesystem::create_directories(folder_ / "SYS");
  Write("SYS/EYE.ELG", PlacedPicture(16, 8, 0, 0, 0xFF2050E0));
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    // The character is listed, so it has a parts table of its own.
    sets.characters = {"ABC"};
    ASSERT_EQ(sets.ParseSpriteName(1, "ABC01.ELG", TgsLayerSets::kFront, 0), 0);
    TgsLayerSets::SpriteSlot& slot = *sets.FindSprite(1, TgsLayerSets::kFront, 0);
    ASSERT_NE(slot.sprite, nullptr);
    // The character's table: one part moved along two keys, played once.
    const int32_t character = slot.record.characterIndex;
    ASSERT_GE(character, 0);
    ASSERT_LT(character, 40);
    const std::string table = "*EYE.ELG\r\n0,0\r\n10,0\r\n";
    Write("SYS/CA0" + std::to_string(40 + character) + ".TXT", std::vector<uint8_t>(table.begin(), table.end()));
    ASSERT_EQ(sets.LoadSpPartsTable(1, TgsLayerSets::kFront, 0, true, 0), 0);
    ASSERT_TRUE(sets.HolderRunning(slot.action));
    StepTo(app, 0);
    StepTo(app, 100000);
    ASSERT_FALSE(sets.HolderRunning(slot.action));

    SaveChangeAndLoad(app, frame);
    EXPECT_FALSE(sets.HolderRunning(slot.action));
    EXPECT_EQ(slot.record.actionKind, SpriteSlotRecord::kNoAction);

    // Saved while its part still moves, the table plays again.
    ASSERT_EQ(sets.LoadSpPartsTable(1, TgsLayerSets::kFront, 0, true, 0), 0);
    StepTo(app, 0);
    ASSERT_TRUE(sets.HolderRunning(slot.action));
    SaveChangeAndLoad(app, frame, false);
    EXPECT_TRUE(sets.HolderRunning(slot.action));
    EXPECT_EQ(slot.record.actionKind, SpriteSlotRecord::kPartsAction);
  });
}

// A pan of the background that has run its path leaves the picture at the
// path's end; after a load it stands there still, whether the pan ran in an
// effect slot or on the layer's own holder.
TEST_F(FrameLoadVariantsTest, AnEndedPanLeavesTheBackgroundWhereItEnded) {
  const struct {
    const char* name;
    const char* command;
  } cases[] = {
      {"effect slot", "[bg_panime 0 \"p0,0 p-100,-50\" 200 65535 0 1]"},
      {"layer", "[bg_panime 0 \"p0,0 p-100,-50\" 200 65535 0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(std::string("module T\n[bg \"BG01A.ELG\" 0]") + c.command);
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      SpriteCanvas* canvas = frame.Layers()->Canvas(TgsLayerSets::kFront);
      ASSERT_NE(canvas, nullptr);
      auto offset = [&] {
        int32_t x = 0, y = 0;
        canvas->GetBackground(nullptr, &x, &y, nullptr, nullptr, nullptr);
        return std::pair{x, y};
      };
      StepTo(app, 0);
      StepTo(app, 1000);
      ASSERT_EQ(offset(), (std::pair{-100, -50}));

      SaveChangeAndLoad(app, frame);
      EXPECT_EQ(offset(), (std::pair{-100, -50}));
      StepTo(app, 0);
      StepTo(app, 1000);
      EXPECT_EQ(offset(), (std::pair{-100, -50}));
    });
  }
}

// The other effect slots: an endless noise, scroll loop, snow and
// background cross-fade go on after a load.
TEST_F(FrameLoadVariantsTest, EffectSlotsComeBackFromALoadAsTheyRan) {
  const struct {
    const char* name;
    const char* command;
    uint32_t slot;
    uint32_t playedMs;  // before the save
    bool runsAfter;     // after the load
    bool endless;
  } cases[] = {
      {"noise", "[noise 1 1 2 3]", 1, 500, true, true},
      {"scroll loop", "[bg_loop 0 2 400 0]", 0, 500, true, true},
      {"snow", "[weather 0 2 10 0]", 0, 500, true, true},
      {"cross-fade", "[bg_cross 300 -1 2 1]", 1, 500, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(std::string("module T\n[bg \"BG01A.ELG\" 0][bg \"BG02A.ELG\" 1]") + c.command);
    Write("BG02A.ELG", PlacedPicture(1280, 720, 0, 0, 0xFF602040));
    Write("SYS/NOISE.ELG", PlacedPicture(64, 64, 0, 0, 0xFF808080));
    for (int i = 0; i < 6; ++i) Write("SYS/SNOW_" + std::to_string(i) + ".ELG", PlacedPicture(8, 8, 0, 0, 0xFFFFFFFF));
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      TgsLayerSets& sets = *frame.Layers();
      const EffectSlotRecord started = sets.GetEffectSlot(c.slot).record;
      ASSERT_NE(started.kind, EffectSlotRecord::kNone);
      ASSERT_TRUE(sets.HolderRunning(sets.GetEffectSlot(c.slot).holder));
      StepTo(app, 0);
      StepTo(app, c.playedMs);
      ASSERT_EQ(sets.HolderRunning(sets.GetEffectSlot(c.slot).holder), c.runsAfter);

      SaveChangeAndLoad(app, frame);
      EXPECT_EQ(sets.HolderRunning(sets.GetEffectSlot(c.slot).holder), c.runsAfter);
      EXPECT_EQ(sets.GetEffectSlot(c.slot).record, c.runsAfter ? started : EffectSlotRecord{});
      StepTo(app, 0);
      StepTo(app, 10000);
      // Endless ones go on; the cross-fade has played its time again.
      EXPECT_EQ(sets.HolderRunning(sets.GetEffectSlot(c.slot).holder), c.endless);
    });
  }
}

// A parts figure drawn straight on the front display has no display pair
// for the show command to switch: the story's effect_control leaves it on
// screen, the action answers that it has no target, and a save and a load
// bring back the same picture.
TEST_F(FrameLoadVariantsTest, TheShowCommandLeavesAFigureWithoutATargetAsItIs) {
  constexpr uint32_t kEye = 0xFF2050E0;
  WriteGame("module T\n[bg \"BG01A.ELG\" 0][sp_parts \"SYS/PARTS.TXT\" 1000 0 2 0 0 1][effect_control 2 0 0]");
  Write("SYS/EYE.ELG", PlacedPicture(16, 8, 0, 0, kEye));
  const std::string table = "*EYE.ELG\r\n100,100\r\n100,100\r\n";
  Write("SYS/PARTS.TXT", std::vector<uint8_t>(table.begin(), table.end()));
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    LayerAction* figure = sets.ActionOf(sets.GetEffectSlot(2).holder);
    ASSERT_NE(figure, nullptr);
    StepTo(app, 0);
    StepTo(app, 500);
    EXPECT_EQ(Pixel(*Rendered(frame), 104, 104), kEye);
    EXPECT_EQ(figure->Control({1, 0, 0}), 2);
    StepTo(app, 600);
    EXPECT_EQ(Pixel(*Rendered(frame), 104, 104), kEye);

    SaveChangeAndLoad(app, frame);
    ASSERT_TRUE(sets.HolderRunning(sets.GetEffectSlot(2).holder));
    StepTo(app, 0);
    StepTo(app, 500);
    EXPECT_EQ(Pixel(*Rendered(frame), 104, 104), kEye);
    EXPECT_EQ(Pixel(*Rendered(frame), 90, 90), kBackground);
  });
}

}  // namespace
}  // namespace orrivel
