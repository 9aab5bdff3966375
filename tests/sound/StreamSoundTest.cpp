// Stream sounds heard sample by sample through the virtual output, once with
// position notifications and once with the refill thread sleeping on the
// output's clock: a short file once and looping, an intro followed by a
// loop, seeking into the loop, pause and resume; the ring's numbers, the
// open failures, and the main thread working on a sound while its refill
// thread runs.
#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "OggFixture.h"
#include "SampleRuns.h"
#include "SoundTestRig.h"
#include "base/TimerList.h"
#include "sound/StreamSound.h"

namespace orrivel {
namespace {

using namespace testing::samples;

class StreamSoundRig : public testing::SoundTestRig {
 protected:
  // The notification switch is static on StreamSound. Setting it back on keeps a test that turned
  // it off from changing the tests after it.
  void TearDown() override {
    StreamSound::SetUseNotifications(true);
    SoundTestRig::TearDown();
  }
  // Decodes a whole file the way the stream reads it.
  std::vector<int16_t> DecodeAll(const char* name) {
    // Decodes through the rig's manager, so the expected samples share any decoder rounding with
    // what is heard.
    SoundDecoderPtr decoder(manager.CreateDecoder(name, nullptr, true, nullptr));
    EXPECT_NE(decoder, nullptr);
    if (!decoder) return {};
    // The vector is sized in 16-bit samples from GetTotalBytes, then trimmed to what Read
    // returned. When no decoder is made, it comes back empty.
    std::vector<int16_t> samples(decoder->GetTotalBytes() / 2);
    const uint32_t got = decoder->Read(samples.data(), uint32_t(samples.size() * 2));
    samples.resize(got / 2);
    return samples;
  }
  void WriteOgg(const std::string& name, uint32_t frames, double hz) {
    // A stereo sine at kRate with amplitude 12000, stored as Ogg.
    folder_.Write(name, testing::EncodeOgg(kRate, 2, testing::Sine(kRate, 2, frames, hz, 12000)));
  }
};

// Both ways of waking the refill thread must give the same sound.
class StreamSoundTest : public StreamSoundRig, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    StreamSoundRig::SetUp();
    // The parameter chooses notifications (true) or the sleeping refill thread (false) for every
    // sound opened in the test.
    StreamSound::SetUseNotifications(GetParam());
  }
};

TEST_P(StreamSoundTest, ShortFileOncePlaysThenSilenceAndStopsItself) {
  const auto file = Ramp(Frames(500), 1);
  WriteMono16("SHORT.TPC", file);
  StreamSound sound(nullptr);
  ASSERT_EQ(sound.Open("SHORT.TPC", nullptr), kStreamOpenOk);
  // NotificationsInForce reports what Open achieved. With nothing failing, it equals the switch.
  EXPECT_EQ(sound.NotificationsInForce(), GetParam());
  ASSERT_EQ(sound.Play(), 0);
  // Everything heard after the file's samples is silence: nothing repeats.
  const auto heard = Left(Hear(2500));
  EXPECT_EQ(FirstDifference(Slice(heard, 0, file.size()), file), "same");
  EXPECT_TRUE(testing::SoundTestRig::AllEqual(Slice(heard, file.size(), heard.size() - file.size()), 0));
  // At its end the sound stops itself with the position back at 0, and a new Play starts from the
  // first sample.
  EXPECT_FALSE(sound.IsPlaying(nullptr, nullptr));
  EXPECT_EQ(sound.GetPositionMs(), 0u);
  // It plays again from the start.
  ASSERT_EQ(sound.Play(), 0);
  EXPECT_EQ(FirstDifference(Slice(Left(Hear(600)), 0, file.size()), file), "same");
}

