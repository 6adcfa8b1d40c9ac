/*
 * Runs the scene world: a frame loop that drives component callbacks, systems and coroutine
 * sequences, together with the loading, cloning and teardown of objects. step() advances the
 * clocks, runs posted calls and due loads, then start, update, sequences and lateUpdate. destroy()
 * marks objects as gone and queues them; flushDestroyed() later runs their hooks and frees them,
 * at the frame's end or at once when neither a frame nor a DeferScope is open. Component and
 * system callbacks go through guard(), which logs exceptions so that the rest of the frame still
 * runs.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/Reflection.h"
#include "platform/SceneLoader.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// Absorbs rounding in the summed clocks. Ten additions of 0.1 in double give 0.9999999999999999,
// and without this margin a one-second wait would end a frame late.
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

// One started coroutine and the wait it is suspended on. `stopped` requests removal and is not
// taken back; `running` keeps pruneSequences() from destroying a coroutine that is still
// executing.
struct Engine::SequenceEntry {
  Ref<Component> owner;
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
  // Teardown hooks that call current() must reach this engine, even if another one was stepped
  // last. That other engine is put back afterwards; if there was none, the pointer becomes null.
  Engine* previous = g_current;
  g_current = this;
  shutdown();
  systemOrder_.clear();
  systemsByType_.clear();
  g_current = previous == this ? nullptr : previous;
}

void Engine::shutdown() {
  // Makes a second call harmless, such as the destructor's after an explicit shutdown.
  if (shutDown_) return;
  shutDown_ = true;
  settings_->save();
  while (!scenes_.empty()) unloadScene(*scenes_.front());
  if (persistent_) {
    // From here on persistent_ is null for lookups made by teardown hooks, while the local `p`
    // keeps the scene itself alive until its roots are gone.
    auto p = std::move(persistent_);
    // Outside a frame destroy() frees at once and shrinks the root list.
    std::vector<SceneObject*> roots;
    for (auto& r : p->roots_) roots.push_back(r.get());
    for (SceneObject* r : roots) destroy(*r);
    flushDestroyed();
  }
  for (auto& e : sequences_)
    if (e->handle) e->handle.destroy();
  sequences_.clear();
}

// ---- frame ------------------------------------------------------------------

void Engine::step(double realDelta) {
  g_current = this;
  inFrame_ = true;
  // A negative delta counts as zero, so realtime cannot run backwards.
  if (realDelta < 0) realDelta = 0;
  time_.frame++;
  time_.unscaledDeltaTime = realDelta;
  time_.deltaTime = realDelta * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.realtime += realDelta;

  // Taken out of the member first, so a call posted by one of these functions lands in the new
  // list and waits for the next step.
  auto posted = std::move(posted_);
  posted_.clear();
  for (auto& fn : posted) guard(nullptr, "posted call", fn);
  applyPendingLoads(false);

  // A copy, because a callback may change systemOrder_ during the loop. It is taken afresh before
  // each system phase, so a system added in update() still gets this frame's afterUpdate().
  auto systems = systemOrder_;
  for (auto* s : systems) guard(nullptr, s->name(), [s] { s->beforeUpdate(); });

  std::vector<Component*> list;
  collect(list, true);
  // One snapshot serves start, update and lateUpdate. Components added or enabled later in the
  // frame are not in it and wait for the next step; destroyed ones read as null and are skipped.
  std::vector<Ref<Component>> refs(list.begin(), list.end());
  for (auto& r : refs) {
    Component* c = r.get();
    if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
    // Set before the call, so a start() that throws is not tried again. All pending start() calls
    // finish before the first update().
    c->started_ = true;
    guard(c, "start", [c] { c->start(); });
  }
  for (auto& r : refs) {
    Component* c = r.get();
    if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
    guard(c, "update", [c] { c->update(); });
  }
  runSequences();
  systems = systemOrder_;
  for (auto* s : systems) guard(nullptr, s->name(), [s] { s->afterUpdate(); });
  for (auto& r : refs) {
    Component* c = r.get();
    if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
    guard(c, "lateUpdate", [c] { c->lateUpdate(); });
  }
  systems = systemOrder_;
  for (auto* s : systems) guard(nullptr, s->name(), [s] { s->lateFrame(); });

  // Frees what the frame destroyed before queued scene loads are applied. inFrame_ stays true
  // through both steps, so a loadScene() made by a waking component is queued instead of nesting
  // inside the current load.
  flushDestroyed();
  applyPendingLoads(true);
  inFrame_ = false;
}

void Engine::post(std::function<void()> fn) {
  posted_.push_back(std::move(fn));
}

void Engine::collect(std::vector<Component*>& out, bool activeOnly) const {
  // With activeOnly, inactive subtrees are left out, and so are components that are disabled or
  // not yet awoken. Without it, every living component on an object not being destroyed is
  // returned.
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
    // An inactive object hides its whole subtree, whatever the flags of its children. Parents come
    // before children, and scenes in load order with the persistent one last.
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

void Engine::guard(const Component* where, const char* what, const std::function<void()>& fn) {
  // Exceptions that are neither MissingReference nor std::exception pass through to the caller.
  try {
    fn();
  } catch (const MissingReference& e) {
    reportError(where, what, e.what());
  } catch (const std::exception& e) {
    reportError(where, what, e.what());
  }
}

void Engine::reportError(const Component* where, const char* what, const std::string& message) {
  // The complete line is the key for suppressing repeats, so the same fault is logged once per
  // component description and phase, but a message containing a changing number is logged for each
  // new value.
  std::string line = (where ? where->describe() + ": " : std::string()) + what + ": " + message;
  // A broken reference would otherwise repeat every frame.
  if (reported_.insert(line).second) log_.error(line);
}

// ---- lifecycle --------------------------------------------------------------

void Engine::awakeComponent(Component& c) {
  if (c.awoken_ || c.destroying_) return;
  // Set before the hook, so awake() runs at most once even if it throws or causes this component
  // to be activated again.
  c.awoken_ = true;
  guard(&c, "awake", [&c] { c.awake(); });
}

void Engine::enableComponent(Component& c) {
  // Awake comes first and the conditions are tested after it, because awake() may disable or
  // destroy the component or deactivate its object.
  if (!c.awoken_) awakeComponent(c);
  if (c.enabledCalled_ || !c.enabled_ || !c.alive() || !c.object().activeInHierarchy()) return;
  c.enabledCalled_ = true;
  guard(&c, "onEnable", [&c] { c.onEnable(); });
}

void Engine::disableComponent(Component& c) {
  // Pairs the hooks: onDisable() runs only after an onEnable(). Clearing the flag before the call
  // keeps a nested disable from running the hook twice.
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  guard(&c, "onDisable", [&c] { c.onDisable(); });
}

void Engine::componentAdded(Component& c) {
  DeferScope defer(*this);
  // On an inactive object nothing happens yet; activateSubtree() wakes the component later. On an
  // active object even a disabled component gets awake(), only onEnable() is held back.
  if (!c.object().activeInHierarchy()) return;
  awakeComponent(c);
  if (c.enabled_) enableComponent(c);
}

void Engine::activateSubtree(SceneObject& root) {
  DeferScope defer(*this);
  // The order, parents first, is fixed before any hook runs. Hooks may destroy, move or deactivate
  // objects, so each one is looked up through its Ref and checked again before use.
  std::vector<Ref<SceneObject>> order;
  std::function<void(SceneObject&)> gather = [&](SceneObject& o) {
    if (!o.activeSelf()) return;
    order.emplace_back(&o);
    for (auto& ch : o.children()) gather(*ch);
  };
  gather(root);
  for (auto& ref : order) {
    SceneObject* o = ref.get();
    if (!o || !o->activeInHierarchy()) continue;
    // Index loop: awake may add components.
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      // Tested for each component, since the hook of the previous one may have switched the object
      // off or destroyed it.
      if (!c->alive() || !o->activeInHierarchy()) continue;
      awakeComponent(*c);
      if (c->enabled_ && o->activeInHierarchy()) enableComponent(*c);
    }
  }
}

void Engine::deactivateSubtree(SceneObject& root) {
  DeferScope defer(*this);
  std::vector<Ref<SceneObject>> order;
  std::function<void(SceneObject&)> gather = [&](SceneObject& o) {
    // The root is taken whatever its own flag says. Children with their flag off are skipped, as
    // they were not active before either.
    order.emplace_back(&o);
    for (auto& ch : o.children())
      if (ch->activeSelf()) gather(*ch);
  };
  gather(root);
  for (auto& ref : order) {
    SceneObject* o = ref.get();
    if (!o) continue;
    // Stopping is final: activating the object again does not resume its sequences, they have to
    // be started anew.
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
  // The earliest loaded scene counts as active. With none loaded one is created, so objects made
  // without a parent have a scene to go to.
  if (scenes_.empty()) return createScene("Untitled");
  return *scenes_.front();
}

Scene& Engine::createScene(std::string name) {
  scenes_.push_back(std::make_unique<Scene>(*this, std::move(name), nextSceneHandle_++));
  return *scenes_.back();
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
  auto obj = std::make_unique<SceneObject>(*this, std::move(name));
  // Stays valid after the move below, which hands over only the owning pointer.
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
  // Cloning takes two passes. The first copies the subtree and records each original with its
  // copy; the second redirects references through this map. A reference can point to an object
  // copied later, so it cannot be redirected during the first pass.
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
          clone->object_ = dst.get();
          clone->enabled_ = c->enabled_;
          // Only fields registered for reflection are carried over; other state starts as create()
          // leaves it.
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
    // A reference to something inside the cloned subtree now leads to its copy, while one to
    // anything outside still leads to the original target.
    return it == map.end() ? o : it->second;
  };
  for (auto& [src, dst] : comps)
    for (auto& f : dst->type_->fields) f.remap(dst, remap);

  SceneObject& ref = *root;
  if (parent)
    parent->attachChild(std::move(root), parent->children().size());
  else {
    // The clone joins the original's scene. If that is the persistent scene, or the original has
    // none, it goes to the active scene and is unloaded with it.
    Scene& s = original.scene() && original.scene() != persistent_.get() ? *original.scene()
                                                                         : activeScene();
    s.attachRoot(std::move(root), s.roots().size());
  }
  // Replaces the pose copied from the original, and does so before activation so that awake() and
  // onEnable() see the final one.
  ref.setPositionAndRotation(position, rotation);
  if (ref.activeInHierarchy()) activateSubtree(ref);
  return ref;
}

void Engine::destroy(SceneObject& object) {
  // Objects already marked, including children of a destroyed parent, are not queued a second
  // time.
  if (object.destroying_) return;
  std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
    o.destroying_ = true;
    stopSequencesOf(o);
    for (auto& c : o.components()) {
      c->destroying_ = true;
    }
    for (auto& ch : o.children()) mark(*ch);
  };
  // The callbacks of the end of the frame still need to know what was enabled.
  mark(object);
  std::function<void(SceneObject&)> kill = [&](SceneObject& o) {
    for (auto& c : o.components()) c->markDead();
    o.markDead();
    for (auto& ch : o.children()) kill(*ch);
  };
  // From here on Refs to the subtree read as null, though the memory remains until
  // flushDestroyed().
  kill(object);
  pendingRaw_.push_back(&object);
  if (!inFrame_ && deferDepth_ == 0) flushDestroyed();
}

void Engine::destroy(Component& component) {
  if (component.destroying_) return;
  component.destroying_ = true;
  // Has to precede markDead(): afterwards the owner Ref reads null and stopSequences() would find
  // no match.
  stopSequences(component);
  component.markDead();
  pendingRawComponents_.push_back(&component);
  if (!inFrame_ && deferDepth_ == 0) flushDestroyed();
}

void Engine::finalizeObject(SceneObject& object) {
  // Disable bottom-up is not required; engines call children in order.
  std::function<void(SceneObject&)> disable = [&](SceneObject& o) {
    for (auto& c : o.components()) disableComponent(*c);
    for (auto& ch : o.children()) disable(*ch);
  };
  std::function<void(SceneObject&)> destroyHooks = [&](SceneObject& o) {
    for (auto& c : o.components())
      if (c->awoken_) guard(c.get(), "onDestroy", [&c] { c->onDestroy(); });
    for (auto& ch : o.children()) destroyHooks(*ch);
  };
  // Every onDisable() of the subtree runs before the first onDestroy(), so no component is torn
  // down while another one is still enabled.
  disable(object);
  destroyHooks(object);
}

void Engine::setSubtreeAlive(SceneObject& root, bool alive) {
  root.liveness()->alive = alive;
  for (auto& c : root.components())
    if (c->destroying_) c->liveness()->alive = alive;
  for (auto& ch : root.children()) setSubtreeAlive(*ch, alive);
}

void Engine::flushDestroyed() {
  // Drop finished or stopped sequences first: their frames may refer to
  // components about to go.
  pruneSequences();
  // Hooks may destroy more, so both queues are emptied in rounds until nothing is left. Each round
  // first moves a queue into a local, which keeps new requests from changing the list being
  // walked.
  while (!pendingRaw_.empty() || !pendingRawComponents_.empty()) {
    // Components destroyed on their own go before objects, because their owner may be queued in
    // the same round and would free them along with itself. Once erased here, they do not get
    // onDestroy() again from the object's teardown.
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
      // The hooks may have stopped more sequences, whose coroutine frames must go before the
      // objects they refer to.
      pruneSequences();
      std::unique_ptr<SceneObject> owned;
      if (o->parent_)
        owned = o->parent_->detachChild(o);
      else if (o->scene_)
        owned = o->scene_->detachRoot(o);
      // Frees the object with its components and children, after the parent or scene has given up
      // ownership.
      owned.reset();
    }
  }
}

void Engine::dontDestroyOnLoad(SceneObject& object) {
  // The whole hierarchy moves: called on a child, this keeps its topmost ancestor and everything
  // below it.
  SceneObject* root = &object;
  while (root->parent()) root = root->parent();
  // The call to persistentScene() also creates that scene on first use, which is why persistent_
  // can be dereferenced below.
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
        // Keeps the first match in traversal order. Only objects that are active along their whole
        // parent chain are considered.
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
    // A slash before the colon makes the colon part of an ordinary path. "Main:Canvas/Title" looks
    // for Canvas/Title in scene Main only and gives null if Main is not loaded, whereas
    // "Canvas/a:b" is searched for in all scenes.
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
  // The name becomes a file name in performLoad(), so it may hold only ASCII letters, digits,
  // underscore, hyphen and space. "level-2" passes; "a/b" and "a.json" are refused.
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
    // Inside a frame, true means only that the load was queued; a missing or broken scene file
    // shows up later, in the log.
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
  // Due one frame later than a plain load. Requested during frame 7, it is passed over at the end
  // of 7 and carried out early in step 8, before the updates.
  pendingLoads_.push_back({name, mode, time_.frame + 1, op});
  return op;
}

void Engine::applyPendingLoads(bool /*fromFrameEnd*/) {
  // Loads may queue further loads; those wait for their own frame.
  std::vector<PendingLoad> due, later;
  for (auto& p : pendingLoads_) (p.notBeforeFrame <= time_.frame ? due : later).push_back(p);
  // Stored before any load runs, so requests made by the scenes being loaded are appended to this
  // list and not lost.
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
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::string msg = "scene \"" + name + "\" not found (" + file.string() + ")";
    log_.error("scene load failed: " + msg);
    if (error) *error = msg;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    // The new scene is built completely before insertScene() unloads anything, so a scene that
    // fails to parse leaves the loaded ones in place even in Single mode.
    insertScene(SceneLoader::build(*this, name, ss.str(), file.string()), mode);
    return true;
  } catch (const SceneLoadError& e) {
    log_.error(std::string("scene load failed: ") + e.what());
    if (error) *error = e.what();
    return false;
  }
}

