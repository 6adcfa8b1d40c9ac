#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Euler angles in degrees (pitch about X, yaw about Y, roll about Z; applied
// yaw, then pitch, then roll), as scene files author rotations.
glm::quat eulerDegrees(glm::vec3 degrees);
glm::vec3 toEulerDegrees(const glm::quat& q);

}  // namespace engine
