#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Component.h"

namespace engine {

// The camera that renders the world: its object's world pose plus a
// perspective lens. A camera brain on the same object drives it.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float aspect = 16.0f / 9.0f;  // width / height; the window updates it

  // The camera tagged "MainCamera" that is live, else the first live camera.
  static Camera* main();

  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 forward() const;
  void setPose(glm::vec3 worldPosition, glm::quat worldRotation);

  // Right-handed view looking down the object's +Z (the engine's forward).
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;

  void SetFieldOfView(float value) { fieldOfView = value; }
  void SetFarClipPlane(float value) { farClipPlane = value; }
};

}  // namespace engine
