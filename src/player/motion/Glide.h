#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Component.h"

namespace ORV {

// A glide of this object to a destination's pose: world position in a
// straight line, local rotation by normalised interpolation, over
// 1 / `speed` seconds of scaled game time. The player's glide (OrvFx) and
// the animation-started one (LerpThisTransform) are both this.
class Glide : public engine::Component {
 public:
  float speed = 0.5f;  // progress per second

  bool gliding() const { return fraction < 1.0f; }
  void update() override;

 protected:
  // Reads the destination once; a new glide restarts from where the object is.
  void glideTo(const engine::SceneObject& destination);

  glm::vec3 startPos{0.0f};
  glm::vec3 endPos{0.0f};
  glm::quat startRot{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat endRot{1.0f, 0.0f, 0.0f, 0.0f};
  float fraction = 1.0f;  // 1 or more: idle
};

// Normalised linear interpolation along the shorter way round.
glm::quat nlerpShortest(const glm::quat& a, const glm::quat& b, float t);

}  // namespace ORV
