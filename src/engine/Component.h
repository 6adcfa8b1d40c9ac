#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Sequence.h"

namespace engine {

class Engine;
class TypeInfo;
struct PointerEvent;

// Base of every behaviour attached to a scene object. The engine calls the
// hooks below at fixed moments; see docs/engine.md for their order.
class Component : public Object {
 public:
  ~Component() override;

  SceneObject& object() const { return *object_; }
  Engine& engine() const { return *engine_; }
  const TypeInfo& type() const { return *type_; }
  const std::string& typeName() const;
  // "Object/Path (Type)", for log lines.
  std::string describe() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Timed sequences. A started sequence runs at once up to its first wait.
  void startSequence(Sequence sequence);
  void stopAllSequences();

  // Lifecycle hooks.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  // Trigger volumes: another collider entered or left a trigger on this
  // object (or this object's collider entered a trigger).
  virtual void onTriggerEnter(SceneObject& /*other*/) {}
  virtual void onTriggerExit(SceneObject& /*other*/) {}
  // Pointer presses and drags on a collider of this object.
  virtual void onPointerDown(const PointerEvent& /*e*/) {}
  virtual void onPointerDrag(const PointerEvent& /*e*/) {}
  virtual void onPointerUp(const PointerEvent& /*e*/) {}

 private:
  friend class Engine;
  friend class SceneObject;
  friend class TypeInfo;
  friend class SceneBuilder;

  void attachTo(SceneObject& object) {
    object_ = &object;
    engine_ = &object.engine();
  }

  SceneObject* object_ = nullptr;
  // Held here as well: every update reads the frame's time through it, and
  // the object's own line need not be fetched for that.
  Engine* engine_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not
  bool started_ = false;
  bool destroying_ = false;
};

template <class T>
T* SceneObject::getComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (auto& child : children_)
    if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
T* SceneObject::getComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent())
    if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  addComponent(std::move(component));
  return ref;
}

}  // namespace engine
