#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/audio/AudioSource.h"

namespace ORV {

// The scripting facade: level content calls only this object, and each call
// is forwarded, argument unchanged, to the manager that does the work.
class InstanceManager : public engine::SceneSingleton<InstanceManager> {
 public:
  void CineFocusControlsState(bool state);
  void GiveHint(std::string str);
  void LerpToTransform(engine::SceneObject* t);
  // Gameplay music full (true) or silent (false).
  void GameplayMusicState(bool state);
  void Drive(bool state);
  void SetAction(std::string str);
  void SwitchOutfit(std::string str);
  void SkipLevel();
  void JoystickandRun(bool state);
  void ShowPFX(int i);
  void AssignProp(int index);
  void DisableProps();
  void TeleportPlayer(engine::SceneObject* t);
  // Slow motion for a story moment: the game manager's time scale, 0 to 1.
  void SlowMotion(float scale);
  // Why the level was lost, for the fail panel (set by the level's fail steps).
  void FailReason(std::string str);
  // The game's ending, after the last level's final cutscene.
  void PlayEnding();

 private:
  friend struct engine::Reflection<InstanceManager>;
  engine::Ref<engine::AudioSource> gameplayMusic;
};

}  // namespace ORV
