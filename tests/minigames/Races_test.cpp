/*
 * Plays scenes through simulated frames and checks their state at chosen moments, first for the
 * countdown alone and then for a running and a swimming race held against one table of expected
 * values. The parameterised tests share a fixture that loads the scene, lets one frame pass,
 * starts the countdown by operation name and taps the HUD buttons. Control passes from the
 * countdown to the race start at 5 s, then to taps that begin a burst, then to the burst's end 3 s
 * after the last tap. The tests after them call StartRace directly to skip the countdown.
 */
#include <gtest/gtest.h>

#include "engine/SceneLoader.h"
#include "engine/ui/Button.h"
#include "minigames/RaceFixture.h"
#include "minigames/The321Sequence.h"
#include "support/Probe.h"

using minigames_tests::actionOf;
using minigames_tests::raceScene;
using ORV::RacingScript;
using ORV::The321Sequence;
using testing_support::Probe;
using testing_support::TestEngine;

namespace {

// ---- the countdown ----------------------------------------------------------

const char* kCountdown = R"({"objects": [
  {"name": "Countdown", "children": [
    {"name": "Banner", "active": false}, {"name": "Three", "active": false}, {"name": "Two", "active": false},
    {"name": "One", "active": false}, {"name": "Go", "active": false}]},
  {"name": "Started", "components": [{"type": "Probe"}]},
  {"name": "Seq", "components": [{"type": "The321Sequence",
    "manualActivation": ["Countdown/Banner", "Countdown/Three", "Countdown/Two", "Countdown/One", "Countdown/Go"],
    "OnStart": [{"target": "Started:Probe", "op": "Add", "arg": 1}]}]}
]})";

// Which countdown entries are shown, as a string of 0/1 for entries 0..4.
std::string shown(TestEngine& e) {
  // The names follow the order of manualActivation, so "10100" means that Banner and Two are on
  // and the rest are off.
  std::string s;
  for (const char* n : {"Banner", "Three", "Two", "One", "Go"})
    s += e.find(std::string("Countdown/") + n).activeSelf() ? '1' : '0';
  return s;
}

// Entry 0 stays on beside the signals until the last step clears everything, hence "11000" and
// then "10100" rather than "01000" and "00100".
TEST(The321Sequence, ShowsEntryZeroFiveSecondsAndEachSignalOneSecondThenFires) {
  TestEngine e;
  e.load(kCountdown);
  e.frame(0.1);
  e.component<The321Sequence>("Seq").BeginSequence();
  EXPECT_EQ(shown(e), "10000") << "the first step runs inside the call";
  // Sampled mid-second: 0.5 s, 1.5 s ... 4.5 s after the call.
  const char* expected[] = {"10000", "11000", "10100", "10010", "10001"};
  // Half a second of offset puts the samples midway between steps, where the rounding of many 0.1
  // s frames cannot move a sample across a step.
  e.run(0.5, 0.1);
  for (const char* want : expected) {
    EXPECT_EQ(shown(e), want) << "at " << e->time().time;
    e.run(1.0, 0.1);
  }
  // Now at 5.5 s; step back to check the last step ran at 5 s, not before.
  EXPECT_EQ(shown(e), "00000");
  EXPECT_EQ(e.component<Probe>("Started").count, 1);

  // A second engine brackets the firing moment: nothing at 4.9 s, one call at 5.1 s. The loop
  // above looks at the counter only at 5.5 s and could not tell an early firing from a punctual
  // one.
  TestEngine f;
  f.load(kCountdown);
  f.frame(0.1);
  f.component<The321Sequence>("Seq").BeginSequence();
  f.run(4.9, 0.1);
  EXPECT_EQ(f.component<Probe>("Started").count, 0);
  f.run(0.2, 0.1);
  EXPECT_EQ(f.component<Probe>("Started").count, 1);
}

// Frames of 0.25 s add up exactly in binary floating point, so the times in this test carry no
// rounding. If the second call restarted the countdown instead of adding another, the count at
// 5.25 s would still be 0.
TEST(The321Sequence, TwoCallsHalfASecondApartRunTwoCountdowns) {
  TestEngine e;
  e.load(kCountdown);
  e.frame(0.25);
  auto& seq = e.component<The321Sequence>("Seq");
  seq.BeginSequence();
  e.run(0.5, 0.25);
  seq.BeginSequence();
  e.run(4.75, 0.25);  // 5.25 s after the first call
  EXPECT_EQ(e.component<Probe>("Started").count, 1);
  e.run(0.5, 0.25);  // 5.25 s after the second
  EXPECT_EQ(e.component<Probe>("Started").count, 2);
}

