#include "engine/StepClock.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Frame times summed in floating point fall short of whole steps (two frames
// of 1/120 s against one of 1/60 s): this much of a step counts as all of it.
constexpr double kSlack = 1e-6;

// Of a hundred jittered frames, this many stall.
constexpr float kStallChance = 0.03f;

}  // namespace

StepClock::StepClock(double step, int maxStepsPerFrame)
    : step_(step > 0 && std::isfinite(step) ? step : kStep),
      maxSteps_(std::max(1, maxStepsPerFrame)) {}

int StepClock::frame(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  owed_ += seconds;
  int steps = 0;
  while (owed_ + kSlack * step_ >= step_) {
    if (steps == maxSteps_) {
      // What a stall left owing is dropped down to a part of a step, so that
      // the drawing stays between the last two steps.
      const double whole = std::floor(owed_ / step_ + kSlack);
      dropped_ += static_cast<uint64_t>(whole);
      owed_ -= whole * step_;
      break;
    }
    owed_ -= step_;
    ++steps;
  }
  owed_ = std::clamp(owed_, 0.0, step_ * (1.0 - kSlack));
  return steps;
}

DisplayFrames::DisplayFrames(double hz, bool jitter, uint64_t seed)
    : period_(1.0 / hz), jitter_(jitter), random_(seed) {}

double DisplayFrames::next() {
  if (!jitter_) return period_;
  // A stall of 3 to 8 frames now and then; otherwise anywhere from half a
  // frame early to half a frame late.
  if (random_.value() < kStallChance) return period_ * random_.range(3.0f, 8.0f);
  return period_ * random_.range(0.5f, 1.5f);
}

}  // namespace engine
