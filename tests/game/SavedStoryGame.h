#pragma once
// A story game whose screen is saved and loaded back through the game's
// save service: the module read with effects on, the object timers stepped
// on the test's own clock, and the front set as the screen shows it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "StoryGame.h"
#include "base/TickSource.h"
#include "frame/TgsLayerSets.h"
#include "natives/SaveService.h"
#include "natives/SystemNativePort.h"
#include "raster/Surface.h"
#include "scene/SpriteCanvas.h"

namespace orrivel::testing {

class SavedStoryGameTest : public StoryGameTest {
 protected:
  // The extra skip switch: a load shows its screen at once, without fading in.
  static constexpr size_t kSettingAlwaysSkip = 3;
  static constexpr size_t kSettingEffects = 9;
  static constexpr int32_t kSaveGroup = 2;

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

  // Runs the game; on its first frame reads the story and hands its frame
  // to `body`, and ends the frame's run after it.
  void PlayStory(GameApplication& app, const std::function<void(TgsFrame&)>& body) {
    RunWith(app, [&] {
      ASSERT_TRUE(app.scripts);
      TgsFrame* frame = ReadStory(app);
      ASSERT_NE(frame, nullptr);
      body(*frame);
      frame->EndRun();
    });
  }

  // The game's object timer list stepped to `ms` on the test's clock.
  void StepTo(GameApplication& app, uint32_t ms) { app.timerLists[1].Step(start_ + ms); }

  // Saves, lets `change` alter the screen, and loads the save back: the
  // resumed run rebuilds the screen from it. Later steps count from the
  // load.
  void SaveChangeAndLoad(TgsFrame& frame, const std::function<void(TgsLayerSets&)>& change) {
    ASSERT_EQ(SystemSaves().WriteSave(kSaveGroup, 0), 0);
    change(*frame.Layers());
    ASSERT_EQ(SystemSaves().LoadSave(kSaveGroup, 0), 0);
    ASSERT_TRUE(frame.ReapplyPending());
    ASSERT_EQ(frame.BeginRun(true), 0);
    start_ += kClockLead;
  }
  // The same with the extra skip switch on (atOnce) or off from the save
  // to the load. Without it the loaded screen fades in unless what the load
  // restarts keeps the screen moving.
  void SaveChangeAndLoad(GameApplication& app, TgsFrame& frame, bool atOnce,
                         const std::function<void(TgsLayerSets&)>& change) {
    SaveChangeAndLoad(frame, [&](TgsLayerSets& sets) {
      app.settings.blocks.appConfig[kSettingAlwaysSkip] = atOnce ? 1 : 0;
      change(sets);
    });
    app.settings.blocks.appConfig[kSettingAlwaysSkip] = 0;
  }

  // The front set as the screen shows it.
  static std::unique_ptr<Surface> Rendered(TgsFrame& frame) {
    auto out = std::make_unique<Surface>();
    EXPECT_EQ(out->Create(1280, 720, 32, 0), 0);
    EXPECT_EQ(frame.Layers()->Canvas(TgsLayerSets::kFront)->RenderInto(out.get(), 0, 0, 0), 0);
    return out;
  }
  // The colour at (x, y), as opaque.
  static uint32_t Pixel(Surface& shown, int32_t x, int32_t y) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, shown.GetScanLine(y) + 4 * x, 4);
    return pixel | 0xFF000000u;
  }

  // Far ahead of the real clock, by which actions are due from their start.
  static constexpr uint32_t kClockLead = 1000000;
  uint32_t start_ = 0;
};

}  // namespace orrivel::testing
