// The town's buildings and street furniture as the window draws them and as
// walkers meet them: solid walls, doors that let walkers in, windows lit at
// night, and every kind of prop drawn and solid where it should be.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/SceneDraw.h"
#include "support/TestEngine.h"
#include "world/Building.h"
#include "world/StreetProp.h"

using testing_support::itemsOf;
using testing_support::TestEngine;

namespace {

TEST(Building, WallsAreSolidTheDoorLetsWalkersInAndWindowsLightAtNight) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Club", "components": [{"type": "Building", "kind": "club", "size": [10, 6, 8], "doorWidth": 2}]},
    {"name": "House", "position": [30, 0, 0], "components": [{"type": "Building", "kind": "house", "size": [8, 6, 8]}]},
    {"name": "Walker", "position": [0, 0, 8], "components": [{"type": "CharacterController", "radius": 0.3}]},
    {"name": "Side", "position": [-3, 0, 8], "components": [{"type": "CharacterController", "radius": 0.3}]}
  ]})");
  e.frame();
  // Walls and roof as colliders; the club's front leaves a door, the house's is shut.
  EXPECT_EQ(e.find("Club").getComponents<engine::BoxCollider>().size(), 7u);
  EXPECT_EQ(e.find("House").getComponents<engine::BoxCollider>().size(), 5u);

  // Straight at the door: in. Beside it: stopped at the front wall (z = 4).
  auto& walker = e.component<engine::CharacterController>("Walker");
  auto& side = e.component<engine::CharacterController>("Side");
  for (int i = 0; i < 120; ++i) {
    walker.move({0, 0, -0.1f});
    side.move({0, 0, -0.1f});
    e.frame();
  }
  EXPECT_LT(e.find("Walker").position().z, 0.0f) << "through the door";
  EXPECT_NEAR(e.find("Side").position().z, 4.0f + 0.3f, 0.05f) << "against the wall";
  EXPECT_NEAR(e.find("Side").position().x, -3.0f, 0.05f);
  // From inside, the back wall stops it too.
  EXPECT_GT(e.find("Walker").position().z, -4.0f + 0.3f - 0.05f);

  engine::SceneFrame day;
  engine::gatherScene(*e, day, false);
  e.load(
      R"({"objects": [{"name": "Night", "components": [{"type": "Lighting", "priority": 1, "lampsOn": true}]}]})",
      "Night");
  e.frame();
  engine::SceneFrame night;
  engine::gatherScene(*e, night, false);
  auto glowing = [&](const engine::SceneFrame& f, const char* name) {
    return std::count_if(
        f.items.items().begin(), f.items.items().end(),
        [&](const engine::DrawItem& i) { return i.source == &e.find(name) && i.emissive; });
  };
  EXPECT_EQ(glowing(day, "House"), 0);
  EXPECT_GT(glowing(night, "House"), 3) << "lit windows";
  EXPECT_GT(glowing(night, "Club"), glowing(day, "Club")) << "neon";
  EXPECT_EQ(itemsOf(day, e.find("House")), itemsOf(night, e.find("House")));
}

TEST(StreetProp, EveryKindDrawsAndTheSolidOnesStopWalkers) {
  for (const char* kind : {"tree", "pine", "bush", "lamp", "bench", "car", "bin", "hydrant"}) {
    SCOPED_TRACE(kind);
    TestEngine e;
    e.load(std::string(
               R"({"objects": [{"name": "Prop", "components": [{"type": "StreetProp", "kind": ")") +
           kind + R"("}]}]})");
    e.frame();
    engine::SceneFrame frame;
    engine::gatherScene(*e, frame, false);
    EXPECT_GE(itemsOf(frame, e.find("Prop")), 1u);
    const engine::ItemBounds all = [&] {
      engine::ItemBounds b{glm::vec3(1e9f), glm::vec3(-1e9f)};
      for (const auto& i : frame.items.items()) {
        const auto ib = engine::boundsOf(i);
        b.min = glm::min(b.min, ib.min);
        b.max = glm::max(b.max, ib.max);
      }
      return b;
    }();
    EXPECT_GE(all.min.y, -0.01f) << "stands on the ground";
    const bool solid =
        std::string(kind) != "bush" && std::string(kind) != "bin" && std::string(kind) != "hydrant";
    auto* c = e.find("Prop").getComponent<engine::BoxCollider>();
    EXPECT_EQ(c != nullptr, solid);
    if (c) {
      EXPECT_TRUE(c->wall);
    }
  }
}

}  // namespace
