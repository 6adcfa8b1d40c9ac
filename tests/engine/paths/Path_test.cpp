/*
 * A path turns a position, given as a distance or in waypoints, into a point and a direction,
 * wrapping on loops and clamping on open paths. A cart adds its speed to such a position over game
 * time, then places and turns its object by it, counting a lap when it wraps and firing an event
 * when it reaches an open end. The square's sides are 10 long, so one waypoint equals 10 units of
 * distance and the results can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/paths/Path.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

using engine::PathCart;
using engine::PathUnits;
using testing_support::Probe;
using testing_support::TestEngine;

namespace {

// A 10 × 10 square, 40 units round when looped, moved 100 units along X so
// that waypoints are read in the path object's local space.
const char* kSquare = R"({"objects": [
  {"name": "Track", "position": [100, 0, 0], "components": [
    {"type": "Path", "looped": true, "waypoints": [[0,0,0], [10,0,0], [10,0,10], [0,0,10]]}]},
  {"name": "Open", "components": [
    {"type": "Path", "waypoints": [[0,0,0], [10,0,0], [10,0,10], [0,0,10]]}]},
  {"name": "Cart", "components": [{"type": "PathCart", "path": "Track:Path"}]}
]})";

void expectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_LT(glm::distance(a, b), 1e-3f) << a.x << "," << a.y << "," << a.z;
}

// The flag picks which of the two square paths is asked. They share their waypoints, but only the
// looped one has the closing side.
struct PointCase {
  bool looped;
  PathUnits units;
  float position;
  glm::vec3 expected;  // local to the path's object
};

TEST(Path, PositionsInBothUnitsWrapOnLoopsAndClampOnOpenPaths) {
  TestEngine e;
  e.load(kSquare);
  const auto& loop = e.component<engine::Path>("Track");
  const auto& open = e.component<engine::Path>("Open");
  // Four sides with the closing one, three without.
  EXPECT_FLOAT_EQ(loop.length(), 40.0f);
  EXPECT_FLOAT_EQ(open.length(), 30.0f);
  // On the loop, position 4 is waypoint 0 again, while the open path ends at its last index, 3.
  EXPECT_FLOAT_EQ(loop.maxPosition(PathUnits::Waypoints), 4.0f);
  EXPECT_FLOAT_EQ(open.maxPosition(PathUnits::Waypoints), 3.0f);
  // On the loop, 45 wraps to 5 and -5 to 35, halfway down the closing side. On the open path the
  // same values clamp to 30 and 0, its two ends.
  const PointCase cases[] = {
      {true, PathUnits::Distance, 5, {5, 0, 0}},
      {true, PathUnits::Distance, 15, {10, 0, 5}},
      {true, PathUnits::Distance, 35, {0, 0, 5}},
      {true, PathUnits::Distance, 45, {5, 0, 0}},
      {true, PathUnits::Distance, -5, {0, 0, 5}},
      {true, PathUnits::Waypoints, 1.5f, {10, 0, 5}},
      {true, PathUnits::Waypoints, 3.5f, {0, 0, 5}},
      {true, PathUnits::Waypoints, 4.0f, {0, 0, 0}},
      {false, PathUnits::Distance, 45, {0, 0, 10}},
      {false, PathUnits::Distance, -5, {0, 0, 0}},
      {false, PathUnits::Waypoints, 2.5f, {5, 0, 10}},
      {false, PathUnits::Waypoints, 9, {0, 0, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "looped " << c.looped << " position " << c.position);
    if (c.looped)
      expectNear(loop.pointAt(c.position, c.units), c.expected + glm::vec3(100, 0, 0));
    else
      expectNear(open.pointAt(c.position, c.units), c.expected);
  }
  // Distance 15 lies on the second side, which runs along +Z.
  expectNear(loop.directionAt(15, PathUnits::Distance), {0, 0, 1});
  // Two whole sides and half of the third: 10 + 10 + 5.
  EXPECT_FLOAT_EQ(loop.toDistance(2.5f, PathUnits::Waypoints), 25.0f);
  EXPECT_FLOAT_EQ(loop.fromDistance(25.0f, PathUnits::Waypoints), 2.5f);
}

TEST(Path, DegeneratePathsNeverMoveTheCartOffTheirOnlyPoint) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "One", "components": [{"type": "Path", "looped": true, "waypoints": [[1,2,3]]}]},
    {"name": "Same", "components": [{"type": "Path", "looped": true, "waypoints": [[1,2,3],[1,2,3]]}]},
    {"name": "Cart", "components": [{"type": "PathCart", "path": "Same:Path", "speed": 5}]}]})");
  // A loop of length 0 cannot be wrapped by its length, so a position such as 7 has to fall back
  // to the only point there is.
  EXPECT_FLOAT_EQ(e.component<engine::Path>("One").length(), 0.0f);
  expectNear(e.component<engine::Path>("One").pointAt(7, PathUnits::Distance), {1, 2, 3});
  e.frames(10);
  expectNear(e.find("Cart").position(), {1, 2, 3});
  // The cart's speed of 5 must not build up a position on a path that has no length.
  EXPECT_FLOAT_EQ(e.component<PathCart>("Cart").position, 0.0f);
}

TEST(PathCart, MovesAtItsSpeedInPathUnitsOfGameTimeAndCountsLaps) {
  TestEngine e;
  e.load(kSquare);
  auto& cart = e.component<PathCart>("Cart");
  e.frame(0.0);  // starts on the path
  expectNear(e.find("Cart").position(), {100, 0, 0});
  cart.speed = 4.0f;
  // 2 s at speed 4 makes 8 units. The 0.25 s steps add up without rounding.
  e.run(2.0, 0.25);
  EXPECT_NEAR(cart.position, 8.0f, 1e-4f);
  expectNear(e.find("Cart").position(), {108, 0, 0});
  // Facing along the first side.
  expectNear(e.find("Cart").forward(), {1, 0, 0});

  // At time scale 0 no game time passes, so the cart stays at 8 however many frames run.
  e->setTimeScale(0);
  e.run(1.0, 0.25);
  EXPECT_NEAR(cart.position, 8.0f, 1e-4f);
  e->setTimeScale(1);

  e.run(9.0, 0.25);  // 36 more units: one lap and 4 units
  // 8 + 36 = 44, which wraps at 40 to one lap and position 4.
  EXPECT_EQ(cart.laps, 1);
  EXPECT_NEAR(cart.position, 4.0f, 1e-3f);

  cart.positionUnits = PathUnits::Waypoints;
  // Set back along with the units, because the old 4 would now be read as waypoint 4.
  cart.position = 0.0f;
  cart.speed = 1.0f;  // a waypoint per second
  // Position 2.5 lies between (10, 0, 10) and (0, 0, 10), so the middle is at local x = 5, moved
  // by 100, and the cart heads along -X.
  e.run(2.5, 0.25);
  expectNear(e.find("Cart").position(), {105, 0, 10});  // halfway along the third side
  expectNear(e.find("Cart").forward(), {-1, 0, 0});
}

TEST(PathCart, StopsAtTheEndOfAnOpenPathAndSaysSoOnce) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Open", "components": [{"type": "Path", "waypoints": [[0,0,0], [10,0,0]]}]},
    {"name": "Ends", "components": [{"type": "Probe"}]},
    {"name": "Cart", "components": [{"type": "PathCart", "path": "Open:Path", "speed": 4,
      "onPathEnd": [{"target": "Ends:Probe", "op": "Add", "arg": 1}]}]}]})");
  // The end is reached after 2.5 s. The cart pushes against it for the other 2.5 s, which must not
  // fire the event again.
  e.run(5.0, 0.25);
  EXPECT_FLOAT_EQ(e.component<PathCart>("Cart").position, 10.0f);
  expectNear(e.find("Cart").position(), {10, 0, 0});
  EXPECT_EQ(e.component<Probe>("Ends").count, 1);
}

// A body on a cart really goes round and crosses a lap line: a trigger volume
// across the track that counts entries of its tag.
TEST(PathCart, RacerOnALoopCrossesTheLapLineOncePerLap) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Track", "components": [
      {"type": "Path", "looped": true, "waypoints": [[0,0,0], [10,0,0], [10,0,10], [0,0,10]]}]},
    {"name": "Laps", "components": [{"type": "Probe"}]},
    {"name": "LapLine", "position": [5, 0, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 2, 3]},
      {"type": "TriggerEvent", "triggerTag": "Racer",
       "onTriggerEnter": [{"target": "Laps:Probe", "op": "Add", "arg": 1}]}]},
    {"name": "Racer", "tag": "Racer", "components": [
      {"type": "PathCart", "path": "Track:Path", "position": 1, "speed": 8},
      {"type": "Rigidbody", "isKinematic": true},
      {"type": "SphereCollider", "radius": 0.3}]}]})");
  // From position 1 it goes 122 units to 123, wrapping at 40, 80 and 120. The ball, 0.3 in radius,
  // touches the line's near side at about 4.45, 44.45 and 84.45, and the run stops short of the
  // fourth touch at 124.45.
  e.run(5.0 * 3 + 0.25);  // 40 units at 8 a second: three laps and a bit
  EXPECT_EQ(e.component<Probe>("Laps").count, 3);
  EXPECT_EQ(e.component<PathCart>("Racer").laps, 3);
}

}  // namespace
