/*
 * Draws a random delay once at start, adds up frame time, and switches off the animator on the
 * same object when the sum passes the delay.
 */
#include "player/motion/RagDoll.h"

#include "engine/Engine.h"
#include "engine/animation/Animator.h"

namespace ORV {

namespace {

engine::Animator& ownAnimator(const engine::Component& c) {
  if (auto* a = c.object().getComponent<engine::Animator>()) return *a;
  throw engine::MissingReference(c.describe() + " needs an Animator on its object");
}

}  // namespace

void RagDoll::start() {
  time = engine().random().range(1.0f, 4.0f);
}

void RagDoll::update() {
  counter += static_cast<float>(engine().time().deltaTime);
  // The test stays true afterwards, so an animator switched on again goes off at the next update.
  if (counter > time) ownAnimator(*this).setEnabled(false);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::RagDoll, "RagDoll") {
  using namespace ORV;
  t.state("time", &RagDoll::time).state("counter", &RagDoll::counter);
}
