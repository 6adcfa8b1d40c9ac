#include "flow/UI_Manager.h"

#include <cstdint>

#include "flow/InstanceManager.h"
#include "platform/Engine.h"
#include "platform/Reflection.h"
#include "platform/tween/Tween.h"
#include "player/GameManager.h"

namespace {
// The game has ten levels; past them the next level is a random one.
constexpr int32_t kLevelCount = 10;
const char* const kHintTween = "hintOpenTween";
}  // namespace

ENGINE_COMPONENT(ORV::UI_Manager, "UI_Manager") {
  using M = ORV::UI_Manager;
  constexpr auto req = engine::Need::Required;
  t.field("PlayerControls", &M::PlayerControls, req)
      .field("cineFocusUI", &M::cineFocusUI, req)
      .field("moveJoystick", &M::moveJoystick, req)
      .field("runButton", &M::runButton, req)
      .field("trackPad", &M::trackPad, req)
      .field("lookJoystick", &M::lookJoystick, req)
      .field("useLookJoystick", &M::useLookJoystick)
      .field("carControls", &M::carControls, req)
      .field("hintPanel", &M::hintPanel, req)
      .field("hintText", &M::hintText, req)
      .field("actionButton", &M::actionButton, req)
      .field("loadingPanel", &M::loadingPanel, req)
      .field("pausePanel", &M::pausePanel, req)
      .field("completePanel", &M::completePanel, req)
      .field("failPanel", &M::failPanel, req)
      .field("rewardNotAvailableDialogue", &M::rewardNotAvailableDialogue, req);
  t.op("OnInit", &M::OnInit)
      .op("_UseLookJoystick", &M::_UseLookJoystick)
      .op("GameplayUIState", &M::GameplayUIState)
      .op("ActionButtonState", &M::ActionButtonState)
      .op("JoystickandRun", &M::JoystickandRun)
      .op("Drive", &M::Drive)
      .op("GiveHint", &M::GiveHint)
      .op("ShowLastHint", &M::ShowLastHint)
      .op("PauseGame", &M::PauseGame)
      .op("ResumeGame", &M::ResumeGame)
      .op("CineFocusControlsState", &M::CineFocusControlsState)
      .op("LevelComplete", &M::LevelComplete)
      .op("LevelFail", &M::LevelFail)
      .op("RewardedAdNotAvailable", &M::RewardedAdNotAvailable)
      .op("GoToHome", &M::GoToHome)
      .op("RestartGame", &M::RestartGame)
      .op("NextLevel", &M::NextLevel)
      .op("LoadRandomLevel", &M::LoadRandomLevel);
}

namespace ORV {

void UI_Manager::OnInit() {
  if (useLookJoystick) _UseLookJoystick(true);
  ActionButtonState(false);
}

void UI_Manager::_UseLookJoystick(bool val) {
  trackPad->setActive(!val);
  lookJoystick->setActive(val);
}

void UI_Manager::GameplayUIState(bool state) {
  PlayerControls->blocksRaycasts = state;
  PlayerControls->SetAlpha(state ? 1.0f : 0.0f);
}

void UI_Manager::ActionButtonState(bool state) {
  actionButton->object().setActive(state);
}

void UI_Manager::JoystickandRun(bool state) {
  moveJoystick->setActive(state);
  runButton->setActive(state);
}

void UI_Manager::Drive(bool state) {
  moveJoystick->setActive(!state);
  // Out of the car the camera control is the one chosen, not always the
  // look joystick (which would stand beside the track pad).
  lookJoystick->setActive(!state && useLookJoystick);
  runButton->setActive(!state);
  carControls->setActive(state);
}

void UI_Manager::GiveHint(std::string str) {
  // Story beats go to the log too, where walkthroughs check them.
  engine().log().info("hint: " + engine::Text::stripRichText(str));
  hintText->setText(std::move(str));
  ShowLastHint();
}

void UI_Manager::ShowLastHint() {
  // Every hint-opening tween in the game restarts, not only the panel's own.
  engine::Tweens::restartAll(engine(), kHintTween);
}

void UI_Manager::PauseGame(bool state) {
  pausePanel->setActive(state);
  InstanceManager::Instance()->GameplayMusicState(!state);
  GameManager::Instance()->Timescale(state ? 0 : 1);
}

void UI_Manager::ResumeGame() {
  PauseGame(false);
}

void UI_Manager::CineFocusControlsState(bool state) {
  cineFocusUI->setActive(state);
}

void UI_Manager::LevelComplete() {
  completePanel->setActive(true);
}

void UI_Manager::LevelFail() {
  failPanel->setActive(true);
}

void UI_Manager::RewardedAdNotAvailable() {
  rewardNotAvailableDialogue->setActive(true);
}

void UI_Manager::GoToHome() {
  loadingPanel->setActive(true);
  GameManager::Instance()->Timescale(1);
  engine().loadScene("MainMenu", engine::LoadMode::Single);
}

void UI_Manager::RestartGame() {
  loadingPanel->setActive(true);
  GameManager::Instance()->Timescale(1);
  engine().loadScene("Gameplay", engine::LoadMode::Single);
}

void UI_Manager::NextLevel() {
  engine::Settings& settings = engine().settings();
  const int32_t unlocked = settings.get("UnlockedLevels", 0);
  if (unlocked >= kLevelCount) {
    LoadRandomLevel();
    return;
  }
  const int32_t selected = settings.get("SelectedLevel", 0);
  // Widened: a hand-edited store may hold the largest integer.
  if (int64_t{selected} + 1 == unlocked) {
    settings.set("UnlockedLevels", unlocked + 1);
    settings.set("SelectedLevel", settings.get("UnlockedLevels", 0) - 1);
  }
  loadingPanel->setActive(true);
  engine().loadScene("Gameplay", engine::LoadMode::Single);
}

void UI_Manager::LoadRandomLevel() {
  // Held apart: a load outside a frame replaces this HUD at once.
  engine::Engine& e = engine();
  e.settings().set("SelectedLevel", e.random().range(0, kLevelCount));
  e.loadScene("Gameplay", engine::LoadMode::Single);
  e.log().info("PlayingRandomLevel");
}

}  // namespace ORV
