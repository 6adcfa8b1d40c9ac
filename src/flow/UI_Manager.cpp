#include "flow/UI_Manager.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/timeline/Timeline.h"
#include "engine/tween/Tween.h"
#include "flow/InstanceManager.h"
#include "player/GameManager.h"
#include "story/DialogueManager.h"
#include "story/TimelineEvents.h"

namespace {
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t end = std::min(text.find('\n', from), text.size());
    if (end > from) lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// The game has ten levels; past them the next level is a random one.
constexpr int32_t kLevelCount = 10;
const char* const kHintTween = "hintOpenTween";
// The player's switches; the game's progress keys are left alone.
const char* const kMusicKey = "MusicOn";
const char* const kSoundKey = "SoundOn";
const char* const kFinishedKey = "GameFinished";
// A cutscene's last second ends in its own steps (the story goes on from
// there): no pausing inside it.
constexpr double kCutsceneEndGuard = 1.0;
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
      .field("rewardNotAvailableDialogue", &M::rewardNotAvailableDialogue, req)
      .field("pauseButton", &M::pauseButton)
      .field("failReason", &M::failReason)
      .field("endingPanel", &M::endingPanel)
      .field("endingLines", &M::endingLines)
      .field("musicLabel", &M::musicLabel)
      .field("soundLabel", &M::soundLabel);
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
      .op("LoadRandomLevel", &M::LoadRandomLevel)
      .op("SetFailReason", &M::SetFailReason)
      .op("PlayEnding", &M::PlayEnding)
      .op("EndingDone", &M::EndingDone)
      .op("RewardedSkipLevel", &M::RewardedSkipLevel)
      .op("ToggleMusic", &M::ToggleMusic)
      .op("ToggleSound", &M::ToggleSound);
}

