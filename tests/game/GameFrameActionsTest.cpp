// The text-adventure frame's sprite and effect actions in the running game,
// from a compiled module: a key animation keeps its sprite within its own
// group, a wait on a one-shot animation waits for it, and a save and a load
// through the game's save service bring back what ran as it ran (a looping
// animation loops on, a timed quake ends in its time, a wave keeps its
// fades) and leave what had ended ended. A voiced page the module only logs
// keeps its own scene in the history.
#include <gtest/gtest.h>

#include <string>

#include "../frame/FramePictures.h"
#include "SavedStoryGame.h"
#include "effect/LayerAction.h"
#include "frame/TextHistoryBuffer.h"
#include "frame/TgsLayerSets.h"
#include "natives/SaveService.h"
#include "natives/SystemNativePort.h"
#include "raster/SpriteList.h"
#include "scene/ImageSprite.h"

namespace orrivel {
namespace {

using test::PlacedPicture;

constexpr size_t kSettingHistoryLength = 29;
constexpr int32_t kMainGroup = 0;
constexpr int32_t kUpperGroup = 2;

class GameFrameActionsTest : public testing::SavedStoryGameTest {
 protected:
  // The story, a background and two characters (one in front of the
  // other where they overlap).
  void WriteGame(const std::string& story) {
    WriteStory(story);
    Write("BG01A.ELG", PlacedPicture(1280, 720, 0, 0, 0xFF204060));
    Write("BG02A.ELG", PlacedPicture(1280, 720, 0, 0, 0xFF602040));
    Write("ABC01.ELG", PlacedPicture(200, 400, 540, 320, 0xFFD07040));
    Write("XYZ01.ELG", PlacedPicture(200, 400, 540, 320, 0xFF30C050));
  }

  // Saves, lets the player's screen change, and loads the save back: the
  // resumed run rebuilds the screen from it (a screen where nothing moves
  // fades in over frames, which a test of a still screen switches off).
  // Later steps count from the load.
  void SaveChangeAndLoad(TgsFrame& frame) {
    SavedStoryGameTest::SaveChangeAndLoad(frame, [](TgsLayerSets& sets) {
      sets.ClearSpriteGroup(TgsLayerSets::kFront, -1);
      for (uint32_t slot = 0; slot < TgsLayerSets::kEffectSlots; ++slot) sets.EndEffectSlot(slot, true);
    });
  }

  static TgsLayerSets::SpriteSlot& Slot(TgsFrame& frame, int32_t number, int32_t group) {
    return *frame.Layers()->FindSprite(number, TgsLayerSets::kFront, group);
  }
  // The key the slot's sprite has in the canvas list (lower is drawn over).
  static uint32_t ListKey(TgsFrame& frame, int32_t number, int32_t group) {
    ImageSprite* sprite = Slot(frame, number, group).sprite.get();
    if (!sprite || !sprite->OwningList()) return 0;
    return sprite->OwningList()->Find(sprite)->order;
  }
  static bool SlotActionRuns(TgsFrame& frame, int32_t number, int32_t group) {
    return frame.Layers()->HolderRunning(Slot(frame, number, group).action);
  }
  static bool EffectRuns(TgsFrame& frame, uint32_t slot) {
    return frame.Layers()->HolderRunning(frame.Layers()->GetEffectSlot(slot).holder);
  }
};

// Two main-group characters and one of the upper group; an "F" key brings
// the first to the front of the main group, never over the upper group
// (nor over the message window), and a save and a load keep that order.
TEST_F(GameFrameActionsTest, AKeyAnimationOrdersItsSpriteWithinItsGroup) {
  WriteGame("module T\n"
            "[sp 0 \"ABC01.ELG\" 0 0 0 0][sp 1 \"ABC01.ELG\" 0 0 0 0][sp 0 \"XYZ01.ELG\" 0 0 0 2]"
            "[sp_panime 0 \"F p10,0\" 100 0 0 0]");
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    ASSERT_TRUE(SlotActionRuns(frame, 0, kMainGroup));
    StepTo(app, 0);
    StepTo(app, 1000);
    ASSERT_FALSE(SlotActionRuns(frame, 0, kMainGroup));

    const uint32_t animated = ListKey(frame, 0, kMainGroup);
    const uint32_t beside = ListKey(frame, 1, kMainGroup);
    const uint32_t upper = ListKey(frame, 0, kUpperGroup);
    EXPECT_LT(animated, beside);  // in front of its own group
    EXPECT_GT(animated, upper);   // behind the later group
    // The records say so too, and the list agrees with them.
    EXPECT_GT(Slot(frame, 0, kMainGroup).record.order, Slot(frame, 1, kMainGroup).record.order);
    EXPECT_EQ(animated, TgsLayerSets::ListKey(Slot(frame, 0, kMainGroup).record.order));
    EXPECT_EQ(beside, TgsLayerSets::ListKey(Slot(frame, 1, kMainGroup).record.order));

    app.settings.blocks.appConfig[kSettingAlwaysSkip] = 1;
    SaveChangeAndLoad(frame);
    EXPECT_EQ(ListKey(frame, 0, kMainGroup), animated);
    EXPECT_EQ(ListKey(frame, 1, kMainGroup), beside);
    EXPECT_EQ(ListKey(frame, 0, kUpperGroup), upper);
  });
}

