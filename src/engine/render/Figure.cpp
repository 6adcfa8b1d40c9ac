/*
 * Builds a person from simple solids hung on a tree of joints, and poses it. The constructor fixes
 * the joint pivots and the solids once from the look; after that frames turns a Pose into one
 * matrix per joint, and parts places the solids with those matrices. reach edits a Pose before its
 * final frames are taken, while grip reads finished frames. Everything up to the toWorld matrix in
 * parts happens in the figure's own space, with the feet near y = 0, the left side at negative x
 * and the front at +Z.
 */
#include "engine/render/Figure.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

// Indexed by joint. Hips is its own parent, so a climb up the tree must stop there. Each other
// entry names an earlier joint, which frames relies on to finish in one pass.
constexpr Joint kParents[kJointCount] = {
    Joint::Hips,          Joint::Hips,          Joint::Torso,         Joint::Torso,
    Joint::LeftUpperArm,  Joint::LeftLowerArm,  Joint::Torso,         Joint::RightUpperArm,
    Joint::RightLowerArm, Joint::Hips,          Joint::LeftUpperLeg,  Joint::LeftLowerLeg,
    Joint::Hips,          Joint::RightUpperLeg, Joint::RightLowerLeg,
};

// Proportions in heights (feet to crown).
constexpr float kHip = 0.53f, kWaist = 0.075f, kNeck = 0.265f, kShoulderY = 0.235f;
// These lengths set the pivots, the drawn limbs and, for the arm, the bones that reach solves for,
// so a change here moves all of them together.
constexpr float kUpperArm = 0.17f, kLowerArm = 0.145f, kGrip = 0.045f;
constexpr float kUpperLeg = 0.245f, kLowerLeg = 0.245f;

size_t at(Joint j) {
  return static_cast<size_t>(index(j));
}

}  // namespace

Joint Figure::parentOf(Joint j) {
  return kParents[at(j)];
}

Figure::Figure(const Look& look) : look_(look) {
  build();
}

