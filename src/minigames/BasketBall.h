#pragma once

#include "engine/animation/Animator.h"
#include "minigames/ThrowGame.h"

namespace ORV {

// Basketball throws: the thrower's animator plays the throw, the ball flies
// along the arc, and five baskets win or five misses lose. A scored or missed
// ball drops out of the game under physics.
class BasketBall : public ThrowGame {
 public:
  engine::Ref<engine::Animator> dorian;
  engine::Ref<engine::ParabolaFollower> basketballAsset;
  engine::Ref<engine::SceneObject> initBasketBallTransform;

  BasketBall() : ThrowGame(kBasketBallRules) {}

  void ThrowBasketBall() { shoot(); }

  // The ball of the latest throw; null before the first and once it is gone.
  engine::SceneObject* latestBall() const { return basketBallRef.get(); }

 protected:
  engine::ParabolaFollower& projectileTemplate() const override { return *basketballAsset; }
  engine::SceneObject& placement() const override { return *initBasketBallTransform; }
  void thrower(bool shooting) override;
  void launched(engine::SceneObject& projectile) override { basketBallRef.reset(&projectile); }
  void settleProjectile() override;

 private:
  friend struct engine::Reflection<BasketBall>;
  engine::Ref<engine::SceneObject> basketBallRef;
};

}  // namespace ORV
