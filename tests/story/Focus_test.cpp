/*
 * Tests the cinematic focus, which switches a virtual camera on for a while and sets how the
 * camera brain blends to and from it, and the camera shake, which drives a noise gain down to 0.
 * Focus tests start and end the focus by its operations, advance game time and read the order of
 * events from StoryProbe's journal. Shake tests read the gain straight from the CameraNoise on the
 * same object. Elapsed time decides nearly every result, so the run lengths are chosen to fall
 * just before or after a deadline.
 */
#include <gtest/gtest.h>

#include "StoryWorld.h"
#include "engine/Engine.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Button.h"
#include "story/CameraShake.h"
#include "story/CinematicFocus.h"

using Journal = std::vector<std::string>;
using ORV::CameraShake;
using ORV::CinematicFocus;
using testing_support::TestEngine;

namespace {

Journal& journal() {
  return StoryProbe::journal();
}

// A focus with its camera (authored active: the focus switches it off).
std::string focus(const std::string& fields, const std::string& parent = "") {
  // The parent is a path prefix: "Level/" makes the focus look for "Level/Shot". Fields follow the
  // last event list and must start with a comma. Priority, lens and blend times are authored with
  // values that differ from the expected ones, so a test can see them replaced. The Snap after the
  // "end" mark records whether the controls were back by then.
  return R"({"name": "Shot", "position": [0, 5, 0], "components": [
      {"type": "VirtualCamera", "priority": 1, "lens": {"fieldOfView": 70, "farClipPlane": 1000}}]},
    {"name": "Focus", "components": [{"type": "CinematicFocus", "virtualCamera": ")" +
         parent + R"(Shot",
      "inBlend": {"style": "easeIn", "time": 0.5}, "outBlend": {"style": "hardOut", "time": 0.5},
      "OnFocusStart": [{"target": "Probe:StoryProbe", "op": "Mark", "arg": "start"}],
      "OnFocusEnd": [{"target": "Probe:StoryProbe", "op": "Mark", "arg": "end"},
                     {"target": "Probe:StoryProbe", "op": "Snap"}])" +
         fields + "}]}";
}

// load has to come first in each test, since it sets f and brain.
class Focus : public ::testing::Test {
 protected:
  void load(const std::string& fields) {
    loadStoryWorld(e, focus(fields));
    f = &e.component<CinematicFocus>("Focus");
    brain = e.find("MainCamera").getComponent<engine::CameraBrain>();
  }
  bool cameraOn() { return e.find("Shot").activeSelf(); }
  float controlsAlpha() { return e.component<engine::CanvasGroup>("HUD/Controls").alpha; }
  TestEngine e;
  CinematicFocus* f = nullptr;
  engine::CameraBrain* brain = nullptr;
};

// The camera's values change while the focus component starts, before any focus is set: priority 1
// becomes 12, the field of view 70 becomes 35 and the far plane 1000 becomes 90. The authored
// blend times of 0.5 s become 2 s.
TEST_F(Focus, StartAppliesLensPriorityAndTwoSecondBlends) {
  load(R"(, "priority": 12, "fov": 35, "farclip": 90)");
  auto* cam = e.find("Shot").getComponent<engine::VirtualCamera>();
  EXPECT_FALSE(cameraOn());
  EXPECT_EQ(cam->priority, 12);
  EXPECT_FLOAT_EQ(cam->lens.fieldOfView, 35.0f);
  EXPECT_FLOAT_EQ(cam->lens.farClipPlane, 90.0f);
  EXPECT_FLOAT_EQ(f->inBlend.time, 2.0f);
  EXPECT_FLOAT_EQ(f->outBlend.time, 2.0f);
  f->_SetCinematicFocus();
  // Setting the focus hands its in-blend to the brain at once, ahead of the frame in which the
  // brain picks the new camera.
  EXPECT_EQ(brain->defaultBlend, (engine::CameraBlend{engine::CameraBlendStyle::EaseIn, 2.0f, {}}));
  e.frame();
  EXPECT_EQ(brain->activeCamera(), cam);
  EXPECT_TRUE(brain->isBlending());
  e.run(1.0);
  EXPECT_NEAR(brain->blendProgress(), 0.5f, 0.02f);  // a 2 s blend, not 0.5 s
}

// 4.5 s, then 3 s paused, then 0.6 s make 5.1 s of game time, just past the 5 s wait. Counted in
// real time, the end would already have come during the pause.
TEST_F(Focus, EndsByItselfAfterFocusTimeOfGameTime) {
  load(R"(, "focusTime": 5, "controlsDisable": true)");
  f->_SetCinematicFocus();
  EXPECT_EQ(journal(), (Journal{"start"}));
  EXPECT_TRUE(cameraOn());
  EXPECT_EQ(controlsAlpha(), 0.0f);
  e.run(4.5, 0.1);
  e->setTimeScale(0);  // paused: the wait stretches
  e.run(3.0, 0.1);
  e->setTimeScale(1);
  EXPECT_EQ(journal().size(), 1u);
  e.run(0.6, 0.1);
  // The controls are back before OnFocusEnd runs.
  EXPECT_EQ(journal(), (Journal{"start", "end", "alpha=1 mesh=on"}));
  EXPECT_FALSE(cameraOn());
  EXPECT_EQ(brain->defaultBlend.style, engine::CameraBlendStyle::HardOut);
  // Ten more seconds must not produce a second end.
  e.run(10.0, 0.5);
  EXPECT_EQ(journal().size(), 3u);
}

// Five seconds is far past the focusTime of 1, which a manual focus ignores. Ending by hand uses
// another order than the automatic end: the events run first and the controls come back after
// them, so the snapshot still shows alpha 0.
TEST_F(Focus, ManualFocusStaysUntilEndedAndEndsOnce) {
  load(R"(, "focusTime": 1, "endManually": true, "controlsDisable": true)");
  f->_SetCinematicFocus();
  e.run(5.0, 0.1);
  EXPECT_TRUE(cameraOn());
  f->_EndCinematicFocus();
  // Here OnFocusEnd runs while the controls are still hidden.
  EXPECT_EQ(journal(), (Journal{"start", "end", "alpha=0 mesh=on"}));
  EXPECT_EQ(controlsAlpha(), 1.0f);
  EXPECT_FALSE(cameraOn());
}

// The automatic end was due at 2 s and the run goes on to 4 s, so an end left pending would add a
// second mark. Alpha is 1 in the snapshot because this focus does not hide the controls.
TEST_F(Focus, EarlyEndCancelsTheAutomaticOne) {
  load(R"(, "focusTime": 2)");
  f->_SetCinematicFocus();
  e.run(1.0, 0.1);
  f->_EndCinematicFocus();
  e.run(3.0, 0.1);
  EXPECT_EQ(journal(), (Journal{"start", "end", "alpha=1 mesh=on"}));
}

// The starts at 0 and 1 s each keep their own wait, so the ends fall at 2 and 3 s. The checks come
// just after each. A second start does not cancel the first wait, unlike an early end.
TEST_F(Focus, TwoStartsGiveTwoEnds) {
  load(R"(, "focusTime": 2)");
  f->_SetCinematicFocus();
  e.run(1.0, 0.1);
  f->_SetCinematicFocus();
  e.run(1.05, 0.1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "end"), 1);
  EXPECT_FALSE(cameraOn());  // the first end switched the camera off under the second
  e.run(1.0, 0.1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "end"), 2);
}

