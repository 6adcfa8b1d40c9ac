#pragma once

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace engine {

// Drives a car from the player's move axes (y throttle, x steering) while its
// object is active. It moves `body` (the car's own object when unset; the
// player object when the car rides along below it), through the body's
// character controller when it has one.
class CarDriver : public Component {
 public:
  float acceleration = 6.0f;  // m/s²
  float braking = 12.0f;      // m/s², also the roll-out when no throttle
  float maxSpeed = 14.0f;     // m/s forwards
  float maxReverse = 4.0f;    // m/s backwards
  float steering = 90.0f;     // degrees/s at full lock and speed
  Ref<SceneObject> body;
  // Run time.
  float speed = 0.0f;

  void onEnable() override;
  void update() override;

 private:
  SceneObject& driven() const;
};

}  // namespace engine
