#include "flow/AudioManager.h"

#include "engine/Reflection.h"

ENGINE_COMPONENT(ORV::AudioManager, "AudioManager") {
  t.op("PlayClip", &ORV::AudioManager::PlayClip);
}

namespace ORV {

void AudioManager::start() {
  audiosos.reset(object().getComponent<engine::AudioSource>());
  // Named in the error a clip raises when the object has no source.
  audiosos.setSite({object().path(), "AudioManager", "audiosos"});
}

void AudioManager::PlayClip(engine::AudioClip clip) {
  audiosos->playOneShot(clip);
}

}  // namespace ORV
