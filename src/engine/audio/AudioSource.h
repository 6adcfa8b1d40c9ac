#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource;

// Where sound goes when there is a device: the window front end provides one
// with engine.provide<AudioOutput>(...). Headless runs have none and sources
// only record what they play.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void play(const AudioSource& source, const AudioClip& clip, bool loop, float volume) = 0;
  virtual void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) = 0;
  virtual void stop(const AudioSource& source) = 0;
  virtual void setVolume(const AudioSource& source, float volume) = 0;
};

// One entry of a source's history.
struct AudioPlay {
  std::string clip;
  double time = 0;  // real seconds since start
  bool oneShot = false;
  float volume = 1.0f;

  static void fields(RecordFields<AudioPlay>& f);
};

// Plays one main clip (looping or not) and any number of one-shots over it.
class AudioSource : public Component {
 public:
  static constexpr size_t kHistoryLimit = 32;

  float volume = 1.0f;  // 0..1
  AudioClip clip;
  bool loop = false;
  bool playOnAwake = true;
  // Runtime, for the state dump: the most recent plays, oldest first.
  std::vector<AudioPlay> history;

  // Starts `clip` from the beginning (an empty clip plays nothing).
  void play();
  void stop();
  // Plays `oneShot` once over whatever the source plays; `volumeScale`
  // multiplies the source volume.
  void playOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);
  // The main clip is playing (one-shots do not count).
  bool isPlaying() const;
  void setVolume(float value);
  // One-shots started so far.
  size_t oneShotCount() const { return oneShots_; }

  // Scene-event operations.
  void Play() { play(); }
  void Stop() { stop(); }
  void PlayOneShot(AudioClip c) { playOneShot(c); }
  void SetVolume(float value) { setVolume(value); }

  void onEnable() override;
  void update() override;
  void onDisable() override;

 private:
  friend struct Reflection<AudioSource>;
  void record(const AudioClip& c, bool oneShot, float vol);
  AudioOutput* output() const;

  bool playing_ = false;
  double startedAt_ = 0;
  size_t oneShots_ = 0;
};

}  // namespace engine
