#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/TimerWheel.h"

namespace {

struct Timer {
  double wake;
  int id;
};

// Every timer comes out exactly once, in the first pop whose clock has
// reached it, never earlier; timers that can never fall due never come out.
// A small ring (a 2 s horizon) so that timers wrap around it, wait beyond
// it, and the clock jumps past it.
TEST(TimerWheel, EachTimerComesOutOnceInTheFirstPopThatReachesIt) {
  engine::TimerWheel<Timer> wheel(0.25, 8);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> ahead(0.0, 6.0);
  struct Pushed {
    double wake;
    int popped = 0;
  };
  std::vector<Pushed> timers;
  const double inf = std::numeric_limits<double>::infinity();
  auto push = [&](double wake) {
    wheel.push({wake, static_cast<int>(timers.size())});
    timers.push_back({wake});
  };
  double clock = 0.0;
  std::vector<Timer> out;
  // Steps of a frame, of nothing, exactly onto bucket edges, and one jump far
  // past the horizon.
  const double steps[] = {1.0 / 60, 0.0, 0.25, 0.001, 1.0 / 60, 0.5, 30.0, 1.0 / 60, 0.2};
  int pushedNever = 0;
  for (int frame = 0; frame < 900; ++frame) {
    for (int k = 0; k < 3; ++k) push(clock + ahead(rng));
    if (frame % 50 == 0) {
      push(clock - 1.0);  // already due
      push(clock);        // due at once
      push(inf);          // these three never
      push(std::nan(""));
      push(1e300);
      pushedNever += 3;
    }
    clock += steps[frame % std::size(steps)];
    out.clear();
    wheel.popDue(clock, out);
    for (const Timer& t : out) {
      Pushed& p = timers[static_cast<size_t>(t.id)];
      ++p.popped;
      EXPECT_LE(p.wake, clock) << t.id;  // never early
    }
    // Never late: nothing due is left behind.
    for (const Pushed& p : timers)
      if (p.popped == 0 && p.wake <= clock)
        ADD_FAILURE() << "due by " << clock << " but waiting: " << p.wake;
  }
  clock += 100.0;
  out.clear();
  wheel.popDue(clock, out);
  for (const Timer& t : out) ++timers[static_cast<size_t>(t.id)].popped;
  // Each once; the never-due ones are still there.
  for (const Pushed& p : timers) EXPECT_EQ(p.popped, p.wake < 1e15 ? 1 : 0) << p.wake;
  EXPECT_EQ(wheel.size(), static_cast<size_t>(pushedNever));
}

}  // namespace
