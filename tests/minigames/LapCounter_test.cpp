/*
 * Feeds lap completions to a LapCounter and checks its texts, its count and the events it fires.
 * The events are wired in the scene data to Probe components, whose counts tell how often each one
 * fired. The parameterized test covers who completes the laps, and the single tests cover direct
 * win and lose calls, a counter without texts and a race length set by the scene.
 */
#include <gtest/gtest.h>

#include "engine/SceneLoader.h"
#include "minigames/LapCounter.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

using ORV::LapCounter;
using testing_support::Probe;
using testing_support::TestEngine;

namespace {

// Both texts start as "authored", so reading "Lap 0/5" later proves that the counter wrote it.
// Each firing of OnWin or OnLose adds 1 to its own Probe, which makes repeated firings visible.
const char* kCounter = R"({"objects": [
  {"name": "Sign", "components": [{"type": "WorldText", "text": "authored"}]},
  {"name": "Board", "components": [{"type": "Text", "text": "authored"}]},
  {"name": "Won", "components": [{"type": "Probe"}]},
  {"name": "Lost", "components": [{"type": "Probe"}]},
  {"name": "Laps", "components": [{"type": "LapCounter", "counter": "Sign:WorldText",
    "hudCounter": "Board:Text",
    "OnWin": [{"target": "Won:Probe", "op": "Add", "arg": 1}],
    "OnLose": [{"target": "Lost:Probe", "op": "Add", "arg": 1}]}]}
]})";

// Entry i of each list holds what is expected after i + 1 completions. The test loops over texts
// and indexes the other two with the same i, so wins and losses must be at least as long.
struct LapCase {
  const char* key;
  std::vector<std::string> texts;  // after each LapComplete
  std::vector<int> wins;           // OnWin count after each
  std::vector<int> losses;         // OnLose count after each
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LapCase. Failure messages then show the key in quotes, which keeps the empty key readable.
void PrintTo(const LapCase& c, std::ostream* os) {
  *os << '"' << c.key << '"';
}

class Laps : public ::testing::TestWithParam<LapCase> {};

TEST_P(Laps, TextsAndDecisionsAtTheFifthCompletionAndPastIt) {
  TestEngine e;
  e.load(kCounter);
  e.frame();
  auto& sign = e.component<engine::WorldText>("Sign");
  EXPECT_EQ(sign.text, "Lap 0/5");
  auto& laps = e.component<LapCounter>("Laps");
  const LapCase& c = GetParam();
  for (size_t i = 0; i < c.texts.size(); ++i) {
    SCOPED_TRACE(i + 1);
    laps.LapComplete(c.key);
    EXPECT_EQ(sign.text, c.texts[i]);
    EXPECT_EQ(e.component<engine::Text>("Board").text, c.texts[i]);
    EXPECT_EQ(e.component<Probe>("Won").count, c.wins[i]);
    EXPECT_EQ(e.component<Probe>("Lost").count, c.losses[i]);
  }
  EXPECT_EQ(laps.laps(), static_cast<int>(c.texts.size()));
}

// Other racers never get "Finish": their text goes on counting past the total, to "Lap 6/5".
const std::vector<std::string> kOpponentTexts = {"Lap 1/5", "Lap 2/5", "Lap 3/5",
                                                 "Lap 4/5", "Lap 5/5", "Lap 6/5"};
const std::vector<int> kNone = {0, 0, 0, 0, 0, 0};
// The decision comes with the fifth completion and fires again with the sixth, so the running
// count goes from 1 to 2.
const std::vector<int> kFifthAndSixth = {0, 0, 0, 0, 1, 2};

// The player's text turns to "Finish" at the fourth completion, one before the win, because the
// lap then starting is the last.
INSTANTIATE_TEST_SUITE_P(LapCounter, Laps,
                         ::testing::Values(LapCase{"player",
                                                   {"Lap 1/5", "Lap 2/5", "Lap 3/5", "Finish",
                                                    "Finish", "Finish"},
                                                   kFifthAndSixth,
                                                   kNone},
                                           LapCase{"ai", kOpponentTexts, kNone, kFifthAndSixth},
                                           // Only the exact text is the player.
                                           LapCase{"Player", kOpponentTexts, kNone, kFifthAndSixth},
                                           LapCase{"", kOpponentTexts, kNone, kFifthAndSixth}),
                         [](const auto& info) {
                           // GoogleTest does not accept an empty test name, so the empty key needs
                           // a name of its own.
                           return std::string(info.param.key).empty() ? std::string("Empty")
                                                                      : std::string(info.param.key);
                         });

TEST(LapCounter, RaceWinAndRaceLoseOnlyFireTheirEvents) {
  TestEngine e;
  e.load(kCounter);
  e.frame();
  auto& laps = e.component<LapCounter>("Laps");
  laps.LapComplete("player");
  laps.RaceWin();
  // One win and two losses give the probes different counts, so swapped events would show. The lap
  // count and the text stay where the single completion left them.
  laps.RaceLose();
  laps.RaceLose();
  EXPECT_EQ(e.component<Probe>("Won").count, 1);
  EXPECT_EQ(e.component<Probe>("Lost").count, 2);
  EXPECT_EQ(laps.laps(), 1);
  EXPECT_EQ(e.component<engine::WorldText>("Sign").text, "Lap 1/5");
}

// A counter shown nowhere still counts and decides.
TEST(LapCounter, CountsWithoutAnyTextToShowIt) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Won", "components": [{"type": "Probe"}]},
    {"name": "Laps", "components": [{"type": "LapCounter",
      "OnWin": [{"target": "Won:Probe", "op": "Add", "arg": 1}]}]}]})");
  e.frame();
  auto& laps = e.component<LapCounter>("Laps");
  for (int i = 0; i < 5; ++i) laps.LapComplete("player");
  EXPECT_EQ(e.component<Probe>("Won").count, 1);
  // Missing texts are no problem to report: nothing in the log mentions the counter.
  EXPECT_EQ(e.loggedCount("LapCounter"), 0u);
}

