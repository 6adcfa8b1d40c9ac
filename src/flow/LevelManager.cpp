#include "flow/LevelManager.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "flow/FbAnalytics.h"
#include "flow/UI_Manager.h"
#include "player/GameManager.h"

namespace ORV {

void LevelClass::fields(engine::RecordFields<LevelClass>& f) {
  f.field("level", &LevelClass::level, engine::Need::Required).field("index", &LevelClass::index);
}

namespace {

// The game's levels, 0 to 9, whatever the scene's records.
constexpr int32_t kLevelCount = 10;

}  // namespace

void LevelManager::Init() {
  engine::Settings& settings = engine().settings();
  selectedLevel = settings.get("SelectedLevel", 0);
  if (selectedLevel < 0 || selectedLevel >= kLevelCount) {
    // A hand-edited or damaged store: the player gets the furthest level
    // open, and Next level goes on from there.
    const int32_t bad = selectedLevel;
    selectedLevel = std::clamp(settings.get("UnlockedLevels", 0) - 1, 0, kLevelCount - 1);
    settings.set("SelectedLevel", selectedLevel);
    engine().log().warning("LevelManager: the stored \"SelectedLevel\" " + std::to_string(bad) +
                           " is not a level (0 to " + std::to_string(kLevelCount - 1) +
                           "); starting level " + std::to_string(selectedLevel));
  }
  player.reset(&ORV::GameManager::Instance()->player->object());
  LoadSelectedLevel(selectedLevel);
  FbAnalytics::Send("UserIsPlaying_LevelNo_Mode_1_" + std::to_string(selectedLevel));
}

void LevelManager::LoadSelectedLevel(int lvl) {
  // No early exit: every record is visited, and each match is started.
  for (size_t i = 0; i < levels.size(); ++i) {
    Level& level = *levels[i].level;
    // A matching level is also switched off first, then on again below. If two records share a
    // number, both start and the player ends up at the later one's position.
    level.object().setActive(false);
    if (levels[i].index != lvl) continue;
    level.object().setActive(true);
    AlignPlayer(&*level.position);
    ORV::GameManager::Instance()->SwitchOutfit(level.outfit);
    // Invoked last, so its handlers find the level active, the player placed and the outfit switch
    // already requested.
    level.OnInit.invoke();
  }
}

void LevelManager::AlignPlayer(engine::SceneObject* t) {
  if (!t) throw engine::MissingReference(describe() + ": AlignPlayer needs a transform");
  player->setLocalPosition(t->localPosition());
  player->setLocalRotation(t->localRotation());
}

void LevelManager::_LevelComplete() {
  EndPlay();
  ORV::UI_Manager::Instance()->LevelComplete();
  FbAnalytics::Send("Level_completed_mode_1_" + std::to_string(selectedLevel));
  if (Level* level = levelAt(selectedLevel, "complete")) level->OnLevelComplete.invoke();
}

void LevelManager::_LevelFail() {
  EndPlay();
  ORV::UI_Manager::Instance()->LevelFail();
  FbAnalytics::Send("Level_failed_mode_1_" + std::to_string(selectedLevel));
  if (Level* level = levelAt(selectedLevel, "fail")) level->OnLevelFail.invoke();
}

bool LevelManager::playsLevel(const std::string& typeName) {
  // Looks (shapes, animators, texts, cameras, tweens) stay, so the level's
  // people can still cheer under the panel. TimelineEvents and
  // CustomEventTriggers are left enabled: disabling them would run their
  // exit events, which are story steps of their own.
  static const std::set<std::string, std::less<>> kinds = {
      "TimelineDirector",   "PathCart",        "Button",          "TriggerEvent",
      "DelayTriggerEvent",  "DialogueTrigger", "DialogueManager", "CinematicFocus",
      "ActionButtonAssign", "RacingScript",    "SwimmingScript",  "LapCounter",
      "Countdown321",       "The321Sequence",  "Archery",         "BasketBall",
      "ChangePoseTask",     "LevelTimer",      "DragObject"};
  return kinds.contains(typeName);
}

void LevelManager::EndPlay() {
  // Every level with the stored number: LoadSelectedLevel starts them all.
  for (const LevelClass& record : levels) {
    if (record.index != selectedLevel || !record.level) continue;
    std::vector<engine::SceneObject*> open{&record.level->object()};
    while (!open.empty()) {
      engine::SceneObject* o = open.back();
      open.pop_back();
      for (const auto& c : o->components()) {
        if (!c->alive()) continue;
        // Pending waits of any kind are story steps still to come.
        c->stopAllSequences();
        if (playsLevel(c->typeName())) c->setEnabled(false);
      }
      for (const auto& child : o->children()) open.push_back(child.get());
    }
  }
  // The context action belongs to the level that bound it.
  ORV::UI_Manager::Instance()->ActionButtonState(false);
  // A slow motion cut short must not outlive its level: the next one starts
  // from the complete panel, which leaves the time scale alone.
  ORV::GameManager* gm = ORV::GameManager::Instance();
  if (engine().time().timeScale > 0.0 && engine().time().timeScale != 1.0) gm->Timescale(1);
}

// The number is used as a place in the list and is not compared with a record's index. With 10
// records, 0 to 9 give a level, while -1 and 10 give nullptr, which both callers check.
Level* LevelManager::levelAt(int32_t position, const char* event) {
  if (position < 0 || static_cast<size_t>(position) >= levels.size()) {
    // A random or hand-edited level number beyond the list: the panel is open
    // and the event logged; only the level's own end event cannot run.
    engine().log().warning("LevelManager: no level record at position " + std::to_string(position) +
                           " (" + std::to_string(levels.size()) + " records); the level " + event +
                           " event is skipped");
    return nullptr;
  }
  return &*levels[position].level;
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::LevelManager, "LevelManager") {
  using namespace ORV;
  t.field("levels", &LevelManager::levels)
      .state("player", &LevelManager::player)
      .state("selectedLevel", &LevelManager::selectedLevel);
  t.op("Init", &LevelManager::Init)
      .op("LoadSelectedLevel", &LevelManager::LoadSelectedLevel)
      .op("AlignPlayer", &LevelManager::AlignPlayer)
      .op("_LevelComplete", &LevelManager::_LevelComplete)
      .op("_LevelFail", &LevelManager::_LevelFail)
      .op("EndPlay", &LevelManager::EndPlay);
}