// wait_sp on a one-shot animation waits until it has played (frames pass,
// the sprite arrives at its end by itself); on a looping one it cannot, and
// ends it at once with result 2.
TEST_F(GameFrameActionsTest, WaitingOnAKeyAnimationWaitsForAOneShotOnly) {
  const struct {
    const char* name;
    const char* loop;
    bool waits;
  } cases[] = {{"one-shot", "0", true}, {"looping", "1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(std::string("module T\n[sp 0 \"ABC01.ELG\" 0 0 0 0][sp_panime 0 \"p0,0 p100,0\" 150 ") + c.loop +
              " 0 0][wait_sp 0 0 0 0]");
    GameApplication app;
    bool ran = false;
    int pumps = 0;
    app.frameLimit = 600;
    // Frames pumped inside the frame's wait go on; the game ends after.
    app.framePump = [&] {
      if (ran) return ++pumps, 1;
      ran = true;
      TgsFrame* frame = nullptr;
      [&] {
        ASSERT_TRUE(app.scripts);
        frame = ReadStory(app);
        ASSERT_NE(frame, nullptr);
      }();
      if (!frame) return 0;
      const TgsLayerSets::SpriteSlot& slot = Slot(*frame, 0, kMainGroup);
      EXPECT_EQ(slot.record.actionKind, c.waits ? SpriteSlotRecord::kNoAction : SpriteSlotRecord::kPanimeAction);
      EXPECT_FALSE(frame->Layers()->HolderRunning(slot.action));
      if (c.waits) {
        EXPECT_GT(pumps, 0);
        EXPECT_EQ(slot.record.baseX + slot.sprite->GetX(), slot.record.x);
      } else {
        EXPECT_EQ(pumps, 0);
      }
      frame->EndRun();
      return 0;
    };
    const std::string commandLine = "/L" + folder_.string();
    EXPECT_EQ(app.Run(nullptr, nullptr, commandLine.c_str(), platform::SW_SHOWNORMAL), 0);
    EXPECT_TRUE(ran);
    NewBackend();
  }
}

