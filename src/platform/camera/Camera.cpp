/*
 * Finds the camera to render with and turns its object's world pose and lens fields into view and
 * projection matrices. Nothing is cached: each call reads the object and the fields afresh, so a
 * changed pose or lens shows up in the next matrix.
 */
#include "platform/camera/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Engine.h"
#include "platform/Reflection.h"

namespace engine {

Camera* Camera::main() {
  Engine* engine = Engine::current();
  if (!engine) return nullptr;
  // When several cameras carry the tag, the first in the search order wins.
  auto all = engine->findObjectsOfType<Camera>();
  for (Camera* c : all)
    if (c->object().compareTag("MainCamera")) return c;
  return all.empty() ? nullptr : all.front();
}

glm::vec3 Camera::position() const {
  return object().position();
}
glm::quat Camera::rotation() const {
  return object().rotation();
}
glm::vec3 Camera::forward() const {
  return object().forward();
}

void Camera::setPose(glm::vec3 worldPosition, glm::quat worldRotation) {
  object().setPositionAndRotation(worldPosition, worldRotation);
}

glm::mat4 Camera::viewMatrix() const {
  const glm::vec3 p = position();
  const glm::quat q = rotation();
  // lookAt wants a target point, so one is placed a unit along the rotated +Z.
  return glm::lookAt(p, p + q * glm::vec3(0, 0, 1), q * glm::vec3(0, 1, 0));
}

glm::mat4 Camera::projectionMatrix() const {
  // An aspect of zero or below, which perspective() cannot use, is replaced by 1.
  return glm::perspective(glm::radians(fieldOfView), aspect > 0 ? aspect : 1.0f, nearClipPlane,
                          farClipPlane);
}

}  // namespace engine

ENGINE_COMPONENT(engine::Camera, "Camera") {
  t.field("fieldOfView", &engine::Camera::fieldOfView)
      .field("nearClipPlane", &engine::Camera::nearClipPlane)
      .field("farClipPlane", &engine::Camera::farClipPlane)
      .field("aspect", &engine::Camera::aspect)
      .op("SetFieldOfView", &engine::Camera::SetFieldOfView)
      .op("SetFarClipPlane", &engine::Camera::SetFarClipPlane);
}
