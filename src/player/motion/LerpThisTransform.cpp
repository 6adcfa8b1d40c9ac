/*
 * Starts the inherited glide towards the wired destination when the operation is called by name;
 * Glide's update then carries the motion.
 */
#include "player/motion/LerpThisTransform.h"

#include "engine/Engine.h"

namespace ORV {

void LerpThisTransform::LerpToTransform() {
  // The destination's pose is captured here, so moving it afterwards does not bend a running
  // glide.
  glideTo(*destination);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::LerpThisTransform, "LerpThisTransform") {
  using namespace ORV;
  t.field("speed", &LerpThisTransform::speed)
      .field("destination", &LerpThisTransform::destination, engine::Need::Required)
      .state("startPos", &LerpThisTransform::startPos)
      .state("endPos", &LerpThisTransform::endPos)
      .state("startRot", &LerpThisTransform::startRot)
      .state("endRot", &LerpThisTransform::endRot)
      .state("fraction", &LerpThisTransform::fraction);
  t.op("LerpToTransform", &LerpThisTransform::LerpToTransform);
}
