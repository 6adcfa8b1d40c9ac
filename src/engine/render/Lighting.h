#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class Engine;

// The light of the world: the sky's gradient, one sun (or moon) that casts
// shadows, the ambient light and distance fog. The defaults are a clear day.
struct LightSettings {
  glm::vec3 skyTop{0.28f, 0.50f, 0.86f};
  glm::vec3 skyHorizon{0.74f, 0.85f, 0.96f};
  glm::vec3 groundColor{0.34f, 0.36f, 0.33f};  // what the ambient light bounces up
  // Where the sun stands: degrees above the horizon, and the compass turn
  // from +Z (forward) toward +X (right).
  float sunElevation = 48.0f;
  float sunAzimuth = 215.0f;
  glm::vec3 sunColor{1.0f, 0.95f, 0.84f};
  float sunIntensity = 1.0f;
  float sunSize = 2.5f;  // degrees across the disc in the sky
  glm::vec3 ambient{0.55f, 0.60f, 0.70f};
  float shadowStrength = 0.65f;  // 0: no shadows, 1: shadowed parts get the ambient only
  // Linear fog into the horizon colour between these distances (metres).
  float fogStart = 45.0f;
  float fogEnd = 220.0f;
  // Street lamps, windows and signs glow (night).
  bool lampsOn = false;

  // The direction toward the sun (unit length).
  glm::vec3 sunDirection() const;
};

// Lighting placed in a scene. The live one of highest priority wins (among
// equals, the last in scene order), so a level object carrying one lights
// the town while the level is active; without any, the default day.
class Lighting : public Component, public LightSettings {
 public:
  int priority = 0;

  // The winning settings: the live lighting's, else the default day.
  static LightSettings current(const Engine& engine);
  // The live lighting that wins, or null.
  static const Lighting* winner(const Engine& engine);
};

}  // namespace engine
