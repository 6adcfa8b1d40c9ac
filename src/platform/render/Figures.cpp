/*
 * Poses a drawable figure for each object with an Animator and works out how things attached to
 * its bones must move to follow the drawn body. update() runs first and refreshes two maps:
 * posed_, which keeps each character's state from one update to the next, and carry_, which is
 * rebuilt each time. parts() and carried() then just read those maps, so their answers are as old
 * as the last update().
 */
#include "platform/render/Figures.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/animation/Animator.h"
#include "platform/ik/FullBodyIK.h"
#include "platform/render/Body.h"

namespace engine {

namespace {

// The figure's joint that stands for a bone of the humanoid rig.
Joint jointOf(HumanBone bone) {
  // The figure has fewer joints than the rig, so several bones share one: Spine, Chest and
  // UpperChest all give Torso. There is no default label, which lets compiler warnings point out a
  // bone that is not handled.
  switch (bone) {
    case HumanBone::Hips:
      return Joint::Hips;
    case HumanBone::Spine:
    case HumanBone::Chest:
    case HumanBone::UpperChest:
      return Joint::Torso;
    case HumanBone::Neck:
    case HumanBone::Head:
      return Joint::Head;
    case HumanBone::LeftShoulder:
    case HumanBone::LeftUpperArm:
      return Joint::LeftUpperArm;
    case HumanBone::LeftLowerArm:
      return Joint::LeftLowerArm;
    case HumanBone::LeftHand:
      return Joint::LeftHand;
    case HumanBone::RightShoulder:
    case HumanBone::RightUpperArm:
      return Joint::RightUpperArm;
    case HumanBone::RightLowerArm:
      return Joint::RightLowerArm;
    case HumanBone::RightHand:
      return Joint::RightHand;
    case HumanBone::LeftUpperLeg:
      return Joint::LeftUpperLeg;
    case HumanBone::LeftLowerLeg:
      return Joint::LeftLowerLeg;
    case HumanBone::LeftFoot:
      return Joint::LeftFoot;
    case HumanBone::RightUpperLeg:
      return Joint::RightUpperLeg;
    case HumanBone::RightLowerLeg:
      return Joint::RightLowerLeg;
    case HumanBone::RightFoot:
      return Joint::RightFoot;
  }
  return Joint::Hips;
}

}  // namespace

void CharacterFigures::update(const Engine& engine) {
  const double now = engine.time().time;
  // A negative lastTime_ means no earlier update, so the step is 0. Otherwise it is held between 0
  // and 0.25: a stall of 3 counts as 0.25, and time running backwards counts as 0.
  const float dt =
      lastTime_ < 0.0 ? 0.0f : static_cast<float>(std::clamp(now - lastTime_, 0.0, 0.25));
  lastTime_ = now;
  // Marks go down here, come up for characters met in the walk, and entries still unmarked are
  // erased at the end. The maps are keyed by address, so a stale entry could otherwise pass to a
  // new object at the same address.
  for (auto& [o, p] : posed_) p.seen = false;
  carry_.clear();
  engine.forEachObject(
      [&](SceneObject& o) {
        if (o.destroying() || !o.getComponent<Animator>()) return;
        Posed& p = posed_[&o];
        p.seen = true;
        pose(o, p, dt);
      },
      false);
  std::erase_if(posed_, [](const auto& entry) { return !entry.second.seen; });
}

void CharacterFigures::pose(const SceneObject& o, Posed& p, float dt) {
  const Animator& animator = *o.getComponent<Animator>();
  p.world = o.localToWorld();
  p.shown = figureShown(o);
  p.figure = Figure(resolveLook(o));
  p.motion.advance(o.position(), dt, nominalSpeed(animator));
  if (animator.enabled()) {
    // Below zero means not falling, so the next fall starts its clock from 0.
    p.fallen = -1.0f;
    p.pose = animatorPose(animator, p.motion.motion());
  } else if (o.findComponent("RagDoll")) {
    // The first step of a fall lifts -1 to 0 before adding dt: with steps of 0.02 the clock reads
    // 0.02, then 0.04. With the animator off and no RagDoll, the last pose is kept.
    p.fallen = std::max(p.fallen, 0.0f) + dt;
    p.pose = layer(p.pose, fallPose(p.fallen), 1.0f);
  }
  // Hands go for their targets after the animation has posed the arms.
  if (const auto* ik = o.getComponentInChildren<FullBodyIK>(); ik && ik->enabled()) {
    // Targets are in world space while the figure is posed in its own, so they are brought over by
    // the inverse.
    const glm::mat4 toFigure = glm::inverse(p.world);
    for (bool left : {true, false}) {
      const IKEffector& e = left ? ik->leftHand : ik->rightHand;
      const SceneObject* target = e.target.get();
      if (target && e.positionWeight > 0.0f)
        p.figure.reach(p.pose, left, glm::vec3(toFigure * glm::vec4(target->position(), 1.0f)),
                       e.positionWeight);
    }
  }
  // Frames come after the reach, so that they include the moved arms.
  p.frames = p.figure.frames(p.pose);
  for (const auto& b : animator.bones) {
    const SceneObject* bone = b.transform.get();
    if (!bone) continue;
    const Joint j = jointOf(b.bone);
    const glm::mat4 drawn = j == Joint::LeftHand || j == Joint::RightHand
                                ? p.figure.grip(p.frames, j == Joint::LeftHand)
                                : p.frames[static_cast<size_t>(index(j))];
    // Undoes the bone's real placement, then applies the drawn joint's. Without rotation or scale,
    // a bone at x = 1 drawn at x = 3 shifts an attached object from 1.5 to 3.5.
    carry_[bone] = p.world * drawn * glm::inverse(bone->localToWorld());
  }
}

bool CharacterFigures::parts(const SceneObject& character, std::vector<FigurePart>& out) const {
  const Posed* p = find(character);
  // On false, out is left untouched.
  if (!p || !p->shown) return false;
  p->figure.parts(p->frames, p->world, out);
  return true;
}

glm::mat4 CharacterFigures::carried(const SceneObject& o) const {
  if (carry_.empty()) return glm::mat4(1.0f);
  // The search goes from the object up through its parents, so the nearest bone decides. An object
  // with no bone above it gets the identity and stays where it is.
  for (const SceneObject* at = &o; at; at = at->parent())
    if (auto it = carry_.find(at); it != carry_.end()) return it->second;
  return glm::mat4(1.0f);
}

const CharacterFigures::Posed* CharacterFigures::find(const SceneObject& character) const {
  auto it = posed_.find(&character);
  return it == posed_.end() ? nullptr : &it->second;
}

}  // namespace engine
