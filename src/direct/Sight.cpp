/*
 * Answers two questions about the items of one draw list: what a ray meets first, and what a point
 * lies inside. The constructor takes each item's bounds and inverse model matrix once and puts
 * those solid enough into `order_`, which `build` splits into a tree of boxes. `cast` walks that
 * tree and hands the ray, moved into an item's local space, to a test for its shape; `inside` goes
 * straight through `order_`. The list is held by reference, so it must outlive the `Sight`, and it
 * must not change meanwhile or the stored bounds and indices go stale.
 */
#include "direct/Sight.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"

namespace direct {

namespace {

using engine::DrawItem;
using engine::Mesh;

// Doubles as the mark of a miss: callers compare `t == kInf` exactly, so a miss must carry this
// very value.
constexpr float kInf = 1e30f;
constexpr uint32_t kLeafItems = 4;

// A local-space hit: the ray's parameter and the local normal.
struct LocalHit {
  float t = kInf;
  glm::vec3 normal{0.0f};
};

// Convex solids as planes n.p <= c.
struct Plane {
  glm::vec3 n;
  float c;
};

constexpr Plane kBox[] = {{{1, 0, 0}, 0.5f},  {{-1, 0, 0}, 0.5f}, {{0, 1, 0}, 0.5f},
                          {{0, -1, 0}, 0.5f}, {{0, 0, 1}, 0.5f},  {{0, 0, -1}, 0.5f}};
// The gable: floor, two ends, two roof faces meeting at the top edge (x = 0).
constexpr Plane kWedge[] = {{{0, -1, 0}, 0.5f},
                            {{0, 0, 1}, 0.5f},
                            {{0, 0, -1}, 0.5f},
                            {{-2, 1, 0}, 0.5f},
                            {{2, 1, 0}, 0.5f}};

// Cuts the ray's line by each plane in turn, keeping the latest entry and the earliest exit. For
// the box with o = (0, 0, -2) and d = (0, 0, 1), the near plane gives t = (0.5 - 2) / -1 = 1.5 and
// the far one 2.5, so the hit is at 1.5. Plane normals need not be unit length, as it cancels in
// `dist / denom`.
template <size_t N>
LocalHit convex(const Plane (&planes)[N], glm::vec3 o, glm::vec3 d) {
  float enter = -kInf, leave = kInf;
  glm::vec3 enterN{0.0f}, leaveN{0.0f};
  for (const Plane& p : planes) {
    const float denom = glm::dot(p.n, d);
    const float dist = p.c - glm::dot(p.n, o);
    // A ray parallel to a plane either lies outside it, and so misses the whole solid, or is not
    // limited by it.
    if (std::abs(denom) < 1e-9f) {
      if (dist < 0) return {};
      continue;
    }
    const float t = dist / denom;
    if (denom < 0) {
      if (t > enter) enter = t, enterN = p.n;
    } else if (t < leave) {
      leave = t, leaveN = p.n;
    }
  }
  if (enter > leave || leave < 0) return {};
  // From inside, the way out is what the eye meets.
  return enter >= 0 ? LocalHit{enter, enterN} : LocalHit{leave, leaveN};
}

template <size_t N>
bool insideConvex(const Plane (&planes)[N], glm::vec3 p) {
  for (const Plane& pl : planes)
    if (glm::dot(pl.n, p) > pl.c) return false;
  return true;
}

// Smallest root of a t^2 + b t + c >= 0 that `accept` takes.
template <class Accept>
float quadratic(float a, float b, float c, Accept&& accept) {
  // Without a square term the equation is linear, as for a ray parallel to the cone's slant. With
  // `b` gone too, as for a ray along the cylinder's axis, nothing is left to solve.
  if (std::abs(a) < 1e-12f) {
    if (std::abs(b) < 1e-12f) return kInf;
    const float t = -c / b;
    return t >= 0 && accept(t) ? t : kInf;
  }
  const float disc = b * b - 4 * a * c;
  if (disc < 0) return kInf;
  const float s = std::sqrt(disc);
  float t0 = (-b - s) / (2 * a), t1 = (-b + s) / (2 * a);
  // The cone's `a` is negative for a ray steeper than its slant, which turns the order of the two
  // roots round.
  if (t0 > t1) std::swap(t0, t1);
  if (t0 >= 0 && accept(t0)) return t0;
  if (t1 >= 0 && accept(t1)) return t1;
  return kInf;
}

LocalHit sphere(glm::vec3 o, glm::vec3 d) {
  const float t = quadratic(glm::dot(d, d), 2 * glm::dot(o, d), glm::dot(o, o) - 0.25f,
                            [](float) { return true; });
  if (t == kInf) return {};
  // The centre is the origin, so the hit point serves as the normal; `cast` brings it to unit
  // length.
  return {t, o + d * t};
}

void better(LocalHit& best, float t, glm::vec3 n) {
  if (t >= 0 && t < best.t) best = {t, n};
}

// Caps at y = +-0.5 of radius `r(y)`.
template <class Radius>
void caps(LocalHit& best, glm::vec3 o, glm::vec3 d, Radius&& radius) {
  if (std::abs(d.y) < 1e-12f) return;
  for (float y : {-0.5f, 0.5f}) {
    const float t = (y - o.y) / d.y;
    const glm::vec3 p = o + d * t;
    const float r = radius(y);
    // The cone gives radius 0 at the top, so its tip is not taken for a cap.
    if (r > 0 && p.x * p.x + p.z * p.z <= r * r) better(best, t, {0, y, 0});
  }
}

LocalHit cylinder(glm::vec3 o, glm::vec3 d) {
  LocalHit best;
  // The quadratic describes an endless tube. Refusing roots beyond the height lets the second root
  // count when the first lies above or below the solid.
  const auto within = [&](float t) { return std::abs(o.y + d.y * t) <= 0.5f; };
  const float t = quadratic(d.x * d.x + d.z * d.z, 2 * (o.x * d.x + o.z * d.z),
                            o.x * o.x + o.z * o.z - 0.25f, within);
  if (t != kInf) better(best, t, {o.x + d.x * t, 0, o.z + d.z * t});
  caps(best, o, d, [](float) { return 0.5f; });
  return best;
}

LocalHit cone(glm::vec3 o, glm::vec3 d) {
  // x^2 + z^2 = (k (0.5 - y))^2 with k = 0.5, for y in [-0.5, 0.5].
  LocalHit best;
  const float k2 = 0.25f;
  // The origin's depth below the tip. Along the ray the radius is k (h - d.y t), and squaring that
  // gives the `k2` terms of the quadratic.
  const float h = 0.5f - o.y;
  const auto within = [&](float t) { return std::abs(o.y + d.y * t) <= 0.5f; };
  const float t =
      quadratic(d.x * d.x + d.z * d.z - k2 * d.y * d.y, 2 * (o.x * d.x + o.z * d.z + k2 * h * d.y),
                o.x * o.x + o.z * o.z - k2 * h * h, within);
  if (t != kInf) {
    const glm::vec3 p = o + d * t;
    // The gradient of the cone's equation: its y part is k2 (0.5 - y), which is half the radius at
    // that height. The small addition keeps the normal from being zero at the tip.
    better(best, t, {p.x, 0.5f * std::sqrt(p.x * p.x + p.z * p.z) + 1e-4f, p.z});
  }
  caps(best, o, d, [](float y) { return y < 0 ? 0.5f : 0.0f; });
  return best;
}

LocalHit plane(glm::vec3 o, glm::vec3 d) {
  if (std::abs(d.y) < 1e-12f) return {};
  const float t = -o.y / d.y;
  const glm::vec3 p = o + d * t;
  if (t < 0 || std::abs(p.x) > 0.5f || std::abs(p.z) > 0.5f) return {};
  return {t, {0, 1, 0}};
}

// Solves for the barycentric weights u and v and the ray's parameter, triangle by triangle. Both
// faces count, since `det` may have either sign. The indices must lie within `positions`.
LocalHit triangles(const engine::MeshData& m, glm::vec3 o, glm::vec3 d) {
  LocalHit best;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                    c = m.positions[m.indices[i + 2]];
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) continue;
    const float inv = 1.0f / det;
    const glm::vec3 s = o - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0 || u > 1) continue;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) * inv;
    if (v < 0 || u + v > 1) continue;
    better(best, glm::dot(e2, q) * inv, glm::cross(e1, e2));
  }
  return best;
}

