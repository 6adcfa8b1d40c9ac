#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/ui/Button.h"

namespace ORV {

// The level-selection screen: one button per level, the unlocked ones
// choosable, the rest locked; a choice is stored and enables the start
// button.
class LevelSelection : public engine::Component {
 public:
  // Entry i is the level with number i.
  std::vector<engine::Ref<engine::Button>> allLevels;
  // Number label and lock icon of each level button, indexed like allLevels.
  std::vector<engine::Ref<engine::SceneObject>> allLevelNo;
  std::vector<engine::Ref<engine::SceneObject>> locks;
  engine::Ref<engine::Button> startBtn;
  // Optional: the mark of a finished level, indexed like allLevels.
  std::vector<engine::Ref<engine::SceneObject>> finishedMarks;

  void start() override { OnInit(); }

  // Sets up the stored progress if needed and shows which levels are open.
  void OnInit();
  // Level button `num`'s click: stores the choice and highlights it.
  void SelectLevel(int num);
  void Analytics();
  void LoadScene(std::string str);

 private:
  friend struct engine::Reflection<LevelSelection>;

  engine::SceneObject& labelOf(size_t i) const;
  engine::SceneObject& lockOf(size_t i) const;

  // The choice made last on this screen.
  int32_t selectedLevel = 0;
};

}  // namespace ORV
