// A wave started on a background layer and then moved into one of the
// frame's effect slots (so that a save keeps it) comes back from a load as
// the wave it was: the same kind, the same words, the same picture.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../frame/FramePictures.h"
#include "SavedStoryGame.h"
#include "frame/TgsLayerSets.h"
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

}  // namespace
}  // namespace orrivel
