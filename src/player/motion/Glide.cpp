/*
 * Captures both end poses when a glide starts, then blends between them in each update until the
 * fraction reaches 1.
 */
#include "player/motion/Glide.h"

#include <algorithm>

#include "engine/Engine.h"

namespace ORV {

glm::quat nlerpShortest(const glm::quat& a, const glm::quat& b, float t) {
  // q and -q are the same rotation; flipping b when the dot product is negative keeps the blend on
  // the shorter arc.
  const glm::quat to = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(a * (1.0f - t) + to * t);
}

void Glide::glideTo(const engine::SceneObject& destination) {
  startPos = object().position();
  endPos = destination.position();
  startRot = object().localRotation();
  endRot = destination.localRotation();
  fraction = 0.0f;
}

void Glide::update() {
  if (fraction >= 1.0f) return;
  // At speed 0.5, a 0.1 second frame adds 0.05.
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

}  // namespace ORV
