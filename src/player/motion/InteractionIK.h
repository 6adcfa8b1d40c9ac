#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/ik/FullBodyIK.h"
#include "player/motion/IK_MakeChild.h"

namespace ORV {

// A character's hands reach for this object through the full-body IK solver,
// the fingers take their holding pose, and the object is attached; switching
// off drops the weights, relaxes the fingers and lets the object go.
class InteractionIK : public engine::Component {
 public:
  bool Manual = true;
  bool isPlayer = true;
  bool effectPosition = true;
  bool effectRotation = true;
  engine::Ref<engine::FullBodyIK> Body;
  engine::Ref<engine::SceneObject> rightHand;
  engine::Ref<engine::SceneObject> leftHand;
  engine::Ref<engine::HandPoser> rightHandPoser;
  engine::Ref<engine::HandPoser> leftHandPoser;
  engine::Ref<engine::SceneObject> rightHandPoseTransform;
  engine::Ref<engine::SceneObject> leftHandPoseTransform;
  engine::Ref<IK_MakeChild> makeChild;

  void _SetIK(bool state);
  // Switches off and puts the object back where it was created.
  void Reset();

  void awake() override;
  void start() override;

 private:
  friend struct engine::Reflection<InteractionIK>;
  static void reach(engine::IKEffector& effector, engine::SceneObject& target, bool position,
                    bool rotation, float w);
  static void pose(engine::HandPoser& poser, engine::SceneObject* root, bool state);

  glm::vec3 DefaultPos{0.0f};
  glm::quat DefaultRot{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace ORV
