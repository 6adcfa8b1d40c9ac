#include "engine/Engine.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "engine/AtomicFile.h"
#include "engine/Reflection.h"
#include "engine/SceneLoader.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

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

struct Engine::SequenceEntry {
  uint64_t id = 0;    // start order
  uint32_t slot = 0;  // in the sequence table
  // Bumped at every reschedule: timers queued for an earlier wait are stale.
  uint32_t generation = 0;
  Ref<Component> owner;
  const Component* ownerKey = nullptr;
  Sequence::Handle handle;
  Sequence::WaitKind kind = Sequence::WaitKind::None;
  double wakeGame = 0.0;
  double wakeReal = 0.0;
  uint64_t minFrame = 0;
  std::function<bool()> predicate;
  bool stopped = false;
  bool running = false;
};

Engine* Engine::current() {
  return g_current;
}

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  log_.setConsole(config_.console);
  std::filesystem::path file;
  if (!config_.dataDir.empty()) file = config_.dataDir / "settings.json";
  settings_ = std::make_unique<Settings>(file, log_);
  g_current = this;
}

Engine::~Engine() {
  Engine* previous = g_current;
  g_current = this;
  shutdown();
  systemOrder_.clear();
  systemsByType_.clear();
  g_current = previous == this ? nullptr : previous;
}

void Engine::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  settings_->save();
  while (!scenes_.empty()) unloadScene(*scenes_.front());
  if (persistent_) {
    auto p = std::move(persistent_);
    // Outside a frame destroy() frees at once and shrinks the root list.
    std::vector<SceneObject*> roots;
    for (auto& r : p->roots_) roots.push_back(r.get());
    for (SceneObject* r : roots) destroy(*r);
    flushDestroyed();
  }
  for (auto& e : sequenceSlots_)
    if (e && e->handle) e->handle.destroy();
  sequenceSlots_.clear();
  freeSequenceSlots_.clear();
  sequencesByOwner_.clear();
  stoppedSequences_.clear();
  polled_.clear();
  gameTimers_ = TimerWheel<SequenceTimer>();
  realTimers_ = TimerWheel<SequenceTimer>();
}

// ---- frame ------------------------------------------------------------------

void Engine::hold(const std::string& reason, bool on) {
  auto it = std::find(holds_.begin(), holds_.end(), reason);
  if (on == (it != holds_.end())) return;
  if (on)
    holds_.push_back(reason);
  else
    holds_.erase(it);
  char when[32];
  std::snprintf(when, sizeof when, "%.3f", time_.time);
  log_.info(std::string(on ? "hold: " : "release: ") + reason + " at " + when + " s");
}

bool Engine::heldBy(const std::string& reason) const {
  return std::find(holds_.begin(), holds_.end(), reason) != holds_.end();
}

void Engine::step(double realDelta) {
  g_current = this;
  inFrame_ = true;
  if (realDelta < 0) realDelta = 0;
  time_.frame++;
  time_.unscaledDeltaTime = realDelta;
  time_.deltaTime = holds_.empty() ? realDelta * time_.timeScale : 0.0;
  time_.time += time_.deltaTime;
  time_.realtime += realDelta;
  log_.setStamp(time_.frame, time_.time);

  if (!posted_.empty()) {
    auto posted = std::move(posted_);
    posted_.clear();
    for (auto& fn : posted) guard(nullptr, "posted call", fn);
  }
  if (!pendingLoads_.empty()) applyPendingLoads(false);

  // A copy: a system may be created while the systems run.
  auto runSystems = [this](auto hook) {
    systemsScratch_.assign(systemOrder_.begin(), systemOrder_.end());
    for (auto* s : systemsScratch_) guard(nullptr, s->name(), [s, hook] { (s->*hook)(); });
  };
  runSystems(&EngineSystem::beforeUpdate);

  // The lists are those of the frame's start: whatever wakes during the
  // frame first runs in the next one. While nothing has changed since they
  // were made, every entry is known to be alive, enabled and active.
  if (listVersion_ != structureVersion_) rebuildFrameLists();
  if (unstarted_) {
    unstarted_ = 0;
    for (auto& r : frameList_) {
      Component* c = r.get();
      if (!c || c->started_) continue;
      if (!c->isActiveAndEnabled()) {
        ++unstarted_;
        continue;
      }
      c->started_ = true;
      guard(c, "start", [c] { c->start(); });
    }
  }
  runPass(updateList_, updateRefs_, "update", [](Component* c) { c->update(); });
  runSequences();
  runSystems(&EngineSystem::afterUpdate);
  runPass(lateList_, lateRefs_, "lateUpdate", [](Component* c) { c->lateUpdate(); });
  runSystems(&EngineSystem::lateFrame);

  flushDestroyed();
  applyPendingLoads(true);
  inFrame_ = false;
}

