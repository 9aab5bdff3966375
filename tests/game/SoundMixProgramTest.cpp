// What the player hears of a game's sounds in the running program: the mix
// of the headless sound output, phase by phase of a probe script, for the
// levels the player's settings change while sounds play, the loose sounds a
// script duplicates, pans and retunes, music with an intro, its ramps,
// fades and cross-fades, voices by cue with each character's settings, the
// sound decoders a script loads and unloads, the story's loops across a save
// and a load, and a program that finds no Ogg library beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HeardMix.h"
#include "ProgramRun.h"
#include "TestBuildDirs.h"
#include "RunningGame.h"
#include "SavedStoryGame.h"
#include "VoiceInfoWriter.h"
#include "game/GameApplication.h"
#include "platform/ScriptedRun.h"
#include "sound/BgmTrack.h"
#include "sound/OggFixture.h"
#include "sound/SoundManager.h"

namespace orrivel {
namespace {

constexpr uint32_t kRate = 22050;

std::vector<uint8_t> Tone(double seconds, double hz) {
  return testing::EncodeOgg(kRate, 1, testing::Sine(kRate, 1, uint32_t(kRate * seconds), hz, 8000));
}

class SoundMixProgramTest : public testing::RunningGameTest {
 protected:
  void SetUp() override { SetCurrentBgmNumber(0); }
  void TearDown() override { SetCurrentBgmNumber(0); }

  // Runs the probe (its first variable is the phase) until its scripts end
  // or the frames run out, hearing every frame's mix.
  std::vector<int32_t> Play(const std::string& vars, const testing::ProbeText& body, const std::string& data,
                            uint32_t frames) {
    const std::string text = "vars\n  int phase = 0\n" + vars + "  int n = 0\nscene MAIN\n" + body.Text() +
                             "  set 999 $phase\n  yield\n  ret\ndata\n" + data;
    WriteScripts(text.c_str());
    testing::ProgramObjects program;
    GameApplication app;
    platform::ScriptedRun input({}, true);
    RunInput(app, input, [&] { mix.Take(app, 0); }, frames);
    std::vector<int32_t> values = Variables(app);
    EXPECT_FALSE(values.empty());
    if (!values.empty()) {
      EXPECT_EQ(values[0], 999) << "the probe ran to its end; heard " << mix.Phases();
    }
    return values;
  }

