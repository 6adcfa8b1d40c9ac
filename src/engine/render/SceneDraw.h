#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Figures.h"
#include "engine/render/Lighting.h"

namespace engine {

class Engine;
class SceneObject;

// A text to draw in the world: world texts, and in the debug overlay the
// characters' names and states.
struct WorldLabel {
  glm::vec3 position{0.0f};
  std::string text;  // may carry rich-text tags
  glm::vec4 color{1.0f};
  float worldHeight = 0.0f;  // world units per line; 0: a fixed small size
  bool above = false;        // sits on top of `position` rather than centred on it
};

// A line of the debug overlay (a collider's outline), in world space.
struct DebugLine {
  glm::vec3 a{0.0f}, b{0.0f};
  glm::vec4 color{1.0f};
};

// What a frame shows of the world, gathered without a window: the solids
// to draw, the labels over them, the light, and with `debug` the overlay's
// names, states and collider outlines.
struct SceneFrame {
  DrawList items;
  std::vector<WorldLabel> labels;
  std::vector<DebugLine> lines;
  LightSettings light;  // the winning lighting (or the default day)
  // The characters' figures, posed from frame to frame (a frame is gathered
  // into the same SceneFrame again and again).
  CharacterFigures figures;
};

// Components that draw themselves (buildings, street furniture) implement
// this next to being a component.
class Drawable {
 public:
  virtual ~Drawable() = default;
  virtual void addTo(DrawList& list, const LightSettings& light) const = 0;
};

// How a character without shapes of its own is drawn, at the point where
// the gather meets one (an object with an animator). `capsule` is its body's
// size and place from its capsule collider (or the default), `color` its
// own steady colour.
struct CharacterBody {
  float diameter = 0.6f;
  float height = 1.8f;
  glm::vec3 center{0.0f, 0.9f, 0.0f};
  glm::vec4 color{1.0f};
};
void addCharacter(DrawList& list, const SceneObject& character, const CharacterBody& body,
                  const CharacterFigures& figures);
// Solids of a figure or a car, as items of `source`.
void addSolids(DrawList& list, const std::vector<FigurePart>& solids, const SceneObject* source);

void gatherScene(const Engine& engine, SceneFrame& frame, bool debug);

// The state a character's label shows: the action layer's state when it is
// out of its first state, else what the first layer plays.
std::string characterState(const SceneObject& character);

}  // namespace engine
