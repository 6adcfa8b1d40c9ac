#include "flow/ParticlesFX_Manager.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/tween/Tween.h"

namespace ORV {

namespace {
// Real seconds, so a paused game still clears its effects.
constexpr double kEffectSeconds = 5.0;
}  // namespace

void ParticlesFX_Manager::ShowPFX(int index) {
  if (index < 0 || static_cast<size_t>(index) >= PFX.size()) {
    engine().log().warning("ParticlesFX_Manager: ShowPFX(" + std::to_string(index) +
                           ") has no effect at that index (PFX holds " +
                           std::to_string(PFX.size()) + ")");
    return;
  }
  // An empty entry is skipped (orv validate reports it).
  if (!PFX[index]) {
    engine().log().warning("ParticlesFX_Manager: ShowPFX(" + std::to_string(index) +
                           "): the effect at that index is empty");
    return;
  }
  PFX[index]->setActive(true);
  // Each call schedules its own switch-off; none cancels another. A call
  // that outlives the manager (its scene unloaded) is dropped.
  engine::Ref<ParticlesFX_Manager> self(this);
  engine::Tweens::delayedCall(
      engine(), kEffectSeconds,
      [self] {
        if (ParticlesFX_Manager* manager = self.get()) manager->DisableAllPFX();
      },
      this);
}

void ParticlesFX_Manager::DisableAllPFX() {
  // Empty entries are skipped: every later effect still goes off.
  for (auto& effect : PFX)
    if (effect) effect->setActive(false);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::ParticlesFX_Manager, "ParticlesFX_Manager") {
  using namespace ORV;
  t.field("PFX", &ParticlesFX_Manager::PFX);
  t.op("ShowPFX", &ParticlesFX_Manager::ShowPFX)
      .op("DisableAllPFX", &ParticlesFX_Manager::DisableAllPFX);
}
