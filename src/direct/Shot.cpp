/*
 * Builds a pinhole view from a camera state and converts between world points and screen
 * coordinates, with project going one way and rayThrough and onNearPlane the other.
 */
#include "direct/Shot.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/VirtualCamera.h"

namespace direct {

namespace {

// The renderer's own limits on the lens.
constexpr float kMinNear = 0.01f;

}  // namespace

Shot Shot::of(const engine::CameraState& view, float aspect) {
  Shot s;
  s.eye = view.position;
  s.rotation = glm::normalize(view.rotation);
  s.fov = std::clamp(view.lens.fieldOfView, 1.0f, 179.0f);
  // Set before the far plane, which is kept at least 0.1 beyond it.
  s.nearPlane = std::max(view.lens.nearClipPlane, kMinNear);
  s.farPlane = std::max(view.lens.farClipPlane, s.nearPlane + 0.1f);
  s.aspect = aspect;
  return s;
}

glm::vec3 Shot::forward() const {
  return rotation * glm::vec3(0, 0, 1);
}

std::optional<glm::vec2> Shot::project(glm::vec3 world) const {
  const glm::vec3 local = glm::inverse(rotation) * (world - eye);
  // Rejects points at or behind the eye before the divisions by depth.
  if (local.z <= 1e-4f) return std::nullopt;
  const float t = std::tan(glm::radians(fov) * 0.5f);
  return glm::vec2(local.x / (local.z * t * aspect), local.y / (local.z * t));
}

glm::vec3 Shot::rayThrough(glm::vec2 screen) const {
  const float t = std::tan(glm::radians(fov) * 0.5f);
  return glm::normalize(rotation * glm::vec3(screen.x * t * aspect, screen.y * t, 1.0f));
}

glm::vec3 Shot::onNearPlane(glm::vec2 screen) const {
  const float t = std::tan(glm::radians(fov) * 0.5f);
  // Left unnormalised, so the depth along forward is exactly nearPlane, at the corners too.
  return eye + rotation * (glm::vec3(screen.x * t * aspect, screen.y * t, 1.0f) * nearPlane);
}

}  // namespace direct
