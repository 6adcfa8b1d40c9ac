// Components' lifecycle: waking, enabling and disabling with their objects,
// and destruction, carried out at the end of the frame.

#include "engine/Engine.h"

#include <algorithm>
#include <vector>

namespace engine {

// Destruction requested while the engine walks objects (waking a scene, say)
// waits until the outermost walk is done, so the walk never reads freed
// objects; outside a frame it is then carried out at once.
class Engine::DeferScope {
 public:
  explicit DeferScope(Engine& e) : e_(e) { ++e_.deferDepth_; }
  ~DeferScope() {
    if (--e_.deferDepth_ == 0 && !e_.inFrame_) e_.flushDestroyed();
  }

 private:
  Engine& e_;
};

void Engine::awakeComponent(Component& c) {
  if (c.awoken_ || c.destroying_) return;
  c.awoken_ = true;
  structureChanged();
  guard(&c, "awake", [&c] { c.awake(); });
}

void Engine::enableComponent(Component& c) {
  if (!c.awoken_) awakeComponent(c);
  if (c.enabledCalled_ || !c.enabled_ || !c.alive() || !c.object().activeInHierarchy()) return;
  c.enabledCalled_ = true;
  guard(&c, "onEnable", [&c] { c.onEnable(); });
}

void Engine::disableComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  guard(&c, "onDisable", [&c] { c.onDisable(); });
}

void Engine::componentAdded(Component& c) {
  DeferScope defer(*this);
  if (!c.object().activeInHierarchy()) return;
  awakeComponent(c);
  if (c.enabled_) enableComponent(c);
}

namespace {

// Pre-order over a subtree, children in order, without recursion. `fn`
// returns whether to go below the object. The stack lives on the call's own
// frame until a subtree is wider or deeper than it: teardown walks every
// object several times.
template <class F>
void walkSubtree(SceneObject& root, F&& fn) {
  constexpr size_t kLocal = 64;
  SceneObject* local[kLocal];
  size_t n = 0;
  std::vector<SceneObject*> more;  // pushed after `local` filled up, so popped first
  auto push = [&](SceneObject* o) {
    if (n < kLocal && more.empty())
      local[n++] = o;
    else
      more.push_back(o);
  };
  push(&root);
  while (n > 0 || !more.empty()) {
    SceneObject* o;
    if (!more.empty()) {
      o = more.back();
      more.pop_back();
    } else {
      o = local[--n];
    }
    if (!fn(*o)) continue;
    const auto& children = o->children();
    for (size_t i = children.size(); i-- > 0;) push(children[i].get());
  }
}

}  // namespace

void Engine::activateSubtree(SceneObject& root) {
  DeferScope defer(*this);
  std::vector<Ref<SceneObject>> order;
  walkSubtree(root, [&](SceneObject& o) {
    if (!o.activeSelf()) return false;
    order.emplace_back(&o);
    return true;
  });
  for (auto& ref : order) {
    SceneObject* o = ref.get();
    if (!o || !o->activeInHierarchy()) continue;
    // Index loop: awake may add components.
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      if (!c->alive() || !o->activeInHierarchy()) continue;
      awakeComponent(*c);
      if (c->enabled_ && o->activeInHierarchy()) enableComponent(*c);
    }
  }
}

void Engine::deactivateSubtree(SceneObject& root) {
  DeferScope defer(*this);
  std::vector<Ref<SceneObject>> order;
  walkSubtree(root, [&](SceneObject& o) {
    if (&o != &root && !o.activeSelf()) return false;
    order.emplace_back(&o);
    return true;
  });
  for (auto& ref : order) {
    SceneObject* o = ref.get();
    if (!o) continue;
    stopSequencesOf(*o);
    for (size_t i = 0; i < o->components().size(); ++i) disableComponent(*o->components()[i]);
  }
}

