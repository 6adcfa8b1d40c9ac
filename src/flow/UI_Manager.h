#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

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
  // Optional. The pause button, kept out of the controls group so that it
  // stays through mini-games; hidden while a panel is open and in a
  // cutscene's last second.
  engine::Ref<engine::SceneObject> pauseButton;
  // Optional. The line of the fail panel that says why the level was lost.
  engine::Ref<engine::Text> failReason;
  // Optional. The game's ending: its closing lines (logged) and credits.
  engine::Ref<engine::SceneObject> endingPanel;
  engine::Ref<engine::Text> endingLines;
  // Optional. The labels of the pause panel's music and sound switches.
  engine::Ref<engine::Text> musicLabel;
  engine::Ref<engine::Text> soundLabel;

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
  // Why the level was lost, shown on the fail panel; level data sets it.
  void SetFailReason(std::string str);
  // The ending after the last level: the complete panel waits under it
  // until EndingDone (the credits' last tween) brings it back.
  void PlayEnding();
  void EndingDone();
  // The panels' "Skip level (AD)": the game manager's rewarded skip.
  void RewardedSkipLevel();
  void ToggleMusic();
  void ToggleSound();

  // The stored music and sound switches, applied to the sound output.
  static void ApplySoundSettings(engine::Engine& e);

  void start() override { OnInit(); }
  void update() override;

 private:
  // Whether the complete, fail or pause panel (or the ending) is open.
  bool panelOpen() const;
  // Whether a dialogue is running or its panel is still closing.
  bool dialogueUp() const;
  // Whether a cutscene (a timeline with its events) is playing.
  bool cutscenePlaying() const;
  // Whether the hint has just been given and is opening.
  bool hintOpening() const;
  // A dialogue, a cutscene or a panel covers the hint: it waits hidden, and
  // comes back after it if it still belongs to the moment (given under it,
  // or up when the game was paused); one cleared meanwhile stays away.
  void coverHint();
  // Shut at once, its tweens stopped.
  void closeHint();

  bool hintHeld_ = false;  // hidden under a cover
  bool hintDue_ = false;   // to open again once the cover goes
  void showSoundLabels();
  void toggleSwitch(const char* key);
};

}  // namespace ORV