// The list holds one entry where five are needed. The test goes on running frames after the call,
// so a later step that reached past the end of the list would show up here too.
TEST(The321Sequence, AShortListIsADataErrorNotACrash) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "A", "active": false},
    {"name": "Seq", "components": [{"type": "The321Sequence", "manualActivation": ["A"]}]}]})");
  e.frame();
  e.component<The321Sequence>("Seq").BeginSequence();
  e.run(2.0);
  EXPECT_TRUE(e.logged("the countdown needs 5"));
}

// ---- both races -------------------------------------------------------------

// The race constants, as the game's tuning table states them.
struct RaceCase {
  // The registered type name. It also picks the scene, the operations looked up by name and the
  // label of the test instance.
  const char* type;
  // Cart speeds: the player's outside and during a burst, then those of the two opponents.
  float base, burst, ai1, ai2;
  const char* playerStart;
  const char* opponentsStart;
  // The player's action right after a tap, and the one expected once the burst has run out.
  const char* burstBegins;
  const char* burstEnds;
};

// Swimming uses one action before, during and after a burst, so there only the speed and the
// effect reveal that a burst is on.
const RaceCase kRaces[] = {
    {"RacingScript", 1.4f, 2.0f, 1.55f, 1.7f, "JoggingLoop", "SprintLoop", "SprintLoop", "RunLoop"},
    {"SwimmingScript", 0.7f, 1.5f, 0.85f, 0.9f, "SwimFast", "SwimFast", "SwimFast", "SwimFast"},
};

// GoogleTest finds this by argument-dependent lookup and prints the type name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const RaceCase& c, std::ostream* os) {
  *os << c.type;
}

class Race : public ::testing::TestWithParam<RaceCase> {
 protected:
  // GoogleTest builds a new fixture for each test, so no race state carries over. The clock has
  // already advanced by one frame when the test body begins.
  void SetUp() override {
    e.load(raceScene(GetParam().type));
    e.frame(0.1);
  }
  float speed(const char* racer) { return e.component<engine::PathCart>(racer).speed; }
  // Calls an operation of the race by name, the way scene data would.
  void call(const char* op) {
    // Neither lookup is checked before use, so `op` must be an operation registered for the type
    // under test. The empty braces pass no arguments.
    const auto* info = engine::TypeRegistry::instance().find(GetParam().type);
    info->findOp(op)->invoke(*e.find("Race").findComponent(GetParam().type), {});
  }
  // The two race kinds register their countdown under different operation names.
  void countdown() { call(swim() ? "The321Sequence" : "PreRunSequence"); }
  bool swim() const { return std::string(GetParam().type) == "SwimmingScript"; }
  // A failed ASSERT returns from this helper alone; the calling test carries on after it.
  void tap(const char* button) {
    ASSERT_TRUE(e.component<engine::Button>(std::string("HUD/") + button).press());
  }
  bool pfx() { return e.find("PFX").activeSelf(); }

  TestEngine e;
};

// The countdown is sampled at 4.9 s and 5.1 s, so the start must fall between them.
TEST_P(Race, CountdownStartsTheRaceAtFiveSecondsWithTheTablesSpeedsAndAnimations) {
  const RaceCase& c = GetParam();
  countdown();
  e.run(4.9, 0.1);
  EXPECT_FALSE(e.find("HUD").activeSelf());
  EXPECT_EQ(speed("Ai2"), 0.0f);
  e.run(0.2, 0.1);
  EXPECT_TRUE(e.find("HUD").activeSelf());
  EXPECT_FLOAT_EQ(speed("PlayerRacer"), c.base);
  EXPECT_FLOAT_EQ(speed("Ai1"), c.ai1);
  EXPECT_FLOAT_EQ(speed("Ai2"), c.ai2);
  EXPECT_EQ(actionOf(e, "PlayerRacer"), c.playerStart);
  EXPECT_EQ(actionOf(e, "Ai1"), c.opponentsStart);
  EXPECT_EQ(actionOf(e, "Ai2"), c.opponentsStart);
  // A tween restarted at 5 s has run for about 0.1 s here, while one left running since the scene
  // loaded would be past 5 s.
  const auto& cam = e.component<engine::Tween>("RaceCam");
  EXPECT_TRUE(cam.playing);
  EXPECT_LE(cam.elapsed, 0.25f) << "restarted at the start";
  EXPECT_EQ(e.find("Cam321").activeSelf(), !swim());
  if (swim()) {
    EXPECT_TRUE(e.component<engine::Tween>("PlayerRacer").playing) << "AdjustHeight restarted";
  }
  // The racers really move.
  e.run(1.0, 0.1);
  // For the running race the bound is 3.0 + 1.7 * 0.9 = 4.53. Counting 0.9 s of travel for a 1 s
  // run leaves a frame of slack.
  EXPECT_GT(e.component<engine::PathCart>("Ai2").position, 3.0f + c.ai2 * 0.9f);
}