void Engine::destroy(SceneObject& object) {
  if (object.destroying_) return;
  structureChanged();
  // The callbacks of the end of the frame still need to know what was enabled.
  walkSubtree(object, [&](SceneObject& o) {
    o.destroying_ = true;
    stopSequencesOf(o);
    for (auto& c : o.components()) {
      c->destroying_ = true;
      c->markDead();
    }
    o.markDead();
    return true;
  });
  pendingRaw_.push_back(&object);
  if (!inFrame_ && deferDepth_ == 0) flushDestroyed();
}

void Engine::destroy(Component& component) {
  if (component.destroying_) return;
  structureChanged();
  component.destroying_ = true;
  stopSequences(component);
  component.markDead();
  pendingRawComponents_.push_back(&component);
  if (!inFrame_ && deferDepth_ == 0) flushDestroyed();
}

// Parts of the subtree already torn down in this flush (a child destroyed
// before its parent) are skipped: their hooks ran once.
void Engine::finalizeObject(SceneObject& object) {
  walkSubtree(object, [&](SceneObject& o) {
    if (o.finalized_) return false;
    for (auto& c : o.components()) disableComponent(*c);
    return true;
  });
  walkSubtree(object, [&](SceneObject& o) {
    if (o.finalized_) return false;
    for (auto& c : o.components())
      if (c->awoken_) guard(c.get(), "onDestroy", [&c] { c->onDestroy(); });
    return true;
  });
}

void Engine::setSubtreeAlive(SceneObject& root, bool alive) {
  structureChanged();
  walkSubtree(root, [&](SceneObject& o) {
    if (o.finalized_) return false;
    o.liveness()->alive = alive;
    for (auto& c : o.components())
      if (c->destroying_) c->liveness()->alive = alive;
    return true;
  });
}

void Engine::flushDestroyed() {
  // Drop finished or stopped sequences first: their frames may refer to
  // components about to go.
  pruneSequences();
  while (!pendingRaw_.empty() || !pendingRawComponents_.empty()) {
    structureChanged();
    auto comps = std::move(pendingRawComponents_);
    pendingRawComponents_.clear();
    for (Component* c : comps) {
      disableComponent(*c);
      if (c->awoken_) guard(c, "onDestroy", [c] { c->onDestroy(); });
      auto& list = c->object_->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }
    auto objs = std::move(pendingRaw_);
    pendingRaw_.clear();
    for (SceneObject* o : objs) {
      // Its own teardown hooks may still reach the rest of the dying subtree
      // (a cutscene hiding its own props); everyone else already reads it as gone.
      setSubtreeAlive(*o, true);
      finalizeObject(*o);
      setSubtreeAlive(*o, false);
      o->finalized_ = true;
    }
    pruneSequences();
    // Out of their parents and scenes in one pass per list, then freed in
    // the order they were destroyed: a scene of many roots unloads in
    // linear time.
    std::vector<std::unique_ptr<SceneObject>> freed;
    freed.reserve(objs.size());
    auto sweep = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
      auto keep = list.begin();
      for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->finalized_ && (*it)->destroying_) {
          (*it)->parent_ = nullptr;
          (*it)->moved();
          freed.push_back(std::move(*it));
        } else {
          if (keep != it) *keep = std::move(*it);
          ++keep;
        }
      }
      list.erase(keep, list.end());
    };
    std::vector<SceneObject*> parents;
    std::vector<Scene*> scenes;
    for (SceneObject* o : objs) {
      if (o->parent_ && !o->parent_->sweepQueued_) {
        o->parent_->sweepQueued_ = true;
        parents.push_back(o->parent_);
      } else if (!o->parent_ && o->scene_ && !o->scene_->sweepQueued_) {
        o->scene_->sweepQueued_ = true;
        scenes.push_back(o->scene_);
      }
    }
    for (SceneObject* p : parents) {
      p->sweepQueued_ = false;
      sweep(p->children_);
    }
    for (Scene* sc : scenes) {
      sc->sweepQueued_ = false;
      sweep(sc->roots_);
    }
    freed.clear();
    structureChanged();
  }
}

}  // namespace engine
