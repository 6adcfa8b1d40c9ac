#include "flow/menus/LevelSelection.h"

#include "engine/Engine.h"
#include "engine/tween/Tween.h"
#include "flow/FbAnalytics.h"

namespace ORV {

namespace {

constexpr const char* kUnlockedLevels = "UnlockedLevels";

// Labels and locks must cover every level button; a short list is a data
// error reported like an empty reference.
engine::SceneObject& entry(const std::vector<engine::Ref<engine::SceneObject>>& list, size_t i,
                           const char* field) {
  if (i >= list.size())
    throw engine::MissingReference("LevelSelection: " + std::string(field) + " has no entry " +
                                   std::to_string(i) + " for level button " + std::to_string(i));
  return *list[i];
}

}  // namespace

engine::SceneObject& LevelSelection::labelOf(size_t i) const {
  return entry(allLevelNo, i, "allLevelNo");
}

engine::SceneObject& LevelSelection::lockOf(size_t i) const {
  return entry(locks, i, "locks");
}

void LevelSelection::OnInit() {
  auto& settings = engine().settings();
  if (!settings.has(kUnlockedLevels)) {
    settings.set(kUnlockedLevels, 1);
    engine().log().info("Level Prefs Initialized!");
  }
  settings.set("TotalLevels", static_cast<int32_t>(allLevels.size()));

  for (size_t i = 0; i < allLevels.size(); ++i) {
    allLevels[i]->setInteractable(false);
    labelOf(i).setActive(false);
    lockOf(i).setActive(true);
  }
  for (size_t i = 0;
       static_cast<int64_t>(i) < settings.get(kUnlockedLevels) && i < allLevels.size(); ++i) {
    allLevels[i]->setInteractable(true);
    labelOf(i).setActive(true);
    lockOf(i).setActive(false);
  }
  startBtn->setInteractable(false);

  // A level is finished once the one after it is open (the next-level step
  // opens it); the last one once the game's ending has been seen.
  const int64_t unlocked = settings.get(kUnlockedLevels);
  const bool gameFinished = settings.get("GameFinished") != 0;
  for (size_t i = 0; i < finishedMarks.size() && i < allLevels.size(); ++i) {
    if (!finishedMarks[i]) continue;
    const bool last = i + 1 == allLevels.size();
    finishedMarks[i]->setActive(static_cast<int64_t>(i) + 1 < unlocked || (last && gameFinished));
  }
}

void LevelSelection::SelectLevel(int num) {
  // Only a level that has a button can be stored: the level manager starts
  // whatever number it finds.
  if (num < 0 || static_cast<size_t>(num) >= allLevels.size()) {
    engine().log().error("LevelSelection: SelectLevel(" + std::to_string(num) +
                         ") ignored: there are " + std::to_string(allLevels.size()) +
                         " level buttons");
    return;
  }
  auto& settings = engine().settings();
  settings.set("SelectedLevel", num);
  settings.save();
  selectedLevel = settings.get("SelectedLevel");

  engine::Tweens::pauseAll(engine(), "selected");
  // The highlight paused on an earlier choice would leave that tile standing
  // out as well: only the chosen tile, the one START starts, looks chosen.
  for (size_t i = 0; i < allLevels.size(); ++i)
    if (i != static_cast<size_t>(num) && allLevels[i])
      allLevels[i]->object().setLocalScale(glm::vec3(1.0f));
  engine::Tweens::restart(allLevels[static_cast<size_t>(num)]->object(), "selected");
  engine::Tweens::restart(startBtn->object(), "shake");
  startBtn->setInteractable(true);
}

void LevelSelection::Analytics() {
  FbAnalytics::Send("Level_clicked_mode_1_" + std::to_string(selectedLevel));
}

void LevelSelection::LoadScene(std::string str) {
  engine().loadScene(str, engine::LoadMode::Single);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::LevelSelection, "LevelSelection") {
  using namespace ORV;
  t.field("allLevels", &LevelSelection::allLevels)
      .field("allLevelNo", &LevelSelection::allLevelNo)
      .field("locks", &LevelSelection::locks)
      .field("startBtn", &LevelSelection::startBtn, engine::Need::Required)
      .field("finishedMarks", &LevelSelection::finishedMarks)
      .state("selectedLevel", &LevelSelection::selectedLevel);
  t.op("OnInit", &LevelSelection::OnInit)
      .op("SelectLevel", &LevelSelection::SelectLevel)
      .op("Analytics", &LevelSelection::Analytics)
      .op("LoadScene", &LevelSelection::LoadScene);
}
