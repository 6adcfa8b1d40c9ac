/*
 * Switches a character's hold on this object on and off. _SetIK makes one pass for both
 * directions: it looks up the player's solver if needed, attaches or detaches the object, sets the
 * hand effectors' weights to 1 or 0, and sets the finger posers. Hands and posers without a
 * reference are skipped. Reset uses the same pass and then restores the pose recorded in awake.
 */
#include "player/motion/InteractionIK.h"

#include "player/GameManager.h"

namespace ORV {

void InteractionIK::awake() {
  // Recorded in awake because start may already attach the object and so move it.
  DefaultPos = object().position();
  DefaultRot = object().rotation();
}

void InteractionIK::start() {
  if (!Manual) _SetIK(true);
}

void InteractionIK::reach(engine::IKEffector& effector, engine::SceneObject& target, bool position,
                          bool rotation, float w) {
  // Switching off leaves the target in place; only the weights fall.
  effector.target.reset(&target);
  // A channel whose flag is off keeps the weight it already had.
  if (position) effector.positionWeight = w;
  if (rotation) effector.rotationWeight = w;
}

void InteractionIK::pose(engine::HandPoser& poser, engine::SceneObject* root, bool state) {
  poser.poseRoot.reset(state ? root : nullptr);
  poser.setEnabled(state);
}

void InteractionIK::_SetIK(bool state) {
  const float w = state ? 1.0f : 0.0f;
  // A solver already set or found earlier is kept. With isPlayer false nothing is looked up, so
  // Body has to come from scene data.
  if (isPlayer && !Body) {
    if (engine::Animator* player = GameManager::Instance()->player.get())
      Body.reset(player->object().getComponentInChildren<engine::FullBodyIK>(false));
  }
  makeChild->_MakeChild(state);
  if (engine::SceneObject* l = leftHand.get())
    reach(Body->leftHand, *l, effectPosition, effectRotation, w);
  if (engine::SceneObject* r = rightHand.get())
    reach(Body->rightHand, *r, effectPosition, effectRotation, w);
  if (engine::HandPoser* p = leftHandPoser.get()) pose(*p, leftHandPoseTransform.get(), state);
  if (engine::HandPoser* p = rightHandPoser.get()) pose(*p, rightHandPoseTransform.get(), state);
}

void InteractionIK::Reset() {
  // Letting go comes first; an object still attached to the hand would be carried away from the
  // restored pose.
  _SetIK(false);
  object().setPositionAndRotation(DefaultPos, DefaultRot);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::InteractionIK, "InteractionIK") {
  using ORV::InteractionIK;
  t.field("Manual", &InteractionIK::Manual)
      .field("isPlayer", &InteractionIK::isPlayer)
      .field("effectPosition", &InteractionIK::effectPosition)
      .field("effectRotation", &InteractionIK::effectRotation)
      .field("Body", &InteractionIK::Body)
      .field("rightHand", &InteractionIK::rightHand)
      .field("leftHand", &InteractionIK::leftHand)
      .field("rightHandPoser", &InteractionIK::rightHandPoser)
      .field("leftHandPoser", &InteractionIK::leftHandPoser)
      .field("rightHandPoseTransform", &InteractionIK::rightHandPoseTransform)
      .field("leftHandPoseTransform", &InteractionIK::leftHandPoseTransform)
      .state("DefaultPos", &InteractionIK::DefaultPos)
      .state("DefaultRot", &InteractionIK::DefaultRot)
      .field("makeChild", &InteractionIK::makeChild, engine::Need::Required);
  t.op("_SetIK", &InteractionIK::_SetIK).op("Reset", &InteractionIK::Reset);
}
