// Values a scene file or an input script may hold that the game cannot use
// (numbers past a float, sizes no geometry can be built for), and names that
// siblings share below the root.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/InputScript.h"
#include "engine/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "support/TestEngine.h"
#include "world/Building.h"

using testing_support::TestEngine;

namespace {

std::vector<std::string> problemsOf(TestEngine& e, const std::string& text) {
  std::vector<std::string> lines;
  for (auto& p : engine::SceneLoader::validateText(*e, text, "f.json")) lines.push_back(p.format());
  return lines;
}

// Each value is refused where it is read, by the validator as by a load, and
// the same value on a `set` line is refused before the run.
TEST(SceneValues, NonFiniteNumbersAndHugeSizesAreRefusedWhereTheyAreRead) {
  struct Case {
    const char* component;  // one component of object A
    const char* problem;
    const char* setLine;  // the same through an input script; empty: none
  };
  for (const Case& c : {
           Case{R"({"type": "Tween", "duration": 1e39})",
                "f.json: A: Tween.duration: expected a finite number, got 1e+39",
                "0 set A:Tween duration 1e39"},
           Case{R"({"type": "Tween", "delay": -1e39})",
                "f.json: A: Tween.delay: expected a finite number, got -1e+39",
                "0 set A:Tween delay -1e39"},
           Case{R"({"type": "Button", "onClick": [{"op": "SetAlpha", "target": "A:CanvasGroup",
                  "arg": 1e39}]}, {"type": "CanvasGroup"})",
                "f.json: A: Button.onClick[0]: operation SetAlpha takes a finite float argument, "
                "got 1e+39",
                ""},
           Case{R"({"type": "Building", "size": [10, 300000000, 10]})",
                "f.json: A: Building.size: must be from 0.5 to 200, got [10,300000000,10]",
                "0 set A:Building size [10,300000000,10]"},
           Case{R"({"type": "Street", "length": 1e30})",
                "f.json: A: Street.length: must be from 0 to 2000, got 1e+30",
                "0 set A:Street length 1e30"},
           Case{R"({"type": "SportsField", "kind": "pool", "size": [8, 90000]})",
                "f.json: A: SportsField.size: must be from 0 to 500, got [8,90000]",
                "0 set A:SportsField size [8,90000]"},
       }) {
    SCOPED_TRACE(c.component);
    TestEngine e;
    const std::string scene =
        std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}";
    EXPECT_EQ(problemsOf(e, scene), std::vector<std::string>{c.problem});
    EXPECT_THROW(e.load(scene), engine::SceneLoadError);
    if (*c.setLine) {
      try {
        engine::InputScript::parse(c.setLine, "s.txt");
        ADD_FAILURE() << "accepted: " << c.setLine;
      } catch (const engine::InputScriptError& err) {
        const std::string why = err.what();
        EXPECT_TRUE(why.find("finite number") != std::string::npos ||
                    why.find("must be from") != std::string::npos)
            << why;
      }
    }
  }
  // The largest sizes still load, and the geometry is built.
  TestEngine e;
  e.load(R"({"objects": [{"name": "A", "components": [{"type": "Building",
    "size": [200, 200, 200]}]}]})");
  EXPECT_FALSE(e.component<ORV::Building>("A").slabs().empty());
}

