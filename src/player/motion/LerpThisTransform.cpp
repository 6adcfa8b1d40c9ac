#include "player/motion/LerpThisTransform.h"

#include <algorithm>

#include "platform/Engine.h"

glm::quat nlerpShortest(const glm::quat& a, const glm::quat& b, float t) {
  const glm::quat to = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(a * (1.0f - t) + to * t);
}

void LerpThisTransform::LerpToTransform() {
  engine::SceneObject& d = *destination;
  startPos = object().position();
  endPos = d.position();
  startRot = object().localRotation();
  endRot = d.localRotation();
  fraction = 0.0f;
}

void LerpThisTransform::update() {
  if (fraction >= 1.0f) return;
  fraction += static_cast<float>(engine().time().deltaTime) * speed;
  const float t = std::clamp(fraction, 0.0f, 1.0f);
  if (t >= 1.0f) {
    // Exactly on the end, not a rounding short of it.
    object().setPosition(endPos);
    object().setLocalRotation(endRot);
    return;
  }
  object().setPosition(startPos + (endPos - startPos) * t);
  object().setLocalRotation(nlerpShortest(startRot, endRot, t));
}

ENGINE_COMPONENT(LerpThisTransform, "LerpThisTransform") {
  t.field("speed", &LerpThisTransform::speed)
      .field("destination", &LerpThisTransform::destination, engine::Need::Required)
      .state("startPos", &LerpThisTransform::startPos)
      .state("endPos", &LerpThisTransform::endPos)
      .state("startRot", &LerpThisTransform::startRot)
      .state("endRot", &LerpThisTransform::endRot)
      .state("fraction", &LerpThisTransform::fraction);
  t.op("LerpToTransform", &LerpThisTransform::LerpToTransform);
}
