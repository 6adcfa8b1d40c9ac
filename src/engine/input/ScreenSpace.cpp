/*
 * Converts points between world space and screen pixels for a perspective camera. A CameraView is
 * filled from a pose or a Camera, and the free functions then work from its view matrix, field of
 * view, aspect and screen size. The two conversions undo each other except at almost zero depth,
 * and screenRay is built on the reverse one. Clip planes matter just to projection(), so points
 * outside them still convert.
 */
#include "engine/input/ScreenSpace.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/Camera.h"

namespace engine {

CameraView CameraView::fromPose(glm::vec3 position, glm::quat rotation, float fov, float aspect,
                                glm::vec2 screenSize) {
  // The clip planes keep their defaults here, since a pose carries none.
  CameraView v;
  v.view = viewFromPose(position, rotation);
  v.fieldOfView = fov;
  v.aspect = aspect;
  v.screenSize = screenSize;
  return v;
}

CameraView CameraView::of(const Camera& camera, glm::vec2 screenSize) {
  CameraView v;
  v.view = camera.viewMatrix();
  v.fieldOfView = camera.fieldOfView;
  v.aspect = camera.aspect > 0.0f ? camera.aspect : 1.0f;  // as the camera renders it
  v.nearClipPlane = camera.nearClipPlane;
  v.farClipPlane = camera.farClipPlane;
  v.screenSize = screenSize;
  return v;
}

glm::vec3 CameraView::position() const {
  // The camera is the origin of its own space, so the inverse view carries that origin to its
  // world position.
  return glm::vec3(glm::inverse(view) * glm::vec4(0, 0, 0, 1));
}

glm::vec3 CameraView::forward() const {
  return glm::normalize(glm::vec3(glm::inverse(view) * glm::vec4(0, 0, -1, 0)));
}

glm::mat4 CameraView::projection() const {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

namespace {
// Half the view's extent per unit of depth, vertically and horizontally.
glm::vec2 halfExtentPerDepth(const CameraView& c) {
  const float t = std::tan(glm::radians(c.fieldOfView) * 0.5f);
  return {t * c.aspect, t};
}
}  // namespace

glm::vec3 worldToScreen(const CameraView& camera, glm::vec3 world) {
  const glm::vec3 v = glm::vec3(camera.view * glm::vec4(world, 1.0f));
  const float depth = -v.z;
  const glm::vec2 half = halfExtentPerDepth(camera);
  // A point in the camera's own plane has no projection; answering the screen centre avoids
  // dividing by zero.
  if (std::abs(depth) < 1e-7f) return {camera.screenSize * 0.5f, 0.0f};
  // With a 90 degree field of view and aspect 1, half is 1, so a point 1 right at depth 2 gives
  // 0.5, three quarters across the screen. Behind the camera the negative depth mirrors both axes,
  // and screenToWorld mirrors them back.
  const glm::vec2 ndc{v.x / (depth * half.x), v.y / (depth * half.y)};
  const glm::vec2 screen = (ndc + 1.0f) * 0.5f * camera.screenSize;
  return {screen, depth};
}

glm::vec3 screenToWorld(const CameraView& camera, glm::vec3 s) {
  const glm::vec2 ndc = glm::vec2(s) / camera.screenSize * 2.0f - 1.0f;
  const glm::vec2 half = halfExtentPerDepth(camera);
  const float depth = s.z;
  const glm::vec4 v{ndc.x * half.x * depth, ndc.y * half.y * depth, -depth, 1.0f};
  return glm::vec3(glm::inverse(camera.view) * v);
}

void screenRay(const CameraView& camera, glm::vec2 screen, glm::vec3& origin,
               glm::vec3& direction) {
  origin = camera.position();
  // Any positive depth gives the same direction; 1 keeps the point in front of the camera.
  direction = glm::normalize(screenToWorld(camera, {screen, 1.0f}) - origin);
}

}  // namespace engine
