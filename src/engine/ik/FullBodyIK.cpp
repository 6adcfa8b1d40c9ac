/*
 * Adjusts bones after animation has posed them, and can put them back. FullBodyIK blends each hand
 * bone toward its target, remembering both the pose it started from and the pose it wrote;
 * comparing the bone with the written pose tells whether something else has moved it since.
 * HandPoser copies local rotations from a matching hierarchy by name and keeps each bone's own
 * rotation for the release. Both work in late update and undo their changes when disabled.
 */
#include "engine/ik/FullBodyIK.h"

#include <functional>

#include "engine/Engine.h"
#include "engine/animation/Animator.h"

namespace engine {

void IKEffector::fields(RecordFields<IKEffector>& f) {
  f.field("target", &IKEffector::target)
      .field("positionWeight", &IKEffector::positionWeight)
      .field("rotationWeight", &IKEffector::rotationWeight);
}

// ---- FullBodyIK -------------------------------------------------------------

SceneObject* FullBodyIK::handBone(bool left) const {
  if (SceneObject* b = (left ? leftHandBone : rightHandBone).get()) return b;
  const Animator* animator = object().getComponentInParent<Animator>();
  return animator ? animator->getBoneTransform(left ? HumanBone::LeftHand : HumanBone::RightHand)
                  : nullptr;
}

void FullBodyIK::restore(Pose& pose) {
  SceneObject* bone = pose.bone.get();
  // The base pose goes back only while the bone still holds exactly what the solver wrote. If
  // anything has posed it since, that newer pose is left alone.
  if (bone && pose.written && bone->localPosition() == pose.writtenLocalPosition &&
      bone->localRotation() == pose.writtenLocalRotation) {
    bone->setLocalPosition(pose.baseLocalPosition);
    bone->setLocalRotation(pose.baseLocalRotation);
  }
  pose.written = false;
}

void FullBodyIK::solveHand(const IKEffector& effector, SceneObject* bone, Pose& pose) {
  if (pose.bone.get() != bone) {
    // The bone being dropped gets its base pose back first. This also clears `written`, so the new
    // bone's current pose is captured as its base below.
    restore(pose);
    pose.bone.reset(bone);
  }
  if (!bone) return;
  // Anything other than our own last write is a new animated pose.
  if (!pose.written || bone->localPosition() != pose.writtenLocalPosition ||
      bone->localRotation() != pose.writtenLocalRotation) {
    pose.baseLocalPosition = bone->localPosition();
    pose.baseLocalRotation = bone->localRotation();
  }
  // Weights outside 0 to 1 act as the nearest end, so 1.5 behaves as 1 and cannot overshoot the
  // target.
  const float wp = glm::clamp(effector.positionWeight, 0.0f, 1.0f);
  const float wr = glm::clamp(effector.rotationWeight, 0.0f, 1.0f);
  SceneObject* target = effector.target.get();
  if (!target || (wp <= 0.0f && wr <= 0.0f)) return restore(pose);

  // The bone returns to its base before its world pose is read. At weight 0.5, a hand 10 units
  // from a still target ends 5 away every frame; blending from the last write would leave 5, then
  // 2.5, then 1.25.
  bone->setLocalPosition(pose.baseLocalPosition);
  bone->setLocalRotation(pose.baseLocalRotation);
  const glm::vec3 position = glm::mix(bone->position(), target->position(), wp);
  const glm::quat rotation = glm::slerp(bone->rotation(), target->rotation(), wr);
  bone->setPositionAndRotation(position, rotation);
  // Read back from the bone instead of computed, because the next solve compares these values
  // exactly.
  pose.writtenLocalPosition = bone->localPosition();
  pose.writtenLocalRotation = bone->localRotation();
  pose.written = true;
}

void FullBodyIK::solve() {
  solveHand(leftHand, handBone(true), left_);
  solveHand(rightHand, handBone(false), right_);
}

void FullBodyIK::lateUpdate() {
  solve();
}

void FullBodyIK::onDisable() {
  restore(left_);
  restore(right_);
}

// ---- HandPoser --------------------------------------------------------------

void HandPoser::release() {
  // A bone that no longer exists is skipped; the list is emptied either way, so a second release
  // does nothing.
  for (auto& f : posed_)
    if (SceneObject* b = f.bone.get()) b->setLocalRotation(f.own);
  posed_.clear();
}

void HandPoser::lateUpdate() {
  SceneObject* root = poseRoot.get();
  if (!root) return release();
  std::vector<Finger> posed;
  std::function<void(SceneObject&, SceneObject&)> match = [&](SceneObject& hand,
                                                              SceneObject& pose) {
    for (auto& child : hand.children()) {
      if (child->destroying()) continue;
      // Matching is by name. A child without a twin is left alone together with everything below
      // it, since the recursion goes down matched pairs only.
      SceneObject* twin = pose.find(child->name());
      if (!twin || twin->destroying()) continue;
      // The current rotation counts as the bone's own only when it is first posed. On later frames
      // it is the copied one, so the loop below carries the saved rotation over from the old list.
      Finger f{Ref<SceneObject>(child.get()), child->localRotation()};
      for (auto& old : posed_)
        if (old.bone.get() == child.get()) f.own = old.own;
      child->setLocalRotation(twin->localRotation());
      posed.push_back(f);
      match(*child, *twin);
    }
  };
  match(object(), *root);
  // Fingers the new pose root does not cover go back to their own rotation.
  for (auto& old : posed_) {
    bool kept = false;
    for (auto& f : posed) kept |= f.bone.get() == old.bone.get();
    if (!kept)
      if (SceneObject* b = old.bone.get()) b->setLocalRotation(old.own);
  }
  // Replaced only now, because both the matching and the clean-up above read the previous frame's
  // list.
  posed_ = std::move(posed);
}

void HandPoser::onDisable() {
  release();
}

}  // namespace engine

ENGINE_COMPONENT(engine::FullBodyIK, "FullBodyIK") {
  using engine::FullBodyIK;
  t.field("leftHand", &FullBodyIK::leftHand)
      .field("rightHand", &FullBodyIK::rightHand)
      .field("leftHandBone", &FullBodyIK::leftHandBone)
      .field("rightHandBone", &FullBodyIK::rightHandBone);
}

ENGINE_COMPONENT(engine::HandPoser, "HandPoser") {
  using engine::HandPoser;
  t.field("poseRoot", &HandPoser::poseRoot);
  t.op("SetPoseRoot", &HandPoser::SetPoseRoot);
}