// Four taps 1 s apart cover 4 s, longer than one burst of 3 s. If a tap left the earlier end step
// pending, the first tap's would fall due as the fourth tap comes and break the checks that follow
// it.
TEST_P(Race, TapsUnderThreeSecondsApartKeepTheBurstWhichEndsOnceAfterTheLast) {
  const RaceCase& c = GetParam();
  countdown();
  e.run(5.1, 0.1);
  // Counts changes from burst speed to any other speed, so a burst that ended, came back and ended
  // again would give 2.
  int ends = 0;
  bool wasBurst = false;
  const char* buttons[] = {"Tap1", "Tap2", "Tap1", "Tap2"};
  for (const char* b : buttons) {
    tap(b);
    EXPECT_EQ(actionOf(e, "PlayerRacer"), c.burstBegins);
    for (int i = 0; i < 10; ++i) {
      e.frame(0.1);
      EXPECT_FLOAT_EQ(speed("PlayerRacer"), c.burst);
      EXPECT_TRUE(pfx());
    }
  }
  // The last tap was 1 s ago; the burst ends 3 s after it, once.
  for (int i = 0; i < 30; ++i) {
    e.frame(0.1);
    // The exact comparison relies on the cart being given the table's value itself, not a computed
    // one.
    const bool burst = speed("PlayerRacer") == c.burst;
    if (wasBurst && !burst) ++ends;
    wasBurst = burst;
    // Counted from the countdown call, the last tap comes at 5.1 + 3 = 8.1 s and its burst lasts
    // until 11.1 s. The bound of 11.0 stops this check just before that end.
    if (e->time().time < 5.1 + 4 + 1.9) {
      EXPECT_TRUE(burst) << e->time().time;
    }
  }
  EXPECT_EQ(ends, 1);
  EXPECT_FLOAT_EQ(speed("PlayerRacer"), c.base);
  EXPECT_FALSE(pfx());
  EXPECT_EQ(actionOf(e, "PlayerRacer"), c.burstEnds);
}

TEST_P(Race, TheTapButtonsAlternate) {
  countdown();
  e.run(5.1, 0.1);
  tap("Tap1");
  EXPECT_FALSE(e.find("HUD/Tap1").activeSelf());
  EXPECT_TRUE(e.find("HUD/Tap2").activeSelf());
  EXPECT_FALSE(e.component<engine::Button>("HUD/Tap1").press())
      << "the hidden one cannot be pressed";
  tap("Tap2");
  EXPECT_TRUE(e.find("HUD/Tap1").activeSelf());
  EXPECT_FALSE(e.find("HUD/Tap2").activeSelf());
}

// The tap comes at 2 s and the run goes on to 7 s, well past the moment when the race would have
// started.
TEST_P(Race, ATapDuringTheCountdownCancelsIt) {
  countdown();
  e.run(2.0, 0.1);
  // The buttons are hidden in play; scene data can still reach the handler.
  call("Tap1");
  e.run(5.0, 0.1);
  EXPECT_FALSE(e.find("HUD").activeSelf()) << "the race never started";
  EXPECT_EQ(speed("Ai1"), 0.0f);
  EXPECT_EQ(speed("Ai2"), 0.0f);
  EXPECT_EQ(e.find("Countdown/Banner").activeSelf(), true) << "cancelled where it stood";
}

