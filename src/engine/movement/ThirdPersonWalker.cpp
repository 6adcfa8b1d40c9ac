/*
 * Moves a walking character and the camera rig that follows it, both from the shared PlayerInput.
 * The walker turns the move axes into a step relative to its view object, hands that to the
 * character controller, then turns the body and picks the gait. The rig turns the look axes into
 * yaw and pitch and eases toward its target. When the walker's view is the rig's object, the rig's
 * yaw decides which way forward is for the next step.
 */
#include "engine/movement/ThirdPersonWalker.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "engine/movement/PlayerInput.h"
#include "engine/physics/CharacterController.h"

namespace engine {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// A direction flattened onto the ground, or `fallback` when it points
// straight up or down.
glm::vec3 flat(glm::vec3 v, glm::vec3 fallback) {
  // Dropping the height keeps walking speed independent of how far the view is tilted.
  v.y = 0.0f;
  const float length = glm::length(v);
  return length > 1e-4f ? v / length : fallback;
}

// Turns `from` toward `to` by at most `maxDegrees`.
glm::quat rotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
  // A quaternion and its negative are the same rotation, so abs() picks the shorter angle.
  // Rounding can push the dot just above 1, where acos gives NaN, hence the min.
  const float dot = std::min(1.0f, std::abs(glm::dot(from, to)));
  const float angle = glm::degrees(2.0f * std::acos(dot));
  // Within reach the exact target is returned, which also keeps a tiny angle out of the division
  // below. Otherwise slerp covers a share: 90 degrees to go with 9 allowed gives 0.1.
  if (angle <= maxDegrees || angle < 1e-3f) return to;
  return glm::slerp(from, to, maxDegrees / angle);
}

}  // namespace

void ThirdPersonWalker::start() {
  playGait("idle");
}

void ThirdPersonWalker::update() {
  // While the vehicle is active the walker neither moves nor turns its object, so the two do not
  // compete for it.
  if (vehicle && vehicle->activeInHierarchy()) return playGait("idle");
  CharacterController* controller = object().getComponent<CharacterController>();
  // A switched-off controller (a teleport under way) holds the body still.
  if (!controller || !controller->isActiveAndEnabled()) return;

  const PlayerInput& input = engine().system<PlayerInput>();
  const float dt = static_cast<float>(engine().time().deltaTime);
  const glm::vec3 forward = view ? flat(view->forward(), {0, 0, 1}) : glm::vec3(0, 0, 1);
  const glm::vec3 right = view ? flat(view->right(), {1, 0, 0}) : glm::vec3(1, 0, 0);
  glm::vec3 direction = right * input.move.x + forward * input.move.y;
  // The length is split off as an amount, so a half-pushed stick walks at half speed while
  // direction stays a unit vector.
  const float amount = std::min(1.0f, glm::length(direction));
  if (amount > 1e-4f) direction /= glm::length(direction);

  // The jump is tested before the grounded reset because the controller still reports ground on
  // the take-off frame; the other order would wipe out the jump speed. A frame with no elapsed
  // time starts no jump.
  const bool jumped = input.jump && controller->isGrounded() && dt > 0.0f;
  if (jumped)
    rise_ = jumpSpeed;
  else if (controller->isGrounded())
    rise_ = 0.0f;

  const float speed = input.run ? runSpeed : walkSpeed;
  glm::vec3 delta = direction * (amount * speed * dt);
  delta.y = rise_ * dt;
  controller->move(delta);

  if (amount > 0.05f && dt > 0.0f) {
    // Yaw is measured from +Z toward +X, so a direction of (1, 0, 0) faces 90 degrees.
    const glm::quat facing = glm::angleAxis(std::atan2(direction.x, direction.z), kUp);
    object().setRotation(rotateTowards(object().rotation(), facing, turnSpeed * dt));
  }
  playGait(amount < 0.1f ? "idle" : input.run ? "run" : "walk");
}

