/*
 * Checks the display side of the UI: markup stripping in text, fields and operations set from
 * scene data, opacity inherited through canvas groups, and element layout on a 1920 by 1080
 * reference screen. Most tests load a small scene from inline JSON, run a frame, then read results
 * from the components. Changes made afterwards, by a button press, a tween or a moved object, must
 * show up in the next value that is read. The expected rectangles are written as sums so that
 * anchor, offset and pivot can be told apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/WorldText.h"
#include "support/TestEngine.h"

using engine::Text;
using engine::UIElement;
using testing_support::TestEngine;

namespace {

TEST(Text, StripsTheGameTagsOnly) {
  struct Case {
    const char* rich;
    const char* plain;
  };
  // A colour tag counts as markup with # and six or eight hex digits; a colour name or five digits
  // leaves the opening tag in the text. Closing tags are judged on their own, so
  // "<color=red>x</color>" keeps its opening tag but loses the closing one.
  const Case cases[] = {
      {"plain", "plain"},
      {"<b>Bold</b> and <i>it</i>", "Bold and it"},
      {"<color=#FF8800>Go</color>!", "Go!"},
      {"<color=#ff880080>half</color>", "half"},
      {"<size=48>Big</size> <size=1.5>x</size>", "Big x"},
      {"<b><color=#00FF00><size=30>Nest</size></color></b>", "Nest"},
      // Not markup the game uses: kept as written.
      {"a < b > c", "a < b > c"},
      {"<color=red>x</color>", "<color=red>x"},
      {"<color=#12345>x", "<color=#12345>x"},
      {"<u>under</u>", "<u>under</u>"},
      {"unclosed <b", "unclosed <b"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Text::stripRichText(c.rich), c.plain) << c.rich;
}

TEST(Text, FieldsAndOperationsFromSceneData) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Label", "components": [{"type": "Text", "text": "<b>Hi</b>", "color": [1, 0, 0, 0.5]}]},
    {"name": "Sign", "components": [{"type": "WorldText", "text": "Shop", "fontSize": 2}]},
    {"name": "Btn", "components": [{"type": "Button", "onClick": [
      {"target": "Label:Text", "op": "SetText", "arg": "<i>Bye</i>"},
      {"target": "Sign:WorldText", "op": "SetAlpha", "arg": 0.25}]}]}
  ]})");
  e.frame();
  auto& label = e.component<Text>("Label");
  EXPECT_EQ(label.plainText(), "Hi");
  EXPECT_FLOAT_EQ(label.color.a, 0.5f);
  // One press runs both wired calls, each on a different object and with a different argument
  // type.
  e.component<engine::Button>("Btn").press();
  // The text field keeps the markup as given; stripping happens in plainText() and does not alter
  // the stored string.
  EXPECT_EQ(label.text, "<i>Bye</i>");
  EXPECT_FLOAT_EQ(e.component<engine::WorldText>("Sign").color.a, 0.25f);
  EXPECT_FLOAT_EQ(e.component<engine::WorldText>("Sign").fontSize, 2.0f);
}

TEST(CanvasGroup, AlphaMultipliesDownTheTreeAndIsTweenable) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Hud", "components": [{"type": "CanvasGroup", "alpha": 0.5}], "children": [
      {"name": "Panel", "components": [
        {"type": "CanvasGroup", "alpha": 0},
        {"type": "Tween", "id": "open", "property": "canvasAlpha", "from": [0, 0, 0, 0],
         "to": [1, 0, 0, 0], "duration": 0.5, "autoPlay": false}]}
    ]}
  ]})");
  e.frame();
  // The panel's own 0 is multiplied by the 0.5 of Hud above it, giving 0.
  EXPECT_FLOAT_EQ(engine::CanvasGroup::effectiveAlpha(e.find("Hud/Panel")), 0.0f);
  // The tween has autoPlay off, so nothing moves until it is restarted by its id.
  engine::Tweens::restartAll(*e, "open");
  // Running 0.6 s passes the 0.5 s duration, so the panel's alpha ends at 1 and the product is 0.5
  // * 1 = 0.5.
  e.run(0.6);
  EXPECT_FLOAT_EQ(engine::CanvasGroup::effectiveAlpha(e.find("Hud/Panel")), 0.5f);
}

TEST(UIElement, LaysOutAgainstTheReferenceScreenAndItsParent) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Full", "components": [{"type": "UIElement", "anchorMin": [0, 0], "anchorMax": [1, 1],
      "size": [0, 0]}], "children": [
      {"name": "Corner", "components": [{"type": "UIElement", "anchorMin": [1, 0], "anchorMax": [1, 0],
        "pivot": [1, 0], "offset": [-20, 20], "size": [200, 100], "color": [0, 0, 0, 0.6]}]},
      {"name": "Bar", "components": [{"type": "UIElement", "anchorMin": [0, 1], "anchorMax": [1, 1],
        "pivot": [0.5, 1], "size": [-40, 80]}]}
    ]},
    {"name": "Centered", "components": [{"type": "UIElement", "offset": [0, 100], "size": [300, 60]}]},
    {"name": "Rolled", "position": [50, -800, 0], "components": [
      {"type": "UIElement", "offset": [0, 100], "size": [300, 60]}]}
  ]})");
  auto rect = [&](const char* path) { return e.component<UIElement>(path).screenRect(); };
  auto expect = [](engine::UIRect r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
  };
  // With the anchors at opposite corners, size is added to the stretched span, so a size of 0
  // fills the whole 1920 by 1080 screen.
  expect(rect("Full"), 0, 0, 1920, 1080);
  // Both anchors sit at the parent's bottom right, and pivot [1, 0] puts the element's own bottom
  // right corner at the offset point: the right edge is at 1900 and the left one at 1700.
  expect(rect("Full/Corner"), 1920 - 20 - 200, 20, 200, 100);
  // The width is the parent's 1920 plus -40, centred on 960, so x is 960 - 940 = 20. The pivot at
  // the top edge gives y = 1080 - 80 = 1000.
  expect(rect("Full/Bar"), 20, 1000, 1880, 80);
  // No anchors or pivot are given, so this also pins their defaults to the centre: the left edge
  // is at 810 and the bottom at 610.
  expect(rect("Centered"), 960 - 150, 540 + 100 - 30, 300, 60);
  // The object's position moves the element on from its offset, and moving
  // the object (as a tween does) moves it again.
  expect(rect("Rolled"), 960 - 150 + 50, 540 + 100 - 800 - 30, 300, 60);
  e.find("Rolled").setLocalPosition({0, -230, 0});
  expect(rect("Rolled"), 960 - 150, 540 + 100 - 230 - 30, 300, 60);
  // The corner element covers x from 1700 to 1900 and y from 20 to 120, so the second point misses
  // on x alone.
  EXPECT_TRUE(rect("Full/Corner").contains({1800, 50}));
  EXPECT_FALSE(rect("Full/Corner").contains({10, 50}));
}

}  // namespace
