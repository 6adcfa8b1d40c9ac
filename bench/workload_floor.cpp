#include "workload_floor.h"

namespace {

// The same work as the engine workload's updater.
struct FloorUpdater final : FloorBehaviour {
  float phase = 0.0f;
  void update(double dt) override {
    phase += static_cast<float>(dt);
    if (phase > 1.0f) phase -= 1.0f;
  }
};

}  // namespace

std::unique_ptr<FloorBehaviour> makeFloorUpdater() {
  return std::make_unique<FloorUpdater>();
}
