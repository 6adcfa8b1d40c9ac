#pragma once

#include <cstdint>

#include "engine/EngineSystem.h"

namespace engine {

// The screen's sleep time-out: how long the device waits without input
// before it dims and locks. Recorded for the state dump and for the window
// front end, which keeps the display awake while it says never.
class ScreenSleep final : public EngineSystem {
 public:
  // Never dim or lock while the game runs.
  static constexpr int32_t kNeverSleep = -1;
  // Whatever the device's own settings say (the start-up value).
  static constexpr int32_t kSystemSetting = -2;

  explicit ScreenSleep(Engine& engine) : EngineSystem(engine) {}

  // Seconds, or one of the two values above.
  void setSleepTimeout(int32_t timeout) { timeout_ = timeout; }
  int32_t sleepTimeout() const { return timeout_; }
  bool neverSleeps() const { return timeout_ == kNeverSleep; }

  nlohmann::json state() const override;
  const char* name() const override { return "screen"; }

 private:
  int32_t timeout_ = kSystemSetting;
};

}  // namespace engine
