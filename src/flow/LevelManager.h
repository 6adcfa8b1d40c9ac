#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Reflection.h"
#include "engine/Singleton.h"
#include "flow/Level.h"

namespace ORV {

// One entry of the level list: the level that answers to level number `index`.
struct LevelClass {
  engine::Ref<Level> level;
  int32_t index = 0;

  static void fields(engine::RecordFields<LevelClass>& f);
};

// Knows every level of the gameplay scene; starts the stored one and ends it
// as won or lost.
class LevelManager : public engine::SceneSingleton<LevelManager> {
 public:
  std::vector<LevelClass> levels;

  // Starts the level stored under "SelectedLevel".
  void Init();
  // Activates every level whose record answers to `lvl` and deactivates the rest.
  void LoadSelectedLevel(int lvl);
  // Puts the player at `t`, in local space.
  void AlignPlayer(engine::SceneObject* t);
  void _LevelComplete();
  void _LevelFail();
  // Takes the playing level's running parts out of play: its mini-games,
  // clocks, cutscenes, dialogues, triggers, delays and buttons stop, so
  // that a level ends once, however it ended. Both end operations call it.
  void EndPlay();

  // What Init took, for tests and the state dump.
  int32_t playingLevel() const { return selectedLevel; }
  engine::SceneObject* playerObject() const { return player.get(); }
  // Whether a component of this kind moves a level on by itself (an update,
  // a trigger volume, a wait, a button), and so goes out of play at its end.
  static bool playsLevel(const std::string& typeName);

 private:
  friend struct engine::Reflection<LevelManager>;
  // The level at array position `position`, or nullptr with a log line.
  Level* levelAt(int32_t position, const char* event);

  // Runtime state, reflected for the state dump; Init sets both.
  engine::Ref<engine::SceneObject> player;
  int32_t selectedLevel = 0;
};

}  // namespace ORV
