// What the window draws, gathered without one: the light that wins, the
// solids of shapes, characters, and the debug overlay's names and outlines.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/SceneDraw.h"
#include "support/TestEngine.h"

using testing_support::itemsOf;
using testing_support::TestEngine;

namespace {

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

}  // namespace