// A looping animation loops on after a load; a one-shot that still ran
// stands at the end it was heading for (it never runs its path again from
// there); one that had ended stays at its end.
TEST_F(GameFrameActionsTest, KeyAnimationsComeBackFromALoadAsTheyRan) {
  WriteGame("module T\n"
            "[sp 0 \"ABC01.ELG\" 0 0 0 0][sp 1 \"ABC01.ELG\" 0 0 0 0][sp 2 \"ABC01.ELG\" 0 0 0 0]"
            "[sp_panime 0 \"p0,0 p100,0 p0,0\" 100 1 0 0]"  // looping
            "[sp_panime 1 \"p0,0 p100,0\" 100 0 0 0]");     // one-shot, ended before the save
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    StepTo(app, 0);
    StepTo(app, 500);
    ASSERT_TRUE(SlotActionRuns(frame, 0, kMainGroup));
    ASSERT_FALSE(SlotActionRuns(frame, 1, kMainGroup));
    const int32_t endedAt = Slot(frame, 1, kMainGroup).sprite->GetX();
    // A one-shot that is still running when the save is made.
    ASSERT_EQ(frame.Layers()->StartSpPanime(2, TgsLayerSets::kFront, kMainGroup, "p0,0 p100,0", 100, false), 0);
    StepTo(app, 510);
    ASSERT_TRUE(SlotActionRuns(frame, 2, kMainGroup));

    SaveChangeAndLoad(frame);
    TgsLayerSets::SpriteSlot& looping = Slot(frame, 0, kMainGroup);
    TgsLayerSets::SpriteSlot& ended = Slot(frame, 1, kMainGroup);
    TgsLayerSets::SpriteSlot& running = Slot(frame, 2, kMainGroup);
    EXPECT_EQ(looping.record.actionKind, SpriteSlotRecord::kPanimeAction);
    EXPECT_FALSE(SlotActionRuns(frame, 1, kMainGroup));
    ASSERT_NE(ended.sprite, nullptr);
    EXPECT_EQ(ended.sprite->GetX(), endedAt);
    EXPECT_FALSE(SlotActionRuns(frame, 2, kMainGroup));
    EXPECT_EQ(running.record.actionKind, SpriteSlotRecord::kNoAction);
    ASSERT_NE(running.sprite, nullptr);
    EXPECT_EQ(running.record.baseX + running.sprite->GetX(), running.record.x);
    EXPECT_EQ(running.sprite->GetX(), endedAt);

    // Long after a pass would have ended, the loop still moves its sprite;
    // the one-shot still stands at its end.
    StepTo(app, 0);
    StepTo(app, 5000);
    EXPECT_TRUE(SlotActionRuns(frame, 0, kMainGroup));
    const int32_t x = looping.sprite->GetX();
    StepTo(app, 5050);
    EXPECT_NE(looping.sprite->GetX(), x);
    EXPECT_FALSE(SlotActionRuns(frame, 2, kMainGroup));
    EXPECT_EQ(running.record.baseX + running.sprite->GetX(), running.record.x);
  });
}

// Quakes in effect slots: a timed one that ended before the save stays
// ended, a timed one still running ends in its time after the load, an
// endless one goes on.
TEST_F(GameFrameActionsTest, QuakesInEffectSlotsComeBackFromALoadAsTheyRan) {
  // Swing, amplitudes, slot (0 or below), duration, copy mode, both pages.
  WriteGame("module T\n[bg \"BG01A.ELG\" 0]"
            "[quake 3 8 8 0 200 0 1 1][quake 3 8 8 -2 0 0 1 1]");
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    ASSERT_TRUE(EffectRuns(frame, 0));
    ASSERT_TRUE(EffectRuns(frame, 2));
    StepTo(app, 0);
    StepTo(app, 300);
    ASSERT_FALSE(EffectRuns(frame, 0));
    // A second timed quake, still running at the save.
    ASSERT_EQ(frame.Layers()->StartQuake(3, 8, 8, -1, 200, 0, 1, 1, TgsLayerSets::kFront, 0), 0);
    StepTo(app, 350);
    ASSERT_TRUE(EffectRuns(frame, 1));

    SaveChangeAndLoad(frame);
    EXPECT_FALSE(EffectRuns(frame, 0));
    EXPECT_EQ(frame.Layers()->GetEffectSlot(0).record.kind, EffectSlotRecord::kNone);
    ASSERT_TRUE(EffectRuns(frame, 1));
    ASSERT_TRUE(EffectRuns(frame, 2));
    StepTo(app, 0);
    StepTo(app, 100);
    EXPECT_TRUE(EffectRuns(frame, 1));
    StepTo(app, 250);
    EXPECT_FALSE(EffectRuns(frame, 1));
    EXPECT_TRUE(EffectRuns(frame, 2));
    StepTo(app, 10000);
    EXPECT_TRUE(EffectRuns(frame, 2));

    // A save made now leaves out the quake that ended after the load.
    ASSERT_EQ(SystemSaves().WriteSave(kSaveGroup, 1), 0);
    ASSERT_EQ(SystemSaves().LoadSave(kSaveGroup, 1), 0);
    ASSERT_EQ(frame.BeginRun(true), 0);
    EXPECT_FALSE(EffectRuns(frame, 1));
    EXPECT_TRUE(EffectRuns(frame, 2));
  });
}

