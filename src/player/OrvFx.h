#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Reflection.h"

// Glides its object to a target: world position, local rotation, in scaled
// game time.
class OrvFx : public engine::Component {
 public:
  float speed = 0.5f;  // progress per second

  void LerpToTransform(engine::SceneObject* destination);
  bool gliding() const { return fraction < 1.0f; }

  void update() override;

 private:
  friend struct engine::Reflection<OrvFx>;
  glm::vec3 startPos{0.0f};
  glm::vec3 endPos{0.0f};
  glm::quat startRot{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat endRot{1.0f, 0.0f, 0.0f, 0.0f};
  float fraction = 1.0f;
};