TEST_F(Focus, EndWithoutStartStillEndsAndShowsControls) {
  load(R"(, "controlsDisable": true)");
  // Sets by hand the state a running focus would leave, so that the end has something to undo.
  e.component<engine::CanvasGroup>("HUD/Controls").alpha = 0.0f;
  e.find("Shot").setActive(true);
  f->_EndCinematicFocus();
  EXPECT_FALSE(cameraOn());
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "end"), 1);
  EXPECT_EQ(controlsAlpha(), 1.0f);
}

// An alpha of 0.5 is neither hidden nor shown, so a write of 0 or 1 would be noticed. Both the
// automatic and the manual end are covered.
TEST_F(Focus, WithoutControlsDisableTheControlsAreNeverTouched) {
  load(R"(, "focusTime": 1)");
  e.component<engine::CanvasGroup>("HUD/Controls").alpha = 0.5f;
  f->_SetCinematicFocus();
  e.run(1.5, 0.1);
  f->_SetCinematicFocus();
  f->_EndCinematicFocus();
  EXPECT_EQ(controlsAlpha(), 0.5f);
}

// Switching the focus object off drops the wait without running the end, so there is no end mark
// and the controls stay hidden.
TEST_F(Focus, DeactivationCancelsThePendingEnd) {
  load(R"(, "focusTime": 1, "controlsDisable": true)");
  f->_SetCinematicFocus();
  e.find("Focus").setActive(false);
  e.run(2.0, 0.1);
  EXPECT_EQ(journal(), (Journal{"start"}));
  EXPECT_EQ(controlsAlpha(), 0.0f);
}

