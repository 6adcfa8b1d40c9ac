// Each of levels 3 to 9 of data/scenes played through the way a player would:
// steering the walker (or the car) with the move axes, pressing the HUD's
// action button where the level offers it.

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtx/string_cast.hpp>
#include <glm/gtx/vector_angle.hpp>

#include "flow/LevelManager.h"
#include "platform/movement/PlayerInput.h"
#include "platform/services/AnalyticsMemory.h"
#include "platform/ui/Button.h"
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
  bool completed() { return active("HUD/CompletePanel"); }
  bool reported(const std::string& event) {
    const auto& v = analytics->events();
    return std::find(v.begin(), v.end(), event) != v.end();
  }
  glm::vec3 playerAt() { return e.find("Player").position(); }

  TestEngine e;
  std::shared_ptr<engine::MemoryAnalytics> analytics;
};

TEST(Levels, Level3WalkToTheStationDoor) {
  Play p(3);
  EXPECT_TRUE(p.active("Levels/Level3"));
  ASSERT_TRUE(p.goTo({0, 0, 26}, [&] { return p.completed(); }));
  EXPECT_TRUE(p.reported("Level_completed_mode_1_3"));
}

TEST(Levels, Level4FetchTheInvitationThenEnterTheClub) {
  Play p(4);
  EXPECT_TRUE(p.active("Player/Body/Outfits/Party"));
  ASSERT_TRUE(p.goTo({20, 0, -26}, [&] { return p.active("Levels/Level4/ClubDoor"); }));
  EXPECT_FALSE(p.active("Levels/Level4/BusStop"));
  EXPECT_TRUE(
      p.active("Player/Rig/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand/Props/Phone"));
  ASSERT_TRUE(p.goTo({30, 0, -38}, [&] { return p.completed(); }));
  EXPECT_FALSE(
      p.active("Player/Rig/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand/Props/Phone"));
  EXPECT_TRUE(p.reported("Level_completed_mode_1_4"));
}

TEST(Levels, Level5GetInTheCarAndDriveToTheGarage) {
  Play p(5);
  ASSERT_TRUE(p.goTo({8, 0, 20}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  EXPECT_TRUE(p.active("Player/Car"));
  EXPECT_TRUE(p.active("HUD/PlayerControls/CarControls"));
  EXPECT_FALSE(p.active("HUD/PlayerControls/ActionButton"));
  ASSERT_TRUE(p.goTo(
      {38, 0, 20}, [&] { return p.completed(); }, 40.0))
      << glm::to_string(p.playerAt());
  // Out of the car at the garage.
  EXPECT_FALSE(p.active("Player/Car"));
  EXPECT_TRUE(p.active("Player/Body"));
  EXPECT_TRUE(p.reported("Level_completed_mode_1_5"));
}

TEST(Levels, Level6BringTheBottleToTheCoach) {
  Play p(6);
  const std::string bottle =
      "Player/Rig/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand/Props/Bottle";
  ASSERT_TRUE(p.goTo({-9, 0, 8}, [&] { return p.active("HUD/PlayerControls/ActionButton"); }));
  ASSERT_TRUE(p.pressAction());
  EXPECT_TRUE(p.active(bottle));
  EXPECT_TRUE(p.active("Levels/Level6/Coach"));
  ASSERT_TRUE(p.goTo({-34, 0, 20}, [&] { return p.completed(); }));
  EXPECT_FALSE(p.active(bottle));
  EXPECT_TRUE(p.reported("Level_completed_mode_1_6"));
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