// Two siblings of one name: a path through them, an event on the second
// one's own object, and a script line resolve at every depth as at the root.
TEST(SharedNames, SiblingsOfOneNameResolveAlikeAtEveryDepth) {
  // The layout at the root, one level down, and three levels down.
  for (const std::string prefix : {"", "Top/", "Top/Middle/Low/"}) {
    SCOPED_TRACE(prefix.empty() ? "root" : prefix);
    std::string pair = R"(
      {"name": "B", "children": [{"name": "Other"}]},
      {"name": "B", "components": [{"type": "CanvasGroup"}, {"type": "Button",
        "onClick": [{"op": "SetAlpha", "target": ")" +
                       prefix +
                       R"(B/C:CanvasGroup", "arg": 0.25}, {"op": "SetActive", "arg": false}]}],
       "children": [{"name": "C", "components": [{"type": "CanvasGroup"}]}]})";
    std::string scene = pair;
    for (size_t at = prefix.size(); at > 0;) {
      const size_t slash = prefix.rfind('/', at - 2);
      const size_t from = slash == std::string::npos ? 0 : slash + 1;
      const std::string name = prefix.substr(from, at - 1 - from);
      scene = R"({"name": ")" + name + R"(", "children": [)" + scene + "]}";
      at = from;
    }
    scene = R"({"objects": [)" + scene + "]}";
    TestEngine e;
    EXPECT_EQ(problemsOf(e, scene), std::vector<std::string>{});
    e.load(scene);
    engine::SceneObject& c = e.find(prefix + "B/C");
    engine::SceneObject* second = c.parent();
    ASSERT_NE(second, nullptr);
    second->getComponent<engine::Button>()->onClick.invoke();
    EXPECT_FLOAT_EQ(c.getComponent<engine::CanvasGroup>()->alpha, 0.25f);
    EXPECT_FALSE(second->activeSelf()) << "the event's own object, not its first namesake";
    EXPECT_TRUE(e.find(prefix + "B/Other").activeSelf());

    // A script line reaches the same object.
    auto script =
        engine::InputScript::parse("0 set " + prefix + "B/C:CanvasGroup alpha 0.5\n", "s.txt");
    e->system<engine::InputScriptSystem>().setScript(std::move(script));
    e.frame();
    EXPECT_FLOAT_EQ(c.getComponent<engine::CanvasGroup>()->alpha, 0.5f);
    EXPECT_EQ(e.loggedCount("input: line"), 0u) << ::testing::PrintToString(e.lines());
  }
}

// A path that matches nothing below shared names is reported, with a message.
TEST(SharedNames, AnUnresolvedPathBelowSharedNamesIsReportedWithAMessage) {
  TestEngine e;
  const auto problems = engine::SceneLoader::validateText(*e, R"({"objects": [
    {"name": "Top", "children": [{"name": "B"}, {"name": "B", "components": [
      {"type": "Button", "onClick": [{"op": "SetActive", "target": "Top/B/Missing",
        "arg": true}]}]}]}]})",
                                                          "f.json");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].format(),
            "f.json: Top/B: Button.onClick[0]: unresolved reference \"Top/B/Missing\"");
  for (auto& p : problems) EXPECT_FALSE(p.message.empty());
}

// Many roots and many children: every name still finds its own object, after
// renames, additions and removals as well.
TEST(SharedNames, LongListsOfObjectsFindEachByName) {
  TestEngine e;
  std::string scene = R"({"objects": [)";
  for (int i = 0; i < 200; ++i) scene += R"({"name": "R)" + std::to_string(i) + R"("},)";
  scene += R"({"name": "Many", "children": [)";
  for (int i = 0; i < 100; ++i)
    scene += std::string(i ? "," : "") + R"({"name": "K)" + std::to_string(i % 50) + R"(",
      "children": [{"name": "Leaf)" +
             std::to_string(i) + R"("}]})";
  scene += "]}]}";
  e.load(scene);
  EXPECT_EQ(e.find("R150").name(), "R150");
  // K7 is shared by children 7 and 57: each leaf is found through its own.
  EXPECT_EQ(e.find("Many/K7/Leaf57").name(), "Leaf57");
  EXPECT_EQ(e.find("Many/K7/Leaf7").name(), "Leaf7");
  engine::SceneObject& renamed = e.find("R10");
  renamed.setName("Renamed");
  EXPECT_EQ(e->findObject("R10"), nullptr);
  EXPECT_EQ(e->findObject("Renamed"), &renamed);
  e->destroy(e.find("Many/K7"));
  e.frame();
  EXPECT_EQ(e.find("Many/K7/Leaf57").name(), "Leaf57") << "the other K7 after the first went";
  EXPECT_EQ(e->findObject("Many/K7/Leaf7"), nullptr);
}

}  // namespace
