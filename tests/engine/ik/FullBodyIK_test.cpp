/*
 * These tests load one small character into a fresh engine, set weights, targets or a pose root on
 * a component, and compare the bones with positions and rotations worked out by hand. The arm test
 * keeps one engine running, so a block starts from the pose the block before it left. The finger
 * test adds its poser in code, because the scene carries none. The dump test steps no frame and
 * only reads back what was set.
 */
#include <gtest/gtest.h>

#include "engine/Math.h"
#include "engine/StateDump.h"
#include "engine/ik/FullBodyIK.h"
#include "support/TestEngine.h"

using engine::FullBodyIK;
using engine::HandPoser;
using testing_support::TestEngine;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_LT(glm::distance(a, b), 1e-3f) << a.x << "," << a.y << "," << a.z;
}

// 0 for the same rotation (either sign of the quaternion), growing with the angle.
float apart(const glm::quat& a, const glm::quat& b = glm::quat(1, 0, 0, 0)) {
  // For a turn by angle t the dot product is cos(t/2), so 10 degrees gives about 0.004 and the
  // 1e-6 limit used below allows about 0.16 degrees.
  return 1.0f - std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
}

// A character whose hands are found through its animator's humanoid rig, a
// grip to reach for, and a finger layout to hold it with.
const char* kCharacter = R"({"objects": [
  {"name": "Hero", "components": [
    {"type": "Animator", "bones": [{"bone": "LeftHand", "transform": "Hero/Arm/LeftHand"},
                                   {"bone": "RightHand", "transform": "Hero/Arm/RightHand"}]}],
   "children": [
    {"name": "Arm", "position": [0, 1, 0], "children": [
      {"name": "LeftHand", "position": [-1, 0, 0]},
      {"name": "RightHand", "position": [1, 0, 0], "children": [
        {"name": "Index", "children": [{"name": "Tip"}]}, {"name": "Thumb"}]}]},
    {"name": "IK", "components": [{"type": "FullBodyIK"}]}]},
  {"name": "Grip", "position": [3, 1, 0], "rotation": [0, 90, 0]},
  {"name": "Fingers", "children": [
    {"name": "Index", "rotation": [40, 0, 0], "children": [{"name": "Tip", "rotation": [30, 0, 0]}]}]}
]})";

TEST(FullBodyIK, HandReachesTheWeightedTargetWithoutCreepingAndLetsGoAtZero) {
  TestEngine e;
  e.load(kCharacter);
  auto& ik = e.component<FullBodyIK>("Hero/IK");
  auto& hand = e.find("Hero/Arm/RightHand");
  auto& left = e.find("Hero/Arm/LeftHand");
  EXPECT_EQ(ik.handBone(false), &hand);
  ik.rightHand.target.reset(&e.find("Grip"));

  // The animated hand is at (1, 1, 0) in the world: the arm's height of 1 plus 1 along X. Full
  // weight takes it all the way to the grip, whose 90 degree turn would show if rotation leaked
  // in.
  ik.rightHand.positionWeight = 1.0f;
  e.frame();
  expectNear(hand.position(), {3, 1, 0});
  EXPECT_LT(apart(hand.rotation()), 1e-6f) << "rotation weight 0 keeps the animated rotation";

  // Halfway from the animated x of 1 to the grip's 3 is 2. Blending from the last output instead
  // would keep the hand at 3, where the frame before put it.
  ik.rightHand.positionWeight = 0.5f;
  ik.rightHand.rotationWeight = 1.0f;
  e.frames(10);
  expectNear(hand.position(), {2, 1, 0});  // halfway, frame after frame
  EXPECT_LT(apart(hand.rotation(), e.find("Grip").rotation()), 1e-6f);

  ik.rightHand.positionWeight = 0.0f;
  ik.rightHand.rotationWeight = 0.0f;
  e.frame();
  expectNear(hand.localPosition(), {1, 0, 0});
  EXPECT_LT(apart(hand.localRotation()), 1e-6f);
  expectNear(left.localPosition(), {-1, 0, 0});

  // A pose set by something else (animation) becomes the new base.
  ik.rightHand.positionWeight = 0.5f;
  // This frame leaves the hand at the blended pose, so the write that follows differs from the
  // last output and has to be taken as new animation.
  e.frame();
  // Local (1, 2, 0) is (1, 3, 0) in the world, and halfway to the grip at (3, 1, 0) is (2, 2, 0).
  hand.setLocalPosition({1, 2, 0});
  e.frame();
  expectNear(hand.position(), {2, 2, 0});
}

TEST(FullBodyIK, WeightsAndTargetsShowInTheStateDump) {
  TestEngine e;
  e.load(kCharacter);
  auto& ik = e.component<FullBodyIK>("Hero/IK");
  ik.leftHand.target.reset(&e.find("Grip"));
  // Two different weights, so that swapped fields would show.
  ik.leftHand.positionWeight = 0.25f;
  ik.leftHand.rotationWeight = 0.75f;
  const auto dump = engine::dumpObject(e.find("Hero/IK"));
  const auto& fields = dump["components"][0]["fields"];
  EXPECT_EQ(dump["components"][0]["type"], "FullBodyIK");
  EXPECT_EQ(fields["leftHand"]["target"], "Grip");
  EXPECT_FLOAT_EQ(fields["leftHand"]["positionWeight"].get<float>(), 0.25f);
  EXPECT_FLOAT_EQ(fields["leftHand"]["rotationWeight"].get<float>(), 0.75f);
  EXPECT_TRUE(fields["rightHand"]["target"].is_null());
}

TEST(HandPoser, FingersFollowThePoseRootWhileEnabledAndRelaxAfter) {
  TestEngine e;
  e.load(kCharacter);
  auto& hand = e.find("Hero/Arm/RightHand");
  auto& poser = hand.addComponent<HandPoser>();
  auto& index = e.find("Hero/Arm/RightHand/Index");
  auto& tip = e.find("Hero/Arm/RightHand/Index/Tip");
  auto& thumb = e.find("Hero/Arm/RightHand/Thumb");
  // The layout has no thumb, so a turn of its own tells being left alone from being reset to zero.
  thumb.setLocalRotation(engine::eulerDegrees({0, 0, 10}));
  const glm::quat thumbOwn = thumb.localRotation();

  e.frame();  // no pose root: nothing bends
  EXPECT_LT(apart(index.localRotation()), 1e-6f);

  poser.SetPoseRoot(&e.find("Fingers"));
  e.frame();
  EXPECT_LT(apart(index.localRotation(), e.find("Fingers/Index").localRotation()), 1e-6f);
  EXPECT_LT(apart(tip.localRotation(), e.find("Fingers/Index/Tip").localRotation()), 1e-6f);
  EXPECT_LT(apart(thumb.localRotation(), thumbOwn), 1e-6f) << "no twin in the pose";

  // No frame follows, so switching off has to relax the fingers by itself.
  poser.setEnabled(false);
  EXPECT_LT(apart(index.localRotation()), 1e-6f);
  EXPECT_LT(apart(tip.localRotation()), 1e-6f);

  poser.setEnabled(true);
  // Bends the fingers again, so that clearing the root has something to undo.
  e.frame();
  poser.SetPoseRoot(nullptr);
  e.frame();
  EXPECT_LT(apart(index.localRotation()), 1e-6f);
}

}  // namespace
