#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/SceneEvent.h"

namespace ORV {

// A stand-alone three-two-one countdown that invokes `OnStart` when it ends.
class The321Sequence : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> manualActivation;
  engine::SceneEvent OnStart;

  // Starts a countdown of its own and returns at once.
  void BeginSequence();

 private:
  engine::Sequence Sequence321();
};

}  // namespace ORV