// The raster wave fades in and out over its fifth word, the haze fades out
// over its own; both keep them through a save and a load.
TEST_F(GameFrameActionsTest, WavesKeepTheirFadesThroughALoad) {
  constexpr int32_t kFadingIn = 0, kRunning = 1;
  // Layer, mode, three words, slot (0 or below), two words, fill.
  WriteGame("module T\n[bg \"BG01A.ELG\" 0][bg \"BG01A.ELG\" 1]"
            "[bg_distortion 0 0 8 64 100 -1 0 300 1]"    // rast: amplitude, wavelength, period, endless, fade 300
            "[bg_distortion 1 1 64 100 0 -2 0 300 1]");  // haze: length, period, endless, no fade-in, fade-out 300
  GameApplication app;
  PlayStory(app, [&](TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    auto state = [&](uint32_t slot) {
      LayerAction* action = sets.ActionOf(sets.GetEffectSlot(slot).holder);
      return action ? action->Query({}) : -1;
    };
    ASSERT_TRUE(EffectRuns(frame, 1));
    StepTo(app, 0);
    StepTo(app, 150);
    EXPECT_EQ(state(1), kFadingIn);

    SaveChangeAndLoad(frame);
    ASSERT_TRUE(EffectRuns(frame, 1));
    ASSERT_TRUE(EffectRuns(frame, 2));
    StepTo(app, 0);
    StepTo(app, 150);
    EXPECT_EQ(state(1), kFadingIn);
    StepTo(app, 400);
    EXPECT_EQ(state(1), kRunning);
    // Ended gently, each fades out over its time instead of vanishing.
    for (uint32_t slot : {1u, 2u}) EXPECT_EQ(sets.EndEffectSlot(slot, false), 0) << slot;
    StepTo(app, 500);
    StepTo(app, 600);
    EXPECT_TRUE(EffectRuns(frame, 1));
    EXPECT_TRUE(EffectRuns(frame, 2));
    StepTo(app, 900);
    EXPECT_FALSE(EffectRuns(frame, 1));
    EXPECT_FALSE(EffectRuns(frame, 2));
  });
}

// log_page keeps a voiced page in the history without showing it; the
// page's voice mark replays the voice over the scene the page was spoken
// in, which is the scene entry right after the page.
TEST_F(GameFrameActionsTest, ALoggedVoicedPageKeepsItsOwnScene) {
  WriteGame("module T\n"
            "[bg \"BG01A.ELG\" 0][name \"A\" \"V001\"]One[log_page]"
            "[bg \"BG02A.ELG\" 0][name \"B\" \"V002\"]Two[log_page]");
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_TRUE(app.scripts);
    app.settings.blocks.appConfig[kSettingHistoryLength] = 20;
    TgsFrame* frame = ReadStory(app);
    ASSERT_NE(frame, nullptr);
    const TextHistoryBuffer& history = frame->History();
    const struct {
      const char* voice;
      const char* background;
    } pages[] = {{"V001", "BG01A.ELG"}, {"V002", "BG02A.ELG"}};
    for (const auto& page : pages) {
      SCOPED_TRACE(page.voice);
      int32_t at = -1;
      for (int32_t i = 0; i < history.Count(); ++i)
        if (const HistoryTextRecord* text = history.GetEntry(i)->Text(); text && text->voice == page.voice) at = i;
      ASSERT_GE(at, 0);
      ASSERT_LT(at + 1, history.Count());
      const HistorySceneRecord* scene = history.GetEntry(at + 1)->Scene();
      ASSERT_NE(scene, nullptr);
      EXPECT_EQ(scene->background, page.background);
    }
    frame->EndRun();
  });
}

}  // namespace
}  // namespace orrivel