TEST_P(StreamSoundTest, ShortFileLoopsWithoutGapUntilStop) {
  const auto file = Ramp(Frames(700), 2);
  WriteMono16("LOOP.TPC", file);
  StreamSound sound(nullptr);
  ASSERT_EQ(sound.Open("LOOP.TPC", nullptr), kStreamOpenOk);
  ASSERT_EQ(sound.PlayLooping(), 0);
  const auto heard = Left(Hear(9000));
  // With no intro, IntroThenLoop is the file repeated end to end, so a gap or skip at the loop
  // point shows as a first difference.
  EXPECT_EQ(FirstDifference(heard, IntroThenLoop({}, file, heard.size())), "same");
  EXPECT_TRUE(sound.IsPlaying(nullptr, nullptr));
  // The position wraps inside the file's 700 ms instead of growing.
  EXPECT_LT(sound.GetPositionMs(), 700u);
  EXPECT_EQ(sound.Stop(), 0);
  EXPECT_FALSE(sound.IsPlaying(nullptr, nullptr));
  EXPECT_TRUE(testing::SoundTestRig::AllEqual(Hear(100), 0));
}

TEST_P(StreamSoundTest, OggIntroThenLoopRepeatsTheLoopWithoutGapAndPositionWrapsToTheIntro) {
  WriteOgg("INTRO.OGG", Frames(300), 440);
  WriteOgg("MAIN.OGG", Frames(1000), 330);
  const auto intro = DecodeAll("INTRO.OGG");
  const auto loop = DecodeAll("MAIN.OGG");
  // Two samples per frame, as the Ogg files are stereo.
  ASSERT_EQ(intro.size(), size_t(Frames(300)) * 2);
  StreamSound sound(nullptr);
  ASSERT_EQ(sound.Open("INTRO.OGG", "MAIN.OGG"), kStreamOpenOk);
  // The length counts the intro and the loop once each: 300 + 1000 ms.
  EXPECT_EQ(sound.GetLengthMs(), 1300u);
  ASSERT_EQ(sound.PlayLooping(), 0);
  Output().StartCapture();
  bool reachedLoop = false;
  bool wrapped = false;
  uint32_t last = 0;
  // 70 steps of 100 ms make 7000 ms, enough to pass the intro and go round the 1000 ms loop
  // several times.
  for (int step = 0; step < 70; ++step) {
    Output().AdvanceMs(100);
    const uint32_t position = sound.GetPositionMs();
    EXPECT_LE(position, 1300u);
    // Once the loop is reached, the position wraps within it and never falls back below the
    // intro's 300.
    if (reachedLoop) {
      EXPECT_GE(position, 300u) << "at step " << step;
    }
    reachedLoop = reachedLoop || position >= 300;
    wrapped = wrapped || position < last;
    last = position;
  }
  EXPECT_TRUE(wrapped);
  const auto heard = Output().Capture();
  // All captured output must be the decoded intro followed by the decoded loop, repeated.
  EXPECT_EQ(FirstDifference(heard, IntroThenLoop(intro, loop, heard.size())), "same");
}

TEST_P(StreamSoundTest, IntroAndSecondOnceEndTogether) {
  const auto intro = Ramp(Frames(300), 3);
  const auto rest = Ramp(Frames(400), 4);
  WriteMono16("A.TPC", intro);
  WriteMono16("B.TPC", rest);
  StreamSound sound(nullptr);
  ASSERT_EQ(sound.Open("A.TPC", "B.TPC"), kStreamOpenOk);
  ASSERT_EQ(sound.Play(), 0);
  const auto heard = Left(Hear(2000));
  // Played once, the second file follows the first with no gap, then 500 ms of silence, and the
  // sound stops.
  EXPECT_EQ(FirstDifference(Slice(heard, 0, intro.size() + rest.size()), Concat({intro, rest})), "same");
  EXPECT_TRUE(testing::SoundTestRig::AllEqual(Slice(heard, intro.size() + rest.size(), Frames(500)), 0));
  EXPECT_FALSE(sound.IsPlaying(nullptr, nullptr));
}

