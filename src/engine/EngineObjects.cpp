// Making objects and scenes: new ones, deep copies, and objects kept across
// scene loads.

#include "engine/Engine.h"

#include <unordered_map>

#include "engine/Reflection.h"

namespace engine {

// Made on first use and held outside scenes_, so a Single load, which empties scenes_, leaves it
// alone. It takes handle 0 and does not advance nextSceneHandle_.
Scene& Engine::persistentScene() {
  if (!persistent_) persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", 0);
  return *persistent_;
}

// The active scene is the front of scenes_, the one loaded longest ago. With none loaded, an empty
// "Untitled" scene is made, so callers can rely on a valid reference.
Scene& Engine::activeScene() {
  if (scenes_.empty()) return createScene("Untitled");
  return *scenes_.front();
}

Scene& Engine::createScene(std::string name) {
  structureChanged();
  scenes_.push_back(std::make_unique<Scene>(*this, std::move(name), nextSceneHandle_++));
  return *scenes_.back();
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
  auto obj = std::make_unique<SceneObject>(*this, std::move(name));
  // Taken before the move below, which leaves obj null; the object itself stays at the same
  // address.
  SceneObject& ref = *obj;
  if (parent)
    parent->attachChild(std::move(obj), parent->children().size());
  else {
    Scene& s = activeScene();
    s.attachRoot(std::move(obj), s.roots().size());
  }
  return ref;
}

SceneObject& Engine::createObjectIn(Scene& scene, std::string name) {
  auto obj = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *obj;
  scene.attachRoot(std::move(obj), scene.roots().size());
  return ref;
}

// Copies in two passes: first the whole subtree, recording original-to-clone pairs in map, then
// the references inside the cloned fields. One pass would not do, since a field may point at an
// object that is copied later.
SceneObject& Engine::instantiate(const SceneObject& original, glm::vec3 position,
                                 glm::quat rotation, SceneObject* parent) {
  std::unordered_map<const Object*, Object*> map;
  std::vector<std::pair<const Component*, Component*>> comps;
  std::function<std::unique_ptr<SceneObject>(const SceneObject&)> copy =
      [&](const SceneObject& src) {
        auto dst = std::make_unique<SceneObject>(*this, src.name());
        dst->tag_ = src.tag_;
        dst->active_ = src.active_;
        dst->localPosition_ = src.localPosition_;
        dst->localRotation_ = src.localRotation_;
        dst->localScale_ = src.localScale_;
        map[&src] = dst.get();
        for (auto& c : src.components()) {
          if (!c->alive() || !c->type_ || !c->type_->create) {
            log_.warning("instantiate: " + c->describe() + " cannot be copied");
            continue;
          }
          auto clone = c->type_->create();
          clone->type_ = c->type_;
          clone->attachTo(*dst);
          clone->enabled_ = c->enabled_;
          // References still point at the originals here; the remap pass below redirects them.
          for (auto& f : c->type_->fields) f.copy(clone.get(), c.get());
          map[c.get()] = clone.get();
          comps.emplace_back(c.get(), clone.get());
          dst->components_.push_back(std::move(clone));
        }
        for (auto& ch : src.children()) {
          if (ch->destroying()) continue;
          auto cc = copy(*ch);
          cc->parent_ = dst.get();
          dst->children_.push_back(std::move(cc));
        }
        return dst;
      };
  auto root = copy(original);
  RefRemap remap = [&](Object* o) -> Object* {
    auto it = map.find(o);
    // A target outside the copied subtree is not in the map and stays shared with the original.
    return it == map.end() ? o : it->second;
  };
  for (auto& [src, dst] : comps)
    for (auto& f : dst->type_->fields) f.remap(dst, remap);

  SceneObject& ref = *root;
  if (parent)
    parent->attachChild(std::move(root), parent->children().size());
  else {
    // A copy of an object in the persistent scene goes to the active scene instead, so it does not
    // outlive scene loads by inheritance.
    Scene& s = original.scene() && original.scene() != persistent_.get() ? *original.scene()
                                                                         : activeScene();
    s.attachRoot(std::move(root), s.roots().size());
  }
  // Placed after attaching and before activation, so that components wake at the final pose.
  ref.setPositionAndRotation(position, rotation);
  if (ref.activeInHierarchy()) activateSubtree(ref);
  return ref;
}

// Moves the whole tree that holds the object, since scenes own roots.
void Engine::dontDestroyOnLoad(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent()) root = root->parent();
  // This call also creates the persistent scene, which the use of persistent_ below depends on.
  if (root->scene() == &persistentScene()) return;
  Scene* from = root->scene();
  if (!from) return;
  auto owned = from->detachRoot(root);
  if (owned) persistent_->attachRoot(std::move(owned), persistent_->roots().size());
}

}  // namespace engine
