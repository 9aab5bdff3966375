// What runs on the text-adventure frame's screen comes back from a save and
// a load through the game's save service as it ran, and what had ended
// stays ended where it ended: a background animation keeps showing its last
// frame, a kept parts table is not started again, a pan leaves the picture
// at its path's end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "StoryGame.h"
#include "base/TickSource.h"
#include "effect/BgAnimeAction.h"
#include "elg/ElgWriter.h"
#include "frame/TgsLayerSets.h"
#include "layout/LayoutWriter.h"
#include "natives/SaveService.h"
#include "natives/SystemNativePort.h"
#include "raster/Surface.h"
#include "scene/SpriteCanvas.h"

namespace orrivel {
namespace {

constexpr size_t kSettingAlwaysSkip = 3;
constexpr size_t kSettingEffects = 9;
constexpr int32_t kSaveGroup = 2;
// The colours of the background and of the animation's two frames.
constexpr uint32_t kBackground = 0xFF204060;
constexpr uint32_t kFirstFrame = 0xFF202020;
constexpr uint32_t kLastFrame = 0xFF404040;

// A 32-bit picture of one colour with its placement values.
std::vector<uint8_t> PlacedPicture(uint16_t width, uint16_t height, int16_t px, int16_t py, uint32_t bgra) {
  tools::ElgImage image;
  image.depth = 32;
  image.width = width;
  image.height = height;
  image.offsetX = px;
  image.offsetY = py;
  for (uint32_t i = 0; i < uint32_t(width) * height; ++i)
    for (int b = 0; b < 4; ++b) image.pixels.push_back(uint8_t(bgra >> (8 * b)));
  return tools::EncodeElg(image, tools::ElgHeaderVariant::kOffset);
}

class FrameLoadVariantsTest : public testing::StoryGameTest {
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

  // Opens the frame as a script does, with effects on, and reads module
  // "T" to its end. The test's own clock starts well after every action
  // started so far is due.
  TgsFrame* ReadStory(GameApplication& app) {
    app.settings.blocks.appConfig[kSettingEffects] = 1;
    TgsFrame* frame = OpenFrame(*app.scripts);
    if (!frame || frame->LoadScriptByName("T") != 0 || frame->BeginRun(false) != 0) return nullptr;
    EXPECT_EQ(frame->ReadText(), 0);
    start_ = CurrentTickMs() + kClockLead;
    return frame;
  }

  // The game's object timer list stepped to `ms` on the test's clock.
  void StepTo(GameApplication& app, uint32_t ms) { app.timerLists[1].Step(start_ + ms); }

  // Saves, lets the screen change, and loads the save back: the resumed run
  // rebuilds the screen from it. Later steps count from the load.
  // With atOnce the loaded screen shows without fading in (the extra skip
  // switch, which also skips the effects that wait for no skipping); else
  // it must bring something moving, which makes the fade needless.
  void SaveChangeAndLoad(GameApplication& app, TgsFrame& frame, bool atOnce = true) {
    ASSERT_EQ(SystemSaves().WriteSave(kSaveGroup, 0), 0);
    app.settings.blocks.appConfig[kSettingAlwaysSkip] = atOnce ? 1 : 0;
    frame.Layers()->ClearLayer(0, TgsLayerSets::kFront);
    ASSERT_EQ(SystemSaves().LoadSave(kSaveGroup, 0), 0);
    ASSERT_TRUE(frame.ReapplyPending());
    ASSERT_EQ(frame.BeginRun(true), 0);
    app.settings.blocks.appConfig[kSettingAlwaysSkip] = 0;
    start_ += kClockLead;
  }

  // The colour the front set shows in the middle of the screen.
  static uint32_t Shown(TgsFrame& frame) {
    Surface out;
    EXPECT_EQ(out.Create(1280, 720, 32, 0), 0);
    EXPECT_EQ(frame.Layers()->Canvas(TgsLayerSets::kFront)->RenderInto(&out, 0, 0, 0), 0);
    uint32_t pixel = 0;
    // The animation's frames are 8 x 8 at the top left.
    std::memcpy(&pixel, out.GetScanLine(4) + 4 * 4, 4);
    return pixel | 0xFF000000u;
  }
  static const BgAnimeAction* Animation(TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    return dynamic_cast<const BgAnimeAction*>(sets.ActionOf(sets.GetLayer(TgsLayerSets::kFront).animation));
  }

  // Far ahead of the real clock, by which actions are due from their start.
  static constexpr uint32_t kClockLead = 1000000;
  uint32_t start_ = 0;
};

// An animation that has played to its end shows its last frame; after a
// load it shows that frame again and ends there, never the first frame. One
// saved while it plays starts again from its beginning, as the frame keeps
// it.
TEST_F(FrameLoadVariantsTest, AnEndedBackgroundAnimationStaysAtItsLastFrameAfterALoad) {
  WriteGame("module T\n[bg \"BG01A.ELG\" 0][bg_anime \"OPENING.LAD\" 0 0 0][bg_anime_control 0 1 0 0]");
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_TRUE(app.scripts);
    TgsFrame* frame = ReadStory(app);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Animation(*frame), nullptr);
    ASSERT_EQ(Animation(*frame)->PlayState(), BgAnimeAction::kPlaying);
    ASSERT_EQ(Animation(*frame)->ShownStep(), 0);
    EXPECT_EQ(Shown(*frame), kFirstFrame);
    StepTo(app, 0);
    StepTo(app, 150);
    EXPECT_EQ(Shown(*frame), kLastFrame);
    StepTo(app, 1000);
    ASSERT_EQ(Animation(*frame)->PlayState(), BgAnimeAction::kStopped);
    ASSERT_EQ(Shown(*frame), kLastFrame);

