/*
 * Loads small JSON scenes into a test engine, steps its frames by hand and checks a timed glide
 * between two transforms, an animator that goes off after a random delay, and a pose number that
 * is kept or drawn. Each test builds its own TestEngine, so neither scene nor clock carries over
 * from one to the next. Components do their starting work in the frame after the load, which is
 * why a frame comes before the values are read.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Math.h"
#include "engine/animation/Animator.h"
#include "player/motion/LerpThisTransform.h"
#include "player/motion/RagDoll.h"
#include "player/motion/poses.h"
#include "support/TestEngine.h"

using ORV::LerpThisTransform;
using ORV::poses;
using ORV::RagDoll;
using testing_support::TestEngine;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_LT(glm::distance(a, b), 1e-4f) << a.x << "," << a.y << "," << a.z;
}
// The dot product of two unit quaternions is 1 or -1 for the same rotation, since q and -q turn
// alike; the absolute value makes both give 0 here. Rotations 45 degrees apart give about 0.076.
float apart(const glm::quat& a, const glm::quat& b) {
  return 1.0f - std::abs(glm::dot(a, b));
}

// As an animation event would start it: by name.
void startGlide(LerpThisTransform& glide) {
  engine::typeInfoOf<LerpThisTransform>().findOp("LerpToTransform")->invoke(glide, {});
}

const char* kGlide = R"({"objects": [
  {"name": "Door", "components": [{"type": "LerpThisTransform", "destination": "Open"}]},
  {"name": "Open", "position": [10, 0, 0], "rotation": [0, 90, 0]}
]})";

TEST(LerpThisTransform, GlidesOverTwoSecondsOfGameTimeAndLandsExactly) {
  TestEngine e;
  e.load(kGlide);
  auto& door = e.find("Door");
  auto& glide = e.component<LerpThisTransform>("Door");
  e.frame(0.25);
  expectNear(door.position(), {0, 0, 0});  // idle until started
  startGlide(glide);
  EXPECT_TRUE(glide.gliding());
  e.frame(0.25);  // the first frame already moves a step
  expectNear(door.position(), {1.25f, 0, 0});
  // Three more steps bring the glide to 1 s of its 2 s, so the door is halfway: 5 of 10 units and
  // 45 of 90 degrees.
  e.run(0.75, 0.25);
  expectNear(door.position(), {5, 0, 0});
  EXPECT_LT(apart(door.localRotation(), engine::eulerDegrees({0, 45, 0})), 1e-6f);

  // With game time stopped, 3 s of frames would finish the glide if it counted real time.
  e->setTimeScale(0);
  e.run(3.0, 0.25);
  expectNear(door.position(), {5, 0, 0});
  e->setTimeScale(1);

  // Read once: moving the destination now does not change the glide.
  e.find("Open").setPosition({-50, 0, 0});
  e.run(1.0, 0.25);
  // Compared exactly, unlike the steps before: the last step has to land on the destination
  // itself, not on a rounded value near it.
  EXPECT_EQ(door.position(), glm::vec3(10, 0, 0));
  EXPECT_FALSE(glide.gliding());
  // A finished glide must stop writing the position, or the door would be pulled back to 10.
  door.setPosition({3, 3, 3});
  e.frames(5);
  expectNear(door.position(), {3, 3, 3});
}

TEST(LerpThisTransform, ANewGlideDuringOneRestartsFromWhereTheObjectIs) {
  TestEngine e;
  e.load(kGlide);
  auto& door = e.find("Door");
  auto& glide = e.component<LerpThisTransform>("Door");
  e.frame();
  startGlide(glide);
  e.run(1.0, 0.25);
  e.find("Open").setPosition({5, 0, 10});
  startGlide(glide);  // from (5,0,0) to (5,0,10)
  e.run(1.0, 0.25);
  // One second into a fresh 2 s glide gives z = 10 * 1/2 = 5. Had the second start kept the first
  // one's clock, the door would already be at z = 10.
  expectNear(door.position(), {5, 0, 5});
}

TEST(RagDoll, AnimatorGoesOffBetweenOneAndFourSecondsAndStaysOff) {
  for (uint64_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(seed);
    TestEngine e(ORV_FIXTURES_DIR, {}, seed);
    e.load(
        R"({"objects": [{"name": "Guard", "components": [{"type": "Animator"}, {"type": "RagDoll"}]}]})");
    auto& animator = e.component<engine::Animator>("Guard");
    auto& rag = e.component<RagDoll>("Guard");
    const double dt = 1.0 / 60.0;
    e.frame(dt);
    ASSERT_GE(rag.delay(), 1.0f);
    ASSERT_LE(rag.delay(), 4.0f);
    while (animator.enabled() && e->time().time < 5.0) e.frame(dt);
    // The loop above gives up at 5 s, past the longest delay, so a missing switch-off fails here
    // instead of hanging.
    ASSERT_FALSE(animator.enabled());
    EXPECT_GT(rag.elapsed(), rag.delay());
    // The switch-off falls on the first frame past the delay, so it is late by one step at most;
    // 1e-5 covers float rounding.
    EXPECT_LE(rag.elapsed(), rag.delay() + dt + 1e-5);
    EXPECT_GE(e->time().time, 1.0);
    EXPECT_LE(e->time().time, 4.0 + 2 * dt);
    animator.setEnabled(true);
    e.frame(dt);
    EXPECT_FALSE(animator.enabled()) << "switched off again every frame";
  }
}

// Builds one object per value, named C0, C1 and so on, each with an animator that has a "pose"
// integer to receive the result. The values {7, 0} give C0 with pose 7 and C1 with pose 0.
std::string posesScene(const std::vector<int>& values) {
  std::string s = R"({"objects": [)";
  for (size_t i = 0; i < values.size(); ++i)
    s +=
        (i ? "," : "") + std::string(R"({"name": "C)") + std::to_string(i) +
        R"(", "components": [{"type": "Animator", "integers": [{"name": "pose"}]}, {"type": "poses", "pose": )" +
        std::to_string(values[i]) + "}]}";
  return s + "]}";
}

TEST(poses, TwelveStaysAndAnythingOutsideOneToTwelveDrawsOneToEleven) {
  struct Case {
    int authored;
    bool drawn;
  };
  const Case cases[] = {{12, false}, {1, false}, {7, false}, {0, true},
                        {-3, true},  {20, true}, {13, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.authored);
    TestEngine e;
    e.load(posesScene({c.authored}));
    e.frame();
    const int pose = e.component<poses>("C0").pose;
    if (c.drawn) {
      EXPECT_GE(pose, 1);
      EXPECT_LE(pose, 11);
    } else {
      EXPECT_EQ(pose, c.authored);
    }
    // The animator must get the final number, whether it was kept or drawn.
    EXPECT_EQ(e.component<engine::Animator>("C0").getInteger("pose"), pose);
  }
  // Many draws cover 1 to 11 and never 12.
  TestEngine e;
  // With even draws, the chance that 400 of them miss one of the 11 numbers is about 3 in 10^16.
  e.load(posesScene(std::vector<int>(400, 0)));
  e.frame();
  std::set<int> seen;
  for (int i = 0; i < 400; ++i) seen.insert(e.component<poses>("C" + std::to_string(i)).pose);
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

}  // namespace
