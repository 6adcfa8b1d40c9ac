/*
 * Shortens the line from a pivot to the wanted shot to what a sphere cast finds free. step() keeps
 * an eased distance between frames and place() turns it into a position, casting again from the
 * pivot as it is then. step() should run first each frame, or place() works with the last frame's
 * distance.
 */
#include "engine/camera/CameraClearance.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/camera/CameraBrain.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

glm::vec3 CameraClearance::pivotPosition() const {
  if (SceneObject* p = pivot.get()) return p->position();
  if (SceneObject* p = object().parent()) return p->position();
  return object().position();
}

float CameraClearance::clearDistance(glm::vec3 from, glm::vec3 wanted) const {
  const glm::vec3 line = wanted - from;
  const float length = glm::length(line);
  // With the two points this close there is no usable direction to cast along.
  if (length < 1e-4f) return length;
  const SceneObject* skip = ignore.get();
  const auto hit = engine().system<PhysicsSystem>().sphereCast(
      from, radius, line, length, [skip](const Collider& c) {
        const SceneObject& o = c.object();
        return skip && (&o == skip || o.isDescendantOf(skip));
      });
  return hit ? std::min(length, hit->distance) : length;
}

glm::vec3 CameraClearance::place(glm::vec3 wanted) const {
  const glm::vec3 from = pivotPosition();
  const glm::vec3 line = wanted - from;
  const float length = glm::length(line);
  if (length < 1e-4f) return wanted;
  // Never further than the way is free now, whatever the easing says.
  float d = clearDistance(from, wanted);
  if (distance_ >= 0.0f) d = std::min(d, distance_);
  // minDistance wins over the free distance but never reaches beyond the wanted point. With
  // minDistance 0.3 and 0.1 free, a length of 4 gives 0.3 and a length of 0.2 gives 0.2.
  d = std::min(length, std::max(d, std::min(minDistance, length)));
  return from + line / length * d;
}

void CameraClearance::step(double deltaTime) {
  const glm::vec3 from = pivotPosition(), wanted = object().position();
  const float length = glm::length(wanted - from);
  free_ = clearDistance(from, wanted);
  const float target = std::min(length, free_);
  if (distance_ < 0.0f || target <= distance_) {
    distance_ = target;  // in at once: the shot never passes through
  } else {
    // The exponential makes the easing independent of frame rate: two half steps cover as much as
    // one whole. With easeOut 3 and a step of 0.1 s, ease is 0.26, so a distance of 1 with target
    // 3 becomes 1.52.
    const float ease =
        easeOut > 0.0f ? 1.0f - std::exp(-easeOut * static_cast<float>(std::max(deltaTime, 0.0)))
                       : 1.0f;
    distance_ += (target - distance_) * ease;
  }
}

void CameraClearance::onEnable() {
  // Below 0 makes the next step() take its target without easing, and place() uses only the cast
  // until then.
  distance_ = -1.0f;
  engine().system<CameraSystem>();
}

}  // namespace engine

ENGINE_COMPONENT(engine::CameraClearance, "CameraClearance") {
  using engine::CameraClearance;
  t.field("pivot", &CameraClearance::pivot)
      .field("ignore", &CameraClearance::ignore)
      .field("radius", &CameraClearance::radius)
      .field("minDistance", &CameraClearance::minDistance)
      .field("easeOut", &CameraClearance::easeOut);
}
