/*
 * Moves a character on foot. A requested motion gets gravity added, is pushed sideways out of
 * walls and is then lifted to the ground that a downward ray finds; the resulting position,
 * velocity and grounded flag are written last. move() stamps the frame number, and lateUpdate()
 * applies a zero motion when that stamp is not the current frame, so a character that nobody moved
 * still falls.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <optional>

#include "engine/Engine.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

namespace {
constexpr float kGroundSlack = 1e-4f;
}

void CharacterController::onEnable() {
  // Code may have placed the object while the controller was off.
  fallSpeed_ = 0.0f;
  const glm::vec3 feet = object().position();
  const std::optional<float> ground = groundUnder(feet);
  grounded = !ground || feet.y <= *ground + kGroundSlack;
}

std::optional<float> CharacterController::groundUnder(glm::vec3 feet) const {
  // With feet at 0 and a step offset of 0.3 the ray starts at 0.3. A ledge with its top at 0.25 is
  // hit 0.05 down and counts; a box 0.5 tall holds the start, is hit at distance 0 and is skipped
  // below.
  const glm::vec3 origin = feet + glm::vec3(0.0f, stepOffset, 0.0f);
  std::optional<float> ground;
  if (origin.y >= groundHeight) ground = groundHeight;
  const float reach = std::max(0.0f, origin.y - groundHeight) + 1.0f;
  const auto hits =
      engine().system<PhysicsSystem>().raycastAll(origin, glm::vec3(0.0f, -1.0f, 0.0f), reach);
  for (const auto& hit : hits) {
    // Its own colliders are not ground; one the ray starts inside is a wall
    // too tall to step onto.
    if (!hit.object || hit.object == &object() || hit.object->isDescendantOf(&object())) continue;
    if (hit.distance <= 0.0f) continue;
    ground = ground ? std::max(*ground, hit.point.y) : hit.point.y;
    // Hits come sorted nearest first, so on a downward ray the first that counts is the highest.
    break;
  }
  return ground;
}

glm::vec3 CharacterController::outOfWalls(glm::vec3 from, glm::vec3 to) const {
  const auto& physics = engine().system<PhysicsSystem>();
  const float r = std::max(radius, 0.01f);
  const float top = std::max(height - r, r);
  auto own = [&](const Collider& c) {
    return &c.object() == &object() || c.object().isDescendantOf(&object());
  };
  // Leaving one wall can lead into another, so the push repeats until a pass finds nothing, three
  // times at most.
  for (int pass = 0; pass < 3; ++pass) {
    bool pushed = false;
    // With the defaults the sphere centres sit at 0.6, 0.9 and 1.5. The lowest sphere's bottom is
    // then at 0.3, the step offset, so a ledge low enough to step onto does not push.
    for (float h : {std::min(stepOffset + r, top), (r + top) * 0.5f, top}) {
      const glm::vec3 p = to + glm::vec3(0.0f, h, 0.0f);
      for (Collider* c : physics.overlapSphere(p, r, false)) {
        if (!c->wall || own(*c)) continue;
        glm::vec3 away = p - c->closestPoint(p);
        away.y = 0.0f;
        const float d = glm::length(away);
        if (d < 1e-5f) {
          // Deep inside (a long step): the sideways move does not happen,
          // unless it started inside too (placed there): then it walks out.
          if (c->contains(from + glm::vec3(0.0f, h, 0.0f))) continue;
          to.x = from.x;
          to.z = from.z;
          return to;
        }
        if (d < r) {
          to += away / d * (r - d + 1e-4f);
          pushed = true;
        }
      }
    }
    if (!pushed) break;
  }
  return to;
}

glm::vec3 CharacterController::move(glm::vec3 delta) {
  if (!isActiveAndEnabled()) return glm::vec3(0.0f);
  movedFrame_ = engine().time().frame;
  return apply(delta);
}

void CharacterController::lateUpdate() {
  // Standing still still falls.
  if (movedFrame_ != engine().time().frame) apply(glm::vec3(0.0f));
}

glm::vec3 CharacterController::apply(glm::vec3 delta) {
  const float dt = static_cast<float>(engine().time().deltaTime);
  if (useGravity && dt > 0.0f) {
    fallSpeed_ += gravity * dt;
    delta.y -= fallSpeed_ * dt;
  }
  const glm::vec3 from = object().position();
  glm::vec3 to = outOfWalls(from, from + delta);
  const std::optional<float> ground = groundUnder(to);
  // Lifts the feet both on landing and on stepping up a ledge.
  if (ground && to.y < *ground) to.y = *ground;
  // Below the ground plane with nothing under it: stands where it is.
  if (!ground && to.y < from.y) to.y = from.y;
  grounded = !ground || to.y <= *ground + kGroundSlack;
  if (grounded) fallSpeed_ = 0.0f;
  object().setPosition(to);
  const glm::vec3 moved = to - from;
  // Taken from the motion really made, so walls and landings show in it.
  velocity = dt > 0.0f ? moved / dt : glm::vec3(0.0f);
  return moved;
}

}  // namespace engine

ENGINE_COMPONENT(engine::CharacterController, "CharacterController") {
  using engine::CharacterController;
  t.field("height", &CharacterController::height)
      .field("radius", &CharacterController::radius)
      .field("gravity", &CharacterController::gravity)
      .field("groundHeight", &CharacterController::groundHeight)
      .field("stepOffset", &CharacterController::stepOffset)
      .field("useGravity", &CharacterController::useGravity)
      .state("grounded", &CharacterController::grounded)
      .state("velocity", &CharacterController::velocity);
}