// One pass of the frame over a list made at its start. While the scene's
// structure is as it was, the list's entries are known to be good and are
// called straight away; after a change in the middle of the pass (a component
// added, destroyed, disabled...), each remaining entry is checked again
// through its reference.
template <class Call>
void Engine::runPass(const std::vector<Component*>& list, const std::vector<Ref<Component>>& refs,
                     const char* what, Call call) {
  Component* const* items = list.data();
  const size_t n = list.size();
  const uint64_t version = listVersion_;
  size_t i = 0;
  for (; i < n && structureVersion_ == version; ++i) {
    Component* c = items[i];
    if (i + 16 < n) __builtin_prefetch(items[i + 16]);
    guard(c, what, [c, &call] { call(c); });
  }
  for (; i < n; ++i) {
    Component* c = refs[i].get();
    if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
    guard(c, what, [c, &call] { call(c); });
  }
}

void Engine::post(std::function<void()> fn) {
  posted_.push_back(std::move(fn));
}

void Engine::rebuildFrameLists() {
  std::vector<Component*> list;
  collect(list, true);
  frameList_.assign(list.begin(), list.end());
  updateList_.clear();
  lateList_.clear();
  unstarted_ = 0;
  for (Component* c : list) {
    if (!c->started_) ++unstarted_;
    if (!c->type_ || c->type_->hasUpdate) updateList_.push_back(c);
    if (!c->type_ || c->type_->hasLateUpdate) lateList_.push_back(c);
  }
  updateRefs_.assign(updateList_.begin(), updateList_.end());
  lateRefs_.assign(lateList_.begin(), lateList_.end());
  listVersion_ = structureVersion_;
}

void Engine::collect(std::vector<Component*>& out, bool activeOnly) const {
  forEachObject(
      [&](SceneObject& o) {
        if (o.destroying()) return;
        for (auto& c : o.components())
          if (c->alive() && (!activeOnly || (c->enabled_ && c->awoken_))) out.push_back(c.get());
      },
      !activeOnly);
}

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

// ---- errors -----------------------------------------------------------------

void Engine::reportError(const Component* where, const char* what, const std::string& message) {
  std::string line = (where ? where->describe() + ": " : std::string()) + what + ": " + message;
  // A broken reference would otherwise repeat every frame.
  if (reported_.insert(line).second) log_.error(line);
}

// ---- lifecycle --------------------------------------------------------------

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

// ---- objects ----------------------------------------------------------------

Scene& Engine::persistentScene() {
  if (!persistent_) persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", 0);
  return *persistent_;
}

Scene* Engine::findScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  if (persistent_ && persistent_->name() == name) return persistent_.get();
  return nullptr;
}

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
    return it == map.end() ? o : it->second;
  };
  for (auto& [src, dst] : comps)
    for (auto& f : dst->type_->fields) f.remap(dst, remap);

  SceneObject& ref = *root;
  if (parent)
    parent->attachChild(std::move(root), parent->children().size());
  else {
    Scene& s = original.scene() && original.scene() != persistent_.get() ? *original.scene()
                                                                         : activeScene();
    s.attachRoot(std::move(root), s.roots().size());
  }
  ref.setPositionAndRotation(position, rotation);
  if (ref.activeInHierarchy()) activateSubtree(ref);
  return ref;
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

