#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/SceneEvent.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldText.h"

namespace ORV {

// Counts the lap completions of one racer and decides the race at the last
// lap (the fifth unless scene data says otherwise): the player's last wins it,
// an opponent's last loses it. The count lives as long as the component and
// is never reset, so later completions decide again.
class LapCounter : public engine::Component {
 public:
  // Where the count shows: over the racer, on the HUD, or both.
  engine::Ref<engine::WorldText> counter;
  engine::Ref<engine::Text> hudCounter;
  engine::SceneEvent OnWin;
  engine::SceneEvent OnLose;
  // The race's laps: the completion that decides it.
  int32_t lapsToFinish = 5;

  // `str` is "player" (exactly) for the player's lap line, anything else for
  // an opponent's.
  void LapComplete(std::string str);
  void RaceWin();
  void RaceLose();

  int32_t laps() const { return LapIndex; }

  void start() override;

 private:
  friend struct engine::Reflection<LapCounter>;
  void showCount();
  void show(const std::string& text);

  int32_t LapIndex = 0;
};

}  // namespace ORV
