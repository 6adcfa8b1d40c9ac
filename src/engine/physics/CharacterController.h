#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace engine {

// Moves its object on foot: moves go where they are asked, and gravity pulls
// the object (its position is the feet) down onto the ground: the highest
// solid collider below the feet, found by a ray cast from `stepOffset` above
// them, or the plane at `groundHeight` (world y), whichever is higher. An
// object below the plane with nothing under it is taken to stand on
// something the world does not know and is not pulled further. Colliders
// marked as walls push it back out sideways; other colliders do not stop
// it. A disabled
// controller ignores moves, so code can place the object freely.
class CharacterController : public Component {
 public:
  float height = 1.8f;
  float radius = 0.3f;
  float gravity = 9.81f;      // m/s², downwards
  float groundHeight = 0.0f;  // world y of the ground plane
  float stepOffset = 0.3f;    // highest ledge it steps onto
  bool useGravity = true;
  // Run time (visible in the state dump).
  bool grounded = false;
  glm::vec3 velocity{0.0f};  // of the last frame's motion, m/s

  // Moves by `delta` (world space) plus this frame's fall. Returns the motion
  // made; none while disabled. Frames without a move still fall.
  glm::vec3 move(glm::vec3 delta);
  bool isGrounded() const { return grounded; }

  void onEnable() override;
  void lateUpdate() override;

 private:
  glm::vec3 apply(glm::vec3 delta);
  // `to` pushed sideways out of the walls it would stand in, coming from `from`.
  glm::vec3 outOfWalls(glm::vec3 from, glm::vec3 to) const;
  // World y of the ground under `feet`; none below the plane with nothing
  // under it.
  std::optional<float> groundUnder(glm::vec3 feet) const;

  float fallSpeed_ = 0.0f;
  uint64_t movedFrame_ = UINT64_MAX;
};

}  // namespace engine