Scene& Engine::loadSceneFromText(const std::string& name, const std::string& text, LoadMode mode) {
  // Runs at once, even inside a frame, and unlike performLoad() lets a SceneLoadError reach the
  // caller.
  auto scene = SceneLoader::build(*this, name, text, name + ".json");
  Scene& ref = *scene;
  insertScene(std::move(scene), mode);
  return ref;
}

void Engine::insertScene(std::unique_ptr<Scene> scene, LoadMode mode) {
  // In load order: a scene's teardown may still call into the managers of the
  // scenes it loaded on top of itself.
  if (mode == LoadMode::Single)
    while (!scenes_.empty()) unloadScene(*scenes_.front());
  // Comes after the old scenes' teardown, so settings changed by their hooks are saved too, and
  // before the new scene wakes.
  settings_->save();
  scene->handle_ = nextSceneHandle_++;
  Scene& ref = *scene;
  // Listed before its roots wake, so that lookups made in awake() can find the scene.
  scenes_.push_back(std::move(scene));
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
  // With the flag set, destroy() only queues. The root list therefore does not shrink during the
  // loop, and every root is marked as destroyed before the first teardown hook runs.
  inFrame_ = true;  // batch the destruction below
  for (size_t i = 0; i < scene.roots().size(); ++i) destroy(*scene.roots()[i]);
  inFrame_ = wasInFrame;
  flushDestroyed();
  // Searched again because teardown hooks may have changed scenes_, which would invalidate the
  // earlier iterator.
  it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it != scenes_.end()) scenes_.erase(it);
}

