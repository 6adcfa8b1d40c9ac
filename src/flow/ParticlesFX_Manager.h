#pragma once

#include <vector>

#include "engine/Ref.h"
#include "engine/Singleton.h"

namespace ORV {

// Shows one of a fixed set of particle effects for a few seconds.
class ParticlesFX_Manager : public engine::SceneSingleton<ParticlesFX_Manager> {
 public:
  std::vector<engine::Ref<engine::SceneObject>> PFX;

  // Shows PFX[index]; five real seconds later every effect is switched off.
  void ShowPFX(int index);
  void DisableAllPFX();

  void start() override { DisableAllPFX(); }
};

}  // namespace ORV
