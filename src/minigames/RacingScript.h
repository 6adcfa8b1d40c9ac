#pragma once

#include "minigames/TapRace.h"

namespace ORV {

// The running race: countdown, start, tap-to-sprint, finish.
class RacingScript : public TapRace {
 public:
  RacingScript() : TapRace(kRunningRace) {}

  void PreRunSequence();
  void StartRace() override;
  // Stops the three racers; a burst still running ends by itself.
  void RaceFinished();
};

}  // namespace ORV
