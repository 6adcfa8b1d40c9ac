#pragma once

#include "engine/Reflection.h"
#include "engine/SceneEvent.h"

namespace ORV {

// Sits on a cutscene's object: while the object is enabled the cutscene
// runs, with its extra objects shown and the controls and player body hidden.
class TimelineEvents : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> timelineAssets;
  engine::SceneEvent OnTimelinePlay;
  engine::SceneEvent OnTimelineExit;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace ORV
