// The mixer: music and channels under the master, kind and voice levels and
// switches, heard through the virtual output; the saved state block and its
// damaged forms; voices by cue name.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SoundManagerRig.h"

namespace orrivel {
namespace {

using testing::kDc;
using namespace testing::samples;

class SoundManagerTest : public testing::SoundManagerRig {};

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(SoundManagerTest, ChannelLevelsFollowMasterVolumeKindAndVoiceLevel) {
  WriteDc("DC.TPC");
  ASSERT_EQ(sound.SetChannelCount(2), 0);
  ASSERT_EQ(sound.LoadChannel(0, "DC.TPC", kKeepNoSamples, false), 0);
  ASSERT_EQ(sound.PlayChannel(0, true), 0);
  // Each row sets every input again. The level is master × level/256 × volume/100, so row two
  // gives 128 × 256/256 × 50/100 = 64. The voice level then halves that to 32 on kind 4, while the
  // same voice level on kind 5 leaves 64. Row five passes 256 and comes out capped at 256. The
  // last row gives 256 × 200/256 = 200, × 33/100 = 66, × 64/256 = 16.5, read as 16.
  const struct {
    int32_t master, level, volume, voice;
    uint8_t kind;
    int32_t expected;
  } cases[] = {
      {256, 256, 100, 256, 1, 256}, {128, 256, 50, 256, 1, 64}, {128, 256, 50, 128, 4, 32},
      {128, 256, 50, 128, 5, 64},   {300, 400, 150, 256, 2, 256}, {256, 200, 33, 64, 4, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    sound.voiceLevel = c.voice;
    ASSERT_EQ(sound.SetChannelKind(0, c.kind), 0);
    ASSERT_EQ(sound.SetChannelVolume(0, c.volume, c.level), 0);
    sound.SetMasterLevel(c.master, false);
    EXPECT_EQ(sound.ChannelAttenuationLevel(*sound.GetChannel(0)), c.expected);
    // The same level must reach the output. What Hear(10) returns is the constant kDc run through
    // LevelToAttenuation of the expected level, so the computed value and the heard sound are
    // checked to agree.
    EXPECT_TRUE(AllEqual(Hear(10), Heard(kDc, SoundBase::LevelToAttenuation(c.expected))));
  }
  // Kind 8 is refused with 2. A channel at or past the count (2 here), or below zero, is refused
  // with 1.
  EXPECT_EQ(sound.SetChannelKind(0, 8), 2);
  EXPECT_EQ(sound.SetChannelVolume(2, 50, 50), 1);
  EXPECT_EQ(sound.LoadChannel(-1, "DC.TPC", 0, false), 1);
  // A name with no file gives 2. A 255-character name is refused with 1, like a bad index.
  EXPECT_EQ(sound.LoadChannel(1, "NONE.TPC", 0, false), 2);
  EXPECT_EQ(sound.LoadChannel(1, std::string(255, 'A').c_str(), 0, false), 1);
}

TEST_F(SoundManagerTest, TheSamePieceInOtherLettersKeepsPlaying) {
  const auto ramp = Ramp(Frames(3000), 5);
  WriteMono16("BGM01.TPC", ramp);
  ASSERT_EQ(sound.PlayMusic("BGM01.TPC", nullptr, true), 0);
  const auto before = Left(Hear(400));
  // Asking for the music already playing, even in other letter case, answers -1 and leaves the
  // stream running.
  EXPECT_EQ(sound.PlayMusic("bgm01.tpc", nullptr, true), -1);
  const auto after = Left(Hear(400));
  // The runs heard before and after the repeated request join into one unbroken stretch of the
  // ramp, so the stream was neither restarted nor skipped.
  EXPECT_EQ(FirstDifference(Concat({before, after}), Slice(ramp, 0, before.size() + after.size())), "same");
  // A null name, or a 255-character one, is refused with 1.
  EXPECT_EQ(sound.PlayMusic(nullptr, nullptr, true), 1);
  EXPECT_EQ(sound.PlayMusic(std::string(255, 'B').c_str(), nullptr, true), 1);
  // A missing file answers the stream's own open code. Afterwards no music is active, so the
  // failed request also ended the ramp that was playing.
  EXPECT_EQ(sound.PlayMusic("MISSING.TPC", nullptr, true), kStreamOpenNoFirst);
  EXPECT_FALSE(sound.IsMusicActive());
}

TEST_F(SoundManagerTest, MusicSwitchedOffWaitsAndStartsFromTheBeginning) {
  const auto ramp = Ramp(Frames(3000), 9);
  WriteMono16("BGM.TPC", ramp);
  sound.SetMusicEnabled(0, false);
  // With music switched off, the request answers -2 and makes no sound, but it is kept.
  EXPECT_EQ(sound.PlayMusic("BGM.TPC", nullptr, true), -2);
  EXPECT_FALSE(sound.IsMusicActive());
  EXPECT_TRUE(AllEqual(Hear(100), 0));
  // Switching back on starts the kept request from its first sample, not from where the elapsed
  // time would have put it.
  EXPECT_EQ(sound.SetMusicEnabled(1, false), 0);
  EXPECT_TRUE(sound.IsMusicActive());
  const auto heard = Left(Hear(300));
  EXPECT_EQ(FirstDifference(heard, Slice(ramp, 0, heard.size())), "same");
  // Off again stops it; the global switch does the same for every kind.
  EXPECT_EQ(sound.SetMusicEnabled(0, false), 0);
  EXPECT_FALSE(sound.IsMusicActive());
  sound.SetMusicEnabled(1, false);
  // The mask at 0 silences music as its own switch does. The mask at 1 brings it back, because the
  // music switch is still on.
  sound.SetEnableMask(0, false);
  EXPECT_FALSE(sound.IsMusicActive());
  sound.SetEnableMask(1, false);
  EXPECT_TRUE(sound.IsMusicActive());
}

TEST_F(SoundManagerTest, PausedMusicWaitsForItsResumeWhateverTheSwitches) {
  WriteDc("BGM.TPC", 2000);
  ASSERT_EQ(sound.PlayMusic("BGM.TPC", nullptr, true), 0);
  Hear(100);
  sound.PauseMusic();
  EXPECT_FALSE(sound.IsMusicActive());
  EXPECT_TRUE(AllEqual(Hear(50), 0));
  sound.SetMusicEnabled(0, false);
  // Cycling the music switch does not undo a pause: with the switch on again, the music is still
  // inactive until ResumeMusic.
  EXPECT_EQ(sound.SetMusicEnabled(1, false), 0);
  EXPECT_FALSE(sound.IsMusicActive());
  sound.ResumeMusic();
  EXPECT_TRUE(sound.IsMusicActive());
  EXPECT_TRUE(AllEqual(Hear(50), kDc));
  sound.ResumeMusic();  // one too many
  // The count does not go below zero, so the extra resume leaves 0.
  EXPECT_EQ(sound.ActiveMusic().pauseCount, 0);
}

TEST_F(SoundManagerTest, KindSwitchesStopOneShotsAndPauseLoopsUntilOnAgain) {
  WriteDc("DC.TPC");
  ASSERT_EQ(sound.SetChannelCount(3), 0);
  for (int32_t ch = 0; ch < 3; ++ch) ASSERT_EQ(sound.LoadChannel(ch, "DC.TPC", 0, false), 0);
  // Channels 0 and 1 keep the kind they start with, which the kind-1 switch reaches. Channel 2
  // moves to kind 2 and must go on playing.
  ASSERT_EQ(sound.SetChannelKind(2, 2), 0);
  // keepOneShots is passed to SetKindEnabled. The one-shot on channel 1 survives the switch going
  // off exactly when it is true, and the looping channel is held either way.
  const struct {
    bool keepOneShots;
    bool oneShotAfterOff;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keepOneShots);
    ASSERT_EQ(sound.PlayChannel(0, true), 0);
    ASSERT_EQ(sound.PlayChannel(1, false), 0);
    ASSERT_EQ(sound.PlayChannel(2, false), 0);
    // Kind 1 off: the looping channel falls silent but keeps playState 2, the same state a looping
    // request leaves, so switching on can start it again.
    sound.SetKindEnabled(0, 1, c.keepOneShots, false);
    EXPECT_FALSE(sound.IsChannelPlaying(0));
    EXPECT_EQ(sound.GetChannel(0)->playState, 2);
    EXPECT_EQ(sound.IsChannelPlaying(1), c.oneShotAfterOff);
    EXPECT_TRUE(sound.IsChannelPlaying(2));  // another kind
    // A switched-off kind refuses to play but keeps the request.
    EXPECT_EQ(sound.PlayChannel(1, true), -1);
    EXPECT_EQ(sound.GetChannel(1)->playState, 2);
    // On again, both kind-1 channels play: channel 0 resumes, and channel 1 starts the looping
    // request it was refused while off.
    sound.SetKindEnabled(1, 1, c.keepOneShots, false);
    EXPECT_TRUE(sound.IsChannelPlaying(0));
    EXPECT_TRUE(sound.IsChannelPlaying(1));  // its looping request
    // Both are stopped so the next row starts from idle channels.
    sound.StopChannel(0);
    sound.StopChannel(1);
  }
  // A one-shot stopped while off stays silent when the kind comes back.
  ASSERT_EQ(sound.PlayChannel(0, false), 0);
  // With keepOneShots false, a one-shot playing when its kind goes off is stopped rather than
  // held.
  sound.SetKindEnabled(0, 1, false, false);
  sound.SetKindEnabled(1, 1, false, false);
  EXPECT_FALSE(sound.IsChannelPlaying(0));
}

TEST_F(SoundManagerTest, ResizingKeepsTheFirstChannelsPlaying) {
  WriteDc("DC.TPC");
  ASSERT_EQ(sound.SetChannelCount(8), 0);
  for (int32_t ch = 0; ch < 8; ++ch) {
    ASSERT_EQ(sound.LoadChannel(ch, "DC.TPC", 0, false), 0);
    ASSERT_EQ(sound.PlayChannel(ch, true), 0);
  }
  SoundChannel* third = sound.GetChannel(3);
  // A count of zero or less is refused with 1, and the eight channels stay.
  EXPECT_EQ(sound.SetChannelCount(0), 1);
  EXPECT_EQ(sound.SetChannelCount(-3), 1);
  EXPECT_EQ(sound.ChannelCount(), 8);
  // The same count is accepted with 0.
  EXPECT_EQ(sound.SetChannelCount(8), 0);
  // Shrinking drops channels from the end. The first four keep their addresses and go on playing.
  EXPECT_EQ(sound.SetChannelCount(4), 0);
  EXPECT_EQ(sound.ChannelCount(), 4);
  EXPECT_EQ(sound.GetChannel(3), third);
  for (int32_t ch = 0; ch < 4; ++ch) EXPECT_TRUE(sound.IsChannelPlaying(ch));
  // Past the new count, GetChannel answers null and PlayChannel refuses with 1.
  EXPECT_EQ(sound.GetChannel(4), nullptr);
  EXPECT_EQ(sound.PlayChannel(4, true), 1);
  // Growing adds fresh channels with nothing loaded and volume 100, not the DC channels dropped
  // before.
  EXPECT_EQ(sound.SetChannelCount(6), 0);
  EXPECT_EQ(sound.GetChannel(5)->current, nullptr);
  EXPECT_EQ(sound.GetChannel(5)->volume, 100);
}

// ------------------------------------------------------------ save state

TEST_F(SoundManagerTest, TheEmptyStateIsFifteenBytesAndLeavesNoChannels) {
  // A manager with no channels and no music saves exactly 15 bytes, the fixed part that the larger
  // blocks below grow from.
  SoundManager fresh;
  EXPECT_EQ(fresh.GetStateSize(), 15u);
  const auto block = Save(fresh);
  ASSERT_EQ(block.size(), 15u);
  WriteDc("DC.TPC");
  ASSERT_EQ(sound.SetChannelCount(4), 0);
  ASSERT_EQ(sound.LoadChannel(0, "DC.TPC", 0, false), 0);
  ASSERT_EQ(sound.PlayChannel(0, true), 0);
  size_t used = 0;
  // Loading the empty block over a live manager frees all four channels and stops the music. It
  // reports through used that all 15 bytes were read.
  EXPECT_EQ(sound.LoadState(block.data(), block.size(), &used), 0);
  EXPECT_EQ(used, 15u);
  EXPECT_EQ(sound.ChannelCount(), 0);
  EXPECT_FALSE(sound.IsMusicActive());
  // A null block is refused with 1, as is SaveState with no place to put the pointer.
  EXPECT_EQ(sound.LoadState(nullptr, 0), 1);
  uint8_t** none = nullptr;
  EXPECT_EQ(sound.SaveState(none), 1);
}

TEST_F(SoundManagerTest, StateRoundTripRestoresMusicAndLoopingChannels) {
  WriteMono16("INTRO.TPC", Ramp(Frames(300), 1));
  WriteMono16("LOOP.TPC", Ramp(Frames(800), 2));
  WriteDc("DC.TPC");
  WriteDc("ONCE.TPC");
  // Pan and volume are set before PlayMusic, which takes the loop and intro names, so all of them
  // go into the block.
  sound.SetMusicPan(-300);
  sound.SetMusicVolume(70, -1, true);
  ASSERT_EQ(sound.PlayMusic("LOOP.TPC", "INTRO.TPC", true), 0);
  ASSERT_EQ(sound.SetChannelCount(3), 0);
  // Channel 0 is loaded with true as its last argument and comes back by streamName. Channel 1 is
  // loaded with false and comes back by its buffer's resolved file name.
  ASSERT_EQ(sound.LoadChannel(0, "DC.TPC", kKeepNoSamples, true), 0);
  ASSERT_EQ(sound.SetChannelVolume(0, 40, -1), 0);
  ASSERT_EQ(sound.SetChannelPan(0, 500), 0);
  ASSERT_EQ(sound.PlayChannel(0, true), 0);
  ASSERT_EQ(sound.SetChannelKind(1, 2), 0);
  ASSERT_EQ(sound.LoadChannel(1, "ONCE.TPC", kKeepNoSamples, false), 0);
  ASSERT_EQ(sound.PlayChannel(1, false), 0);
  // A buffer sound keeps the path it resolved its name to.
  const std::string oncePath = sound.GetChannel(1)->buffer.FileName();
  EXPECT_TRUE(EndsWith(oncePath, "\\ONCE.TPC"));
  const auto block = Save(sound);
  // Past the empty 15 bytes, the music adds 9 and 10, one more than the lengths of LOOP.TPC and
  // INTRO.TPC. Each of the three channels adds 11. Each loaded channel adds its stored name plus
  // 3: DC.TPC's 6 for channel 0, and the resolved path's length for channel 1.
  EXPECT_EQ(block.size(), 15u + 9 + 10 + 3 * 11 + (6 + 3) + (oncePath.size() + 3));

  SoundManager restored;
  restored.SetTimerList(&list);
  // The target starts with one channel of kind 4, so the load is seen to replace the count and the
  // kinds.
  ASSERT_EQ(restored.SetChannelCount(1), 0);
  ASSERT_EQ(restored.SetChannelKind(0, 4), 0);
  sound.StopMusic();
  sound.FreeChannels();
  ASSERT_EQ(restored.LoadState(block.data(), block.size()), 0);
  EXPECT_EQ(restored.ActiveMusicIndex(), 1);
  const MusicStream& music = restored.ActiveMusic();
  EXPECT_EQ(music.file, "LOOP.TPC");
  EXPECT_EQ(music.intro, "INTRO.TPC");
  EXPECT_EQ(music.volume, 70);
  EXPECT_EQ(music.loop, 1);
  EXPECT_EQ(restored.musicPan, -300);
  EXPECT_TRUE(restored.IsMusicActive());
  ASSERT_EQ(restored.ChannelCount(), 3);
  // The looping stream plays again at full volume; the one-shot is loaded
  // and silent.
  const SoundChannel& looping = *restored.GetChannel(0);
  EXPECT_EQ(looping.streamName, "DC.TPC");
  EXPECT_EQ(looping.volume, 100);
  EXPECT_EQ(looping.pan, 500);
  EXPECT_EQ(looping.playState, 2);
  EXPECT_EQ(looping.kind, 1);
  EXPECT_TRUE(restored.IsChannelPlaying(0));
  const SoundChannel& once = *restored.GetChannel(1);
  EXPECT_EQ(once.buffer.FileName(), oncePath);
  EXPECT_EQ(once.kind, 2);
  EXPECT_FALSE(restored.IsChannelPlaying(1));
  // The third channel, never loaded, comes back empty.
  EXPECT_EQ(restored.GetChannel(2)->current, nullptr);
  // Saving the restored manager gives a block of the same size.
  EXPECT_EQ(Save(restored).size(), block.size());
  restored.StopMusic();
  restored.SwapMusicStreams();
  restored.StopMusic();
}

TEST_F(SoundManagerTest, ASixteenBitRawChannelComesBackWithItsEnvelope) {
  WriteDc("VOICE.TPC");
  ASSERT_EQ(sound.SetChannelCount(1), 0);
  // With kKeepSamples the decoded samples stay readable through GetSampleAt. This load alone
  // leaves the envelope peak at 0.
  ASSERT_EQ(sound.LoadChannel(0, "VOICE.TPC", kKeepSamples, false), 0);
  EXPECT_EQ(sound.GetChannel(0)->buffer.GetSampleAt(64), kDc);
  EXPECT_EQ(sound.GetChannel(0)->buffer.AmplitudePeak(), 0);
  const std::string path = sound.GetChannel(0)->buffer.FileName();
  const auto block = Save(sound);
  // source 2, name, then the kept width of 16-bit samples.
  const size_t modeAt = 15 + 2 + path.size() + 1;
  ASSERT_GT(block.size(), modeAt);
  EXPECT_EQ(block[modeAt], 2);
  // Loading the block rebuilds the buffer, and unlike the first load it also builds the envelope.
  ASSERT_EQ(sound.LoadState(block.data(), block.size()), 0);
  const BufferSound& buffer = sound.GetChannel(0)->buffer;
  EXPECT_EQ(buffer.FileName(), path);
  // The envelope of a constant sample peaks at a quarter of it.
  EXPECT_EQ(buffer.AmplitudePeak(), kDc >> 2);
}

TEST_F(SoundManagerTest, DamagedStatesAreRefusedWithNothingChanged) {
  WriteDc("DC.TPC");
  ASSERT_EQ(sound.SetChannelCount(2), 0);
  ASSERT_EQ(sound.LoadChannel(0, "DC.TPC", 0, false), 0);
  ASSERT_EQ(sound.PlayChannel(0, true), 0);
  ASSERT_EQ(sound.PlayMusic("DC.TPC", nullptr, true), 0);
  // good is the reference block. Each damaged case below is a copy of it with bytes cut or
  // overwritten.
  const auto good = Save(sound);

  // Copies good and overwrites it from offset at onward; the callers keep at plus the byte count
  // inside the block.
  auto with = [&good](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> block = good;
    std::copy(bytes.begin(), bytes.end(), block.begin() + std::ptrdiff_t(at));
    return block;
  };
  // Offset of the four-byte channel count. It comes after the first 4 bytes, the length byte at 4,
  // the 7 bytes of DC.TPC with its zero, and then 1, 4 and 1 more bytes.
  const size_t countAt = 4 + 1 + 7 + 1 + 4 + 1;
  const struct {
    const char* what;
    std::vector<uint8_t> block;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"name past the end", with(4, {250})},
      {"name without its zero", with(4 + 1 + 6, {'X'})},
      {"zero inside the name", with(4 + 1 + 2, {0})},
      {"absurd channel count", with(countAt, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"negative channel count", with(countAt, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"channel name past the end", with(countAt + 4 + 1, {200})},
  };
  // The count is read low byte first, so the two cases write 0x7FFFFFFF and -1. The last case's
  // length byte of 200 runs past the block's end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every damaged block is refused with 1 before anything is applied. The channels, channel 0's
    // play, the music and its index stay as they were, and a save afterwards still equals good
    // byte for byte.
    EXPECT_EQ(sound.LoadState(c.block.data(), c.block.size()), 1);
    EXPECT_EQ(sound.ChannelCount(), 2);
    EXPECT_TRUE(sound.IsChannelPlaying(0));
    EXPECT_TRUE(sound.IsMusicActive());
    EXPECT_EQ(sound.ActiveMusicIndex(), 0);
  }
  EXPECT_EQ(Save(sound), good);
}

// ---------------------------------------------------------------- voices

class VoiceTest : public testing::SoundManagerRig {
 protected:
  void SetUp() override {
    SoundManagerRig::SetUp();
    // Two characters; the second switched off by the player.
    const auto bytes = VoiceTableBytes("TPC", {{"HERO", {"H", "HX"}}, {"ALLY", {"A"}}});
    ASSERT_EQ(table.Read(bytes.data(), bytes.size()), VoiceTable::kOk);
    // After Read, HERO gets level 128 and ALLY is switched off. Both are marked unheard, so the
    // tests can see which calls clear the flag.
    table.Entries()[0].level = 128;
    table.Entries()[1].enabled = 0;
    for (auto& entry : table.Entries()) entry.unheard = 1;
    sound.SetVoiceTable(&table);
    ASSERT_EQ(sound.SetChannelCount(8), 0);
    ASSERT_EQ(sound.SetChannelKind(6, 4), 0);
    WriteDc("VOICE/H001.TPC");
    WriteDc("VOICE/A001.TPC");
  }
  VoiceTable table;
};

TEST_F(VoiceTest, CuesAreFoundCheckedAndLoaded) {
  SoundManager without;
  // With no voice table set, the answer is -5. A null cue, or one matching no character's cues,
  // gives -3.
  EXPECT_EQ(without.PlayVoice(6, "H001", 0, nullptr), -5);
  EXPECT_EQ(sound.PlayVoice(6, nullptr, 0, nullptr), -3);
  EXPECT_EQ(sound.PlayVoice(6, "Z001", 0, nullptr), -3);
  // Queries name the cue or the character and touch no channel.
  EXPECT_EQ(sound.PlayVoice(-1, "A001", 0, nullptr), 2);
  EXPECT_EQ(sound.PlayVoice(-2, "A001", 0, nullptr), 1);
  EXPECT_EQ(table.Entries()[1].unheard, 1);
  // A switched-off character: nothing loaded, but heard all the same.
  EXPECT_EQ(sound.PlayVoice(6, "A001", 0, nullptr), -2);
  EXPECT_EQ(table.Entries()[1].unheard, 0);
  EXPECT_EQ(sound.GetChannel(6)->current, nullptr);
  // Loaded at the character's level, not started.
  EXPECT_EQ(sound.PlayVoice(6, "H001", 0, nullptr), 0);
  EXPECT_EQ(table.Entries()[0].unheard, 0);
  // The cue resolves to a backslashed path under VOICE, although the file was written with a
  // forward slash.
  EXPECT_TRUE(EndsWith(sound.GetChannel(6)->buffer.FileName(), "\\VOICE\\H001.TPC"));
  EXPECT_EQ(sound.GetChannel(6)->level, 128);
  EXPECT_FALSE(sound.IsChannelPlaying(6));
  // A matching cue with no file, and a name too long to resolve, both answer -4.
  EXPECT_EQ(sound.PlayVoice(6, "H404", 0, nullptr), -4);
  EXPECT_EQ(sound.PlayVoice(6, ("H" + std::string(300, '1')).c_str(), 0, nullptr), -4);
  sound.kind4On = 0;
  // With kind4On cleared, the cue that loaded above now answers -2.
  EXPECT_EQ(sound.PlayVoice(6, "H001", 0, nullptr), -2);
}

TEST_F(VoiceTest, SpeakersGetTheEnvelope) {
  const int32_t speakers[] = {7, 0, 3};
  const struct {
    int32_t count;
    int32_t result;
    uint16_t peak;
  } cases[] = {
      {3, 1, kDc >> 2}, {1, -1, 0}, {0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // Three speakers give 1 and an envelope peaking at kDc >> 2. One speaker gives -1 and no
    // envelope. None gives the plain 0 load with peak 0.
    EXPECT_EQ(sound.PlayVoice(6, "H001", c.count, speakers), c.result);
    EXPECT_EQ(sound.GetChannel(6)->buffer.AmplitudePeak(), c.peak);
  }
}

TEST_F(VoiceTest, WithoutCuesTheVoiceIsAnOggFileWhateverTheExtension) {
  // The new table replaces the one from SetUp, and HERO now has no cues.
  const auto bytes = VoiceTableBytes("TPC", {{"HERO", {}}});
  ASSERT_EQ(table.Read(bytes.data(), bytes.size()), VoiceTable::kOk);
  WriteDc("VOICE/X01.OGG");
  // Under a character without cues, X01 is loaded from VOICE\X01.OGG even though the table names
  // TPC. The answer is -1, and the voice is loaded but not started.
  EXPECT_EQ(sound.PlayVoice(6, "X01", 0, nullptr), -1);
  EXPECT_TRUE(EndsWith(sound.GetChannel(6)->buffer.FileName(), "\\VOICE\\X01.OGG"));
  EXPECT_FALSE(sound.IsChannelPlaying(6));
  // X02 has no file, so the answer is -4.
  EXPECT_EQ(sound.PlayVoice(6, "X02", 0, nullptr), -4);
  // With globalOn cleared, the loadable name now answers -2.
  sound.globalOn = 0;
  EXPECT_EQ(sound.PlayVoice(6, "X01", 0, nullptr), -2);
}

}  // namespace
}  // namespace orrivel
