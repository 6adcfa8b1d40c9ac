#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

// A body moved by physics. A kinematic body only moves when code or
// animation moves it; a dynamic one (not kinematic) falls under gravity when
// `useGravity` and comes to rest on the non-trigger colliders below it.
// Either kind makes its object's colliders report trigger contacts.
class Rigidbody : public Component {
 public:
  bool isKinematic = false;
  bool useGravity = true;
  glm::vec3 velocity{0.0f};  // world units per second; integrated when dynamic

  void SetKinematic(bool value) { isKinematic = value; }
  void SetUseGravity(bool value) { useGravity = value; }
  // Resting on a collider after the last physics step.
  bool grounded() const { return grounded_; }

  void onEnable() override;

 private:
  friend class PhysicsSystem;
  bool grounded_ = false;
};

}  // namespace engine
