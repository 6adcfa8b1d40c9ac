#include <gtest/gtest.h>

#include "support/TestEngine.h"
#include "world/CarShape.h"

using ORV::CarShape;
using testing_support::TestEngine;

namespace {

struct Drive {
  glm::vec3 step;   // metres a frame, in the world
  float turn;       // degrees a frame, + to the right
  float wheelTurn;  // expected degrees the wheels roll over the drive, within 1
  float steerSign;  // expected sign of the front wheels' turn (0: straight)
};

TEST(CarShape, WheelsRollWithTheCarsMotionAndSteerIntoItsTurns) {
  const float r = 1.5f * 0.22f;  // the default car's wheel radius
  const Drive drives[] = {
      {{0, 0, 0.05f}, 0, glm::degrees(3.0f / r), 0},    // forwards 3 m
      {{0, 0, -0.05f}, 0, -glm::degrees(3.0f / r), 0},  // backwards 3 m
      {{0.05f, 0, 0}, 0, 0, 0},                         // sliding sideways rolls nothing
      {{0, 0, 0}, 1.0f, 0, 0},                          // turning on the spot steers nothing
  };
  for (const Drive& d : drives) {
    TestEngine e;
    e.load(R"({"objects": [{"name": "Car", "components": [{"type": "CarShape"}]}]})");
    auto& car = e.find("Car");
    auto& shape = e.component<CarShape>("Car");
    e.frame();
    for (int i = 0; i < 60; ++i) {
      car.setPosition(car.position() + d.step);
      car.setRotation(glm::angleAxis(glm::radians(d.turn), glm::vec3(0, 1, 0)) * car.rotation());
      e.frame();
    }
    const float rolled = std::remainder(shape.wheelTurn - d.wheelTurn, 360.0f);
    EXPECT_NEAR(rolled, 0.0f, 1.0f) << d.step.x << "," << d.step.z;
    EXPECT_NEAR(shape.steer, 0.0f, 0.5f);
  }

  // Driving forwards round a right-hand bend turns the front wheels right;
  // the same bend in reverse turns them the other way.
  for (float way : {1.0f, -1.0f}) {
    TestEngine e;
    e.load(R"({"objects": [{"name": "Car", "components": [{"type": "CarShape"}]}]})");
    auto& car = e.find("Car");
    e.frame();
    for (int i = 0; i < 60; ++i) {
      car.setRotation(glm::angleAxis(glm::radians(1.0f), glm::vec3(0, 1, 0)) * car.rotation());
      car.setPosition(car.position() + car.forward() * (0.1f * way));
      e.frame();
    }
    EXPECT_GT(e.component<CarShape>("Car").steer * way, 5.0f) << way;
  }
}

TEST(CarShape, TheSolidsShowTheWheelsTurning) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "Car", "position": [5, 0, 0],
                          "components": [{"type": "CarShape", "style": "police"}]}]})");
  auto& shape = e.component<CarShape>("Car");
  auto solids = [&] {
    std::vector<engine::FigurePart> out;
    shape.solids(out);
    return out;
  };
  const auto still = solids();
  shape.wheelTurn = 45.0f;
  shape.steer = 20.0f;
  const auto turned = solids();
  ASSERT_EQ(still.size(), turned.size());
  size_t moved = 0, low = 0;
  for (size_t i = 0; i < still.size(); ++i) {
    if (still[i].model != turned[i].model) ++moved;
    if (still[i].model[3].y < 0.5f) ++low;
    EXPECT_GT(still[i].model[3].x, 3.5f) << "placed with the object";
  }
  EXPECT_EQ(moved, 4u * 4u) << "tyre, hub and two spokes on each of four wheels";
  EXPECT_GE(low, 16u);
}

}  // namespace
