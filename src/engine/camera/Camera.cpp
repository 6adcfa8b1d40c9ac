/*
 * Finds the main camera and builds its view and projection matrices. The pose getters return the
 * drawn pose while one is set and the object's pose otherwise, and viewMatrix() follows them.
 * setPose() moves only the object, so its effect stays hidden from the getters until the drawn
 * pose is cleared.
 */
#include "engine/camera/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/Reflection.h"

namespace engine {

Camera* Camera::main() {
  Engine* engine = Engine::current();
  if (!engine) return nullptr;
  auto all = engine->findObjectsOfType<Camera>();
  for (Camera* c : all)
    if (c->object().compareTag("MainCamera")) return c;
  return all.empty() ? nullptr : all.front();
}

glm::vec3 Camera::position() const {
  return drawn_ ? drawnPosition_ : object().position();
}
glm::quat Camera::rotation() const {
  return drawn_ ? drawnRotation_ : object().rotation();
}
glm::vec3 Camera::forward() const {
  return drawn_ ? drawnRotation_ * glm::vec3(0, 0, 1) : object().forward();
}

void Camera::setPose(glm::vec3 worldPosition, glm::quat worldRotation) {
  object().setPositionAndRotation(worldPosition, worldRotation);
}

glm::mat4 viewFromPose(glm::vec3 position, glm::quat rotation) {
  const glm::mat3 r = glm::mat3_cast(glm::normalize(rotation));
  // Rows: right, up and backward in world space.
  glm::mat4 view(1.0f);
  // Inverts the pose directly: the axes become rows and the last column is minus the position
  // along each. With no rotation at (0, 0, -5), the world origin lands at view z -5, five units
  // ahead.
  for (int axis = 0; axis < 3; ++axis) {
    const glm::vec3 row = axis == 2 ? -r[2] : r[axis];
    // glm indexes the column first, so view[c][axis] is row axis.
    for (int c = 0; c < 3; ++c) view[c][axis] = row[c];
    view[3][axis] = -glm::dot(row, position);
  }
  return view;
}

glm::mat4 Camera::viewMatrix() const {
  return viewFromPose(position(), rotation());
}

glm::mat4 Camera::projectionMatrix() const {
  // The projection divides by the aspect, so 0 or less falls back to a square view.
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
