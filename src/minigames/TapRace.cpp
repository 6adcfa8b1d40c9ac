/*
 * Holds the steps both tap races share. Each tap swaps the two buttons and starts a fresh burst,
 * while the countdown ends in the race type's own StartRace.
 */
#include "minigames/TapRace.h"

#include "minigames/Countdown321.h"

namespace ORV {

void TapRace::Tap1() {
  tap(*tap1, *tap2);
}

void TapRace::Tap2() {
  tap(*tap2, *tap1);
}

void TapRace::tap(engine::SceneObject& hide, engine::SceneObject& show) {
  // Cancels the burst in progress (and a countdown still running), so each tap
  // restarts the burst's time from now.
  stopAllSequences();
  hide.setActive(false);
  show.setActive(true);
  startSequence(AnimationSequence());
}

engine::Sequence TapRace::Sequence321() {
  return RunCountdown321(&manualActivation, [this] { StartRace(); });
}

engine::Sequence TapRace::AnimationSequence() {
  const RaceConstants& c = constants_;
  player->speed = playerBurstSpeed;
  playerAnim->SetAction(c.burstBeginState);
  PFX->setActive(true);
  // A tap during this wait drops the rest of the sequence, so the speed stays up: with a length of
  // 3, taps at seconds 0 and 2 end the burst at second 5.
  co_await engine::wait(burstLength);
  playerAnim->SetAction(c.burstEndState);
  PFX->setActive(false);
  player->speed = playerBaseSpeed;
}

void TapRace::setRaceSpeeds() {
  player->speed = playerBaseSpeed;
  ai1->speed = ai1Speed;
  ai2->speed = ai2Speed;
}

void TapRace::restartRaceCamera() {
  raceCamTween->restartAllById("racecamtween");
}

void TapRace::stopRacers() {
  player->speed = 0.0f;
  ai1->speed = 0.0f;
  ai2->speed = 0.0f;
}

}  // namespace ORV
