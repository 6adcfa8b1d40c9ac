/*
 * Exercises the engine's coroutine sequences, its frame clock and its seeded random generator. The
 * sequence tests load a small scene holding a Stepper, start one of its coroutines with
 * startSequence and advance time through TestEngine. The trace then shows how far each coroutine
 * got: a new entry means a wait ended and the body resumed. Run lengths overshoot a due time
 * slightly, so frame rounding does not decide the result.
 */
#include <gtest/gtest.h>

#include "engine/Reflection.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

// Steps through waits and records where it got to.
class Stepper : public engine::Component {
 public:
  std::vector<std::string> trace;
  double stepWait = 1.0;
  bool realtime = false;

  // The tag is taken by value so the coroutine frame owns it. A reference would dangle after the
  // first wait, because the string made from "a" dies with the statement that starts the sequence.
  engine::Sequence Run(std::string tag) {
    trace.push_back(tag + ":begin");
    // Only this first wait follows `realtime`, so the flag must be set before the body gets here.
    co_await (realtime ? engine::waitRealtime(stepWait) : engine::wait(stepWait));
    trace.push_back(tag + ":one");
    co_await engine::wait(stepWait);
    trace.push_back(tag + ":two");
  }
  engine::Sequence Zero() {
    trace.push_back("zero:begin");
    co_await engine::wait(0.0);
    trace.push_back("zero:after");
  }
  engine::Sequence Throws() {
    trace.push_back("throws:begin");
    // Waiting first makes the throw happen on a later resume, not inside startSequence.
    co_await engine::nextFrame();
    throw engine::MissingReference("missing reference Stepper: target");
  }
};

}  // namespace

ENGINE_COMPONENT(Stepper, "Stepper") {}

