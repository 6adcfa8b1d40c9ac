#pragma once

#include "engine/Singleton.h"

namespace ORV {

// Switches the gameplay controls off while a cutscene runs and on after it.
class TimelineManager : public engine::SceneSingleton<TimelineManager> {
 public:
  // A running cutscene (true) hides the on-screen controls and lets touches
  // pass; its end (false) shows them again.
  void TimelineState(bool state);
};

}  // namespace ORV
