#pragma once

#include "engine/Reflection.h"
#include "player/motion/Glide.h"

namespace ORV {

// Glides its object to a target: world position, local rotation, in scaled
// game time.
class OrvFx : public Glide {
 public:
  void LerpToTransform(engine::SceneObject* destination);

 private:
  friend struct engine::Reflection<OrvFx>;
};

}  // namespace ORV
