#pragma once

#include <vector>

#include "engine/Reflection.h"
#include "engine/Sequence.h"

namespace ORV {

class ActionTriggerAI;

// Shows one character out of several, drawn anew each time it starts, and
// after a moment plays the chosen one's action.
class GenerateRandomNPC : public engine::Component {
 public:
  std::vector<engine::Ref<ActionTriggerAI>> npcList;

  void start() override;

 private:
  engine::Sequence GenerateNPC();
};

}  // namespace ORV
