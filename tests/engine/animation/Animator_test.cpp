/*
 * Drives an Animator loaded from scene text and checks which state its layers are in as engine
 * time passes. The timed tests ask for a state with play or crossFade, step the engine, then read
 * back the current state, the next state or the fade's progress. Fades are given as a share of the
 * state being left, so the times used here follow from the lengths in kCharacter, and changing a
 * length there changes the sums in the tests. Parameters, bones and bad scene data are checked
 * through lookups, captured log lines and load errors.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/StateDump.h"
#include "engine/animation/Animator.h"
#include "support/TestEngine.h"

using engine::Animator;
using engine::HumanBone;
using testing_support::TestEngine;

namespace {

// Base layer: a 2 s idle and a 1 s walk. Action layer: a looping talk, a
// one-off wave that settles into talk, and a gesture whose follow-up is missing.
const char* kCharacter = R"({"objects": [
  {"name": "Hero", "components": [{"type": "Animator",
    "layers": [
      {"name": "Base", "states": [{"name": "Idle", "length": 2.0}, {"name": "Walk", "length": 1.0}]},
      {"name": "Action", "state": "Talk", "states": [
        {"name": "Talk", "length": 2.0},
        {"name": "Wave", "length": 1.0, "loop": false, "next": "Talk", "exitDuration": 0},
        {"name": "Shrug", "length": 0.5, "loop": false, "next": "Nowhere"}]}],
    "integers": [{"name": "pose", "value": 3}],
    "bools": [{"name": "BasketThrow"}],
    "bones": [{"bone": "RightHand", "transform": "Hero/Hand"}, {"bone": "Head", "transform": "Hero/Head"}]}],
   "children": [{"name": "Hand"}, {"name": "Head"}]}
]})";

// Each test gets its own engine and a freshly loaded Hero. The pointer refers to a component owned
// by that scene, so it must not be used after another load or after Hero is destroyed.
struct AnimatorTest : ::testing::Test {
  TestEngine e;
  Animator* anim = nullptr;
  void SetUp() override {
    e.load(kCharacter);
    anim = &e.component<Animator>("Hero");
  }
};

// Base names no start state and takes its first, Idle, while Action names Talk. Layer names match
// by exact case, and a name that is unknown or empty gives -1.
TEST_F(AnimatorTest, LayersByNameStartInTheirAuthoredOrFirstState) {
  EXPECT_EQ(anim->getLayerIndex("Base"), 0);
  EXPECT_EQ(anim->getLayerIndex("Action"), 1);
  EXPECT_EQ(anim->getLayerIndex("action"), -1);
  EXPECT_EQ(anim->getLayerIndex(""), -1);
  EXPECT_EQ(anim->currentState(0), "Idle");
  EXPECT_EQ(anim->currentState(1), "Talk");
}

TEST_F(AnimatorTest, CrossFadeLastsItsShareOfTheStateBeingLeftAndShowsInTheDump) {
  // 0.2 of the 2 s talk: a 0.4 s fade.
  anim->crossFade("Wave", 1, 0.2f);
  // During a fade the state being left stays the current one, and the target shows only as the
  // next state until the fade is over.
  EXPECT_EQ(anim->currentState(1), "Talk");
  EXPECT_EQ(anim->nextState(1), "Wave");
  e.frames(12, 1.0 / 60);  // 0.2 s
  EXPECT_NEAR(anim->transitionProgress(1), 0.5f, 0.01f);

  const auto layers = engine::dumpObject(e.find("Hero"))["components"][0]["fields"]["layers"];
  EXPECT_EQ(layers[1]["state"], "Talk");
  EXPECT_EQ(layers[1]["next"], "Wave");
  EXPECT_NEAR(layers[1]["transition"].get<double>(), 0.5, 0.01);

  // 12 + 13 frames make 25/60 = 0.417 s, one frame past the 0.4 s fade. Stopping at 24 frames
  // would land on the very end and leave the result to rounding.
  e.frames(13, 1.0 / 60);
  EXPECT_EQ(anim->currentState(1), "Wave");
  EXPECT_FALSE(anim->isInTransition(1));
  EXPECT_EQ(anim->currentState(0), "Idle") << "other layers are untouched";
}

TEST_F(AnimatorTest, OneOffStateMovesOnToItsNextStateAfterOnePlay) {
  // A share of 0 switches within the call, with no frame needed. Wave then plays from here for its
  // 1 s: it still runs at 0.9 s and is over at 1.1 s, and its exitDuration of 0 lets Talk follow
  // without a fade.
  anim->crossFade("Wave", 1, 0.0f);
  EXPECT_EQ(anim->currentState(1), "Wave");
  e.run(0.9);
  EXPECT_EQ(anim->currentState(1), "Wave");
  e.run(0.2);
  EXPECT_EQ(anim->currentState(1), "Talk");
}

// The second fade takes its length from Walk: 0.5 of 1 s is 0.5 s, which 0.55 s completes. Taken
// from Idle's 2 s it would last 1 s, and Walk would still be the current state at the end.
TEST_F(AnimatorTest, InterruptedFadeLeavesFromTheStateItWasFadingInto) {
  anim->crossFade("Walk", 0, 0.5f);  // 1 s fade out of idle
  e.run(0.5);
  anim->crossFade("Idle", 0, 0.5f);  // now leaves walk: 0.5 s
  EXPECT_EQ(anim->currentState(0), "Walk");
  EXPECT_EQ(anim->nextState(0), "Idle");
  e.run(0.55);
  EXPECT_EQ(anim->currentState(0), "Idle");
}

// Walk exists only on Base and Wave only on Action, so the layer that changes shows where the
// search ended. Calling play without a layer searches in the same way.
TEST_F(AnimatorTest, LayerMinusOnePicksTheFirstLayerThatHasTheState) {
  anim->play("Walk");
  EXPECT_EQ(anim->currentState(0), "Walk");
  anim->crossFade("Wave", -1, 0.0f);
  EXPECT_EQ(anim->currentState(1), "Wave");
}

// Only -1 means a search; -2 is refused like any other layer that does not exist. The cases share
// one engine, which works because a refused request leaves both layers as they were.
TEST_F(AnimatorTest, MissingStateOrLayerPlaysNothingAndLogsOneLine) {
  struct Case {
    const char* state;
    int layer;
    const char* line;
  };
  const Case cases[] = {
      {"Dance", 1, "Animator: state \"Dance\" not found on layer 1 of Hero"},
      {"wave", 1, "Animator: state \"wave\" not found on layer 1 of Hero"},
      {"Dance", -1, "Animator: state \"Dance\" not found on any layer of Hero"},
      {"Wave", 5, "Animator: layer 5 not found on Hero"},
      {"Wave", -2, "Animator: layer -2 not found on Hero"},
  };
  for (const auto& c : cases) {
    // Without this, lines from earlier cases would stay in the capture, and the count of one would
    // not belong to this call alone.
    e->log().clearCapture();
    anim->crossFade(c.state, c.layer, 0.2f);
    EXPECT_EQ(e.loggedCount(c.line), 1u) << c.state << " on " << c.layer;
    EXPECT_EQ(anim->currentState(1), "Talk");
    EXPECT_FALSE(anim->isInTransition(1));
    EXPECT_EQ(anim->currentState(0), "Idle");
  }
}

// 2 s is four times the length of Shrug, so many frames pass after its end. The single log line
// shows that the failed lookup is not reported again on each of them.
TEST_F(AnimatorTest, OneOffWithAMissingFollowUpHoldsAndLogsOnce) {
  anim->play("Shrug", 1);
  e.run(2.0);
  EXPECT_EQ(anim->currentState(1), "Shrug");
  EXPECT_EQ(e.loggedCount("next state \"Nowhere\" of \"Shrug\" not found"), 1u);
}

// The 0.4 s fade would be long over after 1 s. The animator is disabled before any frame runs, so
// the progress must still be exactly 0.
TEST_F(AnimatorTest, DisabledAnimatorHoldsItsFade) {
  anim->crossFade("Wave", 1, 0.2f);
  anim->setEnabled(false);
  e.run(1.0);
  EXPECT_EQ(anim->nextState(1), "Wave");
  EXPECT_FLOAT_EQ(anim->transitionProgress(1), 0.0f);
}

TEST_F(AnimatorTest, ParametersAreTheDeclaredOnes) {
  EXPECT_EQ(anim->getInteger("pose"), 3);
  anim->setInteger("pose", 12);
  EXPECT_EQ(anim->getInteger("pose"), 12);
  anim->setBool("BasketThrow", true);
  EXPECT_TRUE(anim->getBool("BasketThrow"));

  // Names are case-sensitive and belong to one kind of parameter: "pose" is declared as an
  // integer, so setting it as a bool is refused too. Neither call adds a parameter or alters the
  // stored 12.
  anim->setInteger("Pose", 4);
  anim->setBool("pose", true);
  EXPECT_TRUE(e.logged("Animator: integer parameter \"Pose\" not found on Hero"));
  EXPECT_TRUE(e.logged("Animator: bool parameter \"pose\" not found on Hero"));
  EXPECT_EQ(anim->getInteger("pose"), 12);
  EXPECT_FALSE(anim->hasParameter("Pose"));
}

TEST_F(AnimatorTest, BonesAreLookedUpById) {
  EXPECT_EQ(anim->getBoneTransform(HumanBone::RightHand), &e.find("Hero/Hand"));
  EXPECT_EQ(anim->getBoneTransform(HumanBone::Head), &e.find("Hero/Head"));
  EXPECT_EQ(anim->getBoneTransform(HumanBone::LeftHand), nullptr);
  EXPECT_TRUE(anim->isHuman());
  // The lookup gives null straight after the destroy call, with no frame run in between, so
  // callers must check the result even for a bone that was mapped.
  e->destroy(e.find("Hero/Hand"));
  EXPECT_EQ(anim->getBoneTransform(HumanBone::RightHand), nullptr);
}

// An unknown bone name fails the whole load, while an unknown start state is only logged and
// replaced. The same engine takes the second load after the first has thrown.
TEST(AnimatorData, BadSceneDataIsRefusedOrReported) {
  TestEngine e;
  EXPECT_THROW(e.load(R"({"objects": [{"name": "A", "components": [
      {"type": "Animator", "bones": [{"bone": "Tail", "transform": "A"}]}]}]})"),
               engine::SceneLoadError);
  // An authored start state the layer lacks falls back to its first state.
  e.load(R"({"objects": [{"name": "B", "components": [{"type": "Animator",
      "layers": [{"name": "Action", "state": "Nope", "states": [{"name": "Idle"}]}]}]}]})");
  EXPECT_EQ(e.component<Animator>("B").currentState(0), "Idle");
  EXPECT_TRUE(e.logged("Animator: start state \"Nope\" not found on layer 0 of B"));
}

}  // namespace
