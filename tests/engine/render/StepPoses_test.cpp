// Frames drawn between two fixed steps: each drawn object part of the way
// from where the step before left it to where it stands, jumps drawn where
// they land, and the objects themselves untouched.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/StepPoses.h"
#include "support/TestEngine.h"

using engine::StepPoses;
using testing_support::TestEngine;

namespace {

// One item half a metre above the object, as a shape on it would be.
engine::DrawList itemOn(const engine::SceneObject& o) {
  engine::DrawList list;
  list.add(engine::Mesh::Box, glm::translate(o.localToWorld(), {0, 0.5f, 0}), glm::vec4(1), &o);
  return list;
}

TEST(StepPoses, AFrameBetweenStepsDrawsThePoseBetweenThem) {
  struct Case {
    const char* name;
    glm::vec3 to;
    double blend;
    bool followedBefore;  // drawn in a frame before the step
    glm::vec3 drawn;      // where the item is drawn, less its half metre up
  } cases[] = {
      {"a quarter of the way", {1, 0, 0}, 0.25, true, {0.25f, 0, 0}},
      // Drawn a step behind the game: right after a step, where it was before.
      {"right after the step", {1, 0, 0}, 0.0, true, {0, 0, 0}},
      {"a jump is drawn where it lands",
       {0, 0, StepPoses::kJump + 1},
       0.5,
       true,
       {0, 0, StepPoses::kJump + 1}},
      {"new on screen: where it is", {1, 0, 0}, 0.5, false, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine t;
    auto& o = t->createObject("Runner");
    StepPoses poses;
    if (c.followedBefore) {
      auto first = itemOn(o);
      poses.place(first, 0.0);
    }
    poses.beforeStep();
    o.setPosition(c.to);  // what the step did
    auto list = itemOn(o);
    poses.place(list, c.blend);
    const glm::vec3 at = list.items()[0].model[3];
    EXPECT_NEAR(at.x, c.drawn.x, 1e-5);
    EXPECT_NEAR(at.y, c.drawn.y + 0.5f, 1e-5);
    EXPECT_NEAR(at.z, c.drawn.z, 1e-5);
    EXPECT_EQ(o.position(), c.to);  // only the drawing moved
  }
}

TEST(StepPoses, TurnsAndTheCameraArePlacedToo) {
  TestEngine t;
  auto& parent = t->createObject("Rig");
  auto& eye = t->createObject("Eye", &parent);
  StepPoses poses;
  engine::DrawList none;
  poses.place(none, 0.0, &eye);
  poses.beforeStep();
  parent.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  parent.setPosition({0, 0, 1});
  glm::vec3 p;
  glm::quat r;
  ASSERT_TRUE(poses.pose(eye, 0.5, p, r));
  EXPECT_NEAR(p.z, 0.5f, 1e-5);
  EXPECT_NEAR(glm::degrees(glm::angle(r)), 45.0f, 1e-3);
  // A step that leaves it where it is draws it there.
  poses.place(none, 0.5, &eye);
  poses.beforeStep();
  EXPECT_FALSE(poses.pose(eye, 0.5, p, r));
}

TEST(StepPoses, ObjectsNoLongerDrawnAreLetGo) {
  TestEngine t;
  auto& a = t->createObject("A");
  auto& b = t->createObject("B");
  StepPoses poses;
  auto both = itemOn(a);
  both.add(engine::Mesh::Box, b.localToWorld(), glm::vec4(1), &b);
  poses.place(both, 0.0);
  EXPECT_EQ(poses.followed(), 2u);
  t->destroy(b);
  t.frame();
  auto onlyA = itemOn(a);
  poses.place(onlyA, 0.0);
  EXPECT_EQ(poses.followed(), 1u);
}

}  // namespace
