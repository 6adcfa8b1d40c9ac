#pragma once

#include <string>

#include "engine/ClassWide.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"

namespace engine {

// The scene singleton of a manager class: `T::Instance()` returns the stored
// live instance, else the first active one found in the loaded scenes, else a
// new object named after the class carrying a new one. A second component
// created while a live instance is stored destroys its whole object.
//   class GameManager : public engine::SceneSingleton<GameManager> { ... };
template <class T>
class SceneSingleton : public Component {
 public:
  static T* Instance() {
    (void)kept_;
    if (T* t = instance_.get()) return t;
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    if (T* found = engine->findObjectOfType<T>()) {
      instance_.reset(found);
      return found;
    }
    SceneObject& obj = engine->createObject(className());
    T& created = obj.addComponent<T>();
    instance_.reset(&created);
    return &created;
  }

  // The live instance if one is stored, without finding or making one: for
  // code that asks whether the manager is there at all.
  static T* StoredInstance() { return instance_.get(); }

  void awake() final {
    (void)kept_;
    T* self = static_cast<T*>(this);
    if (T* current = instance_.get(); current && current != self) {
      engine().destroy(object());
      return;
    }
    instance_.reset(self);
    singletonAwake();
  }

 protected:
  // What a manager does when it wakes as the instance.
  virtual void singletonAwake() {}

 private:
  static std::string className() {
    const TypeInfo* info = TypeRegistry::instance().find(typeid(T));
    return info ? info->name : std::string("Singleton");
  }
  static inline Ref<T> instance_;
  static inline const bool kept_ = ClassWide::keep(instance_);
};

}  // namespace engine
