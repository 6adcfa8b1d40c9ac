/*
 * Builds scenes with one picker and numbered candidates, then checks which candidate
 * GenerateRandomNPC leaves active and when that one's action plays. npcScene writes the scene as
 * JSON and activeCandidates reads the outcome back as indices. The draw tests fix the engine's
 * seed, so their picks can be repeated.
 */
#include <gtest/gtest.h>

#include <map>

#include "StoryWorld.h"
#include "engine/Engine.h"
#include "player/ActionTrigger.h"

using ORV::ActionTriggerAI;
using testing_support::TestEngine;

namespace {

// Every candidate starts active with the action "Idle". Each candidate's text ends in a comma,
// which stays valid JSON because the picker always follows.
std::string npcScene(int candidates, bool pickerActive = true) {
  std::string objects, list;
  for (int i = 0; i < candidates; ++i) {
    std::string n = "Npc" + std::to_string(i);
    objects += R"({"name": ")" + n +
               R"(", "components": [{"type": "Animator", "layers": [{"name": "Action",
        "states": [{"name": "Idle", "length": 1}, {"name": "Wave", "length": 1}]}]},
        {"type": "ActionTriggerAI", "action": "Idle"}]}, )";
    list += (i ? ", " : "") + ("\"" + n + "\"");
  }
  return R"({"objects": [)" + objects + R"({"name": "Picker", "active": )" +
         (pickerActive ? "true" : "false") +
         R"(, "components": [{"type": "GenerateRandomNPC", "npcList": [)" + list + "]}]}]}";
}

// `n` must not exceed the number of candidates in the scene, since the found object is used
// unchecked.
std::vector<int> activeCandidates(engine::Scene& scene, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i)
    if (scene.find("Npc" + std::to_string(i))->activeSelf()) out.push_back(i);
  return out;
}

TEST(GenerateRandomNPC, ShowsExactlyOneDrawnUniformlyFromTheSeededSource) {
  TestEngine e(ORV_FIXTURES_DIR, {}, 2024);
  std::map<int, int> picks;
  // One engine serves all rounds, so the 300 draws continue a single random sequence; a new engine
  // per round would restart the seed and repeat one pick.
  for (int run = 0; run < 300; ++run) {
    const std::string name = "Npcs" + std::to_string(run);
    engine::Scene& scene = e.load(npcScene(3), name);
    e.frame();
    auto shown = activeCandidates(scene, 3);
    ASSERT_EQ(shown.size(), 1u);  // candidates authored active are switched off
    picks[shown[0]]++;
    e->unloadScene(scene);
  }
  // An even split is 100 each, with a standard deviation of about 8, so the limits leave over
  // three deviations either way.
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(picks[i], 70) << i;
    EXPECT_LT(picks[i], 130) << i;
  }
  // The same seed draws the same pick.
  TestEngine again(ORV_FIXTURES_DIR, {}, 2024);
  engine::Scene& a = again.load(npcScene(3), "Npcs0");
  again.frame();
  TestEngine first(ORV_FIXTURES_DIR, {}, 2024);
  engine::Scene& b = first.load(npcScene(3), "Npcs0");
  first.frame();
  EXPECT_EQ(activeCandidates(a, 3), activeCandidates(b, 3));
}

TEST(GenerateRandomNPC, PlaysTheChosenOnesActionAgainAfterAMoment) {
  TestEngine e;
  e.load(npcScene(1), "N");
  e.frame();
  ASSERT_TRUE(e.find("Npc0").activeSelf());
  auto& ai = e.component<ActionTriggerAI>("Npc0");
  // Set after the pick was made, yet "Wave" plays: the action is read when the wait ends, between
  // 1.4 and 1.6 s.
  ai.action = "Wave";
  e.run(1.4, 0.1);
  EXPECT_EQ(actionOf(*ai.animator()), "Idle");
  e.run(0.2, 0.1);
  EXPECT_EQ(actionOf(*ai.animator()), "Wave");
}

TEST(GenerateRandomNPC, DeactivationDuringTheWaitCancelsTheAction) {
  TestEngine e;
  e.load(npcScene(1), "N");
  e.frame();
  auto& ai = e.component<ActionTriggerAI>("Npc0");
  ai.action = "Wave";
  // Only the picker goes off and Npc0 stays active, so the wait belongs to the picker.
  e.find("Picker").setActive(false);
  e.run(2.0, 0.1);
  EXPECT_EQ(actionOf(*ai.animator()), "Idle");
}

TEST(GenerateRandomNPC, AnEmptyListDoesNothing) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Picker", "components": [{"type": "GenerateRandomNPC"}]}]})");
  e.run(2.0, 0.1);
  EXPECT_TRUE(e.lines().empty());
}

}  // namespace
