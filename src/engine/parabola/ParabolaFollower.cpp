/*
 * Flies an object along arcs by first turning them into a list of points with running distances.
 * Play reads the root's children and builds that list; update then advances the distance at
 * constant speed, and place() looks up the point and heading for it. Working by distance rather
 * than curve parameter keeps the speed even along an arc. The flight ends on arrival, on Stop, or
 * when physics takes the body over.
 */
#include "engine/parabola/ParabolaFollower.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/paths/Path.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
// More samples follow the curve more closely, and also shorten the step used to find the flight's
// direction.
constexpr int kSamplesPerArc = 32;
}

glm::vec3 ParabolaFollower::arcPoint(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                     float tb, float t) {
  // Keep the middle node strictly inside the arc so the basis stays finite.
  tb = std::clamp(tb, 0.01f, 0.99f);
  // Each weight is 1 at its own point's parameter and 0 at the other two, and together they sum to
  // 1. For tb 0.5 and t 0.25 they are 0.375, 0.75 and -0.125.
  const float la = (t - tb) * (t - 1.0f) / tb;
  const float lb = t * (t - 1.0f) / (tb * (tb - 1.0f));
  const float lc = t * (t - tb) / (1.0f - tb);
  return a * la + b * lb + c * lc;
}

void ParabolaFollower::Play() {
  // The old flight is dropped before the checks, so a failed Play leaves nothing half running.
  samples_.clear();
  distance = 0.0f;
  playing = false;
  SceneObject* r = root.get();
  if (!r) return;
  std::vector<glm::vec3> points;
  for (auto& child : r->children())
    if (!child->destroying()) points.push_back(child->position());
  if (points.empty()) return;

  auto add = [&](const glm::vec3& p) {
    const float d = samples_.empty()
                        ? 0.0f
                        : samples_.back().distance + glm::distance(samples_.back().point, p);
    samples_.push_back({p, d});
  };
  add(points[0]);
  size_t i = 0;
  for (; i + 2 < points.size(); i += 2) {
    const glm::vec3 &a = points[i], &b = points[i + 1], &c = points[i + 2];
    const float ab = glm::distance(a, b), bc = glm::distance(b, c);
    // The middle point's parameter is its share of the chord lengths: chords of 3 and 1 give 0.75.
    // Three coinciding points would divide by zero, so they use 0.5.
    const float tb = ab + bc > 0.0f ? ab / (ab + bc) : 0.5f;
    // Starts at 1 because the arc's first point is already the last sample.
    for (int s = 1; s <= kSamplesPerArc; ++s)
      add(arcPoint(a, b, c, tb, static_cast<float>(s) / kSamplesPerArc));
  }
  if (i + 1 < points.size()) add(points[i + 1]);
  // A single point places the object there but starts no flight, so onArrive is not invoked.
  playing = samples_.size() > 1;
  place();
}

glm::vec3 ParabolaFollower::flightVelocity() const {
  if (samples_.size() < 2) return glm::vec3(0.0f);
  const float step = std::max(flightLength() / (kSamplesPerArc * 4.0f), 1e-3f);
  // Measured across the current position; at either end the lookup clamps, leaving a one-sided
  // difference that still gives a direction.
  glm::vec3 dir = pointAtDistance(distance + step) - pointAtDistance(distance - step);
  const float len = glm::length(dir);
  return len > 1e-6f ? dir / len * speed : glm::vec3(0.0f);
}

glm::vec3 ParabolaFollower::pointAtDistance(float d) const {
  if (samples_.empty()) return object().position();
  if (d <= 0.0f) return samples_.front().point;
  if (d >= samples_.back().distance) return samples_.back().point;
  // The two checks above leave d strictly between the first and last distances, so the search
  // cannot return begin() and the sample before it exists. Repeated points are passed over, as lo
  // lies strictly below d.
  auto it = std::lower_bound(samples_.begin(), samples_.end(), d,
                             [](const Sample& s, float v) { return s.distance < v; });
  const Sample& hi = *it;
  const Sample& lo = *(it - 1);
  const float span = hi.distance - lo.distance;
  return glm::mix(lo.point, hi.point, span > 0.0f ? (d - lo.distance) / span : 1.0f);
}

void ParabolaFollower::place() {
  if (samples_.empty()) return;
  const glm::vec3 at = pointAtDistance(distance);
  if (!alignToPath) return object().setPosition(at);
  // Look a little ahead (behind at the very end) for the direction of flight.
  const float step = std::max(flightLength() / (kSamplesPerArc * 4.0f), 1e-3f);
  glm::vec3 dir = pointAtDistance(distance + step) - at;
  // At the end the point ahead is clamped to the current one, so the direction comes from behind.
  // If that is zero too, the object keeps its rotation.
  if (glm::length(dir) < 1e-6f) dir = at - pointAtDistance(distance - step);
  object().setPositionAndRotation(
      at, glm::length(dir) < 1e-6f ? object().rotation() : lookRotation(dir));
}

void ParabolaFollower::start() {
  if (autoStart) Play();
}

void ParabolaFollower::update() {
  // A copy of a flying object has the flag but not the flight: it waits for Play.
  if (playing && samples_.empty()) playing = false;
  if (!playing) return;
  // A body handed to physics is physics' to move; it leaves with the
  // flight's momentum.
  if (auto* body = object().getComponent<Rigidbody>(); body && !body->isKinematic) {
    body->velocity = flightVelocity();
    playing = false;
    return;
  }
  distance += speed * static_cast<float>(engine().time().deltaTime);
  if (distance >= flightLength()) {
    distance = flightLength();
    // Cleared and placed before the event, so a handler sees the object at the last point and can
    // call Play to start a new flight.
    playing = false;
    place();
    onArrive.invoke();
    return;
  }
  place();
}

}  // namespace engine

ENGINE_COMPONENT(engine::ParabolaFollower, "ParabolaFollower") {
  using engine::ParabolaFollower;
  t.field("root", &ParabolaFollower::root)
      .field("speed", &ParabolaFollower::speed)
      .field("autoStart", &ParabolaFollower::autoStart)
      .field("alignToPath", &ParabolaFollower::alignToPath)
      .field("onArrive", &ParabolaFollower::onArrive)
      .state("playing", &ParabolaFollower::playing)
      .state("distance", &ParabolaFollower::distance);
  t.op("Play", &ParabolaFollower::Play)
      .op("Stop", &ParabolaFollower::Stop)
      .op("SetRoot", &ParabolaFollower::SetRoot);
}
