#pragma once

#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/audio/AudioSource.h"

namespace ORV {

// Plays one-shot sound clips for scene events through its own audio source.
class AudioManager : public engine::SceneSingleton<AudioManager> {
 public:
  // Once, over whatever the source is playing.
  void PlayClip(engine::AudioClip clip);

  void start() override;

 private:
  engine::Ref<engine::AudioSource> audiosos;
};

}  // namespace ORV
