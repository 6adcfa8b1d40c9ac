// Each of levels 3 to 9 of data/scenes played through the way a player would:
// steering the walker (or the car) with the move axes, pressing the HUD's
// action button where the level offers it.

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtx/string_cast.hpp>
#include <glm/gtx/vector_angle.hpp>

#include "engine/animation/Animator.h"
#include "engine/ik/FullBodyIK.h"
#include "engine/input/Pointer.h"
#include "engine/movement/PlayerInput.h"
#include "engine/paths/Path.h"
#include "engine/services/AnalyticsMemory.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "flow/LevelManager.h"
#include "minigames/LapCounter.h"
#include "player/motion/LerpThisTransform.h"
#include "player/motion/RagDoll.h"
#include "story/DialogueManager.h"
#include "story/LevelTimer.h"
#include "support/TestEngine.h"

using ORV::DialogueManager;
using ORV::LapCounter;
using ORV::LerpThisTransform;
using ORV::LevelTimer;
using ORV::RagDoll;
using testing_support::TestEngine;

namespace {

const char* const kPhoneProp =
    "Player/Rig/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand/Props/Phone";

struct Play {
  explicit Play(int level) : e(ORV_SOURCE_DATA_DIR "/scenes") {
    analytics = std::make_shared<engine::MemoryAnalytics>(*e);
    e->provide<engine::AnalyticsSdk>(analytics);
    e->settings().set("SelectedLevel", level);
    e->loadScene("Gameplay", engine::LoadMode::Single);
    e.run(1.1);
  }

  bool active(const std::string& path) {
    engine::SceneObject* o = e->findObject(path);
    return o && o->activeInHierarchy();
  }

  // Heads for `target` on the ground (walking, running, or driving when the
  // car is out) until `done` holds; false when `seconds` run out first.
  bool goTo(glm::vec3 target, const std::function<bool()>& done, double seconds = 30.0) {
    auto& input = e->system<engine::PlayerInput>();
    for (int frame = 0; frame < seconds * 60; ++frame) {
      if (done()) {
        input.setMove({0, 0});
        input.run = false;
        return true;
      }
      engine::SceneObject& player = e.find("Player");
      glm::vec3 to = target - player.position();
      to.y = 0;
      if (glm::length(to) < 0.05f) {
        input.setMove({0, 0});
      } else if (active("Player/Car")) {
        glm::vec3 ahead = player.forward();
        ahead.y = 0;
        const float angle = glm::degrees(
            glm::orientedAngle(glm::normalize(ahead), glm::normalize(to), glm::vec3(0, 1, 0)));
        input.setMove({std::clamp(angle / 30.0f, -1.0f, 1.0f), 0.8f});
      } else {
        // The move axes are the camera rig's.
        const engine::SceneObject& rig = e.find("CameraRig");
        glm::vec3 ahead = rig.forward(), side = rig.right();
        ahead.y = side.y = 0;
        to = glm::normalize(to);
        input.setMove({glm::dot(to, glm::normalize(side)), glm::dot(to, glm::normalize(ahead))});
        input.run = true;
      }
      e.frame();
    }
    return done();
  }
  bool waitFor(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < seconds * 60 && !done(); ++frame) e.frame();
    return done();
  }
  bool pressAction() {
    auto* button = e->findObject("HUD/PlayerControls/ActionButton");
    if (!button || !button->getComponent<engine::Button>()->press()) return false;
    e.frame();
    return true;
  }
  // Taps a button anywhere in the scenes; false when the tap was refused.
  bool press(const std::string& path) {
    auto* o = e->findObject(path);
    if (!o || !o->getComponent<engine::Button>()->press()) return false;
    e.frame();
    return true;
  }
  std::string hint() { return e.component<engine::Text>("HUD/HintPanel/HintText").plainText(); }
  // The open dialogue panel of the running level shows `who`'s line.
  bool says(const std::string& who) {
    for (auto* m : e->findObjectsOfType<DialogueManager>())
      if (m->isActiveAndEnabled() && m->dialoguePanel->localScale().x > 0.5f &&
          m->dialogueText->plainText().find(who) != std::string::npos)
        return true;
    return false;
  }
  // Taps the running dialogue's continue button `lines` times, as a reader
  // would, once the panel has opened.
  bool continueDialogue(int lines) {
    for (int i = 0; i < lines; ++i) {
      e.run(0.4);
      bool pressed = false;
      for (auto* m : e->findObjectsOfType<DialogueManager>())
        if (m->isActiveAndEnabled()) pressed = m->continueBtn->press();
      if (!pressed) return false;
      e.frame();
    }
    return true;
  }
  bool completed() { return active("HUD/CompletePanel"); }
  bool reported(const std::string& event) {
    const auto& v = analytics->events();
    return std::find(v.begin(), v.end(), event) != v.end();
  }
  glm::vec3 playerAt() { return e.find("Player").position(); }
  bool near(glm::vec3 at) { return glm::distance(playerAt(), at) < 0.5f; }

  TestEngine e;
  std::shared_ptr<engine::MemoryAnalytics> analytics;
};

