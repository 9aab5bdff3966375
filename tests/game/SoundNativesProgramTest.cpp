// A script's channels and music in the running game, on the game's own
// clock: a looping channel plays on past its length while a sound played
// once ends with it, a fade-out lowers a channel until it stops, the music
// already playing answers -1 when asked again, and a music fade-out ends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunningGame.h"
#include "game/GameApplication.h"
#include "sound/OggFixture.h"

namespace orrivel {
namespace {

class SoundNativesProgramTest : public testing::RunningGameTest {};

constexpr const char* kProbe = R"(
vars
  int count = -7
  int loadLoop = -7
  int playLoop = -7
  int loadOnce = -7
  int playOnce = -7
  int music = -7
  int musicAgain = -7
  int loopLater = -7
  int onceLater = -7
  int fadeStart = -7
  int fading = -7
  int fadedFading = -7
  int fadedPlaying = -7
  int musicFade = -7
  int musicAfter = -7
  int n = 0
scene MAIN
  native !NativeSetChannelCount @four $count
  native !NativeLoadChannel @loopArgs $loadLoop
  native !NativePlayChannel @loopPlay $playLoop
  native !NativeLoadChannel @onceArgs $loadOnce
  native !NativePlayChannel @oncePlay $playOnce
  native !NativePlayMusic @musicArgs $music
  native !NativePlayMusic @musicArgs $musicAgain
  set 60 $n
first:
  yield
  dec $n
  mov $n @firstDoneTest.1
firstDoneTest:
  bz 0 @firstDone
  jmp @first
firstDone:
  native !NativeIsChannelPlaying @channel0 $loopLater
  native !NativeIsChannelPlaying @channel1 $onceLater
  native !NativeFadeOutChannel @fadeArgs $fadeStart
  yield
  native !NativeIsChannelFading @channel0 $fading
  native !NativeFadeOutMusic @musicFadeArgs $musicFade
  set 40 $n
second:
  yield
  dec $n
  mov $n @secondDoneTest.1
secondDoneTest:
  bz 0 @secondDone
  jmp @second
secondDone:
  native !NativeIsChannelFading @channel0 $fadedFading
  native !NativeIsChannelPlaying @channel0 $fadedPlaying
  native !NativeIsMusicActive @none $musicAfter
  ret
data
four:          word 4
loopArgs:      word 0 @loopName
loopPlay:      word 0 1
onceArgs:      word 1 @onceName
oncePlay:      word 1 0
musicArgs:     word @musicName 65535 0
channel0:      word 0
channel1:      word 1
fadeArgs:      word 300 0
musicFadeArgs: word 300
none:          word 0
loopName:      string "LOOP.OGG"
onceName:      string "ONCE.OGG"
musicName:     string "MUSIC.OGG"
)";

TEST_F(SoundNativesProgramTest, LoopsOneShotsFadesAndMusicKeepTheGamesTime) {
  constexpr uint32_t kRate = 22050;
  // Half a second each; the music lasts four.
  Write("LOOP.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate / 2, 440, 8000)));
  Write("ONCE.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate / 2, 660, 8000)));
  Write("MUSIC.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate * 4, 220, 8000)));
  WriteScripts(kProbe);
  testing::ProgramObjects program;
  GameApplication app;
  platform::ScriptedRun frames({}, true);
  RunInput(app, frames, [] {}, 300);
  const std::vector<int32_t> values = Variables(app);
  ASSERT_EQ(values.size(), 16u);
  const std::vector<int32_t> answers(values.begin(), values.end() - 1);
  // count, loads and plays; the music, then the same music again (-1); a
  // second on: the loop still plays, the one-shot has ended; the fade-out
  // starts and marks the channel as fading out (3); after it: neither fading nor playing,
  // and the music faded out too.
  EXPECT_EQ(answers, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, -1, 1, 0, 0, 3, 0, 0, 0, 0}));
}


// Loose sounds of a script: a buffer sound knows its length, plays once and
// ends with it, and holds still while every sound is paused; a looping
// stream fades out to a stop; a deleted sound clears the script's cell; a
// sound file is written out as a wave file; the sound output is started
// again with the script's format through the window's command.
constexpr const char* kLooseProbe = R"(
vars
  int reinit = -7
  int once = 0
  int length = -7
  int played = -7
  int playing = -7
  int pausedAt = -7
  int pausedLater = -7
  int pausedStatus = -7
  int resumedStatus = -7
  int endedStatus = -7
  int stream = 0
  int looped = -7
  int fade = -7
  int fadedStatus = -7
  int exported = -7
  int deleted = -7
  int cleared = -7
  int n = 0
scene MAIN
  native !NativeInitSoundDevice @format $reinit
  mov @format $reinit
  native !NativeCreateBufferSound @onceArgs $once
  mov $once @soundCell
  native !NativeGetSoundLength @soundCell $length
  native !NativePlaySound @soundCell $played
  native !NativeGetSoundStatus @soundCell $playing
  set 6 $n
early:
  yield
  dec $n
  mov $n @earlyDoneTest.1
earlyDoneTest:
  bz 0 @earlyDone
  jmp @early
earlyDone:
  native !NativePauseAllSounds @none $n
  native !NativeGetSoundPosition @soundCell $pausedAt
  set 60 $n
paused:
  yield
  dec $n
  mov $n @pausedDoneTest.1
pausedDoneTest:
  bz 0 @pausedDone
  jmp @paused
pausedDone:
  native !NativeGetSoundPosition @soundCell $pausedLater
  native !NativeGetSoundStatus @soundCell $pausedStatus
  native !NativeResumeAllSounds @none $n
  native !NativeGetSoundStatus @soundCell $resumedStatus
  set 60 $n
ending:
  yield
  dec $n
  mov $n @endingDoneTest.1
endingDoneTest:
  bz 0 @endingDone
  jmp @ending
endingDone:
  native !NativeGetSoundStatus @soundCell $endedStatus
  native !NativeCreateStreamSound @streamArgs $stream
  mov $stream @streamCell
  mov $stream @fadeArgs
  native !NativePlaySoundLooped @streamCell $looped
  native !NativeFadeOutSound @fadeArgs $fade
  set 40 $n
fading:
  yield
  dec $n
  mov $n @fadingDoneTest.1
fadingDoneTest:
  bz 0 @fadingDone
  jmp @fading
fadingDone:
  native !NativeGetSoundStatus @streamCell $fadedStatus
  native !NativeExportSoundAsWave @exportArgs $exported
  native !NativeDeleteSound @deleteArgs $deleted
  mov @soundCell $cleared
  ret
data
format:     word 2 22 16
onceArgs:   word @onceName 0
streamArgs: word @musicName
soundCell:  word 0 0 0
streamCell: word 0 0 0
fadeArgs:   word 0 300
exportArgs: word @onceName @waveName
deleteArgs: word @soundCell
none:       word 0
onceName:   string "ONCE.OGG"
musicName:  string "MUSIC.OGG"
waveName:   string "ONCE.WAV"
)";

TEST_F(SoundNativesProgramTest, LooseSoundsPlayPauseFadeAndAreWrittenOut) {
  constexpr uint32_t kRate = 22050;
  Write("ONCE.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate / 2, 660, 8000)));
  Write("MUSIC.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate * 4, 220, 8000)));
  WriteScripts(kLooseProbe);
  testing::ProgramObjects program;
  GameApplication app;
  platform::ScriptedRun frames({}, true);
  RunInput(app, frames, [] {}, 400);
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 18u);
  EXPECT_EQ(v[0], 0) << "the output started again with the script's format";
  EXPECT_NE(v[1], 0) << "the buffer sound was made";
  EXPECT_EQ(v[2], 500) << "half a second";
  EXPECT_EQ(v[3], 0);
  EXPECT_EQ(v[4], 1) << "playing";
  EXPECT_GT(v[5], 0) << "it played a little before the pause";
  EXPECT_LT(v[5], 500);
  EXPECT_EQ(v[6], v[5]) << "paused, it holds still";
  EXPECT_EQ(v[7], 0) << "a paused sound does not play";
  EXPECT_EQ(v[8], 1) << "resumed";
  EXPECT_EQ(v[9], 0) << "ended with its length";
  EXPECT_NE(v[10], 0) << "the stream was made";
  EXPECT_EQ(v[11], 0);
  EXPECT_EQ(v[12], 0) << "the fade-out started";
  EXPECT_EQ(v[13], 0) << "and stopped the stream";
  EXPECT_EQ(v[14], 0) << "written out";
  EXPECT_EQ(v[15], 0) << "deleted";
  EXPECT_EQ(v[16], 0) << "the script's cell is cleared";
  std::ifstream wave(folder_ / "ONCE.WAV", std::ios::binary);
  char riff[4] = {};
  wave.read(riff, 4);
  EXPECT_EQ(std::string(riff, 4), "RIFF");
}

// The switches a game's sound settings screen turns while sounds play
// (native 649): sound effects off stops a looping channel and on starts it
// again; music off stops the music and on starts it again.
constexpr const char* kSwitchesProbe = R"(
vars
  int loopPlaying = -7
  int effectsOff = -7
  int effectsOn = -7
  int musicPlaying = -7
  int musicOff = -7
  int musicOn = -7
  int n = 0
scene MAIN
  native !NativeSetChannelCount @four $n
  native !NativeLoadChannel @loopArgs $n
  native !NativePlayChannel @loopPlay $n
  native !NativePlayMusic @musicArgs $n
  yield
  native !NativeIsChannelPlaying @channel0 $loopPlaying
  native !NativeIsMusicActive @none $musicPlaying
  native !NativeSetSoundOption @effectsOffArgs $n
  yield
  native !NativeIsChannelPlaying @channel0 $effectsOff
  native !NativeSetSoundOption @effectsOnArgs $n
  yield
  native !NativeIsChannelPlaying @channel0 $effectsOn
  native !NativeSetSoundOption @musicOffArgs $n
  yield
  native !NativeIsMusicActive @none $musicOff
  native !NativeSetSoundOption @musicOnArgs $n
  yield
  native !NativeIsMusicActive @none $musicOn
  ret
data
four:           word 4
loopArgs:       word 0 @loopName
loopPlay:       word 0 1
musicArgs:      word @musicName 65535 0
channel0:       word 0
none:           word 0
effectsOffArgs: word 1 0 1 0 0
effectsOnArgs:  word 1 1 1 0 0
musicOffArgs:   word 0 0
musicOnArgs:    word 0 1
loopName:       string "LOOP.OGG"
musicName:      string "MUSIC.OGG"
)";

TEST_F(SoundNativesProgramTest, TheSoundSwitchesStopAndRestartWhatLoops) {
  constexpr uint32_t kRate = 22050;
  Write("LOOP.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate / 2, 440, 8000)));
  Write("MUSIC.OGG", testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, kRate * 4, 220, 8000)));
  WriteScripts(kSwitchesProbe);
  testing::ProgramObjects program;
  GameApplication app;
  platform::ScriptedRun frames({}, true);
  RunInput(app, frames, [] {}, 100);
  const std::vector<int32_t> v = Variables(app);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(std::vector<int32_t>(v.begin(), v.end() - 1), (std::vector<int32_t>{1, 0, 1, 1, 0, 1}));
}

}  // namespace
}  // namespace orrivel
