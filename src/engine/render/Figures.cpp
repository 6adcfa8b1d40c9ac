#include "engine/render/Figures.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "engine/ik/FullBodyIK.h"
#include "engine/render/Body.h"
#include "engine/render/Shape.h"

namespace engine {

namespace {

// The figure's joint that stands for a bone of the humanoid rig.
Joint jointOf(HumanBone bone) {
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
  const float dt =
      lastTime_ < 0.0 ? 0.0f : static_cast<float>(std::clamp(now - lastTime_, 0.0, 0.25));
  lastTime_ = now;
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
    p.fallen = -1.0f;
    p.animated = animatorPose(animator, p.motion.motion());
    p.fellFor = -1.0f;
    for (const AnimatorLayer& l : animator.layers)
      if (fallState(l.state)) p.fellFor = std::max(p.fellFor, l.time);
  } else if (o.findComponent("RagDoll")) {
    // The pose it had when it let go, dropping to the ground; a fall the
    // animator was playing goes on from where it was, so one already on
    // the ground stays there rather than getting up to fall again.
    if (p.fallen < 0.0f) p.fallen = std::max(0.0f, p.fellFor);
    p.fallen += dt;
    p.pose = layer(p.animated, fallPose(p.fallen), std::min(1.0f, p.fallen / 0.3f));
  }
  if (p.fallen < 0.0f) p.pose = p.animated;
  p.grips = grips(o, animator);
  p.frames = p.figure.frames(p.pose);
  carry(animator, p);
  // Hands go for their targets after the animation has posed the arms; a
  // target that something carries is where that is drawn.
  if (const auto* ik = o.getComponentInChildren<FullBodyIK>(); ik && ik->enabled()) {
    const glm::mat4 toFigure = glm::inverse(p.world);
    bool reached = false;
    for (bool left : {true, false}) {
      const IKEffector& e = left ? ik->leftHand : ik->rightHand;
      const SceneObject* target = e.target.get();
      if (!target || e.positionWeight <= 0.0f) continue;
      const glm::vec4 drawn = carried(*target) * glm::vec4(target->position(), 1.0f);
      p.figure.reach(p.pose, left, glm::vec3(toFigure * drawn), e.positionWeight);
      reached = true;
    }
    if (reached) {
      p.frames = p.figure.frames(p.pose);
      carry(animator, p);
    }
  }
}

// A hand closes when it holds a prop below its bone, reaches for an IK
// target, or its hand poser lays the fingers round a grip.
HandGrips CharacterFigures::grips(const SceneObject& o, const Animator& animator) {
  HandGrips g;
  const auto* ik = o.getComponentInChildren<FullBodyIK>();
  for (const auto& b : animator.bones) {
    const bool left = b.bone == HumanBone::LeftHand;
    if (!left && b.bone != HumanBone::RightHand) continue;
    const SceneObject* bone = b.transform.get();
    if (!bone) continue;
    bool closed = false;
    if (const auto* poser = bone->getComponent<HandPoser>())
      closed = poser->enabled() && poser->poseRoot.get();
    if (const auto* held = bone->getComponentInChildren<Shape>())
      closed |= held->enabled() && held->object().activeInHierarchy();
    if (ik && ik->enabled()) {
      const IKEffector& e = left ? ik->leftHand : ik->rightHand;
      closed |= e.target.get() && e.positionWeight >= 0.5f;
    }
    (left ? g.left : g.right) |= closed;
  }
  return g;
}

void CharacterFigures::carry(const Animator& animator, const Posed& p) {
  const float h = p.figure.look().height;
  for (const auto& b : animator.bones) {
    const SceneObject* bone = b.transform.get();
    if (!bone) continue;
    const Joint j = jointOf(b.bone);
    glm::mat4 drawn = p.frames[static_cast<size_t>(index(j))];
    // Joints pivot at the bottom of their part; a chest or a head bone
    // holds things higher up.
    if (b.bone == HumanBone::Chest || b.bone == HumanBone::UpperChest)
      drawn = glm::translate(drawn, {0, 0.17f * h, 0});
    else if (b.bone == HumanBone::Head)
      drawn = glm::translate(drawn, {0, 0.07f * h, 0});
    else if (j == Joint::LeftHand || j == Joint::RightHand)
      drawn = p.figure.grip(p.frames, j == Joint::LeftHand);
    carry_[bone] = p.world * drawn * glm::inverse(bone->localToWorld());
  }
}

bool CharacterFigures::parts(const SceneObject& character, std::vector<FigurePart>& out) const {
  const Posed* p = find(character);
  if (!p || !p->shown) return false;
  p->figure.parts(p->frames, p->world, out, p->grips);
  return true;
}

glm::mat4 CharacterFigures::carried(const SceneObject& o) const {
  if (carry_.empty()) return glm::mat4(1.0f);
  for (const SceneObject* at = &o; at; at = at->parent())
    if (auto it = carry_.find(at); it != carry_.end()) return it->second;
  return glm::mat4(1.0f);
}

const CharacterFigures::Posed* CharacterFigures::find(const SceneObject& character) const {
  auto it = posed_.find(&character);
  return it == posed_.end() ? nullptr : &it->second;
}

}  // namespace engine
