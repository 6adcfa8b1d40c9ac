/*
 * The first test checks the arc formula alone; the rest fly a ball along the children of a root
 * object. The points are read when the flight starts and taken as arcs of three that share their
 * end points, with a leftover pair joined by a straight line. The follower then moves the ball at
 * its speed until the end, where it clears its playing flag and fires its arrival event, which a
 * probe counts.
 */
#include <gtest/gtest.h>

#include "engine/parabola/ParabolaFollower.h"
#include "engine/physics/Rigidbody.h"
#include "support/Probe.h"
#include "support/TestEngine.h"

using engine::ParabolaFollower;
using testing_support::Probe;
using testing_support::TestEngine;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b, float tol = 1e-3f) {
  EXPECT_LT(glm::distance(a, b), tol) << a.x << "," << a.y << "," << a.z;
}

// A throw from (0,0,0) over (5,3,0) down to (10,0,0), then a second arc over
// (12,1,0) to (14,0,0), then a last pair joined straight to (14,0,3).
const char* kArcs = R"({"objects": [
  {"name": "Arc", "children": [
    {"name": "P0", "position": [0, 0, 0]}, {"name": "P1", "position": [5, 3, 0]},
    {"name": "P2", "position": [10, 0, 0]}, {"name": "P3", "position": [12, 1, 0]},
    {"name": "P4", "position": [14, 0, 0]}, {"name": "P5", "position": [14, 0, 3]}]},
  {"name": "Landed", "components": [{"type": "Probe"}]},
  {"name": "Ball", "position": [50, 50, 50], "components": [
    {"type": "ParabolaFollower", "root": "Arc", "speed": 4,
     "onArrive": [{"target": "Landed:Probe", "op": "Add", "arg": 1}]}]}
]})";

