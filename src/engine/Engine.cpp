// The engine context itself: construction, shutdown, holds on game time,
// error reports and the systems registry.

#include "engine/Engine.h"

#include <algorithm>
#include <cstdio>

#include "engine/ClassWide.h"
#include "engine/EngineInternal.h"

namespace engine {

Engine* g_currentEngine = nullptr;

namespace {
// Each engine beside another is current in its own class-wide values.
[[maybe_unused]] const bool kCurrentKept = ClassWide::keep(g_currentEngine);
}  // namespace

Engine* Engine::current() {
  return g_currentEngine;
}

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  log_.setConsole(config_.console);
  std::filesystem::path file;
  if (!config_.dataDir.empty()) file = config_.dataDir / "settings.json";
  settings_ = std::make_unique<Settings>(file, log_);
  g_currentEngine = this;
}

Engine::~Engine() {
  Engine* previous = g_currentEngine;
  g_currentEngine = this;
  shutdown();
  systemOrder_.clear();
  systemsByType_.clear();
  g_currentEngine = previous == this ? nullptr : previous;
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

// ---- errors -----------------------------------------------------------------

void Engine::reportError(const Component* where, const char* what, const std::string& message) {
  std::string line = (where ? where->describe() + ": " : std::string()) + what + ": " + message;
  // A broken reference would otherwise repeat every frame.
  if (reported_.insert(line).second) log_.error(line);
}

// ---- systems ----------------------------------------------------------------

std::vector<EngineSystem*> Engine::systems() const {
  return systemOrder_;
}

}  // namespace engine
