#include "player/OrvFx.h"

#include <algorithm>

#include "platform/Engine.h"

ENGINE_COMPONENT(OrvFx, "OrvFx") {
  t.field("speed", &OrvFx::speed);
}

void OrvFx::LerpToTransform(engine::SceneObject* destination) {
  if (!destination)
    throw engine::MissingReference(describe() + ": LerpToTransform needs a transform");
  startPos = object().position();
  endPos = destination->position();
  startRot = object().localRotation();
  endRot = destination->localRotation();
  fraction = 0.0f;
}

void OrvFx::update() {
  if (fraction >= 1.0f) return;
  fraction += static_cast<float>(engine().time().deltaTime) * speed;
  if (fraction >= 1.0f) {
    object().setPosition(endPos);
    object().setLocalRotation(endRot);
    return;
  }
  const float t = std::clamp(fraction, 0.0f, 1.0f);
  object().setPosition(glm::mix(startPos, endPos, t));
  // Normalised linear blend, taking the short way round.
  const glm::quat to = glm::dot(startRot, endRot) < 0.0f ? -endRot : endRot;
  object().setLocalRotation(glm::normalize(startRot * (1.0f - t) + to * t));
}
