/*
 * Works out the world-space geometry of box, sphere and capsule colliders and tests shapes against
 * points, rays and each other. Overlap tests reduce each shape to a core (a point, a segment or a
 * box) with a radius around it, and compare the distance between cores with the sum of the radii.
 * Each collider keeps its world shape in a mutable cache that world() refreshes when the object's
 * pose version or the collider's own fields differ, and the queries read through it. The enable,
 * disable and destroy hooks tie a collider to the physics system, which holds the contacts.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Shapes.h"

namespace engine {

namespace {

// Compared with squared lengths in the segment code, where it stands for a length of about 0.001,
// and with a direction component in the box ray cast.
constexpr float kEps = 1e-6f;

glm::vec3 transformPoint(const SceneObject& o, glm::vec3 local) {
  return glm::vec3(o.localToWorld() * glm::vec4(local, 1.0f));
}

float maxAbs(glm::vec3 v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// Closest point of segment [a, b] to p.
glm::vec3 closestOnSegment(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
  glm::vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // A segment without length would divide by zero below. A capsule no taller than its two caps has
  // such a segment.
  if (len2 < kEps) return a;
  float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// Closest points between two segments (Ericson, Real-Time Collision Detection).
float segmentSegmentDistance(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
  glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0, t = 0;
  if (a <= kEps && e <= kEps) return glm::length(p1 - p2);
  if (a <= kEps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = glm::dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = glm::dot(d1, d2), denom = a * e - b * b;
      // The denominator goes to zero for parallel segments. Any start on the first will do then,
      // so s is 0 and the steps below find the matching t.
      s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      // This t is the best one for s on the endless second line. When it falls outside 0 to 1 it
      // is held at that end, and s has to be worked out again for the end point.
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

// Distance from a segment to a box: convex along the segment, so a ternary
// search finds its minimum.
float segmentBoxDistance(glm::vec3 a, glm::vec3 b, const BoxCollider& box) {
  auto dist = [&](float s) {
    glm::vec3 p = a + (b - a) * s;
    return glm::length(box.closestPoint(p) - p);
  };
  float lo = 0, hi = 1;
  // Each round keeps two thirds of the range, so 48 rounds leave about 4e-9 of it.
  for (int i = 0; i < 48; ++i) {
    float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (dist(m1) < dist(m2))
      hi = m2;
    else
      lo = m1;
  }
  // The search only closes in on an end without reaching it, so both ends are measured as well.
  return std::min({dist(0), dist(1), dist((lo + hi) * 0.5f)});
}

bool boxesOverlap(const BoxCollider& A, const BoxCollider& B) {
  glm::vec3 ca, ha, cb, hb;
  glm::mat3 ra, rb;
  A.worldBox(ca, ra, ha);
  B.worldBox(cb, rb, hb);
  // Separating axis test over the 15 axes of two oriented boxes.
  glm::mat3 R, AbsR;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // R holds the cosines between the axes of A and B, which lets the tests below run in A's
      // frame without building the axes in world space.
      R[i][j] = glm::dot(ra[i], rb[j]);
      // The small addition matters when edges are parallel: their cross product is almost zero,
      // both sides of the test shrink to rounding noise, and overlapping boxes could otherwise be
      // reported as apart.
      AbsR[i][j] = std::abs(R[i][j]) + 1e-5f;
    }
  glm::vec3 d = cb - ca;
  glm::vec3 t(glm::dot(d, ra[0]), glm::dot(d, ra[1]), glm::dot(d, ra[2]));
  // The face axes of A. Two aligned boxes of half size 0.5 with centres 1.2 apart along x are
  // separated here, as 1.2 exceeds 0.5 + 0.5.
  for (int i = 0; i < 3; ++i) {
    float rA = ha[i], rB = hb[0] * AbsR[i][0] + hb[1] * AbsR[i][1] + hb[2] * AbsR[i][2];
    if (std::abs(t[i]) > rA + rB) return false;
  }
  // The face axes of B, with the centre offset turned into B's frame through R.
  for (int j = 0; j < 3; ++j) {
    float rA = ha[0] * AbsR[0][j] + ha[1] * AbsR[1][j] + ha[2] * AbsR[2][j], rB = hb[j];
    if (std::abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > rA + rB) return false;
  }
  // The nine cross products of an edge of A with an edge of B. They catch boxes that pass each
  // other edge to edge, which no face axis separates.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float rA = ha[i1] * AbsR[i2][j] + ha[i2] * AbsR[i1][j];
      float rB = hb[j1] * AbsR[i][j2] + hb[j2] * AbsR[i][j1];
      float dist = std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
      if (dist > rA + rB) return false;
    }
  return true;
}

// Handles each pairing once by swapping the arguments so that the simpler core leads. Two boxes
// give only 0 or infinity, not a true distance, which is enough for the comparison in
// coresOverlap().
float coreDistance(const ShapeCore& x, const ShapeCore& y) {
  auto pointTo = [](glm::vec3 p, const ShapeCore& c) {
    switch (c.kind) {
      case ShapeCore::Point:
        return glm::length(p - c.a);
      case ShapeCore::Segment:
        return glm::length(p - closestOnSegment(c.a, c.b, p));
      case ShapeCore::Box:
        return glm::length(p - c.box->closestPoint(p));
    }
    return 0.0f;
  };
  if (x.kind == ShapeCore::Point) return pointTo(x.a, y);
  if (y.kind == ShapeCore::Point) return pointTo(y.a, x);
  if (x.kind == ShapeCore::Segment && y.kind == ShapeCore::Segment)
    return segmentSegmentDistance(x.a, x.b, y.a, y.b);
  if (x.kind == ShapeCore::Segment) return segmentBoxDistance(x.a, x.b, *y.box);
  if (y.kind == ShapeCore::Segment) return segmentBoxDistance(y.a, y.b, *x.box);
  return boxesOverlap(*x.box, *y.box) ? 0.0f : std::numeric_limits<float>::infinity();
}

bool raySphere(const Ray& ray, glm::vec3 c, float r, float maxDistance, float& distance,
               glm::vec3& normal) {
  // Solves for the ray meeting the sphere, with a unit direction assumed. From z = -5 along +z at
  // a unit sphere at the origin, b is -5, cc is 24 and the root term is 1, so t is 5 - 1 = 4.
  glm::vec3 m = ray.origin - c;
  float b = glm::dot(m, ray.direction), cc = glm::dot(m, m) - r * r;
  if (cc <= 0) {  // starts inside
    distance = 0;
    normal = -ray.direction;
    return true;
  }
  // The origin is outside and the ray points away from the centre, so it cannot hit.
  if (b > 0) return false;
  float disc = b * b - cc;
  if (disc < 0) return false;
  float t = -b - std::sqrt(disc);
  if (t > maxDistance) return false;
  distance = std::max(t, 0.0f);
  normal = glm::normalize(ray.origin + ray.direction * distance - c);
  return true;
}

}  // namespace

ShapeCore coreOf(const Collider& c) {
  ShapeCore k;
  switch (c.kind()) {
    case Collider::Kind::Sphere: {
      const auto& s = static_cast<const SphereCollider&>(c);
      k.kind = ShapeCore::Point;
      k.a = s.worldCenter();
      k.radius = s.worldRadius();
      break;
    }
    case Collider::Kind::Capsule:
      k.kind = ShapeCore::Segment;
      static_cast<const CapsuleCollider&>(c).worldSegment(k.a, k.b, k.radius);
      break;
    case Collider::Kind::Box:
      k.kind = ShapeCore::Box;
      // The core only points at the collider, so it must not outlive it, and a box's pose is read
      // when the cores are compared rather than here.
      k.box = static_cast<const BoxCollider*>(&c);
      break;
  }
  return k;
}

// The capsule stands along world up whatever the object's rotation. A height of 1.8 and a radius
// of 0.3 give a segment from 0.3 to 1.5 above the feet.
ShapeCore coreOf(const CharacterController& cc) {
  ShapeCore k;
  k.kind = ShapeCore::Segment;
  const SceneObject& o = cc.object();
  k.radius = std::max(cc.radius, 0.0f);
  // At least two radii, so that the segment's ends cannot change places.
  const float h = std::max(cc.height, 2.0f * k.radius);
  const glm::vec3 feet = o.position(), up(0.0f, 1.0f, 0.0f);
  k.a = feet + up * k.radius;
  k.b = feet + up * (h - k.radius);
  return k;
}

bool coresOverlap(const ShapeCore& x, const ShapeCore& y) {
  if ((x.kind == ShapeCore::Box && !x.box) || (y.kind == ShapeCore::Box && !y.box)) return false;
  // The slack lets shapes that just touch count as overlapping.
  return coreDistance(x, y) <= x.radius + y.radius + 1e-5f;
}

// ---- Collider -----------------------------------------------------------------

bool Collider::contains(glm::vec3 p) const {
  // closestPoint() gives back a point that is inside, so the distance is then about zero; the
  // tolerance takes in points on the surface.
  return glm::length(closestPoint(p) - p) <= 1e-4f;
}

bool Collider::overlaps(const Collider& other) const {
  if (!worldBounds().intersects(other.worldBounds())) return false;
  return coresOverlap(coreOf(*this), coreOf(other));
}

Rigidbody* Collider::attachedRigidbody() const {
  return object().getComponentInParent<Rigidbody>();
}

// Contacts need the physics system running.
void Collider::onEnable() {
  engine().system<PhysicsSystem>();
}

void Collider::onDisable() {
  // This lookup can come back null, and with no physics system there are no contacts to end.
  if (auto* physics = engine().findSystem<PhysicsSystem>()) physics->colliderDisabled(*this);
}

void Collider::onDestroy() {
  if (auto* physics = engine().findSystem<PhysicsSystem>()) physics->colliderDestroyed(*this);
}

// ---- BoxCollider ----------------------------------------------------------------

const BoxCollider::World& BoxCollider::world() const {
  const SceneObject& o = object();
  const uint64_t pose = o.worldVersion();
  // The fields are public and can be written without notice, so they are compared along with the
  // pose. The reference returned is to the cache itself: a later call may change what it shows.
  if (world_.pose == pose && world_.center == center && world_.size == size) return world_;
  World& w = world_;
  w.pose = pose;
  w.center = center;
  w.size = size;
  w.centre = transformPoint(o, center);
  w.axes = glm::mat3_cast(o.rotation());
  // Half extents must not be negative, whatever the sign of the scale, because closestPoint()
  // clamps between -half and +half.
  w.half = glm::abs(size * o.lossyScale()) * 0.5f;
  const glm::mat3& r = w.axes;
  // The reach of a turned box along each world axis. A unit box turned 45 degrees about y reaches
  // 0.707 * 0.5 + 0.707 * 0.5, about 0.707, along x.
  const glm::vec3 ext =
      glm::abs(r[0]) * w.half.x + glm::abs(r[1]) * w.half.y + glm::abs(r[2]) * w.half.z;
  w.bounds = {w.centre - ext, w.centre + ext};
  return w;
}

void BoxCollider::worldBox(glm::vec3& c, glm::mat3& axes, glm::vec3& half) const {
  const World& w = world();
  c = w.centre;
  axes = w.axes;
  half = w.half;
}

Bounds BoxCollider::worldBounds() const {
  return world().bounds;
}

glm::vec3 BoxCollider::closestPoint(glm::vec3 p) const {
  const World& w = world();
  const glm::vec3 c = w.centre, h = w.half;
  const glm::mat3& r = w.axes;
  glm::vec3 d = p - c, q = c;
  // Limits the offset along each box axis to the half extent. Inside the box nothing is limited,
  // and the sum leads back to p.
  for (int i = 0; i < 3; ++i) q += r[i] * std::clamp(glm::dot(d, r[i]), -h[i], h[i]);
  return q;
}

bool BoxCollider::raycast(const Ray& ray, float maxDistance, float& distance,
                          glm::vec3& normal) const {
  const World& w = world();
  const glm::vec3 c = w.centre, h = w.half;
  const glm::mat3& r = w.axes;
  // Slabs in the box's own axes.
  float tmin = 0, tmax = maxDistance;
  glm::vec3 n{0.0f};
  glm::vec3 o = ray.origin - c;
  for (int i = 0; i < 3; ++i) {
    float oi = glm::dot(o, r[i]), di = glm::dot(ray.direction, r[i]);
    // The ray runs along this pair of faces: it misses if it starts outside them, and otherwise
    // they set no limit.
    if (std::abs(di) < kEps) {
      if (std::abs(oi) > h[i]) return false;
      continue;
    }
    float t1 = (-h[i] - oi) / di, t2 = (h[i] - oi) / di;
    glm::vec3 axisNormal = r[i] * (di > 0 ? -1.0f : 1.0f);
    if (t1 > t2) std::swap(t1, t2);
    // The ray is inside the box only once it has entered all three slabs, so the latest entry
    // gives the distance and the face. From z = -5 along +z, a unit box at the origin is entered
    // at 4.5 with normal -z.
    if (t1 > tmin) {
      tmin = t1;
      n = axisNormal;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  distance = tmin;
  // No face was entered after the start, so the normal simply faces back along the ray.
  normal = tmin == 0 ? -ray.direction : n;
  return true;
}

// ---- SphereCollider -------------------------------------------------------------

const SphereCollider::World& SphereCollider::world() const {
  const SceneObject& o = object();
  const uint64_t pose = o.worldVersion();
  if (world_.pose == pose && world_.center == center && world_.radius == radius) return world_;
  // The braces fill World in its declared order, so the two must change together. A radius of 0.5
  // under a scale of (1, 2, 1) becomes 1.
  world_ = {pose, center, radius, transformPoint(o, center), radius * maxAbs(o.lossyScale())};
  return world_;
}

glm::vec3 SphereCollider::worldCenter() const {
  return world().centre;
}
float SphereCollider::worldRadius() const {
  return world().worldRadius;
}

Bounds SphereCollider::worldBounds() const {
  glm::vec3 c = worldCenter();
  float r = worldRadius();
  return {c - glm::vec3(r), c + glm::vec3(r)};
}

glm::vec3 SphereCollider::closestPoint(glm::vec3 p) const {
  glm::vec3 c = worldCenter(), d = p - c;
  float r = worldRadius(), len = glm::length(d);
  return len <= r ? p : c + d * (r / len);
}

bool SphereCollider::raycast(const Ray& ray, float maxDistance, float& distance,
                             glm::vec3& normal) const {
  return raySphere(ray, worldCenter(), worldRadius(), maxDistance, distance, normal);
}

// ---- CapsuleCollider ------------------------------------------------------------

const CapsuleCollider::World& CapsuleCollider::world() const {
  const SceneObject& o = object();
  const uint64_t pose = o.worldVersion();
  if (world_.pose == pose && world_.center == center && world_.radius == radius &&
      world_.height == height)
    return world_;
  World& w = world_;
  w.pose = pose;
  w.center = center;
  w.radius = radius;
  w.height = height;
  glm::vec3 s = glm::abs(o.lossyScale());
  // The cross-section stays round under uneven scale by taking the wider of x and z; the height
  // follows y.
  w.worldRadius = radius * std::max(s.x, s.z);
  // The defaults give 2 * 0.5 - 0.5 = 0.5, so the segment runs from 0.5 to 1.5 above the object.
  // When the caps take up the whole height it shrinks to a point and the capsule is a sphere.
  float half = std::max(height * s.y * 0.5f - w.worldRadius, 0.0f);
  glm::vec3 c = transformPoint(o, center), up = o.up();
  w.a = c + up * half;
  w.b = c - up * half;
  return w;
}

void CapsuleCollider::worldSegment(glm::vec3& a, glm::vec3& b, float& r) const {
  const World& w = world();
  a = w.a;
  b = w.b;
  r = w.worldRadius;
}

Bounds CapsuleCollider::worldBounds() const {
  glm::vec3 a, b;
  float r;
  worldSegment(a, b, r);
  return {glm::min(a, b) - glm::vec3(r), glm::max(a, b) + glm::vec3(r)};
}

glm::vec3 CapsuleCollider::closestPoint(glm::vec3 p) const {
  glm::vec3 a, b;
  float r;
  worldSegment(a, b, r);
  glm::vec3 q = closestOnSegment(a, b, p), d = p - q;
  float len = glm::length(d);
  return len <= r ? p : q + d * (r / len);
}

bool CapsuleCollider::raycast(const Ray& ray, float maxDistance, float& distance,
                              glm::vec3& normal) const {
  glm::vec3 a, b;
  float r;
  worldSegment(a, b, r);
  // Sphere tracing: exact for a convex shape, and a capsule is one.
  float t = 0;
  // Each step goes as far as the gap to the surface, which cannot jump past it with a unit
  // direction. The step limit ends rays that creep along the side; one that has not arrived by
  // then is a miss.
  for (int i = 0; i < 128 && t <= maxDistance; ++i) {
    glm::vec3 p = ray.origin + ray.direction * t;
    glm::vec3 q = closestOnSegment(a, b, p);
    float d = glm::length(p - q) - r;
    if (d <= 1e-4f) {
      distance = t;
      // A start inside may lie on the segment itself, where p - q has no direction.
      normal = t == 0 ? -ray.direction : glm::normalize(p - q);
      return true;
    }
    t += d;
  }
  return false;
}

// ---- reflection -----------------------------------------------------------------

template <>
void Reflection<Collider>::describe(TypeBuilder<Collider>& t) {
  t.field("isTrigger", &Collider::isTrigger)
      .field("wall", &Collider::wall)
      .op("SetIsTrigger", &Collider::SetIsTrigger);
}

}  // namespace engine

ENGINE_COMPONENT(engine::BoxCollider, "BoxCollider") {
  // The base call ties in the fields that Collider describes, so they are listed once for the
  // three shapes.
  t.base<engine::Collider>()
      .field("center", &engine::BoxCollider::center)
      .field("size", &engine::BoxCollider::size);
}

ENGINE_COMPONENT(engine::SphereCollider, "SphereCollider") {
  t.base<engine::Collider>()
      .field("center", &engine::SphereCollider::center)
      .field("radius", &engine::SphereCollider::radius);
}

ENGINE_COMPONENT(engine::CapsuleCollider, "CapsuleCollider") {
  t.base<engine::Collider>()
      .field("center", &engine::CapsuleCollider::center)
      .field("radius", &engine::CapsuleCollider::radius)
      .field("height", &engine::CapsuleCollider::height);
}
