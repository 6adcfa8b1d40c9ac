// The director counts every frame it judges as a phone draws it, and a frame
// past the phone's draw budget is a finding in its report.

#include <gtest/gtest.h>

#include <string>

#include "direct/Director.h"
#include "direct/Report.h"
#include "engine/Engine.h"
#include "support/TestEngine.h"

namespace {

// A row of shapes (testing_support::rowOfShapes) under a HUD of one tinted
// panel.
std::string rowUnderPanel(int n, bool alternate) {
  // The panel's object ends in a comma, so the row has to supply at least one object for the text
  // to be valid JSON.
  return R"({"objects": [{"name": "Panel", "components": [{"type": "UIElement",
      "anchorMin": [0.5, 0.9], "anchorMax": [0.5, 0.9], "size": [300, 80],
      "color": [0, 0, 0, 0.7]}]}, )" +
         testing_support::rowOfShapes(n, alternate) + "]}";
}

TEST(Director, CountsTheFramesItJudgesAndFindsThoseOverTheBudget) {
  struct Case {
    const char* name;
    int shapes;
    bool alternate;
    // Whether the frame is expected to need more than 100 draw calls.
    bool over;
  } cases[] = {
      {"a few shapes", 20, false, false},
      {"translucent neighbours of other meshes", 120, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine e;
    e.load(rowUnderPanel(c.shapes, c.alternate));
    direct::Director director(*e);
    // Logged once the director exists and before the frame is stepped. It yields the single beat
    // asserted below, and its text returns in the finding's line.
    e->log().info("hint: Walk to the line");
    e.frame();
    director.afterStep();
    director.finish();
    direct::ScriptResult result;
    result.level = 3;
    result.beats = director.judged();
    ASSERT_EQ(result.beats.size(), 1u);
    const engine::FrameCounts& counts = result.beats[0].counts;
    // The one panel costs one draw call, whatever the number of shapes.
    EXPECT_EQ(counts.hud.drawCalls, 1u);
    EXPECT_GT(counts.hud.triangles, 0u);
    EXPECT_EQ(counts.drawCalls() > 100, c.over) << counts.drawCalls();

    const nlohmann::json report = direct::reportOf({result});
    const nlohmann::json& script = report["scripts"][0];
    EXPECT_EQ(script["frames"]["samples"][0]["passes"]["drawCalls"], counts.drawCalls());
    EXPECT_EQ(script["frames"]["mostDrawCalls"]["beat"], "hint");
    // Built from the measured count, so the test pins the limit of 100 and the wording but not how
    // many calls the scene takes.
    const std::string budget = "draw calls: " + std::to_string(counts.drawCalls()) + " > 100";
    bool found = false;
    for (const auto& f : script["findings"])
      if (f["fault"] == "draw-budget") {
        found = true;
        EXPECT_EQ(f["message"], budget);
        EXPECT_EQ(f["line"], "level 3 0.0s hint \"Walk to the line\": " + budget + " (19.5:9)");
      }
    // Checked both ways: the crowded scene must have the finding and the small one must not.
    EXPECT_EQ(found, c.over) << script.dump(1);
    // The summary line names the same total as the finding, also for a script within the budget.
    EXPECT_NE(
        direct::framesLine(result).find("level 3 on a phone (844x390): 1 frame, most draw calls " +
                                        std::to_string(counts.drawCalls()) + " at 0.0s (sky 1,"),
        std::string::npos)
        << direct::framesLine(result);
  }
}

}  // namespace
