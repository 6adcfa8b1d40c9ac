// Holding the game: game time stands still while anything holds it (the page
// hidden, the phone upright, an ad on screen), whatever the time scale, and
// goes on from where it stopped when the last hold lets go.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "support/TestEngine.h"

using testing_support::TestEngine;

namespace {

class HoldWaiter : public engine::Component {
 public:
  bool done = false;
  engine::Sequence WaitASecond() {
    co_await engine::wait(1.0);
    done = true;
  }
};

}  // namespace

ENGINE_COMPONENT(HoldWaiter, "HoldWaiter") {}

namespace {

TEST(TimeHold, GameTimeStandsStillUntilTheLastHoldLetsGo) {
  TestEngine e;
  e->setTimeScale(0.5);  // a slow motion, held and resumed as it was
  e.run(1.0);
  const double before = e->time().time;
  e->hold("portrait", true);
  e->hold("hidden", true);
  e->hold("hidden", true);  // a second hold by the same reason is the same hold
  e.run(2.0);
  EXPECT_EQ(e->time().time, before);
  EXPECT_EQ(e->time().deltaTime, 0.0);
  EXPECT_EQ(e->time().timeScale, 0.5);
  e->hold("hidden", false);
  e.run(1.0);
  EXPECT_EQ(e->time().time, before) << "still upright";
  EXPECT_TRUE(e->heldBy("portrait"));
  EXPECT_FALSE(e->heldBy("hidden"));
  e->hold("portrait", false);
  EXPECT_FALSE(e->held());
  e.run(1.0);
  EXPECT_NEAR(e->time().time, before + 0.5, 1e-9);
  // Each change once, with the game time it happened at.
  EXPECT_EQ(e.loggedCount("hold: hidden at 0.500 s"), 1u);
  EXPECT_EQ(e.loggedCount("release: hidden at 0.500 s"), 1u);
  EXPECT_EQ(e.loggedCount("release: portrait at 0.500 s"), 1u);
  EXPECT_EQ(e.loggedCount("hold: "), 2u);
}

TEST(TimeHold, WaitsInSequencesWaitThroughAHold) {
  TestEngine e;
  e.load(R"({"objects": [{"name": "A"}]})");
  auto& c = e.find("A").addComponent<HoldWaiter>();
  c.startSequence(c.WaitASecond());
  e.run(0.5);
  e->hold("ad", true);
  e.run(5.0);
  EXPECT_FALSE(c.done);
  e->hold("ad", false);
  e.run(0.6);
  EXPECT_TRUE(c.done);
}

}  // namespace
