// The text-adventure frame's sounds in the running game, across a save and a
// load through the game's save service: the music and the loops the story
// started play again, a sound played once stays silent, and a loop started
// while the player had sound effects off starts once they are on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SavedStoryGame.h"
#include "sound/BgmTrack.h"
#include "sound/OggFixture.h"
#include "sound/SoundManager.h"

namespace orrivel {
namespace {

constexpr size_t kSettingSoundOn = 82;
constexpr size_t kSettingEffectsOn = 84;
constexpr int32_t kFirstEffectChannel = 8;

class FrameSoundsProgramTest : public testing::SavedStoryGameTest {
 protected:
  void SetUp() override { SetCurrentBgmNumber(0); }
  void TearDown() override { SetCurrentBgmNumber(0); }

  // The story and its sounds: three seconds of each effect (longer than any
  // stall of a busy machine between two checks), four of music.
  void WriteGame(const std::string& story) {
    WriteStory(story);
    constexpr uint32_t kRate = 22050;
    std::filesystem::create_directories(folder_ / "BGM");
    Write("BGM/BGM01.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate * 4, 220, 8000)));
    for (const char* name : {"LOOP.OGG", "FADE.OGG", "ONCE.OGG", "QUIET.OGG"})
      Write(name, testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate * 3, 440, 8000)));
  }

  // The game's scripts give the manager the frame's twelve channels (native
  // 665) before they open the frame.
  static SoundManager& Sounds() {
    SoundManager* sounds = GetSoundManager();
    EXPECT_NE(sounds, nullptr);
    return *sounds;
  }
  // The play state the manager keeps for an effect channel of the script:
  // 0 stopped, 1 played once, 2 looping.
  static int32_t PlayState(int32_t effect) {
    const SoundChannel* channel = Sounds().GetChannel(kFirstEffectChannel + effect);
    return channel != nullptr ? channel->playState : -1;
  }
  static bool Playing(int32_t effect) { return Sounds().IsChannelPlaying(kFirstEffectChannel + effect); }

  // What a load must bring back: the story goes on to a scene that stops
  // its music and sounds (what [bgm 0] and [se_stop_all] do) before the
  // player loads.
  static void StopEverything() {
    SoundManager& sounds = Sounds();
    PlayBgmTrack(sounds, nullptr, 0, 0, true);
    for (int32_t effect = 0; effect < 4; ++effect) sounds.UnloadChannel(kFirstEffectChannel + effect);
  }
};

TEST_F(FrameSoundsProgramTest, MusicAndLoopsPlayAgainAfterALoadAndOneShotsStaySilent) {
  WriteGame("module T\n[bgm 1 0 1][se \"LOOP.OGG\" 0 0 1][se_fade_in \"FADE.OGG\" 300 1 0]"
            "[se \"ONCE.OGG\" 2 0 0]");
  testing::ProgramObjects program;
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_TRUE(app.scripts);
    Sounds().SetChannelCount(12);
    TgsFrame* story = ReadStory(app);
    ASSERT_NE(story, nullptr);
    TgsFrame& frame = *story;
    ASSERT_TRUE(Sounds().IsMusicActive());
    ASSERT_TRUE(Playing(0));
    ASSERT_TRUE(Playing(1));
    ASSERT_TRUE(Playing(2));
    EXPECT_EQ(PlayState(0), 2);
    EXPECT_EQ(PlayState(2), 1);

    SaveChangeAndLoad(app, frame, true, [](TgsLayerSets&) { StopEverything(); });
    EXPECT_TRUE(Sounds().IsMusicActive()) << "the story's music plays again";
    EXPECT_TRUE(Playing(0)) << "the loop plays again";
    EXPECT_EQ(PlayState(0), 2);
    // The faded-in sound was kept as a loop and comes back looping.
    EXPECT_TRUE(Playing(1));
    EXPECT_EQ(PlayState(1), 2);
    EXPECT_FALSE(Playing(2)) << "a sound played once is not played again";
    EXPECT_FALSE(Playing(3));
    frame.EndRun();
  });
}

// With sound effects off the story's loop is only remembered; a save made
// then, loaded with effects on, starts it.
TEST_F(FrameSoundsProgramTest, ALoopStartedWithEffectsOffPlaysWhenLoadedWithThemOn) {
  WriteGame("module T\n[se \"QUIET.OGG\" 3 0 1]");
  testing::ProgramObjects program;
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_TRUE(app.scripts);
    Sounds().SetChannelCount(12);
    app.settings.blocks.appConfig[kSettingEffectsOn] = 0;
    TgsFrame* frame = ReadStory(app);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(Playing(3));
    SaveChangeAndLoad(app, *frame, true, [&](TgsLayerSets&) {
      app.settings.blocks.appConfig[kSettingSoundOn] = 1;
      app.settings.blocks.appConfig[kSettingEffectsOn] = 1;
    });
    EXPECT_TRUE(Playing(3));
    EXPECT_EQ(PlayState(3), 2);
    frame->EndRun();
  });
}

}  // namespace
}  // namespace orrivel
