#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace engine {

class Animator;

// Where one hand should reach: the target's world pose, blended in by the two
// weights (0 leaves the animated pose, 1 puts the hand on the target).
struct IKEffector {
  Ref<SceneObject> target;
  float positionWeight = 0.0f;
  float rotationWeight = 0.0f;

  static void fields(RecordFields<IKEffector>& f);
};

// A character's full-body IK solver, reduced to what the game needs: each hand
// bone reaches toward its effector's target after animation has posed it.
// The hand bones come from the fields, else from the humanoid rig of the
// animator on this object or above it.
class FullBodyIK : public Component {
 public:
  IKEffector leftHand;
  IKEffector rightHand;
  Ref<SceneObject> leftHandBone;
  Ref<SceneObject> rightHandBone;

  SceneObject* handBone(bool left) const;

  // Poses the hands now (the frame does this after late updates).
  void solve();

  void lateUpdate() override;
  void onDisable() override;

 private:
  // The pose the animation gave a bone; the solve blends from it, so weights
  // below 1 do not creep toward the target frame after frame.
  struct Pose {
    Ref<SceneObject> bone;
    glm::vec3 baseLocalPosition{0.0f};
    glm::quat baseLocalRotation{1, 0, 0, 0};
    glm::vec3 writtenLocalPosition{0.0f};
    glm::quat writtenLocalRotation{1, 0, 0, 0};
    bool written = false;
  };
  void solveHand(const IKEffector& effector, SceneObject* bone, Pose& pose);
  void restore(Pose& pose);

  Pose left_, right_;
};

// Bends a hand's fingers into the layout of the transforms below `poseRoot`
// while enabled: every object below this one takes the local rotation of the
// object at the same relative path below the pose root. Disabling it, or
// clearing the pose root, gives the fingers back their own rotations.
class HandPoser : public Component {
 public:
  Ref<SceneObject> poseRoot;

  void SetPoseRoot(SceneObject* root) { poseRoot.reset(root); }

  void lateUpdate() override;
  void onDisable() override;

 private:
  struct Finger {
    Ref<SceneObject> bone;
    glm::quat own{1, 0, 0, 0};
  };
  void release();

  std::vector<Finger> posed_;
};

}  // namespace engine
