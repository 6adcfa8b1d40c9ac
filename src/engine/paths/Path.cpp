/*
 * Describes a polyline through waypoints and moves a cart along it. Positions come either in
 * distance or in waypoint units, where 1.5 is halfway along the second segment. Queries build the
 * world-space geometry, bring the position into range, then locate a segment and a fraction within
 * it. The cart advances its own position each update and asks the path for the matching point and
 * direction. Geometry is rebuilt per query, so moving the path or editing its waypoints takes
 * effect at once, at a cost that grows with the waypoint count.
 */
#include "engine/paths/Path.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine {

glm::quat lookRotation(glm::vec3 direction, glm::vec3 up) {
  const float len = glm::length(direction);
  // Written as a negated comparison so that a NaN length also yields the identity rotation.
  if (!(len > 1e-6f)) return glm::quat(1, 0, 0, 0);
  direction /= len;
  // Straight up or down: any upright reference will do but the world up.
  if (std::abs(glm::dot(direction, glm::normalize(up))) > 0.9999f) up = {0.0f, 0.0f, 1.0f};
  // The left-handed variant turns +Z, the engine's forward, onto the direction.
  return glm::normalize(glm::quatLookAtLH(direction, up));
}

// ---- Path -------------------------------------------------------------------

size_t Path::segmentCount() const {
  if (waypoints.size() < 2) return 0;
  // A loop has an extra segment back to the start: four waypoints make four segments, or three
  // when open.
  return looped ? waypoints.size() : waypoints.size() - 1;
}

glm::vec3 Path::worldWaypoint(size_t i) const {
  // Needs at least one waypoint, because the index wraps by their count.
  return glm::vec3(object().localToWorld() * glm::vec4(waypoints.at(i % waypoints.size()), 1.0f));
}

Path::Geometry Path::geometry() const {
  Geometry g;
  const size_t n = segmentCount();
  if (n == 0) return g;
  const glm::mat4 toWorld = object().localToWorld();
  g.points.reserve(n + 1);
  g.distance.reserve(n + 1);
  // Runs to n inclusive so every segment has both its ends; on a loop the last index wraps and
  // repeats the first waypoint as the closing point.
  for (size_t i = 0; i <= n; ++i) {
    g.points.push_back(glm::vec3(toWorld * glm::vec4(waypoints[i % waypoints.size()], 1.0f)));
    g.distance.push_back(i == 0 ? 0.0f
                                : g.distance.back() + glm::distance(g.points[i - 1], g.points[i]));
  }
  return g;
}

float Path::length() const {
  return geometry().length();
}

float Path::maxPosition(PathUnits units) const {
  return units == PathUnits::Distance ? length() : static_cast<float>(segmentCount());
}

float Path::normalize(const Geometry& g, float position, PathUnits units) const {
  const float max = units == PathUnits::Distance ? g.length() : static_cast<float>(g.segments());
  // An empty or zero-length path, or a position that is NaN or infinite, maps to the start.
  if (!(max > 0.0f) || !std::isfinite(position)) return 0.0f;
  if (!looped) return std::clamp(position, 0.0f, max);
  float p = std::fmod(position, max);
  // fmod keeps the sign, so on a loop of length 10 a position of -3 becomes 7, while 12 becomes 2.
  if (p < 0.0f) p += max;
  // Adding max to a tiny negative value can round to max itself, which on a loop is the start.
  return p >= max ? 0.0f : p;
}

float Path::normalize(float position, PathUnits units) const {
  return normalize(geometry(), position, units);
}

std::pair<size_t, float> Path::locate(const Geometry& g, float position, PathUnits units) const {
  const size_t n = g.segments();
  if (n == 0) return {0, 0.0f};
  position = normalize(g, position, units);
  if (units == PathUnits::Waypoints) {
    const size_t seg = static_cast<size_t>(std::floor(position));
    // The far end of an open path has no segment of its own, so it is the last one at fraction 1.
    if (seg >= n) return {n - 1, 1.0f};
    return {seg, position - static_cast<float>(seg)};
  }
  // The segment whose end is the first at or past the distance.
  auto it = std::lower_bound(g.distance.begin() + 1, g.distance.end(), position);
  if (it == g.distance.end()) return {n - 1, 1.0f};
  const size_t seg = static_cast<size_t>(it - g.distance.begin()) - 1;
  const float len = g.distance[seg + 1] - g.distance[seg];
  return {seg, len > 0.0f ? std::min((position - g.distance[seg]) / len, 1.0f) : 0.0f};
}

