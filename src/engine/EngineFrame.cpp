// The frame loop: time, posted calls, the systems' hooks and the components'
// update passes.

#include "engine/Engine.h"

#include "engine/EngineInternal.h"
#include "engine/Reflection.h"

namespace engine {

void Engine::step(double realDelta) {
  g_currentEngine = this;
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

}  // namespace engine
