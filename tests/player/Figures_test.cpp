// The player's figure as the game drives it: outfits, props in the hand,
// hands reaching for IK targets, actions, driving and a ragdoll fall.

#include <gtest/gtest.h>

#include <functional>

#include "engine/ik/FullBodyIK.h"
#include "engine/render/Figures.h"
#include "player/ActionTrigger.h"
#include "player/GameManager.h"
#include "support/TestEngine.h"

using engine::CharacterFigures;
using engine::Joint;
using ORV::ActionTrigger;
using ORV::GameManager;
using testing_support::TestEngine;

namespace {

// Loads the real HUD and player parts along with small test objects: a loose cup, a case with two
// handles, and two characters with ragdolls at x = 3 and x = -3. Tests change the game's state,
// call frames(), then read the posed figure; posed() and the helpers built on it rely on such an
// earlier call.
class PlayerFigure : public ::testing::Test {
 protected:
  PlayerFigure() : e(ORV_SOURCE_DATA_DIR "/scenes") {
    e.load(R"({"objects": [{"include": "parts/Hud"}, {"include": "parts/Player"},
      {"name": "Cup", "position": [0.3, 1.2, 0.4]},
      {"name": "Case", "children": [{"name": "HandleL", "position": [-0.3, -0.15, 0.4]},
                                    {"name": "HandleR", "position": [0.3, -0.15, 0.4]}]},
      {"name": "Fallguy", "position": [3, 0, 0], "components": [{"type": "Animator"}, {"type": "RagDoll"}]},
      {"name": "Tripper", "position": [-3, 0, 0], "components": [
        {"type": "Animator", "layers": [{"name": "Action", "states": [
          {"name": "Trip", "length": 0.8, "loop": false}]}]},
        {"type": "RagDoll"}]}
    ]})",
           "OrvController");
    e.frame();
    gm = GameManager::Instance();
    player = &gm->player->object();
  }
  // A frame of the game, then of the figures, as the window draws them.
  void frames(int n) {
    // The engine steps before the figures update, so each pose belongs to the frame just run; the
    // other way round it would lag one frame behind.
    for (int i = 0; i < n; ++i) {
      e.frame();
      figures.update(*e);
    }
  }
  const CharacterFigures::Posed& posed(const engine::SceneObject& o) {
    // Throws instead of returning null because callers use the reference at once; gtest then
    // reports the exception with the object's name.
    const auto* p = figures.find(o);
    if (!p) throw std::runtime_error("no figure for " + o.name());
    return *p;
  }
  glm::vec3 joint(const engine::SceneObject& o, Joint j) {
    // Column 3 of the joint's matrix is its origin with w = 1, so multiplying by the world matrix
    // gives the joint's place in the world.
    const auto& p = posed(o);
    return p.world * p.frames[static_cast<size_t>(engine::index(j))][3];
  }
  glm::vec3 grip(bool left) {
    const auto& p = posed(*player);
    return p.world * p.figure.grip(p.frames, left)[3];
  }
  glm::vec3 torsoColour() {
    std::vector<engine::FigurePart> parts;
    EXPECT_TRUE(figures.parts(*player, parts));
    for (const auto& part : parts)
      if (part.joint == Joint::Torso) return part.color;
    // Without a torso part the result is -1, outside the range of colours. Two outfits that both
    // lacked one would be at distance 0 and fail the comparison.
    return glm::vec3(-1);
  }

  // Declared before figures, so it is destroyed after it.
  TestEngine e;
  CharacterFigures figures;
  GameManager* gm = nullptr;
  engine::SceneObject* player = nullptr;
};

TEST_F(PlayerFigure, OutfitsDressItAndDrivingHidesIt) {
  frames(1);
  std::vector<glm::vec3> worn;
  for (const char* outfit : {"uniform", "casual", "party", "sports"}) {
    gm->SwitchOutfit(outfit);
    frames(1);
    worn.push_back(torsoColour());
  }
  // Compares each pair once: four outfits give 3 + 2 + 1 = 6 comparisons.
  for (size_t a = 0; a < worn.size(); ++a)
    for (size_t b = a + 1; b < worn.size(); ++b)
      EXPECT_GT(glm::distance(worn[a], worn[b]), 0.2f) << "outfits " << a << " and " << b;

  gm->Drive(true);
  frames(1);
  std::vector<engine::FigurePart> parts;
  EXPECT_FALSE(figures.parts(*player, parts));
  EXPECT_TRUE(parts.empty());
  gm->Drive(false);
  frames(1);
  EXPECT_TRUE(figures.parts(*player, parts));
}