LocalHit hitLocal(const DrawItem& item, glm::vec3 o, glm::vec3 d) {
  if (item.custom) return triangles(*item.custom, o, d);
  switch (item.mesh) {
    case Mesh::Box:
      return convex(kBox, o, d);
    case Mesh::Sphere:
      return sphere(o, d);
    case Mesh::Cylinder:
      return cylinder(o, d);
    case Mesh::Cone:
      return cone(o, d);
    case Mesh::Wedge:
      return convex(kWedge, o, d);
    case Mesh::Plane:
      return plane(o, d);
  }
  return {};
}

bool insideLocal(const DrawItem& item, glm::vec3 p) {
  if (item.custom) {
    // A closed mesh is crossed an odd number of times on the way out.
    int crossings = 0;
    glm::vec3 o = p;
    const glm::vec3 d{0.577f, 0.577f, 0.578f};
    // The direction is about unit length, so the step past a hit is about 1e-4 local units, enough
    // to leave that triangle before the next search. The guard bounds the loop at 64 crossings.
    for (int guard = 0; guard < 64; ++guard) {
      const LocalHit h = triangles(*item.custom, o, d);
      if (h.t == kInf) break;
      ++crossings;
      o += d * (h.t + 1e-4f);
    }
    return crossings % 2 == 1;
  }
  switch (item.mesh) {
    case Mesh::Box:
      return insideConvex(kBox, p);
    case Mesh::Sphere:
      return glm::dot(p, p) <= 0.25f;
    case Mesh::Cylinder:
      return std::abs(p.y) <= 0.5f && p.x * p.x + p.z * p.z <= 0.25f;
    case Mesh::Cone: {
      // The radius at the point's height: 0.5 at the base, 0 at the tip.
      const float r = 0.5f * (0.5f - p.y);
      return std::abs(p.y) <= 0.5f && p.x * p.x + p.z * p.z <= r * r;
    }
    case Mesh::Wedge:
      return insideConvex(kWedge, p);
    case Mesh::Plane:
      return false;
  }
  return false;
}

