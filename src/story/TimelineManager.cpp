/*
 * Passes a cutscene's running state, inverted, to the UI manager's gameplay UI switch.
 */
#include "story/TimelineManager.h"

#include "flow/UI_Manager.h"

namespace ORV {

void TimelineManager::TimelineState(bool state) {
  UI_Manager::Instance()->GameplayUIState(!state);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::TimelineManager, "TimelineManager") {
  t.op("TimelineState", &ORV::TimelineManager::TimelineState);
}
