// The follow shot keeps out of walls: it comes in along the line to the
// player when a wall stands between them, and eases back out when the way
// clears.

#include <gtest/gtest.h>

#include "engine/Math.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraClearance.h"
#include "engine/movement/ThirdPersonWalker.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "hud/FrameReport.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

// A player with an orbit rig whose shot sits 5 m behind the pivot, and a
// wall that can be put between them.
const char* kRig = R"({"objects": [
  {"name": "Main", "tag": "MainCamera", "components": [{"type": "Camera"},
    {"type": "CameraBrain", "defaultBlend": {"style": "cut"}}]},
  {"name": "Player", "components": [
    {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}]},
  {"name": "Rig", "components": [{"type": "OrbitRig", "target": "Player", "pitchPivot": "Rig/Pitch",
                                  "followSharpness": 0, "pitch": 0}],
   "children": [
     {"name": "Pitch", "position": [0, 1.6, 0], "children": [
       {"name": "Shot", "position": [0, 0, -5],
        "components": [{"type": "VirtualCamera"},
                       {"type": "CameraClearance", "ignore": "Player", "radius": 0.3, "easeOut": 3}]}]}]},
  {"name": "Wall", "active": false, "position": [0, 2, -3],
   "components": [{"type": "BoxCollider", "size": [10, 4, 0.4]}]},
  {"name": "Tower", "position": [3, 5, 3], "components": [{"type": "BoxCollider", "size": [4, 10, 4]}]}
]})";

float behind(TestEngine& e) {
  return -e.find("Main").position().z;
}

TEST(CameraClearance, AWallBetweenPullsTheShotInAtOnceAndItEasesBackOut) {
  TestEngine e;
  e.load(kRig);
  e.frames(2);
  EXPECT_NEAR(behind(e), 5.0f, 1e-3f);

  e.find("Wall").setActive(true);
  e.frame();
  // In front of the wall's near face (z = -2.8) by the clearance, at once.
  EXPECT_NEAR(behind(e), 2.8f - 0.3f, 0.02f);
  EXPECT_NEAR(e.find("Main").position().y, 1.6f, 1e-3f) << "along the line to the pivot";

  e.find("Wall").setActive(false);
  e.frame();
  const float first = behind(e);
  EXPECT_GT(first, 2.5f);
  EXPECT_LT(first, 2.8f) << "eases out, no jump";
  float last = first;
  for (int i = 0; i < 30; ++i) {
    e.frame();
    EXPECT_GE(behind(e), last - 1e-4f);
    last = behind(e);
  }
  e.run(3.0);
  EXPECT_NEAR(behind(e), 5.0f, 0.01f);
}

// A prop in the ignored object's hands (a collider on its child) is no
// wall; the same prop standing on its own is.
TEST(CameraClearance, APropCarriedByTheIgnoredObjectIsNoWall) {
  const std::string player =
      R"({"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}]})";
  const std::string prop =
      R"({"name": "Board", "position": [0, 1.6, -1.5],
          "components": [{"type": "BoxCollider", "size": [1.2, 1, 0.2]}]})";
  std::string carried = kRig, apart = kRig;
  carried.replace(carried.find(player), player.size(),
                  player.substr(0, player.size() - 1) + R"(, "children": [)" + prop + "]}");
  apart.replace(apart.find(player), player.size(), player + ",\n  " + prop);
  for (const auto& [scene, wanted] : {std::pair{carried, 5.0f}, std::pair{apart, 1.4f - 0.3f}}) {
    SCOPED_TRACE(wanted);
    TestEngine e;
    e.load(scene);
    e.frames(2);
    ASSERT_NE(e->findObject(wanted == 5.0f ? "Player/Board" : "Board"), nullptr);
    EXPECT_NEAR(behind(e), wanted, 0.02f);
  }
}

TEST(CameraClearance, CirclingATowerTheCameraIsNeverInsideIt) {
  TestEngine e;
  e.load(kRig);
  e.frame();
  auto& rig = e.component<engine::OrbitRig>("Rig");
  // The rig turns by the look input; set its yaw straight for the sweep.
  for (int step = 0; step < 72; ++step) {
    rig.yaw = static_cast<float>(step) * 5.0f;
    rig.pitch = step % 2 ? 30.0f : -10.0f;
    e.frame();
    const glm::vec3 at = e.find("Main").position();
    SCOPED_TRACE(testing::Message()
                 << "yaw " << rig.yaw << " at " << at.x << "," << at.y << "," << at.z);
    EXPECT_EQ(ORV::colliderAround(*e, at), nullptr);
    // The player stays in view: nothing solid on the line from the shot to the pivot.
    const glm::vec3 pivot{0, 1.6f, 0};
    const auto hit =
        e->system<engine::PhysicsSystem>().raycast(at, pivot - at, glm::length(pivot - at));
    EXPECT_TRUE(!hit || hit->object == &e.find("Player")) << hit->object->name();
  }
}

TEST(PhysicsSphereCast, StopsWhereTheSphereFirstTouches) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Wall", "position": [0, 0, 10], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]},
    {"name": "Ball", "position": [3, 0, 5], "components": [{"type": "SphereCollider", "radius": 1}]},
    {"name": "Veil", "position": [0, 0, 3], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [9, 9, 0.1]}]},
    {"name": "Around", "components": [{"type": "SphereCollider", "radius": 0.2}]}
  ]})");
  e.frame();
  const auto& physics = e->system<engine::PhysicsSystem>();
  struct Case {
    const char* name;
    glm::vec3 from, direction;
    float radius, reach;
    const char* hit;  // null: nothing
    float distance;
  } cases[] = {
      {"the wall's face less the radius", {0, 0, 0}, {0, 0, 1}, 0.5f, 20, "Wall", 9.0f},
      {"out of reach", {0, 0, 0}, {0, 0, 1}, 0.5f, 8, nullptr, 0},
      {"grazing the ball's side",
       {1.6f, 0, 0},
       {0, 0, 1},
       0.5f,
       20,
       "Ball",
       5.0f - std::sqrt(1.5f * 1.5f - 1.4f * 1.4f)},
      {"a thin ray passes the ball", {1.6f, 0, 0}, {0, 0, 1}, 0.0f, 8, nullptr, 0},
      {"starting in touch: only the way in counts", {0, 0, 0}, {0, 0, -1}, 0.5f, 20, nullptr, 0},
      {"into what it touches", {0, 0, 0.3f}, {0, 0, -1}, 0.5f, 20, "Around", 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = physics.sphereCast(c.from, c.radius, c.direction, c.reach);
    if (!c.hit) {
      EXPECT_FALSE(hit) << hit->object->name();
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 0.01f);
  }
  // Left out by the caller: the next one behind it.
  const auto past =
      physics.sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20,
                         [](const engine::Collider& c) { return c.object().name() == "Wall"; });
  EXPECT_FALSE(past);
}

}  // namespace
