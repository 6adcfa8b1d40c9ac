#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>

namespace engine {
struct CameraState;
}

namespace direct {

// The screens a shot is judged on: a 16:9 laptop window, a tall phone held
// sideways, a tablet.
struct Aspect {
  const char* name;
  glm::vec2 pixels;  // a window of this shape, for the HUD's layout
  float ratio() const { return pixels.x / pixels.y; }
};
inline constexpr std::array<Aspect, 3> kAspects{{
    {"16:9", {1280, 720}},
    {"19.5:9", {2340, 1080}},
    {"4:3", {1024, 768}},
}};

// What the camera shows at one aspect: the same pose and vertical field of
// view as the window's camera, so a wider screen sees more at the sides.
struct Shot {
  glm::vec3 eye{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  float fov = 60.0f;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1000.0f;
  float aspect = 16.0f / 9.0f;

  static Shot of(const engine::CameraState& view, float aspect);

  glm::vec3 forward() const;
  // Where a world point lands: x and y from -1 to 1 across the screen (y
  // up), none when it is behind the eye.
  std::optional<glm::vec2> project(glm::vec3 world) const;
  // The unit direction through a screen point (x, y from -1 to 1).
  glm::vec3 rayThrough(glm::vec2 screen) const;
  // A world point of the near plane at a screen point.
  glm::vec3 onNearPlane(glm::vec2 screen) const;
};

}  // namespace direct
