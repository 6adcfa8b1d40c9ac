#pragma once

#include <memory>

// The floor's stand-in for game code: one behaviour called every frame.
struct FloorBehaviour {
  virtual ~FloorBehaviour() = default;
  virtual void update(double dt) = 0;
};

// Defined in workload_floor.cpp, away from the floor's loop, as the game's
// components are away from the engine's: a compiler that sees the only
// implementation beside the loop calls it directly and inlines it, and the
// floor is then no longer a loop of virtual calls.
std::unique_ptr<FloorBehaviour> makeFloorUpdater();
