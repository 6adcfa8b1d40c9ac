#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/render/Mixer.h"

namespace engine {

// The game ships no recorded sounds: every clip is synthesised from its name,
// the same samples every run. Names that say what they are get a sound of
// that kind (music and loops, clicks, wins, fails, countdown beeps, steps,
// splashes, throws, hits, shutters); any other name gets a short chime whose
// pitch comes from the name.
enum class SoundKind { Music, Click, Win, Fail, Beep, Step, Splash, Whoosh, Hit, Shutter, Chime };

SoundKind soundKindOf(std::string_view clipName);
std::shared_ptr<const Samples> synthesize(std::string_view clipName, int sampleRate);

// Clips by name, made once per run on first use.
class SoundBank {
 public:
  explicit SoundBank(int sampleRate) : sampleRate_(sampleRate) {}
  std::shared_ptr<const Samples> get(const std::string& clipName);

 private:
  int sampleRate_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Samples>, std::less<>> clips_;
};

// The engine's sound output over a mixer: what the window installs when it
// has a sound device.
class MixerOutput final : public AudioOutput {
 public:
  explicit MixerOutput(std::shared_ptr<Mixer> mixer)
      : mixer_(std::move(mixer)), bank_(mixer_->sampleRate()) {}

  void play(const AudioSource& source, const AudioClip& clip, bool loop, float volume) override;
  void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) override;
  void stop(const AudioSource& source) override;
  void setVolume(const AudioSource& source, float volume) override;

  Mixer& mixer() { return *mixer_; }

 private:
  std::shared_ptr<Mixer> mixer_;
  SoundBank bank_;
};

}  // namespace engine
