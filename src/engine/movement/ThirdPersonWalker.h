#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace engine {

class Animator;

// Walks and runs its object from the player's move axes, relative to the
// view of `view` (usually the camera rig's yaw pivot), turning the body
// toward the way it goes. Moves through the object's character controller,
// so a disabled controller stops it. Idle while `vehicle` is active.
class ThirdPersonWalker : public Component {
 public:
  float walkSpeed = 2.0f;    // m/s
  float runSpeed = 5.0f;     // m/s
  float turnSpeed = 540.0f;  // degrees/s
  float jumpSpeed = 4.0f;    // m/s upwards
  Ref<SceneObject> view;
  Ref<SceneObject> vehicle;
  // Optional animator and the base-layer states it plays for each gait.
  Ref<Animator> animator;
  std::string idleState;
  std::string walkState;
  std::string runState;
  // Run time: "idle", "walk" or "run".
  std::string gait = "idle";

  void start() override;
  void update() override;

 private:
  void playGait(const std::string& next);

  float rise_ = 0.0f;
};

// Turns a camera rig from the look axes: its object (the yaw pivot) follows
// `target` and turns about the vertical axis, its `pitchPivot` child tilts
// between `minPitch` and `maxPitch`.
class OrbitRig : public Component {
 public:
  Ref<SceneObject> target;
  Ref<SceneObject> pitchPivot;
  float sensitivity = 1.0f;
  float minPitch = -30.0f;
  float maxPitch = 60.0f;
  float followSharpness = 12.0f;  // 1/s; 0 snaps
  // A target that moves farther than this in one frame was placed, not
  // walked (a spawn point, a teleport): the rig jumps with it and turns to
  // look the way it faces.
  float jumpDistance = 3.0f;
  // Run time.
  float yaw = 0.0f;
  float pitch = 10.0f;

  void start() override;
  void lateUpdate() override;

 private:
  glm::vec3 lastTarget_{0.0f};
};

}  // namespace engine
