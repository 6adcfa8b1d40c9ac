#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// Mono samples in -1..1 at the mixer's rate.
using Samples = std::vector<float>;

// Mixes what the audio sources play into one stereo stream. Each source has
// one main voice (a new play replaces it) and any number of one-shots that
// overlap it and each other. Called from the game's thread and the sound
// device's thread alike.
class Mixer {
 public:
  explicit Mixer(int sampleRate);

  int sampleRate() const { return sampleRate_; }

  // `source` only identifies the voice's owner; it is never dereferenced.
  // A `music` voice follows the music gain, every other one the effects gain.
  void play(const void* source, std::shared_ptr<const Samples> samples, bool loop, float volume,
            bool music = false);
  void playOneShot(const void* source, std::shared_ptr<const Samples> samples, float volume);
  // Ends the main voice; one-shots play out.
  void stop(const void* source);
  // Sets the main voice's volume, eased over a few milliseconds so a change
  // does not click.
  void setVolume(const void* source, float volume);
  // Scales everything (the ad overlay ducks the game).
  void setMasterGain(float gain);
  // The player's music and sound switches, eased like the master gain.
  void setGroupGains(float music, float effects);

  // Writes `frames` interleaved stereo frames (left, right), overwriting.
  void render(float* out, size_t frames);

  size_t voiceCount() const;
  bool playing(const void* source) const;

 private:
  struct Voice {
    const void* source = nullptr;
    std::shared_ptr<const Samples> samples;
    size_t position = 0;
    bool loop = false;
    bool oneShot = false;
    bool music = false;
    float volume = 1.0f;  // target
    float gain = 1.0f;    // current, eased toward `volume`
  };

  const int sampleRate_;
  float ease_;  // per-sample easing factor
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  float master_ = 1.0f;
  float masterGain_ = 1.0f;
  float music_ = 1.0f;
  float effects_ = 1.0f;
};

}  // namespace engine
