// The budget check that samples a run's frames and logs each one over the
// phone's budget.

#include <gtest/gtest.h>

#include "hud/DrawBudgetCheck.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

TEST(DrawBudgetCheck, LogsEverySampleOverTheBudget) {
  struct Case {
    const char* name;
    int objects;
    bool alternate;
    const char* finding;  // null: within the budget
  } cases[] = {
      {"a few spheres", 20, false, nullptr},
      {"spheres past the triangles", 700, false, "triangles: "},
      {"translucent neighbours of other meshes", 120, true, "draw calls: "},
  };
  for (const Case& c : cases) {
    TestEngine e;
    e.load("{\"objects\": [" + testing_support::rowOfShapes(c.objects, c.alternate) + "]}");
    auto& check = e->system<ORV::DrawBudgetCheck>();
    e.frames(static_cast<int>(ORV::DrawBudgetCheck::kEveryFrames * 2));
    EXPECT_EQ(check.state()["samples"], 2) << c.name;
    EXPECT_EQ(e.loggedCount("draw budget: at "), c.finding ? 2u : 0u) << c.name;
    if (c.finding) {
      EXPECT_TRUE(e.logged(c.finding)) << c.name;
    }
  }
}

}  // namespace
