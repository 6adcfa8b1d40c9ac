#pragma once

#include "minigames/TapRace.h"

namespace ORV {

// The swimming race: the running race's steps with its own speeds and
// animations, a countdown camera to put away and the swimmers' height set.
class SwimmingScript : public TapRace {
 public:
  engine::Ref<engine::SceneObject> Cam321;

  SwimmingScript() : TapRace(kSwimmingRace) {}

  // Starts the countdown; its last step starts the race.
  void The321Sequence();
  // Stops the swimmers and lets the player's finishing animation move them.
  void RaceFinished();

 private:
  friend struct engine::Reflection<SwimmingScript>;
  void StartRace() override;
  void SetSwimHeight();
};

}  // namespace ORV