TEST_F(PlayerFigure, APropGoesWhereTheFigureHoldsIt) {
  gm->AssignProp(1);
  frames(2);
  const engine::SceneObject* bottle = gm->playerProps[1].get();
  // carried() gives the matrix from where the rig puts an object to where the figure shows it
  // held. Applied to the bottle's position, it must land on the right hand's grip.
  const glm::vec3 drawn = figures.carried(*bottle) * glm::vec4(bottle->position(), 1.0f);
  EXPECT_LT(glm::distance(drawn, grip(false)), 0.01f);
  EXPECT_GT(glm::distance(bottle->position(), grip(false)), 0.2f)
      << "the rig's hand is not where the figure's is, so the move matters";
  EXPECT_EQ(figures.carried(e.find("Cup")), glm::mat4(1.0f)) << "loose objects stay put";
}

TEST_F(PlayerFigure, AHandReachesForItsTargetAndLetsGo) {
  frames(1);
  // Taken before there is a target, as the pose the hand must come back to.
  const glm::vec3 rest = grip(false);
  auto* ik = player->getComponentInChildren<engine::FullBodyIK>();
  ik->rightHand.target.reset(&e.find("Cup"));
  ik->rightHand.positionWeight = 1.0f;
  frames(1);
  EXPECT_LT(glm::distance(grip(false), e.find("Cup").position()), 0.02f);
  // Negating x mirrors the right hand's rest point into the left one's, for example 0.3 into -0.3.
  // In world space that holds only for a figure standing symmetrically about x = 0.
  EXPECT_LT(glm::distance(grip(true), rest * glm::vec3(-1, 1, 1)), 0.05f) << "the left stays down";
  // The target stays set, so the weight alone must release the hand.
  ik->rightHand.positionWeight = 0.0f;
  frames(1);
  EXPECT_LT(glm::distance(grip(false), rest), 0.05f);
}

TEST_F(PlayerFigure, HandsHoldWhatTheChestCarriesWhereItIsDrawn) {
  // As the cup case of the first day is carried: attached to the chest bone,
  // both hands on its handles.
  auto& box = e.find("Case");
  engine::SceneObject* handles[] = {&e.find("Case/HandleL"), &e.find("Case/HandleR")};
  engine::SceneObject* chest = gm->player->getBoneTransform(engine::HumanBone::Chest);
  ASSERT_NE(chest, nullptr);
  box.setParent(chest, false);
  // With the case at the chest's origin, the handles lie 0.3 to each side, 0.15 down and 0.4 along
  // z from the bone.
  box.setLocalPosition({0, 0, 0});
  auto* ik = player->getComponentInChildren<engine::FullBodyIK>();
  ik->leftHand.target.reset(handles[0]);
  ik->rightHand.target.reset(handles[1]);
  ik->leftHand.positionWeight = ik->rightHand.positionWeight = 1.0f;
  frames(2);
  for (bool left : {true, false}) {
    const auto& handle = *handles[left ? 0 : 1];
    // The hands are compared with the handle as drawn, since the figure's chest need not be where
    // the rig's bone is.
    const glm::vec3 drawn = figures.carried(handle) * glm::vec4(handle.position(), 1.0f);
    EXPECT_LT(glm::distance(grip(left), drawn), 0.02f) << left;
    EXPECT_GT(drawn.z - player->position().z, 0.2f) << "held out in front";
  }
}

