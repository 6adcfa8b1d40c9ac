#pragma once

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

}  // namespace engine
