/*
 * Runs a LevelTimer inside the small story world and checks its label text, its remaining time and
 * the mark it leaves when time is up. Each test builds a Clock, starts the timer by hand and
 * advances the engine by frames. The marks land in StoryProbe's static journal, which loading the
 * world empties, so no test sees an earlier one's marks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "StoryWorld.h"
#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "story/LevelTimer.h"

using Journal = std::vector<std::string>;
using ORV::LevelTimer;
using testing_support::TestEngine;

namespace {

// A clock of `seconds` with its HUD label; running out marks "time up".
struct Clock {
  // `seconds` is pasted into the JSON unquoted, so "75" or "-3" reaches the component as a number.
  explicit Clock(const std::string& seconds) {
    loadStoryWorld(e, R"({"name": "TimeLeft", "components": [{"type": "Text", "text": ""}]},
      {"name": "Clock", "components": [{"type": "LevelTimer", "seconds": )" +
                          seconds + R"(, "text": "TimeLeft:Text",
        "OnTimeUp": [{"target": "Probe:StoryProbe", "op": "Mark", "arg": "time up"}]}]})");
    timer = &e.component<LevelTimer>("Clock");
  }
  std::string shown() { return e.component<engine::Text>("TimeLeft").text; }
  TestEngine e;
  LevelTimer* timer = nullptr;
};

struct ShownCase {
  double after;  // game seconds since the start
  const char* text;
};

TEST(LevelTimer, ShowsWholeSecondsLeftRoundedUpAndRedInTheLastTen) {
  Clock c("75");
  EXPECT_EQ(c.shown(), "") << "nothing before it starts";
  c.timer->StartTimer();
  const ShownCase cases[] = {
      {0.0, "Time left: <b>1:15</b>"},
      {0.5, "Time left: <b>1:15</b>"},
      {15.1, "Time left: <b>1:00</b>"},
      {16.1, "Time left: <b>0:59</b>"},
      {64.9, "Time left: <b>0:11</b>"},
      {65.1, "Time left: <b><color=#FF5040>0:10</color></b>"},
      {74.9, "Time left: <b><color=#FF5040>0:01</color></b>"},
  };
  double at = 0.0;
  for (const ShownCase& k : cases) {
    // `after` counts from the start, so only the difference is run and the rows must ascend. At
    // 15.1 s, 59.9 s are left and round up to 1:00; at 65.1 s, 9.9 s are left, which gives a red
    // 0:10.
    c.e.run(k.after - at, 0.1);
    at = k.after;
    EXPECT_EQ(c.shown(), k.text) << "after " << k.after << " s";
  }
  EXPECT_TRUE(StoryProbe::journal().empty());
}

TEST(LevelTimer, RunsOutOnceAfterItsGameSecondsStretchedByPauseAndSlowMotion) {
  Clock c("4");
  c.timer->StartTimer();
  c.e.run(1.0, 0.1);
  c.e->setTimeScale(0);
  // At scale 0 these five seconds add no game time, so 3 of the 4 seconds remain.
  c.e.run(5.0, 0.1);
  EXPECT_NEAR(c.timer->remaining(), 3.0f, 1e-3f) << "paused";
  c.e->setTimeScale(0.5);
  c.e.run(4.0, 0.1);  // two game seconds
  EXPECT_NEAR(c.timer->remaining(), 1.0f, 1e-3f);
  EXPECT_TRUE(StoryProbe::journal().empty());
  c.e->setTimeScale(1);
  c.e.run(1.05, 0.1);
  EXPECT_EQ(StoryProbe::journal(), Journal{"time up"});
  EXPECT_FALSE(c.timer->running());
  EXPECT_EQ(c.shown(), "Time left: <b><color=#FF5040>0:00</color></b>");
  c.e.run(3.0, 0.1);
  EXPECT_EQ(StoryProbe::journal(), Journal{"time up"}) << "once";
}

TEST(LevelTimer, StopKeepsTheTimeShownAndStartBeginsAgainFromTheFullTime) {
  Clock c("20");
  c.timer->StartTimer();
  c.e.run(6.0, 0.1);
  c.timer->StopTimer();
  const std::string stopped = c.shown();
  EXPECT_EQ(stopped, "Time left: <b>0:14</b>");
  // Longer than the 14 s left, so a clock still counting would have marked by now.
  c.e.run(30.0, 0.1);
  EXPECT_EQ(c.shown(), stopped);
  EXPECT_TRUE(StoryProbe::journal().empty()) << "a stopped clock never runs out";
  c.timer->StartTimer();
  // Read before any frame runs: StartTimer itself rewrites the label.
  EXPECT_EQ(c.shown(), "Time left: <b>0:20</b>");
  c.e.run(20.05, 0.1);
  EXPECT_EQ(StoryProbe::journal(), Journal{"time up"});
}

class BadSeconds : public ::testing::TestWithParam<const char*> {};

TEST_P(BadSeconds, AreReportedAndRunOutOnTheNextFrameNotInsideTheCall) {
  Clock c(GetParam());
  c.timer->StartTimer();
  EXPECT_TRUE(c.e.logged("seconds must be a positive number"));
  EXPECT_TRUE(StoryProbe::journal().empty());
  c.e.frame();
  EXPECT_EQ(StoryProbe::journal(), Journal{"time up"});
}

INSTANTIATE_TEST_SUITE_P(LevelTimer, BadSeconds, ::testing::Values("0", "-3"),
                         [](const auto& info) {
                           // Named by index because "-3" holds a character that gtest does not
                           // allow in test names.
                           return std::string("case") + std::to_string(info.index);
                         });

}  // namespace
