#pragma once

#include "engine/Reflection.h"
#include "engine/Singleton.h"

namespace engine {
class CameraBrain;
}

namespace ORV {

// Holds the main camera's brain (cutscenes and focus shots use it) and the
// camera set-up used while driving.
class CameraManager : public engine::SceneSingleton<CameraManager> {
 public:
  engine::Ref<engine::CameraBrain> brain;
  engine::Ref<engine::SceneObject> carCamera;

  void Drive(bool state);
};

}  // namespace ORV
