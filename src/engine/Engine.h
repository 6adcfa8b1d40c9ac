#pragma once

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/EngineSystem.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/TimerWheel.h"

namespace engine {

struct EngineConfig {
  std::filesystem::path sceneDir = "data/scenes";
  // Where stored settings and service files live; empty keeps them in memory.
  std::filesystem::path dataDir;
  uint64_t seed = 1;
  bool console = true;  // log lines to stdout/stderr
};

enum class LoadMode { Single, Additive };

// The outcome of an asynchronous scene load.
struct AsyncLoad {
  bool done = false;
  bool failed = false;
  std::string error;
};

// The engine context: scenes, frame loop, time, random source, settings, log,
// systems and services. One per run (and per test).
class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The context the game's class-wide instances and sequences run in.
  static Engine* current();

  const EngineConfig& config() const { return config_; }
  Log& log() { return log_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  void setTimeScale(double scale) { time_.timeScale = scale < 0 ? 0 : scale; }
  // Game time stands still while anything holds it (the page hidden, the
  // phone held upright, an ad on screen), whatever the time scale; letting
  // go carries on where it stopped. Holds by different reasons stack; each
  // change is logged with the game time. Sound outputs go quiet while held.
  void hold(const std::string& reason, bool on);
  bool held() const { return !holds_.empty(); }
  bool heldBy(const std::string& reason) const;
  // The player's sound switches, which sound outputs follow at once.
  struct SoundSwitches {
    bool music = true;
    bool effects = true;
  };
  SoundSwitches& soundSwitches() { return soundSwitches_; }
  Random& random() { return random_; }
  Settings& settings() { return *settings_; }

  // ---- the frame ----
  // Runs one frame of `realDelta` seconds of real time.
  void step(double realDelta);
  bool inFrame() const { return inFrame_; }
  // Saves settings and unloads everything, as on exit.
  void shutdown();

  // ---- scenes ----
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  // The scene that objects kept across loads move to.
  Scene& persistentScene();
  Scene* findScene(std::string_view name) const;
  // The scene new objects go to when none is given: the first loaded one.
  Scene& activeScene();
  Scene& createScene(std::string name);
  // Loads data/scenes/NAME.json. Outside a frame it completes at once;
  // inside one, at the end of the frame. Returns false (with a log line)
  // when the name is not plain or the file is missing or bad.
  bool loadScene(const std::string& name, LoadMode mode = LoadMode::Single);
  // Completes on a later frame.
  std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name, LoadMode mode);
  // Loads a scene from JSON text, immediately; throws SceneLoadError.
  Scene& loadSceneFromText(const std::string& name, const std::string& text,
                           LoadMode mode = LoadMode::Additive);
  void unloadScene(Scene& scene);
  static bool isPlainSceneName(const std::string& name);

