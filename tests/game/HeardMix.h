#pragma once
// What a player hears from a running headless game: the mix of the virtual
// sound output taken frame by frame, each frame's part tagged with the
// value a script variable (the probe's "phase") had when it was mixed, and
// measured per phase: loudness of each side and the pitch of the tone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/GameApplication.h"
#include "platform/audio/VirtualAudioDevice.h"

namespace orrivel::testing {

// A probe script's text, with the waits it needs spelled out: `Wait`
// yields for the frames given (each wait with labels of its own).
class ProbeText {
 public:
  ProbeText& Line(const std::string& line) {
    text_ += "  " + line + "\n";
    return *this;
  }
  ProbeText& Raw(const std::string& text) {
    text_ += text;
    return *this;
  }
  ProbeText& Wait(int frames) {
    const std::string label = "wait" + std::to_string(waits_++);
    text_ += "  set " + std::to_string(frames) + " $n\n" + label + ":\n  yield\n  dec $n\n  mov $n @" + label +
             "Test.1\n" + label + "Test:\n  bz 0 @" + label + "Done\n  jmp @" + label + "\n" + label + "Done:\n";
    return *this;
  }
  // Marks what follows as phase p and lets it sound for the frames given.
  ProbeText& Phase(int p, int frames) {
    Line("set " + std::to_string(p) + " $phase");
    return Wait(frames);
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  int waits_ = 0;
};

// Loudness and pitch of a stretch of the mix.
struct Heard {
  double left = 0;   // RMS of the left side
  double right = 0;  // RMS of the right side
  double hz = 0;     // the tone's pitch, from the sign changes of both sides' sum
  size_t frames = 0;
  double Level() const { return std::max(left, right); }
};

class HeardMix {
 public:
  // Called once a frame (RunningGameTest::RunInput's eachFrame): takes
  // what was mixed since the last call, which was mixed after the scripts
  // of the previous frame set the phase variable now read.
  void Take(GameApplication& app, size_t phaseVariable) {
    auto* device = dynamic_cast<platform::VirtualAudioDevice*>(app.sound.Device());
    if (device == nullptr || !app.scripts) return;
    if (device != device_) {
      device_ = device;
      device->StartCapture();
      taken_ = 0;
      return;
    }
    // The game's shell may set the output's format after the first frame.
    const platform::WaveFormat format = device->PrimaryFormat();
    channels_ = std::max<uint32_t>(1, format.channels);
    if (format.samplesPerSec != 0) rate_ = format.samplesPerSec;
    const std::vector<int16_t>& capture = device->Capture();
    uint32_t value = 0;
    app.scripts->Space().Read32(app.scripts->LiveRecords()[phaseVariable].address, value);
    const int32_t phase = int32_t(value);
    for (size_t i = taken_; i + channels_ <= capture.size(); i += channels_) {
      samples_.push_back({capture[i], capture[i + channels_ - 1], phase});
    }
    taken_ = capture.size() - (capture.size() - taken_) % channels_;
  }

  // The phase's sound, leaving out its first `settleMs` (a change heard
  // from the next mix on) and its last 20 ms.
  Heard Phase(int32_t phase, uint32_t settleMs = 60) const {
    std::vector<const Sample*> picked;
    for (const Sample& s : samples_)
      if (s.phase == phase) picked.push_back(&s);
    const size_t skip = size_t(rate_) * settleMs / 1000, tail = size_t(rate_) / 50;
    if (picked.size() <= skip + tail) return {};
    return Measure(std::vector<const Sample*>(picked.begin() + long(skip), picked.end() - long(tail)));
  }
  // The phase cut in `parts` equal pieces, each measured.
  std::vector<Heard> PhaseParts(int32_t phase, size_t parts) const {
    std::vector<const Sample*> picked;
    for (const Sample& s : samples_)
      if (s.phase == phase) picked.push_back(&s);
    std::vector<Heard> heard;
    const size_t each = picked.size() / parts;
    for (size_t p = 0; p < parts && each > 0; ++p)
      heard.push_back(Measure(std::vector<const Sample*>(picked.begin() + long(p * each),
                                                         picked.begin() + long((p + 1) * each))));
    return heard;
  }
  uint32_t Rate() const { return rate_; }
  // Every phase heard, with its length in ms (for messages).
  std::string Phases() const {
    std::map<int32_t, size_t> counts;
    for (const Sample& s : samples_) ++counts[s.phase];
    std::string text;
    for (const auto& [phase, count] : counts)
      text += std::to_string(phase) + ":" + std::to_string(rate_ ? count * 1000 / rate_ : 0) + "ms ";
    return text;
  }

 private:
  struct Sample {
    int16_t left, right;
    int32_t phase;
  };
  Heard Measure(const std::vector<const Sample*>& picked) const {
    Heard heard;
    heard.frames = picked.size();
    if (picked.empty()) return heard;
    double left = 0, right = 0;
    size_t changes = 0;
    int sign = 0;
    for (const Sample* s : picked) {
      left += double(s->left) * s->left;
      right += double(s->right) * s->right;
      const int sum = s->left + s->right;
      // A little hysteresis: the quiet edges of a fade do not count twice.
      const int now = sum > 64 ? 1 : sum < -64 ? -1 : 0;
      if (now != 0 && sign != 0 && now != sign) ++changes;
      if (now != 0) sign = now;
    }
    heard.left = std::sqrt(left / double(picked.size()));
    heard.right = std::sqrt(right / double(picked.size()));
    heard.hz = double(changes) / 2.0 * rate_ / double(picked.size());
    return heard;
  }

  platform::VirtualAudioDevice* device_ = nullptr;
  size_t taken_ = 0;
  uint32_t channels_ = 2;
  uint32_t rate_ = 44100;
  std::vector<Sample> samples_;
};

// What the output plays over the next `ms` of the virtual clock, mixed at
// once (for a test that holds the game inside one frame).
inline Heard HearFor(platform::VirtualAudioDevice& device, uint32_t ms) {
  device.StartCapture();
  device.AdvanceMs(ms);
  device.StopCapture();
  const platform::WaveFormat format = device.PrimaryFormat();
  const size_t channels = std::max<size_t>(1, format.channels);
  const std::vector<int16_t>& capture = device.Capture();
  Heard heard;
  heard.frames = capture.size() / channels;
  if (heard.frames == 0) return heard;
  double left = 0, right = 0;
  size_t changes = 0;
  int sign = 0;
  for (size_t i = 0; i + channels <= capture.size(); i += channels) {
    const int l = capture[i], r = capture[i + channels - 1];
    left += double(l) * l;
    right += double(r) * r;
    const int sum = l + r;
    const int now = sum > 64 ? 1 : sum < -64 ? -1 : 0;
    if (now != 0 && sign != 0 && now != sign) ++changes;
    if (now != 0) sign = now;
  }
  heard.left = std::sqrt(left / double(heard.frames));
  heard.right = std::sqrt(right / double(heard.frames));
  heard.hz = double(changes) / 2.0 * format.samplesPerSec / double(heard.frames);
  return heard;
}

}  // namespace orrivel::testing
