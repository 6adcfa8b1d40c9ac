#pragma once

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "player/motion/Glide.h"

namespace ORV {

// Glides this object to `destination` (see Glide). Started by name from
// animation data.
class LerpThisTransform : public Glide {
 public:
  engine::Ref<engine::SceneObject> destination;

 private:
  friend struct engine::Reflection<LerpThisTransform>;
  void LerpToTransform();
};

}  // namespace ORV
