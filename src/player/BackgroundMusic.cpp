#include "player/BackgroundMusic.h"

#include "platform/Engine.h"

ENGINE_COMPONENT(BackgroundMusic, "BackgroundMusic") {}

ENGINE_COMPONENT(DestroyOnLoad, "DestroyOnLoad") {}

void BackgroundMusic::start() {
  // A scene that brings the music again must not start a second track.
  for (BackgroundMusic* other : engine().findObjectsOfType<BackgroundMusic>())
    if (other != this && other->object().scene() == &engine().persistentScene()) {
      engine().destroy(object());
      return;
    }
  engine().dontDestroyOnLoad(object());
}

void DestroyOnLoad::awake() {
  engine().destroy(object());
}
