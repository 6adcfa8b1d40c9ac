#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace engine {

class Rigidbody;

// An axis-aligned box in world space.
struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  bool intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
           min.z <= o.max.z && max.z >= o.min.z;
  }
};

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // normalised by the casts
};

// A shape on a scene object for trigger volumes, ray casts and resting
// bodies. Shapes follow their object's world pose and scale. A collider that
// is disabled (or on an inactive object) takes part in nothing.
class Collider : public Component {
 public:
  enum class Kind : uint8_t { Box, Sphere, Capsule };
  // Which of the shapes below this is, known without asking the type.
  Kind kind() const { return kind_; }

  // A trigger reports bodies entering and leaving; it stops nothing.
  bool isTrigger = false;
  // A wall stops characters walking into it (buildings, posts, parked cars).
  bool wall = false;

  virtual Bounds worldBounds() const = 0;
  // The point of the shape nearest `worldPoint` (itself when inside).
  virtual glm::vec3 closestPoint(glm::vec3 worldPoint) const = 0;
  bool contains(glm::vec3 worldPoint) const;
  // Distance along `ray` to the shape's surface (0 when the origin is
  // inside), or false when missed within `maxDistance`.
  virtual bool raycast(const Ray& ray, float maxDistance, float& distance,
                       glm::vec3& normal) const = 0;
  bool overlaps(const Collider& other) const;

  // Takes part in contacts and casts: enabled and active in the hierarchy.
  bool live() const { return alive() && isActiveAndEnabled(); }
  // The rigid body on this object or an ancestor, if any.
  Rigidbody* attachedRigidbody() const;

  void SetIsTrigger(bool value) { isTrigger = value; }

  // Ends the contacts of this collider.
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 protected:
  explicit Collider(Kind kind) : kind_(kind) {}

  // The world shape is asked for many times a frame (contacts, casts,
  // walls), mostly of colliders that stand still: each shape keeps its own
  // until its object moves or its fields change.
  static constexpr uint64_t kNoPose = UINT64_MAX;

 private:
  Kind kind_;
};

template <>
void Reflection<Collider>::describe(TypeBuilder<Collider>& t);

// A box: `center` and `size` in the object's local space.
class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}

  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};

  Bounds worldBounds() const override;
  glm::vec3 closestPoint(glm::vec3 worldPoint) const override;
  bool raycast(const Ray& ray, float maxDistance, float& distance,
               glm::vec3& normal) const override;
  // World centre, axes and half extents of the oriented box.
  void worldBox(glm::vec3& centre, glm::mat3& axes, glm::vec3& halfExtents) const;

 private:
  struct World {
    uint64_t pose = kNoPose;
    glm::vec3 center{0.0f}, size{0.0f};  // the fields it was worked out from
    glm::vec3 centre{0.0f};
    glm::mat3 axes{1.0f};
    glm::vec3 half{0.0f};
    Bounds bounds;
  };
  const World& world() const;
  mutable World world_;
};

// A sphere: `center` in local space, `radius` scaled by the largest axis of
// the object's scale.
class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}

  glm::vec3 center{0.0f};
  float radius = 0.5f;

  Bounds worldBounds() const override;
  glm::vec3 closestPoint(glm::vec3 worldPoint) const override;
  bool raycast(const Ray& ray, float maxDistance, float& distance,
               glm::vec3& normal) const override;
  glm::vec3 worldCenter() const;
  float worldRadius() const;

 private:
  struct World {
    uint64_t pose = kNoPose;
    glm::vec3 center{0.0f};
    float radius = 0.0f;
    glm::vec3 centre{0.0f};
    float worldRadius = 0.0f;
  };
  const World& world() const;
  mutable World world_;
};

// An upright capsule (along the object's up axis): the usual body of a
// walking character. `height` includes both caps.
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}

  glm::vec3 center{0.0f, 1.0f, 0.0f};
  float radius = 0.5f;
  float height = 2.0f;

  Bounds worldBounds() const override;
  glm::vec3 closestPoint(glm::vec3 worldPoint) const override;
  bool raycast(const Ray& ray, float maxDistance, float& distance,
               glm::vec3& normal) const override;
  // The inner segment's end points and the world radius.
  void worldSegment(glm::vec3& a, glm::vec3& b, float& worldRadius) const;

 private:
  struct World {
    uint64_t pose = kNoPose;
    glm::vec3 center{0.0f};
    float radius = 0.0f, height = 0.0f;
    glm::vec3 a{0.0f}, b{0.0f};
    float worldRadius = 0.0f;
  };
  const World& world() const;
  mutable World world_;
};

}  // namespace engine