void ThirdPersonWalker::playGait(const std::string& next) {
  // Called every frame, so it returns unless the gait changed; otherwise the cross-fade would
  // restart each time. The gait is recorded even when there is no animator.
  if (next == gait) return;
  gait = next;
  if (!animator) return;
  const std::string& state = next == "run" ? runState : next == "walk" ? walkState : idleState;
  if (!state.empty()) animator->crossFade(state, 0, 0.15f);
}

void OrbitRig::start() {
  // The heading of the object in the scene replaces the stored yaw.
  yaw = glm::degrees(std::atan2(object().forward().x, object().forward().z));
  if (target) {
    object().setPosition(target->position());
    // Remembering the target here keeps the first lateUpdate from taking its distance from the
    // world origin for a teleport.
    lastTarget_ = target->position();
  }
}

void OrbitRig::lateUpdate() {
  const PlayerInput& input = engine().system<PlayerInput>();
  bool jumped = false;
  if (target) {
    jumped = glm::distance(target->position(), lastTarget_) > jumpDistance;
    lastTarget_ = target->position();
    if (jumped) {
      const glm::vec3 ahead = target->forward();
      // A target facing straight up or down gives no heading, so the yaw is left as it was.
      if (std::abs(ahead.x) + std::abs(ahead.z) > 1e-4f)
        yaw = glm::degrees(std::atan2(ahead.x, ahead.z));
    }
  }
  // fmod keeps the sign, so yaw stays between -360 and 360 and does not lose precision as turns
  // add up.
  yaw = std::fmod(yaw + input.look.x * sensitivity, 360.0f);
  // Positive pitch tilts +Z downward, so the look value is subtracted to make positive input look
  // up.
  pitch = std::clamp(pitch - input.look.y * sensitivity, minPitch, maxPitch);
  object().setRotation(glm::angleAxis(glm::radians(yaw), kUp));
  if (pitchPivot)
    pitchPivot->setLocalRotation(glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0)));
  if (!target) return;
  const float dt = static_cast<float>(engine().time().deltaTime);
  // The exponential makes the easing independent of frame rate: sharpness 12 at 1/60 s covers
  // about 18% of the gap, and two half-length frames cover the same. A jump or a sharpness of 0
  // closes it at once.
  const float follow =
      followSharpness > 0.0f && !jumped ? 1.0f - std::exp(-followSharpness * dt) : 1.0f;
  object().setPosition(glm::mix(object().position(), target->position(), follow));
}

}  // namespace engine

ENGINE_COMPONENT(engine::ThirdPersonWalker, "ThirdPersonWalker") {
  using engine::ThirdPersonWalker;
  t.field("walkSpeed", &ThirdPersonWalker::walkSpeed)
      .field("runSpeed", &ThirdPersonWalker::runSpeed)
      .field("turnSpeed", &ThirdPersonWalker::turnSpeed)
      .field("jumpSpeed", &ThirdPersonWalker::jumpSpeed)
      .field("view", &ThirdPersonWalker::view)
      .field("vehicle", &ThirdPersonWalker::vehicle)
      .field("animator", &ThirdPersonWalker::animator)
      .field("idleState", &ThirdPersonWalker::idleState)
      .field("walkState", &ThirdPersonWalker::walkState)
      .field("runState", &ThirdPersonWalker::runState)
      .state("gait", &ThirdPersonWalker::gait);
}

ENGINE_COMPONENT(engine::OrbitRig, "OrbitRig") {
  using engine::OrbitRig;
  t.field("target", &OrbitRig::target)
      .field("pitchPivot", &OrbitRig::pitchPivot)
      .field("sensitivity", &OrbitRig::sensitivity)
      .field("minPitch", &OrbitRig::minPitch)
      .field("maxPitch", &OrbitRig::maxPitch)
      .field("followSharpness", &OrbitRig::followSharpness)
      .field("jumpDistance", &OrbitRig::jumpDistance)
      .field("yaw", &OrbitRig::yaw)
      .field("pitch", &OrbitRig::pitch);
}
