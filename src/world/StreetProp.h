#pragma once

#include <glm/glm.hpp>
#include <utility>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/render/SceneDraw.h"

namespace engine {

enum class StreetPropKind { Tree, Pine, Bush, Lamp, Bench, Car, Bin, Hydrant };

template <>
struct EnumNames<StreetPropKind> {
  static constexpr std::pair<StreetPropKind, const char*> values[] = {
      {StreetPropKind::Tree, "tree"},   {StreetPropKind::Pine, "pine"},
      {StreetPropKind::Bush, "bush"},   {StreetPropKind::Lamp, "lamp"},
      {StreetPropKind::Bench, "bench"}, {StreetPropKind::Car, "car"},
      {StreetPropKind::Bin, "bin"},     {StreetPropKind::Hydrant, "hydrant"},
  };
};

// Street furniture standing on its object's origin, facing its +Z: trees,
// lamp posts (lit at night), benches, parked cars, bins, hydrants. `scale`
// sizes it; `color` (with alpha) replaces the kind's main colour. Solid ones
// (trunks, posts, cars) give themselves a collider that stops walkers.
class StreetProp : public Component, public Drawable {
 public:
  StreetPropKind kind = StreetPropKind::Tree;
  float scale = 1.0f;
  glm::vec4 color{0.0f};
  bool solid = true;

  void addTo(DrawList& list, const LightSettings& light) const override;
  void awake() override;
};

// A street: a carriageway `width` wide and `length` long along the object's
// +Z, a dashed centre line, kerbed pavements `pavement` wide on both sides,
// and zebra crossings at both ends when `crossings` is set.
class Street : public Component, public Drawable {
 public:
  float length = 40.0f;
  float width = 7.0f;
  float pavement = 2.5f;
  bool crossings = false;
  glm::vec4 color{0.24f, 0.24f, 0.26f, 1.0f};
  glm::vec4 pavementColor{0.68f, 0.66f, 0.62f, 1.0f};

  void addTo(DrawList& list, const LightSettings& light) const override;
};

enum class SportsFieldKind { Track, Pool, Court, Archery };

template <>
struct EnumNames<SportsFieldKind> {
  static constexpr std::pair<SportsFieldKind, const char*> values[] = {
      {SportsFieldKind::Track, "track"},
      {SportsFieldKind::Pool, "pool"},
      {SportsFieldKind::Court, "court"},
      {SportsFieldKind::Archery, "archery"},
  };
};

// A place for a game, `size` across (x) and long (z) around its object:
//   track    a running track round a field, `lanes` lanes with white lines
//   pool     water in a tiled basin with lane ropes between `lanes` lanes
//   court    a hard court with its lines and a hoop at each end
//   archery  a grass range with `lanes` targets at its far (+Z) end
class SportsField : public Component, public Drawable {
 public:
  SportsFieldKind kind = SportsFieldKind::Court;
  glm::vec2 size{14.0f, 26.0f};
  int lanes = 4;

  void addTo(DrawList& list, const LightSettings& light) const override;
};

}  // namespace engine
