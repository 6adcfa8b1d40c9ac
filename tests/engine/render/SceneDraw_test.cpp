// What the window draws, gathered without one: the light that wins, the
// solids of shapes, buildings and street furniture, characters, and the
// debug overlay's names and outlines.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/SceneDraw.h"
#include "support/TestEngine.h"
#include "world/Building.h"
#include "world/StreetProp.h"

using testing_support::TestEngine;

namespace {

size_t itemsOf(const engine::SceneFrame& f, const engine::SceneObject& o) {
  return static_cast<size_t>(
      std::count_if(f.items.items().begin(), f.items.items().end(),
                    [&](const engine::DrawItem& i) { return i.source == &o; }));
}

TEST(Lighting, TheLiveLightingOfHighestPriorityWins) {
  struct Case {
    const char* name;
    const char* scene;
    float elevation;  // of the winner; 48 is the default day
  } cases[] = {
      {"none: the day", R"({"objects": []})", 48},
      {"higher priority", R"({"objects": [
        {"name": "Day", "components": [{"type": "Lighting", "priority": 0, "sunElevation": 60}]},
        {"name": "Night", "components": [{"type": "Lighting", "priority": 5, "sunElevation": 20}]},
        {"name": "Dusk", "components": [{"type": "Lighting", "priority": 1, "sunElevation": 10}]}]})",
       20},
      {"equal: the last", R"({"objects": [
        {"name": "A", "components": [{"type": "Lighting", "sunElevation": 60}]},
        {"name": "B", "components": [{"type": "Lighting", "sunElevation": 30}]}]})",
       30},
      {"an inactive level's light does nothing", R"({"objects": [
        {"name": "Day", "components": [{"type": "Lighting", "sunElevation": 60}]},
        {"name": "Level", "active": false, "children": [
          {"name": "Night", "components": [{"type": "Lighting", "priority": 9, "sunElevation": 20}]}]}]})",
       60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    e.load(c.scene);
    e.frame();
    engine::SceneFrame frame;
    engine::gatherScene(*e, frame, false);
    EXPECT_FLOAT_EQ(frame.light.sunElevation, c.elevation);
  }
  // The sun's direction follows elevation and compass turn.
  engine::LightSettings noon;
  noon.sunElevation = 90;
  EXPECT_NEAR(noon.sunDirection().y, 1.0f, 1e-5f);
  engine::LightSettings east;
  east.sunElevation = 0;
  east.sunAzimuth = 90;
  EXPECT_NEAR(east.sunDirection().x, 1.0f, 1e-5f);
}

TEST(SceneDraw, ShapesCharactersAndTheDebugOverlay) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Crate", "position": [1, 0, 0], "components": [{"type": "Shape", "size": [2, 1, 1]}, {"type": "BoxCollider"}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Shape"}]},
    {"name": "Walker", "position": [0, 0, 5], "components": [
      {"type": "Animator", "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]},
      {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}]},
    {"name": "Sign", "position": [0, 3, 0], "components": [{"type": "WorldText", "text": "HELLO"}]}
  ]})");
  e.frame();
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug" : "plain");
    engine::SceneFrame frame;
    engine::gatherScene(*e, frame, debug);
    ASSERT_EQ(itemsOf(frame, e.find("Crate")), 1u);
    EXPECT_EQ(itemsOf(frame, e.find("Hidden")), 0u);
    const auto crate =
        std::find_if(frame.items.items().begin(), frame.items.items().end(),
                     [&](const engine::DrawItem& i) { return i.source == &e.find("Crate"); });
    const engine::ItemBounds b = engine::boundsOf(*crate);
    EXPECT_NEAR(b.min.x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.max.x, 2.0f, 1e-5f);
    // The walker as its jointed figure (head, torso, hips, arms, hands,
    // legs, feet) and its foot shadow, not a capsule.
    EXPECT_GE(itemsOf(frame, e.find("Walker")), 15u);
    // The world text always; names, states and outlines only in the overlay.
    const size_t labels = debug ? 2u : 1u;
    ASSERT_EQ(frame.labels.size(), labels);
    if (debug) {
      const auto name = std::find_if(frame.labels.begin(), frame.labels.end(),
                                     [](const engine::WorldLabel& l) { return l.above; });
      ASSERT_NE(name, frame.labels.end());
      EXPECT_NE(name->text.find("Walker"), std::string::npos);
      EXPECT_NE(name->text.find("Idle"), std::string::npos);
    }
    EXPECT_EQ(frame.lines.size(), debug ? 24u : 0u) << "two colliders of 12 edges";
  }
}

// A glowing shape (a bulb, a neon tube) is lit by nothing and casts no
// shadow, whatever its solid; a plain one is lit and casts one.
TEST(SceneDraw, GlowingShapesAreLitByNothing) {
  for (const char* kind : {"box", "sphere", "capsule", "plane"})
    for (bool glow : {false, true}) {
      SCOPED_TRACE(std::string(kind) + (glow ? " glowing" : " plain"));
      TestEngine e;
      e.load(std::string(
                 R"({"objects": [{"name": "Lamp", "components": [{"type": "Shape", "shape": ")") +
             kind + R"(", "glow": )" + (glow ? "true" : "false") + "}]}]}");
      e.frame();
      engine::SceneFrame frame;
      engine::gatherScene(*e, frame, false);
      size_t items = 0;
      for (const engine::DrawItem& i : frame.items.items()) {
        if (i.source != &e.find("Lamp")) continue;
        ++items;
        EXPECT_EQ(i.emissive, glow);
        EXPECT_EQ(i.castsShadow, !glow);
      }
      EXPECT_GE(items, 1u);
    }
}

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
