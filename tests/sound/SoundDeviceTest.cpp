// The sound device: creation steps and their failures, the guard buffer,
// and the device list.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/ComThread.h"
#include "base/SoundDeviceList.h"
#include "platform/AudioDevices.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "sound/SoundDevice.h"

namespace orrivel {
namespace {

using platform::AudioFailPoint;
using platform::VirtualAudioDevice;

class SoundDeviceTest : public ::testing::Test {
 protected:
  // The device factory and COM calls are put back to their defaults so that no later test inherits
  // them.
  void TearDown() override {
    SoundDevice::SetDeviceFactory(nullptr);
    SetComLibraryCallsForTest(nullptr);
  }
  // Devices come from a factory that injects the given failures; the last
  // one made is kept in `made`.
  void UseVirtualDevices(std::vector<AudioFailPoint> failures) {
    // The failures are captured by value, so every device made gets them all; made points at the
    // newest device, which the SoundDevice owns, so it is only valid while that device lives.
    SoundDevice::SetDeviceFactory([this, failures] {
      auto device = std::make_unique<VirtualAudioDevice>();
      for (AudioFailPoint point : failures) device->InjectFailure(point, true);
      made = device.get();
      return device;
    });
  }

  VirtualAudioDevice* made = nullptr;
};

// A case names the setup to fake and the result and cooperative level Create must end with.
struct CreateCase {
  const char* what;
  bool comFails;
  bool noDevice;
  std::vector<AudioFailPoint> failures;
  int32_t result;
  int32_t level;
};

TEST_F(SoundDeviceTest, CreateAnswersTheStepThatFailed) {
  // A refused priority level falls back to the normal level and still succeeds; only when both
  // levels are refused does Create fail for the level.
  const CreateCase cases[] = {
      {"all steps succeed", false, false, {}, kSoundDeviceOk, platform::kCooperativePriority},
      {"COM not ready", true, false, {}, kSoundDeviceNoCom, platform::kCooperativeNone},
      {"no device", false, true, {}, kSoundDeviceNoDevice, platform::kCooperativeNone},
      {"initialise fails", false, false, {AudioFailPoint::Initialize}, kSoundDeviceInitializeFailed,
       platform::kCooperativeNone},
      {"priority refused", false, false, {AudioFailPoint::PriorityLevel}, kSoundDeviceOk,
       platform::kCooperativeNormal},
      {"no level", false, false, {AudioFailPoint::PriorityLevel, AudioFailPoint::NormalLevel},
       kSoundDeviceNoCooperativeLevel, platform::kCooperativeNone},
      {"no guard buffer", false, false, {AudioFailPoint::CreateBuffer}, kSoundDeviceNoGuardBuffer,
       platform::kCooperativeNone},
  };
  // The flag is static so the captureless lambdas in ComLibraryCalls can read it; COM start-up
  // reports success as !failInit.
  static bool failInit = false;
  static const ComLibraryCalls failingCom{[] { return !failInit; }, [] {}};
  SetComLibraryCallsForTest(&failingCom);
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.what);
    failInit = c.comFails;
    if (c.noDevice) {
      SoundDevice::SetDeviceFactory([] { return nullptr; });
    } else {
      UseVirtualDevices(c.failures);
    }
    int window = 0;
    SoundDevice sound;
    EXPECT_EQ(sound.Create(&window, false, false, nullptr), c.result);
    EXPECT_EQ(sound.CooperativeLevel(), c.level);
    // On any failure the device, the guard buffer and the window must all be null; the window
    // pointer is kept only on success.
    EXPECT_EQ(sound.Device() != nullptr, c.result == kSoundDeviceOk);
    EXPECT_EQ(sound.GuardBuffer() != nullptr, c.result == kSoundDeviceOk);
    EXPECT_EQ(sound.Window(), c.result == kSoundDeviceOk ? static_cast<void*>(&window) : nullptr);
  }
  // Reset so the static flag does not carry into any later use.
  failInit = false;
}

TEST_F(SoundDeviceTest, GuardBufferIs800BytesOfEightBitSilence) {
  UseVirtualDevices({});
  SoundDevice sound;
  ASSERT_EQ(sound.Create(nullptr, true, true, nullptr), kSoundDeviceOk);
  auto guard = sound.GuardBuffer();
  ASSERT_TRUE(guard);
  // 800 bytes at 8000 bytes per second is 100 ms of sound.
  EXPECT_EQ(guard->Size(), 800u);
  EXPECT_EQ(guard->Format(), platform::WaveFormat::Pcm(8000, 1, 8));
  EXPECT_EQ(guard->Format().avgBytesPerSec, 8000u);
  EXPECT_EQ(guard->Format().blockAlign, 1u);
  EXPECT_EQ(guard->Flags(), platform::kBufferGetCurrentPosition2 | platform::kBufferSoftware);
  EXPECT_EQ(sound.ExtraBufferFlags(), 0x8008u);
  void *p1, *p2;
  uint32_t n1, n2;
  ASSERT_EQ(guard->Lock(0, 0, &p1, &n1, &p2, &n2, platform::kLockEntireBuffer), platform::kAudioOk);
  ASSERT_EQ(n1, 800u);
  // 0x80 is silence for unsigned 8-bit PCM.
  for (uint32_t i = 0; i < n1; ++i) ASSERT_EQ(static_cast<uint8_t*>(p1)[i], 0x80) << i;
  guard->Unlock(p1, n1, p2, n2);
  // Silence played is silence heard.
  made->StartCapture();
  guard->Play(0);
  // After 110 ms the 100 ms guard has played through once and stopped, and every captured sample
  // is 0.
  made->AdvanceMs(110);  // 100 ms of silence, then its end
  EXPECT_FALSE(guard->IsPlaying());
  for (int16_t sample : made->Capture()) ASSERT_EQ(sample, 0);
}

