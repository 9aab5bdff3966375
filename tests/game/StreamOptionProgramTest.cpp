// The player's stream option (the user settings' choice whether music
// streams are refilled on the sound output's position notifications or by
// the refill thread's own timing): either way the music of a game is heard
// whole, its intro once and then its loop again and again without a gap.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HeardMix.h"
#include "RunningGame.h"
#include "game/GameApplication.h"
#include "platform/ScriptedRun.h"
#include "sound/BgmTrack.h"
#include "sound/OggFixture.h"
#include "sound/StreamSound.h"

namespace orrivel {
namespace {

constexpr uint32_t kRate = 22050;

std::vector<uint8_t> Tone(double seconds, double hz) {
  return testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, uint32_t(kRate * seconds), hz, 8000));
}

class StreamOptionProgramTest : public testing::RunningGameTest {
 protected:
  void SetUp() override { SetCurrentBgmNumber(0); }
  void TearDown() override {
    SetCurrentBgmNumber(0);
    StreamSound::SetUseNotifications(true);
  }
};

// Music 2 (native 55, command 0) is an intro of 0.6 s at 330 Hz and a loop
// of 0.5 s at 550 Hz; the probe lets it play for five seconds in phases.
TEST_F(StreamOptionProgramTest, MusicIsHeardWholeWithAndWithoutPositionNotifications) {
  std::filesystem::create_directories(folder_ / "BGM");
  Write("BGM/BGM02A.OGG", Tone(0.6, 330));
  Write("BGM/BGM02B.OGG", Tone(0.5, 550));
  for (uint8_t option : {0, 1}) {
    SCOPED_TRACE(int(option));
    // Each run starts as the program does, with no music playing; the
    // other choice first, so that the run must set it.
    SetCurrentBgmNumber(0);
    StreamSound::SetUseNotifications(option == 0);
    WriteSettings(5, 2, [&](AppSettings& settings) { settings.user[19] = option; });
    testing::ProbeText body;
    body.Line("native !NativeSystemCommand @bgmArgs $bgm").Phase(1, 30);
    for (int phase = 2; phase <= 6; ++phase) body.Phase(phase, 60);
    const std::string text = "vars\n  int phase = 0\n  int bgm = -7\n  int n = 0\nscene MAIN\n" + body.Text() +
                             "  set 999 $phase\n  yield\n  ret\ndata\nbgmArgs: word 0 2 0 1\n";
    WriteScripts(text.c_str());
    testing::HeardMix mix;
    {
      testing::ProgramObjects program;
      GameApplication app;
      platform::ScriptedRun input({}, true);
      RunInput(app, input, [&] { mix.Take(app, 0); }, 600);
      const std::vector<int32_t> v = Variables(app);
      ASSERT_EQ(v.size(), 3u);
      EXPECT_EQ(v[0], 999) << "the probe ran to its end; heard " << mix.Phases();
      EXPECT_EQ(StreamSound::UsesNotifications(), option != 0) << "the run took the player's choice";
    }
    EXPECT_NEAR(mix.Phase(1).hz, 330, 20) << "the intro; " << mix.Phases();
    for (int phase = 2; phase <= 6; ++phase) {
      for (const testing::Heard& part : mix.PhaseParts(phase, 5)) {
        EXPECT_GT(part.Level(), 2000) << "phase " << phase << ": " << mix.Phases();
        if (phase > 2) {
          EXPECT_NEAR(part.hz, 550, 25) << "phase " << phase;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orrivel
