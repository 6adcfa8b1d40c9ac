#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/render/DrawList.h"

namespace direct {

// Items fainter than this are seen through (a character's ground shadow, a
// glass pane, a lamp's halo): they hide nothing and hold nothing up.
inline constexpr float kSeeThrough = 0.5f;

struct SightHit {
  float distance = 0.0f;
  size_t item = 0;  // index in the draw list
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit, facing the ray
};

// The drawn solids of one frame, for lines of sight: what a ray from the
// camera meets first, and what a point is inside. Built on the items as
// drawn (figures, canopies, poles included), not on the colliders, since a
// player sees the picture and not the physics.
class Sight {
 public:
  using Skip = std::function<bool(const engine::DrawItem&)>;

  explicit Sight(const engine::DrawList& list);

  // The first solid along the unit direction `dir` within `maxDistance`.
  std::optional<SightHit> cast(glm::vec3 from, glm::vec3 dir, float maxDistance,
                               const Skip& skip = {}) const;
  // A solid that `point` lies inside, if any.
  std::optional<size_t> inside(glm::vec3 point, const Skip& skip = {}) const;

  const engine::DrawList& list() const { return list_; }
  const engine::DrawItem& item(size_t i) const { return list_.items()[i]; }

 private:
  struct Node {
    glm::vec3 lo{0.0f}, hi{0.0f};
    uint32_t first = 0, count = 0;  // a leaf's items in `order_`
    uint32_t left = 0, right = 0;   // an inner node's children
  };
  uint32_t build(uint32_t first, uint32_t count);

  const engine::DrawList& list_;
  std::vector<engine::ItemBounds> bounds_;
  std::vector<glm::mat4> inverse_;
  std::vector<uint32_t> order_;
  std::vector<Node> nodes_;
};

// Whether an item stands for `object` or for something below it.
bool drawnFor(const engine::DrawItem& item, const engine::SceneObject& object);

}  // namespace direct
