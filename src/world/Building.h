#pragma once

#include <glm/glm.hpp>
#include <utility>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/render/SceneDraw.h"

namespace engine {

enum class BuildingKind { House, Bakery, Police, Club, Stadium, Tower, Garage, Shop };

template <>
struct EnumNames<BuildingKind> {
  static constexpr std::pair<BuildingKind, const char*> values[] = {
      {BuildingKind::House, "house"},     {BuildingKind::Bakery, "bakery"},
      {BuildingKind::Police, "police"},   {BuildingKind::Club, "club"},
      {BuildingKind::Stadium, "stadium"}, {BuildingKind::Tower, "tower"},
      {BuildingKind::Garage, "garage"},   {BuildingKind::Shop, "shop"},
  };
};

// A building drawn from boxes: walls with a door in the front (the object's
// +Z side) and windows, a roof, and what its kind adds (an awning, a sign,
// neon, stands). It stands on its object's origin, `size` across (x), high
// (y) and deep (z). Its walls and roof are solid: it gives itself box
// colliders that stop walkers, and the door is a way in.
class Building : public Component, public Drawable {
 public:
  BuildingKind kind = BuildingKind::House;
  glm::vec3 size{8.0f, 6.0f, 8.0f};
  glm::vec4 color{0.0f};      // walls; no alpha: the kind's own colour
  glm::vec4 roofColor{0.0f};  // likewise
  glm::vec4 trimColor{0.0f};  // door, frames, sign
  float doorWidth = 1.6f;
  bool solid = true;

  void addTo(DrawList& list, const LightSettings& light) const override;
  void awake() override;

  // The boxes (local centre and size) its colliders take.
  struct Slab {
    glm::vec3 center, size;
  };
  std::vector<Slab> slabs() const;

 private:
  glm::vec4 wallColor() const;
  glm::vec4 roof() const;
  glm::vec4 trim() const;
};

}  // namespace engine
