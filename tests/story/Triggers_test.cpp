/*
 * Checks the story's event components by wiring their events to the StoryProbe journal and
 * comparing its entries, in order, with what should have fired. Small helpers write the scene
 * JSON, and loadStoryWorld splices it into the shared world and clears the journal. The tests
 * cover trigger volumes filtered by tag, delayed events, lifecycle hooks, and one HUD button that
 * several components compete for.
 */
#include <gtest/gtest.h>

#include "StoryWorld.h"
#include "engine/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "story/ActionButtonAssign.h"
#include "story/DelayTriggerEvent.h"
#include "story/TriggerEvent.h"

using Journal = std::vector<std::string>;
using ORV::ActionButtonAssign;
using ORV::DelayTriggerEvent;
using ORV::TriggerEvent;
using testing_support::TestEngine;

namespace {

Journal& journal() {
  return StoryProbe::journal();
}

// Writes an event list with a single call to the probe. `what` goes between JSON quotes unescaped,
// so it must not contain a quote or a backslash.
std::string mark(const std::string& what) {
  return R"([{"target": "Probe:StoryProbe", "op": "Mark", "arg": ")" + what + R"("}])";
}

// A volume around the origin with a TriggerEvent, and a walker with a body.
std::string volumeAndWalker(const std::string& walkerTag) {
  // The box reaches 1 from the origin and the sphere has radius 0.5, so they overlap on the x axis
  // below 1.5. The start at 10 and the exit point at 5 are both well clear.
  return R"({"name": "Volume", "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
      {"type": "TriggerEvent", "onTriggerEnter": )" +
         mark("enter") + R"(, "onTriggerExit": )" + mark("exit") + R"(}]},
    {"name": "Walker", "tag": ")" +
         walkerTag + R"(", "position": [10, 0, 0], "components": [
      {"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "isKinematic": true}]})";
}

// The walker jumps, and the frame lets the volume notice. Two moves without a frame between them
// would hide the first position.
void walkTo(TestEngine& e, float x) {
  e.find("Walker").setPosition({x, 0, 0});
  e.frame();
}

struct TagCase {
  const char* tag;
  Journal expected;  // walking in, then out
};

class TriggerTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(TriggerTags, OnlyTheWholeTagInItsCaseFires) {
  TestEngine e;
  loadStoryWorld(e, volumeAndWalker(GetParam().tag));
  walkTo(e, 0);
  walkTo(e, 5);
  EXPECT_EQ(journal(), GetParam().expected);
}

// "player" differs only in case and "Player2" only by a suffix, which rules out loose and prefix
// matches. The tags also serve as test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Story, TriggerTags,
                         ::testing::Values(TagCase{"Player", {"enter", "exit"}},
                                           TagCase{"player", {}}, TagCase{"Player2", {}},
                                           TagCase{"Untagged", {}}),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST(TriggerEvent, FiresOnEveryCrossingAndOnlyWhileEnabled) {
  TestEngine e;
  loadStoryWorld(e, volumeAndWalker("Player"));
  walkTo(e, 0);
  walkTo(e, 5);
  walkTo(e, 0);
  EXPECT_EQ(journal(), (Journal{"enter", "exit", "enter"}));
  // Leaves while the component is still enabled, so that the exit mark is cleared with the rest
  // and the next walk is a fresh entry.
  walkTo(e, 5);
  journal().clear();
  e.find("Volume").getComponent<TriggerEvent>()->setEnabled(false);
  walkTo(e, 0);
  EXPECT_TRUE(journal().empty());
}

class Delay : public ::testing::Test {
 protected:
  void SetUp() override {
    loadStoryWorld(e, R"({"name": "Timer", "components": [
        {"type": "DelayTriggerEvent", "delay": 1.0, "DelayEvent": )" +
                          mark("fired") + R"(}]})");
    timer = &e.component<DelayTriggerEvent>("Timer");
  }
  TestEngine e;
  DelayTriggerEvent* timer = nullptr;
};

TEST_F(Delay, ZeroDelayFiresLaterNeverInsideTheCall) {
  timer->delay = 0;
  // The event must wait for a frame even with no delay, so callers can finish their own work
  // before it runs.
  timer->TriggerDelayEvent();
  EXPECT_TRUE(journal().empty());
  e.frame();
  EXPECT_EQ(journal(), (Journal{"fired"}));
}

TEST_F(Delay, DelayIsReadAtTheCallAndEachCallFires) {
  timer->TriggerDelayEvent();
  timer->delay = 5;  // does not move the running wait
  e.run(0.5, 0.1);
  timer->TriggerDelayEvent();  // 5 s from now
  // Now 1.1 s after the first call, past its 1 s, but only 0.6 s into the second call's 5 s. One
  // mark shows that the first wait kept its old delay.
  e.run(0.6, 0.1);
  EXPECT_EQ(journal(), (Journal{"fired"}));
  e.run(5.0, 0.1);
  EXPECT_EQ(journal(), (Journal{"fired", "fired"}));
}

TEST_F(Delay, GameTimeIsStretchedByPause) {
  timer->TriggerDelayEvent();
  e->setTimeScale(0);
  e.run(3.0, 0.1);
  EXPECT_TRUE(journal().empty());
  e->setTimeScale(1);
  e.run(1.1, 0.1);
  EXPECT_EQ(journal(), (Journal{"fired"}));
}

TEST_F(Delay, DeactivationCancelsAndReactivationDoesNotResume) {
  timer->TriggerDelayEvent();
  // Two waits are pending, so deactivation has to cancel both, not just the latest.
  timer->TriggerDelayEvent();
  e.run(0.5, 0.1);
  e.find("Timer").setActive(false);
  e.find("Timer").setActive(true);
  // Brings the total to 2.5 s, well past the 1 s delay, so a resumed or surviving wait would have
  // fired.
  e.run(2.0, 0.1);
  EXPECT_TRUE(journal().empty());
}

TEST(CustomEventTriggers, LifecycleOrderOverCreationEnableStartAndReactivation) {
  TestEngine e;
  loadStoryWorld(
      e, R"({"name": "Hooks", "active": false, "components": [{"type": "CustomEventTriggers",
      "OnAwakeEvent": )" +
             mark("awake") + R"(, "OnStartEvent": )" + mark("start") + R"(, "OnEnableEvent": )" +
             mark("enable") + R"(, "OnDisableEvent": )" + mark("disable") + R"(}]})");
  EXPECT_TRUE(journal().empty());  // loaded inactive: not created yet
  e.find("Hooks").setActive(true);
  e.frame();
  e.find("Hooks").setActive(false);
  e.find("Hooks").setActive(true);
  e.frame();
  e->destroy(e.find("Hooks"));
  e.frame();
  // The first activation gives awake, enable and start. Switching off and on adds disable and
  // enable without a second start, and destroying the active object adds the last disable.
  EXPECT_EQ(journal(), (Journal{"awake", "enable", "start", "disable", "enable", "disable"}));
}

class ActionButton : public ::testing::Test {
 protected:
  void SetUp() override {
    // `extra` lands inside the component list right after the assigner, so it must begin with a
    // comma when it is not empty.
    auto assigner = [](const char* name, const std::string& extra) {
      return std::string(R"({"name": ")") + name +
             R"(", "components": [{"type": "ActionButtonAssign", "OnButtonPress": )" +
             mark(std::string(name) + " pressed") + "}" + extra + "]}";
    };
    // Only B gets a Tween, so the tests cover a press both with and without one.
    loadStoryWorld(
        e, assigner("A", "") + ",\n" +
               assigner("B", R"(, {"type": "Tween", "id": "actionbtn", "property": "localScale",
                              "from": [1, 1, 1, 0], "to": [2, 2, 2, 0], "duration": 1, "autoPlay": false})") +
               ",\n" + assigner("C", ""));
    button = &e.component<engine::Button>("HUD/Controls/Action");
  }
  ActionButtonAssign& get(const char* name) { return e.component<ActionButtonAssign>(name); }
  TestEngine e;
  engine::Button* button = nullptr;
};

TEST_F(ActionButton, TheLastAssignerOwnsItAndAPressFiresOnceAndHides) {
  EXPECT_FALSE(button->object().activeSelf());  // the HUD hides it at start
  get("A")._AssignEvents();
  get("B")._AssignEvents();
  EXPECT_TRUE(button->object().activeSelf());
  // Still one listener after two assignments: B's replaced A's, so a press cannot fire both
  // stories.
  EXPECT_EQ(button->clickListenerCount(), 1u);
  // The scene JSON never sets actionButton, so the component has found the HUD's button itself.
  EXPECT_EQ(get("B").actionButton.get(), button);
  EXPECT_TRUE(button->press());
  EXPECT_EQ(journal(), (Journal{"B pressed"}));
  EXPECT_FALSE(button->object().activeSelf());
  EXPECT_FALSE(button->press());  // hidden: a finger cannot press it
  EXPECT_TRUE(e.find("B").getComponent<engine::Tween>()->isPlaying());
  // Shown again without a new assignment: still B's.
  button->object().setActive(true);
  // The first press hid the button but left its listener attached, so B's event fires again.
  button->press();
  EXPECT_EQ(journal(), (Journal{"B pressed", "B pressed"}));
}

TEST_F(ActionButton, CancelFromAnyComponentDetachesAndHides) {
  get("A")._AssignEvents();
  get("C")._CancelEvents();
  EXPECT_FALSE(button->object().activeSelf());
  EXPECT_EQ(button->clickListenerCount(), 0u);
  // C never assigned anything, yet its cancel finds the shared button and removes A's listener.
  EXPECT_EQ(get("C").actionButton.get(), button);
  button->object().setActive(true);
  button->press();
  EXPECT_TRUE(journal().empty());
}

// A has no Tween beside it, and the press must still fire the event and hide the button.
TEST_F(ActionButton, APressWithoutTweensStillFiresTheStory) {
  get("A")._AssignEvents();
  button->press();
  EXPECT_EQ(journal(), (Journal{"A pressed"}));
  EXPECT_FALSE(button->object().activeSelf());
}

}  // namespace
