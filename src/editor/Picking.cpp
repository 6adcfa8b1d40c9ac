/*
 * Tests a ray against the box of each draw item that has a source, keeping two candidates in one
 * pass: the nearest box entered at or ahead of the origin, and the smallest box around it as
 * fallback. Distances count in lengths of the direction, which need not be normalized.
 */
#include "editor/Picking.h"

#include <algorithm>
#include <limits>

#include "engine/render/DrawList.h"

namespace editor {

namespace {

// Where the ray enters and leaves the box; false when it misses it.
bool slabs(const engine::ItemBounds& b, glm::vec3 origin, glm::vec3 direction, float& enter,
           float& leave) {
  enter = -std::numeric_limits<float>::infinity();
  leave = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    // Dividing by zero could give NaN for an origin on a face, so a parallel axis only checks that
    // the origin lies between the faces.
    if (direction[axis] == 0.0f) {
      if (origin[axis] < b.min[axis] || origin[axis] > b.max[axis]) return false;
      continue;
    }
    float t0 = (b.min[axis] - origin[axis]) / direction[axis];
    float t1 = (b.max[axis] - origin[axis]) / direction[axis];
    // From 5 along -1, a box from 2 to 4 gives 3 and 1, swapped to enter at 1.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  // A negative leave means the whole box is behind the origin.
  return enter <= leave && leave >= 0.0f;
}

}  // namespace

const engine::SceneObject* pick(const engine::DrawList& items, glm::vec3 origin,
                                glm::vec3 direction) {
  const engine::SceneObject* nearest = nullptr;
  const engine::SceneObject* around = nullptr;  // the smallest box the ray starts in
  float nearestT = std::numeric_limits<float>::infinity();
  float aroundSize = std::numeric_limits<float>::infinity();
  for (const engine::DrawItem& item : items.items()) {
    if (!item.source) continue;
    const engine::ItemBounds b = engine::boundsOf(item);
    float enter = 0, leave = 0;
    if (!slabs(b, origin, direction, enter, leave)) continue;
    if (enter >= 0.0f) {
      // On a tie the earlier item stays.
      if (enter < nearestT) {
        nearestT = enter;
        nearest = item.source;
      }
    } else {
      const glm::vec3 e = b.max - b.min;
      if (const float size = e.x * e.y * e.z; size < aroundSize) {
        aroundSize = size;
        around = item.source;
      }
    }
  }
  return nearest ? nearest : around;
}

}  // namespace editor
