// The window's HUD without a window: how the reference screen maps onto
// windows of other shapes, where anchored elements land, and which button a
// finger works.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/InputScript.h"
#include "engine/render/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "hud/HudLayout.h"
#include "hud/TouchControls.h"
#include "support/TestEngine.h"

using engine::UIRect;
using ORV::HudLayout;
using ORV::HudScreen;
using testing_support::TestEngine;

namespace {

// Loads small JSON scenes into a TestEngine and checks the HUD in stages, with no window open.
// HudScreen converts between window pixels and canvas units, HudLayout turns anchors into
// rectangles and tells what lies at a point, and TouchControls turns finger events into button
// clicks. The tests treat a layout as a snapshot: arrange the scene, build, then call find or hit.
// Touches go to the engine's TouchControls system instead of a local layout, and listeners on the
// buttons count the clicks. The last test stands apart and checks how rich text splits into styled
// runs.
TEST(FrontendHudScreen, FitsTheReferenceInsideWindowsOfEveryShape) {
  struct Case {
    glm::vec2 window;
    // The expected scale is the smaller of width / 1920 and height / 1080, so the whole reference
    // screen fits. For 1280x1024 the ratios are 0.667 and 0.948; 0.667 wins.
    float scale;
    // The canvas is the window divided by the scale, so the side with room to spare grows past the
    // reference: 1024 / 0.667 gives 1536 units of height.
    glm::vec2 canvas;
  } cases[] = {
      {{1920, 1080}, 1.0f, {1920, 1080}},
      {{1280, 720}, 2.0f / 3.0f, {1920, 1080}},
      {{3840, 2160}, 2.0f, {1920, 1080}},
      {{2400, 1080}, 1.0f, {2400, 1080}},         // a long phone: more canvas sideways
      {{1280, 1024}, 2.0f / 3.0f, {1920, 1536}},  // a squarer window: more canvas upwards
      {{1080, 1920}, 0.5625f, {1920, 3413.33f}},  // portrait still shows the whole width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
    const HudScreen s = HudScreen::forWindow(c.window);
    EXPECT_NEAR(s.scale, c.scale, 1e-4);
    // The tolerance is wider than for the scale because the portrait height, 1920 / 0.5625 =
    // 3413.333..., is rounded in the table.
    EXPECT_NEAR(s.canvas.x, c.canvas.x, 0.05);
    EXPECT_NEAR(s.canvas.y, c.canvas.y, 0.05);
  }
}

TEST(FrontendHudScreen, WindowPixelsRunDownwardsAndCanvasUnitsUpwards) {
  // The scale here is 2/3, so a pixel is 1.5 units and y is flipped about the window's height:
  // (333, 77) becomes (499.5, (720 - 77) * 1.5 = 964.5).
  const HudScreen s = HudScreen::forWindow({1280, 720});
  EXPECT_EQ(s.toCanvas({0, 720}), glm::vec2(0, 0));         // bottom left
  EXPECT_EQ(s.toCanvas({1280, 0}), glm::vec2(1920, 1080));  // top right
  const glm::vec2 p{333, 77};
  // Going there and back catches a flip or scale applied in one direction but not the other. It
  // needs a tolerance, as the division by 2/3 is not exact in floats.
  const glm::vec2 back = s.toWindow(s.toCanvas(p));
  EXPECT_NEAR(back.x, p.x, 1e-3);
  EXPECT_NEAR(back.y, p.y, 1e-3);
}

// A HUD shaped like the game's: corner buttons, a stretched panel with a
// scaled child, nested elements.
const char* kHud = R"({"objects": [
  {"name": "HUD", "components": [{"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
   "children": [
     {"name": "Pause", "components": [
       {"type": "UIElement", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
        "offset": [-40, -40], "size": [120, 120], "color": [1, 1, 1, 0.3]}, {"type": "Button"}]},
     {"name": "Stick", "components": [
       {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "offset": [80, 80], "size": [320, 320], "image": "ui/joystick"}]},
     {"name": "Bar", "components": [
       {"type": "UIElement", "anchorMin": [0, 0.9], "anchorMax": [1, 1], "size": [0, 0], "color": [0, 0, 0, 1]}],
      "children": [
        {"name": "Inner", "components": [
          {"type": "UIElement", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [200, 50]}]}]},
     {"name": "Popup", "scale": [0.5, 0.5, 1], "components": [
       {"type": "UIElement", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
        "offset": [0, -40], "size": [900, 160], "color": [0, 0, 0, 0.7]}],
      "children": [
        {"name": "Text", "components": [
          {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-40, -20]}]}]}
   ]}
]})";