namespace ORV {

void UI_Manager::OnInit() {
  if (useLookJoystick) _UseLookJoystick(true);
  ActionButtonState(false);
  ApplySoundSettings(engine());
  showSoundLabels();
}

void UI_Manager::update() {
  coverHint();
  if (!pauseButton) return;
  bool allowed = !panelOpen();
  // Cutscenes hide the controls (mini-games and focus shots do too): the
  // walk over the directors is made only while they are hidden.
  if (allowed && PlayerControls && PlayerControls->alpha <= 0.0f) {
    for (engine::TimelineDirector* d : engine().findObjectsOfType<engine::TimelineDirector>())
      if (d->isPlaying() && d->duration() - d->time() < kCutsceneEndGuard) allowed = false;
  }
  if (pauseButton->activeSelf() != allowed) pauseButton->setActive(allowed);
}

bool UI_Manager::panelOpen() const {
  // Null-safe: a HUD without some of the panels still takes hints.
  for (const auto* panel : {&pausePanel, &completePanel, &failPanel, &endingPanel})
    if (panel->get() && (*panel)->activeSelf()) return true;
  return false;
}

bool UI_Manager::dialogueUp() const {
  // Each level has its own dialogue panel; only the playing level's wakes.
  const DialogueManager* dm = DialogueManager::StoredInstance();
  if (!dm || !dm->isActiveAndEnabled()) return false;
  if (dm->currentLine()) return true;
  const engine::SceneObject* panel = dm->dialoguePanel.get();
  return panel && panel->activeInHierarchy() && panel->localScale().x > 0.0f;
}

bool UI_Manager::cutscenePlaying() const {
  // A cutscene hides the controls first; while they show, none is playing.
  if (!PlayerControls || PlayerControls->alpha > 0.0f) return false;
  // A timeline left on once it has played (a race going on after its
  // introduction) covers nothing.
  for (const TimelineEvents* t : engine().findObjectsOfType<TimelineEvents>())
    if (t->isActiveAndEnabled())
      if (const auto* d = t->object().getComponent<engine::TimelineDirector>(); d && d->isPlaying())
        return true;
  return false;
}

bool UI_Manager::hintOpening() const {
  for (const engine::Tween* t : engine().system<engine::TweenSystem>().withId(kHintTween))
    if (&t->object() == hintPanel.get() && t->isPlaying()) return true;
  return false;
}

void UI_Manager::coverHint() {
  const bool panel = panelOpen();
  const bool story = dialogueUp() || cutscenePlaying();
  if (panel || story) {
    if (hintHeld_) return;
    hintHeld_ = true;
    // A pause leaves the moment as it was; a dialogue or a cutscene moves
    // the story on, and the hint it needs is the one given with it (still
    // opening as it came, or given under it).
    hintDue_ = story ? hintOpening() : hintOpening() || hintPanel->localScale().x > 0.0f;
    hintPanel->setActive(false);
    return;
  }
  if (!hintHeld_) return;
  hintHeld_ = false;
  hintPanel->setActive(true);
  const bool due = hintDue_ && !hintText->text.empty();
  hintDue_ = false;
  if (due) {
    // Opened afresh, for its full time on screen.
    ShowLastHint();
    return;
  }
  // Its close, held under the cover, is not played out.
  closeHint();
}

void UI_Manager::closeHint() {
  for (engine::Tween* t : hintPanel->getComponents<engine::Tween>()) t->pause();
  hintPanel->setLocalScale(glm::vec3(0.0f));
}

void UI_Manager::_UseLookJoystick(bool val) {
  // The two look controls are alternatives: exactly one is switched on by each call.
  trackPad->setActive(!val);
  lookJoystick->setActive(val);
}

void UI_Manager::GameplayUIState(bool state) {
  // Both change together, so that controls made invisible do not go on catching touches.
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
  // The move comes after the log line, which still needs the string, and before the tween, so the
  // panel opens with the new hint.
  hintText->setText(std::move(str));
  ShowLastHint();
}

void UI_Manager::ShowLastHint() {
  coverHint();
  // Under a cover the hint waits for it to go; an empty one (a hint
  // cleared) has nothing to come back with.
  if (hintHeld_) {
    hintDue_ = !hintText->text.empty();
    return;
  }
  // Every hint-opening tween in the game restarts, not only the panel's own.
  engine::Tweens::restartAll(engine(), kHintTween);
}

void UI_Manager::PauseGame(bool state) {
  pausePanel->setActive(state);
  coverHint();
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
  // Skipped from the pause or the fail panel: the complete panel replaces
  // it, and a paused game runs again under it.
  if (pausePanel->activeSelf()) PauseGame(false);
  failPanel->setActive(false);
  completePanel->setActive(true);
  coverHint();
}

void UI_Manager::LevelFail() {
  if (pausePanel->activeSelf()) PauseGame(false);
  failPanel->setActive(true);
  coverHint();
}

void UI_Manager::SetFailReason(std::string str) {
  engine().log().info("fail reason: " + engine::Text::stripRichText(str));
  if (failReason) failReason->setText(std::move(str));
}

void UI_Manager::PlayEnding() {
  if (!endingPanel) return;
  engine::Settings& settings = engine().settings();
  settings.set(kFinishedKey, 1);
  completePanel->setActive(false);
  endingPanel->setActive(true);
  coverHint();
  if (endingLines)
    for (const std::string& line : splitLines(engine::Text::stripRichText(endingLines->text)))
      engine().log().info("ending: " + line);
}

void UI_Manager::EndingDone() {
  if (!endingPanel || !endingPanel->activeSelf()) return;
  endingPanel->setActive(false);
  completePanel->setActive(true);
  engine().log().info("ending: credits over");
}

void UI_Manager::RewardedSkipLevel() {
  GameManager::Instance()->RewardedSkipLevel();
}

void UI_Manager::ApplySoundSettings(engine::Engine& e) {
  engine::Engine::SoundSwitches& on = e.soundSwitches();
  on.music = e.settings().get(kMusicKey, 1) != 0;
  on.effects = e.settings().get(kSoundKey, 1) != 0;
}

void UI_Manager::ToggleMusic() {
  toggleSwitch(kMusicKey);
}

void UI_Manager::ToggleSound() {
  toggleSwitch(kSoundKey);
}

void UI_Manager::toggleSwitch(const char* key) {
  // Stored at once, as the level choice is: a switch is a setting the
  // player made, and the browser keeps it only once it is saved.
  engine::Settings& settings = engine().settings();
  settings.set(key, settings.get(key, 1) != 0 ? 0 : 1);
  settings.save();
  ApplySoundSettings(engine());
  showSoundLabels();
}

void UI_Manager::showSoundLabels() {
  const engine::Engine::SoundSwitches& on = engine().soundSwitches();
  if (musicLabel) musicLabel->setText(on.music ? "Music: ON" : "Music: OFF");
  if (soundLabel) soundLabel->setText(on.effects ? "Sound: ON" : "Sound: OFF");
}

void UI_Manager::RewardedAdNotAvailable() {
  rewardNotAvailableDialogue->setActive(true);
}

void UI_Manager::GoToHome() {
  loadingPanel->setActive(true);
  // A paused game has time scale 0; it is put back to 1 so that the pause does not carry over into
  // the menu.
  GameManager::Instance()->Timescale(1);
  engine().loadScene("MainMenu", engine::LoadMode::Single);
}

void UI_Manager::RestartGame() {
  loadingPanel->setActive(true);
  // Undoes a pause as in GoToHome. SelectedLevel is not touched, so the same level starts again.
  GameManager::Instance()->Timescale(1);
  engine().loadScene("Gameplay", engine::LoadMode::Single);
}

void UI_Manager::NextLevel() {
  engine::Settings& settings = engine().settings();
  const int32_t unlocked = settings.get("UnlockedLevels", 0);
  // Below this limit the count grows by one at most per call, so this method never raises it past
  // 10.
  if (unlocked >= kLevelCount) {
    LoadRandomLevel();
    return;
  }
  // Progress grows only if the selected level is the newest unlocked one. With UnlockedLevels 3
  // and SelectedLevel 2, 2 + 1 equals 3, so they become 4 and 3. With SelectedLevel 0 neither
  // setting changes, and Gameplay loads with the stored level.
  const int32_t selected = settings.get("SelectedLevel", 0);
  // Widened: a hand-edited store may hold the largest integer.
  if (int64_t{selected} + 1 == unlocked) {
    settings.set("UnlockedLevels", unlocked + 1);
    // Level numbers start at 0, so the newest level is the raised count minus one.
    settings.set("SelectedLevel", settings.get("UnlockedLevels", 0) - 1);
  }
  loadingPanel->setActive(true);
  engine().loadScene("Gameplay", engine::LoadMode::Single);
}

void UI_Manager::LoadRandomLevel() {
  // Held apart: a load outside a frame replaces this HUD at once.
  engine::Engine& e = engine();
  // Only the selection is overwritten; the unlocked count stays as it is.
  e.settings().set("SelectedLevel", e.random().range(0, kLevelCount));
  e.loadScene("Gameplay", engine::LoadMode::Single);
  e.log().info("PlayingRandomLevel");
}

}  // namespace ORV
