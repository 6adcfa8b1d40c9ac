#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/SceneEvent.h"

namespace engine {

// Flies its object along parabolic arcs through the child points of `root`:
// points 0-1-2 make the first arc, 2-3-4 the next, and so on (a last pair is
// joined by a straight line). The points are read when the flight begins, so
// moving them afterwards does not bend a flight under way. An object whose
// rigid body turns dynamic leaves the flight to physics, keeping its momentum.
class ParabolaFollower : public Component {
 public:
  Ref<SceneObject> root;
  float speed = 5.0f;       // world units per second of game time, along the arcs
  bool autoStart = true;    // begin when the object starts
  bool alignToPath = true;  // face along the flight (+Z forward)
  SceneEvent onArrive;      // the last point was reached

  // Runtime, visible in the state dump.
  bool playing = false;
  float distance = 0.0f;  // travelled along the arcs

  // From the first point; a flight under way starts over.
  void Play();
  void Stop() { playing = false; }
  void SetRoot(SceneObject* value) { root.reset(value); }

  // The flight's total length (0 before Play, or with fewer than two points).
  float flightLength() const { return samples_.empty() ? 0.0f : samples_.back().distance; }
  // The point of the current flight at `d` units from its start.
  glm::vec3 pointAtDistance(float d) const;
  // Speed and direction of the flight where the object is now.
  glm::vec3 flightVelocity() const;

  // One arc through three points, as a quadratic in t over [0, 1] that passes
  // through `a` at 0, `b` at `tb` and `c` at 1.
  static glm::vec3 arcPoint(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float tb,
                            float t);

  void start() override;
  void update() override;

 private:
  struct Sample {
    glm::vec3 point;
    float distance;
  };
  void place();

  std::vector<Sample> samples_;
};

}  // namespace engine