void Engine::dontDestroyOnLoad(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent()) root = root->parent();
  if (root->scene() == &persistentScene()) return;
  Scene* from = root->scene();
  if (!from) return;
  auto owned = from->detachRoot(root);
  if (owned) persistent_->attachRoot(std::move(owned), persistent_->roots().size());
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  forEachObject(
      [&](SceneObject& o) {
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
    if (sceneName.find('/') == std::string_view::npos) {
      Scene* scene = findScene(sceneName);
      return scene ? scene->find(path.substr(colon + 1)) : nullptr;
    }
  }
  for (auto& s : scenes_)
    if (SceneObject* o = s->find(path)) return o;
  if (persistent_) return persistent_->find(path);
  return nullptr;
}

std::vector<EngineSystem*> Engine::systems() const {
  return systemOrder_;
}

// ---- scenes -----------------------------------------------------------------

bool Engine::isPlainSceneName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
  for (char ch : name) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == ' ';
    if (!ok) return false;
  }
  return true;
}

bool Engine::loadScene(const std::string& name, LoadMode mode) {
  if (!isPlainSceneName(name)) {
    log_.error("scene load refused: \"" + name + "\" is not a plain scene name");
    return false;
  }
  if (inFrame_) {
    pendingLoads_.push_back({name, mode, time_.frame, nullptr});
    return true;
  }
  return performLoad(name, mode, nullptr);
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name, LoadMode mode) {
  auto op = std::make_shared<AsyncLoad>();
  if (!isPlainSceneName(name)) {
    op->done = op->failed = true;
    op->error = "\"" + name + "\" is not a plain scene name";
    log_.error("scene load refused: " + op->error);
    return op;
  }
  pendingLoads_.push_back({name, mode, time_.frame + 1, op});
  return op;
}

void Engine::applyPendingLoads(bool /*fromFrameEnd*/) {
  // Loads may queue further loads; those wait for their own frame.
  std::vector<PendingLoad> due, later;
  for (auto& p : pendingLoads_) (p.notBeforeFrame <= time_.frame ? due : later).push_back(p);
  pendingLoads_ = std::move(later);
  for (auto& p : due) {
    std::string error;
    bool ok = performLoad(p.name, p.mode, &error);
    if (p.async) {
      p.async->done = true;
      p.async->failed = !ok;
      p.async->error = error;
    }
  }
}

bool Engine::performLoad(const std::string& name, LoadMode mode, std::string* error) {
  const auto file = config_.sceneDir / (name + ".json");
  auto fail = [&](const std::string& msg) {
    log_.error("scene load failed: " + msg);
    if (error) *error = msg;
    return false;
  };
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    return fail("scene \"" + name + "\" not found (" + file.string() + ")");
  std::string text, why;
  if (!readWholeFile(file, text, why, SceneLoader::kMaxSceneBytes))
    return fail("scene \"" + name + "\": " + file.string() + " " + why);
  std::unique_ptr<Scene> scene;
  try {
    scene = SceneLoader::build(*this, name, text, file.string());
  } catch (const std::exception& e) {
    // A bad file fails this load only; the run goes on.
    return fail(e.what());
  }
  insertScene(std::move(scene), mode);
  return true;
}

Scene& Engine::loadSceneFromText(const std::string& name, const std::string& text, LoadMode mode) {
  auto scene = SceneLoader::build(*this, name, text, name + ".json");
  Scene& ref = *scene;
  insertScene(std::move(scene), mode);
  return ref;
}