namespace {

const char* kScene = R"({"objects": [{"name": "S", "components": [{"type": "Stepper"}]}]})";

TEST(EngineSequences, RunAtOnceToFirstWaitThenInGameTime) {
  TestEngine e;
  e.load(kScene);
  auto& s = e.component<Stepper>("S");
  s.startSequence(s.Run("a"));
  EXPECT_EQ(s.trace, (std::vector<std::string>{"a:begin"}));
  e.run(0.5);
  EXPECT_EQ(s.trace.size(), 1u);
  // 0.5 + 0.55 = 1.05, just past the first wait of 1.0. The second wait counts from that resume,
  // so another 1.0 reaches its end.
  e.run(0.55);
  EXPECT_EQ(s.trace.back(), "a:one");
  e.run(1.0);
  EXPECT_EQ(s.trace.back(), "a:two");
}

TEST(EngineSequences, ZeroWaitResumesOnALaterFrameNeverInsideTheStart) {
  TestEngine e;
  e.load(kScene);
  auto& s = e.component<Stepper>("S");
  // Starting from a posted callback puts the start inside the frame's own work, where a zero wait
  // could most easily resume too early.
  e->post([&] { s.startSequence(s.Zero()); });
  e.frame();
  EXPECT_EQ(s.trace, (std::vector<std::string>{"zero:begin"}));
  e.frame();
  EXPECT_EQ(s.trace.back(), "zero:after");
}

TEST(EngineSequences, GameWaitsFreezeAtTimeScaleZeroRealWaitsDoNot) {
  TestEngine e;
  e.load(kScene);
  auto& s = e.component<Stepper>("S");
  s.startSequence(s.Run("game"));
  auto& r = e.find("S").addComponent<Stepper>();
  r.realtime = true;
  r.startSequence(r.Run("real"));
  e->setTimeScale(0.0);
  // Game time stands still here while real time passes 1.0, so only the real wait ends.
  e.run(2.0);
  EXPECT_EQ(s.trace.size(), 1u);
  EXPECT_EQ(r.trace.back(), "real:one");  // the second step waits in game time
  e->setTimeScale(1.0);
  e.run(1.05);
  EXPECT_EQ(s.trace.back(), "game:one");
  EXPECT_EQ(r.trace.back(), "real:two");
}

// One way to interrupt a waiting sequence; `resumes` tells whether it must still get past its
// first wait.
struct StopCase {
  const char* name;
  std::function<void(TestEngine&, Stepper&)> stop;
  bool resumes;
};

class EngineSequenceStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(EngineSequenceStops, StopForGoodOrGoOn) {
  TestEngine e;
  e.load(
      R"({"objects": [{"name": "P", "children": [{"name": "S", "components": [{"type": "Stepper"}]}]}]})");
  auto& s = e.component<Stepper>("P/S");
  s.startSequence(s.Run("x"));
  GetParam().stop(e, s);
  // Runs past the due time of 1.0 with the stop still in force, so the later reactivation meets a
  // wait that has already expired.
  e.run(1.1);
  // Reactivating or re-enabling must not bring a stopped sequence back.
  e.find("P").setActive(true);
  e.find("P/S").setActive(true);
  s.setEnabled(true);
  e.run(1.1);
  // A stopped sequence leaves just "x:begin", so a size above 1 means it resumed.
  EXPECT_EQ(s.trace.size() > 1, GetParam().resumes) << ::testing::PrintToString(s.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EngineSequenceStops,
    ::testing::Values(
        StopCase{"ComponentDisabledGoesOn", [](TestEngine&, Stepper& s) { s.setEnabled(false); },
                 true},
        StopCase{"ObjectDeactivatedStops",
                 [](TestEngine& e, Stepper&) { e.find("P/S").setActive(false); }, false},
        StopCase{"AncestorDeactivatedStops",
                 [](TestEngine& e, Stepper&) { e.find("P").setActive(false); }, false},
        StopCase{"StopAllStops", [](TestEngine&, Stepper& s) { s.stopAllSequences(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineSequences, DestroyedOwnerStopsAndEachStartRunsItsOwn) {
  TestEngine e;
  e.load(kScene);
  auto& s = e.component<Stepper>("S");
  s.startSequence(s.Run("a"));
  s.startSequence(s.Run("b"));
  e.run(1.05);
  EXPECT_EQ(std::count(s.trace.begin(), s.trace.end(), "a:one"), 1);
  EXPECT_EQ(std::count(s.trace.begin(), s.trace.end(), "b:one"), 1);
  // Both sequences are in their second wait here, due at about 2.0, and the next run goes well
  // beyond that.
  e->destroy(e.find("S"));
  e.run(2.0);  // no resume into the destroyed component (sanitizers watch this)
}

// A stopped sequence's place is taken by the next one started, while the
// first one's wait is still queued: that wait must not wake the newcomer.
TEST(EngineSequences, AStoppedSequencesWaitDoesNotWakeTheOneInItsPlace) {
  TestEngine e;
  e.load(kScene);
  auto& s = e.component<Stepper>("S");
  s.startSequence(s.Run("a"));  // due at 1.0
  e.run(0.1);
  s.stopAllSequences();
  e.run(0.1);                   // freed
  s.startSequence(s.Run("b"));  // due at 1.2
  // Total time is now 1.05: past the stopped wait's 1.0 but short of 1.2.
  e.run(0.85);
  EXPECT_EQ(s.trace, (std::vector<std::string>{"a:begin", "b:begin"}));
  e.run(0.2);
  EXPECT_EQ(s.trace.back(), "b:one");
}

TEST(EngineSequences, ErrorInAStepIsLoggedAndEndsOnlyThatSequence) {
  TestEngine e;
  e.load(kScene);
  auto& s = e.component<Stepper>("S");
  s.startSequence(s.Throws());
  s.startSequence(s.Run("ok"));
  e.run(2.1);
  EXPECT_TRUE(e.logged("S (Stepper): sequence: missing reference Stepper: target"));
  EXPECT_EQ(s.trace.back(), "ok:two");
}

TEST(EngineTime, ScaledAndRealTimeFromTheFrameDelta) {
  TestEngine e;
  e->setTimeScale(0.5);
  // The first frame of a fresh engine, so the totals equal the deltas: 0.2 real and 0.2 × 0.5 =
  // 0.1 game.
  e.frame(0.2);
  EXPECT_DOUBLE_EQ(e->time().unscaledDeltaTime, 0.2);
  EXPECT_DOUBLE_EQ(e->time().deltaTime, 0.1);
  EXPECT_DOUBLE_EQ(e->time().realtime, 0.2);
  EXPECT_DOUBLE_EQ(e->time().time, 0.1);
}

TEST(EngineRandom, SeededRangesStayInBoundsAndRepeat) {
  engine::Random a(42), b(42);
  bool sawMin = false, sawMaxMinusOne = false;
  for (int i = 0; i < 2000; ++i) {
    int x = a.range(0, 10);
    // Each draw from `a` is paired with one from `b`, which keeps the two generators in step.
    // Integer ranges exclude the upper bound, while the float check admits it.
    ASSERT_EQ(x, b.range(0, 10));
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 10);
    sawMin |= x == 0;
    sawMaxMinusOne |= x == 9;
    float f = a.range(-1.0f, 1.0f);
    ASSERT_EQ(f, b.range(-1.0f, 1.0f));
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawMin && sawMaxMinusOne);
  // An empty range gives back its lower bound.
  EXPECT_EQ(a.range(5, 5), 5);
}

}  // namespace
