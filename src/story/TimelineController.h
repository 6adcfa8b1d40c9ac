#pragma once

#include "engine/Reflection.h"
#include "engine/timeline/Timeline.h"

namespace ORV {

// Plays a cutscene's director and points its camera track at the game's
// camera brain, which lives in another scene and so cannot be authored.
class TimelineController : public engine::Component {
 public:
  engine::Ref<engine::TimelineDirector> Director;

  void PlayTimeline();
  // Binds every output whose stream name is exactly "Camera" to the camera
  // manager's brain; the others keep their authored bindings.
  void TimelineBindings();
};

}  // namespace ORV
