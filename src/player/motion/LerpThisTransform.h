#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Component.h"
#include "platform/Reflection.h"

// Glides this object to `destination`: world position in a straight line,
// local rotation by normalised interpolation, over 1 / `speed` seconds of
// game time. Started by name from animation data.
class LerpThisTransform : public engine::Component {
 public:
  float speed = 0.5f;
  engine::Ref<engine::SceneObject> destination;

  bool gliding() const { return fraction < 1.0f; }

  void update() override;

 private:
  friend struct engine::Reflection<LerpThisTransform>;
  // Reads the destination once; a new glide restarts from where the object is.
  void LerpToTransform();

  glm::vec3 startPos{0.0f};
  glm::vec3 endPos{0.0f};
  glm::quat startRot{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat endRot{1.0f, 0.0f, 0.0f, 0.0f};
  float fraction = 1.0f;
};

// Normalised linear interpolation along the shorter way round.
glm::quat nlerpShortest(const glm::quat& a, const glm::quat& b, float t);
