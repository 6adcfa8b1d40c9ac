/*
 * Drives the noise stage's amplitude gain from a countdown: ShakeCamera sets the full gain and the
 * timer, and update scales the gain by the share of time left until it reaches 0. A missing noise
 * stage is reported, while the timer still runs.
 */
#include "story/CameraShake.h"

#include <algorithm>

#include "engine/Engine.h"

namespace ORV {

void CameraShake::awake() {
  virtualCamera.reset(object().getComponent<engine::VirtualCamera>());
}

engine::CameraNoise* CameraShake::noise() {
  engine::CameraNoise* n = virtualCamera ? virtualCamera->noise() : nullptr;
  if (!n)
    engine().reportError(this, "CameraShake",
                         "needs a VirtualCamera with a CameraNoise on its object");
  return n;
}

void CameraShake::ShakeCamera(float intensity, float time) {
  if (engine::CameraNoise* n = noise()) n->amplitudeGain = intensity;
  shakeTimer = time;
  shakeTimerTotal = time;
  startingIntensity = intensity;
  // Written as a negation so that a NaN time also counts as no time.
  endAtOnce_ = !(time > 0.0f);
}

void CameraShake::update() {
  if (endAtOnce_) {
    endAtOnce_ = false;
    if (engine::CameraNoise* n = noise()) n->amplitudeGain = 0.0f;
    return;
  }
  if (shakeTimer <= 0.0f) return;
  shakeTimer -= static_cast<float>(engine().time().deltaTime);
  float f = 0.0f;
  // With intensity 2 and time 4, 1 second left gives 0.25 and a gain of 0.5. Before any shake the
  // total is 0, so the inner test avoids dividing by it.
  if (shakeTimer > 0.0f)
    f = shakeTimerTotal > 0.0f ? std::clamp(shakeTimer / shakeTimerTotal, 0.0f, 1.0f) : 1.0f;
  // Also in the first second after creation (timer 1, intensity 0): the gain is held at 0.
  if (engine::CameraNoise* n = noise()) n->amplitudeGain = startingIntensity * f;
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::CameraShake, "CameraShake") {
  using namespace ORV;
  t.field("shakeIntensity", &CameraShake::shakeIntensity)
      .field("shakeTime", &CameraShake::shakeTime)
      .op("_ShakeCamera", &CameraShake::_ShakeCamera)
      .op("ShakeCamera", &CameraShake::ShakeCamera);
}