TEST(ParabolaFollower, ArcPassesThroughItsThreePoints) {
  const glm::vec3 a{0, 0, 0}, b{5, 3, 1}, c{10, -2, 4};
  // tb is the share of the way at which the curve passes its middle point, so at t = 0, tb and 1
  // it has to give a, b and c, also when b is not halfway.
  for (float tb : {0.3f, 0.5f, 0.8f}) {
    expectNear(ParabolaFollower::arcPoint(a, b, c, tb, 0.0f), a);
    expectNear(ParabolaFollower::arcPoint(a, b, c, tb, tb), b);
    expectNear(ParabolaFollower::arcPoint(a, b, c, tb, 1.0f), c);
  }
  // Coincident points stay finite.
  const glm::vec3 p = ParabolaFollower::arcPoint(a, a, c, 0.0f, 0.5f);
  // With tb = 0 and the first two points equal, a division by either would give NaN or infinity.
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST(ParabolaFollower, StartsByItselfAndFliesThroughEveryPointAtItsSpeed) {
  TestEngine e;
  e.load(kArcs);
  auto& ball = e.component<ParabolaFollower>("Ball");
  // A frame of no length starts the flight without moving the ball on from the first point.
  e.frame(0.0);  // start: the flight begins at the first point
  EXPECT_TRUE(ball.playing);
  expectNear(e.find("Ball").position(), {0, 0, 0});
  const float length = ball.flightLength();
  EXPECT_GT(length, 14.0f + 3.0f);  // longer than the straight run

  // Apex of the first arc on the way, heading along +X there.
  float highest = 0.0f;
  bool passedP2 = false, passedP4 = false;
  while (ball.playing) {
    // At speed 4 a step is about 0.033 units, so the ball cannot jump over the 0.05 wide zones
    // checked round P2 and P4.
    e.frame(1.0 / 120.0);
    const glm::vec3 p = e.find("Ball").position();
    highest = std::max(highest, p.y);
    passedP2 |= glm::distance(p, glm::vec3(10, 0, 0)) < 0.05f;
    passedP4 |= glm::distance(p, glm::vec3(14, 0, 0)) < 0.05f;
    // Ends the loop if the flight never does.
    ASSERT_LT(e->time().time, 60.0);
  }
  // The second arc only rises to 1, so the 3 comes from P1.
  EXPECT_NEAR(highest, 3.0f, 0.15f);
  EXPECT_TRUE(passedP2);
  EXPECT_TRUE(passedP4);
  // Flight time is length over speed, and the tolerance is a little over two frames.
  EXPECT_NEAR(e->time().time, length / 4.0f, 0.02);
  expectNear(e.find("Ball").position(), {14, 0, 3});
  // The last stretch runs from (14, 0, 0) to (14, 0, 3), so the ball ends up facing +Z.
  expectNear(e.find("Ball").forward(), {0, 0, 1});
  EXPECT_EQ(e.component<Probe>("Landed").count, 1);
  e.frames(10);
  EXPECT_EQ(e.component<Probe>("Landed").count, 1);
}

TEST(ParabolaFollower, WaitsForPlayWithoutAutoStartAndReadsPointsOnlyThen) {
  TestEngine e;
  e.load(kArcs);
  auto& ball = e.component<ParabolaFollower>("Ball");
  // Has to be cleared before the first frame, which would otherwise start the flight.
  ball.autoStart = false;
  e.frames(5);
  EXPECT_FALSE(ball.playing);
  expectNear(e.find("Ball").position(), {50, 50, 50});
  ball.Play();
  // Moving a point during the flight does not bend it.
  e.find("Arc/P5").setPosition({100, 0, 0});
  // 20 s at speed 4 covers 80 units, far more than the path, so the flight is over and ended at
  // the old P5.
  e.run(20.0);
  expectNear(e.find("Ball").position(), {14, 0, 3});
}

// A template left out of play under an inactive parent, cloned with the root
// set on the template the way the throw games do it.
TEST(ParabolaFollower, CloneOfATemplateFliesTheTemplatesArc) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Arc", "children": [{"name": "A", "position": [0,0,0]}, {"name": "B", "position": [2,2,0]},
                                 {"name": "C", "position": [4,0,0]}]},
    {"name": "Templates", "active": false, "children": [
      {"name": "Ball", "components": [{"type": "ParabolaFollower", "speed": 100}]}]}]})");
  auto& tmpl = e.component<ParabolaFollower>("Templates/Ball");
  // The arc lies outside the template, so the clone has to point to the same object and not to a
  // copy.
  tmpl.SetRoot(&e.find("Arc"));
  // Created away from the arc, so that ending at (4, 0, 0) can only come from flying.
  auto& clone = e->instantiate(e.find("Templates/Ball"), {9, 9, 9}, glm::quat(1, 0, 0, 0));
  EXPECT_TRUE(clone.activeInHierarchy());
  // The arc is about 6 units long, which takes about 0.06 s at speed 100.
  e.frames(10);
  expectNear(clone.position(), {4, 0, 0});
  EXPECT_FALSE(tmpl.playing);
}

TEST(ParabolaFollower, ABodyTurnedDynamicLeavesTheFlightWithItsMomentum) {
  TestEngine e;
  e.load(R"({"objects": [
    {"name": "Arc", "children": [{"name": "A", "position": [0,0,0]}, {"name": "B", "position": [5,5,0]},
                                 {"name": "C", "position": [10,0,0]}]},
    {"name": "Ball", "components": [{"type": "ParabolaFollower", "root": "Arc", "speed": 3},
                                    {"type": "Rigidbody", "isKinematic": true}]}]})");
  // 1.5 units along an arc more than 14 long, so the ball is still well before the top.
  e.run(0.5);
  auto& body = e.component<engine::Rigidbody>("Ball");
  body.isKinematic = false;
  // The follower notices the change during this frame, stops, and leaves the body with the
  // flight's velocity.
  e.frame();
  EXPECT_FALSE(e.component<ParabolaFollower>("Ball").playing);
  EXPECT_NEAR(glm::length(body.velocity), 3.0f, 0.3f);
  EXPECT_GT(body.velocity.x, 0.0f);
  EXPECT_GT(body.velocity.y, 0.0f) << "still rising when let go";
}

}  // namespace
