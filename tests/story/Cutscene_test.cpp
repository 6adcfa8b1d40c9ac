/*
 * Checks the timeline side of the story code: mixing subtitle clips into one label, playing them
 * through a director, hiding and restoring the controls and body around a cutscene, and binding
 * camera tracks to the brain. The mixer tests build timeline nodes by hand and call processFrame
 * themselves. The others load a scene through loadStoryWorld, which has already run a first frame
 * when it returns. Scene events report to StoryProbe, whose journal keeps the state each event
 * saw, in order, so a test can prove what happened before an event and not just that it happened.
 */
#include <gtest/gtest.h>

#include <memory>

#include "StoryWorld.h"
#include "engine/Engine.h"
#include "engine/camera/CameraBrain.h"
#include "engine/timeline/Timeline.h"
#include "engine/ui/Text.h"
#include "story/SubtitleTrack.h"
#include "story/TimelineController.h"

using ORV::SubtitleBehaviour;
using ORV::SubtitleTrackMixer;
using testing_support::TestEngine;

namespace {

// Weight i belongs to the input whose text is "line i". The expected alpha is the winning input's
// own weight, not a sum or a maximum.
struct MixCase {
  const char* name;
  std::vector<float> weights;  // inputs "line 0", "line 1", ...
  std::string text;
  float alpha;
};

class SubtitleMix : public ::testing::TestWithParam<MixCase> {};

TEST_P(SubtitleMix, LaterInputWithWeightWinsAtItsOwnAlpha) {
  TestEngine e;
  auto& text = e->createObject("Label").addComponent<engine::Text>();
  text.text = "authored";
  text.color = {1, 0, 0, 1};  // red in scene data: replaced by white
  engine::TimelineNode mixer(std::make_unique<SubtitleTrackMixer>());
  // The mixer is given raw pointers, so this vector owns the clip nodes and has to keep them alive
  // until processFrame has run.
  std::vector<std::unique_ptr<engine::TimelineNode>> clips;
  for (size_t i = 0; i < GetParam().weights.size(); ++i) {
    auto b = std::make_unique<SubtitleBehaviour>();
    // The text has to be set before the behaviour is moved into its node, after which b is empty.
    b->subtitleText = "line " + std::to_string(i);
    clips.push_back(std::make_unique<engine::TimelineNode>(std::move(b)));
    mixer.addInput(clips.back().get());
    mixer.setInputWeight(static_cast<int>(i), GetParam().weights[i]);
  }
  // The last argument stands for the track's binding, which a director would otherwise supply.
  mixer.behaviour()->processFrame(mixer, {}, &text);
  EXPECT_EQ(text.text, GetParam().text);
  // Exact comparison works because the weight is expected to arrive as alpha unchanged.
  EXPECT_EQ(text.color, glm::vec4(1, 1, 1, GetParam().alpha));
}

INSTANTIATE_TEST_SUITE_P(
    Subtitles, SubtitleMix,
    ::testing::Values(MixCase{"SingleClip", {1.0f}, "line 0", 1.0f},
                      MixCase{"RisingLater", {0.3f, 0.7f}, "line 1", 0.7f},
                      MixCase{"FadingLater", {0.7f, 0.3f}, "line 1", 0.3f},
                      MixCase{"ZeroWeightContributesNothing", {0.4f, 0.0f}, "line 0", 0.4f},
                      MixCase{"NoneUnderThePlayhead", {0.0f, 0.0f}, "", 0.0f},
                      MixCase{"NoClips", {}, "", 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The clip has full weight, so the kept text shows that the binding was refused, not that there
// was nothing to write. A null binding must be survived as well.
TEST(SubtitleMix, ABindingThatIsNoTextIsLeftAlone) {
  TestEngine e;
  auto& obj = e->createObject("NotText");
  auto& text = obj.addComponent<engine::Text>();
  text.text = "kept";
  engine::TimelineNode mixer(std::make_unique<SubtitleTrackMixer>());
  auto clip = std::make_unique<engine::TimelineNode>(std::make_unique<SubtitleBehaviour>());
  mixer.addInput(clip.get());
  mixer.setInputWeight(0, 1);
  mixer.behaviour()->processFrame(mixer, {}, &obj);  // the object, not its Text
  mixer.behaviour()->processFrame(mixer, {}, nullptr);
  EXPECT_EQ(text.text, "kept");
}

TEST(SubtitleTrack, PlaysAuthoredLinesThroughADirector) {
  TestEngine e;
  // The first clip covers 0 to 2 s and the second 1.5 to 3 s, so they cross-fade between 1.5 and 2
  // s. Only the first has an authored ease-in.
  loadStoryWorld(
      e, R"({"name": "Cut", "components": [{"type": "TimelineDirector", "timeline": {"tracks": [
      {"type": "SubtitleTrack", "name": "Subtitles", "binding": "HUD/Subtitle", "clips": [
        {"start": 0, "duration": 2, "easeIn": 0.5, "subtitleText": "Wake up."},
        {"start": 1.5, "duration": 1.5, "subtitleText": "<i>Where am I?</i>"}]}]}}]})");
  // The world's first frame evaluated the cutscene at 0.
  auto& text = e.component<engine::Text>("HUD/Subtitle");
  // At time 0 the ease-in has just begun, so the first clip's weight is 0 and counts as no line.
  EXPECT_EQ(text.text, "");
  EXPECT_EQ(text.color, glm::vec4(1, 1, 1, 0));
  e.frame(0.25);
  EXPECT_EQ(text.text, "Wake up.");
  // 0.25 s into a 0.5 s ease-in gives 0.5.
  EXPECT_FLOAT_EQ(text.color.a, 0.5f);
  e.frame(1.375);  // t = 1.625, a quarter into the cross-fade: the later line at 0.25
  EXPECT_EQ(text.text, "<i>Where am I?</i>");
  EXPECT_NEAR(text.color.a, 0.25f, 1e-5f);
  e.frame(2.0);  // past the end: the director stopped, the last frame stays written
  EXPECT_EQ(text.text, "");
  EXPECT_EQ(text.color.a, 0.0f);
}

