#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "hud/FrameReport.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

// Solid colliders of each kind, away from the origin and turned, the way a
// town's buildings and props stand; and a trigger, which a camera may be in.
const char* kSolids = R"({"objects": [
  {"name": "Club", "position": [30, 0, -44], "rotation": [0, 17, 0],
   "components": [{"type": "BoxCollider", "center": [0, 4, 0], "size": [16, 8, 10]}]},
  {"name": "Dome", "position": [-12.3, 1, 7.7],
   "components": [{"type": "SphereCollider", "radius": 2.5}]},
  {"name": "Pillar", "position": [5, 0, 61.1], "rotation": [0, 0, 90],
   "components": [{"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.6, "height": 3}]},
  {"name": "Zone", "position": [0, 0, -10],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}]}
]})";

TEST(FrameReport, FindsTheSolidColliderAPointIsInsideAnywhereInIt) {
  TestEngine e;
  e.load(kSolids);
  e.frame();
  struct Case {
    glm::vec3 point;
    const char* inside;  // null: in none
  };
  const Case cases[] = {
      {{30, 4, -44}, "Club"},           // the middle, far from every face
      {{31.3f, 1.9f, -45.2f}, "Club"},  // off the middle, turned with the box
      {{30, 7.99f, -44}, "Club"},       // just under the roof
      {{30, 8.2f, -44}, nullptr},       // just over it
      {{-12.3f, 1, 7.7f}, "Dome"},      // a sphere's centre
      {{-11, 1.5f, 8.5f}, "Dome"},     {{-12.3f, 3.6f, 7.7f}, nullptr},  // over its top
      {{4.6f, 0.5f, 61.1f}, "Pillar"},  // along a capsule lying on its side
      {{0, 0, -10}, nullptr},           // a trigger is not solid
      {{0, 1.7f, 0}, nullptr},
  };
  for (const Case& c : cases) {
    const engine::Collider* found = ORV::colliderAround(*e, c.point);
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
    if (c.inside) {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->object().name(), c.inside);
    } else {
      EXPECT_EQ(found, nullptr) << found->object().name();
    }
  }
}

}  // namespace
