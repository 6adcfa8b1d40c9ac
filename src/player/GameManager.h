#pragma once

#include <string>
#include <vector>

#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "engine/Singleton.h"
#include "engine/animation/Animator.h"

namespace ORV {

// The player as the rest of the game sees it: outfit, hand prop, walking or
// driving, teleport, glide, and the game's time scale.
class GameManager : public engine::SceneSingleton<GameManager> {
 public:
  engine::Ref<engine::Animator> player;
  engine::Ref<engine::SceneObject> playerMesh;
  std::vector<engine::Ref<engine::SceneObject>> playerOutfits;
  engine::Ref<engine::SceneObject> playerCar;
  std::vector<engine::Ref<engine::SceneObject>> playerProps;

  void AssignProp(int index);
  void RemoveAllProps();
  void SwitchOutfit(std::string str);
  void Drive(bool state);
  void TeleportPlayer(engine::SceneObject* t);
  void LerpToTransform(engine::SceneObject* t);
  void Timescale(int val);
  // A fraction of normal speed for a dramatic moment, 0 to 1 (1 ends it).
  void SlowMotion(float scale);
  void SkipLevel();
  void RewardedSkipLevel();
  void RewardedNADialogue();

  // The outfit position an outfit key selects.
  static int OutfitIndex(const std::string& key);

 private:
  void ChangeOutfit(int index);
  engine::Sequence Teleport(engine::Ref<engine::SceneObject> t);
};

}  // namespace ORV
