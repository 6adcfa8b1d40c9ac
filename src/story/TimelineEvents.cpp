/*
 * Ties a cutscene's surroundings to this component being enabled: enabling shows the extra
 * objects, switches the timeline state on, hides the player mesh and fires the play event, and
 * disabling reverses each in the same order before the exit event.
 */
#include "story/TimelineEvents.h"

#include "engine/Engine.h"
#include "player/GameManager.h"
#include "story/TimelineManager.h"

namespace ORV {

void TimelineEvents::onEnable() {
  timelineAssets->setActive(true);
  TimelineManager::Instance()->TimelineState(true);
  GameManager::Instance()->playerMesh->setActive(false);
  // Comes last, so listeners find the controls and the player mesh already switched.
  if (!OnTimelinePlay.empty()) OnTimelinePlay.invoke();
}

void TimelineEvents::onDisable() {
  timelineAssets->setActive(false);
  TimelineManager::Instance()->TimelineState(false);
  GameManager::Instance()->playerMesh->setActive(true);
  if (!OnTimelineExit.empty()) {
    OnTimelineExit.invoke();
    engine().log().info("TimelineExitEvent");
  }
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::TimelineEvents, "TimelineEvents") {
  t.field("timelineAssets", &ORV::TimelineEvents::timelineAssets, engine::Need::Required)
      .field("OnTimelinePlay", &ORV::TimelineEvents::OnTimelinePlay)
      .field("OnTimelineExit", &ORV::TimelineEvents::OnTimelineExit);
}
