#pragma once

#include "minigames/RaceScript.h"

// The running race: countdown, start, tap-to-sprint, finish.
class RacingScript : public RaceScript {
 public:
  RacingScript() : RaceScript(kRunningRace) {}

  void PreRunSequence();
  void StartRace() override;
  // Stops the three racers; a burst still running ends by itself.
  void RaceFinished();
};
