/*
 * Runs the level manager inside the gameplay scene of FlowScene.h and checks how a stored level
 * number becomes a started level, and what ending that level does. Each test stores its settings
 * first and then calls start, because the level is picked while the scene boots;
 * LevelManager::Instance() is used only after that. Results are read from outside: active level
 * objects, outfit objects, HUD panels, analytics events, log lines, and the Probe counters wired
 * to each level's events. Two tables drive the start and end cases, and separate tests cover
 * stored numbers outside the game, numbers without a record, and records out of order.
 */
#include <gtest/gtest.h>

#include <optional>

#include "FlowScene.h"
#include "flow/InstanceManager.h"

using flow_test::FlowEngine;
using flow_test::GameplayOptions;
using flow_test::LevelSpec;
using ORV::LevelManager;

namespace {

// The order matters: activeOutfits reports in it, so expected lists must follow it. The whole list
// is also the expectation when no level starts, as the player scene then keeps all four outfits
// active.
const std::vector<std::string> kOutfits = {"Uniform", "Casual", "Party", "Sports"};

std::vector<std::string> activeOutfits(FlowEngine& f) {
  std::vector<std::string> out;
  for (auto& name : kOutfits)
    if (f.active("Player/Outfits/" + name)) out.push_back(name);
  return out;
}

// Expected names in active follow array position while the event carries the stored number, so the
// two can differ: in RecordsOutOfOrder the stored 2 is found at position 1, giving Level1 but an
// event ending in _2.
struct StartCase {
  // Becomes part of the gtest test name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<LevelSpec> levels;  // empty: the ten default records
  std::optional<int> stored;      // "SelectedLevel"; none: key missing
  std::vector<std::string> active;
  std::vector<std::string> outfits;  // active outfits after the start
  std::string event;
};

class LevelStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(LevelStart, ActivatesAlignsDressesAndReports) {
  const StartCase& c = GetParam();
  FlowEngine f;
  GameplayOptions o;
  // An empty list keeps the defaults, so this table cannot express a scene with no records at all.
  if (!c.levels.empty()) o.levels = c.levels;
  if (c.stored) f.e->settings().set("SelectedLevel", *c.stored);
  f.start(o);

  EXPECT_EQ(f.activeLevels(), c.active);
  EXPECT_EQ(activeOutfits(f), c.outfits);
  // Compares the whole list, so a start reports exactly once, even when two records match or none
  // does.
  EXPECT_EQ(f.analytics->events(), std::vector<std::string>{c.event});
  engine::SceneObject& player = f.e.find("Player");
  for (size_t i = 0; i < o.levels.size(); ++i) {
    const std::string level = "Level" + std::to_string(i);
    const bool started = std::find(c.active.begin(), c.active.end(), level) != c.active.end();
    // Level events must run once for a started level and not at all for the others; a double start
    // would show as 2.
    EXPECT_EQ(f.counter("Init" + std::to_string(i)), started ? 1 : 0) << level;
  }
  if (c.active.empty()) {
    // Nobody moved the player.
    EXPECT_EQ(player.localPosition(), glm::vec3(0.0f));
  } else {
    // Local values are copied, though the levels' root is moved.
    engine::SceneObject& spawn = f.e.find("Levels/" + c.active.back() + "/Spawn");
    // With duplicate records the last one started also places the player, hence back().
    EXPECT_EQ(player.localPosition(), spawn.localPosition());
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(glm::dot(player.localRotation(), spawn.localRotation())), 1.0f, 1e-5f);
    // Guards against copying world values: Level3's spawn is at local (3, 0, 6) but at world (103,
    // 0, 56), since the root sits at (100, 0, 50).
    EXPECT_NE(player.position(), spawn.position());
  }
}