// A race of its own length: the texts, the last lap and the decision follow
// the field; a race of no laps is refused where the scene is read.
TEST(LapCounter, SceneDataSetsTheLapsOfTheRace) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Won", "components": [{"type": "Probe"}]},
    {"name": "Sign", "components": [{"type": "WorldText"}]},
    {"name": "Laps", "components": [{"type": "LapCounter", "counter": "Sign:WorldText",
      "lapsToFinish": 3, "OnWin": [{"target": "Won:Probe", "op": "Add", "arg": 1}]}]}]})");
  e.frame();
  auto& sign = e.component<engine::WorldText>("Sign");
  EXPECT_EQ(sign.text, "Lap 0/3");
  auto& laps = e.component<LapCounter>("Laps");
  laps.LapComplete("player");
  EXPECT_EQ(sign.text, "Lap 1/3");
  laps.LapComplete("player");
  // With three laps the text changes at completion 3 - 1 = 2, and the win still waits for the
  // third.
  EXPECT_EQ(sign.text, "Finish");
  EXPECT_EQ(e.component<Probe>("Won").count, 0);
  laps.LapComplete("player");
  EXPECT_EQ(e.component<Probe>("Won").count, 1);

  // A fresh engine keeps the refused scene apart from the one above. Reaching the line after the
  // load means that nothing was thrown, so that line is itself the failure.
  TestEngine bad;
  try {
    bad.load(R"({"objects": [{"name": "Laps", "components": [
      {"type": "LapCounter", "lapsToFinish": 0}]}]})");
    ADD_FAILURE() << "a race of no laps loaded";
  } catch (const engine::SceneLoadError& err) {
    // Stops the test here on an empty list, since front() on an empty container is undefined.
    ASSERT_FALSE(err.problems().empty());
    EXPECT_EQ(err.problems().front().field, "LapCounter.lapsToFinish");
  }
}

}  // namespace
