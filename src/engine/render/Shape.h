#pragma once

#include <glm/glm.hpp>
#include <utility>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace engine {

enum class ShapeKind { Box, Sphere, Capsule, Plane };

template <>
struct EnumNames<ShapeKind> {
  static constexpr std::pair<ShapeKind, const char*> values[] = {
      {ShapeKind::Box, "box"},
      {ShapeKind::Sphere, "sphere"},
      {ShapeKind::Capsule, "capsule"},
      {ShapeKind::Plane, "plane"},
  };
};

// What the window draws for an object: a simple solid in the object's local
// space, scaled by the object's scale. Headless runs keep it as data only.
//   box      size = edge lengths
//   sphere   size.x = diameter (y and z ignored: spheres stay round)
//   capsule  size.x = diameter, size.y = height including both caps; upright
//   plane    size.x by size.z, facing up; size.y ignored
class Shape : public Component {
 public:
  ShapeKind shape = ShapeKind::Box;
  glm::vec3 size{1.0f};
  glm::vec3 center{0.0f};
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
  bool glow = false;  // lit by nothing, casting no shadow: a bulb, a neon tube

  void SetAlpha(float a) { color.a = a; }

  // Local to world of the solid's centre: the object's transform moved by
  // `center`. The renderer applies `size`, keeping round caps round.
  glm::mat4 placement() const;
};

}  // namespace engine
