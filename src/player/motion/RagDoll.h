#pragma once

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace ORV {

// A character that collapses: after a random 1 to 4 seconds of game time its
// animator is switched off for good and its ragdoll set-up takes the pose.
class RagDoll : public engine::Component {
 public:
  void start() override;
  void update() override;

  float delay() const { return time; }
  float elapsed() const { return counter; }

 private:
  friend struct engine::Reflection<RagDoll>;
  float time = 0.0f;
  float counter = 0.0f;
};

}  // namespace ORV
