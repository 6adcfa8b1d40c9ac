#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "engine/SceneEvent.h"
#include "engine/ui/Text.h"

namespace ORV {

// The clock of a timed level: counts `seconds` of game time down from
// StartTimer, shows what is left on a HUD text ("Time left: 0:25", red from
// `warnAt` seconds on) and fires OnTimeUp once when it runs out. Game time,
// so a pause stops the clock and slow motion slows it.
class LevelTimer : public engine::Component {
 public:
  float seconds = 30.0f;
  engine::Ref<engine::Text> text;
  std::string label = "Time left: ";
  float warnAt = 10.0f;
  engine::SceneEvent OnTimeUp;

  // From the full time again, also after a stop or a time-up.
  void StartTimer();
  // Freezes the clock; the text keeps the time it stopped at. Both, and the
  // time-up, are logged.
  void StopTimer();

  bool running() const { return running_; }
  float remaining() const { return left_; }

  void update() override;

 private:
  friend struct engine::Reflection<LevelTimer>;
  void show();
  std::string clockText() const;  // "m:ss"

  float left_ = 0.0f;
  bool running_ = false;
};

}  // namespace ORV
