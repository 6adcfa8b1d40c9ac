/*
 * Switches the driving camera set-up on or off, and registers that operation and the scene
 * references by name.
 */
#include "player/CameraManager.h"

#include "engine/camera/CameraBrain.h"

ENGINE_COMPONENT(ORV::CameraManager, "CameraManager") {
  using M = ORV::CameraManager;
  t.field("brain", &M::brain).field("carCamera", &M::carCamera, engine::Need::Required);
  t.op("Drive", &M::Drive);
}

namespace ORV {

void CameraManager::Drive(bool state) {
  carCamera->setActive(state);
}

}  // namespace ORV
