/*
 * Routes scene-event calls to the UI, game, level and particle managers, looking each one up at
 * the moment of the call instead of holding it. The manager concerned must therefore exist by
 * then. Two operations do some work here: GameplayMusicState sets the volume of this object's own
 * source reference, and SetAction finds the component on the player.
 */
#include "flow/InstanceManager.h"

#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "flow/LevelManager.h"
#include "flow/ParticlesFX_Manager.h"
#include "flow/UI_Manager.h"
#include "player/ActionTrigger.h"
#include "player/GameManager.h"

ENGINE_COMPONENT(ORV::InstanceManager, "InstanceManager") {
  using M = ORV::InstanceManager;
  // GameplayMusicState uses this source without testing it first.
  t.field("gameplayMusic", &M::gameplayMusic, engine::Need::Required);
  t.op("CineFocusControlsState", &M::CineFocusControlsState)
      .op("GiveHint", &M::GiveHint)
      .op("LerpToTransform", &M::LerpToTransform)
      .op("GameplayMusicState", &M::GameplayMusicState)
      .op("Drive", &M::Drive)
      .op("SetAction", &M::SetAction)
      .op("SwitchOutfit", &M::SwitchOutfit)
      .op("SkipLevel", &M::SkipLevel)
      .op("JoystickandRun", &M::JoystickandRun)
      .op("ShowPFX", &M::ShowPFX)
      .op("AssignProp", &M::AssignProp)
      .op("DisableProps", &M::DisableProps)
      .op("TeleportPlayer", &M::TeleportPlayer)
      .op("SlowMotion", &M::SlowMotion)
      .op("FailReason", &M::FailReason)
      .op("PlayEnding", &M::PlayEnding);
}

namespace ORV {

void InstanceManager::CineFocusControlsState(bool state) {
  UI_Manager::Instance()->CineFocusControlsState(state);
}

void InstanceManager::GiveHint(std::string str) {
  UI_Manager::Instance()->GiveHint(std::move(str));
}

void InstanceManager::LerpToTransform(engine::SceneObject* t) {
  GameManager::Instance()->LerpToTransform(t);
}

void InstanceManager::GameplayMusicState(bool state) {
  // Only the volume changes and the source is not stopped; true sets full volume, not whatever
  // level was set before.
  gameplayMusic->setVolume(state ? 1.0f : 0.0f);
}

void InstanceManager::Drive(bool state) {
  GameManager::Instance()->Drive(state);
}

void InstanceManager::SetAction(std::string str) {
  engine::SceneObject& player = GameManager::Instance()->player->object();
  auto* action = player.getComponent<ActionTrigger>();
  // A player without the component raises an error that names its path, instead of a null
  // dereference on the next line.
  if (!action) throw engine::MissingReference(player.path() + " has no ActionTrigger");
  action->SetAction(std::move(str));
}

void InstanceManager::SwitchOutfit(std::string str) {
  GameManager::Instance()->SwitchOutfit(std::move(str));
}

// Skipping counts as winning: _LevelComplete ends play, shows the complete panel, sends the
// completed event and runs the level's OnLevelComplete.
void InstanceManager::SkipLevel() {
  LevelManager::Instance()->_LevelComplete();
}

void InstanceManager::JoystickandRun(bool state) {
  UI_Manager::Instance()->JoystickandRun(state);
}

void InstanceManager::ShowPFX(int i) {
  ParticlesFX_Manager::Instance()->ShowPFX(i);
}

void InstanceManager::AssignProp(int index) {
  GameManager::Instance()->AssignProp(index);
}

// Takes no index, unlike AssignProp: it removes all props at once.
void InstanceManager::DisableProps() {
  GameManager::Instance()->RemoveAllProps();
}

void InstanceManager::TeleportPlayer(engine::SceneObject* t) {
  GameManager::Instance()->TeleportPlayer(t);
}

void InstanceManager::FailReason(std::string str) {
  UI_Manager::Instance()->SetFailReason(std::move(str));
}

void InstanceManager::PlayEnding() {
  UI_Manager::Instance()->PlayEnding();
}

// A scale such as 0.3 that is still in force when the level ends is put back to 1 by
// LevelManager::EndPlay.
void InstanceManager::SlowMotion(float scale) {
  GameManager::Instance()->SlowMotion(scale);
}

}  // namespace ORV
