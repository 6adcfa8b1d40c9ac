/*
 * Checks easing curves, tween playback and delayed calls by stepping small JSON scenes through
 * TestEngine and reading the animated properties back. Tweens are controlled by id at two scopes,
 * one object or the whole engine, through the TweenSystem, the Tweens functions or a Tween
 * component. Restarting writes the start value at once, which is why several tests compare values
 * without running a frame in between, while playing resumes from the current point. Delayed calls
 * share the TweenSystem but count real time, and they can be tied to an owner or cancelled through
 * a handle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

using engine::Ease;
using engine::EnumNames;
using engine::Tween;
using engine::TweenSystem;
using testing_support::TestEngine;

namespace {

// Two objects carry "hintOpenTween"; the panel also has an unrelated tween.
const char* kScopes = R"({
  "objects": [
    {"name": "Panel", "components": [
      {"type": "Tween", "id": "hintOpenTween", "property": "localScale", "from": [0, 0, 0, 0],
       "to": [1, 1, 1, 0], "duration": 1, "delay": 0.5, "easing": "linear", "autoPlay": false},
      {"type": "Tween", "id": "other", "property": "localPosition", "from": [0, 0, 0, 0],
       "to": [10, 0, 0, 0], "duration": 1, "easing": "linear", "autoPlay": false}
    ]},
    {"name": "Far", "children": [
      {"name": "Away", "components": [
        {"type": "Tween", "id": "hintOpenTween", "property": "localPosition", "from": [0, 0, 0, 0],
         "to": [0, 4, 0, 0], "duration": 2, "easing": "linear", "autoPlay": false}
      ]}
    ]}
  ]
})";

float scaleX(TestEngine& e, const char* path) {
  return e.find(path).localScale().x;
}
float posX(TestEngine& e, const char* path) {
  return e.find(path).localPosition().x;
}
float posY(TestEngine& e, const char* path) {
  return e.find(path).localPosition().y;
}

// The loop walks the EnumNames table, so a curve added there is checked without touching this
// test. The out-of-range inputs prove that time is clamped to 0..1 before the curve is applied.
TEST(TweenEase, EveryCurveHitsItsEndpointsAndShape) {
  for (auto& [ease, name] : EnumNames<Ease>::values) {
    SCOPED_TRACE(name);
    EXPECT_FLOAT_EQ(engine::ease(ease, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(engine::ease(ease, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(engine::ease(ease, -3.0f), 0.0f);  // clamped
    EXPECT_FLOAT_EQ(engine::ease(ease, 7.0f), 1.0f);
  }
  struct Mid {
    Ease ease;
    float t, expected;
  };
  // Values that tell similar curves apart: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, OutCubic
  // at 0.5 is 1 - 0.5^3 = 0.875, and OutBounce at 0.5 is already in its second arc, just above
  // that arc's low point of 0.75.
  const Mid mids[] = {{Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},
                      {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
                      {Ease::InOutCubic, 0.5f, 0.5f},    {Ease::OutCubic, 0.5f, 0.875f},
                      {Ease::OutBounce, 0.5f, 0.765625f}};
  for (const Mid& m : mids) EXPECT_NEAR(engine::ease(m.ease, m.t), m.expected, 1e-5f) << m.t;
  // Back overshoots past the end before settling.
  EXPECT_GT(engine::ease(Ease::OutBack, 0.7f), 1.0f);
  // Only the input is clamped. The result may leave 0..1, so code that consumes an eased value
  // must cope with that.
  EXPECT_LT(engine::ease(Ease::InBack, 0.2f), 0.0f);
}

TEST(TweenScopes, RestartAllReachesOtherObjectsAndWaitsForTheDelay) {
  TestEngine e;
  e.load(kScopes);
  e.frame();
  // Issued through the panel's tween; reaches the tween under Far as well.
  e.component<Tween>("Panel").restartAllById("hintOpenTween");
  EXPECT_TRUE(e.component<Tween>("Far/Away").playing);
  EXPECT_FALSE(e.find("Panel").getComponents<Tween>()[1]->playing);  // "other" untouched

  e.run(0.4);
  EXPECT_FLOAT_EQ(scaleX(e, "Panel"), 0.0f);  // still inside the authored delay
  // This tween has no delay: 0.4 s of its 2 s towards y = 4 gives 0.8.
  EXPECT_NEAR(posY(e, "Far/Away"), 0.8f, 0.05f);
  e.run(0.6);  // 0.5 s past the delay
  EXPECT_NEAR(scaleX(e, "Panel"), 0.5f, 0.05f);

  // A second restart rewinds to the beginning, delay included.
  e.component<Tween>("Panel").restartAllById("hintOpenTween");
  // No frame has run since the restart, so the start values must be written by the restart itself,
  // even for the tween that still has its delay ahead.
  EXPECT_FLOAT_EQ(scaleX(e, "Panel"), 0.0f);
  EXPECT_FLOAT_EQ(posY(e, "Far/Away"), 0.0f);
  e.run(0.3);
  EXPECT_FLOAT_EQ(scaleX(e, "Panel"), 0.0f);
  // Together with the 0.3 s above this makes 1.7 s, past the 0.5 s delay plus the 1 s duration.
  e.run(1.4);
  EXPECT_FLOAT_EQ(scaleX(e, "Panel"), 1.0f);
  EXPECT_TRUE(e.component<Tween>("Panel").completed);
}

TEST(TweenScopes, PauseAllStopsEveryTweenOfTheIdWhereItIs) {
  TestEngine e;
  e.load(kScopes);
  e.frame();
  auto& sys = e->system<TweenSystem>();
  sys.restartAll("hintOpenTween");
  sys.playAll("other");
  e.run(1.0);
  // The return value is the number of tweens carrying the id, here one on Panel and one on Away.
  EXPECT_EQ(engine::Tweens::pauseAll(*e, "hintOpenTween"), 2);
  const float scale = scaleX(e, "Panel"), y = posY(e, "Far/Away"), x = posX(e, "Panel");
  // Proves that the scale tween was past its delay when paused. At 0 the comparisons below would
  // hold even for a tween that had been rewound.
  EXPECT_GT(scale, 0.0f);
  e.run(0.5);
  EXPECT_FLOAT_EQ(scaleX(e, "Panel"), scale);
  EXPECT_FLOAT_EQ(posY(e, "Far/Away"), y);
  EXPECT_GT(posX(e, "Panel"), x);  // another id keeps playing
  // Playing again resumes from the paused point, not from the start.
  sys.playAll("hintOpenTween");
  e.frame();
  // A rewind would put the tween back into its 0.5 s delay with scale 0, so not falling below the
  // paused value proves the resume.
  EXPECT_GE(scaleX(e, "Panel"), scale);
}

TEST(TweenScopes, ObjectScopeRestartVersusPlayWithoutRewind) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "A", "components": [
      {"type": "Tween", "id": "selected", "property": "localPosition", "to": [10, 0, 0, 0],
       "duration": 1, "easing": "linear", "autoPlay": false},
      {"type": "Tween", "id": "selected", "property": "localScale", "from": [1, 1, 1, 0],
       "to": [2, 2, 2, 0], "duration": 1, "easing": "linear", "autoPlay": false},
      {"type": "Tween", "id": "shake", "property": "localRotation", "to": [0, 90, 0, 0],
       "duration": 1, "autoPlay": false}
    ]},
    {"name": "B", "components": [
      {"type": "Tween", "id": "selected", "property": "localPosition", "to": [10, 0, 0, 0],
       "duration": 1, "easing": "linear", "autoPlay": false}
    ]}
  ]})");
  e.frame();
  auto a = e.find("A").getComponents<Tween>();
  Tween& b = e.component<Tween>("B");

  // The object scope reaches both "selected" tweens on A, though they animate different
  // properties, and leaves B's tween with the same id alone.
  EXPECT_EQ(engine::Tweens::restart(e.find("A"), "selected"), 2);
  EXPECT_TRUE(a[0]->playing && a[1]->playing);
  EXPECT_FALSE(a[2]->playing);  // other id on the same object
  EXPECT_FALSE(b.playing);      // same id on another object

  e.run(0.5);
  a[0]->pauseById("selected");
  const float paused = posX(e, "A");
  // Halfway through 1 s towards x = 10. This is an ASSERT because the later values build on this
  // point.
  ASSERT_NEAR(paused, 5.0f, 0.2f);
  // Play resumes from where it was.
  a[0]->playById("selected");
  // Resuming must not move the object by itself; the position changes again only when frames run.
  EXPECT_FLOAT_EQ(posX(e, "A"), paused);
  e.run(0.25);
  // The 0.5 s played before the pause and 0.25 s after it make 0.75 of the way to 10.
  EXPECT_NEAR(posX(e, "A"), 7.5f, 0.2f);
  // Restart rewinds.
  a[0]->restartById("selected");
  EXPECT_FLOAT_EQ(posX(e, "A"), 0.0f);

  // Play on an idle tween starts it; on a finished one it leaves it at its end.
  EXPECT_EQ(engine::Tweens::play(e.find("B"), "selected"), 1);
  EXPECT_TRUE(b.playing);
  e.run(1.2);
  EXPECT_TRUE(b.completed);
  b.playById("selected");
  // Play does not rewind, so a completed tween has nothing left to run and stays stopped. Starting
  // it over takes a restart.
  EXPECT_FALSE(b.playing);
  EXPECT_FLOAT_EQ(posX(e, "B"), 10.0f);
}

TEST(TweenScopes, IdIndexFollowsDestroyAndRenaming) {
  TestEngine e;
  e.load(kScopes);
  e.frame();
  auto& sys = e->system<TweenSystem>();
  EXPECT_EQ(sys.withId("hintOpenTween").size(), 2u);
  EXPECT_TRUE(sys.withId("").empty());
  EXPECT_TRUE(sys.withId("missing").empty());

  e->destroy(e.find("Far"));
  // Gone at once, before the deferred destroy runs.
  EXPECT_EQ(sys.restartAll("hintOpenTween"), 1);
  e.frame();
  EXPECT_EQ(sys.withId("hintOpenTween").size(), 1u);
  // Three tweens were loaded and one went with Far, which leaves Panel's two.
  EXPECT_EQ(sys.tweenCount(), 2u);

  Tween& other = *e.find("Panel").getComponents<Tween>()[1];
  // Changing the id has to go through setId, which moves the tween from the old index entry to the
  // new one; both sides are checked below.
  other.setId("hintOpenTween");
  EXPECT_EQ(sys.withId("hintOpenTween").size(), 2u);
  EXPECT_TRUE(sys.withId("other").empty());

  // Tweens of a clone join the index.
  e->instantiate(e.find("Panel"), {}, glm::quat(1, 0, 0, 0));
  // Both of Panel's tweens carry the id by now, and the clone brings two more: 2 + 2 = 4. The
  // clone therefore takes the changed id, not the one from the scene text.
  EXPECT_EQ(sys.withId("hintOpenTween").size(), 4u);
}

// A completion event that switches other tweens' objects on and off in the
// middle of the step: those after it in the list are stepped, or not, by
// what they are at their turn.
TEST(Tween, ACompletionThatSwitchesObjectsIsSeenByTheTweensAfterIt) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "First", "components": [
      {"type": "Tween", "property": "localScale", "to": [2, 2, 2, 0], "duration": 0.1,
       "easing": "linear", "onComplete": [{"target": "Second", "op": "SetActive", "arg": false},
                                          {"target": "Third", "op": "SetActive", "arg": true}]}]},
    {"name": "Second", "components": [
      {"type": "Tween", "property": "localPosition", "to": [10, 0, 0, 0], "duration": 1,
       "easing": "linear"}]},
    {"name": "Third", "components": [
      {"type": "Tween", "property": "localPosition", "to": [10, 0, 0, 0], "duration": 1,
       "easing": "linear"}]}
  ]})");
  e.frame();
  e.find("Third").setActive(false);  // known to the system, but off
  auto& first = e.component<Tween>("First");
  float secondBefore = 0.0f;
  // The tween needs about six frames of 1/60 s for its 0.1 s. The cap of 20 turns a completion
  // that never comes into a failed assertion instead of an endless loop.
  for (int i = 0; i < 20 && !first.completed; ++i) {
    // Sampled before each frame, so when the loop ends it holds Second's position from just before
    // the frame in which First completed.
    secondBefore = posX(e, "Second");
    e.frame();
  }
  ASSERT_TRUE(first.completed);
  EXPECT_FALSE(e.find("Second").activeSelf());
  // Compared exactly, because even one step would move Second by about 0.17.
  EXPECT_EQ(posX(e, "Second"), secondBefore);  // off before its turn: not stepped
  // On again before its turn: restarted by its onEnable and stepped once.
  EXPECT_NEAR(e.component<Tween>("Third").elapsed, 1.0f / 60.0f, 1e-5f);
  // One step of 1/60 s towards x = 10 over 1 s gives about 0.17. Staying at 0 would mean that
  // Third had to wait for the next frame.
  EXPECT_GT(posX(e, "Third"), 0.0f);
}

// A restart by id whose onPlay restarts another id: the inner call takes its
// own snapshot, and the outer one still reaches each of its own tweens once.
TEST(TweenScopes, ARestartByIdInsideAnotherReachesEveryTweenOfBoth) {
  TestEngine e;
  // The same tween goes on three objects, so the inner restart has more targets than the outer one
  // and would disturb a list shared between the two calls.
  const std::string b = R"({"type": "Tween", "id": "b", "to": [1, 0, 0, 0], "autoPlay": false})";
  e.load(R"({"objects": [
    {"name": "A1", "components": [{"type": "Tween", "id": "a", "to": [1, 0, 0, 0],
      "autoPlay": false, "onPlay": [{"target": "A1:Tween", "op": "RestartAllById", "arg": "b"}]}]},
    {"name": "A2", "components": [{"type": "Tween", "id": "a", "to": [1, 0, 0, 0], "autoPlay": false}]},
    {"name": "B1", "components": [)" +
         b + R"(]},
    {"name": "B2", "components": [)" +
         b + R"(]},
    {"name": "B3", "components": [)" +
         b + R"(]}
  ]})");
  e.frame();
  auto& sys = e->system<TweenSystem>();
  // The count covers the two "a" tweens only. The three "b" tweens restarted from A1's onPlay
  // belong to the inner call's result.
  EXPECT_EQ(sys.restartAll("a"), 2);
  for (const char* name : {"A1", "A2", "B1", "B2", "B3"})
    EXPECT_TRUE(e.component<Tween>(name).playing) << name;
}

// One run of a tween from x = 0 to 10 over 1 s per pass: after `at` seconds, the position, whether
// it still plays and how many passes are finished. A loops value of -1 means that it never ends.
struct LoopCase {
  const char* name;
  const char* loopType;
  int loops;
  double at;
  float expectedX;
  bool playing;
  int loopsDone;
};

class TweenLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(TweenLoops, ValueAtTime) {
  const LoopCase& c = GetParam();
  TestEngine e;
  e.load(std::string(R"({"objects": [{"name": "T", "components": [{"type": "Tween",
    "property": "localPosition", "to": [10, 0, 0, 0], "duration": 1, "easing": "linear",
    "loopType": ")") +
         c.loopType + R"(", "loops": )" + std::to_string(c.loops) + "}]}]}");
  // 1/64 is a power of two, so the summed steps hit whole seconds exactly and a pass ends on the
  // intended frame. One step moves x by about 0.16, so being a single frame off would exceed the
  // 0.01 tolerance.
  e.run(c.at, 1.0 / 64);  // exact binary steps
  Tween& t = e.component<Tween>("T");
  EXPECT_NEAR(posX(e, "T"), c.expectedX, 0.01f);
  EXPECT_EQ(t.playing, c.playing);
  EXPECT_EQ(t.loopsDone, c.loopsDone);
}

// At 1.25 s the second pass is a quarter done: restart gives 2.5, and yoyo, running backwards,
// gives 10 - 2.5 = 7.5. An even number of yoyo passes ends at the start value and an odd number at
// the target. At 10.25 s ten passes are done, so the eleventh runs forward and is at 2.5.
INSTANTIATE_TEST_SUITE_P(
    Tween, TweenLoops,
    ::testing::Values(LoopCase{"OnceEndsAtTo", "restart", 1, 1.5, 10.0f, false, 1},
                      LoopCase{"RestartJumpsBack", "restart", 2, 1.25, 2.5f, true, 1},
                      LoopCase{"RestartEndsAtTo", "restart", 2, 2.5, 10.0f, false, 2},
                      LoopCase{"YoyoComesBack", "yoyo", 2, 1.25, 7.5f, true, 1},
                      LoopCase{"YoyoEvenEndsAtFrom", "yoyo", 2, 3.0, 0.0f, false, 2},
                      LoopCase{"YoyoOddEndsAtTo", "yoyo", 3, 3.5, 10.0f, false, 3},
                      LoopCase{"InfiniteKeepsGoing", "yoyo", -1, 10.25, 2.5f, true, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tween, GameTimeFreezesAtTimeScaleZeroRealTimeDoesNot) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Game", "components": [{"type": "Tween", "property": "localPosition",
      "to": [10, 0, 0, 0], "duration": 2, "easing": "linear"}]},
    {"name": "Real", "components": [{"type": "Tween", "property": "localPosition",
      "to": [10, 0, 0, 0], "duration": 2, "easing": "linear", "ignoreTimeScale": true}]}
  ]})");
  // Set before the first frame, so the scaled tween never gets any time and must stay exactly at
  // 0.
  e->setTimeScale(0.0);
  e.run(1.0);
  EXPECT_FLOAT_EQ(posX(e, "Game"), 0.0f);
  // One real second of a 2 s tween is half of the way to 10.
  EXPECT_NEAR(posX(e, "Real"), 5.0f, 0.2f);
}

TEST(Tween, RelativeAndFromCurrentStartFromTheObjectOnce) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Rel", "position": [3, 0, 0], "components": [{"type": "Tween", "id": "t",
      "property": "localPosition", "to": [2, 0, 0, 0], "relative": true, "duration": 1}]},
    {"name": "Cur", "components": [
      {"type": "CanvasGroup", "alpha": 0.4},
      {"type": "Tween", "id": "t", "property": "canvasAlpha", "to": [1, 0, 0, 0],
       "fromCurrent": true, "duration": 1, "autoPlay": false}]}
  ]})");
  e.frame();
  EXPECT_NEAR(posX(e, "Rel"), 3.0f, 0.2f);
  e.run(1.2);
  // A relative target is added to the object's position at the start: 3 + 2 = 5.
  EXPECT_FLOAT_EQ(posX(e, "Rel"), 5.0f);
  // A restart goes back to the captured start, not on from the end.
  e->system<TweenSystem>().restartAll("t");
  // Capturing the start again here would take 5 as the base and end at 7. The first captured start
  // must be kept across restarts.
  EXPECT_FLOAT_EQ(posX(e, "Rel"), 3.0f);
  // Cur does not play by itself, so this restart is its first start. It takes the group's current
  // alpha of 0.4 as its from value.
  EXPECT_FLOAT_EQ(e.component<engine::CanvasGroup>("Cur").alpha, 0.4f);
  e.run(1.2);
  EXPECT_FLOAT_EQ(posX(e, "Rel"), 5.0f);
  EXPECT_FLOAT_EQ(e.component<engine::CanvasGroup>("Cur").alpha, 1.0f);
}

TEST(Tween, MissingTargetComponentIsReportedOnceAndNothingBreaks) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Bare", "components": [{"type": "Tween", "id": "fade",
    "property": "canvasAlpha", "to": [1, 0, 0, 0], "duration": 1}]}]})");
  e.run(0.5);
  // About thirty frames have run by now, so a report made on each step would show up as a much
  // larger count.
  EXPECT_EQ(e.loggedCount("animates canvasAlpha but the object has no CanvasGroup"), 1u);
  // The missing component stops the value from being written, not the clock: at 0.5 s of its 1 s
  // the tween is still running.
  EXPECT_TRUE(e.component<Tween>("Bare").playing);
}

TEST(Tween, StateDumpShowsPlayingTweensAndPendingCalls) {
  TestEngine e;
  e.load(kScopes);
  e.frame();
  auto& sys = e->system<TweenSystem>();
  sys.restartAll("hintOpenTween");
  // Due long after the 0.25 s that are run here, so it is still pending when the state is read.
  sys.delayedCall(3.0, [] {});
  e.run(0.25);
  const auto s = sys.state();
  ASSERT_EQ(s["playing"].size(), 2u);
  EXPECT_EQ(s["playing"][0]["object"], "Panel");
  EXPECT_EQ(s["playing"][0]["id"], "hintOpenTween");
  // Panel's tween is still inside its 0.5 s delay at this point, so elapsed includes time spent
  // waiting and not just time spent animating.
  EXPECT_GT(s["playing"][0]["elapsed"].get<double>(), 0.2);
  // The ids section maps each id to the number of tweens carrying it.
  EXPECT_EQ(s["ids"]["hintOpenTween"], 2);
  EXPECT_EQ(s["delayedCalls"].size(), 1u);
}

TEST(DelayedCall, CountsRealTimeWhateverTheTimeScale) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Owner", "components": [{"type": "Probe"}]}]})");
  e.frame();
  e->setTimeScale(0.0);
  int calls = 0;
  // The callback captures the counter by reference, so the counter has to outlive the pending
  // call. The Probe passed as the owner stays alive in this test and must not hold the call back.
  engine::Tweens::delayedCall(
      *e, 5.0, [&] { ++calls; }, &e.component<testing_support::Probe>("Owner"));
  // With the time scale at 0, game time stands still; 4.9 s of real time stay just short of the 5
  // s delay and the next 0.2 s cross it.
  e.run(4.9);
  EXPECT_EQ(calls, 0);
  e.run(0.2);
  EXPECT_EQ(calls, 1);
  // A second full delay passes to show that the call fires once and does not repeat.
  e.run(5.0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(e->system<TweenSystem>().pendingCalls(), 0u);
}

TEST(DelayedCall, DroppedWhenItsOwnerIsGoneOrCancelled) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Owner", "components": [{"type": "Probe"}]}]})");
  e.frame();
  auto& sys = e->system<TweenSystem>();
  int calls = 0;
  sys.delayedCall(
      1.0, [&] { ++calls; }, &e.component<testing_support::Probe>("Owner"));
  // The returned handle is what cancel takes. This call shares its counter with the owned one, so
  // a count of 0 at the end proves that both were dropped.
  const int cancelled = sys.delayedCall(1.0, [&] { ++calls; });
  int ownerless = 0;
  sys.delayedCall(1.0, [&] { ++ownerless; });
  e->destroy(e.find("Owner"));
  // True reports that the call was still pending when it was cancelled.
  EXPECT_TRUE(sys.cancel(cancelled));
  e.run(1.5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ownerless, 1);  // no owner: always runs
  // Calls that were dropped or cancelled must leave the queue as well, not just stay silent.
  EXPECT_EQ(sys.pendingCalls(), 0u);
}

// A call scheduled while the due calls are running must wait for a later frame. Otherwise a
// callback that keeps scheduling itself with zero delay would never let the frame finish.
TEST(DelayedCall, ZeroDelayScheduledInsideACallRunsOnALaterFrame) {
  TestEngine e;
  auto& sys = e->system<TweenSystem>();
  std::vector<int> order;
  sys.delayedCall(0.0, [&] {
    order.push_back(1);
    sys.delayedCall(0.0, [&] { order.push_back(2); });
  });
  e.frame();
  EXPECT_EQ(order, std::vector<int>{1});
  e.frame();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