TEST_P(StreamSoundTest, SeekIntoTheSecondFilePlaysOnFromThere) {
  const auto intro = Ramp(Frames(300), 5);
  const auto loop = Ramp(Frames(1000), 6);
  WriteMono16("I.TPC", intro);
  WriteMono16("L.TPC", loop);
  StreamSound sound(nullptr);
  ASSERT_EQ(sound.Open("I.TPC", "L.TPC"), kStreamOpenOk);
  ASSERT_EQ(sound.PlayLooping(), 0);
  Hear(200);
  // 800 ms is past the 300 ms intro, 500 ms into the loop. The position reads 800 at once and
  // playing goes on.
  ASSERT_EQ(sound.SeekMs(800), 0);
  EXPECT_EQ(sound.GetPositionMs(), 800u);
  EXPECT_TRUE(sound.IsPlaying(nullptr, nullptr));
  const auto heard = Left(Hear(5000));
  // What is heard next is the loop's last 500 ms, then the whole loop repeated.
  EXPECT_EQ(FirstDifference(heard, IntroThenLoop(Slice(loop, Frames(500), Frames(500)), loop, heard.size())),
            "same");
  // A stopped sound seeks without starting, and plays from there when asked.
  sound.Stop();
  // 100 ms is inside the intro, so the next play starts at the intro's frame Frames(100).
  ASSERT_EQ(sound.SeekMs(100), 0);
  EXPECT_FALSE(sound.IsPlaying(nullptr, nullptr));
  ASSERT_EQ(sound.PlayLooping(), 0);
  const auto again = Left(Hear(1000));
  EXPECT_EQ(FirstDifference(again, Slice(IntroThenLoop(intro, loop, Frames(2000)), Frames(100), again.size())),
            "same");
}

TEST_P(StreamSoundTest, PauseHoldsThePlaceAndResumeGoesOn) {
  const auto file = Ramp(Frames(1500), 7);
  WriteMono16("P.TPC", file);
  StreamSound sound(nullptr);
  ASSERT_EQ(sound.Open("P.TPC", nullptr), kStreamOpenOk);
  // Pause on a sound that is not playing gives 3, and Resume with no pause gives 2.
  EXPECT_EQ(sound.Pause(), 3);  // not playing
  EXPECT_EQ(sound.Resume(), 2);
  ASSERT_EQ(sound.PlayLooping(), 0);
  const auto before = Left(Hear(1250));
  ASSERT_EQ(sound.Pause(), 0);
  // Pauses nest, so the first of the two resumes leaves the sound paused.
  ASSERT_EQ(sound.Pause(), 0);  // nested
  EXPECT_FALSE(sound.IsPlaying(nullptr, nullptr));
  EXPECT_TRUE(testing::SoundTestRig::AllEqual(Hear(700), 0));
  ASSERT_EQ(sound.Resume(), 0);
  EXPECT_FALSE(sound.IsPlaying(nullptr, nullptr));
  ASSERT_EQ(sound.Resume(), 0);
  const auto after = Left(Hear(5000));
  const auto all = Concat({before, after});
  // The run heard before and everything after join with nothing lost, so a pause holds the place
  // in the file rather than in time.
  EXPECT_EQ(FirstDifference(all, IntroThenLoop({}, file, all.size())), "same");
}

