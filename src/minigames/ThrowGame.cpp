/*
 * Runs each shot as a sequence that pauses the aim, launches a clone and restores the controls
 * after shotLength, while Hit() and Miss() settle the projectile before they count and compare
 * with the limits.
 */
#include "minigames/ThrowGame.h"

#include <string>

#include "engine/Engine.h"

namespace ORV {

engine::Sequence ThrowGame::ArrowRelease() {
  const ThrowGameRules& r = rules_;
  pointerTween->pauseAllById(r.aimTweenId);
  thrower(true);
  engine::ParabolaFollower& projectile = projectileTemplate();
  // Set on the template before cloning, because instantiate() copies fields from it and wakes an
  // active clone before returning.
  projectile.root = root.require();
  // The placement's pose relative to its parent, used as a world pose.
  const engine::SceneObject& at = placement();
  engine::Ref<engine::SceneObject> clone(
      &engine().instantiate(projectile.object(), at.localPosition(), at.localRotation()));
  shootBtn->setInteractable(false);
  launched(*clone);
  co_await engine::wait(shotLength);
  thrower(false);
  pointerTween->restartAllById(r.aimTweenId);
  shootBtn->setInteractable(true);
  // The clone may have been destroyed during the wait; the Ref then reads null.
  if (clone) engine().destroy(*clone);
}

void ThrowGame::Hit() {
  settleProjectile();
  ++hitcounter;
  hitText->setText(rules_.hitLabel + std::to_string(hitcounter) + "/" + std::to_string(winAt));
  engine().log().info("score: " + hitText->text);
  if (hitcounter >= winAt) OnWin.invoke();
}

void ThrowGame::Miss() {
  settleProjectile();
  ++misscounter;
  missText->setText(rules_.missLabel + std::to_string(misscounter) + "/" + std::to_string(loseAt));
  engine().log().info("score: " + missText->text);
  if (misscounter >= loseAt) OnLose.invoke();
}

}  // namespace ORV
