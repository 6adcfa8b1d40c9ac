/*
 * Collects a frame's solids, breaking capsules and boxes down into unit meshes with a scaling
 * matrix. The helpers and DrawPen all end in the add that takes a DrawItem, so its alpha test
 * covers them too. boundsOf goes the other way, from a placed item to a world-space box.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void DrawList::add(const DrawItem& item) {
  if (item.color.a <= 0.0f) return;
  items_.push_back(item);
}

void DrawList::add(Mesh mesh, const glm::mat4& model, glm::vec4 color, const SceneObject* source) {
  DrawItem item;
  item.mesh = mesh;
  item.model = model;
  item.color = color;
  item.source = source;
  add(item);
}

void DrawList::capsule(const glm::mat4& base, float diameter, float height, glm::vec4 color,
                       const SceneObject* source) {
  // A height below the diameter is raised to it, which leaves a ball. With diameter 0.6 and height
  // 1.8 the straight part is 1.2, the cap centres lie at -0.6 and 0.6 and the ends at -0.9 and
  // 0.9.
  height = std::max(height, diameter);
  const float straight = height - diameter;
  add(Mesh::Cylinder, glm::scale(base, {diameter, std::max(straight, 1e-4f), diameter}), color,
      source);
  for (float end : {-0.5f, 0.5f})
    add(Mesh::Sphere, glm::scale(glm::translate(base, {0, straight * end, 0}), glm::vec3(diameter)),
        color, source);
}

void DrawList::box(const glm::mat4& base, glm::vec3 min, glm::vec3 max, glm::vec4 color,
                   const SceneObject* source) {
  // abs lets the two corners come in either order.
  add(Mesh::Box, glm::scale(glm::translate(base, (min + max) * 0.5f), glm::abs(max - min)), color,
      source);
}

void DrawPen::mesh(Mesh m, const glm::mat4& local, glm::vec4 color, bool glow) const {
  DrawItem item;
  item.mesh = m;
  item.model = base * local;
  item.color = color;
  item.emissive = glow;
  item.castsShadow = !glow;
  item.source = source;
  list.add(item);
}

void DrawPen::solid(Mesh m, glm::vec3 center, glm::vec3 size, glm::vec4 color, bool glow) const {
  mesh(m, glm::scale(glm::translate(glm::mat4(1.0f), center), size), color, glow);
}

ItemBounds boundsOf(const DrawItem& item) {
  ItemBounds b{glm::vec3(1e30f), glm::vec3(-1e30f)};
  auto grow = [&](glm::vec3 local) {
    const glm::vec3 p = glm::vec3(item.model * glm::vec4(local, 1.0f));
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  };
  if (item.custom && !item.custom->positions.empty()) {
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (glm::vec3 p : item.custom->positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // The bits of i pick a corner: 5 takes hi.x, lo.y and hi.z. Placing eight corners instead of
    // every vertex can give a turned mesh a looser box, but not one that cuts it.
    for (int i = 0; i < 8; ++i)
      grow({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    return b;
  }
  for (int i = 0; i < 8; ++i)
    grow({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  return b;
}

}  // namespace engine