TEST_F(SoundDeviceTest, PlayGuardSilenceStartsTheGuardOnlyForAPlayingBuffer) {
  UseVirtualDevices({});
  SoundDevice sound;
  // With no guard, before Create or after Release, the call answers 1; after Create a null buffer
  // also answers 1.
  EXPECT_EQ(sound.PlayGuardSilence(nullptr), 1);  // no guard yet
  ASSERT_EQ(sound.Create(nullptr, false, false, nullptr), kSoundDeviceOk);
  int32_t result;
  auto buffer = sound.Device()->CreateBuffer(platform::WaveFormat::Pcm(44100, 2, 16), 0, 4000, &result);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(sound.PlayGuardSilence(nullptr), 1);
  // A target buffer that is not playing answers 0 but leaves the guard stopped.
  EXPECT_EQ(sound.PlayGuardSilence(buffer.get()), 0);
  EXPECT_FALSE(sound.GuardBuffer()->IsPlaying());
  buffer->Play(platform::kPlayLooping);
  EXPECT_EQ(sound.PlayGuardSilence(buffer.get()), 0);
  EXPECT_TRUE(sound.GuardBuffer()->IsPlaying());
  // The guard plays once even when the target buffer loops.
  EXPECT_EQ(sound.GuardBuffer()->GetStatus() & platform::kStatusLooping, 0u);
  sound.Release();
  EXPECT_EQ(sound.PlayGuardSilence(buffer.get()), 1);
}

TEST_F(SoundDeviceTest, GuardBufferCanBeStartedFromSeveralThreadsWhileTheMixerRuns) {
  UseVirtualDevices({});
  SoundDevice sound;
  ASSERT_EQ(sound.Create(nullptr, false, false, nullptr), kSoundDeviceOk);
  int32_t result;
  auto buffer = sound.Device()->CreateBuffer(platform::WaveFormat::Pcm(44100, 2, 16), 0, 4000, &result);
  buffer->Play(platform::kPlayLooping);
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  // Three threads start the guard over and over while the main thread advances the mixer 200
  // times; every call must answer 0.
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      while (!done) EXPECT_EQ(sound.PlayGuardSilence(buffer.get()), 0);
    });
  }
  for (int i = 0; i < 200; ++i) made->Advance(64);
  done = true;
  for (auto& thread : threads) thread.join();
}

// The refill threads' priority: normal until set; the steps up to the highest
// read back as set, and a value past it (a stored byte nothing
// checked) reads as normal rather than raising the threads.
TEST_F(SoundDeviceTest, ThreadPriorityReadsBackInRangeAndNormalBeyondIt) {
  SoundDevice sound;
  EXPECT_EQ(sound.ThreadPriority(), SoundDevice::kDefaultThreadPriority);
  const struct {
    uint8_t set;
    uint8_t read;
  } cases[] = {{0, 0}, {3, 3}, {4, 4}, {5, 2}, {255, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.set));
    sound.SetThreadPriority(c.set);
    EXPECT_EQ(sound.ThreadPriority(), c.read);
  }
}

TEST_F(SoundDeviceTest, DeviceListNamesTheDefaultOutputFirstWithoutIdentifier) {
  platform::SetHeadlessAudioDevices({{"Built-in Audio", "pulseaudio"}});
  EXPECT_EQ(EnumSoundDevices(), 0);
  // One headless device gives a list of two: a default entry with no identifier first, then the
  // device itself.
  ASSERT_EQ(SoundDevices().size(), 2u);
  EXPECT_FALSE(SoundDevices()[0].hasIdentifier);
  EXPECT_EQ(SoundDevices()[0].description, kDefaultSoundDeviceName);
  EXPECT_TRUE(SoundDevices()[1].hasIdentifier);
  platform::SetHeadlessAudioDevices({});
  // With no devices the call answers -1 and leaves the list empty.
  EXPECT_EQ(EnumSoundDevices(), -1);
  EXPECT_TRUE(SoundDevices().empty());
  platform::SetHeadlessAudioDevices({{"Built-in Audio", "pulseaudio"}});
  {
    // Destroying a SoundDevice clears the list it was created alongside.
    SoundDevice sound;
    EnumSoundDevices();
  }  // the device frees the list with itself
  EXPECT_TRUE(SoundDevices().empty());
  platform::SetHeadlessAudioDevices({});
}

TEST_F(SoundDeviceTest, HeadlessRunsGetTheVirtualDevice) {
  std::string why;
  // With no audio hardware the factory hands back the virtual device.
  auto device = platform::CreateAudioDevice(&why);
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->IsVirtual());
}

}  // namespace
}  // namespace orrivel
