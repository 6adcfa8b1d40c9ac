// The fixed-step loop: a display's frame times turned into steps of 1/60 s,
// the drawing's place between the last two steps, and stalls that cannot
// make the game catch up by spiralling.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "engine/StepClock.h"

using engine::DisplayFrames;
using engine::StepClock;

namespace {

TEST(StepClock, EveryDisplayRateGetsTheStepsItsTimeIsWorth) {
  // Over two seconds of frames every rate has run the same 120 steps.
  struct Case {
    double hz;
    std::vector<int> firstSteps;  // steps of the first frames
  } cases[] = {
      {24, {2, 3, 2, 3, 2}},  // 2.5 steps a frame: the owed half steps add up
      {30, {2, 2, 2, 2}},       {60, {1, 1, 1, 1}},
      {90, {0, 1, 1, 0, 1, 1}}, {144, {0, 0, 1, 0, 1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    StepClock clock;
    std::vector<int> first;
    int steps = 0;
    const int frames = static_cast<int>(2 * c.hz);
    for (int i = 0; i < frames; ++i) {
      const int n = clock.frame(1.0 / c.hz);
      if (first.size() < c.firstSteps.size()) first.push_back(n);
      steps += n;
      EXPECT_GE(clock.blend(), 0.0);
      EXPECT_LT(clock.blend(), 1.0);
    }
    EXPECT_EQ(first, c.firstSteps);
    EXPECT_EQ(steps, 120);
    EXPECT_EQ(clock.dropped(), 0u);
  }
}

TEST(StepClock, TheBlendIsWhereTheFrameFallsBetweenSteps) {
  StepClock clock;
  EXPECT_EQ(clock.frame(1.0 / 120), 0);
  EXPECT_NEAR(clock.blend(), 0.5, 1e-9);
  EXPECT_EQ(clock.frame(1.0 / 80), 1);  // 1/120 + 1/80 = 1.25 steps
  EXPECT_NEAR(clock.blend(), 0.25, 1e-9);
}

TEST(StepClock, AStallRunsAFewStepsAndDropsTheRest) {
  StepClock clock;
  EXPECT_EQ(clock.frame(2.0), StepClock::kMaxStepsPerFrame);
  EXPECT_EQ(clock.dropped(), 120u - StepClock::kMaxStepsPerFrame);
  EXPECT_LT(clock.blend(), 1.0);
  // The next ordinary frame is an ordinary frame again.
  EXPECT_EQ(clock.frame(1.0 / 60), 1);
}

TEST(StepClock, ATimeThatIsNoTimeRunsNothing) {
  for (double bad : {-1.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
    StepClock clock;
    EXPECT_EQ(clock.frame(bad), 0);
    EXPECT_EQ(clock.blend(), 0.0);
  }
}

TEST(StepClock, ATestMayAskForManyStepsAFrame) {
  StepClock clock(StepClock::kStep, 10);
  EXPECT_EQ(clock.frame(10 * StepClock::kStep), 10);
  EXPECT_EQ(clock.dropped(), 0u);
}

TEST(DisplayFrames, JitterIsUnevenSeededAndKeepsTheRate) {
  DisplayFrames steady(90, false, 1);
  EXPECT_DOUBLE_EQ(steady.next(), 1.0 / 90);

  auto take = [](uint64_t seed) {
    DisplayFrames d(60, true, seed);
    std::vector<double> times(3000);
    for (double& t : times) t = d.next();
    return times;
  };
  const auto a = take(7);
  EXPECT_EQ(a, take(7));
  EXPECT_NE(a, take(8));
  const double mean = std::accumulate(a.begin(), a.end(), 0.0) / static_cast<double>(a.size());
  EXPECT_GT(mean, 1.0 / 60);  // the stalls make it slower on the whole
  EXPECT_LT(mean, 1.5 / 60);
  const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
  EXPECT_LT(*lo, 0.6 / 60);
  EXPECT_GT(*hi, 3.0 / 60);  // a stall past what a frame may step
}

}  // namespace
