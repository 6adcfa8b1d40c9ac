#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/EngineSystem.h"
#include "engine/Ref.h"

namespace engine {

class SceneObject;

// Walks objects toward points at a speed, the way a player's input moves a
// character: through the object's character controller when it has one (so
// gravity holds it to the ground and only the horizontal distance counts),
// else straight through its transform. Each frame comes before physics
// contacts, so trigger volumes see the movement. Behind the input script's
// "walk PATH X Y Z SPEED".
class WalkSystem final : public EngineSystem {
 public:
  explicit WalkSystem(Engine& engine) : EngineSystem(engine) {}

  int order() const override { return -900; }
  void beforeUpdate() override;
  nlohmann::json state() const override;
  const char* name() const override { return "walks"; }

  // Replaces any walk of the same object. Speed in units per game second.
  void walk(SceneObject& object, glm::vec3 target, float speed);
  void stop(const SceneObject& object);
  bool walking(const SceneObject& object) const;

 private:
  struct Walk {
    Ref<SceneObject> object;
    glm::vec3 target;
    float speed;
  };
  std::vector<Walk> walks_;
};

}  // namespace engine
