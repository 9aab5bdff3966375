// Movies and parts figures of the text-adventure frame's effect slots, and
// the layer's own movie, through a save and a load of the running game: a
// movie still playing at the save plays again from its first picture, one
// that had played to its end stays gone; a looping parts figure goes on, a
// one-shot one still moving moves again, and one that had ended stays gone.
//
// The movies are tiny ones written at test time and played by the game's
// own movie library on a virtual clock that only the test moves, so what
// each picture shows follows the clock's steps and never the machine's
// speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../frame/FramePictures.h"
#include "SavedStoryGame.h"
#include "base/TickSource.h"
#include "effect/SpriteMovieAction.h"
#include "frame/TgsLayerSets.h"
#include "frame/TgsScreenTransitions.h"
#include "platform/Clock.h"
#include "platform/ScriptedRun.h"
#include "platform/media/TestMovieWriter.h"
#include "raster/Surface.h"
#include "scene/CanvasDrawObject.h"
#include "sound/MovieBinding.h"

namespace orrivel {
namespace {

using test::PlacedPicture;

constexpr uint32_t kBackground = 0xFF204060;
constexpr uint32_t kPartColour = 0xFF2050E0;
// The movie: 64 x 48, ten pictures a second, eight pictures.
constexpr int32_t kMovieWidth = 64;
constexpr int32_t kMovieHeight = 48;
constexpr int32_t kMoviePictures = 8;
constexpr uint32_t kPictureMs = 100;

class MovieLoadVariantsTest : public testing::SavedStoryGameTest {
 protected:
  MovieLoadVariantsTest() {
    // The player's settings load the movie library that shows movies as
    // sprites.
    WriteSettings(5, 2, [](AppSettings& settings) {
      settings.boot[7] = 1;
      settings.user[5] = 1;
    });
  }

  // The story, a background and the movie "OP.MPG".
  void WriteGame(const std::string& story) {
    WriteStory(story);
    Write("BG01A.ELG", PlacedPicture(1280, 720, 0, 0, kBackground));
    media::TestMovieRecipe recipe;
    recipe.width = kMovieWidth;
    recipe.height = kMovieHeight;
    recipe.framesPerSecond = 1000 / kPictureMs;
    recipe.frames = kMoviePictures;
    std::string error;
    ASSERT_TRUE(media::WriteTestMovie((folder_ / "OP.MPG").string(), recipe, &error)) << error;
  }

  // Plays the story on a clock that moves only when the test moves it.
  void PlayOnVirtualClock(GameApplication& app, const std::function<void(TgsFrame&)>& body) {
    platform::ScriptedRun run({}, true);
    app.scriptedRun = &run;
    PlayStory(app, body);
    app.scriptedRun = nullptr;
  }

  // Time moves on by ms, in steps of half a picture: each step the movies act on
  // the clock and the game's actions are stepped.
  static void Pass(GameApplication& app, uint32_t ms) {
    auto& clock = dynamic_cast<platform::ManualClock&>(platform::Clock());
    for (uint32_t passed = 0;;) {
      SettleMovies();
      app.timerLists[1].Step(CurrentTickMs());
      if (passed >= ms) return;
      const uint32_t step = std::min(kPictureMs / 2, ms - passed);
      clock.Advance(step);
      passed += step;
    }
  }

  // Saves, lets the screen change, and loads the save back: the resumed run
  // rebuilds the screen from it. With atOnce the loaded screen shows
  // without fading in (the extra skip switch); else what it restarts must
  // keep the screen moving, which makes the fade needless (a fade here
  // would end the run: the test's frame pump answers quit).
  void SaveChangeAndLoad(GameApplication& app, TgsFrame& frame, bool atOnce = true) {
    SavedStoryGameTest::SaveChangeAndLoad(app, frame, atOnce, [](TgsLayerSets& sets) {
      for (uint32_t slot = 0; slot < TgsLayerSets::kEffectSlots; ++slot) sets.EndEffectSlot(slot, true);
      sets.ClearLayer(0, TgsLayerSets::kFront);
    });
  }