// Appends to solids_ without clearing it, so a second call on the same figure would double every
// solid.
void Figure::build() {
  const float h = look_.height, sw = look_.shoulders, g = look_.girth;
  pivot_[at(Joint::Hips)] = {0, kHip * h, 0};
  pivot_[at(Joint::Torso)] = {0, kWaist * h, 0};
  pivot_[at(Joint::Head)] = {0, kNeck * h, 0};
  // Pivots are offsets in the parent joint's frame. The + 1 and + 2 steps need the three joints of
  // a limb to stay consecutive in the enum, upper part first.
  for (float side : {-1.0f, 1.0f}) {
    const bool left = side < 0;
    const Joint arm = left ? Joint::LeftUpperArm : Joint::RightUpperArm;
    const Joint leg = left ? Joint::LeftUpperLeg : Joint::RightUpperLeg;
    pivot_[at(arm)] = {side * 0.115f * h * sw, kShoulderY * h, 0};
    pivot_[at(arm) + 1] = {0, -kUpperArm * h, 0};
    pivot_[at(arm) + 2] = {0, -kLowerArm * h, 0};
    pivot_[at(leg)] = {side * 0.05f * h * std::max(g, 0.9f), 0, 0};
    pivot_[at(leg) + 1] = {0, -kUpperLeg * h, 0};
    pivot_[at(leg) + 2] = {0, -kLowerLeg * h, 0};
  }

  const Look& l = look_;
  // Bare skin is handled here by colour alone: the same solids are added for every top style, and
  // a style that is neither Long nor Short leaves the arms in skin colour.
  const glm::vec3 top = l.topStyle == TopStyle::Bare ? l.skin : l.top;
  const bool sleeves = l.topStyle == TopStyle::Long || l.topStyle == TopStyle::Short;
  const glm::vec3 upperArm = sleeves ? l.top : l.skin;
  const glm::vec3 lowerArm = l.topStyle == TopStyle::Long ? l.top : l.skin;
  const bool thighs = l.bottomStyle == BottomStyle::Long || l.bottomStyle == BottomStyle::Shorts;
  const glm::vec3 upperLeg = thighs ? l.bottom : l.skin;
  const glm::vec3 lowerLeg = l.bottomStyle == BottomStyle::Long ? l.bottom : l.skin;
  // Centres and sizes are given in heights relative to the joint and scaled by h here, so callers
  // must not multiply by the height themselves.
  auto add = [&](Joint j, PartShape s, glm::vec3 c, glm::vec3 size, glm::vec3 color) {
    solids_.push_back({j, s, c * h, size * h, color, glm::quat(1, 0, 0, 0), Hand::Any});
  };
  using enum PartShape;
  const float gw = std::max(g, 0.9f);
  add(Joint::Hips, Box, {0, 0.01f, 0}, {0.165f * gw, 0.11f, 0.115f * g}, l.bottom);
  add(Joint::Torso, Box, {0, 0.06f, 0}, {0.155f * g, 0.13f, 0.105f * g}, top);
  // The square root makes the chest deepen more slowly than the belly: a girth of 1.44 gives it a
  // factor of 1.2.
  add(Joint::Torso, Box, {0, 0.18f, 0.003f}, {0.215f * sw, 0.15f, 0.12f * std::sqrt(g)}, top);
  add(Joint::Head, Cylinder, {0, 0.01f, 0}, {0.045f, 0.05f, 0.045f}, l.skin);
  const glm::vec3 head{0, 0.07f, 0.005f};
  add(Joint::Head, Sphere, head, {0.115f, 0.135f, 0.125f}, l.skin);
  // At this offset the centre of each eye lies almost on the head's surface, so about half of it
  // stands out.
  for (float side : {-1.0f, 1.0f})
    add(Joint::Head, Sphere, head + glm::vec3(side * 0.022f, 0.008f, 0.057f), glm::vec3(0.017f),
        {0.06f, 0.05f, 0.05f});
  add(Joint::Head, Box, head + glm::vec3(0, -0.008f, 0.062f), {0.012f, 0.02f, 0.012f},
      l.skin * 0.92f);

  // Under a hat only the hair below its rim shows.
  const bool hatted = l.headwear == Headwear::Cap || l.headwear == Headwear::Helmet ||
                      l.headwear == Headwear::Beanie;
  // Bare-headed, the hair tops out at 0.018 + 0.0575 = 0.0755, above the crown at 0.0675. Hatted
  // it ends at 0.0535, inside the head, so it cannot poke through the hat. A Band does not count
  // as a hat and keeps the full hair.
  const glm::vec3 hairAt = head + glm::vec3(0, hatted ? -0.004f : 0.018f, -0.012f);
  const glm::vec3 hairSize{0.125f, 0.115f, 0.13f};
  switch (l.hairStyle) {
    case HairStyle::None:
    case HairStyle::Inherit:
      break;
    case HairStyle::Curly:
      add(Joint::Head, Sphere, head + glm::vec3(0, 0.025f, -0.025f), {0.145f, 0.13f, 0.15f},
          l.hair);
      break;
    case HairStyle::Long:
      add(Joint::Head, Sphere, hairAt, hairSize, l.hair);
      add(Joint::Head, Box, head + glm::vec3(0, -0.04f, -0.045f), {0.12f, 0.14f, 0.04f}, l.hair);
      break;
    case HairStyle::Ponytail:
      add(Joint::Head, Sphere, hairAt, hairSize, l.hair);
      add(Joint::Head, Sphere, head + glm::vec3(0, 0.01f, -0.075f), glm::vec3(0.045f), l.hair);
      add(Joint::Head, Cylinder, head + glm::vec3(0, -0.05f, -0.08f), {0.03f, 0.1f, 0.03f}, l.hair);
      break;
    case HairStyle::Bun:
      add(Joint::Head, Sphere, hairAt, hairSize, l.hair);
      add(Joint::Head, Sphere, head + glm::vec3(0, 0.07f, -0.03f), glm::vec3(0.055f), l.hair);
      break;
    case HairStyle::Short:
      add(Joint::Head, Sphere, hairAt, hairSize, l.hair);
      break;
  }
  switch (l.headwear) {
    case Headwear::Cap:
      add(Joint::Head, Cylinder, head + glm::vec3(0, 0.05f, -0.005f), {0.13f, 0.05f, 0.137f},
          l.hat);
      add(Joint::Head, Box, head + glm::vec3(0, 0.03f, 0.07f), {0.11f, 0.01f, 0.07f}, l.hat * 0.8f);
      break;
    case Headwear::Helmet:
      add(Joint::Head, Sphere, head + glm::vec3(0, 0.02f, -0.005f), {0.135f, 0.12f, 0.14f}, l.hat);
      break;
    case Headwear::Beanie:
      add(Joint::Head, Sphere, head + glm::vec3(0, 0.035f, -0.008f), {0.128f, 0.1f, 0.133f}, l.hat);
      break;
    case Headwear::Band:
      add(Joint::Head, Cylinder, head + glm::vec3(0, 0.03f, 0), {0.122f, 0.018f, 0.13f}, l.hat);
      break;
    case Headwear::None:
    case Headwear::Inherit:
      break;
  }
  // The skirt hangs from the hips, so it does not follow the legs. It spans 0.02 above to 0.14
  // below the hip joint, over more than half of the 0.245 thigh.
  if (l.bottomStyle == BottomStyle::Skirt)
    add(Joint::Hips, Cylinder, {0, -0.06f, 0}, {0.2f * gw, 0.16f, 0.17f * g}, l.bottom);

  for (float side : {-1.0f, 1.0f}) {
    const Joint arm = side < 0 ? Joint::LeftUpperArm : Joint::RightUpperArm;
    const Joint leg = side < 0 ? Joint::LeftUpperLeg : Joint::RightUpperLeg;
    // The balls at shoulder, elbow and knee fill the gap that opens between two cylinders when the
    // joint bends.
    add(arm, Sphere, {0, -0.005f, 0}, glm::vec3(0.06f * g), upperArm);
    add(arm, Cylinder, {0, -kUpperArm / 2, 0}, {0.05f * g, kUpperArm, 0.05f * g}, upperArm);
    add(static_cast<Joint>(index(arm) + 1), Sphere, {0, 0, 0}, glm::vec3(0.045f * g), lowerArm);
    add(static_cast<Joint>(index(arm) + 1), Cylinder, {0, -kLowerArm / 2, 0},
        {0.042f * g, kLowerArm, 0.042f * g}, lowerArm);
    buildHand(static_cast<Joint>(index(arm) + 2), side);
    add(leg, Cylinder, {0, -kUpperLeg / 2, 0}, {0.08f * g, kUpperLeg, 0.08f * g}, upperLeg);
    add(static_cast<Joint>(index(leg) + 1), Sphere, {0, 0, 0}, glm::vec3(0.064f * g),
        l.bottomStyle == BottomStyle::Long ? l.bottom : l.skin);
    add(static_cast<Joint>(index(leg) + 1), Cylinder, {0, -kLowerLeg / 2, 0},
        {0.058f * g, kLowerLeg, 0.058f * g}, lowerLeg);
    add(static_cast<Joint>(index(leg) + 2), Box, {0, -0.02f, 0.03f}, {0.055f, 0.04f, 0.14f},
        l.shoes);
  }
}

