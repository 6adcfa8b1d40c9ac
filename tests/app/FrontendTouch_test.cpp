// On-screen controls as a phone gives them: the sticks, the run button, the
// look pad and the car's pedals turned into the player's input, keys on the
// desktop, fingers that reach the world, and the ad overlay's fingers.

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/input/Pointer.h"
#include "engine/movement/PlayerInput.h"
#include "engine/movement/ThirdPersonWalker.h"
#include "engine/ui/CanvasGroup.h"
#include "hud/AdOverlay.h"
#include "hud/TouchControls.h"
#include "support/TestEngine.h"

using ORV::TouchControls;
using testing_support::TestEngine;

namespace {

// Feeds fingers, keys and taps at points of a 1920x1080 canvas, with y going up, into the touch
// controls and the ad overlay, and checks what comes out. Most tests load a small HUD through a
// fixture, press or drag by finger id, then run a frame, since the player's move and run are read
// after a step. Touches on no control go on to the pointer at once, without a frame. The ad tests
// drive the overlay directly with their own clock, and the last one puts it in the engine to show
// that it takes fingers ahead of the stick beneath.
TEST(FrontendStick, TiltIsTheOffsetOverTheRadiusAtMostOneLong) {
  const engine::UIRect stick{80, 80, 320, 320};  // centre (240, 240), radius 160
  // Worked values: a finger at 320 is 80 right of the centre, and 80 / 160 gives 0.5. At (400,
  // 400) the offset is (160, 160), about 226 long, so it is scaled back to length one, 0.7071 on
  // each axis, rather than clamped per axis to (1, 1).
  struct Case {
    glm::vec2 finger, axes;
  } cases[] = {
      {{240, 240}, {0, 0}},
      {{250, 240}, {0, 0}},  // inside the dead zone
      {{320, 240}, {0.5f, 0}},
      {{240, 400}, {0, 1}},  // the top edge: full forward
      {{240, 80}, {0, -1}},
      {{900, 240}, {1, 0}},  // dragged far off: still full tilt
      {{400, 400}, {0.7071f, 0.7071f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.finger.x << "," << c.finger.y);
    const glm::vec2 a = TouchControls::stickAxesAt(stick, c.finger);
    EXPECT_NEAR(a.x, c.axes.x, 1e-3);
    EXPECT_NEAR(a.y, c.axes.y, 1e-3);
  }
}

// The game's on-screen controls, by the names the window knows them by.
const char* kControls = R"({"objects": [
  {"name": "HUD", "components": [{"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
   "children": [
     {"name": "PlayerControls", "components": [
       {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, {"type": "CanvasGroup"}],
      "children": [
        {"name": "MoveJoystick", "components": [
          {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "offset": [80, 80], "size": [320, 320], "image": "ui/joystick"}]},
        {"name": "RunButton", "components": [
          {"type": "UIElement", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
           "offset": [-80, 300], "size": [160, 160], "image": "ui/run"}, {"type": "Button"}]},
        {"name": "TrackPad", "components": [
          {"type": "UIElement", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "pivot": [1, 0.5], "size": [0, 0]}]},
        {"name": "CarControls", "active": false,
         "components": [{"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 0.4], "size": [0, 0]}],
         "children": [
           {"name": "SteerLeft", "components": [
             {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
              "offset": [80, 80], "size": [180, 180], "image": "ui/left"}, {"type": "Button"}]},
           {"name": "Throttle", "components": [
             {"type": "UIElement", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
              "offset": [-80, 80], "size": [180, 180], "image": "ui/throttle"}, {"type": "Button"}]}]}
      ]}
   ]},
  {"name": "Rig", "components": [{"type": "OrbitRig", "sensitivity": 1.0, "followSharpness": 0}]}
]})";

// The pointers refer to systems owned by the engine `t`, so they are valid only after SetUp has
// loaded the scene and only as long as `t` lives. Each test gets a fresh fixture, but the cases of
// a loop inside one test share it.
struct FrontendControls : testing::Test {
  TestEngine t;
  TouchControls* touch = nullptr;
  engine::PlayerInput* input = nullptr;
  void SetUp() override {
    t.load(kControls);
    touch = &t->system<TouchControls>();
    input = &t->system<engine::PlayerInput>();
  }
};

TEST_F(FrontendControls, TheMoveStickMovesWhileHeldAndStopsWhenLifted) {
  touch->fingerDown(1, {240, 240});
  touch->fingerMove(1, {240 + 80, 240 + 80});
  t.frame();
  EXPECT_NEAR(input->move.x, 0.5f, 1e-3);
  EXPECT_NEAR(input->move.y, 0.5f, 1e-3);
  // The lift alone does not change the input checked here; the frame after it carries the zero
  // over.
  touch->fingerUp(1, {320, 320});
  t.frame();
  EXPECT_EQ(input->move, glm::vec2(0.0f));
}

// No fingerUp is sent in this test: the stop must come from the controls noticing that their group
// no longer takes touches, not from the finger.
TEST_F(FrontendControls, AStickHiddenUnderTheFingerLetsGo) {
  touch->fingerDown(1, {240, 400});
  t.frame();
  EXPECT_NEAR(input->move.y, 1.0f, 1e-3);
  // The story hides the controls (a cutscene): the player stops.
  t.component<engine::CanvasGroup>("HUD/PlayerControls").blocksRaycasts = false;
  t.frame();
  EXPECT_EQ(input->move, glm::vec2(0.0f));
}

TEST_F(FrontendControls, RunIsHeldByTheRunButtonOrShift) {
  // The button is 160 square and sits 80 in from the right edge and 300 up, so it spans 1680 to
  // 1840 by 300 to 460, with its centre at (1760, 380).
  touch->fingerDown(1, {1760, 380});
  t.frame();
  EXPECT_TRUE(input->run);
  touch->fingerUp(1, {1760, 380});
  t.frame();
  EXPECT_FALSE(input->run);
  // setKeys takes the state of all the keys at once, not a change to one of them, so an empty set
  // releases everything.
  touch->setKeys({.run = true});
  t.frame();
  EXPECT_TRUE(input->run);
}

// A display faster than the steps (or a quick finger) can give a press and
// its release before any step runs: the next step still sees it, once.
TEST_F(FrontendControls, APressQuickerThanAStepCountsForOneStep) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture; the controls are handed in as the
    // argument instead.
    void (*press)(TouchControls&);
    glm::vec2 move;
    bool run;
  } cases[] = {
      {"stick",
       [](TouchControls& c) {
         c.fingerDown(1, {240, 400});
         c.fingerUp(1, {240, 400});
       },
       {0, 1},
       false},
      {"run button",
       [](TouchControls& c) {
         c.fingerDown(1, {1760, 380});
         c.fingerUp(1, {1760, 380});
       },
       {0, 0},
       true},
      {"keys",
       [](TouchControls& c) {
         c.setKeys({.left = true, .run = true});
         c.setKeys({});
       },
       {-1, 0},
       true},
  };
  // The cases run one after another on the same controls, so each has to leave them at rest for
  // the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.press(*touch);
    t.frame();
    EXPECT_NEAR(input->move.x, c.move.x, 1e-3);
    EXPECT_NEAR(input->move.y, c.move.y, 1e-3);
    EXPECT_EQ(input->run, c.run);
    // The second frame proves that the remembered press is used up by one step. Without this the
    // player would walk on with no finger down.
    t.frame();
    EXPECT_EQ(input->move, glm::vec2(0.0f));
    EXPECT_FALSE(input->run);
  }
}

// A press that a step has seen ends with its release, as before.
TEST_F(FrontendControls, AHeldPressEndsWithItsRelease) {
  touch->setKeys({.forward = true});
  t.frame();
  touch->setKeys({});
  t.frame();
  EXPECT_EQ(input->move, glm::vec2(0.0f));
}

TEST_F(FrontendControls, TwoFingersWalkAndRunAtOnce) {
  touch->fingerDown(1, {240, 400});
  touch->fingerDown(2, {1760, 380});
  t.frame();
  EXPECT_NEAR(input->move.y, 1.0f, 1e-3);
  EXPECT_TRUE(input->run);
}

// Forward and right together would add up to (1, 1), about 1.41 long; the checks want it cut to
// length 1 with both parts still positive.
TEST_F(FrontendControls, KeysMoveNoFasterThanTheStick) {
  touch->setKeys({.forward = true, .right = true});
  t.frame();
  EXPECT_NEAR(glm::length(input->move), 1.0f, 1e-3);
  EXPECT_GT(input->move.x, 0.0f);
  EXPECT_GT(input->move.y, 0.0f);
  touch->setKeys({});
  t.frame();
  EXPECT_EQ(input->move, glm::vec2(0.0f));
}

// The controls may write the move only when one of them changes. If they wrote their resting zero
// on each step, the first of these three frames would wipe out the 0.6.
TEST_F(FrontendControls, AScriptedMoveHoldsWhileNoControlChanges) {
  input->setMove({0.0f, 0.6f});
  t.frames(3);
  EXPECT_NEAR(input->move.y, 0.6f, 1e-3);
}

TEST_F(FrontendControls, DraggingTheTrackPadTurnsTheCamera) {
  auto& rig = t.component<engine::OrbitRig>("Rig");
  // One frame runs before the angles are noted, so that they are the baseline the drag is measured
  // from.
  t.frame();
  const float yaw = rig.yaw, pitch = rig.pitch;
  // The pad covers the right half, from x = 960. The two moves come before a single frame and must
  // add up: 100 + 100 = 200 across and 40 up.
  touch->fingerDown(1, {1400, 500});
  touch->fingerMove(1, {1500, 500});
  touch->fingerMove(1, {1600, 540});
  t.frame();
  EXPECT_NEAR(rig.yaw - yaw, 200 * TouchControls::kPadDegreesPerUnit, 1e-3);
  // Dragging up looks up: the rig's pitch (down is positive) falls.
  EXPECT_NEAR(rig.pitch - pitch, -40 * TouchControls::kPadDegreesPerUnit, 1e-3);
  // Held still, the camera stays put.
  t.frame();
  EXPECT_NEAR(rig.yaw - yaw, 200 * TouchControls::kPadDegreesPerUnit, 1e-3);
}

TEST_F(FrontendControls, TheCarControlsDriveWhileShown) {
  // Hidden while walking: the same spots are the stick and the track pad.
  touch->fingerDown(1, {1760, 170});
  t.frame();
  EXPECT_EQ(input->move.y, 0.0f);
  // Lifted before the layout changes, so finger 1 can go down afresh on the throttle.
  touch->fingerUp(1, {1760, 170});

  t.find("HUD/PlayerControls/CarControls").setActive(true);
  // The steering button spans 80 to 260 on both axes, inside the stick's 80 to 400, so the stick
  // is hidden to leave that spot to the button.
  t.find("HUD/PlayerControls/MoveJoystick").setActive(false);
  touch->fingerDown(1, {1760, 170});  // throttle
  t.frame();
  EXPECT_NEAR(input->move.y, 1.0f, 1e-3);
  touch->fingerDown(2, {170, 170});  // and steer left
  t.frame();
  // Left and throttle give (-1, 1), scaled to about (-0.71, 0.71), which is why both limits are
  // 0.5 and the length is 1.
  EXPECT_LT(input->move.x, -0.5f);
  EXPECT_GT(input->move.y, 0.5f);
  EXPECT_NEAR(glm::length(input->move), 1.0f, 1e-3);
  touch->fingerUp(1, {1760, 170});
  touch->fingerUp(2, {170, 170});
  t.frame();
  EXPECT_EQ(input->move, glm::vec2(0.0f));
}

TEST_F(FrontendControls, AFingerOnNoControlReachesTheWorld) {
  // The pad would otherwise take the touch at (1400, 700), which lies in its half of the screen.
  t.find("HUD/PlayerControls/TrackPad").setActive(false);
  auto& pointer = t->system<engine::PointerSystem>();
  touch->fingerDown(7, {1400, 700});
  EXPECT_TRUE(pointer.isPressed());
  touch->fingerMove(7, {1450, 650});
  EXPECT_EQ(pointer.position(), glm::vec2(1450, 650));
  // A second finger does not steal the one pointer.
  touch->fingerDown(8, {1000, 900});
  EXPECT_EQ(pointer.position(), glm::vec2(1450, 650));
  touch->fingerUp(7, {1450, 650});
  // Finger 8 is still down here, yet the pointer is not handed over to it when finger 7 lifts.
  EXPECT_FALSE(pointer.isPressed());
}

TEST(FrontendWorldTouch, AFingerPicksWhatTheWindowShowsUnderIt) {
  // The camera's right is the screen's right: a finger right of the middle
  // picks what stands to the camera's right, one left of it what stands left.
  TestEngine t;
  t.load(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 1, -10], "components": [{"type": "Camera"}]},
    {"name": "Right", "position": [3, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "Left", "position": [-3, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}
  ]})");
  auto& touch = t->system<TouchControls>();
  auto& pointer = t->system<engine::PointerSystem>();
  // The canvas middle is x = 960, so 1240 and 680 are 280 to either side of it, level with the
  // camera at y = 540.
  touch.fingerDown(1, {1240, 540});
  ASSERT_NE(pointer.pressedObject(), nullptr);
  EXPECT_EQ(pointer.pressedObject()->name(), "Right");
  // The first finger must lift before the second goes down, because the pointer follows one finger
  // at a time.
  touch.fingerUp(1, {1240, 540});
  touch.fingerDown(2, {680, 540});
  ASSERT_NE(pointer.pressedObject(), nullptr);
  EXPECT_EQ(pointer.pressedObject()->name(), "Left");
}