  // The number of the movie's picture shown with its top left at (x, y); -1
  // when no picture of the movie is there.
  static int32_t PictureAt(TgsFrame& frame, int32_t x, int32_t y) {
    auto shown = Rendered(frame);
    std::vector<uint8_t> area(size_t(kMovieWidth) * kMovieHeight * 4);
    for (int32_t row = 0; row < kMovieHeight; ++row)
      std::memcpy(area.data() + size_t(row) * kMovieWidth * 4, shown->GetScanLine(y + row) + 4 * x,
                  size_t(kMovieWidth) * 4);
    return media::ReadPictureNumber(area.data(), kMovieWidth, kMovieHeight, kMovieWidth * 4);
  }

  // Where the parts figure's part shows on row 4: its left edge, or -1.
  static int32_t PartX(TgsFrame& frame) {
    auto shown = Rendered(frame);
    for (int32_t x = 0; x < 1280; ++x)
      if (Pixel(*shown, x, 4) == kPartColour) return x;
    return -1;
  }

  static SpriteMovieAction* MovieIn(TgsLayerSets& sets, const ActionHolder& holder) {
    return dynamic_cast<SpriteMovieAction*>(sets.ActionOf(holder));
  }
};

// A movie in an effect slot plays once (the frame never asks it to loop).
// Saved while it plays, it comes back from a load and plays again from its
// first picture to its end; saved after its end, a load leaves the slot
// empty and the background shows where the movie was. Alike whether the
// movie lies over the picture at its place or covers the whole canvas.
TEST_F(MovieLoadVariantsTest, AMovieInAnEffectSlotPlaysAgainOrStaysEndedAfterALoad) {
  const struct {
    const char* name;
    const char* command;
    int32_t x, y;
  } cases[] = {
      {"at its place", "[sp_movie \"OP.MPG\" 1 0 0 100 80 5000]", 100, 80},
      {"covering", "[sp_movie \"OP.MPG\" 1 0 1 0 0 0]", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(std::string("module T\n[bg \"BG01A.ELG\" 0]") + c.command);
    GameApplication app;
    PlayOnVirtualClock(app, [&](TgsFrame& frame) {
      TgsLayerSets& sets = *frame.Layers();
      TgsLayerSets::EffectSlot& slot = sets.GetEffectSlot(1);
      ASSERT_EQ(slot.record.kind, EffectSlotRecord::kSpMovie);
      const EffectSlotRecord started = slot.record;
      ASSERT_NE(MovieIn(sets, slot.holder), nullptr);
      EXPECT_FALSE(MovieIn(sets, slot.holder)->Movie().Loop());
      Pass(app, 0);
      EXPECT_EQ(PictureAt(frame, c.x, c.y), 0);
      Pass(app, 4 * kPictureMs);
      const int32_t beforeSave = PictureAt(frame, c.x, c.y);
      EXPECT_GE(beforeSave, 3);
      ASSERT_TRUE(sets.HolderRunning(slot.holder));

      // Saved while it plays: the load starts it from its first picture.
      SaveChangeAndLoad(app, frame, false);
      ASSERT_TRUE(sets.HolderRunning(slot.holder));
      EXPECT_EQ(slot.record, started);
      EXPECT_FALSE(MovieIn(sets, slot.holder)->Movie().Loop());
      Pass(app, 0);
      EXPECT_EQ(PictureAt(frame, c.x, c.y), 0);
      Pass(app, 2 * kPictureMs);
      EXPECT_LT(PictureAt(frame, c.x, c.y), beforeSave);
      // It plays to its end and no further.
      Pass(app, (kMoviePictures + 4) * kPictureMs);
      EXPECT_FALSE(sets.HolderRunning(slot.holder));
      EXPECT_EQ(PictureAt(frame, c.x, c.y), -1);
      {
        auto shown = Rendered(frame);
        EXPECT_EQ(Pixel(*shown, c.x + 4, c.y + 4), kBackground);
      }

      // Saved after its end: the load leaves it ended.
      SaveChangeAndLoad(app, frame);
      EXPECT_FALSE(sets.HolderRunning(slot.holder));
      EXPECT_EQ(slot.record, EffectSlotRecord{});
      Pass(app, 0);
      auto shown = Rendered(frame);
      EXPECT_EQ(Pixel(*shown, c.x + 4, c.y + 4), kBackground);
      EXPECT_EQ(Pixel(*shown, 640, 360), kBackground);
    });
  }
}

// A movie started in an effect slot of the back set comes forward with the
// set when a transition exchanges the sets: its slot's record names the
// front set from then on, it goes on playing where the screen shows it, and
// a load starts it there again from its first picture.
TEST_F(MovieLoadVariantsTest, AMovieOnTheBackSetBroughtForwardComesBackInFrontAfterALoad) {
  WriteGame(
      "module T\n[bg \"BG01A.ELG\" 1][sp_movie \"OP.MPG\" 1 1 0 100 80 5000]"
      "[cross 100]");
  GameApplication app;
  PlayOnVirtualClock(app, [&](TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    TgsLayerSets::EffectSlot& slot = sets.GetEffectSlot(1);
    ASSERT_EQ(slot.record.kind, EffectSlotRecord::kSpMovie);
    // The records change places as the cross-fade starts; its end hands
    // the back display's picture to the screen.
    TgsScreenTransitions& transitions = *frame.Transitions();
    ASSERT_TRUE(transitions.FrontDisplay()->TimedPresentRunning());
    EXPECT_EQ(slot.record.p[0], TgsLayerSets::kFront);
    transitions.StopRunningTransition();
    ASSERT_FALSE(transitions.FrontDisplay()->TimedPresentRunning());
    const EffectSlotRecord forward = slot.record;
    ASSERT_NE(MovieIn(sets, slot.holder), nullptr);
    Pass(app, 0);
    EXPECT_EQ(PictureAt(frame, 100, 80), 0);
    {
      auto shown = Rendered(frame);
      EXPECT_EQ(Pixel(*shown, 640, 360), kBackground);
    }
    Pass(app, 4 * kPictureMs);
    const int32_t beforeSave = PictureAt(frame, 100, 80);
    EXPECT_GE(beforeSave, 3);
    ASSERT_TRUE(sets.HolderRunning(slot.holder));

    SaveChangeAndLoad(app, frame, false);
    ASSERT_TRUE(sets.HolderRunning(slot.holder));
    EXPECT_EQ(slot.record, forward);
    Pass(app, 0);
    EXPECT_EQ(PictureAt(frame, 100, 80), 0);
    Pass(app, 2 * kPictureMs);
    EXPECT_LT(PictureAt(frame, 100, 80), beforeSave);
    EXPECT_GE(PictureAt(frame, 100, 80), 1);
    auto shown = Rendered(frame);
    EXPECT_EQ(Pixel(*shown, 640, 360), kBackground);
  });
}

// A movie on the layer's own holder is not an effect slot's: the save keeps
// no record of it, and a load shows the layer as the movie leaves it when
// it ends, the background without the movie.
TEST_F(MovieLoadVariantsTest, AMovieOnTheLayerComesBackAsItsEndAfterALoad) {
  WriteGame("module T\n[bg \"BG01A.ELG\" 0][sp_movie \"OP.MPG\" -1 0 0 100 80 5000]");
  GameApplication app;
  PlayOnVirtualClock(app, [&](TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    ASSERT_NE(MovieIn(sets, sets.GetLayer(TgsLayerSets::kFront).effect), nullptr);
    for (uint32_t slot = 0; slot < TgsLayerSets::kEffectSlots; ++slot)
      EXPECT_EQ(sets.GetEffectSlot(slot).record.kind, EffectSlotRecord::kNone);
    Pass(app, 3 * kPictureMs);
    EXPECT_GE(PictureAt(frame, 100, 80), 2);

    SaveChangeAndLoad(app, frame);
    EXPECT_EQ(sets.ActionOf(sets.GetLayer(TgsLayerSets::kFront).effect), nullptr);
    Pass(app, kPictureMs);
    EXPECT_EQ(PictureAt(frame, 100, 80), -1);
    auto shown = Rendered(frame);
    EXPECT_EQ(Pixel(*shown, 104, 84), kBackground);
  });
}

// "bg_movie" names no action of this program (neither the start-up's nor
// the script host's registrations hold one; only a plug-in could), so the
// command records the movie and shows the layer's picture. A load keeps
// that record and shows the same picture, and nothing plays.
TEST_F(MovieLoadVariantsTest, ALayerMovieRecordComesBackFromALoadWithItsPicture) {
  WriteGame("module T\n[bg \"BG01A.ELG\" 0][bg_movie \"OP.MPG\" 0]");
  GameApplication app;
  PlayOnVirtualClock(app, [&](TgsFrame& frame) {
    TgsLayerSets& sets = *frame.Layers();
    const LayerRecord before = sets.GetLayer(TgsLayerSets::kFront).record;
    EXPECT_STREQ(before.animationName, "OP.MPG");
    EXPECT_EQ(before.animationSequence, -1);
    EXPECT_EQ(sets.ActionOf(sets.GetLayer(TgsLayerSets::kFront).animation), nullptr);

    SaveChangeAndLoad(app, frame);
    const LayerRecord& after = sets.GetLayer(TgsLayerSets::kFront).record;
    EXPECT_STREQ(after.animationName, "OP.MPG");
    EXPECT_EQ(after.animationSequence, -1);
    EXPECT_EQ(after.animationState, before.animationState);
    EXPECT_STREQ(after.imageName, before.imageName);
    EXPECT_EQ(sets.ActionOf(sets.GetLayer(TgsLayerSets::kFront).animation), nullptr);
    Pass(app, kPictureMs);
    auto shown = Rendered(frame);
    EXPECT_EQ(Pixel(*shown, 640, 360), kBackground);
    EXPECT_EQ(PictureAt(frame, 0, 0), -1);
  });
}

// A parts figure in an effect slot: one whose parts loop (its keys played
// over and over, or a scrolling band) goes on after a load; a one-shot one
// saved while its part moves moves again from its first key and then ends;
// one saved after its end stays ended, its part gone from the screen.
TEST_F(MovieLoadVariantsTest, APartsFigureInAnEffectSlotComesBackAsItRan) {
  // One keyed part, from x 0 to x 400 in a second; or one scrolling band.
  const std::string keyed = "*EYE.ELG\r\n0,0\r\n400,0\r\n";
  const std::string band = "$EYE.ELG,0,0\r\n";
  const struct {
    const char* name;
    const std::string& table;
    int32_t loops;
    // The layer (2: the front display and the back one paired with it)
    // and the figure's two show bytes.
    const char* layerAndShows;
    uint32_t playedMs;  // before the save
    bool runsAtSave;
    bool endless;
  } cases[] = {
      {"looping keys", keyed, 1, "0 2 0 0", 500, true, true},
      {"one-shot keys, moving", keyed, 0, "0 2 0 0", 500, true, false},
      {"one-shot keys, ended", keyed, 0, "0 2 0 0", 3000, false, false},
      {"scrolling band", band, 0, "0 2 0 0", 500, true, true},
      {"looping keys on both displays", keyed, 1, "2 2 1 1", 500, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(std::string("module T\n[bg \"BG01A.ELG\" 0][sp_parts \"SYS/PARTS.TXT\" 5000 ") + c.layerAndShows + " " +
              std::to_string(c.loops) + "]");
    std::filesystem::create_directories(folder_ / "SYS");
    Write("SYS/EYE.ELG", PlacedPicture(16, 8, 0, 0, kPartColour));
    Write("SYS/PARTS.TXT", std::vector<uint8_t>(c.table.begin(), c.table.end()));
    GameApplication app;
    PlayOnVirtualClock(app, [&](TgsFrame& frame) {
      TgsLayerSets& sets = *frame.Layers();
      TgsLayerSets::EffectSlot& slot = sets.GetEffectSlot(2);
      ASSERT_EQ(slot.record.kind, EffectSlotRecord::kSpParts);
      const EffectSlotRecord started = slot.record;
      ASSERT_TRUE(sets.HolderRunning(slot.holder));
      const bool keys = &c.table == &keyed;
      Pass(app, 0);
      EXPECT_EQ(PartX(frame), 0);
      Pass(app, c.playedMs);
      ASSERT_EQ(sets.HolderRunning(slot.holder), c.runsAtSave);
      if (!c.runsAtSave) {
        EXPECT_EQ(PartX(frame), -1);
      }

      SaveChangeAndLoad(app, frame, !c.runsAtSave);
      EXPECT_EQ(sets.HolderRunning(slot.holder), c.runsAtSave);
      EXPECT_EQ(slot.record, c.runsAtSave ? started : EffectSlotRecord{});
      Pass(app, 0);
      EXPECT_EQ(PartX(frame), c.runsAtSave ? 0 : -1);
      Pass(app, 500);
      if (c.runsAtSave && keys) {
        EXPECT_GT(PartX(frame), 0);
      }
      Pass(app, 10000);
      // Looping parts go on; the others have played their keys again.
      EXPECT_EQ(sets.HolderRunning(slot.holder), c.endless);
      if (!c.endless) {
        EXPECT_EQ(PartX(frame), -1);
      }
    });
  }
}

}  // namespace
}  // namespace orrivel