float Path::toDistance(float position, PathUnits units) const {
  const Geometry g = geometry();
  if (units == PathUnits::Distance) return normalize(g, position, units);
  if (g.segments() == 0) return 0.0f;
  auto [seg, f] = locate(g, position, units);
  // Waypoints may be unevenly spaced, so the conversion interpolates within the segment: 1.5 over
  // distances 0, 3, 7 becomes 3 + 0.5 * 4 = 5.
  return g.distance[seg] + f * (g.distance[seg + 1] - g.distance[seg]);
}

float Path::fromDistance(float distance, PathUnits units) const {
  const Geometry g = geometry();
  if (units == PathUnits::Distance) return normalize(g, distance, units);
  if (g.segments() == 0) return 0.0f;
  auto [seg, f] = locate(g, distance, PathUnits::Distance);
  // The reverse of toDistance: 5 on that same path gives back 1.5.
  return static_cast<float>(seg) + f;
}

glm::vec3 Path::pointAt(float position, PathUnits units) const {
  if (waypoints.empty()) return object().position();
  const Geometry g = geometry();
  if (g.segments() == 0) return worldWaypoint(0);
  auto [seg, f] = locate(g, position, units);
  return glm::mix(g.points[seg], g.points[seg + 1], f);
}

glm::vec3 Path::directionAt(float position, PathUnits units) const {
  const Geometry g = geometry();
  const size_t n = g.segments();
  if (n == 0) return object().forward();
  auto [seg, f] = locate(g, position, units);
  (void)f;
  // Zero-length segments have no direction; look for the next real one.
  for (size_t k = 0; k < n; ++k) {
    const size_t s = (seg + k) % n;
    const glm::vec3 d = g.points[s + 1] - g.points[s];
    if (glm::length(d) > 1e-6f) return glm::normalize(d);
  }
  return object().forward();
}

// ---- PathCart ---------------------------------------------------------------

void PathCart::SetPosition(float value) {
  // Without a path the value is kept as given, and start() brings it into range if a path is set
  // by then.
  position = value;
  if (path) position = path->normalize(position, positionUnits);
  place();
}

void PathCart::place() {
  Path* p = path.get();
  if (!p) return;
  const glm::vec3 at = p->pointAt(position, positionUnits);
  if (alignToPath)
    object().setPositionAndRotation(at, lookRotation(p->directionAt(position, positionUnits)));
  else
    object().setPosition(at);
}

void PathCart::start() {
  if (!path) return;
  position = path->normalize(position, positionUnits);
  place();
}

void PathCart::update() {
  Path* p = path.get();
  if (!p) return;
  const float max = p->maxPosition(positionUnits);
  // A path without length still places the cart, and skips the division by max below.
  if (!(max > 0.0f)) return place();
  const float before = position;
  const float raw = position + speed * static_cast<float>(engine().time().deltaTime);
  if (p->looped) {
    // Floor counts whole laps in both directions: with a length of 10, a raw position of 23 adds 2
    // and leaves 3, while -1 takes one lap off and leaves 9.
    laps += static_cast<int>(std::floor(raw / max));
    position = p->normalize(raw, positionUnits);
  } else {
    position = std::clamp(raw, 0.0f, max);
  }
  place();
  // Comparing with the position before the step invokes the event once on reaching the end, not on
  // each frame spent resting there. The cart is placed first, so handlers find it at the end.
  if (!p->looped && position >= max && before < max) onPathEnd.invoke();
}

}  // namespace engine

ENGINE_COMPONENT(engine::Path, "Path") {
  using engine::Path;
  t.field("waypoints", &Path::waypoints).field("looped", &Path::looped);
}

ENGINE_COMPONENT(engine::PathCart, "PathCart") {
  using engine::PathCart;
  t.field("path", &PathCart::path, engine::Need::Required)
      .field("positionUnits", &PathCart::positionUnits)
      .field("speed", &PathCart::speed)
      .field("position", &PathCart::position)
      .field("alignToPath", &PathCart::alignToPath)
      .field("laps", &PathCart::laps)
      .field("onPathEnd", &PathCart::onPathEnd);
  t.op("SetSpeed", &PathCart::SetSpeed).op("SetPosition", &PathCart::SetPosition);
}