void Engine::insertScene(std::unique_ptr<Scene> scene, LoadMode mode) {
  // In load order: a scene's teardown may still call into the managers of the
  // scenes it loaded on top of itself.
  if (mode == LoadMode::Single) {
    while (!scenes_.empty()) unloadScene(*scenes_.front());
    // A replayed level reports its data errors again; the set stays small.
    reported_.clear();
  }
  settings_->save();
  scene->handle_ = nextSceneHandle_++;
  Scene& ref = *scene;
  scenes_.push_back(std::move(scene));
  structureChanged();
  // A snapshot: a root may move itself to the kept-across-loads scene as it wakes.
  std::vector<Ref<SceneObject>> roots;
  for (auto& r : ref.roots()) roots.emplace_back(r.get());
  for (auto& r : roots) {
    SceneObject* root = r.get();
    if (root && root->activeSelf() && !root->destroying()) activateSubtree(*root);
  }
}

void Engine::unloadScene(Scene& scene) {
  auto it =
      std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it == scenes_.end()) return;
  const bool wasInFrame = inFrame_;
  inFrame_ = true;  // batch the destruction below
  for (size_t i = 0; i < scene.roots().size(); ++i) destroy(*scene.roots()[i]);
  inFrame_ = wasInFrame;
  flushDestroyed();
  it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it != scenes_.end()) scenes_.erase(it);
  structureChanged();
}

// ---- sequences --------------------------------------------------------------

void Engine::startSequence(Component& owner, Sequence sequence) {
  if (!sequence) return;
  if (!owner.alive() || !owner.object().activeInHierarchy()) {
    log_.warning("sequence not started: " + owner.describe() + " is inactive");
    return;
  }
  auto entry = std::make_unique<SequenceEntry>();
  entry->id = nextSequenceId_++;
  entry->owner.reset(&owner);
  entry->ownerKey = &owner;
  entry->handle = sequence.release();
  if (freeSequenceSlots_.empty()) {
    entry->slot = static_cast<uint32_t>(sequenceSlots_.size());
    sequenceSlots_.push_back(nullptr);
  } else {
    entry->slot = freeSequenceSlots_.back();
    freeSequenceSlots_.pop_back();
  }
  SequenceEntry& e = *entry;
  sequenceSlots_[e.slot] = std::move(entry);
  sequencesByOwner_.emplace(&owner, e.slot);
  resumeSequence(e);
}

bool Engine::resumeSequence(SequenceEntry& e) {
  Component* owner = e.owner.get();
  e.running = true;
  guard(owner, "sequence", [&] {
    e.handle.resume();
    if (auto err = e.handle.promise().error) {
      e.handle.promise().error = nullptr;
      std::rethrow_exception(err);
    }
  });
  e.running = false;
  if (e.handle.done()) {
    markStopped(e);
    return false;
  }
  auto& p = e.handle.promise();
  e.kind = p.waitKind;
  e.minFrame = time_.frame;
  e.wakeGame = time_.time + p.waitSeconds;
  e.wakeReal = time_.realtime + p.waitSeconds;
  e.predicate = std::move(p.waitPredicate);
  p.waitPredicate = nullptr;
  // Stopped from inside (its own component's sequences stopped): not again.
  if (!e.stopped) scheduleSequence(e);
  return true;
}

void Engine::scheduleSequence(SequenceEntry& e) {
  ++e.generation;
  switch (e.kind) {
    case Sequence::WaitKind::GameSeconds:
      gameTimers_.push({e.wakeGame, e.id, e.slot, e.generation});
      break;
    case Sequence::WaitKind::RealSeconds:
      realTimers_.push({e.wakeReal, e.id, e.slot, e.generation});
      break;
    default:
      polled_.push_back({0.0, e.id, e.slot, e.generation});
  }
}

void Engine::markStopped(SequenceEntry& e) {
  if (e.stopped) return;
  e.stopped = true;
  stoppedSequences_.push_back(e.slot);
}

void Engine::stopSequences(const Component& owner) {
  auto [from, to] = sequencesByOwner_.equal_range(&owner);
  for (auto it = from; it != to; ++it) markStopped(*sequenceSlots_[it->second]);
}

