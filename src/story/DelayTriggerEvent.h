#pragma once

#include "engine/Reflection.h"
#include "engine/SceneEvent.h"
#include "engine/Sequence.h"

namespace ORV {

// Fires a scene event `delay` seconds of game time after it is asked to.
class DelayTriggerEvent : public engine::Component {
 public:
  float delay = 0.0f;
  engine::SceneEvent DelayEvent;

  // Each call waits on its own; deactivating the object cancels them.
  void TriggerDelayEvent();

 private:
  engine::Sequence DelayRoutine();
};

}  // namespace ORV
