#include "player/motion/poses.h"

#include "engine/Engine.h"
#include "engine/animation/Animator.h"

namespace ORV {

void poses::start() {
  // The range's upper end is excluded, so the draw is 1 to 11.
  if (pose <= 0) pose = engine().random().range(1, 12);
  if (pose >= 13) pose = engine().random().range(1, 12);
  auto* animator = object().getComponent<engine::Animator>();
  if (!animator) throw engine::MissingReference(describe() + " needs an Animator on its object");
  animator->setInteger("pose", pose);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::poses, "poses") {
  using namespace ORV;
  t.field("pose", &poses::pose);
}
