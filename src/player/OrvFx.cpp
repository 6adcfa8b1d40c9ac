/*
 * Turns a null destination into a MissingReference error before starting the inherited glide,
 * whose per-frame update does the moving.
 */
#include "player/OrvFx.h"

#include "engine/Engine.h"

namespace ORV {

void OrvFx::LerpToTransform(engine::SceneObject* destination) {
  if (!destination)
    throw engine::MissingReference(describe() + ": LerpToTransform needs a transform");
  glideTo(*destination);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::OrvFx, "OrvFx") {
  using namespace ORV;
  t.field("speed", &OrvFx::speed);
}
