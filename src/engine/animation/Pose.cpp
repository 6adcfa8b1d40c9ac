/*
 * Builds the pose of a humanoid character procedurally, with no stored clips: a state's name picks
 * a gesture, and time, speed and stride phase drive its angles. animatorPose starts from gaitPose,
 * then for each layer asks statePose for the current state and, during a fade, the next one, joins
 * them with blend and puts the result on top with layer. A gesture writes joint rotations along
 * with a weight, and a joint left at weight 0 lets the layers below show through. Poses are plain
 * values; what must last between frames sits in MotionTracker, whose advance has to run each frame
 * before its motion is used.
 */
#include "engine/animation/Pose.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string>

#include <glm/gtx/quaternion.hpp>

#include "engine/animation/Animator.h"

namespace engine {

namespace {

constexpr float kTau = 6.28318531f;

float rad(float degrees) {
  return glm::radians(degrees);
}

// Limbs hang along -Y at rest; upright parts (hips, torso, head) point +Y.
// A hanging limb swings forward (+Z) by `degrees`; negative swings it back.
glm::quat raise(float degrees) {
  return glm::angleAxis(rad(-degrees), glm::vec3(1, 0, 0));
}
// An upright part tips forward by `degrees`.
glm::quat lean(float degrees) {
  return glm::angleAxis(rad(degrees), glm::vec3(1, 0, 0));
}
// Turns to the right (toward +X) by `degrees`.
glm::quat turn(float degrees) {
  return glm::angleAxis(rad(degrees), glm::vec3(0, 1, 0));
}
// An upright part tips to its left (-X) by `degrees`.
glm::quat tilt(float degrees) {
  return glm::angleAxis(rad(degrees), glm::vec3(0, 0, 1));
}
// A hanging limb of side `side` (-1 left, +1 right) swings outward.
glm::quat spread(float side, float degrees) {
  return glm::angleAxis(rad(side * degrees), glm::vec3(0, 0, 1));
}

// Smoothstep: 0 up to e0, 1 from e1 on, with no sudden change of slope between. The edges must
// differ, since their distance is the divisor. smooth(0.4, 0.55, 0.475) has t = 0.5 and gives 0.5.
float smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Replaces the joint's rotation, it does not add to it, so the last call for a joint wins. Weight
// 1 makes the joint cover what lies below it when poses are layered.
void set(Pose& p, Joint j, glm::quat q) {
  p[j] = q;
  p.weightOf(j) = 1.0f;
}

// Counts on the joints of a limb being consecutive in Joint: upper, lower, then hand or foot.
// Reordering that enum would send rotations to the wrong joints.
Joint limb(Joint upper, int step) {
  return static_cast<Joint>(index(upper) + step);
}

// Points a two-part limb: the upper part along `upperDir`, the lower along
// `lowerDir`, both in the parent's frame. Elbows bend toward the front of
// the upper arm's frame, knees toward the back, so neither limb twists.
void aim(Pose& p, Joint upper, glm::vec3 upperDir, glm::vec3 lowerDir, bool knee) {
  // The directions may have any length but not zero, which would turn the whole limb into NaN.
  const glm::vec3 u = glm::normalize(upperDir);
  const glm::vec3 f = glm::normalize(lowerDir);
  // With no bend to follow, the frame turns the least way from rest.
  const glm::quat least = glm::rotation(glm::vec3(0, -1, 0), u);
  // z is the way the limb's front faces, and so fixes the roll around its long axis, which a
  // direction alone leaves open.
  glm::vec3 z = least * glm::vec3(0, 0, 1);
  // The part of the lower direction that is square to the upper one: the side toward which the
  // limb folds.
  const glm::vec3 bend = f - glm::dot(f, u) * u;
  // The length is the sine of the bend angle, so below 0.05 (about 3 degrees) the limb counts as
  // straight. Its fold direction would then be mostly rounding noise and could make the limb spin.
  if (glm::length(bend) > 0.05f) z = glm::normalize(knee ? -bend : bend);
  // A resting limb hangs along -Y, so the frame's +Y points back up the limb. The cross products
  // complete a right-handed orthonormal basis, which quat_cast needs.
  const glm::vec3 y = -u;
  const glm::vec3 x = glm::normalize(glm::cross(y, z));
  z = glm::cross(x, y);
  set(p, upper, glm::quat_cast(glm::mat3(x, y, z)));
  // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp. For an
  // upper arm straight down and a forearm straight ahead, beta is 90 degrees, and turning by -90
  // about X takes -Y to +Z. Knees use the opposite sign to fold backward.
  const float beta = std::acos(std::clamp(glm::dot(u, f), -1.0f, 1.0f));
  set(p, limb(upper, 1), glm::angleAxis(knee ? beta : -beta, glm::vec3(1, 0, 0)));
}

// An arm by directions given for the right side; the left mirrors them.
void arm(Pose& p, float side, glm::vec3 upper, glm::vec3 fore) {
  // Only x changes sign between the sides, so a positive x means outward for both arms.
  const glm::vec3 m{side, 1, 1};
  aim(p, side < 0 ? Joint::LeftUpperArm : Joint::RightUpperArm, upper * m, fore * m, false);
}
// Same mirroring as arm. It writes the upper and lower leg but not the foot, which keeps whatever
// the pose held before.
void leg(Pose& p, float side, glm::vec3 upper, glm::vec3 lower) {
  const glm::vec3 m{side, 1, 1};
  aim(p, side < 0 ? Joint::LeftUpperLeg : Joint::RightUpperLeg, upper * m, lower * m, true);
}
// Identity is already the default rotation; the point is the weight of 1, which stops a lower
// layer's hand rotation from showing through in a partial pose.
void hands(Pose& p) {
  set(p, Joint::LeftHand, glm::quat(1, 0, 0, 0));
  set(p, Joint::RightHand, glm::quat(1, 0, 0, 0));
}
// Each foot turns back by the angle its thigh is spread, so the soles stay level. Call it before
// any code that poses the legs, because it overwrites them.
void standing(Pose& p, float spreadDeg = 3.0f) {
  for (float side : {-1.0f, 1.0f}) {
    const Joint up = side < 0 ? Joint::LeftUpperLeg : Joint::RightUpperLeg;
    set(p, up, spread(side, spreadDeg));
    set(p, limb(up, 1), glm::quat(1, 0, 0, 0));
    set(p, limb(up, 2), spread(side, -spreadDeg));
  }
  set(p, Joint::Hips, glm::quat(1, 0, 0, 0));
  p.rootWeight = 1.0f;
}
void root(Pose& p, glm::vec3 offset, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
  p.rootOffset = offset;
  p.rootRotation = rotation;
  p.rootWeight = 1.0f;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is required: tolower is undefined for negative values, which a plain
  // char can hold in non-ASCII names.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Matches a word anywhere inside the name. The words are lower case, so the name must have been
// through lower first.
bool has(const std::string& name, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (name.find(w) != std::string::npos) return true;
  return false;
}

// The number at the end of a name ("F_Pose3" -> 3), -1 when none.
int trailingNumber(std::string_view s) {
  size_t at = s.size();
  while (at > 0 && std::isdigit(static_cast<unsigned char>(s[at - 1]))) --at;
  // More than four digits counts as no number, which also keeps stoi from overflowing: "Pose12"
  // gives 12, "Pose12345" gives -1.
  if (at == s.size() || s.size() - at > 4) return -1;
  return std::stoi(std::string(s.substr(at)));
}

// Normalizing first keeps a longer input from pulling the mix its way. The two directions must not
// be opposite, or the mix can reach zero length, which cannot be normalized.
glm::vec3 mixDir(glm::vec3 a, glm::vec3 b, float t) {
  return glm::normalize(glm::mix(glm::normalize(a), glm::normalize(b), t));
}

// ---- the gestures ----------------------------------------------------------

Pose wave(float s) {
  // Starts with all weights at 0 and sets only the right arm, right hand and head, so a character
  // can wave while walking.
  Pose p;
  const float sway = std::sin(kTau * 1.6f * s);
  arm(p, 1, {0.9f, 0.55f, 0.15f}, {0.3f * sway, 1, 0.15f});
  set(p, Joint::RightHand, tilt(-15 * sway));
  set(p, Joint::Head, turn(12) * tilt(-5));
  return p;
}

Pose talk(float s) {
  Pose p;
  for (float side : {-1.0f, 1.0f}) {
    // The offset of 2 radians keeps the two hands from gesturing in unison.
    const float g = std::sin(kTau * 0.7f * s + (side > 0 ? 0.0f : 2.0f));
    arm(p, side, {0.18f, -1, 0.25f + 0.1f * g}, {0.25f + 0.2f * g, 0.15f + 0.2f * g, 1});
  }
  hands(p);
  set(p, Joint::Head, lean(4 * std::sin(kTau * 1.1f * s)) * turn(8 * std::sin(kTau * 0.35f * s)));
  return p;
}

Pose think(float s) {
  Pose p;
  // Hand to the chin, the other arm across the belly, head tipped.
  aim(p, Joint::RightUpperArm, {0.05f, -0.55f, 0.85f}, {-0.58f, 0.72f, -0.35f}, false);
  // The arms do different things here, so aim is called directly with x already signed for each
  // side, without the mirroring of arm.
  aim(p, Joint::LeftUpperArm, {-0.1f, -1, 0.25f}, {0.95f, 0.1f, 0.45f}, false);
  hands(p);
  set(p, Joint::Head, lean(12 + 2 * std::sin(kTau * 0.3f * s)) * tilt(-8));
  set(p, Joint::Torso, lean(3));
  return p;
}

Pose cheer(float s) {
  Pose p = Pose::full();
  // The absolute value doubles the rate: 1.5 cycles a second make 3 pumps.
  const float pump = std::abs(std::sin(kTau * 1.5f * s));
  for (float side : {-1.0f, 1.0f}) arm(p, side, {0.5f, 1, 0.05f}, {0.3f, 1, 0.1f + 0.4f * pump});
  // Has to come before the loop below, which replaces the thighs and shins that standing set
  // straight but keeps its foot angles.
  standing(p, 6);
  for (float side : {-1.0f, 1.0f}) {
    const Joint up = side < 0 ? Joint::LeftUpperLeg : Joint::RightUpperLeg;
    set(p, up, spread(side, 6) * raise(12 * pump));
    set(p, limb(up, 1), raise(-20 * pump));
  }
  root(p, {0, 0.04f * pump, 0});
  set(p, Joint::Head, lean(-12));
  return p;
}

Pose dance(float s) {
  Pose p = Pose::full();
  const float beat = std::sin(kTau * 2.0f * s);
  const float bar = std::sin(kTau * 0.5f * s);
  // Peaks twice per beat cycle, so the body dips 4 times a second while the sideways sway in bar
  // takes 2 seconds.
  const float bounce = std::abs(beat);
  for (float side : {-1.0f, 1.0f}) {
    const float alt = side * bar;
    arm(p, side, {0.7f, 0.3f + 0.7f * alt, 0.4f}, {0.2f, 1, 0.3f - 0.4f * alt});
    // Thigh, shin and foot angles add up to zero, so the feet stay level through the dip: 10 - 20
    // + 10 at bounce 0 and 20 - 38 + 18 at bounce 1. Change one and the others must follow.
    const Joint up = side < 0 ? Joint::LeftUpperLeg : Joint::RightUpperLeg;
    set(p, up, spread(side, 8) * raise(10 + 10 * bounce));
    set(p, limb(up, 1), raise(-(20 + 18 * bounce)));
    set(p, limb(up, 2), raise(10 + 8 * bounce));
  }
  hands(p);
  root(p, {0.02f * bar, -0.03f * bounce, 0}, tilt(8 * bar));
  set(p, Joint::Hips, glm::quat(1, 0, 0, 0));
  set(p, Joint::Torso, tilt(-12 * bar) * turn(10 * beat));
  set(p, Joint::Head, lean(6 * bounce) * tilt(6 * bar));
  return p;
}

// Seated on something at knee height; `variant` moves the arms.
Pose sit(float s, int variant) {
  Pose p = Pose::full();
  // The drop equals the thigh length kThigh: with the thighs level and the shins upright, the feet
  // stay at standing height.
  root(p, {0, -0.245f, -0.1f});
  for (float side : {-1.0f, 1.0f}) leg(p, side, {0.08f, 0, 1}, {0.05f, -1, 0.05f});
  const float breath = std::sin(kTau * s / 3.6f);
  // The remainder of a negative number is negative in C++, so adding 4 and reducing again keeps
  // the result in 0..3: 6 gives 2, -1 gives 3.
  switch (((variant % 4) + 4) % 4) {
    case 0:  // hands on the knees
      for (float side : {-1.0f, 1.0f}) arm(p, side, {0.15f, -1, 0.45f}, {0.05f, -0.25f, 1});
      break;
    case 1:  // leaning back on the hands
      for (float side : {-1.0f, 1.0f}) arm(p, side, {0.35f, -1, -0.6f}, {0.3f, -1, -0.6f});
      set(p, Joint::Torso, lean(-12));
      break;
    case 2:  // chin on a hand
      arm(p, 1, {0.1f, -1, 0.8f}, {-0.1f, 1, 0.3f});
      arm(p, -1, {0.15f, -1, 0.45f}, {0.05f, -0.25f, 1});
      set(p, Joint::Torso, lean(18));
      break;
    default:  // waving from the seat
      arm(p, 1, {0.9f, 0.55f, 0.15f}, {0.2f, 1, 0.15f});
      arm(p, -1, {0.15f, -1, 0.45f}, {0.05f, -0.25f, 1});
      break;
  }
  hands(p);
  // An exact identity means that the variant left the torso alone. Only then does breathing move
  // it, so the leans of variants 1 and 2 survive.
  if (p[Joint::Torso] == glm::quat(1, 0, 0, 0)) set(p, Joint::Torso, lean(2 + 1.5f * breath));
  set(p, Joint::Head, lean(-1.5f * breath));
  set(p, Joint::Hips, glm::quat(1, 0, 0, 0));
  return p;
}

Pose clap(float s) {
  Pose p;
  // 0 is hands apart and 1 hands together, 2.5 times a second. The forearm's sideways part runs
  // from 0.2 outward to -0.75, toward the middle of the body.
  const float closed = 0.5f - 0.5f * std::sin(kTau * 2.5f * s);
  for (float side : {-1.0f, 1.0f})
    arm(p, side, {0.1f, -1, 0.45f}, {0.2f - 0.95f * closed, 0.35f, 0.6f});
  hands(p);
  return p;
}

Pose point(float) {
  Pose p;
  arm(p, 1, {0.15f, 0.1f, 1}, {0.1f, 0.1f, 1});
  set(p, Joint::Head, turn(8));
  return p;
}

Pose stretch(float s) {
  Pose p = Pose::full();
  const float side = std::sin(kTau * s / 4.0f);
  for (float sd : {-1.0f, 1.0f}) arm(p, sd, {0.25f, 1, 0.05f}, {-0.2f, 1, 0.05f});
  hands(p);
  standing(p, 8);
  set(p, Joint::Torso, tilt(18 * side));
  set(p, Joint::Head, tilt(6 * side));
  return p;
}

Pose jump(float s) {
  Pose p = Pose::full();
  // One cycle of the sine gives two hops, 1.8 a second. At 0 the legs are straight and the root is
  // at rest height; at 1 the knees are tucked and the root is highest, so tuck and lift stay in
  // step.
  const float up = std::abs(std::sin(kTau * 0.9f * s));
  for (float side : {-1.0f, 1.0f}) {
    arm(p, side, {0.4f, 0.8f * up - 0.2f, 0.3f}, {0.2f, 1, 0.3f});
    leg(p, side, {0.05f, -1, 0.6f * up}, {0.0f, -1, -0.6f * up});
  }
  hands(p);
  root(p, {0, 0.18f * up, 0});
  return p;
}

// Sets no hand weights, so the hands keep what the layers below give them.
Pose sad(float s) {
  Pose p;
  for (float side : {-1.0f, 1.0f}) arm(p, side, {0.02f, -1, 0.12f}, {0.0f, -1, 0.2f});
  set(p, Joint::Torso, lean(12));
  set(p, Joint::Head, lean(28 + 2 * std::sin(kTau * s / 3.0f)));
  return p;
}

Pose carry(float) {
  Pose p;
  for (float side : {-1.0f, 1.0f}) arm(p, side, {0.1f, -1, 0.35f}, {-0.15f, 0.05f, 1});
  hands(p);
  return p;
}

Pose salute(float) {
  Pose p;
  arm(p, 1, {0.85f, 0.15f, 0.4f}, {-0.7f, 0.85f, 0.15f});
  return p;
}

Pose push(float s) {
  Pose p;
  // Runs from 0 to 1 and only raises the forearms a little; the upper arms and the lean hold
  // still.
  const float shove = 0.5f + 0.5f * std::sin(kTau * 0.8f * s);
  for (float side : {-1.0f, 1.0f}) arm(p, side, {0.2f, -0.1f, 1}, {0.1f, 0.2f * shove, 1});
  hands(p);
  set(p, Joint::Torso, lean(18));
  return p;
}

Pose phone(float) {
  Pose p;
  arm(p, 1, {0.35f, -1, 0.35f}, {-0.35f, 1, 0.1f});
  set(p, Joint::Head, tilt(-8));
  return p;
}

// Throwing: wind up, release at about half way, follow through.
Pose throwing(float u) {
  Pose p;
  struct Key {
    float at;
    glm::vec3 upper, fore;
    float torso;
  };
  // The times must rise from 0 to 1. The last key repeats the first, so a looping state wraps
  // without a jump.
  static constexpr Key keys[] = {
      {0.00f, {0.3f, -1, 0.2f}, {0.0f, -0.3f, 1}, 0},
      {0.40f, {0.6f, 0.7f, -0.6f}, {0.0f, 1, -0.4f}, 28},
      {0.55f, {0.25f, 0.6f, 1}, {0.0f, 0.4f, 1}, -10},
      {0.75f, {-0.2f, -0.5f, 1}, {-0.4f, -0.6f, 0.8f}, -25},
      {1.00f, {0.3f, -1, 0.2f}, {0.0f, -0.3f, 1}, 0},
  };
  // Stops at the second-to-last key so that k + 1 stays valid. For u = 0.475, k is 1 (0.40 to
  // 0.55), t is 0.5 and the torso turns mix(28, -10, 0.5) = 9 degrees, while the head turns 7.2
  // back to stay nearly on the target.
  size_t k = 0;
  while (k + 2 < std::size(keys) && u > keys[k + 1].at) ++k;
  const Key& a = keys[k];
  const Key& b = keys[k + 1];
  const float t = smooth(a.at, b.at, u);
  aim(p, Joint::RightUpperArm, mixDir(a.upper, b.upper, t), mixDir(a.fore, b.fore, t), false);
  aim(p, Joint::LeftUpperArm, {-0.25f, -0.2f, 1}, {-0.1f, 0.2f, 1}, false);
  hands(p);
  set(p, Joint::Torso, turn(glm::mix(a.torso, b.torso, t)));
  set(p, Joint::Head, turn(-0.8f * glm::mix(a.torso, b.torso, t)));
  return p;
}

// Drawing a bow: the bow arm straight at the target, the string hand pulled
// back to the cheek over the first part of the state, then held.
Pose bow(float u) {
  Pose p;
  // Full draw comes at 60% of the state. The head turns back by exactly the torso's angle, so the
  // face stays toward the target.
  const float drawn = smooth(0.0f, 0.6f, u);
  aim(p, Joint::LeftUpperArm, {-0.05f, 0.08f, 1}, {-0.03f, 0.08f, 1}, false);
  aim(p, Joint::RightUpperArm, mixDir({0.1f, 0.05f, 1}, {0.75f, 0.1f, -0.1f}, drawn),
      mixDir({-0.05f, 0.05f, 1}, {-0.85f, 0.15f, 0.4f}, drawn), false);
  hands(p);
  set(p, Joint::Torso, turn(-15 * drawn));
  set(p, Joint::Head, turn(15 * drawn));
  return p;
}

// Freestyle: face down at the surface, arms turning over, legs kicking.
Pose swim(float s) {
  Pose p = Pose::full();
  const float c = kTau * s / 1.3f;
  // Leaning 88 degrees lays the body almost flat, face down, and the offset lowers it to match.
  root(p, {0, -0.47f, -0.1f}, lean(88));
  for (float side : {-1.0f, 1.0f}) {
    const Joint up = side < 0 ? Joint::LeftUpperArm : Joint::RightUpperArm;
    // The left arm runs half a turn from the right one. Here raise goes through full circles; fmod
    // only keeps the angle small, as whole turns change nothing.
    const float angle = glm::degrees(c) + (side < 0 ? 180.0f : 0.0f);
    set(p, up, spread(side, 12) * raise(std::fmod(angle, 360.0f)));
    set(p, limb(up, 1), raise(25 + 20 * std::sin(c + (side < 0 ? kTau / 2 : 0))));
    // The legs use 2 * c, two kicks per arm cycle, and side makes them alternate.
    const Joint legUp = side < 0 ? Joint::LeftUpperLeg : Joint::RightUpperLeg;
    set(p, legUp, raise(12 * side * std::sin(2 * c)));
    set(p, limb(legUp, 1), raise(-10 - 8 * std::sin(2 * c + side)));
    set(p, limb(legUp, 2), raise(-60));
  }
  hands(p);
  set(p, Joint::Torso, turn(12 * std::sin(c)));
  set(p, Joint::Head, lean(-35) * turn(35 * std::max(0.0f, std::sin(c))));
  set(p, Joint::Hips, glm::quat(1, 0, 0, 0));
  return p;
}

// The photo poses, standing.
Pose photo(int number, float s) {
  Pose p = Pose::full();
  // Gives the legs and hips a default stance first; the lunge and the kick then replace leg
  // joints.
  standing(p);
  const float breath = std::sin(kTau * s / 3.6f);
  // Wraps any number into 0..11, negative ones included: 15 gives 3 and -1 gives 11.
  switch (((number % 12) + 12) % 12) {
    case 0:  // hands on hips
      for (float sd : {-1.0f, 1.0f}) arm(p, sd, {0.75f, -0.7f, -0.1f}, {-0.8f, -0.3f, 0.3f});
      break;
    case 1:  // peace sign up high
      arm(p, 1, {0.5f, 1, 0.2f}, {0.1f, 1, 0.2f});
      arm(p, -1, {0.75f, -0.7f, -0.1f}, {-0.8f, -0.3f, 0.3f});
      set(p, Joint::Head, tilt(-10));
      break;
    case 2:  // arms crossed
      for (float sd : {-1.0f, 1.0f}) arm(p, sd, {0.2f, -1, 0.4f}, {-1, 0.15f, 0.35f});
      set(p, Joint::Head, lean(-6));
      break;
    case 3:  // flexing both arms
      for (float sd : {-1.0f, 1.0f}) arm(p, sd, {1, 0.05f, 0.0f}, {0.0f, 1, 0.1f});
      break;
    case 4:  // one arm to the sky
      arm(p, -1, {0.25f, 1, 0.1f}, {0.2f, 1, 0.1f});
      set(p, Joint::Torso, tilt(-8));
      break;
    case 5:  // thumbs up, leaning in
      arm(p, 1, {0.2f, -1, 0.6f}, {0.0f, 0.1f, 1});
      set(p, Joint::Torso, lean(10) * tilt(6));
      break;
    case 6:  // salute
      arm(p, 1, {0.85f, 0.15f, 0.4f}, {-0.7f, 0.85f, 0.15f});
      break;
    case 7:  // hands behind the head
      for (float sd : {-1.0f, 1.0f}) arm(p, sd, {1, 0.7f, -0.1f}, {-0.6f, 0.4f, -0.2f});
      set(p, Joint::Head, lean(-8));
      break;
    case 8:  // lunge, pointing at the camera
      leg(p, 1, {0.1f, -1, 0.7f}, {0.0f, -1, 0.05f});
      leg(p, -1, {-0.05f, -1, -0.45f}, {0.0f, -1, -0.9f});
      root(p, {0, -0.06f, 0});
      arm(p, 1, {0.15f, 0.15f, 1}, {0.1f, 0.15f, 1});
      break;
    case 9:  // jazz hands
      for (float sd : {-1.0f, 1.0f}) arm(p, sd, {0.8f, -0.2f, 0.5f}, {0.3f, 1, 0.3f});
      break;
    case 10:  // a kick to the side
      leg(p, 1, {0.8f, -0.6f, 0.1f}, {0.9f, -0.4f, 0.1f});
      arm(p, -1, {0.9f, 0.4f, 0.1f}, {0.9f, 0.6f, 0.1f});
      set(p, Joint::Torso, tilt(12));
      break;
    default:  // waving at the camera
      arm(p, 1, {0.9f, 0.55f, 0.15f}, {0.0f, 1, 0.15f});
      break;
  }
  hands(p);
  // Torso and head get idle breathing only if the chosen photo pose left them at identity, so its
  // own tilt is not overwritten.
  if (p[Joint::Torso] == glm::quat(1, 0, 0, 0)) set(p, Joint::Torso, lean(1.5f * breath));
  if (p[Joint::Head] == glm::quat(1, 0, 0, 0)) set(p, Joint::Head, lean(-1.0f * breath));
  // An arm the pose did not set hangs relaxed, slightly out and bent, instead of dead straight.
  for (Joint j : {Joint::LeftUpperArm, Joint::RightUpperArm})
    if (p[j] == glm::quat(1, 0, 0, 0)) {
      const float side = j == Joint::LeftUpperArm ? -1.0f : 1.0f;
      set(p, j, spread(side, 6));
      set(p, limb(j, 1), raise(10));
    }
  return p;
}

enum class Kind {
  Gait,
  Fall,
  Swim,
  Bow,
  Throw,
  Wave,
  Talk,
  Think,
  Cheer,
  Dance,
  Sit,
  Clap,
  Point,
  Stretch,
  Photo,
  Jump,
  Sad,
  Carry,
  Salute,
  Push,
  Phone,
  Rest,
};

// Expects a lower-case name. The first matching group wins, so the order of the tests is part of
// the behaviour: "jumpshot" is a Throw because "shot" is tested before "jump", and "posewave" is a
// Photo. A new word can capture names that a later group matches now.
Kind kindOf(const std::string& n) {
  // Most specific first: "PoseSit" is a pose, "SprintLoop" a gait.
  if (has(n, {"fall", "trip", "ragdoll", "faint", "collapse", "knock"})) return Kind::Fall;
  if (has(n, {"swim", "stroke", "crawl"})) return Kind::Swim;
  if (has(n, {"pose"})) return has(n, {"sit"}) ? Kind::Sit : Kind::Photo;
  if (has(n, {"bow", "archer", "arrow", "aim"})) return Kind::Bow;
  if (has(n, {"throw", "toss", "shoot", "shot", "dunk"})) return Kind::Throw;
  if (has(n, {"wave", "hello", "greet", "bye"})) return Kind::Wave;
  if (has(n, {"talk", "speak", "chat", "explain", "argu"})) return Kind::Talk;
  if (has(n, {"think", "ponder", "wonder", "puzzl"})) return Kind::Think;
  if (has(n, {"cheer", "celebrat", "victory", "joy", "win"})) return Kind::Cheer;
  if (has(n, {"danc", "party", "groove"})) return Kind::Dance;
  if (has(n, {"sit", "seat", "bench", "driv"})) return Kind::Sit;
  if (has(n, {"clap", "applau"})) return Kind::Clap;
  if (has(n, {"point", "show"})) return Kind::Point;
  if (has(n, {"stretch", "warm"})) return Kind::Stretch;
  if (has(n, {"jump", "hop"})) return Kind::Jump;
  if (has(n, {"sad", "cry", "lose", "lost", "defeat", "disappoint"})) return Kind::Sad;
  if (has(n, {"carry", "hold", "lift"})) return Kind::Carry;
  if (has(n, {"salut"})) return Kind::Salute;
  if (has(n, {"push", "pull", "drag"})) return Kind::Push;
  if (has(n, {"phone", "call"})) return Kind::Phone;
  if (has(n, {"walk", "jog", "run", "sprint", "idle", "stand", "loco"})) return Kind::Gait;
  // No word matched. statePose treats this like a gait with no speed of its own.
  return Kind::Rest;
}

}  // namespace

// An empty pose: identity everywhere with weight 0, so layering it changes no joint.
Pose::Pose() {
  rotation.fill(glm::quat(1, 0, 0, 0));
  weight.fill(0.0f);
}

// Every joint and the root count from the start, so even joints a gesture never sets override the
// layers below, with identity.
Pose Pose::full() {
  Pose p;
  p.weight.fill(1.0f);
  p.rootWeight = 1.0f;
  return p;
}

// Ground covered in one full cycle of both legs: 1.38 at speed 1.5. The lower bound of 1.0 also
// lets MotionTracker::advance divide by it.
float strideLength(float speed) {
  return std::clamp(0.9f + 0.32f * speed, 1.0f, 3.4f);
}

bool fallState(std::string_view state) {
  return kindOf(lower(state)) == Kind::Fall;
}

float nominalSpeed(std::string_view state) {
  const std::string n = lower(state);
  // The kind is checked first, so a name such as "PoseRun" has no speed although it contains
  // "run". Idle and stand names are gaits but end at 0.
  if (kindOf(n) != Kind::Gait) return 0.0f;
  if (has(n, {"sprint"})) return 7.0f;
  if (has(n, {"run"})) return 4.5f;
  if (has(n, {"jog"})) return 3.0f;
  if (has(n, {"walk"})) return 1.5f;
  return 0.0f;
}

float nominalSpeed(const Animator& animator) {
  float best = 0.0f;
  for (const auto& l : animator.layers) {
    best = std::max(best, nominalSpeed(l.state));
    // The incoming state counts in proportion to its fade: idle fading to run gives 2.25 at half
    // way. The state being left counts in full for as long as it is the layer's current state.
    if (!l.next.empty()) best = std::max(best, nominalSpeed(l.next) * l.transition);
  }
  return best;
}

void MotionTracker::advance(glm::vec3 position, float dt, float nominal) {
  // Avoids dividing by zero. The last position is left as it was, so distance covered meanwhile
  // counts in the next real step.
  if (dt <= 0.0f) return;
  motion_.clock += dt;
  glm::vec3 step = position - last_;
  // Only ground movement makes strides; falling or riding a lift does not.
  step.y = 0.0f;
  // The first call has no earlier position to compare with, so it measures 0.
  float measured = seen_ ? glm::length(step) / dt : 0.0f;
  // A jump of metres in one frame is a teleport, not a stride.
  if (measured > 15.0f) measured = 0.0f;
  seen_ = true;
  last_ = position;
  // Exponential smoothing whose strength follows dt, so the result hardly depends on frame rate:
  // about 0.15 of the gap is closed in 1/60 s.
  const float k = 1.0f - std::exp(-dt * 10.0f);
  motion_.speed += (measured - motion_.speed) * k;
  // Smoothing only approaches zero, so a tiny remainder is cut off to let the character come to
  // rest.
  if (motion_.speed < 0.02f) motion_.speed = 0.0f;
  // A character that barely moves strides at its state's nominal speed, so a walk state played on
  // the spot still steps.
  const float pace = motion_.speed > 0.3f ? motion_.speed : std::max(motion_.speed, nominal);
  // Wrapping at a whole number of cycles leaves the sine of the phase unbroken while keeping the
  // float small enough to stay precise.
  motion_.phase = std::fmod(motion_.phase + dt * pace / strideLength(pace), 1000.0f);
}

constexpr float kThigh = 0.245f, kShin = 0.245f;

Pose gaitPose(const Motion& m) {
  Pose p = Pose::full();
  const float s = m.speed;
  // These three factors fade in standing to walking, walking to running and running to sprinting.
  // The nested mixes below use them: the thigh swing is 24 degrees at speed 1.5, 33 at 3.1 (run =
  // 0.5) and 58 at 7.
  const float moving = smooth(0.05f, 0.9f, s);
  const float run = smooth(2.2f, 4.0f, s);
  const float sprint = smooth(5.0f, 7.0f, s);
  const float c = kTau * m.phase;
  const float thighAmp = glm::mix(glm::mix(24.0f, 42.0f, run), 58.0f, sprint) * moving;
  const float kneeAmp = glm::mix(glm::mix(35.0f, 85.0f, run), 110.0f, sprint) * moving;
  const float armAmp = glm::mix(glm::mix(18.0f, 38.0f, run), 55.0f, sprint) * moving;
  const float elbow = 8.0f + glm::mix(glm::mix(10.0f, 75.0f, run), 95.0f, sprint) * moving;
  const float leanDeg = glm::mix(glm::mix(3.0f, 9.0f, run), 16.0f, sprint) * moving;
  const float bob = glm::mix(0.008f, 0.025f, run) * moving;

  // Breathing and weight shift run on the clock, not the phase, and fade out as the character
  // starts to move.
  const float breath = std::sin(kTau * m.clock / 3.6f) * (1 - moving);
  const float shift = std::sin(kTau * m.clock / 7.0f) * (1 - moving);
  for (float side : {-1.0f, 1.0f}) {
    // The left leg leads when sin(c) is positive; the arms swing opposite.
    const float swing = side < 0 ? std::sin(c) : -std::sin(c);
    // The cosine is positive while this leg's thigh travels forward, so the knee folds only during
    // that swing and lifts the foot past the standing leg.
    const float recover = std::max(0.0f, side < 0 ? std::cos(c) : -std::cos(c));
    const float thigh = thighAmp * swing;
    const float knee = kneeAmp * recover + 4.0f * moving;
    const Joint up = side < 0 ? Joint::LeftUpperLeg : Joint::RightUpperLeg;
    set(p, up, spread(side, 3) * raise(thigh + 3 * moving));
    set(p, limb(up, 1), raise(-knee));
    set(p, limb(up, 2),
        raise(std::clamp(knee - thigh, -30.0f, 45.0f) * 0.5f * moving) * spread(side, -3));
    const Joint arm = side < 0 ? Joint::LeftUpperArm : Joint::RightUpperArm;
    set(p, arm, spread(side, 5 + 1.5f * breath) * raise(-armAmp * swing));
    set(p, limb(arm, 1), raise(elbow));
  }
  hands(p);
  // The turns of hips, torso and head are -1, +2 and -1 times twist. They cancel, so the shoulders
  // counter the hips while the face stays ahead.
  const float twist = 7.0f * std::sin(c) * moving;
  set(p, Joint::Hips, turn(-twist) * tilt(1.5f * shift));
  set(p, Joint::Torso, lean(leanDeg + 1.5f * breath) * turn(2 * twist) * tilt(-1.5f * shift));
  set(p, Joint::Head, lean(-0.6f * leanDeg - 1.0f * breath) * turn(-twist));
  // The hips come down by as much as the longer-reaching leg falls short of
  // straight, so a foot stays planted mid-stride instead of both swinging
  // clear of the ground (thigh and shin each about a quarter of the height).
  float reach = 0.0f;
  // Repeats the leg angles of the loop above, including the extra 3 and 4 degrees; a change in one
  // loop must be made in both or the feet leave the ground. The shin's angle is the thigh's minus
  // the knee bend.
  for (float side : {-1.0f, 1.0f}) {
    const float swing = side < 0 ? std::sin(c) : -std::sin(c);
    const float recover = std::max(0.0f, side < 0 ? std::cos(c) : -std::cos(c));
    const float thigh = glm::radians(thighAmp * swing + 3 * moving);
    const float shin = thigh - glm::radians(kneeAmp * recover + 4.0f * moving);
    reach = std::max(reach, kThigh * std::cos(thigh) + kShin * std::cos(shin));
  }
  // Zero when standing, as both terms are then kThigh + kShin. The max below means this can lower
  // the hips but never raise them.
  const float plant = (kThigh + kShin) * std::cos(glm::radians(7.0f * moving)) - reach;
  // Bobs twice per cycle, once for each step, and subtracting bob keeps the highest point at rest
  // height.
  root(p, {0, bob * std::cos(2 * c) - bob + 0.002f * breath - std::max(0.0f, plant), 0});
  return p;
}

Pose fallPose(float seconds) {
  Pose p = Pose::full();
  // The fall takes 0.7 s whatever the state's length, then holds its end. At 0.35 s, t is 0.5 and
  // e 0.25, so the body has tipped back 21.5 of its 86 degrees.
  const float t = std::clamp(seconds / 0.7f, 0.0f, 1.0f);
  const float e = t * t;  // gathers speed as it goes
  root(p, {0, -0.47f * e, -0.2f * e}, lean(-86 * e) * tilt(10 * e));
  for (float side : {-1.0f, 1.0f}) {
    arm(p, side, mixDir({0.05f, -1, 0}, {1, 0.2f, -0.2f}, e),
        mixDir({0.05f, -1, 0}, {1, 0.6f, 0}, e));
    leg(p, side, mixDir({0, -1, 0}, {0.25f, -1, 0.25f}, e),
        mixDir({0, -1, 0}, {0.2f, -1, -0.1f}, e));
  }
  hands(p);
  set(p, Joint::Head, tilt(20 * e) * lean(-10 * e));
  return p;
}

Pose statePose(std::string_view state, float seconds, float length, const Motion& motion,
               bool baseLayer, int poseNumber) {
  const std::string n = lower(state);
  // u repeats with each play-through while once stops at 1: for 2.5 s into a state of length 2, u
  // is 0.25 and once is 1. A length of 0 or less gives u = 0 and once = 1.
  const float u = length > 0.0f ? std::fmod(std::max(0.0f, seconds) / length, 1.0f) : 0.0f;
  const float once = length > 0.0f ? std::clamp(seconds / length, 0.0f, 1.0f) : 1.0f;
  const int number = trailingNumber(state);
  switch (kindOf(n)) {
    case Kind::Fall:
      return fallPose(seconds);
    case Kind::Swim:
      return swim(seconds);
    case Kind::Bow:
      return bow(once);
    case Kind::Throw:
      return throwing(u);
    case Kind::Wave:
      return wave(seconds);
    case Kind::Talk:
      return talk(seconds);
    case Kind::Think:
      return think(seconds);
    case Kind::Cheer:
      return cheer(seconds);
    case Kind::Dance:
      return dance(seconds);
    case Kind::Sit:
      return sit(seconds, number >= 0 ? number : 0);
    case Kind::Clap:
      return clap(seconds);
    case Kind::Point:
      return point(seconds);
    case Kind::Stretch:
      return stretch(seconds);
    case Kind::Photo:
      // A number in the state's name takes precedence over the caller's poseNumber.
      return photo(number >= 0 ? number : poseNumber, seconds);
    case Kind::Jump:
      return jump(seconds);
    case Kind::Sad:
      return sad(seconds);
    case Kind::Carry:
      return carry(seconds);
    case Kind::Salute:
      return salute(seconds);
    case Kind::Push:
      return push(seconds);
    case Kind::Phone:
      return phone(seconds);
    case Kind::Gait:
    case Kind::Rest:
      break;
  }
  const float nominal = nominalSpeed(state);
  // Above the base layer, a state with no gesture and no speed, such as an idle, returns an empty
  // pose and so leaves the layers below untouched.
  if (!baseLayer && nominal <= 0.0f) return Pose();
  Motion m = motion;
  // Mirrors the pace rule in MotionTracker::advance, so limb swing and phase agree for a gait
  // played on the spot.
  if (m.speed < 0.3f) m.speed = std::max(m.speed, nominal);
  return gaitPose(m);
}

void aimLimb(Pose& pose, Joint upper, glm::vec3 upperDir, glm::vec3 lowerDir) {
  aim(pose, upper, upperDir, lowerDir,
      upper == Joint::LeftUpperLeg || upper == Joint::RightUpperLeg);
}

Pose blend(const Pose& a, const Pose& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  Pose out;
  // Each joint turns by its share of the combined weight. With weight 1 in both poses that share
  // is t; if b has weight 0, the rotation stays a's and only the weight fades, so the joint hands
  // over to the layers below instead of swinging to identity. With no weight at all, the division
  // is skipped.
  for (size_t i = 0; i < out.rotation.size(); ++i) {
    const float wa = a.weight[i] * (1 - t), wb = b.weight[i] * t;
    const float w = wa + wb;
    out.weight[i] = std::min(1.0f, w);
    out.rotation[i] = w > 0.0f ? glm::slerp(a.rotation[i], b.rotation[i], wb / w) : a.rotation[i];
  }
  const float wa = a.rootWeight * (1 - t), wb = b.rootWeight * t;
  const float w = wa + wb;
  out.rootWeight = std::min(1.0f, w);
  if (w > 0.0f) {
    out.rootOffset = (a.rootOffset * wa + b.rootOffset * wb) / w;
    out.rootRotation = glm::slerp(a.rootRotation, b.rootRotation, wb / w);
  }
  return out;
}

// Puts over on top of base: a joint at weight 1 under a layer weight of 0.5 goes half way, and
// joints that over does not set keep the base rotation.
Pose layer(const Pose& base, const Pose& over, float layerWeight) {
  const float lw = std::clamp(layerWeight, 0.0f, 1.0f);
  Pose out = base;
  for (size_t i = 0; i < out.rotation.size(); ++i) {
    const float w = over.weight[i] * lw;
    if (w <= 0.0f) continue;
    out.rotation[i] = glm::slerp(base.rotation[i], over.rotation[i], w);
    out.weight[i] = std::max(base.weight[i], w);
  }
  const float w = over.rootWeight * lw;
  if (w > 0.0f) {
    out.rootOffset = glm::mix(base.rootOffset, over.rootOffset, w);
    out.rootRotation = glm::slerp(base.rootRotation, over.rootRotation, w);
    out.rootWeight = std::max(base.rootWeight, w);
  }
  return out;
}

Pose animatorPose(const Animator& animator, const Motion& motion) {
  int poseNumber = 0;
  for (const auto& i : animator.integers)
    if (i.name == "pose") poseNumber = i.value;
  // The gait fills every joint, so partial gestures have a body beneath them and an animator with
  // no layers still moves.
  Pose out = gaitPose(motion);
  for (size_t i = 0; i < animator.layers.size(); ++i) {
    const AnimatorLayer& l = animator.layers[i];
    const bool base = i == 0;
    auto poseOf = [&](const std::string& state, float seconds) {
      // Null when the layer has no such state; the name alone then decides the pose, with a length
      // of 1 second.
      const AnimatorState* s = l.findState(state);
      // A standing character given a pose number shows it while at rest.
      if (!base && poseNumber > 0 && s && s == &l.states.front())
        return statePose("Pose", seconds, s->length, motion, base, poseNumber);
      return statePose(state, seconds, s ? s->length : 1.0f, motion, base, poseNumber);
    };
    Pose p = poseOf(l.state, l.time);
    if (!l.next.empty()) p = blend(p, poseOf(l.next, l.nextTime), l.transition);
    // The base layer goes on at full strength whatever its authored weight.
    out = layer(out, p, base ? 1.0f : l.weight);
  }
  return out;
}

}  // namespace engine
