#include "player/motion/LerpThisTransform.h"

#include "engine/Engine.h"

void LerpThisTransform::LerpToTransform() {
  glideTo(*destination);
}

ENGINE_COMPONENT(LerpThisTransform, "LerpThisTransform") {
  t.field("speed", &LerpThisTransform::speed)
      .field("destination", &LerpThisTransform::destination, engine::Need::Required)
      .state("startPos", &LerpThisTransform::startPos)
      .state("endPos", &LerpThisTransform::endPos)
      .state("startRot", &LerpThisTransform::startRot)
      .state("endRot", &LerpThisTransform::endRot)
      .state("fraction", &LerpThisTransform::fraction);
  t.op("LerpToTransform", &LerpThisTransform::LerpToTransform);
}
