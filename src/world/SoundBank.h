#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/render/Mixer.h"

namespace ORV {

// The game ships no recorded sounds: every clip is synthesised from its name,
// the same samples every run. Names that say what they are get a sound of
// that kind (music and loops, clicks, wins, fails, countdown beeps, steps,
// splashes, throws, hits, shutters); any other name gets a short chime whose
// pitch comes from the name.
enum class SoundKind { Music, Click, Win, Fail, Beep, Step, Splash, Whoosh, Hit, Shutter, Chime };

SoundKind soundKindOf(std::string_view clipName);
std::shared_ptr<const engine::Samples> synthesize(std::string_view clipName, int sampleRate);

// Clips by name, made once per run on first use.
class SoundBank {
 public:
  explicit SoundBank(int sampleRate) : sampleRate_(sampleRate) {}
  std::shared_ptr<const engine::Samples> get(const std::string& clipName);

 private:
  int sampleRate_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const engine::Samples>, std::less<>> clips_;
};

// The engine's sound output over a mixer: what the window installs when it
// has a sound device.
class MixerOutput final : public engine::AudioOutput {
 public:
  explicit MixerOutput(std::shared_ptr<engine::Mixer> mixer)
      : mixer_(std::move(mixer)), bank_(mixer_->sampleRate()) {}

  void play(const engine::AudioSource& source, const engine::AudioClip& clip, bool loop,
            float volume) override;
  void playOneShot(const engine::AudioSource& source, const engine::AudioClip& clip,
                   float volume) override;
  void stop(const engine::AudioSource& source) override;
  void setVolume(const engine::AudioSource& source, float volume) override;

  engine::Mixer& mixer() { return *mixer_; }

 private:
  std::shared_ptr<engine::Mixer> mixer_;
  SoundBank bank_;
};

}  // namespace ORV