// ---- sequences --------------------------------------------------------------

void Engine::startSequence(Component& owner, Sequence sequence) {
  if (!sequence) return;
  if (!owner.alive() || !owner.object().activeInHierarchy()) {
    log_.warning("sequence not started: " + owner.describe() + " is inactive");
    return;
  }
  auto entry = std::make_unique<SequenceEntry>();
  entry->owner.reset(&owner);
  entry->handle = sequence.release();
  SequenceEntry& e = *entry;
  // Registered before the first resume, so the sequence can already be stopped from inside its own
  // first stretch. Entries are held by pointer, which keeps `e` valid when the vector grows.
  sequences_.push_back(std::move(entry));
  // The body runs up to its first wait before startSequence() returns.
  resumeSequence(e);
}

bool Engine::resumeSequence(SequenceEntry& e) {
  Component* owner = e.owner.get();
  e.running = true;
  guard(owner, "sequence", [&] {
    e.handle.resume();
    // An exception stored by the coroutine is rethrown here, inside guard(), to be logged with the
    // owner's description.
    if (auto err = e.handle.promise().error) {
      e.handle.promise().error = nullptr;
      std::rethrow_exception(err);
    }
  });
  e.running = false;
  if (e.handle.done()) {
    e.stopped = true;
    return false;
  }
  auto& p = e.handle.promise();
  e.kind = p.waitKind;
  e.minFrame = time_.frame;
  // Both wake times are computed and `kind` decides which one counts. A wait of 3.5 seconds begun
  // at game time 10 ends at 13.5.
  e.wakeGame = time_.time + p.waitSeconds;
  e.wakeReal = time_.realtime + p.waitSeconds;
  e.predicate = std::move(p.waitPredicate);
  p.waitPredicate = nullptr;
  return true;
}