INSTANTIATE_TEST_SUITE_P(
    LevelManager, LevelStart,
    ::testing::Values(
        StartCase{"NothingStoredStartsLevel0",
                  {},
                  std::nullopt,
                  {"Level0"},
                  {"Uniform"},
                  "UserIsPlaying_LevelNo_Mode_1_0"},
        StartCase{"StoredLevel", {}, 3, {"Level3"}, {"Sports"}, "UserIsPlaying_LevelNo_Mode_1_3"},
        StartCase{"LastLevel", {}, 9, {"Level9"}, {"Casual"}, "UserIsPlaying_LevelNo_Mode_1_9"},
        StartCase{"PartyOutfit",
                  {{0, "party"}},
                  0,
                  {"Level0"},
                  {"Party"},
                  "UserIsPlaying_LevelNo_Mode_1_0"},
        StartCase{"CapitalisedOutfitKeyGivesTheFirst",
                  {{0, "Party"}},
                  0,
                  {"Level0"},
                  {"Uniform"},
                  "UserIsPlaying_LevelNo_Mode_1_0"},
        StartCase{"EmptyOutfitKeyGivesTheFirst",
                  {{0, ""}},
                  0,
                  {"Level0"},
                  {"Uniform"},
                  "UserIsPlaying_LevelNo_Mode_1_0"},
        // Records are looked up by their index, not by their position.
        StartCase{"RecordsOutOfOrder",
                  {{5, "party"}, {2, "casual"}},
                  2,
                  {"Level1"},
                  {"Casual"},
                  "UserIsPlaying_LevelNo_Mode_1_2"},
        // Every matching record is started, in array order: the last one dresses.
        StartCase{"DuplicateIndexStartsBoth",
                  {{1, "party"}, {1, "sports"}, {2, "casual"}},
                  1,
                  {"Level0", "Level1"},
                  {"Sports"},
                  "UserIsPlaying_LevelNo_Mode_1_1"},
        // No record answers: nothing starts, the event is still reported.
        StartCase{"NoRecordMatches",
                  {{5, "party"}, {2, "casual"}},
                  7,
                  {},
                  kOutfits,
                  "UserIsPlaying_LevelNo_Mode_1_7"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored number that is no level is a bad stored value like any other: a
// warning naming the key, the furthest open level, the other keys kept.
TEST(LevelManager, AStoredLevelOutsideTheGameStartsTheFurthestOpenOne) {
  struct Case {
    int32_t stored;
    // Counts open levels from 1, so 3 means levels 0 to 2 and the start falls back to Level2. A
    // missing key or 0 still leaves Level0, and 12 is capped at Level9.
    std::optional<int32_t> unlocked;
    const char* active;
  };
  for (const Case& c :
       {Case{10, std::nullopt, "Level0"}, Case{42, 3, "Level2"}, Case{-1, 1, "Level0"},
        Case{INT32_MAX, 12, "Level9"}, Case{INT32_MIN, 0, "Level0"}}) {
    SCOPED_TRACE(c.stored);
    FlowEngine f;
    f.e->settings().set("SelectedLevel", c.stored);
    if (c.unlocked) f.e->settings().set("UnlockedLevels", *c.unlocked);
    f.e->settings().set("Music", 7);
    f.start();
    EXPECT_EQ(f.activeLevels(), std::vector<std::string>{c.active});
    // Drops the five letters of "Level": "Level2" gives "2".
    const std::string level = std::string(c.active).substr(5);
    EXPECT_EQ(f.analytics->events(),
              std::vector<std::string>{"UserIsPlaying_LevelNo_Mode_1_" + level});
    EXPECT_EQ(f.e.loggedCount("the stored \"SelectedLevel\" " + std::to_string(c.stored)), 1u);
    // The replacement number is written back to the settings, not just used for this run.
    EXPECT_EQ(f.e->settings().get("SelectedLevel", -1), std::stoi(level));
    EXPECT_EQ(f.e->settings().get("Music"), 7);
    // The fallback of -1 on both sides makes a missing key compare equal only if it is still
    // missing.
    EXPECT_EQ(f.e->settings().get("UnlockedLevels", -1), c.unlocked.value_or(-1));
  }
}

struct EndCase {
  const char* name;
  // A plain function pointer, so the lambdas capture nothing and look up the instance when called;
  // the table is built before any engine exists.
  void (*end)();
  const char* panel;
  const char* prefix;
  const char* counter;
};

class LevelEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(LevelEnd, EachCallOpensThePanelReportsAndRunsTheLevelEvent) {
  const EndCase& c = GetParam();
  FlowEngine f;
  f.e->settings().set("SelectedLevel", 4);
  f.start();
  c.end();
  // The second call shows that ending a level is not latched: event and counter both double.
  c.end();
  const std::string event = std::string(c.prefix) + "4";
  EXPECT_TRUE(f.active(std::string("HUD/") + c.panel));
  EXPECT_EQ(f.analytics->events(),
            (std::vector<std::string>{"UserIsPlaying_LevelNo_Mode_1_4", event, event}));
  EXPECT_EQ(f.counter(std::string(c.counter) + "4"), 2);
  // The level runs on: nothing paused, nothing else ended.
  EXPECT_EQ(f.activeLevels(), std::vector<std::string>{"Level4"});
  EXPECT_EQ(f.e->time().timeScale, 1.0);
  // The opposite ending's counter must stay at zero.
  EXPECT_EQ(f.counter(std::string(c.counter) == "Complete" ? "Fail4" : "Complete4"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    LevelManager, LevelEnd,
    ::testing::Values(EndCase{"Complete", [] { LevelManager::Instance()->_LevelComplete(); },
                              "CompletePanel", "Level_completed_mode_1_", "Complete"},
                      EndCase{"Fail", [] { LevelManager::Instance()->_LevelFail(); }, "FailPanel",
                              "Level_failed_mode_1_", "Fail"},
                      // The facade's skip is a win by any other name.
                      EndCase{"SkipThroughFacade",
                              [] { ORV::InstanceManager::Instance()->SkipLevel(); },
                              "CompletePanel", "Level_completed_mode_1_", "Complete"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelManager, EndOfALevelNumberBeyondTheRecordsStillOpensThePanelAndReports) {
  // Three records, while a random draw or a hand-edited store can ask for any
  // level of the game (a number that is no level is another test's).
  for (int stored : {7, 3, 9}) {
    // 3 is the first position past the three records, the boundary case.
    SCOPED_TRACE(stored);
    FlowEngine f;
    GameplayOptions o;
    o.levels = {{0, "uniform"}, {1, "casual"}, {2, "party"}};
    f.e->settings().set("SelectedLevel", stored);
    f.start(o);
    LevelManager::Instance()->_LevelComplete();
    LevelManager::Instance()->_LevelFail();
    const std::string n = std::to_string(stored);
    EXPECT_TRUE(f.active("HUD/CompletePanel"));
    EXPECT_TRUE(f.active("HUD/FailPanel"));
    EXPECT_EQ(f.analytics->events(), (std::vector<std::string>{"UserIsPlaying_LevelNo_Mode_1_" + n,
                                                               "Level_completed_mode_1_" + n,
                                                               "Level_failed_mode_1_" + n}));
    // One line for each of the two end calls; the start does not log this message.
    EXPECT_EQ(f.e.loggedCount("no level record at position " + n), 2u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(f.counter("Complete" + std::to_string(i)), 0);
      EXPECT_EQ(f.counter("Fail" + std::to_string(i)), 0);
    }
  }
}

TEST(LevelManager, EndEventsFollowArrayPositionNotIndex) {
  // Records out of order: the start finds index 1 at position 0, the end
  // addresses position 1.
  FlowEngine f;
  GameplayOptions o;
  o.levels = {{1, "uniform"}, {0, "casual"}};
  f.e->settings().set("SelectedLevel", 1);
  f.start(o);
  EXPECT_EQ(f.activeLevels(), std::vector<std::string>{"Level0"});
  LevelManager::Instance()->_LevelComplete();
  EXPECT_EQ(f.counter("Complete0"), 0);
  // Level1 was never activated, yet its event runs, because the stored 1 is used here as a
  // position.
  EXPECT_EQ(f.counter("Complete1"), 1);
}

}  // namespace