// The focus is set right after its level is switched on, before its first frame, when it has not
// yet found the brain. The call still counts: the wait runs, and by the time it ends the brain is
// known and receives the out-blend. With no priority authored in the focus, the camera's own 1
// becomes 11.
TEST(FocusBeforeStart, LeavesTheBrainBlendThenBlendsBackWithOutBlend) {
  TestEngine e;
  loadStoryWorld(e, R"({"name": "Level", "active": false, "children": [)" +
                        focus(R"(, "focusTime": 1)", "Level/") + "]}");
  auto* brain = e.find("MainCamera").getComponent<engine::CameraBrain>();
  const engine::CameraBlend before = brain->defaultBlend;
  e.find("Level").setActive(true);
  e.component<CinematicFocus>("Level/Focus")._SetCinematicFocus();
  EXPECT_EQ(brain->defaultBlend, before);  // no brain yet
  e.frame();
  EXPECT_EQ(e.find("Level/Shot").getComponent<engine::VirtualCamera>()->priority, 11);
  e.run(1.1, 0.1);
  EXPECT_EQ(brain->defaultBlend,
            (engine::CameraBlend{engine::CameraBlendStyle::HardOut, 2.0f, {}}));
}

TEST(CameraShake, FadesLinearlyToZeroAndStays) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Cam", "components": [
      {"type": "VirtualCamera"}, {"type": "CameraNoise", "amplitudeGain": 3}, {"type": "CameraShake"}]}]})");
  auto* noise = e.find("Cam").getComponent<engine::CameraNoise>();
  auto& shake = e.component<CameraShake>("Cam");
  e.frame(0.1);
  EXPECT_EQ(noise->amplitudeGain, 0.0f);  // its first second holds the gain at 0
  // Past the first second the shake stops writing the gain, so the 3 set from outside must survive
  // a frame.
  e.run(1.0, 0.1);
  noise->amplitudeGain = 3;
  e.frame(0.1);
  EXPECT_EQ(noise->amplitudeGain, 3.0f);  // left alone after that second

  shake.ShakeCamera(2, 0.5);
  EXPECT_EQ(noise->amplitudeGain, 2.0f);
  e.run(0.25, 0.05);
  // Half of the 0.5 s is left, so the gain is 2 * 0.25 / 0.5 = 1.
  EXPECT_NEAR(noise->amplitudeGain, 1.0f, 1e-4f);
  e.run(0.25, 0.05);
  EXPECT_NEAR(noise->amplitudeGain, 0.0f, 1e-5f);
  // The countdown must stop at 0 and not carry the gain below it.
  e.run(1.0, 0.05);
  EXPECT_EQ(noise->amplitudeGain, 0.0f);
}