void Engine::stopSequencesOf(const SceneObject& object) {
  if (sequencesByOwner_.empty()) return;
  for (auto& c : object.components()) stopSequences(*c);
}

// Frees stopped sequences, except one that is running right now.
void Engine::pruneSequences() {
  if (stoppedSequences_.empty()) return;
  auto stopped = std::move(stoppedSequences_);
  stoppedSequences_.clear();
  std::vector<uint32_t> running;
  for (uint32_t slot : stopped) {
    SequenceEntry& e = *sequenceSlots_[slot];
    if (e.running) {
      running.push_back(slot);
      continue;
    }
    auto [from, to] = sequencesByOwner_.equal_range(e.ownerKey);
    for (auto o = from; o != to; ++o)
      if (o->second == slot) {
        sequencesByOwner_.erase(o);
        break;
      }
    // Out of the table before its frame goes: destructors of its locals may
    // start or stop sequences.
    auto owned = std::move(sequenceSlots_[slot]);
    freeSequenceSlots_.push_back(slot);
    if (owned->handle) owned->handle.destroy();
  }
  stoppedSequences_.insert(stoppedSequences_.end(), running.begin(), running.end());
}

// Resumes what is due, in start order, as a scan of every sequence would.
// A sequence started or resumed during this pass waits for a later frame.
void Engine::runSequences() {
  // The polled waits and whatever the timer wheels hold that is due, in a list that
  // keeps its room from frame to frame.
  std::vector<SequenceTimer> due = std::move(dueScratch_);
  due.clear();
  due.swap(polled_);
  gameTimers_.popDue(time_.time + kTimeEpsilon, due);
  realTimers_.popDue(time_.realtime + kTimeEpsilon, due);
  // Waits that fell due together usually come out in start order already.
  auto byStart = [](const SequenceTimer& a, const SequenceTimer& b) { return a.id < b.id; };
  if (!std::is_sorted(due.begin(), due.end(), byStart)) std::sort(due.begin(), due.end(), byStart);
  // Due sequences are spread over memory (their entries, frames and owners):
  // each is fetched a few turns before it resumes. Nothing is freed during
  // this pass, so the entries read for that are alive.
  auto prefetch = [&](size_t i) {
    if (i + 8 < due.size()) __builtin_prefetch(sequenceSlots_[due[i + 8].slot].get());
    if (i + 4 < due.size())
      if (const SequenceEntry* ahead = sequenceSlots_[due[i + 4].slot].get()) {
        __builtin_prefetch(ahead->handle.address());
        __builtin_prefetch(ahead->ownerKey);
      }
  };
  for (size_t i = 0; i < due.size(); ++i) {
    prefetch(i);
    const SequenceTimer& t = due[i];
    SequenceEntry* entry = sequenceSlots_[t.slot].get();
    if (!entry || entry->id != t.id) continue;  // freed, and the slot maybe taken again
    SequenceEntry& e = *entry;
    if (e.stopped || e.generation != t.generation) continue;
    Component* owner = e.owner.get();
    if (!owner || !owner->object().activeInHierarchy()) {
      markStopped(e);
      continue;
    }
    bool ready = time_.frame > e.minFrame;
    if (ready && e.kind == Sequence::WaitKind::Until)
      guard(owner, "sequence", [&] { ready = !e.predicate || e.predicate(); });
    if (e.stopped) continue;
    if (!ready) {
      // Not yet: back where it waits, as it was.
      if (e.kind == Sequence::WaitKind::GameSeconds)
        gameTimers_.push(t);
      else if (e.kind == Sequence::WaitKind::RealSeconds)
        realTimers_.push(t);
      else
        polled_.push_back(t);
      continue;
    }
    resumeSequence(e);
  }
  due.clear();
  dueScratch_ = std::move(due);
  pruneSequences();
}

}  // namespace engine
