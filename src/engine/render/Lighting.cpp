/*
 * Chooses one set of light settings from the scene's components and turns the sun's two angles
 * into a direction. current() copies what winner() finds or falls back on the defaults, and the
 * table at the end exposes the fields by name.
 */
#include "engine/render/Lighting.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Reflection.h"

namespace engine {

// Azimuth 0 gives +Z and 90 gives +X, while elevation 90 is straight up whatever the azimuth. The
// default 48 and 215 come to about (-0.38, 0.74, -0.55).
glm::vec3 LightSettings::sunDirection() const {
  const float e = glm::radians(sunElevation), a = glm::radians(sunAzimuth);
  return glm::normalize(
      glm::vec3(std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)));
}

const Lighting* Lighting::winner(const Engine& engine) {
  const Lighting* best = nullptr;
  engine.forEachObject(
      [&](SceneObject& o) {
        // The >= below lets a later component replace an earlier one of equal priority; a > would
        // keep the first.
        if (o.destroying()) return;
        for (auto* l : o.getComponents<Lighting>())
          if (l->isActiveAndEnabled() && (!best || l->priority >= best->priority)) best = l;
      },
      false);
  return best;
}

// Copies only the settings part, so the result does not depend on the component staying alive.
LightSettings Lighting::current(const Engine& engine) {
  const Lighting* l = winner(engine);
  return l ? static_cast<const LightSettings&>(*l) : LightSettings{};
}

}  // namespace engine

ENGINE_COMPONENT(engine::Lighting, "Lighting") {
  using engine::Lighting;
  t.field("priority", &Lighting::priority)
      .field("skyTop", &Lighting::skyTop)
      .field("skyHorizon", &Lighting::skyHorizon)
      .field("groundColor", &Lighting::groundColor)
      .field("sunElevation", &Lighting::sunElevation)
      .field("sunAzimuth", &Lighting::sunAzimuth)
      .field("sunColor", &Lighting::sunColor)
      .field("sunIntensity", &Lighting::sunIntensity)
      .field("sunSize", &Lighting::sunSize)
      .field("ambient", &Lighting::ambient)
      .field("shadowStrength", &Lighting::shadowStrength)
      .field("fogStart", &Lighting::fogStart)
      .field("fogEnd", &Lighting::fogEnd)
      .field("lampsOn", &Lighting::lampsOn);
}
