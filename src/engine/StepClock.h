#pragma once

#include <cstdint>

#include "engine/Random.h"

namespace engine {

// The loop every run shares: the frame times of a display turned into fixed
// steps of the game, so that physics, triggers, timers and tweens play the
// same at 24, 60 or 144 frames a second. The window and the page feed it the
// clock's frame times, `orv run` those of a display it makes up.
class StepClock {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  // A frame owing more steps than this (a stall, a dragged window) drops the
  // rest: the game slows down for it rather than spending the next frame
  // catching up, which would make that one late too.
  static constexpr int kMaxStepsPerFrame = 4;

  explicit StepClock(double step = kStep, int maxStepsPerFrame = kMaxStepsPerFrame);

  // A drawn frame `seconds` after the last one: how many steps to run before
  // drawing it (0 when the display is faster than the game steps).
  int frame(double seconds);
  // How far the frame to draw is past the last step, in steps, from 0 up to
  // (not including) 1: the weight of the last step's poses against those of
  // the step before.
  double blend() const { return owed_ / step_; }
  double step() const { return step_; }
  // Steps dropped by stalls since the start.
  uint64_t dropped() const { return dropped_; }

 private:
  double step_;
  int maxSteps_;
  double owed_ = 0.0;
  uint64_t dropped_ = 0;
};

// Frame times as a display of `hz` frames a second gives them; with jitter,
// uneven ones from a seeded source (early and late frames, now and then a
// stall of several frames) that average out near the same rate.
class DisplayFrames {
 public:
  DisplayFrames(double hz, bool jitter, uint64_t seed);
  double next();

 private:
  double period_;
  bool jitter_;
  Random random_;
};

}  // namespace engine
