#pragma once
// Shape arithmetic shared by colliders and the physics system.

#include <glm/glm.hpp>

namespace engine {

class BoxCollider;
class Collider;
class CharacterController;

// A shape as a core (a point, a segment or a box) grown by a radius.
struct ShapeCore {
  enum Kind { Point, Segment, Box } kind = Point;
  glm::vec3 a{0.0f}, b{0.0f};  // the point, or the segment's ends
  const BoxCollider* box = nullptr;
  float radius = 0.0f;
};

ShapeCore coreOf(const Collider& collider);
// A walking character's body: an upright capsule standing on its feet.
ShapeCore coreOf(const CharacterController& controller);
// Whether two shapes touch or overlap.
bool coresOverlap(const ShapeCore& x, const ShapeCore& y);

}  // namespace engine
