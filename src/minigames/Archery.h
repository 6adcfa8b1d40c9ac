#pragma once

#include "minigames/ThrowGame.h"
#include "player/ActionTrigger.h"

namespace ORV {

// Archery: the player's character aims, shoots an arrow along the arc, and
// three hits win or three misses lose.
class Archery : public ThrowGame {
 public:
  engine::Ref<ActionTriggerAI> player;
  // Sam shoots: the player's own character draws for the aim and looses at
  // the shot, as `player` does for a character of the level's.
  bool playerArcher = false;
  engine::Ref<engine::ParabolaFollower> arrowAsset;
  engine::Ref<engine::SceneObject> initArrowTransform;
  engine::Ref<engine::Tween> arrowTween;  // authored with the game, not driven by it

  Archery() : ThrowGame(kArcheryRules) {}

  void ShootArrow() { shoot(); }

 protected:
  engine::ParabolaFollower& projectileTemplate() const override { return *arrowAsset; }
  engine::SceneObject& placement() const override { return *initArrowTransform; }
  void thrower(bool shooting) override;

 private:
  friend struct engine::Reflection<Archery>;
};

}  // namespace ORV
