/*
 * Carries out scene-wide changes to the player: props, outfits, driving, teleporting and time
 * scale. Most operations act at once on the referenced objects or pass the call to another
 * manager, while a teleport runs as a sequence that spans a wait. Props and outfits follow the
 * same pattern: check the index, switch the whole list off, then switch one entry on. A rejected
 * index is logged and leaves the current choice as it was.
 */
#include "player/GameManager.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/physics/CharacterController.h"
#include "flow/InstanceManager.h"
#include "flow/UI_Manager.h"
#include "player/CameraManager.h"
#include "player/OrvFx.h"

ENGINE_COMPONENT(ORV::GameManager, "GameManager") {
  using M = ORV::GameManager;
  // The required references are the ones the methods below use without a null check; the two lists
  // may be empty, as their indexes are range-checked.
  t.field("player", &M::player, engine::Need::Required)
      .field("playerMesh", &M::playerMesh, engine::Need::Required)
      .field("playerOutfits", &M::playerOutfits)
      .field("playerCar", &M::playerCar, engine::Need::Required)
      .field("playerProps", &M::playerProps);
  t.op("AssignProp", &M::AssignProp)
      .op("RemoveAllProps", &M::RemoveAllProps)
      .op("SwitchOutfit", &M::SwitchOutfit)
      .op("Drive", &M::Drive)
      .op("TeleportPlayer", &M::TeleportPlayer)
      .op("LerpToTransform", &M::LerpToTransform)
      .op("Timescale", &M::Timescale)
      .op("SlowMotion", &M::SlowMotion)
      .op("SkipLevel", &M::SkipLevel)
      .op("RewardedSkipLevel", &M::RewardedSkipLevel)
      .op("RewardedNADialogue", &M::RewardedNADialogue);
}

namespace ORV {

namespace {

// The log's text form of a position: "(x, y, z)" with two decimals.
std::string positionText(glm::vec3 v) {
  char buffer[96];
  // snprintf stops at the end of the buffer, so huge coordinates shorten the text instead of
  // overrunning it. (1.5, 0, -2.25) becomes "(1.50, 0.00, -2.25)".
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x),
                static_cast<double>(v.y), static_cast<double>(v.z));
  return buffer;
}

bool inRange(int index, size_t size) {
  // The sign is tested before the cast, because -1 as a size_t would be a huge number.
  return index >= 0 && static_cast<size_t>(index) < size;
}

}  // namespace

int GameManager::OutfitIndex(const std::string& key) {
  if (key == "uniform") return 0;
  if (key == "casual") return 1;
  if (key == "party") return 2;
  if (key == "sports") return 3;
  // An unknown key counts as "uniform". The comparison is exact, so "Party" also ends up at 0.
  return 0;
}

void GameManager::AssignProp(int index) {
  if (!inRange(index, playerProps.size())) {
    engine().log().warning("GameManager: AssignProp(" + std::to_string(index) +
                           ") is outside the " + std::to_string(playerProps.size()) +
                           " props; nothing changes");
    return;
  }
  // Clearing first keeps props exclusive: going from prop 0 to prop 2 leaves just 2 active. It
  // comes after the range check, so a bad index does not take away the current prop.
  RemoveAllProps();
  playerProps[static_cast<size_t>(index)]->setActive(true);
}

void GameManager::RemoveAllProps() {
  for (auto& prop : playerProps)
    if (prop) prop->setActive(false);
}

void GameManager::SwitchOutfit(std::string str) {
  // The key gives a position in playerOutfits, so the list order must match OutfitIndex(). With
  // two outfits, "party" gives 2 and is refused.
  ChangeOutfit(OutfitIndex(str));
}

void GameManager::ChangeOutfit(int index) {
  // A position beyond the list changes nothing (rather than leaving the
  // player with every outfit off), and says so.
  if (!inRange(index, playerOutfits.size())) {
    engine().log().warning("GameManager: no outfit at position " + std::to_string(index) + " (" +
                           std::to_string(playerOutfits.size()) + " outfits); nothing changes");
    return;
  }
  for (auto& outfit : playerOutfits)
    if (outfit) outfit->setActive(false);
  playerOutfits[static_cast<size_t>(index)]->setActive(true);
}

void GameManager::Drive(bool state) {
  // The walking mesh and the car are opposites, so one of them is shown at a time; the interface
  // and the driving camera follow the car.
  playerMesh->setActive(!state);
  playerCar->setActive(state);
  UI_Manager::Instance()->Drive(state);
  CameraManager::Instance()->carCamera->setActive(state);
}

void GameManager::TeleportPlayer(engine::SceneObject* t) {
  // Checked before the sequence starts, so that a missing destination is reported by this call and
  // the controller is not touched.
  if (!t) throw engine::MissingReference(describe() + ": TeleportPlayer needs a transform");
  startSequence(Teleport(engine::Ref<engine::SceneObject>(t)));
}

// The destination is a Ref held by value, so it lives in the coroutine across the wait and can be
// tested again afterwards.
engine::Sequence GameManager::Teleport(engine::Ref<engine::SceneObject> t) {
  engine::Ref<engine::SceneObject> body(&player->object());
  engine::Ref<engine::CharacterController> controller(
      body->getComponent<engine::CharacterController>());
  if (!controller)
    throw engine::MissingReference(body->path() + " has no CharacterController to teleport with");
  // The controller stays off through the wait and the move, so both ways out after the wait must
  // turn it on again.
  controller->setEnabled(false);
  co_await engine::wait(0.5);
  if (!t) {
    // The destination went away during the wait: stay put, but walk on.
    controller->setEnabled(true);
    throw engine::MissingReference(describe() + ": the teleport destination is gone");
  }
  // The position is set while the controller is still off; the rotation follows once it is back
  // on.
  body->setLocalPosition(t->localPosition());
  controller->setEnabled(true);
  body->setLocalRotation(t->localRotation());
  engine().log().info("PLAYER TELEPORTED to: " + positionText(t->localPosition()));
}

void GameManager::LerpToTransform(engine::SceneObject* t) {
  engine::SceneObject& body = player->object();
  OrvFx* fx = body.getComponent<OrvFx>();
  if (!fx) throw engine::MissingReference(body.path() + " has no OrvFx to glide with");
  // The glide itself is left to the OrvFx on the player's object, which must therefore be present.
  fx->LerpToTransform(t);
}

void GameManager::Timescale(int val) {
  engine().setTimeScale(val);
}

// The test asks whether the scale lies inside the range and negates the answer. Comparisons with
// NaN are false, so NaN is refused too, which a test for below 0 or above 1 would let through.
// Both 0 and 1 are accepted.
void GameManager::SlowMotion(float scale) {
  // Faster than normal is not slow motion, and a scale that is not a number
  // would leave the game's time undefined: both are refused with a warning.
  if (!(scale >= 0.0f && scale <= 1.0f)) {
    engine().log().warning("GameManager: SlowMotion(" + std::to_string(scale) +
                           ") is outside 0 to 1; the time scale stays " +
                           std::to_string(engine().time().timeScale));
    return;
  }
  engine().setTimeScale(scale);
}

void GameManager::SkipLevel() {
  InstanceManager::Instance()->SkipLevel();
}

void GameManager::RewardedNADialogue() {
  UI_Manager::Instance()->RewardedAdNotAvailable();
}

}  // namespace ORV
