#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ui/UIElement.h"

namespace engine {

class Camera;

// What a conversion between the screen and the world needs of a camera.
// Screen points are in pixels of a screen of `screenSize`, origin at the
// bottom left; depth is the distance along the camera's forward axis.
struct CameraView {
  glm::mat4 view{1.0f};       // world to camera space, camera looking down its -Z
  float fieldOfView = 60.0f;  // vertical, degrees
  float aspect = 16.0f / 9.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  glm::vec2 screenSize = UIElement::referenceResolution;

  // A camera at a world pose, looking along the pose's +Z with its +Y up.
  static CameraView fromPose(glm::vec3 position, glm::quat rotation, float fieldOfView,
                             float aspect, glm::vec2 screenSize = UIElement::referenceResolution);
  // The view the camera renders.
  static CameraView of(const Camera& camera, glm::vec2 screenSize = UIElement::referenceResolution);

  glm::vec3 position() const;
  glm::vec3 forward() const;
  glm::mat4 projection() const;
};

// (screen x, screen y, depth). A point behind the camera has a negative depth.
glm::vec3 worldToScreen(const CameraView& camera, glm::vec3 world);
// The world point seen at screen (x, y) at `depth` in front of the camera.
glm::vec3 screenToWorld(const CameraView& camera, glm::vec3 screenAndDepth);
// The ray from the camera through a screen point (direction normalised).
void screenRay(const CameraView& camera, glm::vec2 screen, glm::vec3& origin, glm::vec3& direction);

}  // namespace engine
