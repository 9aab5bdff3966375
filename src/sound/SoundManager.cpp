/*
 * Mixes music and numbered channels under shared levels and on/off switches. Two music streams sit
 * behind an index that picks the active one, and the music operations finish the music timer tasks
 * before they change it. Each channel owns a stream and a buffer sound and points at whichever was
 * loaded. Its attenuation is volume times level, scaled by the master level and, for kind 4, the
 * voice level. Switch setters record the switch first and then start or stop what it governs, so a
 * piece or looping channel recorded while off starts when switched on.
 */
#include "sound/SoundManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "base/Cp932.h"
#include "base/ScopedLock.h"
#include "base/TimerList.h"

namespace orrivel {
namespace {

std::atomic<SoundManager*> g_soundManager{nullptr};

int32_t ClampLevel(int32_t level) { return std::clamp(level, 0, SoundManager::kFullLevel); }

bool NameTooLong(const char* name) { return std::strlen(name) > SoundManager::kMaxNameBytes; }

bool Playing(SoundBase& sound) { return sound.IsPlaying(nullptr, nullptr); }

}  // namespace

SoundManager* GetSoundManager() { return g_soundManager.load(std::memory_order_acquire); }
SoundManager* SetSoundManager(SoundManager* manager) { return g_soundManager.exchange(manager); }

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() {
  FinishMusicTasks();
  FreeChannels();
}

// Without a timer list there is nothing to stop; otherwise every task of each music type is
// stopped.
void SoundManager::FinishMusicTasks() {
  if (!timerList_) return;
  for (int32_t type : kMusicTaskTypes) timerList_->StopType(type);
}

// ---------------------------------------------------------------- levels

void SoundManager::SetMasterLevel(int32_t level, bool onlyPersistent) {
  masterLevel = ClampLevel(level);
  // Ending the ducking first puts the music level back, so the master
  // applies to the level the player chose, not to the lowered one.
  CancelDucking();
  // Passing musicLevel re-applies the music at the new master; each channel is refreshed with -1,
  // -1, which keeps its volume and level.
  SetMusicVolume(-1, musicLevel, true);
  for (size_t i = 0; i < channels_.size(); ++i) {
    const SoundChannel& channel = *channels_[i];
    // With onlyPersistent only channels with kind bit 1 that loop or hold their stream are
    // refreshed.
    if (onlyPersistent && !((channel.kind & 1) && (channel.playState == 2 || channel.current == &channel.stream)))
      continue;
    SetChannelVolume(int32_t(i), -1, -1);
  }
}

void SoundManager::SetVoiceLevel(int32_t level) {
  voiceLevel = ClampLevel(level);
  for (size_t i = 0; i < channels_.size(); ++i) {
    // Channels are picked by the voice bit, but ChannelAttenuationLevel uses voiceLevel only for
    // kind 4 exactly, so a mixed kind such as 5 gets no change from it.
    if (channels_[i]->kind & 4) SetChannelVolume(int32_t(i), -1, -1);
  }
}

void SoundManager::SetEnableMask(uint8_t on, bool keepOneShots) {
  if (on == globalOn) return;
  globalOn = on;
  // The forced calls re-apply each stored switch under the new global one; an unchanged mask
  // returns before them.
  SetMusicEnabled(musicOn, true);
  SetKindEnabled(kind1On, 1, keepOneShots, true);
  SetKindEnabled(kind2On, 2, keepOneShots, true);
  SetKindEnabled(kind4On, 4, keepOneShots, true);
}

int32_t SoundManager::SetMusicEnabled(uint8_t on, bool force) {
  if (on == musicOn && !force) return 0;
  ScopedLock hold(lock_);
  musicOn = on;
  if (!(on && globalOn)) {
    // Names and settings stay, so that switching on again restarts the piece.
    for (MusicStream& stream : music_) {
      if (Playing(stream.sound)) stream.sound.Stop();
    }
    return 0;
  }
  MusicStream& stream = ActiveMusic();
  // A playing piece, a pause still counted or no stored name leaves the stream as it is. The
  // result is the open's code, above 0 on failure.
  if (Playing(stream.sound) || stream.pauseCount != 0 || !stream.file) return 0;
  const int32_t opened =
      OpenActiveMusic(stream.file->c_str(), stream.intro && !stream.intro->empty() ? stream.intro->c_str() : nullptr);
  // A reduced open (no notifications, volume only) still plays, as it does
  // for PlayMusic.
  if (opened <= 0) StartActiveMusic();
  return opened;
}

void SoundManager::SetKindEnabled(uint8_t on, uint8_t kindMask, bool keepOneShots, bool force) {
  bool changed = false;
  // Every kind bit in the mask takes the same value; changed is set if any of them differed.
  for (uint8_t bit : {uint8_t(1), uint8_t(2), uint8_t(4)}) {
    if (!(kindMask & bit)) continue;
    uint8_t& stored = bit == 1 ? kind1On : bit == 2 ? kind2On : kind4On;
    if (stored != on) changed = true;
    stored = on;
  }
  if (!changed && !force) return;
  if (kindMask == 0) return;
  ScopedLock hold(lock_);
  const bool effective = on && globalOn;
  for (size_t i = 0; i < channels_.size(); ++i) {
    SoundChannel& channel = *channels_[i];
    if (!(channel.kind & kindMask)) continue;
    // Looping channels keep playState 2 while stopped, so switching the kind on restarts them. A
    // one-shot is stopped, and its state cleared, only without keepOneShots.
    if (channel.playState == 2 && channel.current) {
      if (effective) {
        channel.current->PlayLooping();
      } else {
        channel.current->Stop();
      }
    } else if (!effective && !keepOneShots) {
      StopChannel(int32_t(i));
    }
  }
}

void SoundManager::ApplyChannelLevels(int32_t level, bool onlyPersistent, uint8_t kindMask) {
  for (size_t i = 0; i < channels_.size(); ++i) {
    const SoundChannel& channel = *channels_[i];
    if (!(channel.kind & kindMask)) continue;
    // onlyPersistent keeps only looping channels and those with a loaded stream.
    if (onlyPersistent && channel.playState != 2 && !channel.streamName) continue;
    SetChannelVolume(int32_t(i), -1, level);
  }
}

// ----------------------------------------------------------------- music

bool SoundManager::IsPlayingPiece(MusicStream& stream, const char* file, const char* intro) {
  // File names compare without letter case in CP932. A non-empty intro must equal the stored one
  // exactly, and a null or empty intro matches any stored intro.
  if (!file || !stream.file || cp932::CompareNoCase(*stream.file, file) != 0) return false;
  // An empty intro is no intro, as PlayMusic takes it.
  if (intro && *intro && !(stream.intro && *stream.intro == intro)) return false;
  return Playing(stream.sound);
}

int32_t SoundManager::OpenActiveMusic(const char* file, const char* intro) {
  if (!file) return 1;
  StreamSound& sound = ActiveMusic().sound;
  // With an intro, the intro goes first and the file second.
  return intro && *intro ? sound.Open(intro, file) : sound.Open(file, nullptr);
}

int32_t SoundManager::StartActiveMusic() {
  MusicStream& stream = ActiveMusic();
  stream.sound.SetPan(musicPan);
  // -1, -1 changes nothing stored and only re-applies the attenuation.
  SetMusicVolume(-1, -1, false);
  return stream.loop ? stream.sound.PlayLooping() : stream.sound.Play();
}

void SoundManager::CloseActiveMusic() {
  ScopedLock hold(lock_);
  MusicStream& stream = ActiveMusic();
  stream.sound.Close();
  stream.file.reset();
  stream.intro.reset();
  stream.pauseCount = 0;
}

int32_t SoundManager::PlayMusic(const char* file, const char* intro, bool looping) {
  FinishMusicTasks();
  ScopedLock hold(lock_);
  // A length byte holds the name's length + 1 in the saved state.
  if (!file || NameTooLong(file) || (intro && NameTooLong(intro))) return 1;
  MusicStream& stream = ActiveMusic();
  stream.pauseCount = 0;
  // pauseCount is already cleared when the same piece is found playing (-1).
  if (IsPlayingPiece(stream, file, intro)) return -1;
  const bool canPlay = musicOn && globalOn;
  // Copies first: the names may be the stored ones.
  std::string fileCopy(file);
  std::optional<std::string> introCopy;
  if (intro && *intro) introCopy.emplace(intro);
  // Names are cleared before the open, so a failed open (code above 0) leaves none stored.
  stream.file.reset();
  stream.intro.reset();
  if (canPlay) {
    const int32_t opened = OpenActiveMusic(fileCopy.c_str(), introCopy ? introCopy->c_str() : nullptr);
    if (opened > 0) return opened;
  }
  stream.intro = std::move(introCopy);
  stream.file = std::move(fileCopy);
  stream.loop = looping ? 1 : 0;
  // While switched off, the names and loop flag are kept and SetMusicEnabled opens and starts them
  // later.
  if (!canPlay) return -2;
  StartActiveMusic();
  return 0;
}

void SoundManager::StopMusic() {
  FinishMusicTasks();
  CloseActiveMusic();
}

int32_t SoundManager::PauseMusic() {
  MusicStream& stream = ActiveMusic();
  // The count has no upper limit, and SetMusicEnabled starts nothing while it is above 0.
  ++stream.pauseCount;
  return stream.sound.Pause();
}

int32_t SoundManager::ResumeMusic() {
  MusicStream& stream = ActiveMusic();
  // A resume without a pause must not leave a count that keeps the music
  // from ever being switched on again.
  if (stream.pauseCount > 0) --stream.pauseCount;
  return stream.sound.Resume();
}

void SoundManager::SetMusicVolume(int32_t volume, int32_t level, bool cancelDucking) {
  MusicStream& stream = ActiveMusic();
  // A negative volume or level keeps the stored one; larger values are capped at 100 and 256.
  if (volume >= 0) stream.volume = std::min(volume, kFullVolume);
  if (level >= 0) {
    if (cancelDucking) CancelDucking();
    musicLevel = std::min(level, kFullLevel);
  }
  stream.sound.SetVolume(MusicAttenuationLevel());
}

int32_t SoundManager::MusicAttenuationLevel() const {
  const MusicStream& stream = music_[active_];
  // Example: volume 50, musicLevel 128 and masterLevel 256 give 50*128/100 = 64, then 64*256 >> 8
  // = 64. Full settings give 256.
  return (stream.volume * musicLevel) / 100 * masterLevel >> 8;
}

void SoundManager::SetMusicPan(int32_t pan) {
  musicPan = pan;
  ActiveMusic().sound.SetPan(pan);
}

bool SoundManager::IsMusicActive() { return Playing(music_[0].sound) || Playing(music_[1].sound); }

// -------------------------------------------------------------- channels

int32_t SoundManager::SetChannelCount(int32_t count) {
  // The equal-count check comes first, so a count of 0 with no channels returns 0, not 1.
  if (count == ChannelCount()) return 0;
  if (count <= 0) return 1;
  if (count > kMaxChannels) return 2;
  // Ducking follows a channel, so it is ended before channels move or go.
  if (!channels_.empty()) CancelDucking();
  try {
    std::vector<std::unique_ptr<SoundChannel>> resized;
    resized.reserve(size_t(count));
    // The first kept channels move over unchanged, new ones take the SoundChannel defaults, and
    // the rest are destroyed. On a failed allocation every channel is freed, not only the new
    // ones.
    const size_t kept = std::min(size_t(count), channels_.size());
    for (size_t i = 0; i < size_t(count); ++i) {
      resized.push_back(i < kept ? std::move(channels_[i]) : std::make_unique<SoundChannel>());
    }
    for (size_t i = kept; i < channels_.size(); ++i) {
      if (channels_[i]) DestroyChannel(*channels_[i]);
    }
    channels_ = std::move(resized);
  } catch (const std::bad_alloc&) {
    FreeChannels();
    return 2;
  }
  return 0;
}

void SoundManager::DestroyChannel(SoundChannel& channel) {
  // Both sounds are closed, whichever of them current points at.
  StopChannelFadeTask(channel);
  channel.current = nullptr;
  channel.streamName.reset();
  channel.buffer.Close();
  channel.stream.Close();
}

void SoundManager::FreeChannels() {
  CancelDucking();
  for (auto& channel : channels_) {
    if (channel) DestroyChannel(*channel);
  }
  channels_.clear();
}

int32_t SoundManager::ChannelAttenuationLevel(const SoundChannel& channel) const {
  int32_t level = (channel.level * channel.volume) / 100 * masterLevel >> 8;
  // Example: level 256, volume 100 and master 256 give 256; kind 4 with voiceLevel 128 then gives
  // 128.
  if (channel.kind == 4) level = level * voiceLevel >> 8;
  return level;
}

int32_t SoundManager::SetChannelVolume(int32_t ch, int32_t volume, int32_t level) {
  if (!ValidChannel(ch)) return 1;
  SoundChannel& channel = *channels_[size_t(ch)];
  if (volume >= 0) channel.volume = std::min(volume, kFullVolume);
  if (level >= 0) channel.level = std::min(level, kFullLevel);
  const int32_t attenuationLevel = ChannelAttenuationLevel(channel);
  channel.stream.SetVolume(attenuationLevel);
  channel.buffer.SetVolume(attenuationLevel);
  return 0;
}

int32_t SoundManager::SetChannelPan(int32_t ch, int32_t pan) {
  if (!ValidChannel(ch)) return 1;
  SoundChannel& channel = *channels_[size_t(ch)];
  channel.pan = pan;
  if (channel.current) channel.current->SetPan(pan);
  return 0;
}

int32_t SoundManager::SetChannelKind(int32_t ch, uint8_t kind) {
  if (!ValidChannel(ch)) return 1;
  // A kind needs at least one of the bits 1, 2 and 4.
  if (!(kind & 7)) return 2;
  channels_[size_t(ch)]->kind = kind;
  return 0;
}

int32_t SoundManager::LoadChannel(int32_t ch, const char* fileName, int32_t bufferMode, bool asStream) {
  if (!ValidChannel(ch) || !fileName || NameTooLong(fileName)) return 1;
  UnloadChannel(ch);
  SoundChannel& channel = *channels_[size_t(ch)];
  // Only kinds 2 and 4 exactly take their own default, and only when it is 0 or more. For example,
  // kind 4 with defaultLevelKind4 128 loads at 128.
  int32_t level = defaultLevel;
  if (channel.kind == 2 && defaultLevelKind2 >= 0) {
    level = defaultLevelKind2;
  } else if (channel.kind == 4 && defaultLevelKind4 >= 0) {
    level = defaultLevelKind4;
  }
  channel.volume = kFullVolume;
  channel.level = ClampLevel(level);
  const int32_t attenuationLevel = ChannelAttenuationLevel(channel);
  // The volume is set before the open. On a failed open (2), the channel stays unloaded as
  // UnloadChannel left it.
  if (asStream) {
    channel.stream.SetVolume(attenuationLevel);
    if (channel.stream.Open(fileName, nullptr) > 0) return 2;
    channel.streamName.emplace(fileName);
    channel.current = &channel.stream;
  } else {
    channel.buffer.SetVolume(attenuationLevel);
    if (channel.buffer.Open(fileName, bufferMode) > 0) return 2;
    channel.current = &channel.buffer;
  }
  channel.current->SetPan(channel.pan);
  return 0;
}

int32_t SoundManager::UnloadChannel(int32_t ch) {
  if (!ValidChannel(ch)) return 1;
  SoundChannel& channel = *channels_[size_t(ch)];
  if (channel.current) channel.current->Close();
  channel.current = nullptr;
  channel.streamName.reset();
  StopChannelFadeTask(channel);
  channel.playState = 0;
  return 0;
}

void SoundManager::StopChannelFadeTask(SoundChannel& channel) {
  // The handle is cleared before the stop, and simply dropped when there is no timer list.
  const uint32_t handle = channel.fadeTask;
  channel.fadeTask = 0;
  if (timerList_ && handle) timerList_->Stop(handle);
}

uint8_t SoundManager::KindSwitch(uint8_t kind, bool loop) const {
  switch (kind) {
    case 1: return kind1On;
    case 2: return kind2On;
    case 4: return kind4On;
    // A mixed kind has no switch of its own: only looping sounds start.
    default: return loop ? 1 : 0;
  }
}

// Returns 1 for a bad channel, the sound's code + 1 when it fails to start, -1 when the kind or
// global switch is off, and 0 otherwise.
int32_t SoundManager::PlayChannel(int32_t ch, bool loop) {
  if (!ValidChannel(ch)) return 1;
  SoundChannel& channel = *channels_[size_t(ch)];
  StopChannelFadeTask(channel);
  ScopedLock hold(lock_);
  channel.playState = 0;
  const bool on = KindSwitch(channel.kind, loop) && globalOn;
  if (on && channel.current) {
    const int32_t started = loop ? channel.current->PlayLooping() : channel.current->Play();
    if (started != 0) return started + 1;
  }
  // Recorded even while the kind is off: a looping channel then starts when
  // its kind is switched on again.
  channel.playState = loop ? 2 : 1;
  return on ? 0 : -1;
}

int32_t SoundManager::StopChannel(int32_t ch) {
  if (!ValidChannel(ch)) return 1;
  SoundChannel& channel = *channels_[size_t(ch)];
  StopChannelFadeTask(channel);
  if (channel.current) channel.current->Stop();
  // playState 0 keeps a later switch change from restarting the channel.
  channel.playState = 0;
  return 0;
}

bool SoundManager::IsChannelPlaying(int32_t ch) {
  if (!ValidChannel(ch)) return false;
  SoundChannel& channel = *channels_[size_t(ch)];
  return channel.current && Playing(*channel.current);
}

SoundChannel* SoundManager::GetChannel(int32_t ch) { return ValidChannel(ch) ? channels_[size_t(ch)].get() : nullptr; }

bool SoundManager::IsChannelFading(int32_t ch) { return ValidChannel(ch) && channels_[size_t(ch)]->fading != 0; }

void SoundManager::SetChannelFading(int32_t ch, uint8_t mark) {
  if (ValidChannel(ch)) channels_[size_t(ch)]->fading = mark;
}

// --------------------------------------------------------------- ducking

void SoundManager::CancelDucking() {
  // Without a task only the list pointer is cleared. Otherwise the pointer is taken and cleared
  // before StopType, so a call made during the stop finds no list.
  if (!duckingTask_) {
    duckingList_ = nullptr;
    return;
  }
  TimerList* list = duckingList_;
  duckingList_ = nullptr;
  if (list) list->StopType(kDuckingTaskType);
}

// Example: 50 gives -1.0, which StartMusicDucking takes as halving; 30 gives 0.3.
double SoundManager::DuckingFactorFromSetting(uint8_t value) { return value == 50 ? -1.0 : value * 0.01; }

}  // namespace orrivel