  testing::HeardMix mix;
};

// The player's master and voice levels while a voice-kind channel plays
// (native 649, command 4): half the master level halves what is heard, a
// quarter of the voice level quarters it, and back at full it is as loud
// as before; all sound switched off silences the looping channel and on
// again restarts it; a channel volume ramp to 0 (native 674) lowers it step by
// step to silence.
TEST_F(SoundMixProgramTest, MasterAndVoiceLevelsAndAChannelRampChangeWhatIsHeard) {
  Write("TONE.OGG", Tone(2, 440));
  testing::ProbeText body;
  body.Line("native !NativeSetChannelCount @four $n")
      .Line("native !NativeSetChannelKind @voiceKind $kind")
      .Line("native !NativeLoadChannel @loadArgs $n")
      .Line("native !NativePlayChannel @loopPlay $n")
      .Phase(1, 30)
      .Line("native !NativeSetSoundOption @masterHalf $n")
      .Line("native !NativeGetSoundOption @masterQuery $master")
      .Phase(2, 30)
      .Line("native !NativeSetSoundOption @masterFull $n")
      .Line("native !NativeSetSoundOption @voiceQuarter $n")
      .Line("native !NativeGetSoundOption @voiceQuery $voice")
      .Phase(3, 30)
      .Line("native !NativeSetSoundOption @voiceFull $n")
      .Phase(4, 30)
      .Line("native !NativeSetSoundOption @allOff $n")
      .Line("native !NativeGetSoundOption @maskQuery $mask")
      .Phase(10, 20)
      .Line("native !NativeSetSoundOption @allOn $n")
      .Phase(11, 30)
      .Line("native !NativeFadeChannelVolume @rampArgs $ramp")
      .Line("native !NativeIsChannelFading @channel0 $fading")
      .Phase(5, 30)
      .Phase(6, 30)
      .Line("native !NativeIsChannelFading @channel0 $fadingAfter")
      .Phase(7, 20);
  const std::vector<int32_t> v =
      Play("  int kind = -7\n  int master = -7\n  int voice = -7\n  int ramp = -7\n  int fading = -7\n"
           "  int fadingAfter = -7\n  int mask = -7\n",
           body,
           "four:         word 4\n"
           "voiceKind:    word 0 4\n"
           "loadArgs:     word 0 @toneName\n"
           "loopPlay:     word 0 1\n"
           "masterHalf:   word 4 1 128 0 0\n"
           "masterFull:   word 4 1 256 0 0\n"
           "masterQuery:  word 4 1\n"
           "voiceQuarter: word 4 2 64 0 0\n"
           "voiceFull:    word 4 2 256 0 0\n"
           "voiceQuery:   word 4 2\n"
           "allOff:       word 4 0 0 0 0\n"
           "allOn:        word 4 0 1 0 0\n"
           "maskQuery:    word 4 0\n"
           "rampArgs:     word 0 0 1000\n"
           "channel0:     word 0\n"
           "toneName:     string \"TONE.OGG\"\n",
           400);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(std::vector<int32_t>(v.begin() + 1, v.end() - 1), (std::vector<int32_t>{0, 128, 64, 0, 1, 0, 0}))
      << "kind, master, voice, ramp start, fading mark during and after the ramp, sound switch";
  const testing::Heard full = mix.Phase(1), halfMaster = mix.Phase(2), quarterVoice = mix.Phase(3),
                       again = mix.Phase(4), after = mix.Phase(7);
  ASSERT_GT(full.Level(), 2000) << mix.Phases();
  EXPECT_NEAR(mix.Phase(1).hz, 440, 15);
  EXPECT_NEAR(halfMaster.Level() / full.Level(), 0.5, 0.05);
  EXPECT_NEAR(quarterVoice.Level() / full.Level(), 0.25, 0.04);
  EXPECT_NEAR(again.Level() / full.Level(), 1.0, 0.05);
  EXPECT_LT(mix.Phase(10).Level(), 50) << "all sound off stops the loop";
  EXPECT_NEAR(mix.Phase(11).Level() / full.Level(), 1.0, 0.05) << "and on starts it again";
  // The ramp of a second: the first half falls from full towards half,
  // the second from half towards nothing, and then nothing is heard.
  const std::vector<testing::Heard> ramp = mix.PhaseParts(5, 3);
  const std::vector<testing::Heard> rampEnd = mix.PhaseParts(6, 3);
  ASSERT_EQ(ramp.size(), 3u);
  ASSERT_EQ(rampEnd.size(), 3u);
  EXPECT_GT(ramp[0].Level(), ramp[1].Level());
  EXPECT_GT(ramp[1].Level(), ramp[2].Level());
  EXPECT_GT(ramp[2].Level(), rampEnd[0].Level());
  EXPECT_GT(rampEnd[0].Level(), rampEnd[2].Level());
  EXPECT_LT(after.Level(), 50) << "the ramp ends in silence";
}

// A script's loose sound, duplicated (native 601): the copy plays the
// source's samples after the source is deleted; its level (620, where 300
// counts as full), its pan (621) and its frequency (622) change what is
// heard, and so do all three moved at once (623), read back by 624. A
// fade-in (610) rises to full. A stream cannot be duplicated (2), nor a sound that is not there
// (0).
TEST_F(SoundMixProgramTest, ADuplicatedSoundIsHeardWithItsLevelPanAndFrequency) {
  Write("TONE.OGG", Tone(2, 440));
  testing::ProbeText body;
  body.Line("native !NativeCreateBufferSound @createArgs $source")
      .Line("mov $source @sourceCell")
      .Line("native !NativeDuplicateSound @sourceCell $copy")
      .Line("mov $copy @copyCell")
      .Line("mov $copy @volumeArgs")
      .Line("mov $copy @fullArgs")
      .Line("mov $copy @panArgs")
      .Line("mov $copy @centreArgs")
      .Line("mov $copy @frequencyArgs")
      .Line("mov $copy @adjustArgs")
      .Line("mov $copy @levelsArgs")
      .Line("native !NativeDeleteSound @deleteArgs $deleted")
      .Line("native !NativePlaySoundLooped @copyCell $played")
      .Phase(1, 30)
      .Line("native !NativeSetSoundVolume @volumeArgs $n")
      .Phase(2, 30)
      .Line("native !NativeSetSoundVolume @fullArgs $n")
      .Phase(3, 30)
      .Line("native !NativeSetSoundPan @panArgs $panned")
      .Phase(4, 30)
      .Line("native !NativeSetSoundPan @centreArgs $n")
      .Line("native !NativeSetSoundFrequency @frequencyArgs $retuned")
      .Phase(5, 30)
      .Line("native !NativeSetSoundLevels @adjustArgs $adjusted")
      .Line("native !NativeGetSoundLevels @levelsArgs $n")
      .Phase(6, 30)
      .Line("native !NativeStopSound @copyCell $n")
      .Line("native !NativeGetSoundValue @copyCell $value")
      .Line("native !NativeCreateBufferSound @createArgs $faded")
      .Line("mov $faded @fadeInArgs")
      .Line("native !NativeFadeInSound @fadeInArgs $fadeIn")
      .Phase(7, 30)
      .Phase(8, 30)
      .Phase(9, 20)
      .Line("native !NativeCreateStreamSound @streamArgs $stream")
      .Line("mov $stream @streamCell")
      .Line("native !NativeDuplicateSound @streamCell $streamCopy")
      .Line("native !NativeDuplicateSound @noneCell $noneCopy");
  const std::vector<int32_t> v =
      Play("  int source = 0\n  int copy = 0\n  int deleted = -7\n  int played = -7\n  int panned = -7\n"
           "  int retuned = -7\n  int stream = 0\n  int streamCopy = -7\n  int noneCopy = -7\n"
           "  int adjusted = -7\n  int level = -7\n  int pan = -7\n  int frequency = -7\n  int value = -7\n"
           "  int faded = 0\n  int fadeIn = -7\n",
           body,
           "createArgs:    word @toneName 0\n"
           "sourceCell:    word 0\n"
           "copyCell:      word 0\n"
           "streamCell:    word 0\n"
           "noneCell:      word 0\n"
           "deleteArgs:    word @sourceCell\n"
           "volumeArgs:    word 0 128\n"
           "fullArgs:      word 0 300\n"
           "panArgs:       word 0 -10000\n"
           "centreArgs:    word 0 0\n"
           "frequencyArgs: word 0 44100\n"
           "adjustArgs:    word 0 -128 3000 -22050\n"
           "levelsArgs:    word 0 $level $pan $frequency\n"
           "fadeInArgs:    word 0 1000 1\n"
           "streamArgs:    word @toneName\n"
           "toneName:      string \"TONE.OGG\"\n",
           400);
  ASSERT_EQ(v.size(), 18u);
  EXPECT_NE(v[1], 0) << "the source";
  EXPECT_NE(v[2], 0) << "the copy";
  EXPECT_NE(v[2], v[1]);
  EXPECT_EQ(v[3], 0) << "the source deleted";
  EXPECT_EQ(v[4], 0) << "the copy plays";
  EXPECT_EQ(v[5], 0) << "panned";
  EXPECT_EQ(v[6], 0) << "retuned";
  EXPECT_NE(v[7], 0) << "the stream";
  EXPECT_EQ(v[8], 2) << "a stream is not duplicated";
  EXPECT_EQ(v[9], 0) << "nor a sound that is not there";
  EXPECT_EQ(std::vector<int32_t>(v.begin() + 10, v.begin() + 14), (std::vector<int32_t>{0, 128, 3000, 22050}))
      << "the three levels moved at once, and read back";
  EXPECT_EQ(v[14], int32_t(kRate * 2 * 2)) << "the value of a buffer sound: its bytes";
  EXPECT_NE(v[15], 0);
  EXPECT_EQ(v[16], 0) << "the fade-in started";
  const testing::Heard full = mix.Phase(1), half = mix.Phase(2), over = mix.Phase(3), left = mix.Phase(4),
                       high = mix.Phase(5);
  ASSERT_GT(full.Level(), 2000) << "the copy sounds with the deleted source's samples; " << mix.Phases();
  EXPECT_NEAR(full.hz, 440, 15);
  EXPECT_NEAR(full.left / full.right, 1.0, 0.02);
  EXPECT_NEAR(half.Level() / full.Level(), 0.5, 0.05);
  EXPECT_NEAR(over.Level() / full.Level(), 1.0, 0.05) << "300 is as loud as full";
  EXPECT_NEAR(left.left / full.left, 1.0, 0.05) << "panned to the left, the left side keeps its level";
  EXPECT_LT(left.right, 50) << "and the right is silent";
  EXPECT_NEAR(high.hz, 880, 30) << "played at twice its rate, an octave up";
  // Moved by 623: half the level, back to its own rate, leaning right (30 dB
  // off the left).
  const testing::Heard moved = mix.Phase(6);
  EXPECT_NEAR(moved.hz, 440, 15);
  EXPECT_NEAR(moved.right / full.right, 0.5, 0.05);
  EXPECT_NEAR(moved.left / moved.right, 0.0316, 0.01);
  // A fade-in (610) of a second, looping: from nothing up to full, and on.
  const std::vector<testing::Heard> rise = mix.PhaseParts(7, 3), riseEnd = mix.PhaseParts(8, 3);
  ASSERT_EQ(rise.size(), 3u);
  ASSERT_EQ(riseEnd.size(), 3u);
  EXPECT_LT(rise[0].Level(), rise[2].Level());
  EXPECT_LT(rise[2].Level(), riseEnd[0].Level());
  EXPECT_LT(riseEnd[0].Level(), riseEnd[2].Level());
  EXPECT_NEAR(mix.Phase(9).Level() / full.Level(), 1.0, 0.05);
}

// Music as a player hears it. Number 2 has no single file, so its intro
// "BGM02A" plays once and "BGM02B" loops after it (native 55, command 0). A
// volume ramp (658) lowers it to nothing, marked 1 while it runs; a fade-in
// (659) starts another piece from nothing, marked 2; a cross-fade (661,
// with 65535: the fade-out's time for both halves, the volume kept) moves
// from that piece to a third, marked 4, and asked again for the piece that
// plays it answers -1. Native 654 with 65535 loops its file alone, whatever
// intro cell 2 names. Asked for while the player has music off (-2), a
// piece starts when music is switched on. A cross-fade with a shorter
// fade-in and a volume of its own ends at that volume.
TEST_F(SoundMixProgramTest, MusicWithAnIntroRampsFadesAndCrossFadesAsHeard) {
  std::filesystem::create_directories(folder_ / "BGM");
  Write("BGM/BGM02A.OGG", Tone(0.6, 330));
  Write("BGM/BGM02B.OGG", Tone(0.5, 550));
  Write("FADEIN.OGG", Tone(4, 220));
  Write("CROSS.OGG", Tone(4, 880));
  Write("SOLO.OGG", Tone(4, 440));
  testing::ProbeText body;
  body.Line("native !NativeSystemCommand @bgmArgs $bgm")
      .Phase(1, 60)
      .Phase(2, 60)
      .Line("native !NativeFadeMusicVolume @rampArgs $ramp")
      .Line("native !NativeGetMusicFadeState @none $rampState")
      .Phase(3, 30)
      .Phase(4, 30)
      .Line("native !NativeGetMusicFadeState @none $rampAfter")
      .Phase(5, 20)
      .Line("native !NativeStopMusic @none $n")
      .Line("native !NativeSetMusicVolume @volumeFull $n")
      .Line("native !NativeFadeInMusic @fadeInArgs $fadeIn")
      .Line("native !NativeGetMusicFadeState @none $fadeInState")
      .Phase(6, 30)
      .Phase(7, 30)
      .Phase(8, 30)
      .Line("native !NativeCrossFadeMusic @crossArgs $cross")
      .Line("native !NativeGetMusicFadeState @none $crossState")
      .Phase(9, 60)
      .Phase(10, 30)
      .Line("native !NativeGetMusicFadeState @none $crossAfter")
      .Line("native !NativeCrossFadeMusic @crossArgs $crossAgain")
      .Line("native !NativePlayMusic @soloArgs $solo")
      .Phase(11, 60)
      .Line("native !NativeSetSoundOption @musicOff $n")
      .Line("native !NativePlayMusic @offArgs $whileOff")
      .Phase(12, 20)
      .Line("native !NativeSetSoundOption @musicOn $n")
      .Phase(13, 30)
      .Line("native !NativeCrossFadeMusic @crossHalfArgs $crossHalf")
      .Phase(14, 100)
      .Phase(15, 30);
  const std::vector<int32_t> v = Play(
      "  int bgm = -7\n  int ramp = -7\n  int rampState = -7\n  int rampAfter = -7\n  int fadeIn = -7\n"
      "  int fadeInState = -7\n  int cross = -7\n  int crossState = -7\n  int crossAfter = -7\n"
      "  int crossAgain = -7\n  int solo = -7\n  int whileOff = -7\n  int crossHalf = -7\n",
      body,
      "bgmArgs:    word 0 2 0 1\n"
      "rampArgs:   word 0 1000\n"
      "volumeFull: word 100 -1\n"
      "fadeInArgs: word 1000 @fadeInName 65535 0\n"
      "crossArgs:  word 1000 @crossName 65535 0 0 0\n"
      "soloArgs:   word @soloName 65535 @introName\n"
      "offArgs:    word @fadeInName 65535 0\n"
      "crossHalfArgs: word 1000 @crossName 1 0 500 50\n"
      "musicOff:   word 0 0\n"
      "musicOn:    word 0 1\n"
      "none:       word 0\n"
      "fadeInName: string \"FADEIN.OGG\"\n"
      "crossName:  string \"CROSS.OGG\"\n"
      "soloName:   string \"SOLO.OGG\"\n"
      "introName:  string \"BGM\\\\BGM02A.OGG\"\n",
      900);
  ASSERT_EQ(v.size(), 15u);
  EXPECT_EQ(std::vector<int32_t>(v.begin() + 1, v.end() - 1),
            (std::vector<int32_t>{0, 0, 1, 0, 0, 2, 0, 4, 0, -1, 0, -2, 0}))
      << "bgm, ramp, its mark, after; fade-in, its mark; cross-fade, its mark, after, again; 654; 654 with "
         "music off";
  // The intro's 0.6 s, then the loop's tone, and only the loop's from then on.
  const std::vector<testing::Heard> first = mix.PhaseParts(1, 10);
  ASSERT_EQ(first.size(), 10u) << mix.Phases();
  EXPECT_NEAR(first[1].hz, 330, 20) << "the intro";
  EXPECT_NEAR(first[4].hz, 330, 20);
  EXPECT_NEAR(first[8].hz, 550, 20) << "the loop after it";
  for (const testing::Heard& part : mix.PhaseParts(2, 6)) {
    EXPECT_NEAR(part.hz, 550, 20) << "the loop repeats without the intro";
    EXPECT_GT(part.Level(), 2000);
  }
  // The ramp to nothing over a second.
  const std::vector<testing::Heard> ramp = mix.PhaseParts(3, 3), rampEnd = mix.PhaseParts(4, 3);
  ASSERT_EQ(ramp.size(), 3u);
  ASSERT_EQ(rampEnd.size(), 3u);
  EXPECT_GT(ramp[0].Level(), ramp[2].Level());
  EXPECT_GT(ramp[2].Level(), rampEnd[0].Level());
  EXPECT_GT(rampEnd[0].Level(), rampEnd[2].Level());
  EXPECT_LT(mix.Phase(5).Level(), 50);
  // The fade-in from nothing over a second.
  const std::vector<testing::Heard> rise = mix.PhaseParts(6, 3), riseEnd = mix.PhaseParts(7, 3);
  ASSERT_EQ(rise.size(), 3u);
  ASSERT_EQ(riseEnd.size(), 3u);
  EXPECT_LT(rise[0].Level(), rise[2].Level());
  EXPECT_LT(rise[2].Level(), riseEnd[0].Level());
  EXPECT_LT(riseEnd[0].Level(), riseEnd[2].Level());
  const testing::Heard risen = mix.Phase(8);
  EXPECT_NEAR(risen.hz, 220, 15);
  EXPECT_NEAR(risen.Level() / mix.Phase(2).Level(), 1.0, 0.1) << "back at the music's full volume";
  // The cross-fade: the old piece, then the new one, at the kept volume.
  const std::vector<testing::Heard> cross = mix.PhaseParts(9, 10);
  ASSERT_EQ(cross.size(), 10u);
  EXPECT_NEAR(cross[0].hz, 220, 40) << "the old piece first";
  const testing::Heard crossed = mix.Phase(10);
  EXPECT_NEAR(crossed.hz, 880, 20) << "then the new one alone";
  EXPECT_NEAR(crossed.Level() / risen.Level(), 1.0, 0.1);
  // 654 with 65535: the file alone, no intro.
  for (const testing::Heard& part : mix.PhaseParts(11, 5)) EXPECT_NEAR(part.hz, 440, 20);
  // Asked for while music is off, a piece waits silently and starts when
  // the player switches music on.
  EXPECT_LT(mix.Phase(12).Level(), 50);
  EXPECT_NEAR(mix.Phase(13).hz, 220, 15);
  EXPECT_GT(mix.Phase(13).Level(), 2000);
  // A cross-fade whose new piece fades in over half the time to half the
  // volume ends there: the new piece completes its own ramp.
  const testing::Heard halfCross = mix.Phase(15);
  EXPECT_NEAR(halfCross.hz, 880, 20);
  EXPECT_NEAR(halfCross.Level() / mix.Phase(13).Level(), 0.5, 0.05);
}

// Music by number that cannot be played (no file of number 5, single or
// intro and loop) stops the music that played, and the number asked for
// becomes the current one (native 55, command 1): asked again for the
// music that played before, the game plays it again instead of taking it
// for the music already playing and staying silent. The same holds with a
// fade.
TEST_F(SoundMixProgramTest, MusicAskedBackAfterAFailedPlayIsHeardAgain) {
  std::filesystem::create_directories(folder_ / "BGM");
  Write("BGM/BGM03.OGG", Tone(4, 440));
  testing::ProbeText body;
  body.Line("native !NativeSystemCommand @play3 $first")
      .Phase(1, 30)
      .Line("native !NativeSystemCommand @play5 $failed")
      .Line("native !NativeSystemCommand @current $afterFailed")
      .Phase(2, 30)
      .Line("native !NativeSystemCommand @play3 $again")
      .Line("native !NativeSystemCommand @current $afterAgain")
      .Phase(3, 30)
      .Line("native !NativeSystemCommand @play5Fading $n")
      .Phase(4, 40)
      .Line("native !NativeSystemCommand @play3Fading $n")
      .Line("native !NativeSystemCommand @current $afterFading")
      .Phase(5, 40)
      .Phase(6, 30);
  const std::vector<int32_t> v = Play(
      "  int first = -7\n  int failed = -7\n  int afterFailed = -7\n  int again = -7\n  int afterAgain = -7\n"
      "  int afterFading = -7\n",
      body,
      "play3:       word 0 3 0 1\n"
      "play5:       word 0 5 0 1\n"
      "play5Fading: word 0 5 300 1\n"
      "play3Fading: word 0 3 300 1\n"
      "current:     word 1\n",
      400);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(std::vector<int32_t>(v.begin() + 1, v.end() - 1), (std::vector<int32_t>{0, 1, 5, 0, 3, 3}))
      << "played, failed, the number after it, played again, the number after it and after the fades";
  const testing::Heard played = mix.Phase(1);
  ASSERT_GT(played.Level(), 2000) << mix.Phases();
  EXPECT_NEAR(played.hz, 440, 20);
  EXPECT_LT(mix.Phase(2).Level(), 50) << "the failed play stopped the music";
  const testing::Heard again = mix.Phase(3);
  EXPECT_NEAR(again.hz, 440, 20) << "the music asked back is heard again";
  EXPECT_NEAR(again.Level() / played.Level(), 1.0, 0.1);
  const testing::Heard fadedBack = mix.Phase(6);
  EXPECT_NEAR(fadedBack.hz, 440, 20) << "asked back with a fade after a failed fade";
  EXPECT_NEAR(fadedBack.Level() / played.Level(), 1.0, 0.1);
}

// A loose stream of an intro and a loop (native 603), sought past the
// intro (615): what is heard jumps to the loop's tone, and the position
// (618) wraps into the loop, never back into the intro.
TEST_F(SoundMixProgramTest, ASoughtIntroAndLoopStreamIsHeardInItsLoop) {
  Write("INTRO.OGG", Tone(0.6, 330));
  Write("LOOP.OGG", Tone(0.5, 550));
  testing::ProbeText body;
  body.Line("native !NativeCreateStreamSoundPair @pairArgs $stream")
      .Line("mov $stream @streamCell")
      .Line("mov $stream @seekArgs")
      .Line("native !NativePlaySoundLooped @streamCell $played")
      .Phase(1, 20)
      .Line("native !NativeSetSoundPosition @seekArgs $sought")
      .Line("native !NativeGetSoundPosition @streamCell $soughtAt")
      .Phase(2, 20)
      .Line("native !NativeGetSoundPosition @streamCell $wrapped")
      .Phase(3, 40)
      .Line("native !NativeGetSoundPosition @streamCell $later");
  const std::vector<int32_t> v = Play(
      "  int stream = 0\n  int played = -7\n  int sought = -7\n  int soughtAt = -7\n  int wrapped = -7\n"
      "  int later = -7\n",
      body,
      "pairArgs:   word @introName @loopName\n"
      "streamCell: word 0\n"
      "seekArgs:   word 0 900\n"
      "introName:  string \"INTRO.OGG\"\n"
      "loopName:   string \"LOOP.OGG\"\n",
      300);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_NE(v[1], 0);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(v[3], 0) << "sought";
  EXPECT_NEAR(v[4], 900, 40) << "at the time asked";
  // 900 + a third of a second is past the 1100 ms of both: into the loop.
  EXPECT_GE(v[5], 600);
  EXPECT_LT(v[5], 1100);
  EXPECT_GE(v[6], 600);
  EXPECT_LT(v[6], 1100);
  EXPECT_NEAR(mix.Phase(1, 30).hz, 330, 20) << "the intro first; " << mix.Phases();
  for (int32_t phase : {2, 3}) {
    for (const testing::Heard& part : mix.PhaseParts(phase, 3)) EXPECT_NEAR(part.hz, 550, 25) << phase;
  }
}

// Voices by cue through native 680 with the voice table the game ships:
// a query (channel -1) answers the cue's index and -2 the character's,
// an unknown cue -3, a cue whose file is missing -4, a character the
// player switched off -2 with nothing heard, voices switched off -2; the
// character's level (native 7) is the level heard, and with speaker ids
// the answer is the cue's place among them. A game without the table
// plays the cue by its name.
TEST_F(SoundMixProgramTest, VoicesByCueAnswerAndSoundWithTheirCharactersSettings) {
  voiceinf::File voices;
  voices.extension = "OGG";
  voices.entries.push_back({"AKA", std::nullopt, {"A"}});
  voices.entries.push_back({"BLU", std::nullopt, {"B"}});
  Write("script/VOICEINF.DAT", voiceinf::Write(voices));
  std::filesystem::create_directories(folder_ / "VOICE");
  Write("VOICE/A0001.OGG", Tone(2, 440));
  Write("VOICE/B0001.OGG", Tone(2, 660));
  testing::ProbeText body;
  body.Line("native !NativeSetChannelCount @eight $n")
      .Line("native !NativeSetChannelKind @voiceKind $n")
      .Line("native !NativePlayVoice @queryA $cueIndex")
      .Line("native !NativePlayVoice @queryB $character")
      .Line("native !NativePlayVoice @unknown $unknownCue")
      .Line("native !NativePlayVoice @missing $missingFile")
      .Line("native !SetVoiceInfo @bOff $n")
      .Line("native !SetVoiceInfo @bUnheard $n")
      .Line("native !NativePlayVoice @voiceB $switchedOff")
      .Line("native !GetVoiceInfo @bAskUnheard $unheard")
      .Line("native !NativePlayChannel @playVoice $n")
      .Phase(1, 20)
      .Line("native !SetVoiceInfo @aHalf $n")
      .Line("native !NativePlayVoice @voiceA $halfA")
      .Line("native !NativePlayChannel @playVoice $n")
      .Phase(2, 30)
      .Line("native !SetVoiceInfo @aFull $n")
      .Line("native !NativePlayVoice @voiceASpeakers $speakerPlace")
      .Line("native !NativePlayChannel @playVoice $n")
      .Phase(3, 30)
      .Line("native !NativeSetSoundOption @voicesOff $n")
      .Line("native !NativePlayVoice @voiceA $voicesOff");
  const std::string vars =
      "  int cueIndex = -7\n  int character = -7\n  int unknownCue = -7\n  int missingFile = -7\n"
      "  int switchedOff = -7\n  int halfA = -7\n  int speakerPlace = -7\n  int voicesOff = -7\n"
      "  int unheard = -7\n";
  const std::string data =
      "eight:          word 8\n"
      "voiceKind:      word 6 4\n"
      "queryA:         word -1 @cueA 0\n"
      "queryB:         word -2 @cueB 0\n"
      "unknown:        word 6 @cueZ 0\n"
      "missing:        word 6 @cueA2 0\n"
      "voiceA:         word 6 @cueA 0\n"
      "voiceB:         word 6 @cueB 0\n"
      "voiceASpeakers: word 6 @cueA 2 5 0\n"
      "bOff:           word 1 1 0\n"
      "bUnheard:       word 1 2 1\n"
      "bAskUnheard:    word 1 2\n"
      "aHalf:          word 0 0 128\n"
      "aFull:          word 0 0 256\n"
      "playVoice:      word 6 0\n"
      "voicesOff:      word 2 2 0 0 0\n"
      "cueA:           string \"A0001\"\n"
      "cueA2:          string \"A0002\"\n"
      "cueB:           string \"B0001\"\n"
      "cueZ:           string \"Z0001\"\n";
  const std::vector<int32_t> v = Play(vars, body, data, 300);
  ASSERT_EQ(v.size(), 11u);
  EXPECT_EQ(std::vector<int32_t>(v.begin() + 1, v.end() - 1),
            (std::vector<int32_t>{0, 1, -3, -4, -2, 0, 1, -2, 0}))
      << "cue index, character, unknown, missing, switched off, level 128, speaker place, voices off, the "
         "switched-off character's cue still counts as heard";
  EXPECT_LT(mix.Phase(1).Level(), 50) << "the switched-off character is not heard; " << mix.Phases();
  const testing::Heard half = mix.Phase(2), full = mix.Phase(3);
  EXPECT_NEAR(half.hz, 440, 15);
  ASSERT_GT(full.Level(), 2000);
  EXPECT_NEAR(half.Level() / full.Level(), 0.5, 0.05) << "the character's level";

  // Without the table (the game ships none) the voice table is empty:
  // the cue is the file's name, in Ogg, and loads on the channel (-1).
  std::filesystem::remove(folder_ / "script/VOICEINF.DAT");
  testing::ProbeText without;
  without.Line("native !NativeSetChannelCount @eight $n")
      .Line("native !NativeSetChannelKind @voiceKind $n")
      .Line("native !NativePlayVoice @voiceA $cueIndex")
      .Line("native !NativePlayChannel @playVoice $n")
      .Phase(1, 20);
  mix = {};
  const std::vector<int32_t> none = Play(vars, without, data, 60);
  ASSERT_EQ(none.size(), 11u);
  EXPECT_EQ(none[1], -1) << "loaded by its name alone";
  EXPECT_NEAR(mix.Phase(1).hz, 440, 15);
  EXPECT_GT(mix.Phase(1).Level(), 2000);
}

// A tone in the test plug-in's sound format ("TPCM", rate, channels, bits,
// then the samples).
std::vector<uint8_t> PluginTone(double seconds, double hz) {
  std::vector<uint8_t> file = {'T', 'P', 'C', 'M'};
  for (int i = 0; i < 4; ++i) file.push_back(uint8_t(kRate >> (8 * i)));
  file.insert(file.end(), {1, 0, 16, 0});
  for (const int16_t sample : testing::Sine(kRate, 1, uint32_t(kRate * seconds), hz, 8000)) {
    file.push_back(uint8_t(sample));
    file.push_back(uint8_t(uint16_t(sample) >> 8));
  }
  return file;
}

// The sound decoders a script loads and unloads (natives 594-598): a file
// of a plug-in's format makes no sound until the plug-in is loaded (595),
// then is heard; unloading the plug-in's type (597) refuses the format
// again, and loading a folder of plug-ins (596) answers how many failed
// and brings it back. A plug-in's second assist routine (598) works on the
// script's cells and answers; the built-in Ogg decoder has none (-2), nor
// has a type no decoder has; the load-whole switch (594) leaves
// music playing; unloading every decoder (597 with -1) leaves no decoder
// for Ogg files either.
TEST_F(SoundMixProgramTest, DecodersLoadedAndUnloadedByAScriptDecideWhatIsHeard) {
  Write("TONE.TPC", PluginTone(2, 440));
  Write("MUSIC.OGG", Tone(2, 220));
  std::filesystem::copy_file(std::string(ORRIVEL_TEST_SLL_DIR) + "PCM.SLL", folder_ / "PCM.SLL");
  std::filesystem::create_directories(folder_ / "more");
  for (const char* plugin : {"PCM.SLL", "NOCODEC.SLL"})
    std::filesystem::copy_file(std::string(ORRIVEL_TEST_SLL_DIR) + plugin, folder_ / "more" / plugin);
  testing::ProbeText body;
  body.Line("native !NativeCreateBufferSound @toneArgs $before")
      .Line("native !NativeLoadSoundDecoder @pluginArgs $loaded")
      .Line("native !NativeCreateBufferSound @toneArgs $tone")
      .Line("mov $tone @toneCell")
      .Line("native !NativePlaySoundLooped @toneCell $n")
      .Phase(1, 30)
      .Line("native !NativeStopSound @toneCell $n")
      .Line("native !NativeSoundDecoderAssist @oggKind $oggAssist")
      .Line("native !NativeSoundDecoderAssist @noKind $noAssist")
      .Line("native !NativeSoundDecoderAssist @pluginAssistArgs $pluginAssist")
      .Line("mov @pluginAssistArgs.2 $assisted")
      .Line("native !NativeUnloadSoundDecoder @pluginKind $unloaded")
      .Line("native !NativeCreateBufferSound @toneArgs $afterUnload")
      .Line("native !NativeLoadSoundDecoders @folderArgs $failed")
      .Line("native !NativeCreateBufferSound @toneArgs $afterFolder")
      .Line("native !NativeSetSoundDecoderEnable @on $whole")
      .Line("native !NativeCreateStreamSound @musicArgs $music")
      .Line("mov $music @musicCell")
      .Line("native !NativePlaySoundLooped @musicCell $n")
      .Phase(2, 30)
      .Line("native !NativeSetSoundDecoderEnable @players $playersOwn")
      .Line("native !NativeUnloadSoundDecoder @all $n")
      .Line("native !NativeCreateBufferSound @musicArgs $oggAfterAll");
  const std::vector<int32_t> v = Play(
      "  int before = -7\n  int loaded = -7\n  int tone = 0\n  int oggAssist = -7\n  int noAssist = -7\n"
      "  int unloaded = -7\n  int afterUnload = -7\n  int failed = -7\n  int afterFolder = -7\n  int whole = -7\n"
      "  int music = 0\n  int playersOwn = -7\n  int oggAfterAll = -7\n  int pluginAssist = -7\n"
      "  int assisted = -7\n",
      body,
      "toneArgs:   word @toneName 0\n"
      "pluginArgs: word @pluginName\n"
      "toneCell:   word 0\n"
      "musicCell:  word 0\n"
      "oggKind:    word 2\n"
      "noKind:     word 99\n"
      "pluginKind: word 40\n"
      "pluginAssistArgs: word 40 5 30\n"
      "folderArgs: word @folderName\n"
      "on:         word 1\n"
      "players:    word 5\n"
      "all:        word -1\n"
      "musicArgs:  word @musicName 0\n"
      "toneName:   string \"TONE.TPC\"\n"
      "pluginName: string \"PCM.SLL\"\n"
      "folderName: string \"more\"\n"
      "musicName:  string \"MUSIC.OGG\"\n",
      200);
  ASSERT_EQ(v.size(), 17u);
  EXPECT_EQ(v[1], 0) << "no decoder for the format before the plug-in";
  EXPECT_EQ(v[2], 0) << "the plug-in loaded";
  EXPECT_NE(v[3], 0) << "then the sound is made";
  EXPECT_EQ(v[4], -2) << "Ogg has no second assist";
  EXPECT_EQ(v[5], -2) << "nor a type without a decoder";
  EXPECT_EQ(v[6], 0);
  EXPECT_EQ(v[7], 0) << "unloaded, the format has no decoder again";
  EXPECT_EQ(v[8], 1) << "one of the folder's plug-ins has no codec";
  EXPECT_NE(v[9], 0) << "the folder's other plug-in decodes the format";
  EXPECT_EQ(v[10], 0);
  EXPECT_NE(v[11], 0) << "music still opens with the load-whole switch on";
  EXPECT_EQ(v[12], 0);
  EXPECT_EQ(v[13], 0) << "no decoder at all for Ogg";
  EXPECT_EQ(v[14], 7) << "the plug-in's own second assist answers";
  EXPECT_EQ(v[15], 35) << "having added the first cell to the second";
  const testing::Heard plugin = mix.Phase(1), music = mix.Phase(2);
  ASSERT_GT(plugin.Level(), 2000) << mix.Phases();
  EXPECT_NEAR(plugin.hz, 440, 15) << "the plug-in's sound is heard";
  ASSERT_GT(music.Level(), 2000);
  EXPECT_NEAR(music.hz, 220, 15);
}

// The story's sounds on the effect channels across a save and a load
// through the game's save service, as heard: the loop and the sound played
// once sound together; with everything stopped nothing is heard; after the
// load the loop sounds again, alone, at its own level and pitch.
class StorySoundsHeardTest : public testing::SavedStoryGameTest {
 protected:
  void SetUp() override { SetCurrentBgmNumber(0); }
  void TearDown() override { SetCurrentBgmNumber(0); }
};

TEST_F(StorySoundsHeardTest, ALoopOfTheStoryIsHeardAgainAfterALoadAndTheSoundPlayedOnceIsNot) {
  WriteStory("module T\n[se \"LOOP.OGG\" 0 0 1][se \"ONCE.OGG\" 1 0 0]");
  Write("LOOP.OGG", Tone(3, 440));
  Write("ONCE.OGG", Tone(3, 660));
  testing::ProgramObjects program;
  GameApplication app;
  RunWith(app, [&] {
    ASSERT_TRUE(app.scripts);
    SoundManager* sounds = GetSoundManager();
    ASSERT_NE(sounds, nullptr);
    sounds->SetChannelCount(12);
    auto* output = dynamic_cast<platform::VirtualAudioDevice*>(app.sound.Device());
    ASSERT_NE(output, nullptr);
    TgsFrame* frame = ReadStory(app);
    ASSERT_NE(frame, nullptr);
    const testing::Heard both = testing::HearFor(*output, 300);
    ASSERT_GT(both.Level(), 2000) << "the story's sounds";
    testing::Heard stopped;
    SaveChangeAndLoad(app, *frame, true, [&](TgsLayerSets&) {
      PlayBgmTrack(*sounds, nullptr, 0, 0, true);
      for (int32_t channel = 8; channel < 12; ++channel) sounds->UnloadChannel(channel);
      stopped = testing::HearFor(*output, 200);
    });
    EXPECT_LT(stopped.Level(), 50) << "nothing plays before the load";
    const testing::Heard loaded = testing::HearFor(*output, 500);
    EXPECT_NEAR(loaded.hz, 440, 15) << "the loop alone";
    EXPECT_GT(loaded.Level(), 2000);
    EXPECT_LT(loaded.Level(), both.Level()) << "without the sound played once";
    frame->EndRun();
  });
}

// The program without its Ogg library beside it: it starts and ends as
// usual, but an Ogg file has no decoder, so a script's wave export of one
// writes nothing; the same game beside the library writes the wave.
TEST_F(SoundMixProgramTest, WithoutItsOggLibraryTheProgramRunsButDecodesNoOgg) {
  namespace fs = std::filesystem;
  Write("MUSIC.OGG", Tone(0.5, 440));
  WriteScripts(R"(
vars
  int n = 0
scene MAIN
  native !NativeExportSoundAsWave @exportArgs $n
  yield
  ret
data
exportArgs: word @musicName @waveName
musicName:  string "MUSIC.OGG"
waveName:   string "MUSIC.WAV"
)");
  const fs::path input = folder_ / "run.input";
  std::ofstream(input) << "30 quit\n";
  // A copy of the program in a folder of its own, with nothing beside it.
  const fs::path alone = folder_ / "alone";
  fs::create_directories(alone);
  std::error_code linkError;
  fs::create_hard_link(ORRIVEL_PROGRAM, alone / "orrivel", linkError);
  if (linkError) fs::copy_file(ORRIVEL_PROGRAM, alone / "orrivel");
  struct Case {
    const char* name;
    std::string program;
    bool written;
  };
  const Case cases[] = {{"beside its library", ORRIVEL_PROGRAM, true},
                        {"alone", (alone / "orrivel").string(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder_ / "MUSIC.WAV");
    const fs::path place = folder_ / "place";
    std::vector<std::string> args = {c.program, "--headless", "--input", input.string(),
                                     "/L" + folder_.string()};
    test::ProgramOptions options;
    // The run's surroundings are the usual ones; only the program is
    // another copy.
    options.inChild = [&args] {
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    };
    test::Child run = test::StartProgramInWindow("", place, {}, options);
    const std::optional<int> status = run.Wait(test::kSlowMachine);
    ASSERT_TRUE(status) << "the run did not end";
    EXPECT_EQ(test::Describe(*status), "exit 0") << run.Err();
    EXPECT_EQ(fs::exists(folder_ / "MUSIC.WAV"), c.written) << run.Err();
  }
}

}  // namespace
}  // namespace orrivel
