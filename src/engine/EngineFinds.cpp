// Finding scenes and objects by name, path, tag, and walking them all.

#include "engine/Engine.h"

namespace engine {

// Walks parents before children, the persistent scene last. With includeInactive false, an
// inactive object cuts off its whole subtree, so testing activeSelf on the way down from the roots
// is enough. Objects marked for destruction are still visited; callers filter them.
void Engine::forEachObject(const std::function<void(SceneObject&)>& fn,
                           bool includeInactive) const {
  std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
    if (!includeInactive && !o.activeSelf()) return;
    fn(o);
    // Index loop: the callback may add children.
    for (size_t i = 0; i < o.children().size(); ++i) visit(*o.children()[i]);
  };
  auto visitScene = [&](const Scene& s) {
    for (size_t i = 0; i < s.roots().size(); ++i) visit(*s.roots()[i]);
  };
  for (size_t i = 0; i < scenes_.size(); ++i) visitScene(*scenes_[i]);
  if (persistent_) visitScene(*persistent_);
}

Scene* Engine::findScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  if (persistent_ && persistent_->name() == name) return persistent_.get();
  return nullptr;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  forEachObject(
      [&](SceneObject& o) {
        // The walk cannot be stopped early, so testing found keeps later matches from replacing
        // the first.
        if (!found && !o.destroying() && o.compareTag(tag)) found = &o;
      },
      false);
  return found;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  forEachObject(
      [&](SceneObject& o) {
        if (!o.destroying() && o.compareTag(tag)) out.push_back(&o);
      },
      false);
  return out;
}

SceneObject* Engine::findObject(std::string_view path) const {
  // "Scene:Root/Child" picks one loaded scene.
  if (auto colon = path.find(':'); colon != std::string_view::npos) {
    auto sceneName = path.substr(0, colon);
    // A slash before the colon makes the colon part of an object's name: "Level:Root/A" looks for
    // "Root/A" in Level, while "Root/A:B" falls through to the search of all scenes.
    if (sceneName.find('/') == std::string_view::npos) {
      Scene* scene = findScene(sceneName);
      // An unknown scene name gives null without trying the other scenes.
      return scene ? scene->find(path.substr(colon + 1)) : nullptr;
    }
  }
  for (auto& s : scenes_)
    if (SceneObject* o = s->find(path)) return o;
  if (persistent_) return persistent_->find(path);
  return nullptr;
}

}  // namespace engine