// A mitten with a thumb. The palm faces the body and the thumb the front,
// as an arm hangs; open, the fingers run on down from the palm; closed, they
// wrap round the grip from the inside and the thumb closes over them, so a
// held bottle or a case handle sits in a fist.
void Figure::buildHand(Joint hand, float side) {
  const float h = look_.height;
  // Mirroring across x flips x offsets and turns about z, so those carry this sign; turns about x
  // are the same for both hands and do not.
  const float in = -side;  // towards the palm
  const glm::vec3 skin = look_.skin, shade = look_.skin * 0.9f;
  auto add = [&](PartShape s, glm::vec3 c, glm::vec3 size, glm::vec3 color, Hand when,
                 glm::quat turn = glm::quat(1, 0, 0, 0)) {
    solids_.push_back({hand, s, c * h, size * h, color, turn, when});
  };
  using enum PartShape;
  const glm::vec3 x{1, 0, 0}, z{0, 0, 1};
  add(Sphere, {0, -0.03f, 0}, {0.03f, 0.062f, 0.052f}, skin, Hand::Any);
  add(Sphere, {in * 0.004f, -0.066f, -0.002f}, {0.026f, 0.05f, 0.047f}, skin, Hand::Open,
      glm::angleAxis(in * glm::radians(-12.0f), z));
  add(Sphere, {in * 0.007f, -0.03f, 0.03f}, {0.02f, 0.048f, 0.02f}, shade, Hand::Open,
      glm::angleAxis(glm::radians(-35.0f), x) * glm::angleAxis(in * glm::radians(15.0f), z));
  add(Sphere, {in * 0.024f, -0.052f, -0.002f}, {0.026f, 0.042f, 0.048f}, skin, Hand::Closed);
  add(Sphere, {in * 0.014f, -0.032f, 0.03f}, {0.02f, 0.045f, 0.02f}, shade, Hand::Closed,
      glm::angleAxis(glm::radians(-70.0f), x));
}

// Each joint's matrix is its parent's, moved to the pivot and then turned, so a joint rotates
// about its own pivot. Rotations are normalised first because a quaternion off unit length would
// distort the matrix and every joint below it.
Figure::Frames Figure::frames(const Pose& pose) const {
  Frames f;
  for (int i = 0; i < kJointCount; ++i) {
    const Joint j = static_cast<Joint>(i);
    const glm::mat4 local = glm::mat4_cast(glm::normalize(pose.rotation[at(j)]));
    if (j == Joint::Hips) {
      // rootOffset is in heights: -0.1 on a figure 1.8 tall lowers the hips by 0.18. The root
      // rotation turns the whole figure about the hips, outside the hips' own rotation.
      const glm::vec3 hips = pivot_[0] + pose.rootOffset * look_.height;
      f[0] = glm::translate(glm::mat4(1.0f), hips) *
             glm::mat4_cast(glm::normalize(pose.rootRotation)) * local;
    } else {
      // Parents come before their children in the joint order.
      f[static_cast<size_t>(i)] = f[at(parentOf(j))] *
                                  glm::translate(glm::mat4(1.0f), pivot_[static_cast<size_t>(i)]) *
                                  local;
    }
  }
  return f;
}

