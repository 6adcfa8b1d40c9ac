/*
 * Moves rigid bodies, tracks trigger contacts and answers ray and sphere queries. A step moves the
 * bodies first and then compares the pairs that overlap now with the stored contacts, telling both
 * objects of exits before enters. Between steps, lateFrame() and the collider hooks end contacts
 * whose sides have gone. Stepping and queries share one snapshot of the live components, rebuilt
 * when the engine's structure version changes, while shapes and trigger flags are read afresh from
 * the components.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Shapes.h"

namespace engine {

namespace {

void tellObject(Engine& engine, SceneObject& target, SceneObject& other, bool enter) {
  // The components are copied into references first, because a handler may add or remove some
  // during the loop. Each is checked again just before its call.
  std::vector<Ref<Component>> comps;
  for (auto& c : target.components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    engine.guard(c, enter ? "onTriggerEnter" : "onTriggerExit", [&] {
      if (enter)
        c->onTriggerEnter(other);
      else
        c->onTriggerExit(other);
    });
  }
}

}  // namespace

bool PhysicsSystem::isBody(const SceneObject& object) {
  return object.getComponent<Rigidbody>() != nullptr ||
         object.getComponent<CharacterController>() != nullptr;
}

// The lists stay right only as long as the structure version changes whenever a component comes,
// goes or is switched on or off. Callers hold the shared pointer, so their lists survive even if a
// rebuild replaces the stored snapshot meanwhile.
std::shared_ptr<PhysicsSystem::Live> PhysicsSystem::live() const {
  const uint64_t version = engine_.structureVersion();
  if (live_ && live_->version == version) return live_;
  auto live = std::make_shared<Live>();
  live->version = version;
  for (Collider* c : engine_.findObjectsOfType<Collider>())
    if (!c->object().destroying() && c->live()) live->colliders.push_back(c);
  for (CharacterController* cc : engine_.findObjectsOfType<CharacterController>()) {
    SceneObject& o = cc->object();
    // A character with colliders of its own is seen through them.
    if (o.destroying() || !cc->isActiveAndEnabled() || o.getComponent<Collider>()) continue;
    live->characters.push_back(cc);
  }
  for (Rigidbody* rb : engine_.findObjectsOfType<Rigidbody>()) {
    SceneObject& o = rb->object();
    // The first body of an object moves it.
    if (o.destroying() || o.getComponent<Rigidbody>() != rb || !rb->isActiveAndEnabled()) continue;
    live->rigidbodies.push_back(rb);
  }
  live_ = live;
  return live;
}

// The object that moves a collider as a body: the nearest ancestor (or the
// object itself) with a rigid body or a character controller.
const SceneObject* PhysicsSystem::bodyOf(Live& live, const SceneObject& object) {
  // The answer is remembered for the life of the snapshot, null included, so an object without a
  // body has its ancestors walked only once.
  auto [it, fresh] = live.bodies.try_emplace(&object, nullptr);
  if (fresh)
    for (const SceneObject* o = &object; o; o = o->parent())
      if (isBody(*o)) {
        it->second = o;
        break;
      }
  return it->second;
}

void PhysicsSystem::beforeUpdate() {
  step(engine_.time().deltaTime);
}

void PhysicsSystem::step(double deltaTime) {
  // Bodies move first so that contacts are found at this step's positions.
  moveBodies(deltaTime);
  findContacts();
}

void PhysicsSystem::moveBodies(double deltaTime) {
  // With no time passing nothing moves, but step() still looks for contacts.
  if (deltaTime <= 0) return;
  const float dt = static_cast<float>(deltaTime);
  const std::shared_ptr<Live> live = this->live();
  const std::vector<Rigidbody*>& bodies = live->rigidbodies;
  if (bodies.empty()) return;
  std::vector<Collider*> solids;
  for (Collider* c : live->colliders)
    if (!c->isTrigger) solids.push_back(c);

  for (Rigidbody* rb : bodies) {
    // Cleared before the kinematic check, so a body switched to kinematic does not keep an old
    // landing.
    rb->grounded_ = false;
    if (rb->isKinematic) continue;
    SceneObject& obj = rb->object();
    // Gravity is added here, so a negative value pulls down; the character controller subtracts
    // its own. The move then uses the velocity already updated.
    if (rb->useGravity) rb->velocity.y += gravity * dt;
    glm::vec3 move = rb->velocity * dt;

    // The body's own solid shapes, as one box.
    bool haveShape = false;
    Bounds own;
    for (Collider* c : solids)
      if (c->object().isDescendantOf(&obj) || &c->object() == &obj) {
        Bounds b = c->worldBounds();
        own = haveShape ? Bounds{glm::min(own.min, b.min), glm::max(own.max, b.max)} : b;
        haveShape = true;
      }
    // A body without solid shapes lands as a single point at its position.
    if (!haveShape) own = {obj.position(), obj.position()};

    // Only downward motion is checked against solids; sideways and upward motion is not stopped.
    if (move.y < 0) {
      // Land on the highest solid top that the bottom passes on the way down.
      float bottom = own.min.y, target = bottom + move.y;
      float best = -std::numeric_limits<float>::infinity();
      for (Collider* c : solids) {
        if (&c->object() == &obj || c->object().isDescendantOf(&obj)) continue;
        Bounds b = c->worldBounds();
        // Compares footprints after the sideways part of the move. World bounds are used, so a
        // tilted solid is landed on at the top of its box.
        bool below = own.max.x + move.x >= b.min.x && own.min.x + move.x <= b.max.x &&
                     own.max.z + move.z >= b.min.z && own.min.z + move.z <= b.max.z;
        if (!below) continue;
        // A bottom at 0.05 moving by -0.1 has its target at -0.05, so a top at 0 lies between and
        // the move becomes -0.05. Testing the whole span keeps fast falls from skipping thin
        // solids, and the slack keeps a resting body on the top it stands on.
        if (b.max.y <= bottom + 1e-4f && b.max.y >= target) best = std::max(best, b.max.y);
      }
      if (best > -std::numeric_limits<float>::infinity()) {
        move.y = best - bottom;
        rb->velocity.y = 0;
        rb->grounded_ = true;
      }
    }
    obj.setPosition(obj.position() + move);
  }
}

namespace {

// A side of a possible contact.
struct Side {
  Component* component;
  Collider* collider;  // null for a character controller
  ShapeCore core;
  Bounds bounds;
  bool isTrigger;
  // The body is looked up only when a pair passes the bounds test. Once this is set, a null body
  // means that there is none.
  bool bodyKnown = false;
  const SceneObject* body = nullptr;
};

Bounds boundsOf(const ShapeCore& k) {
  if (k.kind == ShapeCore::Box) return k.box->worldBounds();
  // A point core has only its first point, so that one serves as both ends.
  return {glm::min(k.a, k.kind == ShapeCore::Segment ? k.b : k.a) - glm::vec3(k.radius),
          glm::max(k.a, k.kind == ShapeCore::Segment ? k.b : k.a) + glm::vec3(k.radius)};
}

// A shape's closest point or a ray's hit may round to a hair outside the
// shape's box: boxes that turn queries away are grown by far more than that.
constexpr float kBoxSlack = 1e-2f;

Bounds grown(const Bounds& b) {
  return {b.min - glm::vec3(kBoxSlack), b.max + glm::vec3(kBoxSlack)};
}

// Whether the ray's first `length` units pass through the box (grown).
bool segmentMeets(const Ray& ray, float length, const Bounds& box) {
  const Bounds b = grown(box);
  float t0 = 0.0f, t1 = length;
  for (int i = 0; i < 3; ++i) {
    const float o = ray.origin[i], d = ray.direction[i];
    if (std::abs(d) < 1e-12f) {
      if (o < b.min[i] || o > b.max[i]) return false;
      continue;
    }
    float near = (b.min[i] - o) / d, far = (b.max[i] - o) / d;
    if (near > far) std::swap(near, far);
    // The stretch of ray inside the box shrinks with each axis: the latest entry and the earliest
    // exit remain.
    t0 = std::max(t0, near);
    t1 = std::min(t1, far);
    // A stretch that is empty by no more than the slack still passes, since the exact shape test
    // decides afterwards.
    if (t0 > t1 + kBoxSlack) return false;
  }
  return true;
}

bool sideLive(const Component* c) {
  if (!c || !c->alive() || !c->isActiveAndEnabled()) return false;
  return true;
}

}  // namespace

void PhysicsSystem::findContacts() {
  const std::shared_ptr<Live> live = this->live();
  std::vector<Side> sides;
  sides.reserve(live->colliders.size() + live->characters.size());
  for (Collider* c : live->colliders) {
    // Worked out once for each side rather than for each pair. The cores stay valid through the
    // search because no handler runs until all pairs are found.
    ShapeCore k = coreOf(*c);
    sides.push_back({c, c, k, c->worldBounds(), c->isTrigger});
  }
  for (CharacterController* cc : live->characters) {
    ShapeCore k = coreOf(*cc);
    sides.push_back({cc, nullptr, k, boundsOf(k), false});
  }
  // Remembers the result in the side, as one side can appear in many pairs.
  auto body = [&](Side& s) {
    if (!s.bodyKnown) {
      s.body = bodyOf(*live, s.component->object());
      s.bodyKnown = true;
    }
    return s.body;
  };

  struct Pair {
    Collider* trigger;
    Component* other;
  };
  std::vector<Pair> now;
  for (size_t i = 0; i < sides.size(); ++i) {
    Side& a = sides[i];
    if (!a.isTrigger) continue;
    for (size_t j = 0; j < sides.size(); ++j) {
      Side& b = sides[j];
      if (i == j) continue;
      // Two triggers make one contact, not two.
      if (b.isTrigger && j < i) continue;
      // The box first: it turns away nearly every pair.
      if (!a.bounds.intersects(b.bounds)) continue;
      if (&a.component->object() == &b.component->object()) continue;
      const SceneObject* ba = body(a);
      const SceneObject* bb = body(b);
      // Scenery touching scenery is no contact: at least one side must belong to a body.
      if (!ba && !bb) continue;
      if (ba && ba == bb) continue;  // parts of one body
      // Of two triggers, the one earlier in the list is stored as the trigger, which is why
      // touching() looks both ways round.
      if (coresOverlap(a.core, b.core)) now.push_back({a.collider, b.component});
    }
  }

  auto same = [](const Contact& c, const Pair& p) {
    // A side that has died reads as null here and matches no pair, so its contact ends.
    return c.trigger.get() == p.trigger && c.other.get() == p.other;
  };
  // Exits first, in contact order.
  std::vector<Contact> kept, exits;
  for (auto& c : contacts_) {
    bool still = sideLive(c.trigger.get()) && sideLive(c.other.get()) &&
                 std::any_of(now.begin(), now.end(), [&](const Pair& p) { return same(c, p); });
    (still ? kept : exits).push_back(c);
  }
  // Replaced before any handler runs, so a handler that calls touching() finds the ended contacts
  // gone. The loops that notify go over local copies, because handlers can change this list.
  contacts_ = kept;
  for (auto& c : exits) notify(c, false);

  std::vector<Contact> enters;
  for (auto& p : now) {
    if (std::any_of(contacts_.begin(), contacts_.end(),
                    [&](const Contact& c) { return same(c, p); }))
      continue;
    SceneObject* t = &p.trigger->object();
    SceneObject* o = &p.other->object();
    // The references turn null when a side dies. The raw object pointers and component addresses
    // after them still tell which side it was.
    Contact c{p.trigger, p.other, t, o, t, o, p.trigger, p.other};
    contacts_.push_back(c);
    // Enters are told only after the whole list is stored, so the first handler already finds
    // every new contact in touching().
    enters.push_back(c);
  }
  for (auto& c : enters) {
    // An earlier handler may have ended this contact already.
    bool present = std::any_of(contacts_.begin(), contacts_.end(), [&](const Contact& k) {
      // Compares addresses without following them, so it works even when a side has died.
      return k.triggerKey == c.triggerKey && k.otherKey == c.otherKey;
    });
    if (present) notify(c, true);
  }
}

// The trigger's object hears first, then the other, each being given the opposite object.
void PhysicsSystem::notify(const Contact& c, bool enter) {
  SceneObject* t = c.triggerObject.get();
  SceneObject* o = c.otherObject.get();
  if (!t || !o) return;  // a side that is gone is told nothing and names nothing
  tellObject(engine_, *t, *o, enter);
  tellObject(engine_, *o, *t, enter);
}

// The dying object is named by its raw pointer because its reference may already be null. If the
// other side is gone too, nobody is told.
void PhysicsSystem::exitDying(const Contact& c, const SceneObject* dying) {
  // Only the side that stays hears of it; the dying side's components are gone.
  if (dying == c.triggerRaw && c.otherObject)
    tellObject(engine_, *c.otherObject.get(), *c.triggerRaw, false);
  else if (dying == c.otherRaw && c.triggerObject)
    tellObject(engine_, *c.triggerObject.get(), *c.otherRaw, false);
}

void PhysicsSystem::lateFrame() {
  // Every contact was alive at this frame's step, and destroyed objects stay
  // in memory until the frame ends: the raw pointers of dead sides are good.
  std::vector<Contact> exits;
  // Dead contacts leave the list before any handler runs, so each exit is told once and handlers
  // see the shorter list.
  std::erase_if(contacts_, [&](const Contact& c) {
    bool dead = !c.trigger || !c.other;
    if (dead) exits.push_back(c);
    return dead;
  });
  for (auto& c : exits) {
    if (!c.triggerObject)
      exitDying(c, c.triggerRaw);
    else if (!c.otherObject)
      exitDying(c, c.otherRaw);
    // A side whose component alone went: both objects remain.
    else
      notify(c, false);
  }
}

void PhysicsSystem::colliderDisabled(Collider& collider) {
  // A plain disable is seen by the next step; a dying object will not be there.
  if (collider.object().destroying()) colliderDestroyed(collider);
}

void PhysicsSystem::colliderDestroyed(Collider& collider) {
  std::vector<Contact> exits;
  // Matches by address, so it does not depend on whether the references still resolve. The contact
  // may hold the collider on either side.
  std::erase_if(contacts_, [&](const Contact& c) {
    bool hit = c.triggerKey == &collider || c.otherKey == &collider;
    if (hit) exits.push_back(c);
    return hit;
  });
  for (auto& c : exits) {
    if (collider.object().destroying())
      exitDying(c, &collider.object());
    else
      notify(c, false);
  }
}

bool PhysicsSystem::touching(const Collider& trigger, const Component& other) const {
  return std::any_of(contacts_.begin(), contacts_.end(), [&](const Contact& c) {
    return (c.triggerKey == &trigger && c.otherKey == &other) ||
           (c.triggerKey == &other && c.otherKey == &trigger);
  });
}

std::vector<RaycastHit> PhysicsSystem::raycastAll(glm::vec3 origin, glm::vec3 direction,
                                                  float maxDistance, bool hitTriggers) const {
  std::vector<RaycastHit> hits;
  float len = glm::length(direction);
  // Written as a negated test so that a distance that is not a number is turned away too.
  if (len < 1e-8f || !(maxDistance > 0)) return hits;
  Ray ray{origin, direction / len};
  const std::shared_ptr<Live> live = this->live();
  for (Collider* c : live->colliders) {
    if (c->isTrigger && !hitTriggers) continue;
    // The cheap box test comes first and the shape's own ray cast settles what is left.
    if (!segmentMeets(ray, maxDistance, c->worldBounds())) continue;
    float d;
    glm::vec3 n;
    if (c->raycast(ray, maxDistance, d, n))
      hits.push_back({&c->object(), c, ray.origin + ray.direction * d, n, d});
  }
  // Colliders at equal distance keep the snapshot's order. Those that hold the origin have
  // distance 0 and come first.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return hits;
}

std::optional<RaycastHit> PhysicsSystem::raycast(glm::vec3 origin, glm::vec3 direction,
                                                 float maxDistance, bool hitTriggers) const {
  auto hits = raycastAll(origin, direction, maxDistance, hitTriggers);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

// Sweeps a sphere and reports the nearest collider whose gap to the moving centre falls to the
// radius. The distance returned is how far the centre travels, not the distance to the contact
// point.
std::optional<RaycastHit> PhysicsSystem::sphereCast(
    glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
    const std::function<bool(const Collider&)>& skip) const {
  const float len = glm::length(direction);
  if (len < 1e-8f || !(maxDistance > 0)) return std::nullopt;
  const glm::vec3 dir = direction / len;
  radius = std::max(radius, 0.0f);
  const glm::vec3 end = origin + dir * maxDistance;
  const Bounds sweep{glm::min(origin, end) - glm::vec3(radius),
                     glm::max(origin, end) + glm::vec3(radius)};
  auto gap = [](const Collider& c, glm::vec3 p) { return glm::length(c.closestPoint(p) - p); };
  std::optional<RaycastHit> best;
  const std::shared_ptr<Live> live = this->live();
  for (Collider* c : live->colliders) {
    if (c->isTrigger || !c->worldBounds().intersects(sweep) || (skip && skip(*c))) continue;
    // The search shrinks to the best hit so far, so later colliders are examined only in front of
    // it.
    const float limit = best ? best->distance : maxDistance;
    float hit = -1.0f;
    if (radius <= 0.0f || gap(*c, origin) <= radius) {
      // Already touching at the start: only where the line goes in counts.
      float d;
      glm::vec3 n;
      // A distance of 0 means that the origin is inside the shape, and that is not reported.
      if (c->raycast({origin, dir}, limit, d, n) && d > 0.0f) hit = d;
    } else {
      // March in steps shorter than the radius, then close in on the contact.
      const float step = std::max(radius * 0.5f, 0.01f);
      float free = 0.0f;
      // The last step is cut to end exactly at the limit, so the far end is tested as well.
      for (float t = std::min(step, limit);; t = std::min(t + step, limit)) {
        if (gap(*c, origin + dir * t) <= radius) {
          float touching = t;
          // Ten halvings narrow a step of 0.2 to about 0.0002.
          for (int i = 0; i < 10; ++i) {
            const float mid = (free + touching) * 0.5f;
            (gap(*c, origin + dir * mid) <= radius ? touching : free) = mid;
          }
          // Takes the clear end of the range, so the sphere stops just short of contact.
          hit = free;
          break;
        }
        free = t;
        if (t >= limit) break;
      }
    }
    if (hit < 0.0f || (best && hit >= best->distance)) continue;
    const glm::vec3 centre = origin + dir * hit;
    const glm::vec3 point = c->closestPoint(centre);
    const glm::vec3 away = centre - point;
    const float a = glm::length(away);
    // The normal points from the surface to the sphere's centre. With the centre on the surface
    // there is no such direction, and it faces back along the sweep.
    best = RaycastHit{&c->object(), c, point, a > 1e-6f ? away / a : -dir, hit};
  }
  return best;
}

std::vector<Collider*> PhysicsSystem::overlapSphere(glm::vec3 center, float radius,
                                                    bool hitTriggers) const {
  std::vector<Collider*> out;
  const Bounds around = grown({center - glm::vec3(radius), center + glm::vec3(radius)});
  const std::shared_ptr<Live> live = this->live();
  for (Collider* c : live->colliders) {
    if (c->isTrigger && !hitTriggers) continue;
    if (!around.intersects(c->worldBounds())) continue;
    // A centre inside a shape is its own closest point, so that collider is included. Results
    // follow the snapshot's order, not distance.
    if (glm::length(c->closestPoint(center) - center) <= radius) out.push_back(c);
  }
  return out;
}

nlohmann::json PhysicsSystem::state() const {
  nlohmann::json contacts = nlohmann::json::array();
  // Contacts with a side already gone are left out, as there is no path to name it by.
  for (auto& c : contacts_)
    if (c.triggerObject && c.otherObject)
      contacts.push_back({{"trigger", c.triggerObject->path()}, {"other", c.otherObject->path()}});
  return {{"contacts", contacts}};
}

}  // namespace engine

void engine::Rigidbody::onEnable() {
  // Asking for the system here means that bodies are stepped even in a scene without colliders.
  engine().system<PhysicsSystem>();
}

ENGINE_COMPONENT(engine::Rigidbody, "Rigidbody") {
  t.field("isKinematic", &engine::Rigidbody::isKinematic)
      .field("useGravity", &engine::Rigidbody::useGravity)
      .field("velocity", &engine::Rigidbody::velocity)
      .op("SetKinematic", &engine::Rigidbody::SetKinematic)
      .op("SetUseGravity", &engine::Rigidbody::SetUseGravity);
}
