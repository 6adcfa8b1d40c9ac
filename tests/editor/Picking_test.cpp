#include "editor/Picking.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/DrawList.h"
#include "support/TestEngine.h"

namespace {

using testing_support::TestEngine;

// Boxes along the line of sight from the origin down +Z: a ground the eye
// stands inside, a far crate and a near post, and a lamp off to the side.
class PickingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.load(R"({"objects": [{"name": "Ground"}, {"name": "Crate"}, {"name": "Post"},
                              {"name": "Lamp"}]})");
    box("Ground", {0, 0, 0}, {400, 4, 400});
    box("Crate", {0, 0, 20}, {2, 12, 2});
    box("Post", {0, 0, 8}, {0.5f, 3, 0.5f});
    box("Lamp", {6, 0, 8}, {1, 1, 1});
  }
  void box(const std::string& name, glm::vec3 at, glm::vec3 size) {
    list.add(engine::Mesh::Box, glm::scale(glm::translate(glm::mat4(1.0f), at), size),
             glm::vec4(1.0f), &game.find(name));
  }
  std::string picked(glm::vec3 direction) {
    const engine::SceneObject* o = editor::pick(list, glm::vec3(0), glm::normalize(direction));
    return o ? o->name() : "";
  }

  TestEngine game;
  engine::DrawList list;
};

TEST_F(PickingTest, TakesTheNearestObjectInFront) {
  EXPECT_EQ(picked({0, 0, 1}), "Post");       // in front of the crate
  EXPECT_EQ(picked({0, 0.25f, 1}), "Crate");  // over the post's top
  EXPECT_EQ(picked({6, 0, 8}), "Lamp");       // off to the side
  EXPECT_EQ(picked({0, 0, -1}), "Ground");    // nothing else: what the eye stands in
}

TEST_F(PickingTest, MissesWhatIsNotThere) {
  list.items().erase(list.items().begin());  // no ground
  EXPECT_EQ(picked({0, 0, -1}), "");
  EXPECT_EQ(picked({0, 1, 0}), "");
}

}  // namespace
