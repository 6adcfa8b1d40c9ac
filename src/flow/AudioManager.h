#pragma once

#include "platform/Ref.h"
#include "platform/Singleton.h"
#include "platform/audio/AudioSource.h"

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
