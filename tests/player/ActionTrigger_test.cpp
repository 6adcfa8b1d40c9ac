/*
 * Loads one scene with a player and two other characters, then checks which animator state an
 * action call starts and on which layer. ActionTrigger drives the player's animator even from an
 * object without one, while ActionTriggerAI drives the animator on its own object and has begun
 * its action by the end of the first frame. The fixture runs that frame before each test, so the
 * tests see the characters already started.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animator.h"
#include "player/ActionTrigger.h"
#include "player/GameManager.h"
#include "support/TestEngine.h"

using engine::Animator;
using ORV::ActionTrigger;
using ORV::ActionTriggerAI;
using testing_support::TestEngine;

namespace {

// The player (through the game manager) and two other characters: one with
// an "Action" layer, one whose animator lacks it.
const char* kScene = R"({"objects": [
  {"name": "Player", "components": [
    {"type": "Animator", "layers": [
      {"name": "Base", "states": [{"name": "Idle", "length": 1.0}]},
      {"name": "Action", "states": [{"name": "Idle", "length": 1.0}, {"name": "Wave"}, {"name": "Talk"}]}]},
    {"type": "ActionTrigger", "animState": "Wave"}]},
  {"name": "Button", "components": [{"type": "ActionTrigger", "animState": "Talk"}]},
  {"name": "Mira", "components": [
    {"type": "Animator", "layers": [
      {"name": "Base", "states": [{"name": "Stand"}]},
      {"name": "Action", "states": [{"name": "Stand"}, {"name": "F_PoseSit4"}, {"name": "SwimFast"}]}]},
    {"type": "ActionTriggerAI", "action": "SwimFast"}]},
  {"name": "Corin", "components": [
    {"type": "Animator", "layers": [{"name": "Base", "states": [{"name": "Stand"}, {"name": "Wave"}]}]},
    {"type": "ActionTriggerAI", "action": "Wave"}]},
  {"name": "GameManager", "components": [{"type": "GameManager",
    "player": "Player:Animator", "playerMesh": "Player", "playerCar": "Player"}]}
]})";

struct ActionTest : ::testing::Test {
  TestEngine e;
  Animator* player = nullptr;
  void SetUp() override {
    e.load(kScene);
    e.frame();
    player = &e.component<Animator>("Player");
  }
  // Where layer `layer` of `anim` is heading: the fade target, else the state.
  static std::string heading(const Animator& anim, int layer) {
    return anim.isInTransition(layer) ? anim.nextState(layer) : anim.currentState(layer);
  }
};

TEST_F(ActionTest, PlayerActionFadesOnTheActionLayerOverAFifthOfTheStateLeft) {
  auto& trigger = e.component<ActionTrigger>("Player");
  // Action is the second layer in the player's list, hence index 1; Base is 0.
  EXPECT_EQ(trigger.layer(), 1);
  trigger.SetAction("Talk");
  // During a fade the old state is still the current one and the new one is the next state.
  EXPECT_EQ(player->currentState(1), "Idle");
  EXPECT_EQ(player->nextState(1), "Talk");
  e.run(0.1);
  EXPECT_NEAR(player->transitionProgress(1), 0.5f, 0.05f) << "0.2 of a 1 s idle is 0.2 s";
  // 0.1 + 0.15 = 0.25 s is past the 0.2 s fade, so Talk has taken over.
  e.run(0.15);
  EXPECT_EQ(player->currentState(1), "Talk");
  EXPECT_EQ(player->currentState(0), "Idle");

  trigger.SetAction();
  EXPECT_EQ(heading(*player, 1), "Wave") << "the configured state";
}

TEST_F(ActionTest, ATriggerElsewhereStillDrivesThePlayer) {
  auto& remote = e.component<ActionTrigger>("Button");
  // Button has no Animator of its own, so the trigger must have found the player's.
  EXPECT_EQ(remote.animator(), player);
  remote.SetAction();
  EXPECT_EQ(heading(*player, 1), "Talk");
}

TEST_F(ActionTest, StateNamesAreCaseSensitiveAndAMissingOnePlaysNothing) {
  e.component<ActionTrigger>("Player").SetAction("wave");
  // The layer does have a state "Wave", so a lookup that ignored case would have started a fade
  // here.
  EXPECT_EQ(player->currentState(1), "Idle");
  EXPECT_FALSE(player->isInTransition(1));
  EXPECT_EQ(e.loggedCount("Animator: state \"wave\" not found on layer 1 of Player"), 1u);
}

TEST_F(ActionTest, OtherCharactersStartInTheirActionWithoutACall) {
  auto& mira = e.component<Animator>("Mira");
  // Whether the first fade is still running or already done does not matter here, as heading()
  // covers both.
  EXPECT_EQ(heading(mira, 1), "SwimFast");
  auto& ai = e.component<ActionTriggerAI>("Mira");
  ai.SetAction("F_PoseSit4");
  EXPECT_EQ(heading(mira, 1), "F_PoseSit4");
  EXPECT_EQ(ai.action, "SwimFast") << "the argument does not replace the field";
  ai.SetAction();
  EXPECT_EQ(heading(mira, 1), "SwimFast");
}

TEST_F(ActionTest, WithoutAnActionLayerTheIndexIsMinusOneAndPassedOn) {
  auto& ai = e.component<ActionTriggerAI>("Corin");
  // Corin's animator has a Base layer only, so looking up Action gives -1.
  EXPECT_EQ(ai.layer(), -1);
  // -1 asks the animator for the first layer that has the state.
  EXPECT_EQ(heading(e.component<Animator>("Corin"), 0), "Wave");
  EXPECT_FALSE(e.logged("not found"));
}

}  // namespace
