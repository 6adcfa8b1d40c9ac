#pragma once

#include "engine/Reflection.h"
#include "engine/SceneEvent.h"

namespace ORV {

// Scene events at the moments of its object's life.
class CustomEventTriggers : public engine::Component {
 public:
  engine::SceneEvent OnAwakeEvent;
  engine::SceneEvent OnStartEvent;
  engine::SceneEvent OnEnableEvent;
  engine::SceneEvent OnDisableEvent;

  void awake() override { OnAwakeEvent.invoke(); }
  void start() override { OnStartEvent.invoke(); }
  // Can run before start, so its listeners must not rely on OnStartEvent having fired.
  void onEnable() override { OnEnableEvent.invoke(); }
  void onDisable() override { OnDisableEvent.invoke(); }
};

}  // namespace ORV
