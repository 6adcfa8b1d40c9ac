#include "player/BackgroundMusic.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"

namespace ORV {

void BackgroundMusic::awake() {
  // A scene that brings the music again must not play a second track, not
  // even for a frame: the copy goes as it wakes (before its source, when
  // declared first), and a source that woke first is stopped.
  for (BackgroundMusic* other : engine().findObjectsOfType<BackgroundMusic>())
    if (other != this && other->object().scene() == &engine().persistentScene()) {
      if (auto* source = object().getComponent<engine::AudioSource>()) source->Stop();
      engine().destroy(object());
      return;
    }
}

void BackgroundMusic::start() {
  engine().dontDestroyOnLoad(object());
}

void DestroyOnLoad::awake() {
  engine().destroy(object());
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::BackgroundMusic, "BackgroundMusic") {}

ENGINE_COMPONENT(ORV::DestroyOnLoad, "DestroyOnLoad") {}