// Compares rectangles given as lower left corner and size in canvas units, y upwards. The small
// tolerance absorbs float rounding from fractional anchors such as 0.9.
void expectRect(const UIRect& r, UIRect want) {
  EXPECT_NEAR(r.x, want.x, 1e-3);
  EXPECT_NEAR(r.y, want.y, 1e-3);
  EXPECT_NEAR(r.width, want.width, 1e-3);
  EXPECT_NEAR(r.height, want.height, 1e-3);
}

// Offsets run from the anchor to the pivot. Pause hangs by its top right corner, so on 1920x1080
// its left edge is 1920 - 40 - 120 = 1760 and its bottom 1080 - 40 - 120 = 920. Inner is anchored
// to its parent, not the canvas: on 2400x1536 the bar spans 1382.4 to 1536, its middle is 1459.2,
// and half of Inner's height below that is 1434.2.
TEST(FrontendHudLayout, AnchorsKeepElementsToTheirEdgesOnAnyCanvas) {
  TestEngine t;
  t.load(kHud);
  struct Case {
    const char* path;
    glm::vec2 canvas;
    UIRect want;
  } cases[] = {
      {"HUD/Pause", {1920, 1080}, {1760, 920, 120, 120}},
      {"HUD/Pause", {2400, 1080}, {2240, 920, 120, 120}},
      {"HUD/Pause", {1920, 1536}, {1760, 1376, 120, 120}},
      {"HUD/Stick", {2400, 1080}, {80, 80, 320, 320}},
      {"HUD/Bar", {1920, 1080}, {0, 972, 1920, 108}},
      {"HUD/Bar/Inner", {1920, 1080}, {860, 1001, 200, 50}},
      {"HUD/Bar/Inner", {2400, 1536}, {1100, 1434.2f, 200, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " on " + std::to_string(int(c.canvas.x)) + "x" +
                 std::to_string(int(c.canvas.y)));
    HudLayout layout;
    // One loaded scene serves all the cases, since the canvas size is an argument of build and not
    // part of the scene.
    layout.build(*t, c.canvas);
    // Nodes are looked up by the object's address, so the layout and the lookup must use the same
    // engine.
    const ORV::HudNode* node = layout.find(&t.find(c.path));
    ASSERT_NE(node, nullptr);
    expectRect(node->rect, c.want);
  }
}

TEST(FrontendHudLayout, ScalesWorkAboutThePivotOnTheElementAndItsChildren) {
  TestEngine t;
  t.load(kHud);
  HudLayout layout;
  layout.build(*t, {1920, 1080});
  // Unscaled the popup spans 510..1410 x 880..1040, pivot at its top centre
  // (960, 1040); at half scale it keeps that point.
  expectRect(layout.find(&t.find("HUD/Popup"))->rect, {735, 960, 450, 80});
  // The text stretches over the popup less 40 and 20 units, 860 x 140 before scaling. Halved, it
  // is 430 x 70, with insets of 10 and 5 from the popup's corner at (735, 960).
  expectRect(layout.find(&t.find("HUD/Popup/Text"))->rect, {745, 965, 430, 70});
  // The text has no scale of its own in the scene; the half comes down from the popup.
  EXPECT_EQ(layout.find(&t.find("HUD/Popup/Text"))->scale, glm::vec2(0.5f));

  // A closed popup (scale 0, as a hint panel between hints) catches nothing.
  t.find("HUD/Popup").setLocalScale({0, 0, 0});
  // The rectangles must be built again after the scale changes, or find and hit would go on
  // answering for the half-size popup.
  layout.build(*t, {1920, 1080});
  EXPECT_EQ(layout.find(&t.find("HUD/Popup"))->rect.width, 0.0f);
  // The point lies inside the popup's earlier rectangle, 735..1185 x 960..1040, so this fails if
  // the closed popup still catches touches. It is also one unit below Inner, which starts at y =
  // 1001, leaving the bar as the answer.
  EXPECT_EQ(layout.hit({960, 1000}), layout.find(&t.find("HUD/Bar")));
}

// An inactive object takes its whole subtree out of the layout, so find gives null for the child
// too. This differs from a zero scale, where the node stays with an empty rectangle.
TEST(FrontendHudLayout, InactiveElementsAreNotLaidOut) {
  TestEngine t;
  t.load(kHud);
  t.find("HUD/Bar").setActive(false);
  HudLayout layout;
  layout.build(*t, {1920, 1080});
  EXPECT_EQ(layout.find(&t.find("HUD/Bar")), nullptr);
  EXPECT_EQ(layout.find(&t.find("HUD/Bar/Inner")), nullptr);
  EXPECT_NE(layout.find(&t.find("HUD/Pause")), nullptr);
}

TEST(FrontendHudLayout, AnElementThatHidesTheHudHidesAllElseWhileItShows) {
  // The cover comes from a scene loaded first, so it draws under the HUD
  // that follows: hiding must not depend on the order.
  const char* kCover = R"({"objects": [
    {"name": "Cover", "active": false, "components": [
      {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0],
       "color": [0, 0, 0, 1], "hidesHud": true},
      {"type": "CanvasGroup"}],
     "children": [
       {"name": "Label", "components": [
         {"type": "UIElement", "size": [600, 120]}, {"type": "Text", "text": "Loading..."}]}]}
  ]})";
  struct Case {
    const char* name;
    // Changes the scene after both loads, because the paths it looks up exist only from then on.
    std::function<void(TestEngine&)> arrange;
    bool hidden;
  } cases[] = {
      {"cover inactive", [](TestEngine&) {}, false},
      {"cover shown", [](TestEngine& t) { t.find("Cover").setActive(true); }, true},
      {"cover faded out",
       [](TestEngine& t) {
         t.find("Cover").setActive(true);
         t.component<engine::CanvasGroup>("Cover").alpha = 0.0f;
       },
       false},
      {"cover scaled to nothing",
       [](TestEngine& t) {
         t.find("Cover").setActive(true);
         t.find("Cover").setLocalScale({0, 0, 0});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case keeps one case's cover state and clicks from reaching the next.
    TestEngine t;
    t.load(kCover, "Loading");
    t.load(kHud);
    int clicks = 0;
    t.component<engine::Button>("HUD/Pause").addClickListener([&] { ++clicks; });
    c.arrange(t);
    HudLayout layout;
    layout.build(*t, {1920, 1080});
    for (const char* path : {"HUD", "HUD/Pause", "HUD/Stick", "HUD/Bar", "HUD/Bar/Inner"}) {
      SCOPED_TRACE(path);
      const ORV::HudNode* n = layout.find(&t.find(path));
      // Covered elements stay in the layout, flagged and with zero alpha, so find must succeed in
      // the hidden case as well.
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->covered, c.hidden);
      if (c.hidden) {
        EXPECT_EQ(n->alpha, 0.0f);
      }
    }
    // With the cover inactive its label has no node, hence the test for null. Where there is one,
    // the label must not be hidden by its own ancestor.
    if (const ORV::HudNode* label = layout.find(&t.find("Cover/Label"))) {
      EXPECT_FALSE(label->covered);
    }
    // The pause button neither shows nor clicks through the cover (tapped
    // low, clear of the bar over its top).
    const UIRect& button = layout.find(&t.find("HUD/Pause"))->rect;
    // The button spans y 920 to 1040 and the bar, a later sibling, starts at 972. The button's
    // centre at 980 would hit the bar; 920 + 20 = 940 does not.
    const glm::vec2 pause{button.center().x, button.y + 20};
    const ORV::HudNode* hit = layout.hit(pause);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->object->name(), c.hidden ? "Cover" : "Pause");
    // The click is checked apart from hit, since TouchControls is not handed the local layout and
    // has to respect the cover by itself.
    auto& touch = t->system<ORV::TouchControls>();
    touch.fingerDown(1, pause);
    touch.fingerUp(1, pause);
    EXPECT_EQ(clicks, c.hidden ? 0 : 1);
  }
}

