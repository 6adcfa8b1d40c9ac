/*
 * Runs the running race on TapRace's shared steps: PreRunSequence starts the countdown, whose last
 * step calls StartRace.
 */
#include "minigames/RacingScript.h"

namespace ORV {

void RacingScript::PreRunSequence() {
  startSequence(Sequence321());
}

void RacingScript::StartRace() {
  // The tap buttons appear only now, because a tap during the countdown would cancel it.
  taptapBtns->setActive(true);
  setRaceSpeeds();
  restartRaceCamera();
  playerAnim->SetAction(constants().playerStartState);
  ai1Anim->SetAction(constants().opponentsStartState);
  ai2Anim->SetAction(constants().opponentsStartState);
}

void RacingScript::RaceFinished() {
  stopRacers();
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::RacingScript, "RacingScript") {
  using namespace ORV;
  // This race adds no fields of its own, so the callback is empty.
  TapRace::describeFields(t, [](auto&) {});
  t.op("PreRunSequence", &RacingScript::PreRunSequence)
      .op("StartRace", &RacingScript::StartRace)
      .op("RaceFinished", &RacingScript::RaceFinished);
}