  // ---- objects ----
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  SceneObject& createObjectIn(Scene& scene, std::string name);
  // A deep copy at a world pose. References inside the copied subtree point
  // at the copies.
  SceneObject& instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                           SceneObject* parent = nullptr);
  // Deferred to the end of the frame; gone for every reference at once.
  void destroy(SceneObject& object);
  void destroy(Component& component);
  void dontDestroyOnLoad(SceneObject& object);

  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  // "Root/Child" in the first loaded scene that has it, then in the scene of
  // objects kept across loads; "Scene:Root/Child" looks in that scene only.
  SceneObject* findObject(std::string_view path) const;
  // The first enabled component of type T on an active object, in scene
  // load order, then object order.
  template <class T>
  T* findObjectOfType() const;
  template <class T>
  std::vector<T*> findObjectsOfType() const;
  // Visits every object of every loaded scene in order.
  void forEachObject(const std::function<void(SceneObject&)>& fn,
                     bool includeInactive = true) const;

  // ---- guarded calls into game code ----
  // Runs `fn`; a data error (missing reference) or other exception is logged
  // once per distinct message with the component, and the frame goes on.
  template <class F>
  void guard(const Component* where, const char* what, F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      reportError(where, what, e.what());
    }
  }
  void reportError(const Component* where, const char* what, const std::string& message);

  // ---- systems and services ----
  template <class T>
  T& system();
  template <class T>
  T* findSystem() const;
  std::vector<EngineSystem*> systems() const;

  template <class T>
  void provide(std::shared_ptr<T> service) {
    services_[typeid(T)] = std::move(service);
  }
  template <class T>
  T* service() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : std::any_cast<std::shared_ptr<T>>(it->second).get();
  }

  // Functions that run at the start of the next frame, in order.
  void post(std::function<void()> fn);

  // Bumped by anything that can change which components take part in a frame
  // or whether an object is active (see structureChanged): a system may keep
  // lists built from those facts while it stays the same.
  uint64_t structureVersion() const { return structureVersion_; }

 private:
  friend class SceneObject;
  friend class Component;
  friend class SceneLoader;
  friend class Scene;
  struct SequenceEntry;
  struct SequenceTimer {
    double wake;
    uint64_t id;
    uint32_t slot;
    uint32_t generation;
  };
  class DeferScope;

  // Anything that can change which components run, or whether an object is
  // active in the hierarchy: activation, enabling, waking, adding, destroying,
  // re-parenting, scenes coming and going. The frame's component lists and the
  // objects' cached activity are rebuilt lazily after a change.
  void structureChanged() { ++structureVersion_; }
  void rebuildFrameLists();
  template <class Call>
  void runPass(const std::vector<Component*>& list, const std::vector<Ref<Component>>& refs,
               const char* what, Call call);

  // Lifecycle plumbing.
  void activateSubtree(SceneObject& root);
  void deactivateSubtree(SceneObject& root);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void awakeComponent(Component& c);
  void componentAdded(Component& c);
  void collect(std::vector<Component*>& out, bool activeOnly) const;
  void flushDestroyed();
  void setSubtreeAlive(SceneObject& root, bool alive);
  void finalizeObject(SceneObject& object);
  void applyPendingLoads(bool fromFrameEnd);
  bool performLoad(const std::string& name, LoadMode mode, std::string* error);
  void insertScene(std::unique_ptr<Scene> scene, LoadMode mode);

  // Sequences.
  void startSequence(Component& owner, Sequence sequence);
  void stopSequences(const Component& owner);
  void stopSequencesOf(const SceneObject& object);
  void runSequences();
  void pruneSequences();
  bool resumeSequence(SequenceEntry& entry);
  void scheduleSequence(SequenceEntry& entry);
  void markStopped(SequenceEntry& entry);

  EngineConfig config_;
  Log log_;
  Time time_;
  std::vector<std::string> holds_;
  SoundSwitches soundSwitches_;
  Random random_;
  std::unique_ptr<Settings> settings_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  int nextSceneHandle_ = 1;
  bool inFrame_ = false;
  int deferDepth_ = 0;
  bool shutDown_ = false;

  // Marked for destruction; freed only in flushDestroyed.
  std::vector<SceneObject*> pendingRaw_;
  std::vector<Component*> pendingRawComponents_;
  struct PendingLoad {
    std::string name;
    LoadMode mode;
    uint64_t notBeforeFrame;
    std::shared_ptr<AsyncLoad> async;
  };
  std::vector<PendingLoad> pendingLoads_;
  std::vector<std::function<void()>> posted_;

  // Running sequences, each in a slot of a table whose free slots are taken
  // again; their ids are their start order. Waits on the clocks sit in timer
  // wheels, frame waits and conditions are polled every frame. Only what is
  // due is touched.
  std::vector<std::unique_ptr<SequenceEntry>> sequenceSlots_;
  std::vector<uint32_t> freeSequenceSlots_;
  std::unordered_multimap<const Component*, uint32_t> sequencesByOwner_;  // to slots
  TimerWheel<SequenceTimer> gameTimers_;
  TimerWheel<SequenceTimer> realTimers_;
  std::vector<SequenceTimer> polled_;
  std::vector<SequenceTimer> dueScratch_;
  std::vector<uint32_t> stoppedSequences_;  // slots
  uint64_t nextSequenceId_ = 1;
  std::set<std::string> reported_;

  // The components that take part in the frame, in update order, as of
  // `listVersion_`.
  uint64_t structureVersion_ = 1;
  uint64_t listVersion_ = 0;
  std::vector<Ref<Component>> frameList_;
  std::vector<Component*> updateList_;
  std::vector<Component*> lateList_;
  std::vector<Ref<Component>> updateRefs_;
  std::vector<Ref<Component>> lateRefs_;
  size_t unstarted_ = 0;
  std::vector<EngineSystem*> systemsScratch_;
  struct TypeCache {
    uint64_t version = 0;
    std::vector<void*> items;  // each a T* of the type it is kept for
  };
  mutable std::unordered_map<std::type_index, TypeCache> typeCache_;

  std::map<std::type_index, std::unique_ptr<EngineSystem>> systemsByType_;
  std::vector<EngineSystem*> systemOrder_;
  std::map<std::type_index, std::any> services_;
};

template <class T>
T* Engine::findObjectOfType() const {
  T* found = nullptr;
  forEachObject(
      [&](SceneObject& o) {
        if (found || o.destroying()) return;
        for (auto& c : o.components())
          if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive() && c->enabled()) {
            found = t;
            return;
          }
      },
      false);
  return found;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType() const {
  // Asked every frame by physics and cameras: scanned again only after a
  // change of structure, which is all that the answer depends on.
  TypeCache& cache = typeCache_[typeid(T)];
  if (cache.version != structureVersion_) {
    cache.items.clear();
    forEachObject(
        [&](SceneObject& o) {
          for (auto& c : o.components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive() && c->enabled())
              cache.items.push_back(t);
        },
        false);
    cache.version = structureVersion_;
  }
  std::vector<T*> out;
  out.reserve(cache.items.size());
  for (void* p : cache.items) out.push_back(static_cast<T*>(p));
  return out;
}

template <class T>
T& Engine::system() {
  auto it = systemsByType_.find(typeid(T));
  if (it != systemsByType_.end()) return static_cast<T&>(*it->second);
  auto sys = std::make_unique<T>(*this);
  T& ref = *sys;
  systemsByType_[typeid(T)] = std::move(sys);
  systemOrder_.push_back(&ref);
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](EngineSystem* a, EngineSystem* b) { return a->order() < b->order(); });
  return ref;
}

template <class T>
T* Engine::findSystem() const {
  auto it = systemsByType_.find(typeid(T));
  return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second.get());
}

}  // namespace engine
