// The music under a page's voice in the running game: a story plays its
// music and then a voiced page, and the test reads the music level the
// player hears while the voice speaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "TobCompiler.h"
#include "VoiceInfoWriter.h"
#include "game/AppSettings.h"
#include "platform/ScriptedRun.h"
#include "sound/BgmTrack.h"
#include "sound/OggFixture.h"
#include "sound/SoundManager.h"

namespace orrivel {
namespace {

using testing::RunningGameTest;

// The game's scripts: the frame's sound channels (the voice on channel 6
// at the voices' level), then the story "T" in a frame of its own.
constexpr const char* kPlaysTheStory = R"(
scene MAIN
  native !NativeSetChannelCount @channelCount @scratch
  native !NativeSetChannelKind @voiceChannel @scratch
  native !NativeCreateTgsFrame @frameArgs @scratch
  native !NativeRunTgsScript @storyArgs @scratch
loop:
  yield
  jmp @loop
data
scratch:      word 0
channelCount: word 12
voiceChannel: word 6 4
frameArgs:    word 0 0 0
storyArgs:    word 0 @storyName
storyName:    string "T"
)";

// Music 1 at once, looping; then a page that V0001 speaks, which waits for
// the player.
constexpr const char* kVoicedPage = "module T\n[12 0][bgm 1 0 1][name \"A\" \"V0001\"]Voice.\n[page]\n";

class MusicUnderVoiceProgramTest : public RunningGameTest {
 protected:
  void WriteGame(const std::function<void(AppSettings::AppConfigBlock&)>& adjust) {
    WriteScripts(kPlaysTheStory);
    tob::Story story;
    std::string error;
    ASSERT_TRUE(tob::Compile(kVoicedPage, story, error)) << error;
    for (auto& [name, bytes] : tob::StoryFiles(story)) Write("script/" + name, bytes);
    voiceinf::File voices;
    voices.extension = "OGG";
    voices.entries.push_back({"SPEAKER", std::nullopt, {"V"}});
    Write("script/VOICEINF.DAT", voiceinf::Write(voices));
    std::filesystem::create_directories(folder_ / "BGM");
    std::filesystem::create_directories(folder_ / "VOICE");
    constexpr uint32_t kRate = 22050;
    // Four seconds of music, looping; a voice of a second and a half.
    Write("BGM/BGM01.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate * 4, 220, 8000)));
    Write("VOICE/V0001.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate * 3 / 2, 440, 8000)));
    AppSettings::AppConfigBlock config = DefaultAppConfigBlock();
    if (adjust) adjust(config);
    Write("APP_CFG.DAT", EncodeAppConfig(config));
  }
};

// The player's settings as shipped: the music (level 150) ducks under the
// voice to 65 % of its level, 97, and comes back to 150 after it. Byte 109 is the
// switch of the ducking and byte 113 how much of the music stays: 50
// halves it; with the switch off the music keeps its level.
TEST_F(MusicUnderVoiceProgramTest, TheMusicDucksUnderAPageVoiceToThePlayersLevel) {
  struct Case {
    const char* name;
    std::function<void(AppSettings::AppConfigBlock&)> adjust;
    int32_t underVoice;
  };
  const Case cases[] = {
      {"as shipped", {}, 97},
      {"level byte 50", [](AppSettings::AppConfigBlock& c) { c[113] = 50; }, 75},
      {"switched off", [](AppSettings::AppConfigBlock& c) { c[109] = 0; }, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame(c.adjust);
    platform::ScriptedEvent quit;
    quit.frame = 360;
    quit.kind = platform::ScriptedEvent::Kind::Quit;
    platform::ScriptedRun input({quit}, true);
    testing::ProgramObjects program;
    // The number of the music playing outlives a run; each run starts
    // with none, as a start of the program does.
    SetCurrentBgmNumber(0);
    GameApplication app;
    int32_t lowest = -1, after = -1;
    bool spoke = false;
    RunInput(app, input, [&] {
      SoundManager* sounds = GetSoundManager();
      if (sounds == nullptr || !sounds->IsMusicActive()) return;
      const bool speaking = sounds->IsChannelPlaying(6);
      if (speaking) {
        spoke = true;
        lowest = lowest < 0 ? sounds->musicLevel : std::min(lowest, sounds->musicLevel);
      }
      if (spoke && !speaking) after = sounds->musicLevel;
    });
    ASSERT_TRUE(spoke) << "the page's voice spoke over the music";
    EXPECT_EQ(lowest, c.underVoice);
    // A second after the voice the music climbs back over a second.
    EXPECT_EQ(after, 150);
  }
  SetCurrentBgmNumber(0);
}

}  // namespace
}  // namespace orrivel
