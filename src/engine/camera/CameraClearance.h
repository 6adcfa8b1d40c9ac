#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {

// Keeps the shot of the virtual camera on its object out of walls. When a
// solid collider stands between the pivot and where the shot wants to be,
// the shot comes in along that line to just short of it, at once; when the
// way clears it eases back out. Colliders of `ignore` and its children (the
// player the shot follows) never block.
class CameraClearance : public Component {
 public:
  Ref<SceneObject> pivot;    // empty: this object's parent
  Ref<SceneObject> ignore;   // usually the followed character
  float radius = 0.3f;       // kept from every surface, metres
  float minDistance = 0.3f;  // never closer to the pivot than this
  float easeOut = 3.0f;      // 1/s: how fast the shot goes back out

  // Where the shot stands this frame, wanting to be at `wanted`.
  glm::vec3 place(glm::vec3 wanted) const;
  // Eases the distance toward the free one; the camera system calls it once
  // a frame, before the brains look at the shots.
  void step(double deltaTime);

  // Run time: how far from the pivot the shot stands.
  float distance() const { return distance_; }

  void onEnable() override;

 private:
  // The distance from the pivot toward `wanted` that keeps the clearance.
  float clearDistance(glm::vec3 from, glm::vec3 wanted) const;
  glm::vec3 pivotPosition() const;

  float distance_ = -1.0f;  // below 0: not placed yet
  float free_ = -1.0f;
};

}  // namespace engine
