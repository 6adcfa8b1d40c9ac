#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/EngineSystem.h"
#include "engine/Ref.h"
#include "engine/physics/Collider.h"

namespace engine {

class CharacterController;
class Rigidbody;
class SceneObject;

struct RaycastHit {
  SceneObject* object = nullptr;  // the object of the collider hit
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

// Steps dynamic rigid bodies and reports trigger contacts before components
// update. A contact needs a trigger collider and another shape (a collider,
// trigger or not, or, on an object without colliders, a character
// controller's upright capsule from its feet)
// on a different object, one of the two objects carrying a rigid body or a
// character controller, and both sides live (enabled, object active in the
// hierarchy). Entries and exits go to every component of both objects:
// each side is told the other side's object. A contact whose collider is
// disabled, deactivated or destroyed exits; one that only stopped
// overlapping exits on the next step.
class PhysicsSystem final : public EngineSystem {
 public:
  static constexpr float gravity = -9.81f;

  explicit PhysicsSystem(Engine& engine) : EngineSystem(engine) {}

  int order() const override { return -500; }
  void beforeUpdate() override;
  // Contacts whose side was destroyed during the frame exit while that
  // side is still there to be named.
  void lateFrame() override;
  nlohmann::json state() const override;
  const char* name() const override { return "physics"; }

  // Moves bodies and finds contacts now (the frame does this on its own).
  void step(double deltaTime);
  // The nearest live collider along the ray within `maxDistance`. Triggers
  // are skipped unless asked for.
  std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    bool hitTriggers = false) const;
  std::vector<RaycastHit> raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                     bool hitTriggers = false) const;
  // The first live solid collider a sphere of `radius` meets moving from
  // `origin` along `direction` within `maxDistance`; the hit's distance is
  // how far the centre got. One the sphere already touches at the start
  // stops it only where the line itself goes in. `skip` leaves colliders out.
  std::optional<RaycastHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                       float maxDistance,
                                       const std::function<bool(const Collider&)>& skip = {}) const;
  // Live colliders overlapping a sphere.
  std::vector<Collider*> overlapSphere(glm::vec3 center, float radius,
                                       bool hitTriggers = true) const;

  // Whether an object moves as a body for contacts: it carries a rigid body
  // or a character controller.
  static bool isBody(const SceneObject& object);
  // Contacts currently touching (trigger, other).
  size_t contactCount() const { return contacts_.size(); }
  // `other` is a collider or a character controller.
  bool touching(const Collider& trigger, const Component& other) const;
  // A collider stopped being live: its contacts exit (at once when its
  // object is being destroyed, since it will not be there at the next step).
  void colliderDisabled(Collider& collider);
  void colliderDestroyed(Collider& collider);

 private:
  // A trigger collider touching another shape: a collider or a character
  // controller's body.
  struct Contact {
    Ref<Collider> trigger;
    Ref<Component> other;
    Ref<SceneObject> triggerObject;
    Ref<SceneObject> otherObject;
    // Raw twins, compared only, or read while the objects are known to be
    // in memory (destroyed in this frame, before its end).
    SceneObject* triggerRaw = nullptr;
    SceneObject* otherRaw = nullptr;
    const Component* triggerKey = nullptr;
    const Component* otherKey = nullptr;
  };
  // What the steps and casts go through every frame, worked out again only
  // after a change of structure: which colliders and characters are live,
  // and (filled in as asked) the body that moves each object.
  struct Live {
    uint64_t version = 0;
    std::vector<Collider*> colliders;
    // Characters without colliders of their own, seen through their capsule.
    std::vector<CharacterController*> characters;
    std::vector<Rigidbody*> rigidbodies;  // those that move their objects
    std::unordered_map<const SceneObject*, const SceneObject*> bodies;
  };
  // Held by the caller while it walks the lists: game code it calls may
  // change the structure, and the next ask then makes new ones.
  std::shared_ptr<Live> live() const;
  static const SceneObject* bodyOf(Live& live, const SceneObject& object);

  void moveBodies(double deltaTime);
  void findContacts();
  void notify(const Contact& c, bool enter);
  void exitDying(const Contact& c, const SceneObject* dying);

  std::vector<Contact> contacts_;
  mutable std::shared_ptr<Live> live_;
};

}  // namespace engine
