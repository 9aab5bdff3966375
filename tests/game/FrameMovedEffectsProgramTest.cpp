// What the frame's layers show comes back from a save and a load as it
// was: a wave started on a background layer and then moved into one of the
// effect slots (so that a save keeps it) is the same wave, with the same
// kind, words and picture; a background animation that a script paused, or
// waited for to its end, shows the frame it stood at, and a paused one goes
// on from there when the script resumes it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../frame/FramePictures.h"
#include "SavedStoryGame.h"
#include "effect/BgAnimeAction.h"
#include "frame/TgsLayerSets.h"
#include "layout/LayoutWriter.h"
#include "raster/Surface.h"

namespace orrivel {
namespace {

class FrameMovedEffectsTest : public testing::SavedStoryGameTest {
 protected:
  // The story over a background with stripes a wave visibly bends.
  void WriteGame(const std::string& story) {
    WriteStory(story);
    Write("BG01A.ELG", StripedPicture());
  }

  // Upright stripes four pixels wide.
  static std::vector<uint8_t> StripedPicture() {
    return test::ElgPicture(1280, 720, 0, 0, [](int x, int) { return (x / 4) % 2 ? 0xFFE0E0E0u : 0xFF202020u; });
  }

  static bool SameScreen(Surface& a, Surface& b) {
    for (int32_t y = 0; y < 720; ++y)
      if (std::memcmp(a.GetScanLine(y), b.GetScanLine(y), 1280 * 4) != 0) return false;
    return true;
  }
};

// Each wave runs on the layer's own holder, is moved into effect slot 2,
// shows a bent picture after a second; after a save and a load the slot
// holds the same record and, a second after the load, the same picture.
TEST_F(FrameMovedEffectsTest, AWaveMovedIntoAnEffectSlotComesBackFromALoadAsItRan) {
  const struct {
    const char* name;
    const char* start;  // on the layer itself (target 1)
    EffectSlotRecord::Kind kind;
  } cases[] = {
      // Layer, mode, three words, target, two words, fill.
      {"raster wave", "[bg_distortion 0 0 8 64 100 1 0 300 1]", EffectSlotRecord::kBgRast},
      {"haze of 10", "[bg_distortion 0 1 64 100 0 1 0 300 1]", EffectSlotRecord::kBgHaze10},
      {"haze of 20", "[bg_distortion 0 2 64 100 0 1 0 300 1]", EffectSlotRecord::kBgHaze20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(std::string("module T\n[bg \"BG01A.ELG\" 0]") + c.start + "[bg_distortion 0 3 0 0 0 -2 0 0 0]");
    GameApplication app;
    PlayStory(app, [&](TgsFrame& frame) {
      TgsLayerSets& sets = *frame.Layers();
      ASSERT_TRUE(sets.HolderRunning(sets.GetEffectSlot(2).holder));
      const EffectSlotRecord moved = sets.GetEffectSlot(2).record;
      EXPECT_EQ(moved.kind, c.kind);
      StepTo(app, 0);
      StepTo(app, 1010);
      const auto before = Rendered(frame);

      // Ended, the layer shows its plain stripes, which the wave had bent.
      std::unique_ptr<Surface> plain;
      SaveChangeAndLoad(frame, [&](TgsLayerSets& s) {
        s.EndEffectSlot(2, true);
        plain = Rendered(frame);
      });
      ASSERT_FALSE(SameScreen(*before, *plain));
      ASSERT_TRUE(sets.HolderRunning(sets.GetEffectSlot(2).holder));
      EXPECT_EQ(sets.GetEffectSlot(2).record, moved);
      StepTo(app, 0);
      StepTo(app, 1010);
      EXPECT_TRUE(SameScreen(*before, *Rendered(frame)));
    });
  }
}

// The colours of the background animation's three 100 ms frames.
constexpr uint32_t kFrames[] = {0xFF202020, 0xFF404040, 0xFF606060};

class FrameHeldAnimationTest : public testing::SavedStoryGameTest {
 protected:
  // The story over a background, and "OPENING.LAD": one sequence of the
  // three frames, full-screen pictures.
  void WriteGame(const std::string& story) {
    WriteStory(story);
    Write("BG01A.ELG", test::PlacedPicture(1280, 720, 0, 0, 0xFF204060));
    std::filesystem::create_directories(folder_ / "ANIME");
    tools::LadDocument lad;
    lad.header[0] = lad.header[2] = 8;
    lad.SetSequenceCount(1);
    for (int16_t i = 0; i < 3; ++i) {
      const std::string name = "P" + std::to_string(i) + ".ELG";
      Write("ANIME/" + name, test::PlacedPicture(1280, 720, 0, 0, kFrames[i]));
      lad.frames.push_back({i, 100, 0, 0, 0});
      lad.names.push_back({name, 0, 0});
    }
    lad.frames.push_back({-1, 0, 0, 0, 0});
    Write("OPENING.LAD", tools::WriteLad(lad));
  }
  static uint32_t Shown(TgsFrame& frame) { return Pixel(*Rendered(frame), 4, 4); }
  static const BgAnimeAction* Animation(TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    return dynamic_cast<const BgAnimeAction*>(sets.ActionOf(sets.GetLayer(TgsLayerSets::kFront).animation));
  }
  // Saves, clears the layer and loads the save back, the screen shown at
  // once.
  void SaveClearAndLoad(GameApplication& app, TgsFrame& frame) {
    SavedStoryGameTest::SaveChangeAndLoad(app, frame, true,
                                          [](TgsLayerSets& sets) { sets.ClearLayer(0, TgsLayerSets::kFront); });
  }
};

// Paused on its second frame, the animation shows that frame after a load,
// stays there, and plays on from it to its end when resumed.
TEST_F(FrameHeldAnimationTest, APausedAnimationShowsItsFrameAfterALoadAndResumesFromIt) {
  WriteGame("module T\n[bg \"BG01A.ELG\" 0][bg_anime \"OPENING.LAD\" 0 0 0][bg_anime_control 0 1 0 0]");
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    StepTo(app, 0);
    StepTo(app, 150);
    ASSERT_EQ(Shown(frame), kFrames[1]);
    ASSERT_EQ(sets.ControlLayerAnimation(TgsLayerSets::kFront, 2, 0, 0), 0);  // pause
    StepTo(app, 1000);
    ASSERT_EQ(Shown(frame), kFrames[1]);

    SaveClearAndLoad(app, frame);
    ASSERT_NE(Animation(frame), nullptr);
    EXPECT_EQ(Shown(frame), kFrames[1]);
    EXPECT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kPaused);
    EXPECT_EQ(sets.GetLayer(TgsLayerSets::kFront).record.animationState, 0u) << "as the pause left it";
    StepTo(app, 0);
    StepTo(app, 1000);
    EXPECT_EQ(Shown(frame), kFrames[1]);

    ASSERT_EQ(sets.ControlLayerAnimation(TgsLayerSets::kFront, 3, 0, 0), 0);  // resume
    StepTo(app, 1010);
    StepTo(app, 1150);
    EXPECT_EQ(Shown(frame), kFrames[2]);
    for (uint32_t ms = 1200; ms <= 2000; ms += 50) StepTo(app, ms);
    EXPECT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kStopped);
    EXPECT_EQ(Shown(frame), kFrames[2]);
  });
}

// Waited for to its end, the animation shows its last frame after a load
// and ends there.
TEST_F(FrameHeldAnimationTest, AnAnimationWaitedForToItsEndShowsItsLastFrameAfterALoad) {
  WriteGame("module T\n[bg \"BG01A.ELG\" 0][bg_anime \"OPENING.LAD\" 0 0 0][bg_anime_control 0 1 0 0]");
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    for (uint32_t ms = 0; ms <= 1000; ms += 50) StepTo(app, ms);
    ASSERT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kStopped);
    // The wait finds it ended and returns at once.
    ASSERT_EQ(sets.WaitLayerAnimation(TgsLayerSets::kFront, true), 0);
    ASSERT_EQ(Shown(frame), kFrames[2]);

    SaveClearAndLoad(app, frame);
    ASSERT_NE(Animation(frame), nullptr);
    EXPECT_EQ(Shown(frame), kFrames[2]);
    for (uint32_t ms = 0; ms <= 1000; ms += 50) StepTo(app, ms);
    EXPECT_EQ(Shown(frame), kFrames[2]);
    EXPECT_EQ(Animation(frame)->PlayState(), BgAnimeAction::kStopped);
  });
}

}  // namespace
}  // namespace orrivel
