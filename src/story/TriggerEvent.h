#pragma once

#include <string>

#include "engine/Reflection.h"
#include "engine/SceneEvent.h"

namespace ORV {

// Takes the engine's trigger hooks under other names, so that TriggerEvent
// can name its scene events after them.
class TriggerVolumeHooks : public engine::Component {
 public:
  void onTriggerEnter(engine::SceneObject& other) final { entered(other); }
  void onTriggerExit(engine::SceneObject& other) final { left(other); }

 protected:
  virtual void entered(engine::SceneObject& other) = 0;
  virtual void left(engine::SceneObject& other) = 0;
};

// Fires when an object carrying `triggerTag` (exact, case-sensitive) enters
// or leaves the trigger volume on this object. Every crossing fires.
class TriggerEvent : public TriggerVolumeHooks {
 public:
  std::string triggerTag = "Player";
  engine::SceneEvent onTriggerEnter;
  engine::SceneEvent onTriggerExit;

 protected:
  void entered(engine::SceneObject& other) override;
  void left(engine::SceneObject& other) override;
};

}  // namespace ORV
