#pragma once

#include <glm/glm.hpp>
#include <utility>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/render/SceneDraw.h"

namespace ORV {

enum class StreetPropKind { Tree, Pine, Bush, Lamp, Bench, Car, Bin, Hydrant };

}  // namespace ORV

template <>
struct engine::EnumNames<ORV::StreetPropKind> {
  static constexpr std::pair<ORV::StreetPropKind, const char*> values[] = {
      {ORV::StreetPropKind::Tree, "tree"},   {ORV::StreetPropKind::Pine, "pine"},
      {ORV::StreetPropKind::Bush, "bush"},   {ORV::StreetPropKind::Lamp, "lamp"},
      {ORV::StreetPropKind::Bench, "bench"}, {ORV::StreetPropKind::Car, "car"},
      {ORV::StreetPropKind::Bin, "bin"},     {ORV::StreetPropKind::Hydrant, "hydrant"},
  };
};

namespace ORV {

// Street furniture standing on its object's origin, facing its +Z: trees,
// lamp posts (lit at night), benches, parked cars, bins, hydrants. `scale`
// sizes it; `color` (with alpha) replaces the kind's main colour. Solid ones
// (trunks, posts, cars) give themselves a collider that stops walkers.
class StreetProp : public engine::Component, public engine::Drawable {
 public:
  StreetPropKind kind = StreetPropKind::Tree;
  float scale = 1.0f;
  glm::vec4 color{0.0f};
  bool solid = true;

  void addTo(engine::DrawList& list, const engine::LightSettings& light) const override;
  void awake() override;
};

// A street: a carriageway `width` wide and `length` long along the object's
// +Z, a dashed centre line, kerbed pavements `pavement` wide on both sides,
// and zebra crossings at both ends when `crossings` is set.
class Street : public engine::Component, public engine::Drawable {
 public:
  float length = 40.0f;
  float width = 7.0f;
  float pavement = 2.5f;
  bool crossings = false;
  glm::vec4 color{0.24f, 0.24f, 0.26f, 1.0f};
  glm::vec4 pavementColor{0.68f, 0.66f, 0.62f, 1.0f};

  void addTo(engine::DrawList& list, const engine::LightSettings& light) const override;
};

enum class SportsFieldKind { Track, Pool, Court, Archery };

}  // namespace ORV

template <>
struct engine::EnumNames<ORV::SportsFieldKind> {
  static constexpr std::pair<ORV::SportsFieldKind, const char*> values[] = {
      {ORV::SportsFieldKind::Track, "track"},
      {ORV::SportsFieldKind::Pool, "pool"},
      {ORV::SportsFieldKind::Court, "court"},
      {ORV::SportsFieldKind::Archery, "archery"},
  };
};

namespace ORV {

// A place for a game, `size` across (x) and long (z) around its object:
//   track    a running track round a field, `lanes` lanes with white lines
//   pool     water in a tiled basin with lane ropes between `lanes` lanes
//   court    a hard court with its lines and a hoop at each end
//   archery  a grass range with `lanes` targets at its far (+Z) end
class SportsField : public engine::Component, public engine::Drawable {
 public:
  SportsFieldKind kind = SportsFieldKind::Court;
  glm::vec2 size{14.0f, 26.0f};
  int lanes = 4;

  void addTo(engine::DrawList& list, const engine::LightSettings& light) const override;
};

}  // namespace ORV