glm::mat4 Figure::grip(const Frames& frames, bool left) const {
  const glm::mat4& hand = frames[at(left ? Joint::LeftHand : Joint::RightHand)];
  // The fist points along the hand's +Z; a held thing's +Y goes that way.
  return glm::rotate(glm::translate(hand, {0, -kGrip * look_.height, 0}), glm::radians(90.0f),
                     glm::vec3(1, 0, 0));
}

// Bends one arm so that its grip meets the target, given in the same space as the frames. The
// shoulder comes from the pose as passed in, so set hips and torso first; turning them afterwards
// carries the hand away.
void Figure::reach(Pose& pose, bool left, glm::vec3 target, float weight) const {
  weight = std::clamp(weight, 0.0f, 1.0f);
  if (weight <= 0.0f) return;
  const Joint upper = left ? Joint::LeftUpperArm : Joint::RightUpperArm;
  const Frames f = frames(pose);
  const glm::vec3 shoulder = f[at(upper)][3];
  // Forearm and grip count as one straight bone. The hand's own rotation is not solved for, so a
  // bent wrist shifts the grip off the target.
  const float a = kUpperArm * look_.height, b = (kLowerArm + kGrip) * look_.height;
  glm::vec3 toTarget = target - shoulder;
  float d = glm::length(toTarget);
  if (d < 1e-4f) return;
  const glm::vec3 n = toTarget / d;
  // Keeps the triangle of both bones and the distance solvable. At height 1.8 the bones are 0.306
  // and 0.342, so d stays within 0.037 to 0.647; a target further off gets an almost straight arm
  // pointing at it.
  d = std::clamp(d, std::abs(a - b) + 1e-3f, a + b - 1e-3f);
  // The elbow swings toward the pole, inside the plane of the reach.
  const glm::vec3 pole = glm::normalize(glm::vec3(left ? -0.6f : 0.6f, -1.0f, -0.5f));
  glm::vec3 m = pole - glm::dot(pole, n) * n;
  if (glm::length(m) < 1e-3f) m = glm::vec3(0, 0, -1) - n.z * n;
  m = glm::normalize(m);
  // Law of cosines for the angle at the shoulder. With bones 0.306 and 0.342 and d = 0.5 the
  // cosine is about 0.741, which puts the elbow 0.227 along the reach and 0.206 out to the side.
  const float cosA = std::clamp((a * a + d * d - b * b) / (2 * a * d), -1.0f, 1.0f);
  const glm::vec3 elbow = shoulder + a * (cosA * n + std::sqrt(1 - cosA * cosA) * m);
  const glm::vec3 hand = shoulder + n * d;
  // Directions into the torso's frame, where the arm's rotations live.
  const glm::mat3 toTorso = glm::inverse(glm::mat3(f[at(Joint::Torso)]));
  // The full reach is solved on a copy so that the original rotations remain to blend from; just
  // the upper and lower arm are taken back, by weight.
  Pose reached = pose;
  aimLimb(reached, upper, toTorso * (elbow - shoulder), toTorso * (hand - elbow));
  for (Joint j : {upper, static_cast<Joint>(index(upper) + 1)})
    pose[j] = glm::slerp(pose[j], reached[j], weight);
}

// Appends to out without clearing it, so several figures can share one list.
void Figure::parts(const Frames& frames, const glm::mat4& toWorld, std::vector<FigurePart>& out,
                   HandGrips grips) const {
  for (const Solid& s : solids_) {
    if (s.hand != Hand::Any) {
      const bool closed = s.joint == Joint::LeftHand ? grips.left : grips.right;
      // Skips the solids of the other hand state: for a closed hand an Open solid compares true
      // with false and is passed over.
      if (closed != (s.hand == Hand::Closed)) continue;
    }
    // Read from right to left: the unit mesh is sized along its own axes, then turned, then moved
    // to its centre on the joint. Scaling after the turn would skew the slanted thumbs.
    const glm::mat4 m = glm::scale(
        glm::translate(toWorld * frames[at(s.joint)], s.center) * glm::mat4_cast(s.turn), s.size);
    out.push_back({s.shape, m, s.color, s.joint});
  }
}

}  // namespace engine
