/*
 * Checks how a cup is taken in hand and let go again. IK_MakeChild moves the cup under the player
 * or one of its bones, and InteractionIK adds to that by aiming the solver's hands at the cup's
 * grips, raising their weights and laying the fingers with the hand posers. Both are switched with
 * a bool and take effect within the call. Attaching to the bone changes the cup's path from
 * Shelf/Cup to Player/Body/RightHand/Cup and letting go makes it plain Cup, which is why the
 * lookups differ before and after.
 */
#include <gtest/gtest.h>

#include "engine/ik/FullBodyIK.h"
#include "player/motion/IK_MakeChild.h"
#include "player/motion/InteractionIK.h"
#include "support/TestEngine.h"

using engine::FullBodyIK;
using engine::HandPoser;
using ORV::IK_MakeChild;
using ORV::InteractionIK;
using testing_support::TestEngine;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_LT(glm::distance(a, b), 1e-3f) << a.x << "," << a.y << "," << a.z;
}
// 0 for equal rotations and up to 1 for a half turn; the absolute value makes q and -q count as
// equal.
float apart(const glm::quat& a, const glm::quat& b) {
  return 1.0f - std::abs(glm::dot(a, b));
}

// The player with a humanoid rig, hand posers and an IK solver below it (an
// inactive spare solver first), and a cup on a shelf with grips and finger
// layouts for both hands.
const char* kScene = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "GameManager", "player": "Player:Animator"}]},
  {"name": "Player", "position": [0, 0, 10], "rotation": [0, 180, 0], "components": [
    {"type": "Animator", "bones": [{"bone": "RightHand", "transform": "Player/Body/RightHand"},
                                   {"bone": "LeftHand", "transform": "Player/Body/LeftHand"}]}],
   "children": [
    {"name": "Body", "position": [0, 1, 0], "children": [
      {"name": "RightHand", "position": [0.5, 0, 0], "components": [{"type": "HandPoser", "enabled": false}]},
      {"name": "LeftHand", "position": [-0.5, 0, 0], "components": [{"type": "HandPoser", "enabled": false}]}]},
    {"name": "SpareIK", "active": false, "components": [{"type": "FullBodyIK"}]},
    {"name": "IK", "components": [{"type": "FullBodyIK"}]}]},
  {"name": "Shelf", "position": [3, 1, 0], "rotation": [0, 45, 0], "children": [
    {"name": "Cup", "position": [1, 0.5, 0], "rotation": [10, 20, 0], "components": [
      {"type": "IK_MakeChild", "makeChildOfBone": true, "bone": "RightHand"},
      {"type": "InteractionIK", "makeChild": "Shelf/Cup:IK_MakeChild",
       "rightHand": "Shelf/Cup/RightGrip", "leftHand": "Shelf/Cup/LeftGrip",
       "rightHandPoser": "Player/Body/RightHand:HandPoser", "leftHandPoser": "Player/Body/LeftHand:HandPoser",
       "rightHandPoseTransform": "Shelf/Cup/RightFingers", "leftHandPoseTransform": "Shelf/Cup/LeftFingers"}],
     "children": [{"name": "RightGrip"}, {"name": "LeftGrip"}, {"name": "RightFingers"}, {"name": "LeftFingers"}]}]}
]})";

// The two flags are copied onto the component; parent is the path expected after attaching.
struct MakeChildCase {
  const char* name;
  bool makeChild;
  bool makeChildOfBone;
  const char* parent;
};

// gtest finds this by argument type and prints the case's name in failures instead of the struct's
// raw bytes, so it has to stay in the struct's namespace.
void PrintTo(const MakeChildCase& c, std::ostream* os) {
  *os << c.name;
}

class MakeChild : public ::testing::TestWithParam<MakeChildCase> {};

