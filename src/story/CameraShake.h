#pragma once

#include "engine/Reflection.h"
#include "engine/camera/VirtualCamera.h"

namespace ORV {

// Shakes the virtual camera on its own object through the noise stage's
// amplitude gain, fading to nothing over the shake's time.
class CameraShake : public engine::Component {
 public:
  // Two arguments: for code, not for scene events.
  void ShakeCamera(float intensity, float time);
  // The same for scene events, with the authored `shakeIntensity` and `shakeTime`.
  void _ShakeCamera() { ShakeCamera(shakeIntensity, shakeTime); }

  float shakeIntensity = 1.0f;
  float shakeTime = 1.0f;

  void awake() override;
  void update() override;

  float timer() const { return shakeTimer; }

 private:
  friend struct engine::Reflection<CameraShake>;
  engine::CameraNoise* noise();

  engine::Ref<engine::VirtualCamera> virtualCamera;
  float shakeTimer = 1.0f;
  float startingIntensity = 0.0f;
  float shakeTimerTotal = 0.0f;
  // A shake of no time (or less): it fades over nothing, so the next frame
  // sets the gain to 0, where the countdown (which only runs while time is
  // left) would never get to.
  bool endAtOnce_ = false;
};

}  // namespace ORV
