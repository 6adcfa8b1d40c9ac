// The example component of docs/components.md, compiled from the page, played
// from the page's own scene snippet: it registers, loads, blinks, counts and
// refuses what the page says it refuses.

#include <gtest/gtest.h>

#include <string>

#include "engine/Reflection.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

// Calls an operation by name, as a scene event does.
void call(engine::SceneObject& object, const char* op) {
  const auto* type = engine::TypeRegistry::instance().find("Blinker");
  ASSERT_NE(type, nullptr) << "Blinker is not registered";
  const auto* info = type->findOp(op, engine::ArgKind::None);
  ASSERT_NE(info, nullptr) << op;
  for (auto& c : object.components())
    if (&c->type() == type) info->invoke(*c, engine::Value{});
}

const std::string kPage = std::string(ORV_SOURCE_DATA_DIR) + "/../docs/components.md";

// The block after "In a scene file:".
std::string sceneSnippet() {
  const std::string page = testing_support::readFile(kPage);
  const auto at = page.find("In a scene file:");
  const auto open = page.find("```text\n", at);
  const auto close = page.find("```", open + 8);
  if (at == std::string::npos || open == std::string::npos || close == std::string::npos) return {};
  return page.substr(open + 8, close - open - 8);
}

TEST(ComponentsDoc, ThePagesComponentPlaysAsThePageSays) {
  const std::string snippet = sceneSnippet();
  ASSERT_FALSE(snippet.empty()) << "docs/components.md lost its scene snippet";
  TestEngine e;
  e.load("{\"objects\": [" + snippet + "]}");
  auto& bulb = e.find("Lamp/Bulb");
  ASSERT_TRUE(bulb.activeSelf());
  call(e.find("Lamp"), "StartBlinking");
  e.run(0.26);
  EXPECT_FALSE(bulb.activeSelf());
  e.run(0.25);
  EXPECT_TRUE(bulb.activeSelf());
  call(e.find("Lamp"), "StopBlinking");
  e.run(1.0);
  EXPECT_TRUE(bulb.activeSelf());
}

TEST(ComponentsDoc, StateAndRequiredReferencesAreRefusedOrReported) {
  TestEngine e;
  EXPECT_THROW(e.load(R"({"objects": [{"name": "L", "components": [
      {"type": "Blinker", "target": "L", "blinks": 3}]}]})"),
               std::exception);
  e.load(R"({"objects": [{"name": "L", "components": [{"type": "Blinker"}]}]})", "Empty");
  call(e.find("L"), "StartBlinking");
  e.run(1.0);
  EXPECT_EQ(e.loggedCount("missing reference"), 1u)
      << "an empty required reference is reported once";
  EXPECT_TRUE(e.logged("missing reference L: Blinker: target"))
      << ::testing::PrintToString(e.lines());
}

}  // namespace
