/*
 * Builds a car from scaled boxes and cylinders, and works out how its wheels turn purely from the
 * way the object moves. After each frame's movement, lateUpdate() compares position and facing
 * with those it kept last time and derives the rolling and steering angles. addTo() then has
 * solids() build the whole part list afresh from the size, the style and those two angles. Nothing
 * has to tell the car that it is driving.
 */
#include "world/CarShape.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"

namespace ORV {

namespace {

constexpr glm::vec3 kGlass{0.12f, 0.16f, 0.22f};
constexpr glm::vec3 kTrim{0.12f, 0.12f, 0.13f};
constexpr glm::vec3 kTyre{0.08f, 0.08f, 0.09f};
constexpr glm::vec3 kHub{0.72f, 0.73f, 0.75f};

// The radius is 22% of the height within 0.2 to 0.6, so a height of 1.5 gives 0.33. Rolling and
// drawing must share this value, or the tyres would seem to slip.
float wheelRadius(glm::vec3 size) {
  return std::clamp(size.y * 0.22f, 0.2f, 0.6f);
}

}  // namespace

// Without this the first frame would measure its move from the member defaults, not from where the
// car stands.
void CarShape::start() {
  lastPosition_ = object().position();
  lastForward_ = object().forward();
}

void CarShape::lateUpdate() {
  const float dt = static_cast<float>(engine().time().deltaTime);
  // The divisions by dt below need a positive time. The remembered pose stays as it was, so a move
  // made meanwhile counts in the next running frame.
  if (dt <= 0.0f) return;
  const glm::vec3 at = object().position(), ahead = object().forward();
  const glm::vec3 moved = at - lastPosition_;
  // Metres in a frame are a teleport or a cut, not driving.
  const float speed = glm::length(moved) > 10.0f ? 0.0f : glm::dot(moved, ahead) / dt;
  const float r = wheelRadius(size);
  // Distance over radius is the angle in radians: 0.165 m on a 0.33 m wheel is 0.5, about 28.6
  // degrees. Reversing makes it negative, and fmod keeps the sign.
  wheelTurn = std::fmod(wheelTurn + glm::degrees(speed * dt / r), 360.0f);
  // The front wheels point where the car turns: the wheelbase over the radius of the turn.
  const float yaw = std::atan2(glm::cross(lastForward_, ahead).y, glm::dot(lastForward_, ahead));
  const float wheelbase = size.z * 0.64f;
  float target = 0.0f;
  // Speed over yaw rate is the turn's radius. A 2.69 m wheelbase turning 0.5 rad/s at 5 m/s gives
  // atan(0.269), about 15 degrees. Near standstill the division would blow up, so the wheels
  // straighten; a teleport, counted as speed 0, ends the same way.
  if (std::abs(speed) > 0.2f)
    target = std::clamp(glm::degrees(std::atan(wheelbase * (yaw / dt) / speed)), -35.0f, 35.0f);
  // Eases towards the target at a pace that doesn't depend on the frame rate: about 12% of the gap
  // in 1/60 s.
  steer += (target - steer) * (1.0f - std::exp(-dt * 8.0f));
  lastPosition_ = at;
  lastForward_ = ahead;
}

void CarShape::addTo(engine::DrawList& list, const engine::LightSettings& light) const {
  std::vector<engine::FigurePart> out;
  solids(out, light.lampsOn);
  addSolids(list, out, &object());
}

void CarShape::solids(std::vector<engine::FigurePart>& out, bool night) const {
  const bool lit = lightsOn || night;
  const glm::mat4 world = object().localToWorld();
  const float w = size.x, h = size.y, l = size.z, r = wheelRadius(size);
  auto box = [&](glm::vec3 center, glm::vec3 extent, glm::vec3 colour, bool glow = false) {
    out.push_back({engine::PartShape::Box, glm::scale(glm::translate(world, center), extent),
                   colour, engine::Joint::Hips, glow});
  };
  const bool van = style == CarStyle::Van;
  const float bottom = r * 0.7f, top = h * (van ? 0.55f : 0.58f);
  box({0, (bottom + top) / 2, 0}, {w, top - bottom, l}, color);

  // The cabin and its glass.
  const float cabinLength = van ? l * 0.8f : l * 0.5f, cabinZ = van ? -l * 0.09f : -l * 0.08f;
  const float cabinWidth = van ? w * 0.96f : w * 0.84f, roof = h * 0.97f;
  const float cabinY = (top + roof) / 2, cabinH = roof - top;
  box({0, cabinY, cabinZ}, {cabinWidth, cabinH, cabinLength}, color * 0.95f);
  const float front = cabinZ + cabinLength / 2, back = cabinZ - cabinLength / 2;
  // The panes stand 2.5 cm proud of the cabin, so their faces never coincide with its walls and
  // flicker.
  box({0, cabinY, front + 0.01f}, {cabinWidth * 0.9f, cabinH * 0.75f, 0.03f}, kGlass);
  box({0, cabinY, back - 0.01f}, {cabinWidth * 0.85f, cabinH * 0.7f, 0.03f}, kGlass);
  for (float side : {-1.0f, 1.0f})
    box({side * (cabinWidth / 2 + 0.01f), cabinY, cabinZ},
        {0.03f, cabinH * 0.7f, cabinLength * 0.86f}, kGlass);

  // Lights, grille and bumpers.
  for (float side : {-1.0f, 1.0f}) {
    box({side * w * 0.33f, top - 0.12f, l / 2 + 0.01f}, {w * 0.2f, 0.12f, 0.04f},
        {1.0f, 0.95f, 0.78f}, lit);
    box({side * w * 0.36f, top - 0.12f, -l / 2 - 0.01f}, {w * 0.18f, 0.1f, 0.04f},
        {0.85f, 0.08f, 0.08f}, lit);
  }
  box({0, top - 0.2f, l / 2 + 0.008f}, {w * 0.34f, 0.12f, 0.03f}, kTrim);
  for (float end : {-1.0f, 1.0f})
    box({0, bottom + 0.06f, end * (l / 2 + 0.03f)}, {w * 1.02f, 0.14f, 0.1f}, kTrim);

  switch (style) {
    case CarStyle::Police:
      for (float side : {-1.0f, 1.0f})
        box({side * (w / 2 + 0.01f), (bottom + top) / 2, 0},
            {0.02f, (top - bottom) * 0.55f, l * 0.42f}, {0.1f, 0.12f, 0.25f});
      box({-w * 0.18f, roof + 0.06f, cabinZ}, {w * 0.3f, 0.12f, 0.22f}, {0.9f, 0.1f, 0.1f}, lit);
      box({w * 0.18f, roof + 0.06f, cabinZ}, {w * 0.3f, 0.12f, 0.22f}, {0.15f, 0.3f, 1.0f}, lit);
      break;
    case CarStyle::Taxi:
      box({0, roof + 0.08f, cabinZ}, {w * 0.3f, 0.16f, 0.18f}, {1.0f, 0.95f, 0.6f}, lit);
      break;
    case CarStyle::Hatch:
    case CarStyle::Van:
      break;
  }

  // Wheels stand out of the body's sides in dark wheel wells: a tyre, a
  // light rim and two bars across the rim that show them roll. Everything
  // stays inside the tyre's outline, so from afar it reads as a wheel.
  const float wheelX = w / 2 - 0.08f;
  for (float sz : {-1.0f, 1.0f})
    for (float sx : {-1.0f, 1.0f}) {
      // The axles sit 0.32 of the length from the middle; lateUpdate() uses 0.64 as the wheelbase,
      // so change both together.
      const glm::vec3 hub{sx * wheelX, r, sz * l * 0.32f};
      const glm::mat4 well = glm::rotate(glm::translate(world, {sx * (w / 2 + 0.004f), r, hub.z}),
                                         glm::radians(90.0f), glm::vec3(0, 0, 1));
      out.push_back({engine::PartShape::Cylinder, glm::scale(well, {2.24f * r, 0.02f, 2.24f * r}),
                     kTrim, engine::Joint::Hips, false});
      glm::mat4 m = glm::translate(world, hub);
      // Steering has to come before rolling: the other way round, the steering axis would tumble
      // with the wheel.
      if (sz > 0) m = glm::rotate(m, glm::radians(steer), glm::vec3(0, 1, 0));
      m = glm::rotate(m, glm::radians(wheelTurn), glm::vec3(1, 0, 0));
      const glm::mat4 axle = glm::rotate(m, glm::radians(90.0f), glm::vec3(0, 0, 1));
      out.push_back({engine::PartShape::Cylinder, glm::scale(axle, {2 * r, 0.24f, 2 * r}), kTyre,
                     engine::Joint::Hips, false});
      // After the quarter turn the cylinder's +Y points along -X, so the minus sign moves the rim
      // outwards on either side.
      const glm::mat4 rim = glm::translate(axle, {0, -sx * 0.01f, 0});
      out.push_back({engine::PartShape::Cylinder, glm::scale(rim, {1.25f * r, 0.24f, 1.25f * r}),
                     kHub, engine::Joint::Hips, false});
      const glm::vec3 face{sx * 0.125f, 0, 0};
      for (glm::vec3 bar : {glm::vec3(0.02f, 1.15f * r, 0.07f), glm::vec3(0.02f, 0.07f, 1.15f * r)})
        out.push_back({engine::PartShape::Box, glm::scale(glm::translate(m, face), bar),
                       kHub * 0.7f, engine::Joint::Hips, false});
    }
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::CarShape, "CarShape") {
  using namespace ORV;
  t.field("size", &CarShape::size)
      .field("color", &CarShape::color)
      .field("style", &CarShape::style)
      .field("lightsOn", &CarShape::lightsOn)
      .state("wheelTurn", &CarShape::wheelTurn)
      .state("steer", &CarShape::steer);
}