TEST_P(MakeChild, AttachesAtTheNewParentsOriginAndLetsGoKeepingTheWorldPose) {
  TestEngine e;
  e.load(kScene);
  e.frame();
  auto& cup = e.find("Shelf/Cup");
  auto& attach = e.component<IK_MakeChild>("Shelf/Cup");
  // Set after the load, so they override the makeChildOfBone that the scene turns on.
  attach.makeChild = GetParam().makeChild;
  attach.makeChildOfBone = GetParam().makeChildOfBone;
  attach._MakeChild(true);
  ASSERT_NE(cup.parent(), nullptr);
  EXPECT_EQ(cup.parent()->path(), GetParam().parent);
  // Attaching resets the local pose: the cup gives up its offset of (1, 0.5, 0) on the shelf. This
  // holds for NeitherFlag too, where the parent does not change.
  expectNear(cup.localPosition(), {0, 0, 0});
  EXPECT_LT(apart(cup.localRotation(), glm::quat(1, 0, 0, 0)), 1e-6f);

  // Read while attached, since letting go must keep the pose the cup has at that moment, not the
  // one it had on the shelf.
  const glm::vec3 pos = cup.position();
  const glm::quat rot = cup.rotation();
  attach._MakeChild(false);
  // Letting go leaves the cup without a parent; it does not return to the shelf.
  EXPECT_EQ(cup.parent(), nullptr);
  expectNear(cup.position(), pos);
  EXPECT_LT(apart(cup.rotation(), rot), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    IK_MakeChild, MakeChild,
    ::testing::Values(MakeChildCase{"PlayerObject", true, false, "Player"},
                      MakeChildCase{"Bone", false, true, "Player/Body/RightHand"},
                      MakeChildCase{"BothFlagsTheBoneWins", true, true, "Player/Body/RightHand"},
                      // Neither flag: snapped onto the parent it already has.
                      MakeChildCase{"NeitherFlag", false, false, "Shelf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IK_MakeChild, ABoneTheRigLacksIsReportedAndNothingMoves) {
  TestEngine e;
  e.load(kScene);
  e.frame();
  auto& attach = e.component<IK_MakeChild>("Shelf/Cup");
  attach.makeChildOfBone = true;
  // The animator lists only RightHand and LeftHand, so Head cannot be found.
  attach.bone = engine::HumanBone::Head;
  e->guard(&attach, "test", [&] { attach._MakeChild(true); });
  EXPECT_TRUE(e.logged("no bone Head"));
  // The failure must come before the parent changes, or the cup would be left half attached.
  EXPECT_EQ(e.find("Shelf/Cup").parent(), &e.find("Shelf"));
}

TEST(InteractionIK, SwitchingOnReachesGripsPosesFingersAndAttachesOffLowersOnlyWeights) {
  TestEngine e;
  e.load(kScene);
  e.frame();
  auto& interaction = e.component<InteractionIK>("Shelf/Cup");
  auto& ik = e.component<FullBodyIK>("Player/IK");
  auto& rightPoser = e.component<HandPoser>("Player/Body/RightHand");
  auto& leftPoser = e.component<HandPoser>("Player/Body/LeftHand");

  interaction._SetIK(true);
  // SpareIK comes first among the children but is inactive, so the search has to pass over it.
  EXPECT_EQ(interaction.Body.get(), &ik) << "the active solver below the player";
  // The targets are the cup's own children, so they have moved with it under the hand.
  EXPECT_EQ(ik.rightHand.target.get(), &e.find("Player/Body/RightHand/Cup/RightGrip"));
  EXPECT_EQ(ik.leftHand.target.get(), &e.find("Player/Body/RightHand/Cup/LeftGrip"));
  for (const auto* eff : {&ik.rightHand, &ik.leftHand}) {
    EXPECT_EQ(eff->positionWeight, 1.0f);
    EXPECT_EQ(eff->rotationWeight, 1.0f);
  }
  EXPECT_TRUE(rightPoser.enabled());
  EXPECT_EQ(rightPoser.poseRoot.get(), &e.find("Player/Body/RightHand/Cup/RightFingers"));
  EXPECT_EQ(leftPoser.poseRoot.get(), &e.find("Player/Body/RightHand/Cup/LeftFingers"));
  EXPECT_EQ(e.find("Player/Body/RightHand/Cup").parent()->name(), "RightHand");

  interaction._SetIK(false);
  // Looked up anew by name, as its path changed again when it was let go.
  auto& cup = *e->findObject("Cup");
  EXPECT_EQ(cup.parent(), nullptr);
  EXPECT_EQ(ik.rightHand.target.get(), &e.find("Cup/RightGrip")) << "targets stay";
  for (const auto* eff : {&ik.rightHand, &ik.leftHand}) {
    EXPECT_EQ(eff->positionWeight, 0.0f);
    EXPECT_EQ(eff->rotationWeight, 0.0f);
  }
  // The effectors keep their targets at weight 0, but a poser is switched off and loses its pose
  // root; one hand is checked for each.
  EXPECT_FALSE(rightPoser.enabled());
  EXPECT_FALSE(leftPoser.poseRoot);
}

TEST(InteractionIK, OnlyTheSetChannelsChange) {
  TestEngine e;
  e.load(kScene);
  e.frame();
  auto& interaction = e.component<InteractionIK>("Shelf/Cup");
  auto& ik = e.component<FullBodyIK>("Player/IK");
  // Four different weights, none of them the 0 or 1 that _SetIK writes, so a channel that was left
  // alone can be recognised.
  ik.leftHand = {{}, 0.3f, 0.4f};
  ik.rightHand = {{}, 0.6f, 0.7f};
  interaction.leftHand.reset();
  interaction.leftHandPoser.reset();
  // With rotation off, the right hand's 0.7 must survive switching on and off while its position
  // weight goes to 1 and back to 0.
  interaction.effectRotation = false;

  interaction._SetIK(true);
  EXPECT_FALSE(ik.leftHand.target);
  EXPECT_EQ(ik.leftHand.positionWeight, 0.3f);
  EXPECT_EQ(ik.leftHand.rotationWeight, 0.4f);
  EXPECT_EQ(ik.rightHand.positionWeight, 1.0f);
  EXPECT_EQ(ik.rightHand.rotationWeight, 0.7f);
  // The scene starts this poser disabled, and with the reference cleared it must stay so.
  EXPECT_FALSE(e.component<HandPoser>("Player/Body/LeftHand").enabled());

  interaction._SetIK(false);
  EXPECT_EQ(ik.rightHand.positionWeight, 0.0f);
  EXPECT_EQ(ik.rightHand.rotationWeight, 0.7f);
}

TEST(InteractionIK, ResetPutsTheObjectBackWhereItWasCreatedUnattached) {
  TestEngine e;
  e.load(kScene);
  auto& cup = e.find("Shelf/Cup");
  // Read in world space before the first frame, as the pose the cup was created with.
  const glm::vec3 pos = cup.position();
  const glm::quat rot = cup.rotation();
  e.frame();
  auto& interaction = e.component<InteractionIK>("Shelf/Cup");
  interaction._SetIK(true);
  // The cup hangs below the right hand by now, so moving the player takes it along.
  e.find("Player").setPosition({-20, 0, 4});  // carried away
  interaction.Reset();
  // Reset restores the world pose but not the shelf as parent. It also lowers the hand, as the
  // weight of 0 further down shows.
  EXPECT_EQ(cup.parent(), nullptr);
  expectNear(cup.position(), pos);
  EXPECT_LT(apart(cup.rotation(), rot), 1e-6f);
  EXPECT_EQ(e.component<FullBodyIK>("Player/IK").rightHand.positionWeight, 0.0f);
}

TEST(InteractionIK, NotManualSwitchesOnWhenItStartsAndAGivenBodyIsUsed) {
  TestEngine e;
  e.load(kScene);
  auto& interaction = e.component<InteractionIK>("Shelf/Cup");
  // The fields are set before the first frame, in which the component starts; changed later, they
  // would miss that start.
  interaction.Manual = false;
  interaction.isPlayer = false;
  // This solver is inactive, so a search would have passed it over for Player/IK. Its raised
  // weight shows that a Body already set is used as it stands.
  interaction.Body.reset(&e.component<FullBodyIK>("Player/SpareIK"));
  e.frame();
  EXPECT_EQ(e.component<FullBodyIK>("Player/SpareIK").rightHand.positionWeight, 1.0f);
  EXPECT_EQ(e.component<FullBodyIK>("Player/IK").rightHand.positionWeight, 0.0f);
  EXPECT_EQ(e.find("Player/Body/RightHand/Cup").parent()->name(), "RightHand");
}

}  // namespace
