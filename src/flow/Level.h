#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneEvent.h"

namespace ORV {

// The root of one level: where the player starts, what they wear and the
// level's own start and end events. The level manager drives it.
class Level : public engine::Component {
 public:
  // Spawn point; only its local position and rotation are used.
  engine::Ref<engine::SceneObject> position;
  std::string outfit;
  engine::SceneEvent OnInit;
  engine::SceneEvent OnLevelComplete;
  engine::SceneEvent OnLevelFail;
};

}  // namespace ORV