// Slab test: the box is met when the latest entry over the three axes comes no later than the
// earliest exit. Clamping to 0 and `maxT` drops boxes behind the origin or beyond reach, and an
// origin inside the box enters at 0.
bool boxHit(glm::vec3 lo, glm::vec3 hi, glm::vec3 o, glm::vec3 inv, float maxT) {
  const glm::vec3 a = (lo - o) * inv, b = (hi - o) * inv;
  const glm::vec3 near = glm::min(a, b), far = glm::max(a, b);
  const float enter = std::max({near.x, near.y, near.z, 0.0f});
  const float leave = std::min({far.x, far.y, far.z, maxT});
  return enter <= leave;
}

}  // namespace

bool drawnFor(const DrawItem& item, const engine::SceneObject& object) {
  return item.source && (item.source == &object || item.source->isDescendantOf(&object));
}

Sight::Sight(const engine::DrawList& list) : list_(list) {
  const auto& items = list.items();
  bounds_.reserve(items.size());
  inverse_.reserve(items.size());
  for (uint32_t i = 0; i < items.size(); ++i) {
    engine::ItemBounds b = engine::boundsOf(items[i]);
    // Flat items get a little depth, so the slab test does not miss them.
    b.min -= glm::vec3(1e-3f);
    b.max += glm::vec3(1e-3f);
    bounds_.push_back(b);
    inverse_.push_back(glm::inverse(items[i].model));
    // `bounds_` and `inverse_` have an entry for faint items too, so that an index means the same
    // there as in the draw list.
    if (items[i].color.a >= kSeeThrough) order_.push_back(i);
  }
  if (!order_.empty()) build(0, static_cast<uint32_t>(order_.size()));
}