// The position is what the refill thread counted at its last pass: it moves
// once per pass (every eighth of the ring while the thread sleeps, every
// quarter when it is notified), never runs ahead of the sound and never lags
// it by more than one such step, also after a rewind to the start.
TEST_P(StreamSoundTest, PositionMovesWithEachRefillPassAndNeverRunsAhead) {
  WriteMono16("LONG.TPC", Ramp(Frames(6000), 8));
  StreamSound sound(nullptr);
  ASSERT_EQ(sound.Open("LONG.TPC", nullptr), kStreamOpenOk);
  // The ring holds four seconds, so notified passes come each quarter, 1000 ms, and sleeping
  // passes each eighth, 500 ms.
  const uint32_t stepMs = GetParam() ? 1000 : 500;
  constexpr uint32_t kQuantumMs = 10;  // the virtual output wakes a thread within one mix quantum
  for (const bool rewound : {false, true}) {
    SCOPED_TRACE(rewound ? "after a rewind" : "first play");
    // Seeking to 0 after the first run must restart the counting from zero too.
    if (rewound) ASSERT_EQ(sound.SeekMs(0), 0);
    ASSERT_EQ(sound.Play(), 0);
    std::vector<uint32_t> seen;
    for (uint32_t played = 100; played < 3000; played += 100) {
      Output().AdvanceMs(100);
      const uint32_t position = sound.GetPositionMs();
      EXPECT_LE(position, played) << "at " << played;
      // The lag stays below one pass plus one mix quantum.
      EXPECT_LT(played - std::min(position, played), stepMs + kQuantumMs) << "at " << played;
      if (seen.empty() || seen.back() != position) seen.push_back(position);
    }
    // Over 2900 ms, that is 2900 / 1000 + 1 = 3 positions when notified and 2900 / 500 + 1 = 6
    // when sleeping. More means the position moved between passes; fewer means a pass was missed.
    EXPECT_EQ(seen.size(), 2900 / stepMs + 1) << "distinct positions, the first " << seen.front();
  }
}

