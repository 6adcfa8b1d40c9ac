#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// Frame timing. Game time advances by real delta × time scale; real time
// advances whatever the scale.
struct Time {
  double deltaTime = 0.0;          // scaled seconds of this frame
  double unscaledDeltaTime = 0.0;  // real seconds of this frame
  double time = 0.0;               // scaled seconds since start
  double realtime = 0.0;           // real seconds since start
  double timeScale = 1.0;
  uint64_t frame = 0;
};

// Where real frame deltas come from. The window uses the steady clock; tests
// and headless runs step by a fixed delta.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() = 0;  // seconds
};

class SteadyClock final : public Clock {
 public:
  double now() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
};

class FakeClock final : public Clock {
 public:
  double now() override { return t_; }
  void advance(double seconds) { t_ += seconds; }

 private:
  double t_ = 0.0;
};

}  // namespace engine
