/*
 * Exercises the managers behind a running gameplay scene, through the facade that scene events
 * call and then directly. The first part looks up each operation by name, invokes it with one
 * constant argument and checks the effect on the HUD, player, car, props, sound or clock. The
 * particle tests follow the delayed switch-off, which runs on real time and takes down all effects
 * at once, through overlapping calls, bad indices, empty entries and a scene reload. The audio
 * tests check that clips overlap and that a missing source is reported.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FlowScene.h"
#include "engine/Reflection.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/tween/Tween.h"
#include "flow/AudioManager.h"
#include "flow/InstanceManager.h"
#include "flow/ParticlesFX_Manager.h"

using flow_test::FlowEngine;
using ORV::ParticlesFX_Manager;

namespace {

// A marker the level scripts would point at: a place to send the player to.
const char* kTarget = R"({"objects": [
  {"name": "Target", "position": [4, 0, 6], "rotation": [0, 90, 0]}
]})";

// One operation by its reflected name, the constant it is called with, and a check of what
// changed. The check gets the whole engine because the effects show up on many different objects.
struct ForwardCase {
  const char* op;
  engine::Value arg;
  std::function<void(FlowEngine&)> check;
};

class Facade : public ::testing::TestWithParam<ForwardCase> {};

// Each operation called as a scene event would call it: by name, with its
// one constant argument.
TEST_P(Facade, ForwardsToTheManagerThatDoesTheWork) {
  const ForwardCase& c = GetParam();
  FlowEngine f;
  f.start();
  // The marker scene is loaded next to the running gameplay scene, which gives the operations that
  // take a transform a real object to refer to.
  f.e.load(kTarget, "Marks");
  auto& facade = f.e.component<ORV::InstanceManager>("Managers/InstanceManager");
  const engine::OpInfo* op = facade.type().findOp(c.op);
  ASSERT_NE(op, nullptr) << c.op;
  // Works on a copy because the parameter is const and the reference in it may have to be
  // replaced.
  engine::Value arg = c.arg;
  // An object reference in the table is only a placeholder and is pointed at Target here, now that
  // the object exists.
  if (std::holds_alternative<engine::Ref<engine::Object>>(arg))
    arg = engine::Ref<engine::Object>(&f.e.find("Target"));
  // The argument's kind must equal the one the operation declares. This stops the test before
  // invoke is handed a value of the wrong type.
  ASSERT_EQ(engine::kindOf(arg), op->arg) << c.op;
  op->invoke(facade, arg);
  c.check(f);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

// The case table is built before any test has an engine, so no real object can be named in it. The
// empty reference still carries the right kind.
const engine::Value kTransform = engine::Ref<engine::Object>();

INSTANTIATE_TEST_SUITE_P(
    InstanceManager, Facade,
    ::testing::Values(
        ForwardCase{"CineFocusControlsState", true,
                    [](FlowEngine& f) { EXPECT_TRUE(f.active("HUD/CineFocusUI")); }},
        ForwardCase{"GiveHint", std::string("Follow the road"),
                    [](FlowEngine& f) {
                      EXPECT_EQ(f.hud().hintText->text, "Follow the road");
                      EXPECT_TRUE(f.e.component<engine::Tween>("HUD/HintPanel").playing);
                    }},
        ForwardCase{"LerpToTransform", kTransform,
                    [](FlowEngine& f) {
                      // The move takes time, so the distance is measured after 2.05 s, when the
                      // player must stand on the target at (4, 0, 6) to within 1e-4.
                      f.e.run(2.05);
                      EXPECT_NEAR(glm::distance(f.e.find("Player").position(), glm::vec3(4, 0, 6)),
                                  0.0f, 1e-4f);
                    }},
        ForwardCase{"GameplayMusicState", false,
                    [](FlowEngine& f) {
                      EXPECT_EQ(f.e.component<engine::AudioSource>("Managers/Music").volume, 0.0f);
                    }},
        ForwardCase{"Drive", true,
                    [](FlowEngine& f) {
                      EXPECT_TRUE(f.active("Car"));
                      EXPECT_FALSE(f.active("Player/Mesh"));
                      EXPECT_TRUE(f.active("HUD/PlayerControls/CarControls"));
                    }},
        ForwardCase{"SetAction", std::string("Dance"),
                    [](FlowEngine& f) {
                      auto& anim = f.e.component<engine::Animator>("Player");
                      const int layer = anim.getLayerIndex("Action");
                      // The layer may still be blending towards Dance or may already have reached
                      // it, so either state counts.
                      EXPECT_TRUE(anim.nextState(layer) == "Dance" ||
                                  anim.currentState(layer) == "Dance");
                    }},
        ForwardCase{"SwitchOutfit", std::string("party"),
                    [](FlowEngine& f) {
                      // The argument is lower case while the object is called Party, so the outfit
                      // is not picked by comparing object names exactly.
                      EXPECT_TRUE(f.active("Player/Outfits/Party"));
                      EXPECT_FALSE(f.active("Player/Outfits/Uniform"));
                    }},
        ForwardCase{"SkipLevel", std::monostate{},
                    [](FlowEngine& f) {
                      EXPECT_TRUE(f.active("HUD/CompletePanel"));
                      // No level was selected before the start, so level 0 is running and its
                      // counter is the one that goes up.
                      EXPECT_EQ(f.counter("Complete0"), 1);
                    }},
        ForwardCase{"JoystickandRun", false,
                    [](FlowEngine& f) {
                      EXPECT_FALSE(f.active("HUD/PlayerControls/MoveJoystick"));
                      EXPECT_FALSE(f.active("HUD/PlayerControls/RunButton"));
                      // The track pad must stay on: the operation hides the joystick and the run
                      // button, not the whole control group.
                      EXPECT_TRUE(f.active("HUD/PlayerControls/TrackPad"));
                    }},
        ForwardCase{"ShowPFX", 1,
                    [](FlowEngine& f) {
                      // Effects are picked by their place in the list: 0 is Spark and 1 is Smoke.
                      EXPECT_TRUE(f.active("Managers/Effects/Smoke"));
                      EXPECT_FALSE(f.active("Managers/Effects/Spark"));
                    }},
        ForwardCase{"AssignProp", 1,
                    [](FlowEngine& f) {
                      EXPECT_TRUE(f.active("Player/Props/Ball"));
                      EXPECT_FALSE(f.active("Player/Props/Phone"));
                    }},
        ForwardCase{"DisableProps", std::monostate{},
                    [](FlowEngine& f) {
                      EXPECT_FALSE(f.active("Player/Props/Ball"));
                      EXPECT_FALSE(f.active("Player/Props/Phone"));
                    }},
        ForwardCase{"TeleportPlayer", kTransform,
                    [](FlowEngine& f) {
                      f.e.run(0.6);
                      // The position is compared exactly, without a tolerance, so the player has
                      // to be put on the target and not merely near it.
                      EXPECT_EQ(f.e.find("Player").localPosition(), glm::vec3(4, 0, 6));
                      EXPECT_TRUE(f.e.logged("PLAYER TELEPORTED to: "));
                    }},
        ForwardCase{"SlowMotion", 0.25f,
                    [](FlowEngine& f) {
                      EXPECT_DOUBLE_EQ(f.e->time().timeScale, 0.25);
                      const double before = f.e->time().time;
                      // One real second at a scale of 0.25 must advance game time by about 0.25 s;
                      // the tolerance of 0.02 leaves room for whole frames.
                      f.e.run(1.0);
                      EXPECT_NEAR(f.e->time().time - before, 0.25, 0.02);
                    }}),
    [](const auto& info) { return std::string(info.param.op); });

TEST(Particles, EffectsStartHiddenAndSwitchOffFiveRealSecondsLaterEvenWhilePaused) {
  FlowEngine f;
  f.start();
  EXPECT_FALSE(f.active("Managers/Effects/Spark"));
  EXPECT_FALSE(f.active("Managers/Effects/Smoke"));
  // Pausing first shows that the switch-off does not depend on game time.
  f.hud().PauseGame(true);
  ParticlesFX_Manager::Instance()->ShowPFX(0);
  EXPECT_TRUE(f.active("Managers/Effects/Spark"));
  f.e.run(4.9);
  EXPECT_TRUE(f.active("Managers/Effects/Spark"));
  // 4.9 + 0.2 = 5.1 s after the call, just past the five-second limit that the check before it
  // stayed under.
  f.e.run(0.2);
  EXPECT_FALSE(f.active("Managers/Effects/Spark"));
}

TEST(Particles, TheFirstPendingSwitchOffTakesEveryEffectDown) {
  FlowEngine f;
  f.start();
  auto* pfx = ParticlesFX_Manager::Instance();
  pfx->ShowPFX(0);
  f.e.run(2.0);
  pfx->ShowPFX(1);
  // Now 4.9 s after the first call and 2.9 s after the second, so neither switch-off is due and
  // both effects are on.
  f.e.run(2.9);
  EXPECT_TRUE(f.active("Managers/Effects/Spark"));
  EXPECT_TRUE(f.active("Managers/Effects/Smoke"));
  f.e.run(0.2);  // five seconds after the first call
  EXPECT_FALSE(f.active("Managers/Effects/Spark"));
  // Smoke has been on for only 3.1 s, but the switch-off is not tied to the effect that was shown
  // with it.
  EXPECT_FALSE(f.active("Managers/Effects/Smoke"));
  // The second call's switch-off still comes, and finds nothing to do.
  pfx->ShowPFX(0);
  // Spark came back on at about 5.1 s, and its own switch-off is due near 10.1 s. At 7.2 s it is
  // off already, because the second call's switch-off came at 7.0 s.
  f.e.run(2.1);
  EXPECT_FALSE(f.active("Managers/Effects/Spark"));
}

TEST(Particles, AnIndexOutsideTheEffectsIsLoggedAndChangesNothing) {
  FlowEngine f;
  f.start();
  auto& tweens = f.e->system<engine::TweenSystem>();
  // The number of delayed calls is taken beforehand, since a rejected index must not leave a
  // switch-off waiting.
  const size_t pending = tweens.pendingCalls();
  // There are two effects, so 2 is the first index past the end and -1 lies before the start.
  for (int index : {2, -1}) {
    ParticlesFX_Manager::Instance()->ShowPFX(index);
    EXPECT_EQ(f.e.loggedCount("ShowPFX(" + std::to_string(index) + ")"), 1u);
  }
  EXPECT_FALSE(f.active("Managers/Effects/Spark"));
  EXPECT_FALSE(f.active("Managers/Effects/Smoke"));
  EXPECT_EQ(tweens.pendingCalls(), pending);
}

TEST(Particles, ASwitchOffLeftFromAnUnloadedSceneTouchesNothing) {
  FlowEngine f;
  f.start();
  ParticlesFX_Manager::Instance()->ShowPFX(0);
  f.e.run(3.0);
  // The gameplay scene is loaded afresh; its effects are new objects.
  for (auto* name : {"Gameplay", "OrvController"}) f.e->unloadScene(*f.e->findScene(name));
  f.start();
  // Smoke is shown, not Spark again, so a leftover call that reached the new scene's effects would
  // be seen to hide it too early.
  ParticlesFX_Manager::Instance()->ShowPFX(1);
  // At least 3.0 + 2.5 = 5.5 s have passed since the old call but only 2.5 s since the new one, so
  // Smoke must still be on.
  f.e.run(2.5);  // past the old call's five seconds
  EXPECT_TRUE(f.active("Managers/Effects/Smoke"));
  EXPECT_TRUE(f.errors.empty()) << f.errors.front();
  f.e.run(3.0);  // the new call's own five seconds
  EXPECT_FALSE(f.active("Managers/Effects/Smoke"));
}

TEST(Audio, PlayClipOverlapsWhatTheManagersSourcePlays) {
  FlowEngine f;
  f.start();
  auto& source = f.e.component<engine::AudioSource>("Managers/Sound");
  source.clip = engine::AudioClip{"ambience", 0.0f};
  source.play();
  auto& manager = *ORV::AudioManager::Instance();
  const engine::OpInfo* op = manager.type().findOp("PlayClip");
  ASSERT_NE(op, nullptr);
  // The clip goes in once as a plain name through reflection, as scene data would give it, and
  // once as a typed clip. Both have to end up as one-shots on the same source, hence the count of
  // 2.
  op->invoke(manager, std::string("door_open"));
  manager.PlayClip(engine::AudioClip{"door_open", 0.0f});
  EXPECT_EQ(source.oneShotCount(), 2u);
  // The source's own clip keeps playing, so one-shots are laid over it and do not replace it.
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(source.history.back().clip, "door_open");
  EXPECT_TRUE(source.history.back().oneShot);
}

TEST(Audio, AManagerWithoutASourceReportsTheMissingSource) {
  FlowEngine f;
  f.e.load(R"({"objects": [{"name": "Sound", "components": [{"type": "AudioManager"}]}]})");
  f.e.frame();
  auto& manager = f.e.component<ORV::AudioManager>("Sound");
  // The call runs under the engine's guard, with the component and method named, and the missing
  // source is then expected as exactly one log line.
  f.e->guard(&manager, "PlayClip", [&] { manager.PlayClip(engine::AudioClip{"click", 0.0f}); });
  EXPECT_EQ(f.e.loggedCount("audiosos"), 1u);
}

}  // namespace

namespace {

// An empty entry in the effects (reported by `orv validate`) is skipped:
// the switch-off still reaches every effect after it.
TEST(Particles, AnEmptyEntryIsSkippedAndLaterEffectsStillGoOff) {
  FlowEngine f;
  f.start();
  auto* pfx = ParticlesFX_Manager::Instance();
  // Putting an empty reference in front moves Spark to index 1 and Smoke to index 2.
  pfx->PFX.insert(pfx->PFX.begin(), engine::Ref<engine::SceneObject>());
  pfx->ShowPFX(0);
  EXPECT_EQ(f.e.loggedCount("ShowPFX(0): the effect at that index is empty"), 1u);
  // Smoke now sits behind the empty entry, so it can only go off if the switch-off loop passes
  // over that entry and carries on.
  pfx->ShowPFX(2);
  EXPECT_TRUE(f.active("Managers/Effects/Smoke"));
  f.e.run(5.1);
  EXPECT_FALSE(f.active("Managers/Effects/Smoke"));
  EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

}  // namespace
