/*
 * Runs the swimming race on TapRace's shared steps. The321Sequence starts the countdown, whose
 * last step reaches the private StartRace through the base's virtual call; RaceFinished ends the
 * race.
 */
#include "minigames/SwimmingScript.h"

#include "engine/animation/Animator.h"

namespace ORV {

namespace {

// The component the player's character object must carry for the race.
template <class T>
T& onPlayerCharacter(ActionTriggerAI& playerAnim, const char* what) {
  // Looks on the object that carries playerAnim, and throws with its path when the component is
  // absent.
  if (T* c = playerAnim.object().getComponent<T>()) return *c;
  throw engine::MissingReference(playerAnim.object().path() + " (the player's character) has no " +
                                 what);
}

}  // namespace

void SwimmingScript::The321Sequence() {
  startSequence(Sequence321());
}

void SwimmingScript::StartRace() {
  Cam321->setActive(false);
  taptapBtns->setActive(true);
  setRaceSpeeds();
  restartRaceCamera();
  playerAnim->SetAction(constants().playerStartState);
  ai1Anim->SetAction(constants().opponentsStartState);
  ai2Anim->SetAction(constants().opponentsStartState);
  // Comes last, so a character without a Tween raises its error after the race is already under
  // way.
  SetSwimHeight();
}

void SwimmingScript::SetSwimHeight() {
  onPlayerCharacter<engine::Tween>(*playerAnim, "Tween").restartAllById("AdjustHeight");
}

void SwimmingScript::RaceFinished() {
  // The carts stop first, so root motion alone moves the player during the finishing state.
  stopRacers();
  onPlayerCharacter<engine::Animator>(*playerAnim, "Animator").applyRootMotion = true;
  playerAnim->SetAction(constants().finishState);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::SwimmingScript, "SwimmingScript") {
  using namespace ORV;
  // The callback places Cam321 between PFX and the carts in the field order.
  TapRace::describeFields(t, [](engine::TypeBuilder<SwimmingScript>& b) {
    b.field("Cam321", &SwimmingScript::Cam321, engine::Need::Required);
  });
  t.op("The321Sequence", &SwimmingScript::The321Sequence)
      .op("RaceFinished", &SwimmingScript::RaceFinished);
}
