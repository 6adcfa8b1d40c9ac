#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace ORV {

// A standing character's pose, numbered 1 to 12 on its animator's integer
// parameter "pose". Anything outside that range draws one at random from 1 to
// 11; 12 is only ever set by scene data.
class poses : public engine::Component {
 public:
  int32_t pose = 0;

  void start() override;
};

}  // namespace ORV
