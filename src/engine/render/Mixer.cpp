/*
 * Keeps a list of playing voices and sums them into stereo blocks. The control calls only add or
 * drop voices or set target gains; render() moves the current gains toward those targets sample by
 * sample and removes voices that have run out. One mutex guards the voices and gains, so a control
 * call waits while a block is mixed.
 */
#include "engine/render/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A NaN let through would stay in the eased gains for good, so anything not finite becomes
// silence.
float clampVolume(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

// ease_ reads sampleRate_, which must stay declared before it. At 48000 Hz, 5 ms is 240 samples
// and the factor about 0.0042, covering some 63% of a change in that time.
Mixer::Mixer(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : 48000),
      // About 5 ms to settle.
      ease_(1.0f - std::exp(-1.0f / (0.005f * static_cast<float>(sampleRate_)))) {}

void Mixer::play(const void* source, std::shared_ptr<const Samples> samples, bool loop,
                 float volume, bool music) {
  std::lock_guard lock(mutex_);
  // Done before the samples are checked, so playing null or empty samples still ends the old main
  // voice.
  std::erase_if(voices_, [&](const Voice& v) { return v.source == source && !v.oneShot; });
  if (!samples || samples->empty()) return;
  const float vol = clampVolume(volume);
  voices_.push_back({source, std::move(samples), 0, loop, false, music, vol, vol});
}

void Mixer::playOneShot(const void* source, std::shared_ptr<const Samples> samples, float volume) {
  if (!samples || samples->empty()) return;
  std::lock_guard lock(mutex_);
  const float vol = clampVolume(volume);
  voices_.push_back({source, std::move(samples), 0, false, true, false, vol, vol});
}

void Mixer::stop(const void* source) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](const Voice& v) { return v.source == source && !v.oneShot; });
}

// Sets the target alone. Without a main voice it does nothing, and the volume is not kept for a
// later play().
void Mixer::setVolume(const void* source, float volume) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.source == source && !v.oneShot) v.volume = clampVolume(volume);
}

void Mixer::setMasterGain(float gain) {
  std::lock_guard lock(mutex_);
  master_ = clampVolume(gain);
}

void Mixer::setGroupGains(float music, float effects) {
  std::lock_guard lock(mutex_);
  music_ = clampVolume(music);
  effects_ = clampVolume(effects);
}

void Mixer::render(float* out, size_t frames) {
  std::fill(out, out + frames * 2, 0.0f);
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    const Samples& s = *v.samples;
    const float group = v.music ? music_ : effects_;
    for (size_t i = 0; i < frames && v.position < s.size(); ++i) {
      v.gain += (v.volume * group - v.gain) * ease_;
      const float x = s[v.position] * v.gain;
      out[i * 2] += x;
      out[i * 2 + 1] += x;
      // A looping voice wraps at once and so never meets the removal test below; the wrap relies
      // on samples not being empty, which both play calls ensure.
      if (++v.position == s.size() && v.loop) v.position = 0;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.position >= v.samples->size(); });
  for (size_t i = 0; i < frames * 2; ++i) {
    // Eased on the left sample only, once a frame, so both channels get the same gain.
    if ((i & 1) == 0) masterGain_ += (master_ - masterGain_) * ease_;
    // Voices can add up past full scale: two at 0.8 make 1.6, which is cut to 1.
    out[i] = std::clamp(out[i] * masterGain_, -1.0f, 1.0f);
  }
}

size_t Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

// Turns false after the render() that reaches the end of the samples, as that is what removes the
// voice.
bool Mixer::playing(const void* source) const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source == source && !v.oneShot; });
}

}  // namespace engine
