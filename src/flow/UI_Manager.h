#pragma once

#include <string>

#include "platform/Ref.h"
#include "platform/Singleton.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace ORV {

// The gameplay HUD: on-screen controls, hint panel, action button and the
// level's panels; it also leaves the gameplay scene and raises the saved
// progress on the way to the next level.
class UI_Manager : public engine::SceneSingleton<UI_Manager> {
 public:
  engine::Ref<engine::CanvasGroup> PlayerControls;
  engine::Ref<engine::SceneObject> cineFocusUI;
  engine::Ref<engine::SceneObject> moveJoystick;
  engine::Ref<engine::SceneObject> runButton;
  engine::Ref<engine::SceneObject> trackPad;
  engine::Ref<engine::SceneObject> lookJoystick;
  bool useLookJoystick = false;
  engine::Ref<engine::SceneObject> carControls;
  engine::Ref<engine::SceneObject> hintPanel;
  engine::Ref<engine::Text> hintText;
  engine::Ref<engine::Button> actionButton;
  engine::Ref<engine::SceneObject> loadingPanel;
  engine::Ref<engine::SceneObject> pausePanel;
  engine::Ref<engine::SceneObject> completePanel;
  engine::Ref<engine::SceneObject> failPanel;
  engine::Ref<engine::SceneObject> rewardNotAvailableDialogue;

  void OnInit();
  void _UseLookJoystick(bool val);
  void GameplayUIState(bool state);
  void ActionButtonState(bool state);
  void JoystickandRun(bool state);
  void Drive(bool state);
  void GiveHint(std::string str);
  void ShowLastHint();
  void PauseGame(bool state);
  void ResumeGame();
  void CineFocusControlsState(bool state);
  void LevelComplete();
  void LevelFail();
  void RewardedAdNotAvailable();
  void GoToHome();
  void RestartGame();
  void NextLevel();
  void LoadRandomLevel();

  void start() override { OnInit(); }
};

}  // namespace ORV