// Finishing sets the speeds to zero but does not cancel the burst's pending end step.
TEST_P(Race, FinishStopsEveryoneButARunningBurstStillEndsByItself) {
  const RaceCase& c = GetParam();
  countdown();
  e.run(5.1, 0.1);
  tap("Tap1");
  e.run(1.0, 0.1);
  call("RaceFinished");
  EXPECT_EQ(speed("PlayerRacer"), 0.0f);
  EXPECT_EQ(speed("Ai1"), 0.0f);
  EXPECT_EQ(speed("Ai2"), 0.0f);
  EXPECT_TRUE(e.find("HUD").activeSelf());
  EXPECT_TRUE(pfx());
  EXPECT_EQ(e.component<engine::Animator>("PlayerRacer").applyRootMotion, swim());
  EXPECT_EQ(actionOf(e, "PlayerRacer"), swim() ? "SwimEnd" : c.burstBegins);
  // This is 3.1 s after the tap. The end step has run and has written the base speed over the
  // player's zero, while the opponent stays at rest.
  e.run(2.1, 0.1);
  EXPECT_FLOAT_EQ(speed("PlayerRacer"), c.base);
  EXPECT_EQ(speed("Ai2"), 0.0f);
}

// The type names serve as test name suffixes, which GoogleTest requires to be unique and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(Races, Race, ::testing::ValuesIn(kRaces),
                         [](const auto& info) { return std::string(info.param.type); });

// Scene data tunes a race: its speeds and the burst's length replace the
// race kind's, and a speed that makes no sense is refused where it is read.
TEST(RacingScript, SceneDataSetsTheSpeedsAndTheBurst) {
  // The tuned numbers differ from the running race's defaults of 1.4, 2.0, 1.55 and 1.7, so a
  // field that was ignored would fail its check.
  TestEngine e;
  e.load(raceScene("RacingScript", R"("playerBaseSpeed": 1, "playerBurstSpeed": 3,
      "burstLength": 1, "ai1Speed": 1.25, "ai2Speed": 1.5,)"));
  e.frame(0.1);
  auto& race = e.component<RacingScript>("Race");
  auto speed = [&](const char* racer) { return e.component<engine::PathCart>(racer).speed; };
  race.StartRace();
  EXPECT_FLOAT_EQ(speed("PlayerRacer"), 1.0f);
  EXPECT_FLOAT_EQ(speed("Ai1"), 1.25f);
  EXPECT_FLOAT_EQ(speed("Ai2"), 1.5f);
  ASSERT_TRUE(e.component<engine::Button>("HUD/Tap1").press());
  e.run(0.9, 0.1);
  EXPECT_FLOAT_EQ(speed("PlayerRacer"), 3.0f);
  e.run(0.2, 0.1);
  EXPECT_FLOAT_EQ(speed("PlayerRacer"), 1.0f) << "the burst lasts its own length";

  // The refusal must come from loading itself, before any frame runs, and must name the field as
  // type, dot, field.
  TestEngine bad;
  try {
    bad.load(raceScene("RacingScript", R"("ai2Speed": -1,)"));
    ADD_FAILURE() << "a negative speed loaded";
  } catch (const engine::SceneLoadError& err) {
    ASSERT_FALSE(err.problems().empty());
    EXPECT_EQ(err.problems().front().field, "RacingScript.ai2Speed");
  }
}

// Only the running race can be started by a call of its own.
TEST(RacingScript, StartRaceDuringABurstGoesBackToBaseSpeedAtOnce) {
  TestEngine e;
  e.load(raceScene("RacingScript"));
  e.frame(0.1);
  auto& race = e.component<RacingScript>("Race");
  auto& player = e.component<engine::PathCart>("PlayerRacer");
  race.StartRace();
  ASSERT_TRUE(e.component<engine::Button>("HUD/Tap1").press());
  e.run(1.0, 0.1);
  EXPECT_FLOAT_EQ(player.speed, 2.0f);
  // A new start resets the speed but leaves the burst's effect on and its end step pending. That
  // step falls due 3 s after the tap, within the 2.1 s run below.
  race.StartRace();
  EXPECT_FLOAT_EQ(player.speed, 1.4f);
  EXPECT_TRUE(e.find("PFX").activeSelf());
  e.run(2.1, 0.1);
  EXPECT_FALSE(e.find("PFX").activeSelf()) << "the burst's end step still runs";
  EXPECT_FLOAT_EQ(player.speed, 1.4f);
}

}  // namespace
