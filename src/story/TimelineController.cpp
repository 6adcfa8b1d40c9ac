/*
 * Starts a director and then points its camera outputs at the brain held by the camera manager.
 */
#include "story/TimelineController.h"

#include "engine/camera/CameraBrain.h"
#include "player/CameraManager.h"

namespace ORV {

void TimelineController::PlayTimeline() {
  Director->play();
  TimelineBindings();
}

void TimelineController::TimelineBindings() {
  engine::TimelineDirector& director = *Director;
  // The brain is looked up on each call, so calling this again picks up one that has changed
  // since.
  engine::CameraBrain* brain = CameraManager::Instance()->brain.get();
  for (const engine::TimelineOutput& output : director.outputs())
    if (output.streamName == "Camera") director.setBinding(output.source, brain);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::TimelineController, "TimelineController") {
  t.field("Director", &ORV::TimelineController::Director, engine::Need::Required)
      .op("PlayTimeline", &ORV::TimelineController::PlayTimeline)
      .op("TimelineBindings", &ORV::TimelineController::TimelineBindings);
}
