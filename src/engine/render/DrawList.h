#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

// The unit solids every picture is built from, centred on the origin:
//   box       1 x 1 x 1
//   sphere    diameter 1
//   cylinder  diameter 1, height 1, upright, capped
//   cone      base diameter 1 at y = -0.5, apex at y = 0.5
//   wedge     a gable roof: 1 x 1 x 1 box whose top edge runs along z
//   plane     1 x 1 in x and z, facing up
enum class Mesh : uint8_t { Box, Sphere, Cylinder, Cone, Wedge, Plane };

// A mesh made in code (a figure's limb, a car body), shared by the items
// that draw it. `key` names it for the renderer's cache: two meshes with the
// same key must be the same triangles.
struct MeshData {
  std::string key;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // one per position
  std::vector<uint32_t> indices;   // triangles
};

// One solid to draw this frame.
struct DrawItem {
  Mesh mesh = Mesh::Box;
  std::shared_ptr<const MeshData> custom;  // drawn instead of `mesh` when set
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};
  // Lit by nothing: lamps, windows at night, the sun's disc.
  bool emissive = false;
  bool castsShadow = true;
  // The scene object it stands for, for the frame report (which objects are
  // on screen). May be null.
  const SceneObject* source = nullptr;
};

// What the renderer draws: every item in the colour pass, the opaque ones
// that cast shadows in the shadow pass too. Built anew every frame.
class DrawList {
 public:
  void add(const DrawItem& item);
  void add(Mesh mesh, const glm::mat4& model, glm::vec4 color, const SceneObject* source = nullptr);
  // An upright capsule centred on `base`'s origin: `height` includes both caps.
  void capsule(const glm::mat4& base, float diameter, float height, glm::vec4 color,
               const SceneObject* source = nullptr);
  // A box between two corners in the frame of `base`.
  void box(const glm::mat4& base, glm::vec3 min, glm::vec3 max, glm::vec4 color,
           const SceneObject* source = nullptr);

  const std::vector<DrawItem>& items() const { return items_; }
  std::vector<DrawItem>& items() { return items_; }
  size_t size() const { return items_.size(); }
  void clear() { items_.clear(); }

 private:
  std::vector<DrawItem> items_;
};

// Draws in a local frame: every item placed by `base` and standing for
// `source`. Glowing items are lit by nothing and cast no shadow.
struct DrawPen {
  DrawList& list;
  glm::mat4 base;
  const SceneObject* source = nullptr;

  void mesh(Mesh mesh, const glm::mat4& local, glm::vec4 color, bool glow = false) const;
  // A unit mesh centred at `center`, scaled to `size`.
  void solid(Mesh mesh, glm::vec3 center, glm::vec3 size, glm::vec4 color, bool glow = false) const;
  void box(glm::vec3 center, glm::vec3 size, glm::vec4 color, bool glow = false) const {
    solid(Mesh::Box, center, size, color, glow);
  }
};

// The world-space box around an item (its unit mesh's corners placed).
struct ItemBounds {
  glm::vec3 min{0.0f}, max{0.0f};
};
ItemBounds boundsOf(const DrawItem& item);

}  // namespace engine
