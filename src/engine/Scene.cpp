/*
 * Keeps a scene's ordered list of owned roots and finds objects among them by path. Attaching and
 * detaching a root both tell the engine that the structure changed, and lookup passes the engine's
 * structure version along with the name index.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <functional>

#include "engine/Engine.h"

namespace engine {

Scene::~Scene() {
  // Destroys the objects while rootIndex_ still exists; left to member order, the index would go
  // first.
  roots_.clear();
}

SceneObject* Scene::find(std::string_view path) const {
  if (path.empty()) return nullptr;
  return SceneObject::findAmong(roots_, &rootIndex_, engine_.structureVersion(), path);
}

void Scene::attachRoot(std::unique_ptr<SceneObject> object, size_t index) {
  SceneObject* o = object.get();
  engine_.structureChanged();
  o->parent_ = nullptr;
  o->moved();
  std::function<void(SceneObject&)> setScene = [&](SceneObject& x) {
    x.scene_ = this;
    for (auto& ch : x.children_) setScene(*ch);
  };
  setScene(*o);
  // An index past the end appends: with 3 roots, 9 becomes 3.
  index = std::min(index, roots_.size());
  roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
}

std::unique_ptr<SceneObject> Scene::detachRoot(SceneObject* object) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == object; });
  if (it == roots_.end()) return nullptr;
  engine_.structureChanged();
  auto owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

}  // namespace engine
