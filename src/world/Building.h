#pragma once

#include <glm/glm.hpp>
#include <utility>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/render/SceneDraw.h"

namespace ORV {

enum class BuildingKind { House, Bakery, Police, Club, Stadium, Tower, Garage, Shop };

}  // namespace ORV

template <>
struct engine::EnumNames<ORV::BuildingKind> {
  static constexpr std::pair<ORV::BuildingKind, const char*> values[] = {
      {ORV::BuildingKind::House, "house"},     {ORV::BuildingKind::Bakery, "bakery"},
      {ORV::BuildingKind::Police, "police"},   {ORV::BuildingKind::Club, "club"},
      {ORV::BuildingKind::Stadium, "stadium"}, {ORV::BuildingKind::Tower, "tower"},
      {ORV::BuildingKind::Garage, "garage"},   {ORV::BuildingKind::Shop, "shop"},
  };
};

namespace ORV {

// A building drawn from boxes: walls with a door in the front (the object's
// +Z side) and windows, a roof, and what its kind adds (an awning, a sign,
// neon, stands). It stands on its object's origin, `size` across (x), high
// (y) and deep (z). Its walls and roof are solid: it gives itself box
// colliders that stop walkers, and the door is a way in.
class Building : public engine::Component, public engine::Drawable {
 public:
  BuildingKind kind = BuildingKind::House;
  glm::vec3 size{8.0f, 6.0f, 8.0f};
  glm::vec4 color{0.0f};      // walls; no alpha: the kind's own colour
  glm::vec4 roofColor{0.0f};  // likewise
  glm::vec4 trimColor{0.0f};  // door, frames, sign
  float doorWidth = 1.6f;
  bool solid = true;

  void addTo(engine::DrawList& list, const engine::LightSettings& light) const override;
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

}  // namespace ORV