// Two buttons on top of each other, the upper one a later sibling, each
// counting its clicks; a panel and groups to switch things off.
const char* kButtons = R"({"objects": [
  {"name": "UI", "components": [{"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
   "children": [
     {"name": "Lower", "components": [
       {"type": "UIElement", "offset": [0, 0], "size": [400, 200], "color": [0, 0, 1, 1]}, {"type": "Button"}]},
     {"name": "Group", "components": [
       {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
       {"type": "CanvasGroup"}],
      "children": [
        {"name": "Upper", "components": [
          {"type": "UIElement", "offset": [0, 0], "size": [200, 100], "color": [1, 0, 0, 1]}, {"type": "Button"}],
         "children": [
           {"name": "Label", "components": [
             {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
             {"type": "Text", "text": "OK"}]}]}]},
     {"name": "Panel", "active": false, "components": [
       {"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0], "color": [0, 0, 0, 0.6]}]}
   ]}
]})";

// GoogleTest makes a new fixture for each TEST_F, so the scene is loaded afresh and both counts
// start at zero.
struct FrontendButtons : testing::Test {
  TestEngine t;
  int lower = 0, upper = 0;
  void SetUp() override {
    t.load(kButtons);
    t.component<engine::Button>("UI/Lower").addClickListener([this] { ++lower; });
    t.component<engine::Button>("UI/Group/Upper").addClickListener([this] { ++upper; });
  }
  // A finger down and up at a canvas point (the reference screen).
  void tap(glm::vec2 p) {
    auto& touch = t->system<ORV::TouchControls>();
    touch.fingerDown(1, p);
    touch.fingerUp(1, p);
  }
};

// On the reference screen Lower spans 760..1160 x 440..640 and Upper 860..1060 x 490..590, both
// centred on (960, 540). That point therefore tests what happens where they overlap, while (1120,
// 540) is past Upper's right edge but still on Lower. The cases separate covering from clicking: a
// disabled or non-interactable button still stops the touch, whereas an invisible, inactive or
// ray-transparent one lets it reach Lower.
TEST(FrontendTaps, AFingerWorksTheTopmostButtonThatWouldClick) {
  struct Case {
    const char* name;
    std::function<void(TestEngine&)> arrange;
    glm::vec2 at;
    // Clicks expected on each button. Both are checked in every case, so a touch that works the
    // wrong button or both of them fails.
    int lower, upper;
  } cases[] = {
      {"on the upper button", [](TestEngine&) {}, {960, 540}, 0, 1},
      {"on its label", [](TestEngine&) {}, {1000, 560}, 0, 1},
      {"beside it, on the lower one", [](TestEngine&) {}, {1120, 540}, 1, 0},
      {"outside both", [](TestEngine&) {}, {100, 100}, 0, 0},
      {"upper not interactable: it still covers the lower",
       [](TestEngine& t) { t.component<engine::Button>("UI/Group/Upper").interactable = false; },
       {960, 540},
       0,
       0},
      {"upper's group not interactable: covers, no click",
       [](TestEngine& t) { t.component<engine::CanvasGroup>("UI/Group").interactable = false; },
       {960, 540},
       0,
       0},
      {"upper's group lets rays through: the lower clicks",
       [](TestEngine& t) { t.component<engine::CanvasGroup>("UI/Group").blocksRaycasts = false; },
       {960, 540},
       1,
       0},
      {"upper's group faded out: invisible, the lower clicks",
       [](TestEngine& t) { t.component<engine::CanvasGroup>("UI/Group").alpha = 0.0f; },
       {960, 540},
       1,
       0},
      {"upper inactive: the lower clicks",
       [](TestEngine& t) { t.find("UI/Group/Upper").setActive(false); },
       {960, 540},
       1,
       0},
      {"a panel over both blocks them",
       [](TestEngine& t) { t.find("UI/Panel").setActive(true); },
       {960, 540},
       0,
       0},
      {"upper button disabled: covers, no click",
       [](TestEngine& t) { t.component<engine::Button>("UI/Group/Upper").setEnabled(false); },
       {960, 540},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes component state, so it gets its own engine and counters.
    TestEngine fresh;
    fresh.load(kButtons);
    int lower = 0, upper = 0;
    fresh.component<engine::Button>("UI/Lower").addClickListener([&] { ++lower; });
    fresh.component<engine::Button>("UI/Group/Upper").addClickListener([&] { ++upper; });
    c.arrange(fresh);
    auto& touch = fresh->system<ORV::TouchControls>();
    touch.fingerDown(1, c.at);
    touch.fingerUp(1, c.at);
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(upper, c.upper);
  }
}

TEST_F(FrontendButtons, AClickNeedsTheFingerToLiftOverTheSameButton) {
  auto& touch = t->system<ORV::TouchControls>();
  touch.fingerDown(1, {960, 540});
  touch.fingerMove(1, {1120, 540});  // slid off onto the lower button
  touch.fingerUp(1, {1120, 540});
  EXPECT_EQ(upper, 0);
  EXPECT_EQ(lower, 0);
  // Sliding off and back on still clicks, as on a phone.
  touch.fingerDown(2, {960, 540});
  // This point is outside both buttons, yet the press stays tied to the upper one until the finger
  // lifts.
  touch.fingerMove(2, {1500, 900});
  // No move back is sent first: the position given with the lift decides where the finger ended.
  touch.fingerUp(2, {965, 545});
  // The count covers the whole test, so 1 also confirms that the first drag added nothing.
  EXPECT_EQ(upper, 1);
}

// The bare form is a whole tap, while down and up are its halves. The two taps give one click to
// each button; the last press starts on the upper button and lifts at (100, 100), outside both, so
// it adds none.
TEST_F(FrontendButtons, TheInputScriptTapsTheScreenLikeAFinger) {
  engine::InputScript script = engine::InputScript::parse(
      "0 touch 960 540\n0 touch 1120 540\n0 touch down 960 540\n0 touch up 100 100\n", "t");
  t->system<engine::InputScriptSystem>().setScript(std::move(script));
  // All four lines are stamped 0, so a single frame has to run them, in order.
  t.frame();
  EXPECT_EQ(upper, 1);
  EXPECT_EQ(lower, 1);
  // Malformed lines are refused while parsing, before any script runs: here y is missing, and
  // below the word is neither down nor up.
  EXPECT_THROW(engine::InputScript::parse("0 touch 1\n", "t"), engine::InputScriptError);
  EXPECT_THROW(engine::InputScript::parse("0 touch press 1 2\n", "t"), engine::InputScriptError);
}

}  // namespace

namespace {

// Parses with a base colour at half alpha and a base size of 36, which the tags change: 50% gives
// 18, +4 gives 40 and 72 replaces it. Unknown tags and colour names stay as text, while stray or
// unclosed known tags vanish without leaving an empty run.
TEST(FrontendRichText, TagsBecomeStyledRunsAndOtherAnglesStayText) {
  using engine::TextSpan;
  const glm::vec4 white{1, 1, 1, 0.5f};
  // The tag's FFD040 as fractions: FF is 255, D0 is 208 and 40 is 64. The tag gives no alpha, so
  // the base 0.5 remains.
  const glm::vec4 gold{1.0f, 208 / 255.0f, 64 / 255.0f, 0.5f};
  struct Case {
    const char* rich;
    std::vector<TextSpan> want;
  } cases[] = {
      {"plain", {{"plain", white, 36, false, false}}},
      {"<b>LEVEL</b> 3", {{"LEVEL", white, 36, true, false}, {" 3", white, 36, false, false}}},
      {"<b><color=#FFD040>WIN</color></b>!",
       {{"WIN", gold, 36, true, false}, {"!", white, 36, false, false}}},
      {"<i>a<b>b</b></i>", {{"a", white, 36, false, true}, {"b", white, 36, true, true}}},
      {"<size=72>big</size><size=50%>half</size><size=+4>more</size>",
       {{"big", white, 72, false, false},
        {"half", white, 18, false, false},
        {"more", white, 40, false, false}}},
      // Alpha in the tag multiplies the text's own fade.
      {"<color=#00000080>x</color>", {{"x", {0, 0, 0, 0.5f * 128 / 255.0f}, 36, false, false}}},
      {"3 < 4 <br> <color=red>", {{"3 < 4 <br> <color=red>", white, 36, false, false}}},
      {"</b>stray<b>", {{"stray", white, 36, false, false}}},
      {"two\nlines", {{"two\nlines", white, 36, false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rich);
    const auto got = engine::parseRichText(c.rich, white, 36);
    // Stops before the loop if the counts differ, as the loop indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.want[i].text);
      // The distance spans all four channels, so a wrong alpha fails as a wrong hue does.
      EXPECT_NEAR(glm::distance(got[i].color, c.want[i].color), 0.0f, 1e-5);
      EXPECT_NEAR(got[i].size, c.want[i].size, 1e-4);
      EXPECT_EQ(got[i].bold, c.want[i].bold);
      EXPECT_EQ(got[i].italic, c.want[i].italic);
    }
    // What is left of the markup is what the engine's Text strips to.
    std::string joined;
    for (const auto& s : got) joined += s.text;
    // Two separate functions must agree on what counts as a tag; otherwise the characters drawn
    // would differ from those the engine's Text reports.
    EXPECT_EQ(joined, engine::Text::stripRichText(c.rich));
  }
}

}  // namespace
