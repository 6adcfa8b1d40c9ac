#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

namespace engine {

class Animator;

// The joints of a drawn figure. Each one is the pivot of the part of the
// same name; the parent of each is listed in Figure.
enum class Joint {
  Hips,
  Torso,
  Head,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
};
constexpr int kJointCount = 15;
constexpr int index(Joint j) {
  return static_cast<int>(j);
}

// Joint rotations against the rest pose (standing, arms hanging), each with
// how strongly this pose drives it: 1 replaces what lies under it, 0 leaves
// it. The root (the hips) may also move and turn; its offset is in figure
// heights, so one pose fits every build.
struct Pose {
  std::array<glm::quat, kJointCount> rotation;
  std::array<float, kJointCount> weight;
  glm::vec3 rootOffset{0.0f};
  glm::quat rootRotation{1, 0, 0, 0};
  float rootWeight = 0.0f;

  Pose();
  // A pose that drives every joint and the root (the rest pose when untouched).
  static Pose full();

  glm::quat& operator[](Joint j) { return rotation[static_cast<size_t>(index(j))]; }
  const glm::quat& operator[](Joint j) const { return rotation[static_cast<size_t>(index(j))]; }
  float& weightOf(Joint j) { return weight[static_cast<size_t>(index(j))]; }
  float weightOf(Joint j) const { return weight[static_cast<size_t>(index(j))]; }
};

// How the character moves, for the gait: horizontal speed in m/s, the gait
// cycle's phase (whole cycles; one cycle is two steps) and a clock in seconds
// for breathing and gestures.
struct Motion {
  float speed = 0.0f;
  float phase = 0.0f;
  float clock = 0.0f;
};

// Follows a character's position over frames into a Motion. The speed is
// smoothed, jumps (teleports) are ignored, and the gait cycle advances by
// the distance covered so that feet do not slide; standing still it runs at
// `nominalSpeed`, so a runner on the spot still runs.
class MotionTracker {
 public:
  void advance(glm::vec3 position, float dt, float nominalSpeed);
  const Motion& motion() const { return motion_; }

 private:
  Motion motion_;
  glm::vec3 last_{0.0f};
  bool seen_ = false;
};

// Metres of one gait cycle (two steps) at `speed`.
float strideLength(float speed);

// The speed a state's name stands for when the character is not moving:
// walk, jog, run and sprint states; 0 for others.
float nominalSpeed(std::string_view state);

// Whether a state named `state` is a fall (trip, faint, collapse...): a
// character left in one lies on the ground.
bool fallState(std::string_view state);
// The largest nominal speed among the states the animator plays.
float nominalSpeed(const Animator& animator);

// What a state named `state` looks like, `seconds` into it (`length` long),
// moving as `motion` says; `poseNumber` picks the photo pose of pose states
// without a number of their own. Names are matched by the words in them
// (idle, walk, run, sprint, swim, throw, bow, wave, talk, think, cheer,
// dance, sit, pose, fall and more), any case. On the base layer an unknown
// or idle state is the gait at the motion's speed; on the layers above it is
// nothing (weight 0), so the gait shows through.
Pose statePose(std::string_view state, float seconds, float length, const Motion& motion,
               bool baseLayer, int poseNumber = 0);

// The gait alone: breathing when still, then walk, run and sprint as the
// speed grows.
Pose gaitPose(const Motion& motion);

// A fall to the ground, `seconds` after it began (it settles within a second).
Pose fallPose(float seconds);

// Points a limb (an upper arm or leg and the part below it): the upper part
// along `upperDir`, the lower along `lowerDir`, in the parent's frame.
// Elbows bend forward, knees back; neither limb twists about itself.
void aimLimb(Pose& pose, Joint upper, glm::vec3 upperDir, glm::vec3 lowerDir);

// Cross-fade: `t` 0 is `a`, 1 is `b`. Joints driven by only one side fade
// their weight in or out.
Pose blend(const Pose& a, const Pose& b, float t);

// Lays `over` on `base` by its joint weights times `layerWeight`.
Pose layer(const Pose& base, const Pose& over, float layerWeight);

// The pose an animator shows: every layer's state (cross-fading into the
// next one over the animator's fade), the layers above the first laid over
// it by their weights; "pose" (an integer parameter) picks photo poses.
Pose animatorPose(const Animator& animator, const Motion& motion);

}  // namespace engine
