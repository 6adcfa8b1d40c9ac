#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/SceneEvent.h"

namespace engine {

// How a position along a path is counted: world distance from the first
// waypoint, or waypoints passed (1.5 is halfway between the second and third).
enum class PathUnits { Distance, Waypoints };

template <>
struct EnumNames<PathUnits> {
  static constexpr std::pair<PathUnits, const char*> values[] = {
      {PathUnits::Distance, "distance"},
      {PathUnits::Waypoints, "waypoints"},
  };
};

// A track authored in scene data: straight segments through waypoints given
// in the path object's local space, closed back to the first one when looped.
class Path : public Component {
 public:
  std::vector<glm::vec3> waypoints;
  bool looped = false;

  size_t segmentCount() const;
  // World length of the whole path (the closing segment included when looped).
  float length() const;
  // Largest position in `units`: the end of the path (of one lap when looped).
  float maxPosition(PathUnits units) const;
  // A looped path wraps positions into [0, max); an open one clamps them.
  float normalize(float position, PathUnits units) const;
  // World point and unit direction of travel at a position (normalised first).
  glm::vec3 pointAt(float position, PathUnits units) const;
  glm::vec3 directionAt(float position, PathUnits units) const;
  float toDistance(float position, PathUnits units) const;
  float fromDistance(float distance, PathUnits units) const;

  glm::vec3 worldWaypoint(size_t i) const;

 private:
  // The path in world space at this moment: the points along it (the first
  // one repeated at the end when looped) and the distance to each.
  struct Geometry {
    std::vector<glm::vec3> points;
    std::vector<float> distance;
    size_t segments() const { return points.empty() ? 0 : points.size() - 1; }
    float length() const { return distance.empty() ? 0.0f : distance.back(); }
  };
  Geometry geometry() const;
  float normalize(const Geometry& g, float position, PathUnits units) const;
  // Segment index and fraction inside it for a position.
  std::pair<size_t, float> locate(const Geometry& g, float position, PathUnits units) const;
};

// Moves its object along a path at `speed` position units per second of game
// time. Code sets the speed; the cart never steers.
class PathCart : public Component {
 public:
  Ref<Path> path;
  PathUnits positionUnits = PathUnits::Distance;
  float speed = 0.0f;
  float position = 0.0f;
  // Turn the object to face along the path (its forward is +Z).
  bool alignToPath = true;
  // Times a looped path has been wrapped past its end (backwards counts down).
  int laps = 0;
  // Reached the end of an open path.
  SceneEvent onPathEnd;

  void SetSpeed(float value) { speed = value; }
  void SetPosition(float value);

  // Puts the object on the path at `position` without moving the cart.
  void place();

  void start() override;
  void update() override;
};

// The rotation whose forward (+Z) is `direction`, kept upright.
glm::quat lookRotation(glm::vec3 direction, glm::vec3 up = {0.0f, 1.0f, 0.0f});

}  // namespace engine