// A cutscene object, off until enabled; its events snap the controls and body.
const char* kCutsceneObject = R"({"name": "Cutscene", "active": false, "components": [
    {"type": "TimelineEvents", "timelineAssets": "Cutscene/Assets",
     "OnTimelinePlay": [{"target": "Probe:StoryProbe", "op": "Snap"}]
     EXIT}],
   "children": [{"name": "Assets", "active": false}]})";

// Fills the EXIT placeholder in the scene text. The inserted field brings its own leading comma
// because it follows the play event list; without an exit event nothing is inserted and the JSON
// stays valid. The search is case-sensitive, and replace throws if the placeholder is no longer in
// the template.
std::string cutscene(bool withExit) {
  std::string s = kCutsceneObject;
  s.replace(
      s.find("EXIT"), 4,
      withExit ? R"(, "OnTimelineExit": [{"target": "Probe:StoryProbe", "op": "Snap"}])" : "");
  return s;
}

TEST(TimelineEvents, CutsceneHidesThenRestoresBeforeItsEvents) {
  TestEngine e;
  loadStoryWorld(e, cutscene(true));
  // No frame runs between switching the object on and the checks, so hiding has to happen within
  // the call itself.
  e.find("Cutscene").setActive(true);
  EXPECT_TRUE(e.find("Cutscene/Assets").activeSelf());
  EXPECT_FALSE(e.find("Player/Body").activeSelf());
  auto& controls = e.component<engine::CanvasGroup>("HUD/Controls");
  EXPECT_EQ(controls.alpha, 0.0f);
  EXPECT_FALSE(controls.blocksRaycasts);
  e.find("Cutscene").setActive(false);
  EXPECT_FALSE(e.find("Cutscene/Assets").activeSelf());
  // The first entry was written by the play event after hiding, the second by the exit event after
  // restoring. Events that ran first would have recorded the opposite states.
  EXPECT_EQ(StoryProbe::journal(),
            (std::vector<std::string>{"alpha=0 mesh=off", "alpha=1 mesh=on"}));
  EXPECT_TRUE(controls.blocksRaycasts);
  // The exit line comes after the exit event.
  auto lines = e.lines();
  auto snap = std::find(lines.begin(), lines.end(), "snap alpha=1 mesh=on");
  auto exit = std::find(lines.begin(), lines.end(), "TimelineExitEvent");
  ASSERT_NE(exit, lines.end());
  // If the snap line were absent, snap would be the end of the list and this comparison would
  // fail, so it needs no check of its own.
  EXPECT_LT(snap, exit);
  EXPECT_EQ(e.loggedCount("TimelineExitEvent"), 1u);
}

// Restoring the body does not depend on an exit event being authored; the log line does.
TEST(TimelineEvents, NoExitEventNoExitLine) {
  TestEngine e;
  loadStoryWorld(e, cutscene(false));
  e.find("Cutscene").setActive(true);
  e.find("Cutscene").setActive(false);
  EXPECT_TRUE(e.find("Player/Body").activeSelf());
  EXPECT_FALSE(e.logged("TimelineExitEvent"));
}

// Two tracks share the name "Camera" with a subtitle track between them, so binding just the first
// match would fail. playOnAwake is off, which leaves both the binding and the start of playback to
// PlayTimeline.
TEST(TimelineController, EveryCameraOutputIsBoundToTheBrain) {
  TestEngine e;
  loadStoryWorld(e, R"({"name": "Cut", "components": [
      {"type": "TimelineDirector", "playOnAwake": false, "timeline": {"tracks": [
        {"type": "CameraTrack", "name": "Camera"},
        {"type": "SubtitleTrack", "name": "Subtitles", "binding": "HUD/Subtitle"},
        {"type": "CameraTrack", "name": "Camera"},
        {"type": "CameraTrack", "name": "camera"}]}},
      {"type": "TimelineController", "Director": "Cut:TimelineDirector"}]})");
  auto& controller = e.component<ORV::TimelineController>("Cut");
  auto& director = e.component<engine::TimelineDirector>("Cut");
  controller.PlayTimeline();
  EXPECT_TRUE(director.isPlaying());
  auto* brain = e.find("MainCamera").getComponent<engine::CameraBrain>();
  // The outputs are read in track order, so index 1 is the subtitle track, whose authored binding
  // must survive.
  auto outputs = director.outputs();
  EXPECT_EQ(director.binding(outputs[0].source), brain);
  EXPECT_EQ(director.binding(outputs[1].source),
            e.find("HUD/Subtitle").getComponent<engine::Text>());
  EXPECT_EQ(director.binding(outputs[2].source), brain);
  EXPECT_EQ(director.binding(outputs[3].source), nullptr);  // the name must match exactly
}

}  // namespace
