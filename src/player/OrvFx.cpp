#include "player/OrvFx.h"

#include "engine/Engine.h"

ENGINE_COMPONENT(OrvFx, "OrvFx") {
  t.field("speed", &OrvFx::speed);
}

void OrvFx::LerpToTransform(engine::SceneObject* destination) {
  if (!destination)
    throw engine::MissingReference(describe() + ": LerpToTransform needs a transform");
  glideTo(*destination);
}
