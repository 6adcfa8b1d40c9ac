/*
 * Presses a wired UI button, from code and from an input script, and checks when a press counts
 * and what it sets off. The tests load the same small HUD, in which Btn sits two levels below a
 * canvas group and its wired call adds 1 to a probe on Counter. The probe's count is therefore the
 * evidence that a press went through, while refusal() tells why it did not. One frame runs after
 * each load before the button is touched. The parameterised cases change one condition at a time,
 * and the later tests cover listeners and the script command.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/InputScript.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

using engine::Button;
using engine::CanvasGroup;
using testing_support::Probe;
using testing_support::TestEngine;

namespace {

// A button under a panel with a canvas group; the click adds 1 to the probe.
const char* kHud = R"({
  "objects": [
    {"name": "Counter", "components": [{"type": "Probe"}]},
    {"name": "Canvas", "components": [{"type": "CanvasGroup"}], "children": [
      {"name": "Panel", "children": [
        {"name": "Btn", "components": [{"type": "Button", "onClick": [
          {"target": "Counter:Probe", "op": "Add", "arg": 1}]}]}
      ]}
    ]}
  ]
})";

// One row of the press table. arrange puts the loaded HUD into the state under test, and refusal
// is null exactly in the rows where clicks is true, so a row states both the result and its
// reason.
struct PressCase {
  const char* name;
  std::function<void(TestEngine&)> arrange;
  bool clicks;
  const char* refusal;
};

class ButtonPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(ButtonPress, ClicksOnlyAsAFingerWould) {
  const PressCase& c = GetParam();
  TestEngine e;
  e.load(kHud);
  e.frame();
  Button& b = e.component<Button>("Canvas/Panel/Btn");
  // The change comes after the first frame, so the press has to judge the current state of the
  // button and its ancestors and not what held at load time.
  c.arrange(e);
  EXPECT_EQ(b.press(), c.clicks);
  // A refused press must also leave the wired call unrun, which the return value alone would not
  // show.
  EXPECT_EQ(e.component<Probe>("Counter").count, c.clicks ? 1 : 0);
  if (c.refusal)
    EXPECT_STREQ(b.refusal(), c.refusal);
  else
    EXPECT_EQ(b.refusal(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    UI, ButtonPress,
    ::testing::Values(
        PressCase{"Ok", [](TestEngine&) {}, true, nullptr},
        PressCase{"OwnObjectInactive",
                  [](TestEngine& e) { e.find("Canvas/Panel/Btn").setActive(false); }, false,
                  "not active"},
        PressCase{"AncestorInactive",
                  [](TestEngine& e) { e.find("Canvas/Panel").setActive(false); }, false,
                  "not active"},
        PressCase{
            "NotInteractable",
            [](TestEngine& e) { e.component<Button>("Canvas/Panel/Btn").interactable = false; },
            false, "not interactable"},
        PressCase{"ComponentDisabled",
                  [](TestEngine& e) { e.component<Button>("Canvas/Panel/Btn").setEnabled(false); },
                  false, "disabled"},
        PressCase{"GroupDoesNotBlockRaycasts",
                  [](TestEngine& e) { e.component<CanvasGroup>("Canvas").blocksRaycasts = false; },
                  false, "blocked by a canvas group"},
        PressCase{"GroupNotInteractable",
                  [](TestEngine& e) { e.component<CanvasGroup>("Canvas").interactable = false; },
                  false, "blocked by a canvas group"},
        PressCase{"DisabledGroupDoesNotBlock",
                  [](TestEngine& e) {
                    // The group is first made non-interactable, which blocks the press in the row
                    // above, and then disabled. The press can only succeed if a disabled group is
                    // left out of the decision.
                    auto& g = e.component<CanvasGroup>("Canvas");
                    g.interactable = false;
                    g.setEnabled(false);
                  },
                  true, nullptr},
        PressCase{"TransparentGroupStillLetsPressesThrough",
                  [](TestEngine& e) { e.component<CanvasGroup>("Canvas").alpha = 0.0f; }, true,
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Button, CodeListenersAreRemovableWiredCallsStay) {
  TestEngine e;
  e.load(kHud);
  e.frame();
  Button& b = e.component<Button>("Canvas/Panel/Btn");
  std::vector<std::string> order;
  b.addClickListener([&] { order.push_back("first"); });
  // The returned id is the handle for removing this one listener later; the first listener's id is
  // not kept because it goes with removeAllClickListeners.
  const int second = b.addClickListener([&] { order.push_back("second"); });
  ASSERT_TRUE(b.press());
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(e.component<Probe>("Counter").count, 1);

  b.removeClickListener(second);
  b.press();
  // The first press stored two entries and this one adds only "first", so 2 + 1 = 3.
  EXPECT_EQ(order.size(), 3u);

  b.removeAllClickListeners();
  EXPECT_EQ(b.clickListenerCount(), 0u);
  b.press();
  EXPECT_EQ(order.size(), 3u);
  EXPECT_EQ(e.component<Probe>("Counter").count, 3);  // the wired call still runs
  EXPECT_TRUE(b.onClick.isSet());
}

TEST(Button, InputScriptPressFollowsTheSameRules) {
  ASSERT_TRUE(engine::InputScript::hasCommand("press"));
  TestEngine e;
  e.load(kHud);
  e.frame();
  auto script = engine::InputScript::parse("0 press Canvas/Panel/Btn\n", "test.input");
  ASSERT_EQ(script.entries().size(), 1u);
  // The action refers into script, which must stay alive for both calls below. Running the same
  // action twice shows that the button's state is looked at on each run.
  const auto& action = script.entries()[0].action;
  action(*e);
  EXPECT_EQ(e.component<Probe>("Counter").count, 1);

  e.component<Button>("Canvas/Panel/Btn").interactable = false;
  action(*e);
  // The count stays at 1 from the first run, so the refused press added nothing.
  EXPECT_EQ(e.component<Probe>("Counter").count, 1);
  EXPECT_TRUE(e.logged("press Canvas/Panel/Btn: ignored (not interactable)"));

  // A path that leads nowhere is a miss the script runner reports.
  auto missing = engine::InputScript::parse("0 press Canvas/Nope\n", "test.input");
  // Parsing accepts the unknown path; the failure comes when the action runs and looks for the
  // object. A press with no path at all, as in the next check, already fails in the parser.
  EXPECT_THROW(missing.entries()[0].action(*e), std::exception);
  EXPECT_THROW(engine::InputScript::parse("0 press\n", "test.input"), engine::InputScriptError);
}

}  // namespace
