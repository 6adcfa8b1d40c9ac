/*
 * Simulates a simple car with one signed speed, negative in reverse. Each update changes the speed
 * from the throttle, turns the body by the steering and then moves it along its new heading on the
 * ground plane. The speed carries over between frames and is reset when the component is enabled.
 */
#include "engine/movement/CarDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/movement/PlayerInput.h"
#include "engine/physics/CharacterController.h"

namespace engine {

namespace {

// Stops exactly at the target, never past it, as long as step is not negative.
float toward(float value, float target, float step) {
  return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

}  // namespace

SceneObject& CarDriver::driven() const {
  return body ? *body : object();
}

// Getting in starts from standstill.
void CarDriver::onEnable() {
  speed = 0.0f;
}

void CarDriver::update() {
  const PlayerInput& input = engine().system<PlayerInput>();
  const float dt = static_cast<float>(engine().time().deltaTime);
  if (dt <= 0.0f) return;
  const float throttle = input.move.y;
  const float steer = input.move.x;

  // Throttle against the motion brakes, and toward() stops at zero, so the car stands for a frame
  // before it pulls away the other way. Without throttle it rolls out at half the braking rate.
  if (throttle * speed < 0.0f)
    speed = toward(speed, 0.0f, braking * std::abs(throttle) * dt);
  else if (throttle != 0.0f)
    speed += acceleration * throttle * dt;
  else
    speed = toward(speed, 0.0f, 0.5f * braking * dt);
  speed = std::clamp(speed, -maxReverse, maxSpeed);

  SceneObject& car = driven();
  // A car turns only while it rolls, and the other way round in reverse.
  const float grip = std::clamp(std::abs(speed) / 4.0f, 0.0f, 1.0f);
  // Grip grows linearly up to 4 m/s: at 2 m/s it is 0.5, so a steering of 90 turns the car 45
  // degrees per second at full lock.
  const float turn = steer * steering * grip * dt * (speed < 0.0f ? -1.0f : 1.0f);
  if (turn != 0.0f)
    car.setRotation(glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0)) * car.rotation());

  glm::vec3 ahead = car.forward();
  ahead.y = 0.0f;
  // A car pointing straight up or down has no heading on the ground, and normalising it would
  // divide by almost zero.
  if (glm::length(ahead) < 1e-4f) return;
  const glm::vec3 delta = glm::normalize(ahead) * (speed * dt);
  // A body with a switched-off controller (a teleport under way) holds still.
  if (CharacterController* controller = car.getComponent<CharacterController>())
    controller->move(delta);
  else
    car.setPosition(car.position() + delta);
}

}  // namespace engine

ENGINE_COMPONENT(engine::CarDriver, "CarDriver") {
  using engine::CarDriver;
  t.field("acceleration", &CarDriver::acceleration)
      .field("braking", &CarDriver::braking)
      .field("maxSpeed", &CarDriver::maxSpeed)
      .field("maxReverse", &CarDriver::maxReverse)
      .field("steering", &CarDriver::steering)
      .field("body", &CarDriver::body)
      .state("speed", &CarDriver::speed);
}
