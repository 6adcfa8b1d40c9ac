// Each of levels 3 to 9 of data/scenes played through the way a player would:
// steering the walker (or the car) with the move axes, pressing the HUD's
// action button where the level offers it.

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtx/string_cast.hpp>
#include <glm/gtx/vector_angle.hpp>

#include "flow/LevelManager.h"
#include "minigames/LapCounter.h"
#include "platform/animation/Animator.h"
#include "platform/ik/FullBodyIK.h"
#include "platform/movement/PlayerInput.h"
#include "platform/paths/Path.h"
#include "platform/services/AnalyticsMemory.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"
#include "story/DialogueManager.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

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
        // The camera rig looks down +z, so the axes are the world's.
        to = glm::normalize(to);
        input.setMove({to.x, to.z});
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

TEST(Levels, Level3WalkToTheStationDoor) {
  Play p(3);
  EXPECT_TRUE(p.active("Levels/Level3"));
  ASSERT_TRUE(p.goTo({0, 0, 26}, [&] { return p.completed(); }));
  EXPECT_TRUE(p.reported("Level_completed_mode_1_3"));
}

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

  ASSERT_TRUE(
      p.goTo({10.9, 0, -23.6}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  // The card sits in Sam's right hand.
  engine::SceneObject* card = p.e->findObject(
      "Player/Rig/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand/Invitation");
  ASSERT_NE(card, nullptr);
  EXPECT_LT(glm::length(card->localPosition()), 1e-5f);
  EXPECT_FALSE(p.active("Levels/Level4/BusStop/Zone"));

  // Round Lena, who stands in front of the club.
  ASSERT_TRUE(p.goTo({31.5, 0, -30}, [&] { return p.near({31.5, 0, -30}); }));
  ASSERT_TRUE(p.goTo({31.5, 0, -35.6}, [&] { return p.says("Bruno:"); }));
  // A focus shot: the controls are hidden while Bruno talks.
  EXPECT_EQ(p.e.component<engine::CanvasGroup>("HUD/PlayerControls").alpha, 0.0f);
  ASSERT_TRUE(p.continueDialogue(2));
  // Bruno keeps the card; Lena dresses Sam for the party.
  EXPECT_FALSE(card->activeInHierarchy());
  EXPECT_TRUE(p.says("Lena:"));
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
  ASSERT_TRUE(p.continueDialogue(3));
  EXPECT_TRUE(p.completed());
  // The lift went up with Gus's first line.
  p.e.run(1.0);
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

  // The hut's door leads onto the deck; the race takes over the screen.
  ASSERT_TRUE(p.goTo({-36.6, 0, -7}, [&] { return p.active("Levels/Level6/Race"); }));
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
  for (int second = 0; second < 30 && !p.completed(); ++second) {
    ASSERT_TRUE(p.press(p.active("Levels/Level6/RaceUI/TapTap/Tap1")
                            ? "Levels/Level6/RaceUI/TapTap/Tap1"
                            : "Levels/Level6/RaceUI/TapTap/Tap2"));
    p.waitFor([&] { return p.completed(); }, 1.0);
  }
  ASSERT_TRUE(p.completed());
  EXPECT_EQ(sam.laps(), 5);
  EXPECT_LT(ines.laps(), 5);
  EXPECT_EQ(p.e.component<engine::WorldText>("Levels/Level6/Pool/Laps/Sam").text, "Finish");
  // Out of the water: Sam's body and the controls are back, the race is gone.
  EXPECT_TRUE(p.active("Player/Body"));
  EXPECT_EQ(p.e.component<engine::CanvasGroup>("HUD/PlayerControls").alpha, 1.0f);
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

TEST(Levels, Level7ReachTheTowerInTimeOrFail) {
  {
    Play p(7);
    ASSERT_TRUE(p.goTo({-30, 0, -37}, [&] { return p.completed(); }));
    // The clock was stopped: no late failure.
    p.e.run(26.0);
    EXPECT_FALSE(p.active("HUD/FailPanel"));
    EXPECT_FALSE(p.reported("Level_failed_mode_1_7"));
  }
  {
    Play p(7);
    ASSERT_TRUE(p.waitFor([&] { return p.active("HUD/FailPanel"); }, 26.0));
    EXPECT_NEAR(p.e->time().time, 1.0 + 25.0, 0.1);
    EXPECT_TRUE(p.reported("Level_failed_mode_1_7"));
    // Too late now: the finish is gone.
    EXPECT_FALSE(p.active("Levels/Level7/Finish"));
  }
}

TEST(Levels, Level8RideTheLiftToTheRoof) {
  Play p(8);
  ASSERT_TRUE(p.goTo({-24, 0, -38}, [&] { return !p.active("Levels/Level8/LiftPad"); }));
  EXPECT_FALSE(p.active("HUD/PlayerControls/MoveJoystick"));
  ASSERT_TRUE(p.waitFor([&] { return p.completed(); }, 4.0));
  p.e.run(1.0);
  // On the roof, and standing there.
  EXPECT_LT(glm::distance(p.playerAt(), glm::vec3(-30, 20, -44)), 0.05f)
      << glm::to_string(p.playerAt());
  EXPECT_TRUE(p.active("HUD/PlayerControls/MoveJoystick"));
  EXPECT_TRUE(p.reported("Level_completed_mode_1_8"));
}

TEST(Levels, Level9TalkToTheDoormanAndDance) {
  Play p(9);
  ASSERT_TRUE(p.goTo({26, 0, -38}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  ASSERT_TRUE(p.waitFor([&] { return p.completed(); }, 10.0));
  EXPECT_LT(glm::distance(p.playerAt(), glm::vec3(30, 0, -44)), 0.05f)
      << glm::to_string(p.playerAt());
  EXPECT_TRUE(p.e.logged("PLAYER TELEPORTED to: "));
  EXPECT_TRUE(p.reported("Level_completed_mode_1_9"));
}

}  // namespace
