#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Component.h"

namespace engine {

// The camera that renders the world: its object's world pose plus a
// perspective lens. A camera brain on the same object drives it.
// The view matrix of a camera at a world pose (see Camera::viewMatrix).
// Scene objects use +X right, +Y up, +Z forward, so the view turns the
// forward axis round rather than mirroring the right one.
glm::mat4 viewFromPose(glm::vec3 position, glm::quat rotation);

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

  // Where the frame being drawn shows the camera when that is not where its
  // object stands (between two steps of the game). The window sets it around
  // its drawing only, so the game's steps never see it.
  void setDrawnPose(glm::vec3 worldPosition, glm::quat worldRotation) {
    drawnPosition_ = worldPosition;
    drawnRotation_ = worldRotation;
    drawn_ = true;
  }
  void clearDrawnPose() { drawn_ = false; }

  // World to view space: the camera's right is view +X, its up +Y and its
  // forward (the object's +Z) view -Z, as the projection expects.
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;

  void SetFieldOfView(float value) { fieldOfView = value; }
  void SetFarClipPlane(float value) { farClipPlane = value; }

 private:
  bool drawn_ = false;
  glm::vec3 drawnPosition_{0.0f};
  glm::quat drawnRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine
