// The HUD's draw calls and triangles counted headless as the window's
// renderer draws them: one command over the font atlas while anything
// shows, and the triangles of its anti-aliased shapes and glyph quads.

#include <gtest/gtest.h>

#include <string>

#include "hud/HudPieces.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

// An element in the middle of the screen: `fields` of its UIElement, and
// more components after it.
std::string panel(const char* name, float w, float h, const std::string& fields,
                  const std::string& components = "") {
  return std::string(R"({"name": ")") + name +
         R"(", "components": [{"type": "UIElement", "anchorMin": [0.5, 0.5],
           "anchorMax": [0.5, 0.5], "size": [)" +
         std::to_string(w) + ", " + std::to_string(h) + "]" + fields + "}" + components + "]}";
}

TEST(HudPieces, CountsEachShownWidgetAsTheRendererDrawsIt) {
  // At the reference resolution a canvas unit is a pixel. The figures are
  // what the renderer's tessellation gives: a 300 x 200 panel's corners
  // (radius 36) take 13 points each, 52 in all, filled with 3 * 52 - 2
  // triangles; a 100 x 40 button's (radius 7.2) 4 each, 46 triangles, twice
  // with its shadow; a glyph is a quad, and another for its shadow.
  const std::string tinted = R"(, "color": [0, 0, 0, 0.8])";
  struct Case {
    const char* name;
    std::string objects;
    size_t drawCalls, triangles;
  } cases[] = {
      {"no HUD", "", 0, 0},
      {"one panel", panel("A", 300, 200, tinted), 1, 154},
      {"three panels",
       panel("A", 300, 200, tinted) + "," + panel("B", 300, 200, tinted) + "," +
           panel("C", 300, 200, tinted),
       1, 3 * 154},
      {"an inactive panel and an untinted one",
       R"({"name": "Off", "active": false, "components": [{"type": "UIElement",
           "size": [300, 200], "color": [0, 0, 0, 1]}]},)" +
           panel("Clear", 300, 200, R"(, "color": [0, 0, 0, 0])"),
       0, 0},
      {"a panel under a faded canvas group",
       R"({"name": "Faded", "components": [{"type": "CanvasGroup", "alpha": 0},
           {"type": "UIElement", "size": [300, 200], "color": [0, 0, 0, 1]}]})",
       0, 0},
      {"a button and its shadow",
       panel("Ok", 100, 40, R"(, "color": [1, 1, 1, 1])", R"(, {"type": "Button"})"), 1, 2 * 46},
      {"a text of seven glyphs on a clear element",
       panel("Label", 400, 60, R"(, "color": [0, 0, 0, 0])",
             R"(, {"type": "Text", "text": "Hi there"})"),
       1, 7 * 2 * 2},
      {"a rich text's tags draw nothing",
       panel("Label", 400, 60, R"(, "color": [0, 0, 0, 0])",
             R"(, {"type": "Text", "text": "<b>Hi</b> <i>there</i>"})"),
       1, 7 * 2 * 2},
      {"the movement stick: a disc, its ring, the knob and the knob's ring",
       panel("Stick", 200, 200, R"(, "color": [1, 1, 1, 0.3], "image": "ui/joystick")"), 1,
       (3 * 48 - 2) + 48 * 2 + (3 * 40 - 2) + 40 * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    e.load("{\"objects\": [" + c.objects + "]}");
    e.frame();
    const ORV::HudScreen screen = ORV::HudScreen::forWindow({1920, 1080});
    ORV::HudLayout layout;
    layout.build(*e, screen.canvas);
    engine::SceneFrame frame;
    const engine::PassCount hud = ORV::countHud(*e, layout, screen, nullptr, frame);
    EXPECT_EQ(hud.drawCalls, c.drawCalls);
    EXPECT_EQ(hud.triangles, c.triangles);
    // The program and buffers, then a texture and a draw a command.
    EXPECT_EQ(hud.stateChanges, 2 + c.drawCalls);
  }
}

}  // namespace