// Names the two runs Notified and Sleeping.
INSTANTIATE_TEST_SUITE_P(Wakes, StreamSoundTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Notified" : "Sleeping"; });

TEST_F(StreamSoundRig, RingPrefillAndNotificationsFollowTheDataRate) {
  WriteOgg("CD.OGG", Frames(200), 440);
  StreamSound sound(nullptr);
  ASSERT_EQ(sound.Open("CD.OGG", nullptr), kStreamOpenOk);
  // The ring is four seconds long: the 800-byte-a-second file below gets 3200 bytes. So 705600
  // means 176400 bytes a second here, and the prefill of 617400 is seven eighths of the ring.
  EXPECT_EQ(sound.RingBytes(), 705600u);
  EXPECT_EQ(sound.PrefillBytes(), 617400u);
  std::vector<uint32_t> offsets;
  for (const auto& n : sound.NotifyPositions()) offsets.push_back(n.offset);
  // One notification per quarter, the last at the ring's final byte 705599 rather than one past
  // its end, and one more at stop.
  EXPECT_EQ(offsets, (std::vector<uint32_t>{176400, 352800, 529200, 705599, platform::kNotifyAtStop}));
  EXPECT_EQ(sound.GetBuffer()->Format().extraSize, 0);
}

// Failures a test can inject into the steps of Open.
class InjectedStream final : public StreamSound {
 public:
  // Bit flags, so one case can combine failures.
  enum Fail : uint32_t { kFullControl = 1, kAnyBuffer = 2, kThrow = 4, kNoNotify = 8, kNotifyRefused = 16 };
  explicit InjectedStream(uint32_t fail) : StreamSound(nullptr), fail_(fail) {}

 protected:
  std::shared_ptr<platform::SoundBuffer> CreateBuffer(const platform::WaveFormat& format, uint32_t flags,
                                                      uint32_t bytes) override {
    // A throw here must be caught by Open and answered as kStreamOpenFailed.
    if (fail_ & kThrow) throw std::runtime_error("out of handles");
    // kFullControl fails only requests that ask for pan control, so a retry without pan succeeds
    // and the open reports a volume-only result.
    if ((fail_ & kAnyBuffer) || ((fail_ & kFullControl) && (flags & platform::kBufferCtrlPan))) return nullptr;
    return StreamSound::CreateBuffer(format, flags, bytes);
  }
  bool HasNotifyControl(const platform::SoundBuffer& buffer) override {
    return !(fail_ & kNoNotify) && StreamSound::HasNotifyControl(buffer);
  }
  int32_t SetNotifyPositions(platform::SoundBuffer& buffer,
                             const std::vector<platform::PositionNotify>& positions) override {
    return (fail_ & kNotifyRefused) ? platform::kAudioFailed : StreamSound::SetNotifyPositions(buffer, positions);
  }

 private:
  uint32_t fail_;
};

TEST_F(StreamSoundRig, OpenAnswersEachFailureAndReducedResult) {
  WriteMono16("ONE.TPC", Ramp(Frames(300), 8));
  WriteMono16("TWO.TPC", Ramp(Frames(300), 9));
  WriteMono16("SLOW.TPC", Ramp(Frames(300), 9), 22050);
  // A file with no samples counts as a missing first file.
  WriteMono16("EMPTY.TPC", {});
  struct Case {
    const char* name;
    uint32_t fail;
    const char* first;
    const char* second;
    int32_t expected;
  };
  const Case cases[] = {
      {"no name", 0, nullptr, nullptr, kStreamOpenNoDevice},
      {"first missing", 0, "NONE.TPC", nullptr, kStreamOpenNoFirst},
      {"first without samples", 0, "EMPTY.TPC", nullptr, kStreamOpenNoFirst},
      {"second missing", 0, "ONE.TPC", "NONE.TPC", kStreamOpenNoSecond},
      {"second at another rate", 0, "ONE.TPC", "SLOW.TPC", kStreamOpenRateMismatch},
      {"no buffer", InjectedStream::kAnyBuffer, "ONE.TPC", nullptr, kStreamOpenNoBuffer},
      {"thrown", InjectedStream::kThrow, "ONE.TPC", nullptr, kStreamOpenFailed},
      {"volume only", InjectedStream::kFullControl, "ONE.TPC", "TWO.TPC", kStreamOpenVolumeOnly},
      {"no notifications", InjectedStream::kNoNotify, "ONE.TPC", nullptr, kStreamOpenNoNotify},
      {"volume only, no notifications", InjectedStream::kFullControl | InjectedStream::kNoNotify, "ONE.TPC",
       nullptr, kStreamOpenVolumeOnlyNoNotify},
      {"notifications refused", InjectedStream::kNotifyRefused, "ONE.TPC", nullptr, kStreamOpenNotifyRefused},
      {"volume only, refused", InjectedStream::kFullControl | InjectedStream::kNotifyRefused, "ONE.TPC", nullptr,
       kStreamOpenVolumeOnlyRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InjectedStream sound(c.fail);
    const int32_t result = sound.Open(c.first, c.second);
    EXPECT_EQ(result, c.expected);
    // Positive answers are failures: no buffer, a position of 0xFFFFFFFF, and Play refused.
    if (result > 0) {
      EXPECT_EQ(sound.GetBuffer(), nullptr);
      EXPECT_EQ(sound.GetPositionMs(), 0xFFFFFFFFu);
      EXPECT_EQ(sound.Play(), kStreamStartNoBuffer);
      continue;
    }
    // A reduced open still plays, its thread sleeping without notifications.
    EXPECT_EQ(sound.NotificationsInForce(), result == 0 || result == -1);
    ASSERT_EQ(sound.Play(), 0);
    // The first ten samples heard are ONE.TPC's.
    EXPECT_EQ(Slice(Left(Hear(100)), 0, 10), Slice(Ramp(Frames(300), 8), 0, 10));
    EXPECT_TRUE(sound.IsPlaying(nullptr, nullptr));
  }
  // With no sound device, Open answers kStreamOpenNoDevice. The previous device is then put back
  // for the tests that follow.
  SoundDevice* previous = SetSoundDevice(nullptr);
  StreamSound orphan(nullptr);
  EXPECT_EQ(orphan.Open("ONE.TPC", nullptr), kStreamOpenNoDevice);
  SetSoundDevice(previous);
}

// Below 1000 bytes a second the ring holds less than a byte a millisecond:
// the thread still sleeps between refills, and the sound ends by itself.
TEST_F(StreamSoundRig, SlowFormatSleepsAtLeastAMillisecondAndPlays) {
  StreamSound::SetUseNotifications(false);
  // 800 frames a second, mono and 8-bit, is 800 bytes a second. 2400 bytes make three seconds, and
  // the 3200-byte ring is four.
  std::vector<uint8_t> pcm(800 * 3);
  // Unsigned 8-bit samples rising from 0x80 in a sawtooth of 64 steps.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(0x80 + (i % 64));
  folder_.Write("SLOW8.TPC", testing::MakeTestPcm(800, 1, 8, pcm));
  StreamSound sound(nullptr);
  ASSERT_EQ(sound.Open("SLOW8.TPC", nullptr), kStreamOpenOk);
  EXPECT_EQ(sound.RingBytes(), 3200u);
  ASSERT_EQ(sound.Play(), 0);
  // 5000 ms outlasts the three-second file. More than two refill passes shows the thread woke
  // again and again rather than once.
  Hear(5000);
  EXPECT_FALSE(sound.IsPlaying(nullptr, nullptr));
  EXPECT_GT(sound.RefillPasses(), 2u);
}

// A fade-out of a stream that ends by itself: the refill thread stops the
// buffer, and the fade finishes at its next step on this thread.
TEST_F(StreamSoundRig, FadeSeesTheNaturalEndAtItsNextStep) {
  WriteMono16("END.TPC", Ramp(Frames(400), 10));
  StreamSound sound(nullptr);
  ASSERT_EQ(sound.Open("END.TPC", nullptr), kStreamOpenOk);
  ASSERT_EQ(sound.Play(), 0);
  TimerList list;
  // The 60-second fade is still running when the 400 ms file ends.
  ASSERT_EQ(sound.StartFadeOut(&list, 60000), kFadeOutOk);
  Hear(2000);
  EXPECT_FALSE(sound.IsPlaying(nullptr, nullptr));
  // The refill thread has stopped the buffer, but the fade task goes only at the list's next step
  // on this thread, 100 ms later.
  EXPECT_TRUE(sound.HasFadeTask());
  clock.Advance(100);
  list.Step(clock.TickMs());
  EXPECT_FALSE(sound.HasFadeTask());
  EXPECT_EQ(sound.GetFadeState(), kSoundNoFade);
}

// The main thread plays, seeks, pauses, stops and closes while another
// thread keeps the output running and the refill thread refills.
TEST_F(StreamSoundRig, MainThreadOperationsWhileTheRefillThreadRuns) {
  WriteMono16("X.TPC", Ramp(Frames(600), 11));
  WriteMono16("Y.TPC", Ramp(Frames(900), 12));
  // Once with each way of waking the refill thread.
  for (bool notify : {true, false}) {
    StreamSound::SetUseNotifications(notify);
    StreamSound sound(nullptr);
    ASSERT_EQ(sound.Open("X.TPC", "Y.TPC"), kStreamOpenOk);
    std::atomic<bool> done{false};
    // Keeps the output moving in 2205-frame steps on its own thread, so refills overlap the main
    // thread's calls.
    std::thread output([&] {
      while (!done) Output().Advance(2205);
    });
    // Forty rounds cycle through eight operations. Rounds 7, 15, 23, 31 and 39 close and reopen,
    // with the second file only on 7, 23 and 39.
    for (int round = 0; round < 40; ++round) {
      switch (round % 8) {
        case 0: sound.PlayLooping(); break;
        case 1: sound.SeekMs(uint32_t(round * 37 % 1500)); break;
        case 2: sound.Pause(); break;
        case 3: sound.Resume(); break;
        case 4: sound.SetVolume(round * 5); break;
        case 5: sound.Play(); break;
        case 6: sound.Stop(); break;
        default:
          sound.Close();
          ASSERT_EQ(sound.Open("X.TPC", round % 16 == 7 ? "Y.TPC" : nullptr), kStreamOpenOk);
          break;
      }
      // Answers go unchecked here; only the reopens are asserted.
      sound.GetPositionMs();
      sound.IsPlaying(nullptr, nullptr);
      std::this_thread::yield();
    }
    sound.Close();
    done = true;
    output.join();
  }
}

}  // namespace
}  // namespace orrivel
