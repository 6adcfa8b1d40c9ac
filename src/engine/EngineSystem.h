#pragma once

#include <nlohmann/json.hpp>

namespace engine {

class Engine;
class SceneObject;
class Component;

// A per-frame service of the engine (tweens, physics, cameras...). Systems
// are created on first use and called in the frame at fixed points.
class EngineSystem {
 public:
  explicit EngineSystem(Engine& engine) : engine_(engine) {}
  virtual ~EngineSystem() = default;

  // Lower runs first within a phase.
  virtual int order() const { return 0; }
  // Before components update: input, physics contacts.
  virtual void beforeUpdate() {}
  // After component updates and sequences: tweens, sequencers, movers.
  virtual void afterUpdate() {}
  // After late updates: cameras.
  virtual void lateFrame() {}
  // What a tester should see in the state dump; null for nothing.
  virtual nlohmann::json state() const { return nullptr; }
  virtual const char* name() const = 0;

 protected:
  Engine& engine_;
};

}  // namespace engine
