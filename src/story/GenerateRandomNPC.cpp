/*
 * Draws one candidate at random on start, hides the others and, 1.5 seconds later, has the drawn
 * one play its action.
 */
#include "story/GenerateRandomNPC.h"

#include "engine/Engine.h"
#include "player/ActionTrigger.h"

namespace ORV {

void GenerateRandomNPC::start() {
  // No candidate, nothing to show.
  if (npcList.empty()) return;
  startSequence(GenerateNPC());
}

engine::Sequence GenerateRandomNPC::GenerateNPC() {
  const int32_t index = engine().random().range(0, static_cast<int>(npcList.size()));
  // Hiding everyone first clears whatever the scene had active, so that only the drawn one ends up
  // shown.
  for (auto& npc : npcList)
    if (npc) npc->object().setActive(false);
  engine::Ref<ActionTriggerAI> chosen = npcList[index];
  chosen->object().setActive(true);
  co_await engine::wait(1.5);
  chosen->SetAction();
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::GenerateRandomNPC, "GenerateRandomNPC") {
  using namespace ORV;
  t.field("npcList", &GenerateRandomNPC::npcList);
}
