#pragma once

#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/render/Figure.h"
#include "engine/render/SceneDraw.h"

namespace ORV {

enum class CarStyle { Hatch, Police, Taxi, Van };

}  // namespace ORV

template <>
struct engine::EnumNames<ORV::CarStyle> {
  static constexpr std::pair<ORV::CarStyle, const char*> values[] = {
      {ORV::CarStyle::Hatch, "hatch"},
      {ORV::CarStyle::Police, "police"},
      {ORV::CarStyle::Taxi, "taxi"},
      {ORV::CarStyle::Van, "van"},
  };
};

namespace ORV {

// Draws its object as a car standing on the object's origin, facing +Z:
// body, cabin with windows, lights, bumpers and four wheels. The wheels
// roll with the way the object moves along its facing and the front ones
// steer into its turns, so a car driven, carried along a path or played by
// a timeline drives like one.
class CarShape : public engine::Component, public engine::Drawable {
 public:
  glm::vec3 size{1.8f, 1.5f, 4.2f};  // width, height, length
  glm::vec3 color{0.85f, 0.15f, 0.15f};
  CarStyle style = CarStyle::Hatch;
  bool lightsOn = false;  // headlights and tail lights glow, as they do at night anyway
  // Run time.
  float wheelTurn = 0.0f;  // degrees the wheels have rolled
  float steer = 0.0f;      // degrees the front wheels are turned, + to the right

  void start() override;
  void lateUpdate() override;

  // The car's solids in the world; `night` switches the lights on.
  void solids(std::vector<engine::FigurePart>& out, bool night = false) const;
  void addTo(engine::DrawList& list, const engine::LightSettings& light) const override;

 private:
  glm::vec3 lastPosition_{0.0f};
  glm::vec3 lastForward_{0.0f, 0.0f, 1.0f};
};

}  // namespace ORV