void Engine::stopSequences(const Component& owner) {
  for (auto& e : sequences_)
    if (e->owner.get() == &owner) e->stopped = true;
}

void Engine::stopSequencesOf(const SceneObject& object) {
  for (auto& e : sequences_) {
    Component* c = e->owner.get();
    // Sequences whose owner is already gone are stopped along the way.
    if (!c || &c->object() == &object) e->stopped = true;
  }
}

// Frees stopped sequences, except one that is running right now.
void Engine::pruneSequences() {
  std::erase_if(sequences_, [](auto& e) {
    if (!e->stopped || e->running) return false;
    // Destroying the handle also destroys the locals the suspended coroutine still holds.
    if (e->handle) e->handle.destroy();
    return true;
  });
}

void Engine::runSequences() {
  // Sequences started during this pass are appended beyond `n`; they have already run to their
  // first wait.
  const size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    SequenceEntry& e = *sequences_[i];
    if (e.stopped) continue;
    Component* owner = e.owner.get();
    if (!owner || !owner->object().activeInHierarchy()) {
      e.stopped = true;
      continue;
    }
    // Allows at most one resume per frame, even for a wait of zero seconds. A sequence started in
    // update() of frame 12 is first considered again in frame 13.
    if (time_.frame <= e.minFrame) continue;
    bool due = false;
    switch (e.kind) {
      case Sequence::WaitKind::GameSeconds:
        due = time_.time + kTimeEpsilon >= e.wakeGame;
        break;
      case Sequence::WaitKind::RealSeconds:
        due = time_.realtime + kTimeEpsilon >= e.wakeReal;
        break;
      case Sequence::WaitKind::Until: {
        bool ok = false;
        // A missing predicate counts as fulfilled. One that throws leaves `ok` false, so the
        // sequence keeps waiting and asks again next frame.
        guard(owner, "sequence", [&] { ok = !e.predicate || e.predicate(); });
        due = ok;
        break;
      }
      default:
        // Without a timed or conditional wait, the sequence simply continues on the next frame.
        due = true;
    }
    if (due) resumeSequence(*sequences_[i]);
  }
  pruneSequences();
}

}  // namespace engine