// A scene event starts the authored shake (an alarm, a crash).
TEST(CameraShake, ASceneEventStartsTheAuthoredShake) {
  TestEngine e;
  e.load(R"({"objects": [
      {"name": "Cam", "components": [{"type": "VirtualCamera"}, {"type": "CameraNoise"},
        {"type": "CameraShake", "shakeIntensity": 4, "shakeTime": 2}]},
      {"name": "Alarm", "components": [{"type": "Button", "onClick": [
        {"target": "Cam:CameraShake", "op": "_ShakeCamera"}]}]}]})");
  auto* noise = e.find("Cam").getComponent<engine::CameraNoise>();
  e.frame(0.1);
  e.component<engine::Button>("Alarm").press();
  // The button's event reaches the shake within the press, so the authored gain of 4 is there
  // before the next frame. After 1 of 2 s it is 4 * 1/2 = 2.
  EXPECT_EQ(noise->amplitudeGain, 4.0f);
  e.run(1.0, 0.05);
  EXPECT_NEAR(noise->amplitudeGain, 2.0f, 1e-4f);
  e.run(1.0, 0.05);
  EXPECT_NEAR(noise->amplitudeGain, 0.0f, 1e-5f);
}

// A shake of no time fades over nothing: full gain at once, 0 from the next
// frame on, by code and by a scene event alike (the countdown alone, which
// runs only while time is left, would leave it shaking for good).
TEST(CameraShake, AShakeOfNoTimeEndsOnTheNextFrame) {
  // Both ways of starting a shake are tried with a time of 0 and of -1. The authored intensity
  // equals the 3 passed by code, so the same checks fit all four cases.
  for (const bool event : {false, true}) {
    for (const float time : {0.0f, -1.0f}) {
      SCOPED_TRACE(std::string(event ? "_ShakeCamera" : "ShakeCamera") + " for " +
                   std::to_string(time) + " s");
      TestEngine e;
      e.load(R"({"objects": [{"name": "Cam", "components": [{"type": "VirtualCamera"},
          {"type": "CameraNoise"}, {"type": "CameraShake", "shakeIntensity": 3}]}]})");
      auto* noise = e.find("Cam").getComponent<engine::CameraNoise>();
      auto& shake = e.component<CameraShake>("Cam");
      e.run(1.5, 0.1);  // past the first second's hold at 0
      if (event) {
        shake.shakeTime = time;
        shake._ShakeCamera();
      } else {
        shake.ShakeCamera(3, time);
      }
      EXPECT_EQ(noise->amplitudeGain, 3.0f);
      e.frame(0.1);
      EXPECT_EQ(noise->amplitudeGain, 0.0f);
      // The gain has to stay at 0, not just touch it for one frame.
      e.run(2.0, 0.1);
      EXPECT_EQ(noise->amplitudeGain, 0.0f);
      // A later shake runs its countdown as usual.
      shake.ShakeCamera(2, 0.5);
      e.run(0.25, 0.05);
      // 2 * 0.25 / 0.5 = 1: the shake of no time must leave nothing behind that cuts this one
      // short.
      EXPECT_NEAR(noise->amplitudeGain, 1.0f, 1e-4f);
    }
  }
}

// Five frames run without a noise component, but the message is logged once and not on every
// frame.
TEST(CameraShake, WithoutNoiseItSaysSoOnce) {
  TestEngine e;
  e.load(
      R"({"objects": [{"name": "Cam", "components": [{"type": "VirtualCamera"}, {"type": "CameraShake"}]}]})");
  e.run(0.5, 0.1);
  EXPECT_EQ(e.loggedCount("needs a VirtualCamera with a CameraNoise"), 1u);
}

}  // namespace
