/*
 * Checks timeline playback at two levels: clip weights computed on tracks built by hand, and whole
 * directors loaded from JSON scenes and stepped through TestEngine. The stepped tests read results
 * from what the tracks drive, such as an object's active flag, a Probe counter or the camera
 * position. A director's first frame evaluates at time 0 whatever its step, so timeline time runs
 * one step behind the total time stepped. The last suite feeds malformed tracks to the loader and
 * expects a SceneLoadError that names the fault and the object.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/timeline/CameraTrack.h"
#include "engine/timeline/Timeline.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

using engine::TimelineDirector;
using testing_support::Probe;
using testing_support::TestEngine;

namespace {

// Eases default to zero, so a clip built without them has full weight from its start until its end
// unless a neighbour overlaps it.
engine::TimelineClip clip(double start, double duration, double easeIn = 0, double easeOut = 0) {
  engine::TimelineClip c;
  c.start = start;
  c.duration = duration;
  c.easeIn = easeIn;
  c.easeOut = easeOut;
  return c;
}

// The single-clip table below leaves b at 0 and compares a alone.
struct WeightCase {
  double t;
  float a, b;  // weights of the two clips
};

TEST(TimelineWeights, EasesRampAndOverlapsCrossFade) {
  // A alone with eases; then A [0, 2) and B [1.5, 3.5) overlapping by 0.5 s,
  // where the overlap replaces A's ease-out and B's ease-in.
  engine::TimelineTrack eased;
  eased.clips = {clip(1, 2, 0.5, 0.25)};
  // The ease-in covers 1.0 to 1.5, so 1.25 is halfway and gives 0.5. The ease-out covers 2.75 to
  // 3.0, so 2.875 gives 0.5 again.
  const WeightCase easedCases[] = {{0.99, 0, 0}, {1.0, 0, 0},      {1.25, 0.5f, 0}, {1.5, 1, 0},
                                   {2.75, 1, 0}, {2.875, 0.5f, 0}, {3.0, 0, 0}};
  for (auto c : easedCases) EXPECT_NEAR(eased.clipWeight(0, c.t), c.a, 1e-5f) << "t=" << c.t;

  engine::TimelineTrack fade;
  // The authored eases of 1.0 s are deliberately longer than the overlap. If A's own ease-out
  // applied, its weight at 1.5 would already be 0.5 instead of the 1 expected below.
  fade.clips = {clip(0, 2, 0, 1.0), clip(1.5, 2, 1.0, 0)};
  // At 1.625 the cross-fade is 0.125 s into its 0.5 s, so B has 0.25 and A the remaining 0.75. A
  // clip's end is exclusive: B still has full weight at 3.49 and none at 3.5.
  const WeightCase fadeCases[] = {{1.0, 1, 0},        {1.5, 1, 0}, {1.625, 0.75f, 0.25f},
                                  {1.75, 0.5f, 0.5f}, {2.0, 0, 1}, {3.49, 0, 1},
                                  {3.5, 0, 0},        {-1, 0, 0}};
  for (auto c : fadeCases) {
    EXPECT_NEAR(fade.clipWeight(0, c.t), c.a, 1e-5f) << "t=" << c.t;
    EXPECT_NEAR(fade.clipWeight(1, c.t), c.b, 1e-5f) << "t=" << c.t;
  }
  EXPECT_EQ(fade.clipWeight(7, 1.0), 0.0f);  // no such clip
  engine::TimelineTrack empty;
  // A clip of no length has no weight even at its own start time.
  empty.clips = {clip(1, 0)};
  EXPECT_EQ(empty.clipWeight(0, 1.0), 0.0f);
}

// A cutscene that shows a prop for a second and switches itself off at 2 s.
const char* kCutscene = R"({"objects": [
  {"name": "Counter", "components": [{"type": "Probe", "label": "counter"}]},
  {"name": "Prop", "active": false},
  {"name": "Cutscene", "components": [
    {"type": "TimelineDirector", "timeline": {"name": "Intro", "tracks": [
      {"type": "ActivationTrack", "name": "Props", "binding": "Prop",
       "clips": [{"start": 0.5, "duration": 1.0}]},
      {"type": "SignalTrack", "name": "End", "clips": [
        {"start": 1.0, "event": [{"target": "Counter:Probe", "op": "Add", "arg": 1}]},
        {"start": 2.0, "event": [{"target": "Cutscene", "op": "SetActive", "arg": false}]}]}
    ]},
     "onStop": [{"target": "Counter:Probe", "op": "Add", "arg": 100}]}
  ]}
]})";

TEST(TimelineDirector, ActivationAndSignalsEndACutsceneThatDisablesItself) {
  TestEngine e;
  e.load(kCutscene);
  auto* director = e.find("Cutscene").getComponent<TimelineDirector>();
  auto& counter = e.component<Probe>("Counter");
  ASSERT_TRUE(director->isPlaying());
  // No duration is authored, so it comes from the clips: the prop's clip ends at 1.5, but the last
  // signal sits at 2.0 and sets the length.
  EXPECT_DOUBLE_EQ(director->duration(), 2.0);
  e.frame(0.1);  // first evaluation, at 0
  EXPECT_FALSE(e.find("Prop").activeSelf());
  e.run(0.6, 0.1);  // t = 0.6
  EXPECT_TRUE(e.find("Prop").activeSelf());
  EXPECT_EQ(counter.count, 0);
  e.run(0.5, 0.1);  // t = 1.1
  EXPECT_EQ(counter.count, 1);
  e.run(0.5, 0.1);  // t = 1.6: the prop's clip is over
  EXPECT_FALSE(e.find("Prop").activeSelf());
  // Four steps would reach 2.0 in exact arithmetic; the fifth leaves room for rounding in the
  // summed 0.1 steps.
  e.run(0.5, 0.1);  // t = 2: the last signal disables the cutscene, which stops
  EXPECT_FALSE(e.find("Cutscene").activeSelf());
  EXPECT_EQ(director->state(), TimelineDirector::State::Stopped);
  // The signal adds 1 and onStop adds 100, so a total of 201 would mean that the stop was
  // announced twice, once for the disable and once for reaching the end.
  EXPECT_EQ(counter.count, 101);  // the signal once, and the stop
  e.run(1.0, 0.1);
  EXPECT_EQ(counter.count, 101);
}

TEST(TimelineDirector, StoppingRevertsActivationAndEnablingPlaysAgain) {
  TestEngine e;
  e.load(kCutscene);
  // Eight steps put the timeline at 0.7, inside the prop's clip from 0.5 to 1.5, so the disable
  // below interrupts an activation in progress.
  e.run(0.8, 0.1);
  ASSERT_TRUE(e.find("Prop").activeSelf());
  e.find("Cutscene").setActive(false);
  EXPECT_FALSE(e.find("Prop").activeSelf());  // back as it was before playing
  e.find("Cutscene").setActive(true);
  auto* director = e.find("Cutscene").getComponent<TimelineDirector>();
  EXPECT_TRUE(director->isPlaying());
  // No frame has run since the object was enabled, so the rewind to 0 must happen in the enable
  // itself.
  EXPECT_DOUBLE_EQ(director->time(), 0.0);
}

TEST(TimelineDirector, WrapModesAndPause) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Counter", "components": [{"type": "Probe"}]},
    {"name": "Loop", "components": [{"type": "TimelineDirector", "wrapMode": "loop",
      "timeline": {"duration": 1.0, "tracks": [{"type": "SignalTrack", "name": "Tick", "clips": [
        {"start": 0.5, "event": [{"target": "Counter:Probe", "op": "Add", "arg": 1}]}]}]}}]},
    {"name": "Hold", "components": [{"type": "TimelineDirector", "wrapMode": "hold",
      "timeline": {"duration": 1.0, "tracks": []}}]}
  ]})");
  auto* loop = e.find("Loop").getComponent<TimelineDirector>();
  auto* hold = e.find("Hold").getComponent<TimelineDirector>();
  e.run(2.75, 0.05);  // the loop passed 0.5, 1.5 and 2.5
  EXPECT_EQ(e.component<Probe>("Counter").count, 3);
  EXPECT_TRUE(hold->isPlaying());
  // Hold clamps the time to the 1.0 s duration and keeps the director playing, where the default
  // mode would stop it.
  EXPECT_DOUBLE_EQ(hold->time(), 1.0);
  loop->pause();
  const double at = loop->time();
  e.run(1.0, 0.05);
  EXPECT_DOUBLE_EQ(loop->time(), at);
  // The pause came at about 2.7 s, so another second of playback would have crossed 3.5 and raised
  // the count to 4.
  EXPECT_EQ(e.component<Probe>("Counter").count, 3);
  loop->play();  // resumes a paused director
  e.frame(0.05);
  // One step from about 0.7 s into the loop does not reach the wrap at 1.0, so a larger time
  // proves a resume and not a restart from 0.
  EXPECT_GT(loop->time(), at);
}

TEST(TimelineDirector, OutputsAndBindings) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "A"}, {"name": "B"},
    {"name": "Cut", "components": [{"type": "TimelineDirector", "playOnAwake": false,
      "timeline": {"tracks": [
        {"type": "ActivationTrack", "name": "Camera", "binding": "A"},
        {"type": "ActivationTrack", "name": "Extras", "binding": "B", "muted": true}]}}]}
  ]})");
  auto* d = e.find("Cut").getComponent<TimelineDirector>();
  EXPECT_FALSE(d->isPlaying());
  auto outputs = d->outputs();
  // Each track gives one output in authored order, and the muted one is listed too. The output's
  // source is the key for reading and changing that track's binding.
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].streamName, "Camera");
  EXPECT_EQ(outputs[1].streamName, "Extras");
  EXPECT_EQ(d->binding(outputs[0].source), &e.find("A"));
  d->setBinding(outputs[0].source, &e.find("B"));
  EXPECT_EQ(d->binding(outputs[0].source), &e.find("B"));
  EXPECT_EQ(d->binding(outputs[1].source), &e.find("B"));  // authored, untouched
  // A destroyed binding reads as none.
  e->destroy(e.find("B"));
  e.frame();
  // The first track was authored with A and rebound to B. Losing B leaves it unbound; it does not
  // fall back to A.
  EXPECT_EQ(d->binding(outputs[0].source), nullptr);
}

TEST(CameraTrack, ShowsItsShotsThroughTheBrainAndHandsBack) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Main", "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
    {"name": "Follow", "components": [{"type": "VirtualCamera", "priority": 10}]},
    {"name": "ShotA", "position": [10, 0, 0], "components": [{"type": "VirtualCamera", "priority": 0}]},
    {"name": "ShotB", "position": [20, 0, 0], "components": [{"type": "VirtualCamera", "priority": 0}]},
    {"name": "Cut", "components": [{"type": "TimelineDirector", "timeline": {"tracks": [
      {"type": "CameraTrack", "name": "Camera", "binding": "Main", "clips": [
        {"start": 0, "duration": 1.0, "camera": "ShotA"},
        {"start": 0.5, "duration": 1.0, "camera": "ShotB"}]}]}}]}
  ]})");
  auto* cam = e.find("Main").getComponent<engine::Camera>();
  auto* brain = e.find("Main").getComponent<engine::CameraBrain>();
  e.frame(0.25);
  // ShotA has priority 0 against Follow's 10, so only the track can have put the camera at x = 10.
  EXPECT_NEAR(cam->position().x, 10.0f, 1e-4f);
  EXPECT_TRUE(brain->overridden());
  e.frame(0.5);   // t = 0.5, B starts
  e.frame(0.25);  // t = 0.75: halfway through the cross-fade
  // The clips overlap from 0.5 to 1.0, so at 0.75 each shot weighs 0.5: 0.5 * 10 + 0.5 * 20 = 15.
  EXPECT_NEAR(cam->position().x, 15.0f, 1e-3f);
  EXPECT_EQ(brain->activeCamera()->object().name(), "Follow");  // the brain's own pick is kept
  e.run(1.0, 0.25);  // past the end: the director stops and the brain shows its pick
  EXPECT_FALSE(brain->overridden());
  // Follow has no authored position, so x = 0 means that the camera is back on the brain's own
  // pick.
  EXPECT_NEAR(cam->position().x, 0.0f, 1e-4f);
}

TEST(TimelineDirector, ACloneOwnsItsTimelineAndBindsItsOwnObjects) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Cut", "components": [{"type": "TimelineDirector", "playOnAwake": false,
      "timeline": {"tracks": [{"type": "ActivationTrack", "name": "Show", "binding": "Cut/Prop",
        "clips": [{"start": 0, "duration": 1}]}]}}],
     "children": [{"name": "Prop", "active": false}]}
  ]})");
  auto& original = e.find("Cut");
  auto& copy = e->instantiate(original, {5, 0, 0}, glm::quat(1, 0, 0, 0));
  auto* d = copy.getComponent<TimelineDirector>();
  auto* o = original.getComponent<TimelineDirector>();
  // The track assets must be distinct objects; bindings are looked up by asset, and a shared one
  // would tie the copy to the original's track.
  ASSERT_NE(d->timeline.tracks[0].asset.get(), o->timeline.tracks[0].asset.get());
  // The authored path "Cut/Prop" names the original's child, but in the clone the binding must
  // lead to the clone's own child.
  EXPECT_EQ(d->binding(d->outputs()[0].source), copy.find("Prop"));
  EXPECT_EQ(o->binding(o->outputs()[0].source), original.find("Prop"));
  d->play();
  // The clip starts at 0, so the single evaluation at time 0 is enough to activate the prop.
  e.frame();
  EXPECT_TRUE(copy.find("Prop")->activeSelf());
  EXPECT_FALSE(original.find("Prop")->activeSelf());
}

// One malformed track: name becomes the test's suffix, track is the JSON object placed in the
// tracks array, and message is text that the reported problems must contain.
struct BadTimeline {
  const char* name;
  const char* track;
  const char* message;
};

class TimelineAuthoring : public ::testing::TestWithParam<BadTimeline> {};

TEST_P(TimelineAuthoring, BadTracksAreRefusedWithTheirPlace) {
  TestEngine e;
  std::string scene =
      std::string(
          R"({"objects": [{"name": "Cut", "components": [{"type": "TimelineDirector", "timeline": {"tracks": [)") +
      GetParam().track + "]}}]}]}";
  try {
    e.load(scene);
    FAIL() << "loaded";
  } catch (const engine::SceneLoadError& err) {
    // One load can report several problems, so they are joined and searched as a whole.
    std::string all;
    for (auto& p : err.problems()) all += p.format() + "\n";
    EXPECT_NE(all.find(GetParam().message), std::string::npos) << all;
    EXPECT_NE(all.find("Cut"), std::string::npos) << all;
  }
  // A refused scene must not leave its object behind in the engine.
  EXPECT_EQ(e->findObject("Cut"), nullptr);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(
    Timeline, TimelineAuthoring,
    ::testing::Values(
        BadTimeline{"UnknownType", R"({"type": "LaserTrack", "name": "X"})",
                    "unknown track type \"LaserTrack\""},
        BadTimeline{"NoType", R"({"name": "X"})", "a track needs a \"type\""},
        BadTimeline{"UnknownClipField",
                    R"({"type": "ActivationTrack", "clips": [{"start": 0, "colour": 1}]})",
                    "unknown field of a clip of ActivationTrack"},
        BadTimeline{"NegativeDuration",
                    R"({"type": "SignalTrack", "clips": [{"start": 0, "duration": -1}]})",
                    "must not be negative"},
        BadTimeline{"UnresolvedCamera",
                    R"({"type": "CameraTrack", "clips": [{"camera": "Nowhere"}]})",
                    "unresolved reference \"Nowhere\""},
        BadTimeline{
            "BadEvent",
            R"({"type": "SignalTrack", "clips": [{"event": [{"target": "Cut", "op": "Explode"}]}]})",
            "Explode"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