TEST_F(PlayerFigure, AHandClosesRoundWhatItHoldsAndTheOtherStaysOpen) {
  // A hand's solids in its own joint's frame, so the arm's pose does not count.
  auto hand = [&](bool left) {
    const auto& p = posed(*player);
    const Joint j = left ? Joint::LeftHand : Joint::RightHand;
    // For a solid at M and a hand joint at H this leads to inverse(H) * M, which stays the same
    // when the arm moves both alike.
    const glm::mat4 toHand =
        glm::inverse(p.world * p.frames[static_cast<size_t>(engine::index(j))]);
    std::vector<engine::FigurePart> parts;
    EXPECT_TRUE(figures.parts(*player, parts));
    std::vector<glm::mat4> out;
    for (const auto& part : parts)
      if (part.joint == j) out.push_back(toHand * part.model);
    return out;
  };
  // Compares all four columns of each matrix, so turned and shifted solids both count as changed;
  // 1e-4 absorbs rounding.
  auto same = [](const std::vector<glm::mat4>& a, const std::vector<glm::mat4>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      for (int c = 0; c < 4; ++c)
        if (glm::distance(a[i][c], b[i][c]) > 1e-4f) return false;
    return true;
  };
  frames(1);
  // Both hands are recorded while empty, as the baseline for the cases below.
  const auto openLeft = hand(true), openRight = hand(false);
  EXPECT_GE(openLeft.size(), 3u) << "palm, fingers and a thumb";

  engine::SceneObject* leftBone = gm->player->getBoneTransform(engine::HumanBone::LeftHand);
  ASSERT_NE(leftBone, nullptr);
  // Gets no pose root until the second case sets one, so the first case still expects an open left
  // hand.
  auto& poser = leftBone->addComponent<engine::HandPoser>();
  struct Case {
    const char* what;
    std::function<void()> apply;
    bool leftClosed, rightClosed;
  };
  // The cases build on one another and must run in this order. The bottle from the first is still
  // held in the second, so the right hand stays closed there; the third undoes both.
  const Case cases[] = {
      {"a bottle in the right hand", [&] { gm->AssignProp(1); }, false, true},
      {"the left hand poser lays the fingers round a grip",
       [&] { poser.SetPoseRoot(&e.find("Cup")); }, true, true},
      {"the poser switched off, the bottle put away",
       [&] {
         poser.setEnabled(false);
         gm->RemoveAllProps();
       },
       false, false},
  };
  for (const Case& c : cases) {
    c.apply();
    frames(1);
    EXPECT_EQ(!same(hand(true), openLeft), c.leftClosed) << c.what;
    EXPECT_EQ(!same(hand(false), openRight), c.rightClosed) << c.what;
  }
}

TEST_F(PlayerFigure, ActionsPoseItAndARagdollFalls) {
  frames(1);
  // The standing head height is the yardstick, so the raised hands are judged against the figure's
  // own size.
  const float head = joint(*player, Joint::Head).y;
  player->getComponent<ActionTrigger>()->SetAction("Cheer");
  frames(30);
  EXPECT_GT(grip(false).y, head + 0.2f);
  EXPECT_GT(grip(true).y, head + 0.2f);

  auto& fallguy = e.find("Fallguy");
  // Still upright here, so the low heights further down show a fall and not a figure that lay
  // there from the start.
  EXPECT_GT(joint(fallguy, Joint::Head).y, 1.3f);
  frames(5 * 60);  // the ragdoll lets go within four seconds
  EXPECT_LT(joint(fallguy, Joint::Head).y, 0.4f);
  EXPECT_LT(joint(fallguy, Joint::Hips).y, 0.3f);
}

// One that tripped lies where the trip left it when the ragdoll lets go: it
// does not get up to fall a second time.
TEST_F(PlayerFigure, ARagdollAfterATripStaysDown) {
  auto& tripper = e.find("Tripper");
  // The Trip state lasts 0.8 s, so 60 frames at 60 a second let it finish before heights are
  // recorded.
  frames(60);
  float highest = 0.0f;
  for (int i = 0; i < 5 * 60; ++i) {
    frames(1);
    // Keeps the greatest height over all 300 frames, so a figure that rises for a moment and falls
    // again is caught, which a check at the end would miss.
    highest = std::max(highest, joint(tripper, Joint::Head).y);
  }
  // A disabled animator shows that the ragdoll did take over; without this check the low head
  // could be just the trip's last pose.
  EXPECT_FALSE(tripper.getComponent<engine::Animator>()->enabled());
  EXPECT_LT(highest, 0.5f);
}

}  // namespace
