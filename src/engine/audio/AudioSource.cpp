/*
 * Keeps the playback state of a source and passes each request on to the AudioOutput service when
 * there is one, so history and isPlaying() work the same without a device. play() stamps the real
 * time, isPlaying() compares it with the clip's length, and update() clears the stored flag once
 * that time is over. Enabling may start the main clip and disabling stops it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

void AudioPlay::fields(RecordFields<AudioPlay>& f) {
  f.field("clip", &AudioPlay::clip)
      .field("time", &AudioPlay::time)
      .field("oneShot", &AudioPlay::oneShot)
      .field("volume", &AudioPlay::volume);
}

AudioOutput* AudioSource::output() const {
  return engine().service<AudioOutput>();
}

void AudioSource::record(const AudioClip& c, bool oneShot, float vol) {
  // The oldest entry goes before the new one is added, so a list of 32 stays at 32 and in time
  // order.
  if (history.size() >= kHistoryLimit) history.erase(history.begin());
  history.push_back({c.name, engine().time().realtime, oneShot, std::clamp(vol, 0.0f, 1.0f)});
}

void AudioSource::play() {
  if (clip.empty()) return;
  playing_ = true;
  startedAt_ = engine().time().realtime;
  record(clip, false, volume);  // clamped there and below: scene data may exceed 1
  if (auto* out = output()) out->play(*this, clip, loop, std::clamp(volume, 0.0f, 1.0f));
}

void AudioSource::stop() {
  if (!playing_) return;
  playing_ = false;
  if (auto* out = output()) out->stop(*this);
}

void AudioSource::playOneShot(const AudioClip& oneShot, float volumeScale) {
  if (oneShot.empty()) return;
  // A negative scale counts as 0. Volume 0.8 with scale 2 gives 1.6, which is clamped to 1.
  const float vol = std::clamp(volume * std::max(volumeScale, 0.0f), 0.0f, 1.0f);
  ++oneShots_;
  record(oneShot, true, vol);
  if (auto* out = output()) out->playOneShot(*this, oneShot, vol);
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  // A clip of known length that does not loop ends on its own (sound runs on
  // the device clock, not game time).
  if (!loop && clip.length > 0.0f) return engine().time().realtime - startedAt_ < clip.length;
  return true;
}

void AudioSource::setVolume(float value) {
  volume = std::clamp(value, 0.0f, 1.0f);
  if (auto* out = output()) out->setVolume(*this, volume);
}

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

// Keeps the reflected flag honest once a clip has run out.
void AudioSource::update() {
  // From here stop() returns early, so the output gets no stop call for a clip that ran out by
  // itself.
  if (playing_ && !isPlaying()) playing_ = false;
}

void AudioSource::onDisable() {
  stop();
}

}  // namespace engine

ENGINE_COMPONENT(engine::AudioSource, "AudioSource") {
  using engine::AudioSource;
  t.field("volume", &AudioSource::volume)
      .field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .state("playing", &AudioSource::playing_)
      .state("history", &AudioSource::history);
  t.op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop)
      .op("PlayOneShot", &AudioSource::PlayOneShot)
      .op("SetVolume", &AudioSource::SetVolume);
}