TEST(Levels, Level4InvitationOutfitAndTheFlyerPhoto) {
  Play p(4);
  ASSERT_TRUE(p.waitFor([&] { return !p.active("Levels/Level4/Cutscene"); }, 7.0));
  EXPECT_TRUE(p.active("Player/Body/Outfits/Casual"));
  EXPECT_TRUE(p.hint().find("Nino") != std::string::npos) << p.hint();
  // The bus stop only shows up once Nino has told of it.
  EXPECT_FALSE(p.active("Levels/Level4/BusStop/Zone"));

  ASSERT_TRUE(p.goTo({-8.5, 0, 2.6}, [&] { return p.says("Nino:"); }));
  ASSERT_TRUE(p.continueDialogue(3));
  EXPECT_TRUE(p.active("HUD/PlayerControls/MoveJoystick"));
  ASSERT_TRUE(p.active("Levels/Level4/BusStop/Zone"));

  // Kit at the stop: the wind took the last card over the road. The card is
  // found by looking, not by a marker.
  ASSERT_TRUE(p.goTo({10.9, 0, -23.6}, [&] { return p.says("Kit:"); }));
  EXPECT_FALSE(p.active("Levels/Level4/BusStop/Zone"));
  EXPECT_FALSE(p.active("Levels/Level4/Card/Zone"));
  ASSERT_TRUE(p.continueDialogue(2));
  EXPECT_TRUE(p.hint().find("invitation") != std::string::npos) << p.hint();
  ASSERT_TRUE(p.goTo({13.4, 0, -23.6}, [&] { return p.near({13.4, 0, -23.6}); }));
  ASSERT_TRUE(
      p.goTo({15.6, 0, -36.0}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  // The card sits in Sam's right hand.
  engine::SceneObject* card = p.e->findObject(
      "Player/Rig/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand/Invitation");
  ASSERT_NE(card, nullptr);
  EXPECT_LT(glm::length(card->localPosition()), 1e-5f);
  EXPECT_FALSE(p.active("Levels/Level4/Card/Zone"));

  // Round Lena, who stands in front of the club.
  ASSERT_TRUE(p.goTo({31.5, 0, -30}, [&] { return p.near({31.5, 0, -30}); }));
  ASSERT_TRUE(p.goTo({31.5, 0, -35.6}, [&] { return p.says("Bruno:"); }));
  // A focus shot: the controls are hidden while Bruno talks.
  EXPECT_EQ(p.e.component<engine::CanvasGroup>("HUD/PlayerControls").alpha, 0.0f);
  ASSERT_TRUE(p.continueDialogue(2));
  // Bruno keeps the card; Lena dresses Sam for the party.
  EXPECT_FALSE(card->activeInHierarchy());
  // Lena's talk follows once Bruno's focus shot has let go.
  ASSERT_TRUE(p.waitFor([&] { return p.says("Lena:"); }, 1.0));
  EXPECT_TRUE(p.active("Player/Body/Outfits/Party"));
  EXPECT_FALSE(p.active("Player/Body/Outfits/Casual"));
  ASSERT_TRUE(p.continueDialogue(2));

  // The photo: Sam glides into the line-up and the pose buttons come up one
  // model at a time.
  ASSERT_TRUE(p.active("Levels/Level4/PhotoUI/PoseSam"));
  EXPECT_FALSE(p.active("HUD/PlayerControls/MoveJoystick"));
  p.e.run(2.1);
  EXPECT_LT(glm::distance(p.playerAt(), glm::vec3(27, 0, -37.6)), 0.05f)
      << glm::to_string(p.playerAt());
  struct Turn {
    const char* button;
    int presses;
    const char* character;  // whose animator shows the pose
    const char* state;      // the last pose pressed
    const char* hint;       // after confirming
  };
  const Turn turns[] = {
      {"PoseSam", 2, "Player", "F_Pose1", "Mira"},
      {"PoseMira", 1, "Levels/Level4/Club/Mira", "F_PoseSit2", "Corin"},
      {"PoseCorin", 2, "Levels/Level4/Club/Corin", "M_PoseSit4", "Dorian"},
      {"PoseDorian", 1, "Levels/Level4/Club/Dorian", "M_Pose5", nullptr},
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.button);
    for (int i = 0; i < t.presses; ++i)
      ASSERT_TRUE(p.press(std::string("Levels/Level4/PhotoUI/") + t.button));
    p.e.run(0.5);
    auto& animator = p.e.component<engine::Animator>(t.character);
    const int action = animator.getLayerIndex("Action");
    EXPECT_EQ(animator.isInTransition(action) ? animator.nextState(action)
                                              : animator.currentState(action),
              t.state);
    ASSERT_TRUE(p.press("Levels/Level4/PhotoUI/Confirm"));
    if (t.hint) {
      EXPECT_TRUE(p.hint().find(t.hint) != std::string::npos) << p.hint();
    }
  }
  EXPECT_FALSE(p.active("Levels/Level4/PhotoUI/Confirm"));
  ASSERT_TRUE(p.press("Levels/Level4/PhotoUI/TakePhoto"));
  EXPECT_FALSE(p.completed());
  ASSERT_TRUE(p.waitFor([&] { return p.says("Lena:"); }, 2.0));
  ASSERT_TRUE(p.continueDialogue(3));
  // Lena sends Sam back to Bruno for the VIP list; his lines end the level.
  EXPECT_FALSE(p.completed());
  ASSERT_TRUE(p.goTo({31.5, 0, -35.6}, [&] { return p.says("Bruno:"); }));
  ASSERT_TRUE(p.continueDialogue(2));
  EXPECT_TRUE(p.completed());
  EXPECT_TRUE(p.active("HUD/PlayerControls/MoveJoystick"));
  EXPECT_TRUE(p.reported("Level_completed_mode_1_4"));
}

TEST(Levels, Level5TestDriveThroughTheCheckpointsOntoTheLift) {
  Play p(5);
  ASSERT_TRUE(p.waitFor([&] { return !p.active("Levels/Level5/Cutscene"); }, 6.0));
  ASSERT_TRUE(p.goTo({0, 0, 23}, [&] { return p.says("Reyes:"); }));
  ASSERT_TRUE(p.continueDialogue(3));
  ASSERT_TRUE(p.goTo({0.3, 0, 14.2}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  // Into the driver's seat, then the car comes out under Sam.
  ASSERT_TRUE(p.waitFor([&] { return p.active("Player/Car"); }, 1.0));
  EXPECT_TRUE(p.e.logged("PLAYER TELEPORTED to: (2.20, 0.00, 14.00)"));
  EXPECT_FALSE(p.active("Levels/Level5/ParkedCar"));
  EXPECT_TRUE(p.active("HUD/PlayerControls/CarControls"));

  // Nino flags the car down a few metres on: the kerb spot takes it in, and
  // only his news raises the first checkpoint.
  EXPECT_FALSE(p.active("Levels/Level5/Checkpoints/CP1"));
  ASSERT_TRUE(p.goTo({2.2, 0, 10.8}, [&] { return !p.active("Levels/Level5/Nino/StopZone"); }));
  ASSERT_TRUE(p.waitFor([&] { return p.says("Nino:"); }, 3.0));
  EXPECT_LT(glm::distance(p.playerAt(), glm::vec3(2.2, 0, 7.6)), 0.3f)
      << glm::to_string(p.playerAt());
  EXPECT_FALSE(p.active("Levels/Level5/Checkpoints/CP1"));
  ASSERT_TRUE(p.continueDialogue(3));

  // One checkpoint stands at a time; driving through it raises the next.
  struct Stop {
    glm::vec3 at;
    const char* checkpoint;
    const char* next;
  };
  const Stop stops[] = {
      {{2, 0, -4}, "Levels/Level5/Checkpoints/CP1", "Levels/Level5/Checkpoints/CP2"},
      {{16, 0, -30}, "Levels/Level5/Checkpoints/CP2", "Levels/Level5/Checkpoints/CP3"},
      {{44, 0, -12}, "Levels/Level5/Checkpoints/CP3", "Levels/Level5/Garage/LiftZone"},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.checkpoint);
    EXPECT_TRUE(p.active(s.checkpoint));
    EXPECT_FALSE(p.active(s.next));
    ASSERT_TRUE(p.goTo(s.at, [&] { return p.active(s.next); })) << glm::to_string(p.playerAt());
    EXPECT_FALSE(p.active(s.checkpoint));
  }
  ASSERT_TRUE(p.goTo({44, 0, 5.5}, [&] { return !p.active("Levels/Level5/Garage/LiftZone"); }));
  // The lift guides the car in: whatever speed it came at, it ends on the spot.
  p.e.run(2.0);
  EXPECT_LT(glm::distance(p.playerAt(), glm::vec3(44, 0, 9.5)), 0.3f)
      << glm::to_string(p.playerAt());
  ASSERT_TRUE(p.waitFor([&] { return !p.active("Player/Car"); }, 0.5));
  EXPECT_TRUE(p.active("Levels/Level5/Garage/CarOnLift"));
  ASSERT_TRUE(p.waitFor([&] { return p.says("Gus:"); }, 2.0));
  EXPECT_LT(glm::distance(p.playerAt(), glm::vec3(41.6, 0, 10)), 0.05f)
      << glm::to_string(p.playerAt());
  EXPECT_TRUE(p.active("Player/Body"));
  EXPECT_TRUE(p.active("HUD/PlayerControls/MoveJoystick"));
  EXPECT_FALSE(p.active("HUD/PlayerControls/LookJoystick")) << "the track pad, as before the drive";
  ASSERT_TRUE(p.continueDialogue(4));
  EXPECT_FALSE(p.completed());
  // The search: three pieces of the van's tail light on the forecourt, one
  // glinting at a time; the last holds the thread, and Sam's two lines send
  // Sam back to Gus, whose word wins the level.
  const std::pair<glm::vec3, const char*> pieces[] = {
      {{40.2, 0, 3.6}, "Shards"}, {{48.2, 0, 3.2}, "Shards2"}, {{49.2, 0, 12.6}, "Shards3"}};
  for (const auto& [at, name] : pieces) {
    SCOPED_TRACE(name);
    const std::string piece = std::string("Levels/Level5/Garage/") + name;
    ASSERT_TRUE(p.active(piece));
    ASSERT_TRUE(p.goTo(at, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
    ASSERT_TRUE(p.pressAction());
    EXPECT_FALSE(p.active(piece + "/Glass"));
  }
  ASSERT_TRUE(p.waitFor([&] { return p.says("Sam:"); }, 1.0));
  ASSERT_TRUE(p.continueDialogue(2));
  EXPECT_FALSE(p.completed());
  EXPECT_TRUE(p.waitFor([&] { return p.active("HUD/PlayerControls/MoveJoystick"); }, 0.5))
      << "Sam walks on once the lines are over";
  ASSERT_TRUE(p.goTo({49.2, 0, 9.6}, [&] { return p.says("Gus: A ribbon thread"); }));
  ASSERT_TRUE(p.continueDialogue(2));
  EXPECT_FALSE(p.completed());
  // His van back on the ring road: after it, down the service road, too late
  // to catch it on foot; Sam's two lines there win the level.
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level5/Van"); }, 0.5));
  ASSERT_TRUE(p.goTo({44, 0, -21}, [&] { return p.says("Sam: Too fast"); }));
  EXPECT_LT(p.e.find("Levels/Level5/Van").position().x, 44.0f) << "the van is past, going west";
  ASSERT_TRUE(p.continueDialogue(2));
  EXPECT_TRUE(p.completed());
  // The lift went up with Gus's first line.
  EXPECT_NEAR(p.e.find("Levels/Level5/Garage/CarOnLift").position().y, 1.5f, 0.01f);
  EXPECT_TRUE(p.reported("Level_completed_mode_1_5"));
}

// Level 6 up to the swimming race: the bottle carried in both hands and
// handed over, then through the changing hut's door onto the pool deck.
void playLevel6ToTheRace(Play& p) {
  const std::string rightHand = "Player/Rig/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand";
  engine::SceneObject* bottle = p.e->findObject("Levels/Level6/Bottle");
  ASSERT_NE(bottle, nullptr);
  auto& samIK = p.e.component<engine::FullBodyIK>("Player/IK");
  auto& maraIK = p.e.component<engine::FullBodyIK>("Levels/Level6/Mara/IK");

  ASSERT_TRUE(p.waitFor([&] { return !p.active("Levels/Level6/Cutscene"); }, 6.0));
  EXPECT_TRUE(p.active("Player/Body/Outfits/Sports"));
  ASSERT_TRUE(p.goTo({-27.5, 0, -7.2}, [&] { return p.says("Mara:"); }));
  ASSERT_TRUE(p.continueDialogue(2));
  ASSERT_TRUE(p.active("Levels/Level6/Cooler/Zone"));
  // Round the pool's corner to the cooler by the bakery.
  ASSERT_TRUE(p.goTo({-20, 0, -5.5}, [&] { return p.near({-20, 0, -5.5}); }));
  ASSERT_TRUE(p.goTo({-19.1, 0, 1.5}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  // In the right hand, the left hand on its grip; it goes where Sam goes.
  EXPECT_EQ(bottle->parent(), p.e->findObject(rightHand));
  EXPECT_EQ(samIK.leftHand.target.get(), p.e->findObject(rightHand + "/Bottle/Grip"));
  EXPECT_EQ(samIK.leftHand.positionWeight, 1.0f);
  ASSERT_TRUE(p.goTo({-20, 0, -5.5}, [&] { return p.near({-20, 0, -5.5}); }));
  ASSERT_TRUE(
      p.goTo({-27.5, 0, -7.4}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  EXPECT_LT(glm::distance(bottle->position(), p.e.find(rightHand).position()), 1e-4f);

  // The hand-over: Mara's hand reaches for the bottle while Sam still holds it.
  ASSERT_TRUE(p.pressAction());
  EXPECT_EQ(maraIK.rightHand.target.get(), p.e->findObject(rightHand + "/Bottle/Grip"));
  EXPECT_EQ(maraIK.rightHand.positionWeight, 1.0f);
  EXPECT_TRUE(bottle->activeInHierarchy());
  ASSERT_TRUE(p.waitFor([&] { return p.says("Mara:"); }, 1.5));
  EXPECT_FALSE(bottle->activeInHierarchy());
  EXPECT_EQ(samIK.leftHand.positionWeight, 0.0f);
  EXPECT_EQ(maraIK.rightHand.positionWeight, 0.0f);
  EXPECT_TRUE(p.active("Levels/Level6/Mara/Rig/RightHand/Bottle"));
  ASSERT_TRUE(p.continueDialogue(3));

  // The hut's door leads onto the deck; the race takes over the screen, and
  // its standings come up with it (not over the cutscene and the errand).
  EXPECT_FALSE(p.active("Levels/Level6/RaceUI/Standings"));
  ASSERT_TRUE(p.goTo({-36.6, 0, -7}, [&] { return p.active("Levels/Level6/Race"); }));
  EXPECT_TRUE(p.active("Levels/Level6/RaceUI/Standings"));
  EXPECT_FALSE(p.active("Player/Body"));
  EXPECT_EQ(p.e.component<engine::CanvasGroup>("HUD/PlayerControls").alpha, 0.0f);
  EXPECT_TRUE(p.active("Levels/Level6/Race/Assets/Sam"));
  p.e.run(0.6);
  EXPECT_LT(glm::distance(p.playerAt(), glm::vec3(-33, 0, -5.2)), 0.05f)
      << glm::to_string(p.playerAt());
  // The countdown runs 5 s; no strokes until the race is on.
  EXPECT_FALSE(p.active("Levels/Level6/RaceUI/TapTap"));
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level6/RaceUI/TapTap"); }, 5.0));
  EXPECT_FALSE(p.active("Levels/Level6/Pool/Cam321"));
}

TEST(Levels, Level6WaterForTheCoachThenTheSwimmingRace) {
  Play p(6);
  playLevel6ToTheRace(p);
  if (testing::Test::HasFatalFailure()) return;
  auto& sam = p.e.component<LapCounter>("Levels/Level6/Pool/Laps/Sam");
  auto& ines = p.e.component<LapCounter>("Levels/Level6/Pool/Laps/Ines");
  // Strokes a second apart, on whichever button is up.
  for (int second = 0; second < 30 && sam.laps() < 5; ++second) {
    ASSERT_TRUE(p.press(p.active("Levels/Level6/RaceUI/TapTap/Tap1")
                            ? "Levels/Level6/RaceUI/TapTap/Tap1"
                            : "Levels/Level6/RaceUI/TapTap/Tap2"));
    p.waitFor([&] { return sam.laps() == 5; }, 1.0);
  }
  EXPECT_EQ(sam.laps(), 5);
  // Mara's word on the deck ends the level.
  EXPECT_FALSE(p.completed());
  ASSERT_TRUE(p.waitFor([&] { return p.says("Mara:"); }, 2.0));
  ASSERT_TRUE(p.continueDialogue(2));
  ASSERT_TRUE(p.completed());
  EXPECT_LT(ines.laps(), 5);
  EXPECT_EQ(p.e.component<engine::Text>("Levels/Level6/RaceUI/Standings/Sam/Count").text, "Finish");
  // Out of the water: Sam's body is back and the race is gone; the win's
  // shot holds under the complete panel, without the walking controls.
  EXPECT_TRUE(p.active("Player/Body"));
  EXPECT_TRUE(p.active("Levels/Level6/WinCam"));
  EXPECT_EQ(p.e.component<engine::CanvasGroup>("HUD/PlayerControls").alpha, 0.0f);
  EXPECT_FALSE(p.active("Levels/Level6/Race"));
  EXPECT_FALSE(p.active("Levels/Level6/RaceUI"));
  EXPECT_EQ(p.e.component<engine::PathCart>("Levels/Level6/Pool/Ines").speed, 0.0f);
  EXPECT_TRUE(p.reported("Level_completed_mode_1_6"));
  EXPECT_FALSE(p.reported("Level_failed_mode_1_6"));
}

TEST(Levels, Level6IsLostWithoutStrokes) {
  Play p(6);
  playLevel6ToTheRace(p);
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(p.waitFor([&] { return p.active("HUD/FailPanel"); }, 40.0));
  EXPECT_EQ(p.e.component<LapCounter>("Levels/Level6/Pool/Laps/Ines").laps(), 5);
  EXPECT_LT(p.e.component<LapCounter>("Levels/Level6/Pool/Laps/Sam").laps(), 5);
  EXPECT_FALSE(p.completed());
  EXPECT_TRUE(p.reported("Level_failed_mode_1_6"));
  EXPECT_TRUE(p.active("Player/Body"));
}

// The chase: the clock shows on the HUD once the cutscene is over, Nino's
// marker leads to the phone, the runner trips in slow motion at the crate,
// and catching him stops the clock before his four lines. Then the search,
// one place leading to the next (the crate, the cab, the back of the van),
// and Sam's call to the station ends the level.
TEST(Levels, Level7CatchTheRunnerBeforeTheClockRunsOut) {
  Play p(7);
  EXPECT_TRUE(p.active("Levels/Level7/Cutscene"));
  EXPECT_FALSE(p.active("Levels/Level7/ClockUI"));
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level7/ClockUI"); }, 6.0));
  auto& clock = p.e.component<LevelTimer>("Levels/Level7/Clock");
  EXPECT_TRUE(clock.running());
  EXPECT_EQ(p.e.component<engine::Text>("Levels/Level7/ClockUI").text, "Time left: <b>0:40</b>");

  ASSERT_TRUE(p.goTo({-8, 0, 11}, [&] { return p.active("Levels/Level7/Park/Phone"); }));
  // Down the alley after him, north of the parked car.
  p.goTo(
      {-8, 0, 2.5}, [] { return false; }, 2.0);
  p.goTo(
      {-17.5, 0, 2}, [] { return false; }, 2.5);
  ASSERT_TRUE(
      p.goTo({-19.5, 0, -6.2}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  EXPECT_TRUE(p.active(kPhoneProp));
  EXPECT_FALSE(p.active("Levels/Level7/Park/Phone"));

  auto& ragdoll = p.e.component<RagDoll>("Levels/Level7/Runner");
  ASSERT_TRUE(p.goTo({-18, 0, -26}, [&] { return ragdoll.enabled(); }));
  EXPECT_NEAR(p.e->time().timeScale, 0.3, 1e-6) << "slow motion as he trips";
  EXPECT_TRUE(p.active("Levels/Level7/TripCam"));
  ASSERT_TRUE(p.waitFor([&] { return p.e->time().timeScale == 1.0; }, 2.5));
  ASSERT_TRUE(p.goTo({-17.7, 0, -28}, [&] { return !p.active("Levels/Level7/Runner/CatchZone"); }));
  EXPECT_FALSE(clock.running());
  EXPECT_GT(clock.remaining(), 10.0f);
  ASSERT_TRUE(p.waitFor(
      [&] { return !p.e.component<engine::Animator>("Levels/Level7/Runner").enabled(); }, 4.0))
      << "down for good";
  for (int line = 0; line < 4; ++line) {
    p.e.run(0.8);
    ASSERT_TRUE(p.press("Levels/Level7/DialogueManager/Panel/Continue")) << line;
  }
  // The search: the back of the van stays shut until the crate and the cab
  // have been seen to.
  const auto searchAt = [&](glm::vec3 at, const char* line, int lines) {
    EXPECT_TRUE(p.goTo(at, [&] { return p.active("HUD/PlayerControls/ActionButton"); })) << line;
    EXPECT_TRUE(p.pressAction()) << line;
    EXPECT_TRUE(p.waitFor([&] { return p.says(line); }, 1.0)) << line;
    EXPECT_TRUE(p.continueDialogue(lines)) << line;
  };
  p.goTo(
      {-15.8, 0, -28.5}, [] { return false; }, 1.0);
  EXPECT_FALSE(p.active("Levels/Level7/BackZone"));
  searchAt({-15.9, 0, -32.6}, "Sam: Nothing but straw", 1);
  EXPECT_FALSE(p.active("Levels/Level7/BackZone"));
  p.e.run(0.6);
  searchAt({-14.8, 0, -33.7}, "Sam: His keys", 2);
  p.e.run(0.6);
  EXPECT_FALSE(p.completed());
  // The back of his van: the doors open on the delivery note and Sam says
  // what it means; then the call to Reyes ends the level.
  ASSERT_TRUE(
      p.goTo({-21.2, 0, -33.8}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  EXPECT_TRUE(p.active("Levels/Level7/Van/OpenDoors/Note"));
  EXPECT_FALSE(p.active("Levels/Level7/Van/Doors"));
  ASSERT_TRUE(p.waitFor([&] { return p.says("Sam: Empty"); }, 1.0));
  ASSERT_TRUE(p.continueDialogue(2));
  EXPECT_FALSE(p.completed());
  ASSERT_TRUE(p.waitFor([&] { return p.says("Sam: Reyes, it's Sam."); }, 2.0));
  ASSERT_TRUE(p.continueDialogue(3));
  ASSERT_TRUE(p.waitFor([&] { return p.completed(); }, 1.0));
  EXPECT_TRUE(p.reported("Level_completed_mode_1_7"));
  p.e.run(45.0);
  EXPECT_FALSE(p.active("HUD/FailPanel")) << "the stopped clock never runs out";
}

TEST(Levels, Level7OutOfTimeFailsAndTryAgainStartsOver) {
  Play p(7);
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level7/ClockUI"); }, 6.0));
  const double started = p.e->time().time;
  ASSERT_TRUE(p.waitFor([&] { return p.active("HUD/FailPanel"); }, 45.0));
  EXPECT_NEAR(p.e->time().time - started, 40.0, 0.1) << "game seconds";
  EXPECT_TRUE(p.reported("Level_failed_mode_1_7"));
  EXPECT_FALSE(p.active("Levels/Level7/Runner")) << "the van got away";
  EXPECT_EQ(p.e.component<engine::Text>("Levels/Level7/ClockUI").text,
            "Time left: <b><color=#FF5040>0:00</color></b>");

  ASSERT_TRUE(p.press("HUD/FailPanel/Restart"));
  p.e.run(1.1);
  EXPECT_TRUE(p.active("Levels/Level7/Cutscene")) << "from the start";
  EXPECT_FALSE(p.active("Levels/Level7/ClockUI"));
  EXPECT_FALSE(p.e.component<LevelTimer>("Levels/Level7/Clock").running());
  EXPECT_TRUE(p.active("Levels/Level7/Runner"));
}

// The action Sam's animator plays or is fading into.
std::string samsAction(Play& p) {
  const auto& layer = p.e.component<engine::Animator>("Player").layers[1];
  return layer.next.empty() ? layer.state : layer.next;
}

// Up the tower: Mara's check-in opens the lift, the platform and the player
// glide up together, the gate shuts behind on the roof, and the line starts
// the final at the stand.
void upToTheLine(Play& p) {
  engine::SceneObject* bow = p.e->findObject("Levels/Level8/Range/SamBow");
  ASSERT_NE(bow, nullptr);
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level8/Foot/MaraZone"); }, 6.0));
  ASSERT_TRUE(p.goTo({-19.5, 0, -35.5}, [&] { return !p.active("Levels/Level8/Foot/MaraZone"); }));
  for (int line = 0; line < 3; ++line) {
    p.e.run(0.8);
    ASSERT_TRUE(p.press("Levels/Level8/DialogueManager/Panel/Continue")) << line;
  }
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level8/LiftPad"); }, 1.0));
  auto& lift = p.e.component<LerpThisTransform>("Levels/Level8/Lift");
  ASSERT_TRUE(p.goTo({-23, 0, -42}, [&] { return lift.gliding(); }));
  EXPECT_FALSE(p.active("HUD/PlayerControls/MoveJoystick"));
  p.e.run(1.0);
  EXPECT_NEAR(p.e.find("Levels/Level8/Lift").position().y, 10.0f, 0.3f);
  EXPECT_NEAR(p.playerAt().y, 10.0f, 0.4f) << "riding the platform";
  // On the roof, after the view: the rivals at the line, then the lookout;
  // only then the shooting line.
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level8/Roof/KitZone"); }, 8.0));
  EXPECT_TRUE(p.active("Levels/Level8/Tower/Gate"));
  EXPECT_NEAR(p.playerAt().y, 20.0f, 0.1f) << "on the roof";
  ASSERT_TRUE(p.goTo({-30, 20, -40.2}, [&] { return p.says("Kit:"); }));
  ASSERT_TRUE(p.continueDialogue(3));
  EXPECT_FALSE(p.active("Levels/Level8/Range/Line"));
  ASSERT_TRUE(
      p.goTo({-26.5, 20, -44.8}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  EXPECT_TRUE(p.active("Levels/Level8/Roof/LookoutCam"));
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level8/Range/Line"); }, 5.0));
  ASSERT_TRUE(p.goTo({-30, 20, -41}, [&] { return p.active("Levels/Level8/GameUI"); }));
  p.e.run(0.7);
  EXPECT_LT(glm::distance(p.playerAt(), glm::vec3(-30, 20, -40.6)), 0.1f)
      << glm::to_string(p.playerAt());
  // The bow goes into Sam's left hand, and Start draws it.
  EXPECT_EQ(bow->parent(),
            p.e->findObject("Player/Rig/Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand"));
  ASSERT_TRUE(p.press("Levels/Level8/GameUI/StartPanel/Start"));
  p.e.run(0.3);
  EXPECT_EQ(samsAction(p), "ArcheryAim");
}

struct ArcheryCase {
  const char* name;
  double aimFor;      // seconds after the aim (re)starts, round one
  double windAimFor;  // the same in the wind round; < 0: round one is lost
  const char* hitText;
  const char* missText;
  bool wins;
};

// Three shots of one round at `aimFor` after each (re)start of its aim; the
// round's start was pressed `sinceStart` seconds ago. The rivals shoot in
// turn after each of Sam's arrows, with `arrows` flying, while the button
// is away.
void shootRound(Play& p, const char* button, double aimFor, double sinceStart, const char* kitArrow,
                const char* inesArrow) {
  for (int shot = 0; shot < 3; ++shot) {
    // Each press runs a frame; a shot restarts the aim 3.5 s after its press.
    p.e.run(aimFor - 1.0 / 60 - (shot == 0 ? sinceStart : 0.0));
    ASSERT_TRUE(p.press(button)) << button << " " << shot;
    p.e.run(0.1);
    EXPECT_EQ(samsAction(p), "Idle");
    EXPECT_FALSE(p.active(button));
    EXPECT_TRUE(p.active("Levels/Level8/GameUI/Waiting"));
    if (shot < 2) {
      p.e.run(3.4 - 1.0 / 60);
      EXPECT_TRUE(p.active(kitArrow));
      EXPECT_TRUE(p.active(inesArrow));
      EXPECT_EQ(samsAction(p), "ArcheryAim");
    }
  }
}

class Level8Final : public ::testing::TestWithParam<ArcheryCase> {};

TEST_P(Level8Final, TwoRoundsOfThreeBullsWinThreeOffTheBullInEitherLose) {
  const ArcheryCase& c = GetParam();
  Play p(8);
  upToTheLine(p);
  if (HasFatalFailure()) return;
  shootRound(p, "Levels/Level8/GameUI/Shoot", c.aimFor, 0.3, "Levels/Level8/Range/KitArrow",
             "Levels/Level8/Range/InesArrow");
  if (HasFatalFailure()) return;
  if (c.windAimFor >= 0) {
    // The tie is told at the line; then the wind round, its counts from 0.
    ASSERT_TRUE(p.waitFor([&] { return p.says("Ines: Three bulls each"); }, 4.5));
    EXPECT_FALSE(p.active("Levels/Level8/GameUI"));
    ASSERT_TRUE(p.continueDialogue(2));
    ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level8/GameUI/WindPanel"); }, 1.0));
    EXPECT_EQ(p.e.component<engine::Text>("Levels/Level8/GameUI/Hits").text, "Hit: 0/3");
    EXPECT_FALSE(p.active("Levels/Level8/GameUI/Shoot"));
    EXPECT_FALSE(p.active("Levels/Level8/Arc"));
    p.e.run(0.2);
    ASSERT_TRUE(p.press("Levels/Level8/GameUI/WindPanel/Start"));
    shootRound(p, "Levels/Level8/GameUI/WindShoot", c.windAimFor, 0.0,
               "Levels/Level8/Range/KitWindArrow", "Levels/Level8/Range/InesWindArrow");
    if (HasFatalFailure()) return;
  }
  if (c.wins) {
    ASSERT_TRUE(p.waitFor([&] { return p.says("Ines: Three bulls in the wind"); }, 3.0));
    EXPECT_FALSE(p.completed());
    ASSERT_TRUE(p.continueDialogue(2));
  }
  ASSERT_TRUE(p.waitFor([&] { return p.completed() || p.active("HUD/FailPanel"); }, 3.0));
  EXPECT_EQ(p.e.component<engine::Text>("Levels/Level8/GameUI/Hits").text, c.hitText);
  EXPECT_EQ(p.e.component<engine::Text>("Levels/Level8/GameUI/Misses").text, c.missText);
  EXPECT_EQ(p.completed(), c.wins);
  EXPECT_TRUE(p.reported(c.wins ? "Level_completed_mode_1_8" : "Level_failed_mode_1_8"));
}

// Round one's timing is too slow for the wind round: a shot half a second
// after its start is far off the faster aim's bull.
INSTANTIATE_TEST_SUITE_P(
    Levels, Level8Final,
    ::testing::Values(ArcheryCase{"OnTheBull", 0.5, 0.3, "Hit: 3/3", "Miss: 0/3", true},
                      ArcheryCase{"AtOnce", 0.05, -1, "Hit: 0/3", "Miss: 3/3", false},
                      ArcheryCase{"RoundOneTimingInTheWind", 0.5, 0.5, "Hit: 0/3", "Miss: 3/3",
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// The finale: the door, the terrace, the dance, the cup into Sam's hand and
// the film that returns it, cursor hidden while it plays.
TEST(Levels, Level9PastTheDoormanToTheCupAndTheFinale) {
  Play p(9);
  EXPECT_EQ(p.e->findObject("Levels/Level9/Guides"), nullptr) << "gone when the level starts";
  EXPECT_TRUE(p.active("Levels/Level9/Night"));
  auto continueLines = [&] {
    for (int line = 0; line < 3; ++line) {
      p.e.run(0.8);
      if (!p.press("Levels/Level9/DialogueManager/Panel/Continue")) return false;
    }
    return true;
  };
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level9/Door/DoorZone"); }, 6.0));
  ASSERT_TRUE(p.goTo({30, 0, -36.5}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  ASSERT_TRUE(continueLines());
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level9/Terrace/LenaZone"); }, 1.0));
  p.e.run(0.6);
  EXPECT_LT(glm::distance(p.playerAt(), glm::vec3(30, 0, -50.5)), 0.05f) << "on the terrace";

  ASSERT_TRUE(p.goTo({27.3, 0, -54}, [&] { return !p.active("Levels/Level9/Terrace/LenaZone"); }));
  ASSERT_TRUE(continueLines());
  ASSERT_TRUE(p.goTo({30, 0, -56}, [&] { return !p.active("HUD/PlayerControls/MoveJoystick"); }));
  // The song ends on the cup's shot; Dorian's marker (his talk has a shot of
  // its own) only once it is over.
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level9/Terrace/CupCam"); }, 4.5));
  EXPECT_FALSE(p.active("Levels/Level9/Terrace/Booth/BoothZone"));
  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level9/Terrace/Booth/BoothZone"); }, 2.5));
  EXPECT_FALSE(p.active("Levels/Level9/Terrace/CupCam"));
  ASSERT_TRUE(
      p.goTo({30, 0, -58.2}, [&] { return !p.active("Levels/Level9/Terrace/Booth/BoothZone"); }));
  ASSERT_TRUE(continueLines());
  engine::SceneObject& cup = p.e.find("Levels/Level9/Terrace/Booth/Cup");
  ASSERT_TRUE(
      p.goTo({30.7, 0, -59.3}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  ASSERT_NE(cup.parent(), nullptr);
  EXPECT_EQ(cup.parent()->name(), "RightHand");

  ASSERT_TRUE(p.waitFor([&] { return p.active("Levels/Level9/Finale/Cutscene"); }, 2.5));
  p.e.frame();
  auto& pointer = p.e->system<engine::PointerSystem>();
  EXPECT_FALSE(pointer.cursorVisible());
  EXPECT_FALSE(p.active("Levels/Level9/Night")) << "morning";
  // Sam is in the film: the cadet by the stand while the player's body is
  // put away, in the uniform the player wears after it.
  EXPECT_TRUE(p.active("Levels/Level9/Finale/Cutscene/Assets/Cadet"));
  EXPECT_FALSE(p.active("Player/Body"));
  EXPECT_TRUE(p.e.find("Player/Body/Outfits/Uniform").activeSelf());
  // The film's end is the game's: the ending, and then the complete panel.
  ASSERT_TRUE(p.waitFor([&] { return p.active("HUD/EndingPanel"); }, 10.0));
  EXPECT_TRUE(p.reported("Level_completed_mode_1_9"));
  EXPECT_FALSE(p.completed());
  ASSERT_TRUE(p.waitFor([&] { return p.completed(); }, 12.0));
  EXPECT_FALSE(p.active("HUD/EndingPanel"));
  EXPECT_TRUE(pointer.cursorVisible());
  EXPECT_TRUE(p.active("Levels/Level9/Station/CupStand/LarkCup"));
  // Where the cadet stood, so no second Sam when the film ends.
  EXPECT_LT(glm::distance(p.playerAt(), glm::vec3(2.4f, 0, 25.0f)), 0.05f) << "by the stand";
  EXPECT_FALSE(p.active("Levels/Level9/Finale/Cutscene/Assets/Cadet"));
  EXPECT_TRUE(p.reported("Level_completed_mode_1_9"));
}

}  // namespace
