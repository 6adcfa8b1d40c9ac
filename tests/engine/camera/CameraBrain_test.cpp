/*
 * Switches virtual cameras on and off and checks which one the brain picks and how the main camera
 * moves to it. A change is noticed in the next frame, which starts the blend at progress 0; later
 * frames advance it by their time. That is why the blend tests run one frame for the switch before
 * the one they measure. The last two tests check the blend curves and the camera noise without a
 * brain.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "support/TestEngine.h"

using engine::CameraBlend;
using engine::CameraBlendStyle;
using testing_support::TestEngine;

namespace {

// A main camera with a brain blending linearly over 1 s, and three shots.
const char* kCameras = R"({"objects": [
  {"name": "Main", "tag": "MainCamera", "components": [
    {"type": "Camera"},
    {"type": "CameraBrain", "defaultBlend": {"style": "linear", "time": 1.0}}]},
  {"name": "Follow", "position": [0, 0, 0], "components": [
    {"type": "VirtualCamera", "priority": 10, "lens": {"fieldOfView": 60, "farClipPlane": 500}}]},
  {"name": "Focus", "active": false, "position": [10, 0, 0], "components": [
    {"type": "VirtualCamera", "priority": 11, "lens": {"fieldOfView": 40, "farClipPlane": 80}}]},
  {"name": "Twin", "active": false, "position": [0, 10, 0], "components": [
    {"type": "VirtualCamera", "priority": 11}]}
]})";

// Each test starts with Follow on screen, the only shot active in kCameras. The frame in SetUp
// lets the brain pick it, so the first switch in a test is a change from Follow.
class Brain : public ::testing::Test {
 protected:
  void SetUp() override {
    e.load(kCameras);
    e.frame();
    brain = e.find("Main").getComponent<engine::CameraBrain>();
  }
  // Gives an empty string when no camera is active, so a comparison fails cleanly and no null
  // pointer is followed.
  std::string shown() const {
    return brain->activeCamera() ? brain->activeCamera()->object().name() : "";
  }
  TestEngine e;
  engine::CameraBrain* brain = nullptr;
};

// The active camera is the incoming shot from the moment of the switch, so one frame is enough for
// these checks although the blend takes 1 s.
TEST_F(Brain, ShowsTheLiveCameraOfHighestPriority) {
  EXPECT_EQ(shown(), "Follow");
  EXPECT_FALSE(brain->isBlending());
  e.find("Focus").setActive(true);
  e.frame();
  EXPECT_EQ(shown(), "Focus");
  // Equal priority: the one that went live last.
  e.find("Twin").setActive(true);
  e.frame();
  EXPECT_EQ(shown(), "Twin");
  e.find("Twin").setActive(false);
  // Disabling the component takes a shot out of the running just as deactivating its object does.
  // With both 11s gone, Follow wins with its 10.
  e.find("Focus").getComponent<engine::VirtualCamera>()->setEnabled(false);
  e.frame();
  EXPECT_EQ(shown(), "Follow");
}

TEST_F(Brain, BlendsWithTheDefaultBlendReadWhenTheShotChanges) {
  e.find("Focus").setActive(true);
  // The 0.25 s of the switching frame is not counted, so the next 0.5 s gives a progress of
  // exactly half.
  e.frame(0.25);  // the switch: progress 0
  // A change after the switch belongs to the next blend.
  brain->setDefaultBlend({CameraBlendStyle::Cut, 0.0f, {}});
  EXPECT_TRUE(brain->isBlending());
  EXPECT_FLOAT_EQ(brain->blendProgress(), 0.0f);
  e.frame(0.5);
  EXPECT_NEAR(brain->blendProgress(), 0.5f, 1e-5f);
  auto* cam = engine::Camera::main();
  ASSERT_TRUE(cam);
  // Halfway between Follow and Focus: x from 0 to 10 gives 5, field of view (60 + 40) / 2 = 50,
  // far plane (500 + 80) / 2 = 290.
  EXPECT_NEAR(cam->position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(cam->fieldOfView, 50.0f, 1e-4f);
  EXPECT_NEAR(cam->farClipPlane, 290.0f, 1e-3f);
  auto dump = e->system<engine::CameraSystem>().state()["brains"][0];
  EXPECT_EQ(dump["camera"], "Focus");
  EXPECT_EQ(dump["from"], "Follow");
  EXPECT_EQ(dump["blending"], true);
  EXPECT_NEAR(dump["progress"].get<float>(), 0.5f, 1e-5f);
  e.frame(0.5);
  EXPECT_FALSE(brain->isBlending());
  EXPECT_NEAR(cam->position().x, 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 80.0f);
  // Back with the cut now in force.
  e.find("Focus").setActive(false);
  // With a cut, the frame that notices the change also completes it, so x is back at 0 with no
  // blend under way.
  e.frame();
  EXPECT_FALSE(brain->isBlending());
  EXPECT_NEAR(cam->position().x, 0.0f, 1e-4f);
}

// The way back runs from x = 5 to Follow's 0 and is at 2.5 after half of its second. Starting from
// Focus's own place at 10 would give 5 here, with a visible jump at the interruption.
TEST_F(Brain, AnInterruptedBlendStartsFromWhatIsOnScreen) {
  e.find("Focus").setActive(true);
  e.frame();
  e.frame(0.5);  // halfway: x = 5
  e.find("Focus").setActive(false);
  e.frame();  // the new blend starts at x = 5
  e.frame(0.5);
  EXPECT_NEAR(engine::Camera::main()->position().x, 2.5f, 1e-3f);
}

// At time scale 0 the shot still changes but the blend gets no time. Once real time is asked for,
// only the last 0.5 s counts: the frozen 0.5 s is not made up, or the progress would be 1.
TEST_F(Brain, PausedGameFreezesTheBlendUnlessRealTimeIsAsked) {
  e->setTimeScale(0);
  e.find("Focus").setActive(true);
  e.frame();
  e.frame(0.5);
  EXPECT_FLOAT_EQ(brain->blendProgress(), 0.0f);
  brain->ignoreTimeScale = true;
  e.frame(0.5);
  EXPECT_NEAR(brain->blendProgress(), 0.5f, 1e-5f);
}

// Goes through the enum's own name table, so a style added there is tested too. Cut is left out of
// the check at 0. Custom is included with no keys and must still run from 0 to 1.
TEST(CameraBlendCurve, EveryStyleRunsFromZeroToOne) {
  for (auto [style, name] : engine::EnumNames<CameraBlendStyle>::values) {
    CameraBlend b{style, 1.0f, {}};
    EXPECT_FLOAT_EQ(b.evaluate(1.0f), 1.0f) << name;
    if (style != CameraBlendStyle::Cut) {
      EXPECT_FLOAT_EQ(b.evaluate(0.0f), 0.0f) << name;
    }
  }
  EXPECT_FLOAT_EQ((CameraBlend{CameraBlendStyle::EaseInOut, 1, {}}).evaluate(0.5f), 0.5f);
  EXPECT_LT((CameraBlend{CameraBlendStyle::EaseIn, 1, {}}).evaluate(0.5f), 0.5f);
  EXPECT_GT((CameraBlend{CameraBlendStyle::EaseOut, 1, {}}).evaluate(0.5f), 0.5f);
  // Keys are joined by straight lines: 0.25 is halfway from 0 to 0.8, giving 0.4, and 0.75 is
  // halfway from 0.8 to 1, giving 0.9.
  CameraBlend custom{CameraBlendStyle::Custom, 1, {{0, 0}, {0.5f, 0.8f}, {1, 1}}};
  EXPECT_FLOAT_EQ(custom.evaluate(0.25f), 0.4f);
  EXPECT_FLOAT_EQ(custom.evaluate(0.75f), 0.9f);
}

TEST(CameraNoise, GainScalesTheWobbleAndZeroStillsIt) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Cam", "position": [1, 2, 3], "components": [
    {"type": "VirtualCamera"}, {"type": "CameraNoise", "amplitudeGain": 0}]}]})");
  e.run(0.3);
  auto* v = e.find("Cam").getComponent<engine::VirtualCamera>();
  // Compared exactly, since a gain of 0 must add nothing at all to the authored position.
  EXPECT_EQ(v->state().position, glm::vec3(1, 2, 3));
  v->noise()->amplitudeGain = 3;
  // No frame runs after the gain is set, so state() must apply the current gain when it is called.
  EXPECT_GT(glm::length(v->state().position - glm::vec3(1, 2, 3)), 1e-4f);
}

}  // namespace