// ---- the ad overlay ---------------------------------------------------------

struct Shown {
  // Empty until the ad ends, so a test can tell "still running" from any of the outcomes.
  std::optional<engine::ViewerOutcome> outcome;
  std::shared_ptr<engine::AdPresentation> make(
      engine::ViewerOutcome configured = engine::ViewerOutcome::watch()) {
    return std::make_shared<engine::AdPresentation>(
        "unit", engine::AdKind::Rewarded, configured, engine::Reward{"coins", 1},
        [this](const engine::ViewerOutcome& o) { outcome = o; });
  }
};

TEST(FrontendAdOverlay, ThePlayerDecidesTheOutcomeWithTheCloseButton) {
  const glm::vec2 canvas{1920, 1080};
  const glm::vec2 close = ORV::AdOverlay::closeButton(canvas).center();
  struct Case {
    const char* name;
    double watched;
    engine::ViewerBehaviour outcome;
  } cases[] = {
      {"closed during the countdown", 2.0, engine::ViewerBehaviour::CloseEarly},
      {"closed after it", ORV::AdOverlay::kCountdownSeconds + 0.1, engine::ViewerBehaviour::Watch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ORV::AdOverlay overlay;
    Shown shown;
    overlay.present(shown.make());
    // An update of zero seconds brings the waiting ad up without using any of its countdown.
    overlay.update(0.0);
    ASSERT_TRUE(overlay.showing());
    // The loop stops once the summed steps reach the watched time. The extra 0.1 in the second
    // case keeps rounding in that sum from leaving it just short of the countdown.
    for (double t = 0; t < c.watched; t += 0.1) overlay.update(0.1);
    EXPECT_FALSE(overlay.tap({100, 100}, canvas));  // elsewhere: nothing
    EXPECT_FALSE(shown.outcome);
    EXPECT_TRUE(overlay.tap(close, canvas));
    ASSERT_TRUE(shown.outcome);
    EXPECT_EQ(shown.outcome->behaviour, c.outcome);
    EXPECT_FALSE(overlay.showing());
  }
}

TEST(FrontendAdOverlay, AdsFromTheNetworkThreadShowOneAfterAnother) {
  ORV::AdOverlay overlay;
  Shown first, second, failing;
  std::thread network([&] {
    overlay.present(first.make());
    overlay.present(failing.make(engine::ViewerOutcome::failToShow("No ad to show")));
    overlay.present(second.make());
  });
  // Joining first makes the order of the three ads certain and leaves the rest of the test to one
  // thread.
  network.join();
  overlay.update(0.0);
  EXPECT_EQ(overlay.current()->adUnitId(), "unit");
  overlay.tap(ORV::AdOverlay::closeButton({1920, 1080}).center(), {1920, 1080});
  // An ad that cannot show fails at once; the next one comes up.
  overlay.update(0.0);
  ASSERT_TRUE(failing.outcome);
  EXPECT_EQ(failing.outcome->behaviour, engine::ViewerBehaviour::FailToShow);
  EXPECT_EQ(failing.outcome->failMessage, "No ad to show");
  EXPECT_TRUE(overlay.showing());
  EXPECT_FALSE(second.outcome);
  // The ad on screen is ended as well, and its callback still runs, reporting an early close.
  overlay.dismissAll();
  ASSERT_TRUE(second.outcome);
  EXPECT_EQ(second.outcome->behaviour, engine::ViewerBehaviour::CloseEarly);
}

TEST_F(FrontendControls, AShownAdTakesEveryFinger) {
  auto overlay = std::make_shared<ORV::AdOverlay>();
  t->provide<ORV::AdOverlay>(overlay);
  Shown shown;
  overlay->present(shown.make());
  overlay->update(0.0);
  // The whole countdown passes in one update, which must follow the one that brought the ad up.
  // From here on a close counts as watched.
  overlay->update(ORV::AdOverlay::kCountdownSeconds);
  touch->fingerDown(1, {240, 400});  // the stick under the ad
  t.frame();
  EXPECT_EQ(input->move, glm::vec2(0.0f));
  const glm::vec2 close = ORV::AdOverlay::closeButton({1920, 1080}).center();
  // The finger went down over the stick and lifts on the close button: the tap is judged by where
  // it lifts.
  touch->fingerUp(1, close);
  ASSERT_TRUE(shown.outcome);
  EXPECT_EQ(shown.outcome->behaviour, engine::ViewerBehaviour::Watch);
}

}  // namespace
