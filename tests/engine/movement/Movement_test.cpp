/*
 * Most of these tests share a fixture that loads one world; they hold an input, run game time and
 * check where the body ends up. The walker and the car both move the same hero, and an active car
 * makes the walker stand down. Input stays held until it is set again, so a block carries on with
 * the keys of the block before it. The orbit rig and script tests build engines of their own.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/animation/Animator.h"
#include "engine/movement/CarDriver.h"
#include "engine/movement/PlayerInput.h"
#include "engine/movement/ThirdPersonWalker.h"
#include "engine/physics/CharacterController.h"
#include "support/TestEngine.h"

using engine::PlayerInput;
using testing_support::TestEngine;

namespace {

// A walker whose view is turned 90 degrees and tilted down (its flat forward
// is world +X), and a low box to step onto.
const char* kWorld = R"({"objects": [
  {"name": "View", "rotation": [20, 90, 0]},
  {"name": "Step", "position": [0, 0.1, 10], "components": [{"type": "BoxCollider", "size": [4, 0.2, 4]}]},
  {"name": "Hero", "components": [
    {"type": "Animator", "layers": [{"name": "Base", "states": [
      {"name": "Idle"}, {"name": "Walk"}, {"name": "Run"}]}]},
    {"type": "CharacterController"},
    {"type": "ThirdPersonWalker", "walkSpeed": 2, "runSpeed": 5, "view": "View", "vehicle": "Hero/Car",
     "animator": "Hero:Animator", "idleState": "Idle", "walkState": "Walk", "runState": "Run"}],
   "children": [{"name": "Car", "active": false, "components": [{"type": "CarDriver", "body": "Hero"}]}]}
]})";

// A fresh engine is made for each test, so held input does not leak into the next. The two
// pointers borrow from that engine and are only filled in SetUp, after the scene is loaded.
struct MovementTest : ::testing::Test {
  TestEngine e;
  engine::SceneObject* hero = nullptr;
  PlayerInput* input = nullptr;
  void SetUp() override {
    e.load(kWorld);
    e.frame();
    hero = &e.find("Hero");
    input = &e->system<PlayerInput>();
  }
};

TEST_F(MovementTest, WalksAndRunsRelativeToTheViewAndFacesTheWayItGoes) {
  // Forward on the stick becomes world +X through the view's 90 degree turn: 1 s at walk speed 2
  // gives x = 2.
  input->setMove({0, 1});
  e.run(1.0);
  EXPECT_NEAR(hero->position().x, 2.0f, 0.05f);
  EXPECT_NEAR(hero->position().z, 0.0f, 0.01f);
  EXPECT_NEAR(hero->position().y, 0.0f, 1e-3f) << "the view's pitch does not lift it";
  EXPECT_NEAR(hero->forward().x, 1.0f, 1e-3f);
  EXPECT_EQ(e.component<engine::Animator>("Hero").currentState(0), "Walk");

  input->run = true;
  // Adds 1 s at run speed 5 to the 2 already walked, giving 7.
  e.run(1.0);
  EXPECT_NEAR(hero->position().x, 7.0f, 0.1f);
  EXPECT_EQ(e.component<engine::ThirdPersonWalker>("Hero").gait, "run");

  input->setMove({1, 1});  // a diagonal is no faster than straight on
  // (1, 1) is about 1.41 long and has to come back scaled to 1.
  EXPECT_NEAR(glm::length(input->move), 1.0f, 1e-5f);
}

TEST_F(MovementTest, SwitchedOffControllerOrActiveCarHoldsTheWalker) {
  input->setMove({0, 1});
  hero->getComponent<engine::CharacterController>()->setEnabled(false);
  // Half a second of walking would have given x = 1, so staying at 0 shows that the walker does
  // not move the hero past its controller.
  e.run(0.5);
  EXPECT_NEAR(hero->position().x, 0.0f, 1e-4f);
  hero->getComponent<engine::CharacterController>()->setEnabled(true);
  e.find("Hero/Car").setActive(true);
  // Lets the switch take effect before the starting point is read, so that only driving counts.
  e.frame();
  const glm::vec3 before = hero->position();
  e.run(1.0);
  // Now the car drives the body forward (its own forward, world +Z).
  EXPECT_NEAR(hero->position().x, before.x, 1e-3f);
  EXPECT_GT(hero->position().z, before.z + 1.0f);
  EXPECT_EQ(e.component<engine::ThirdPersonWalker>("Hero").gait, "idle");
}

TEST_F(MovementTest, GravityLandsOnTheGroundPlaneAndOnColliders) {
  hero->setPosition({0, 5, 0});
  e.run(0.5);
  EXPECT_GT(hero->position().y, 3.0f);
  EXPECT_FALSE(hero->getComponent<engine::CharacterController>()->isGrounded());
  // The step covers z from 8 to 12, so the hero, falling at z = 0, comes down on the ground plane
  // at height 0.
  e.run(1.0);
  EXPECT_FLOAT_EQ(hero->position().y, 0.0f);
  EXPECT_TRUE(hero->getComponent<engine::CharacterController>()->isGrounded());

  // Walk onto the 0.2 high step ahead along world +Z: turn the view back.
  e.find("View").setRotation(glm::quat(1, 0, 0, 0));
  input->setMove({0, 1});
  // 5 s at speed 2 reaches about z = 10, the middle of the step, whose top is at 0.1 + 0.1 = 0.2.
  e.run(5.0);
  EXPECT_GT(hero->position().z, 8.5f);
  EXPECT_NEAR(hero->position().y, 0.2f, 1e-3f);
}

TEST_F(MovementTest, CarBrakesToAStopWithoutThrottle) {
  e.find("Hero/Car").setActive(true);
  input->setMove({0, 1});
  e.run(3.0);
  auto& car = e.component<engine::CarDriver>("Hero/Car");
  EXPECT_FLOAT_EQ(car.speed, 14.0f) << "capped at its top speed";
  input->setMove({0, 0});
  // Braking has to end at exactly 0 and not carry on into reverse.
  e.run(3.0);
  EXPECT_FLOAT_EQ(car.speed, 0.0f);
}

// The rig eases after a walking target, but a target that is placed (a
// spawn point, a teleport) takes it along at once, looking its way.
TEST(OrbitRig, FollowsAWalkAndJumpsWithAPlacedTargetToLookItsWay) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Hero"},
    {"name": "Rig", "components": [{"type": "OrbitRig", "target": "Hero"}]}]})");
  e.frame();
  auto& rig = e.component<engine::OrbitRig>("Rig");
  engine::SceneObject& hero = e.find("Hero");
  engine::SceneObject& pivot = e.find("Rig");

  hero.setPosition({0, 0, 2});  // a step too long for one frame's walk, short of a jump
  hero.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  e.frame();
  EXPECT_NEAR(rig.yaw, 0.0f, 1e-3f) << "walking does not turn the view";
  EXPECT_GT(glm::distance(pivot.position(), hero.position()), 0.5f) << "eases after it";

  // About 21 units in one frame, which counts as being placed. The yaw takes the hero's new
  // heading whole, where easing would leave it between 0 and -135.
  hero.setPosition({20, 0, -5});
  hero.setRotation(glm::angleAxis(glm::radians(-135.0f), glm::vec3(0, 1, 0)));
  e.frame();
  EXPECT_NEAR(rig.yaw, -135.0f, 1e-2f);
  EXPECT_LT(glm::distance(pivot.position(), hero.position()), 1e-4f);
  e.frames(5);
  EXPECT_NEAR(rig.yaw, -135.0f, 1e-2f) << "and leaves the view to the player after";
}

TEST(MovementInput, ScriptVerbsHoldAxesAndRefuseBadLines) {
  TestEngine e;
  auto script = engine::InputScript::parse("0 move 0.5 -0.5\n0 run on\n0 look 10 0\n", "t");
  e->system<engine::InputScriptSystem>().setScript(std::move(script));
  e.frame();
  auto& input = e->system<PlayerInput>();
  EXPECT_EQ(input.move, glm::vec2(0.5f, -0.5f));
  EXPECT_TRUE(input.run);
  // The look was 10 when the script ran and is back to 0 after the frame, while move and run are
  // still held.
  EXPECT_EQ(input.look, glm::vec2(0.0f)) << "look is one frame's worth";

  // These lines fail on a missing number, a value out of range, words for numbers, a switch other
  // than on or off, a missing switch and a single look value.
  for (const char* bad : {"0 move 1", "0 move 2 0", "0 move x y", "0 run yes", "0 run", "0 look 1"})
    EXPECT_THROW(engine::InputScript::parse(bad, "t"), engine::InputScriptError) << bad;
}

}  // namespace