    SaveChangeAndLoad(app, *frame);
    ASSERT_NE(Animation(*frame), nullptr);
    EXPECT_EQ(Shown(*frame), kLastFrame);
    std::vector<uint32_t> seen;
    for (uint32_t ms = 0; ms <= 1000; ms += 50) {
      StepTo(app, ms);
      seen.push_back(Shown(*frame));
    }
    EXPECT_EQ(seen, std::vector<uint32_t>(seen.size(), kLastFrame));
    EXPECT_EQ(Animation(*frame)->PlayState(), BgAnimeAction::kStopped);

    // Started again and saved while it plays, it plays from its beginning
    // to its end again.
    ASSERT_EQ(frame->Layers()->SetLayerAnimation("OPENING.LAD", 0, 0, TgsLayerSets::kFront), 0);
    ASSERT_EQ(frame->Layers()->ControlLayerAnimation(TgsLayerSets::kFront, 1, 0, 0), 0);
    ASSERT_EQ(Animation(*frame)->PlayState(), BgAnimeAction::kPlaying);
    SaveChangeAndLoad(app, *frame);
    EXPECT_EQ(Shown(*frame), kFirstFrame);
    EXPECT_EQ(Animation(*frame)->PlayState(), BgAnimeAction::kPlaying);
    StepTo(app, 0);
    StepTo(app, 150);
    EXPECT_EQ(Shown(*frame), kLastFrame);
    StepTo(app, 1000);
    EXPECT_EQ(Animation(*frame)->PlayState(), BgAnimeAction::kStopped);
    EXPECT_EQ(Shown(*frame), kLastFrame);
    frame->EndRun();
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
  RunWith(app, [&] {
    ASSERT_TRUE(app.scripts);
    TgsFrame* frame = ReadStory(app);
    ASSERT_NE(frame, nullptr);
    TgsLayerSets& sets = *frame->Layers();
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

    SaveChangeAndLoad(app, *frame);
    EXPECT_FALSE(sets.HolderRunning(slot.action));
    EXPECT_EQ(slot.record.actionKind, SpriteSlotRecord::kNoAction);

    // Saved while its part still moves, the table plays again.
    ASSERT_EQ(sets.LoadSpPartsTable(1, TgsLayerSets::kFront, 0, true, 0), 0);
    StepTo(app, 0);
    ASSERT_TRUE(sets.HolderRunning(slot.action));
    SaveChangeAndLoad(app, *frame, false);
    EXPECT_TRUE(sets.HolderRunning(slot.action));
    EXPECT_EQ(slot.record.actionKind, SpriteSlotRecord::kPartsAction);
    frame->EndRun();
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
    RunWith(app, [&] {
      ASSERT_TRUE(app.scripts);
      TgsFrame* frame = ReadStory(app);
      ASSERT_NE(frame, nullptr);
      SpriteCanvas* canvas = frame->Layers()->Canvas(TgsLayerSets::kFront);
      ASSERT_NE(canvas, nullptr);
      auto offset = [&] {
        int32_t x = 0, y = 0;
        canvas->GetBackground(nullptr, &x, &y, nullptr, nullptr, nullptr);
        return std::pair{x, y};
      };
      StepTo(app, 0);
      StepTo(app, 1000);
      ASSERT_EQ(offset(), (std::pair{-100, -50}));

      SaveChangeAndLoad(app, *frame);
      EXPECT_EQ(offset(), (std::pair{-100, -50}));
      StepTo(app, 0);
      StepTo(app, 1000);
      EXPECT_EQ(offset(), (std::pair{-100, -50}));
      frame->EndRun();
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
    RunWith(app, [&] {
      ASSERT_TRUE(app.scripts);
      TgsFrame* frame = ReadStory(app);
      ASSERT_NE(frame, nullptr);
      TgsLayerSets& sets = *frame->Layers();
      const EffectSlotRecord started = sets.GetEffectSlot(c.slot).record;
      ASSERT_NE(started.kind, EffectSlotRecord::kNone);
      ASSERT_TRUE(sets.HolderRunning(sets.GetEffectSlot(c.slot).holder));
      StepTo(app, 0);
      StepTo(app, c.playedMs);
      ASSERT_EQ(sets.HolderRunning(sets.GetEffectSlot(c.slot).holder), c.runsAfter);

      SaveChangeAndLoad(app, *frame);
      EXPECT_EQ(sets.HolderRunning(sets.GetEffectSlot(c.slot).holder), c.runsAfter);
      EXPECT_EQ(sets.GetEffectSlot(c.slot).record, c.runsAfter ? started : EffectSlotRecord{});
      StepTo(app, 0);
      StepTo(app, 10000);
      // Endless ones go on; the cross-fade has played its time again.
      EXPECT_EQ(sets.HolderRunning(sets.GetEffectSlot(c.slot).holder), c.endless);
      frame->EndRun();
    });
  }
}

}  // namespace
}  // namespace orrivel
