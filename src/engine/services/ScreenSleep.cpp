/*
 * Reports the time-out both raw and as a never-sleeps flag.
 */
#include "engine/services/ScreenSleep.h"

namespace engine {

nlohmann::json ScreenSleep::state() const {
  return {{"sleepTimeout", timeout_}, {"neverSleeps", neverSleeps()}};
}

}  // namespace engine