// Makes a node for a run of `order_` and halves it at the median of its longest axis: 10 items
// become 5 and 5, then 2 and 3 each. Nodes are reached by index, since the recursion grows
// `nodes_` and would leave a reference dangling.
uint32_t Sight::build(uint32_t first, uint32_t count) {
  const uint32_t index = static_cast<uint32_t>(nodes_.size());
  nodes_.push_back({});
  glm::vec3 lo(kInf), hi(-kInf);
  for (uint32_t i = first; i < first + count; ++i) {
    lo = glm::min(lo, bounds_[order_[i]].min);
    hi = glm::max(hi, bounds_[order_[i]].max);
  }
  nodes_[index].lo = lo;
  nodes_[index].hi = hi;
  if (count <= kLeafItems) {
    nodes_[index].first = first;
    nodes_[index].count = count;
    return index;
  }
  const glm::vec3 size = hi - lo;
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
  // Twice the centre, which orders the items just as the centre would.
  const auto middle = [&](uint32_t i) { return bounds_[i].min[axis] + bounds_[i].max[axis]; };
  const uint32_t half = count / 2;
  std::nth_element(order_.begin() + first, order_.begin() + first + half,
                   order_.begin() + first + count,
                   [&](uint32_t a, uint32_t b) { return middle(a) < middle(b); });
  const uint32_t left = build(first, half);
  const uint32_t right = build(first + half, count - half);
  nodes_[index].left = left;
  nodes_[index].right = right;
  return index;
}

std::optional<SightHit> Sight::cast(glm::vec3 from, glm::vec3 dir, float maxDistance,
                                    const Skip& skip) const {
  if (nodes_.empty()) return std::nullopt;
  // A zero component becomes a huge finite reciprocal. An infinite one times a zero offset would
  // be NaN and spoil the slab test.
  const glm::vec3 inv{1.0f / (dir.x == 0 ? 1e-20f : dir.x), 1.0f / (dir.y == 0 ? 1e-20f : dir.y),
                      1.0f / (dir.z == 0 ? 1e-20f : dir.z)};
  std::optional<SightHit> best;
  // Shrinks to each hit found, so that boxes farther away are passed over and the last hit kept is
  // the nearest.
  float reach = maxDistance;
  uint32_t stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    if (!boxHit(n.lo, n.hi, from, inv, reach)) continue;
    if (n.count == 0) {
      if (top + 2 <= 128) {
        stack[top++] = n.left;
        stack[top++] = n.right;
      }
      continue;
    }
    for (uint32_t k = n.first; k < n.first + n.count; ++k) {
      const uint32_t i = order_[k];
      if (!boxHit(bounds_[i].min, bounds_[i].max, from, inv, reach)) continue;
      const DrawItem& item = list_.items()[i];
      if (skip && skip(item)) continue;
      const glm::mat4& m = inverse_[i];
      const glm::vec3 o = glm::vec3(m * glm::vec4(from, 1.0f));
      // Left unnormalised, so that `t` is the same in both spaces. For a box of scale 2 seen from
      // 5 away, the local origin is 2.5 off and the direction 0.5 long: t = (2.5 - 0.5) / 0.5 = 4,
      // the world distance to its face.
      const glm::vec3 d = glm::mat3(m) * dir;
      const LocalHit h = hitLocal(item, o, d);
      // The world direction is unit length, so t is a distance in metres.
      if (h.t == kInf || h.t > reach) continue;
      // Normals go to world space by the inverse transpose of the model, and `m` is already the
      // inverse.
      glm::vec3 normal = glm::transpose(glm::mat3(m)) * h.normal;
      const float len = glm::length(normal);
      normal = len > 1e-9f ? normal / len : glm::vec3(0, 1, 0);
      if (glm::dot(normal, dir) > 0) normal = -normal;
      reach = h.t;
      best = SightHit{h.t, i, from + dir * h.t, normal};
    }
  }
  return best;
}

// With overlapping solids the first in `order_` wins, and `build` has rearranged that, so it need
// not be the first drawn.
std::optional<size_t> Sight::inside(glm::vec3 point, const Skip& skip) const {
  for (uint32_t i : order_) {
    const engine::ItemBounds& b = bounds_[i];
    if (glm::any(glm::lessThan(point, b.min)) || glm::any(glm::greaterThan(point, b.max))) continue;
    const DrawItem& item = list_.items()[i];
    if (skip && skip(item)) continue;
    if (insideLocal(item, glm::vec3(inverse_[i] * glm::vec4(point, 1.0f)))) return i;
  }
  return std::nullopt;
}

}  // namespace direct
