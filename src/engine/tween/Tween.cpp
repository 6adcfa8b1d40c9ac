/*
 * Computes easing curves, animates one property of a scene object per Tween, and steps every
 * registered tween once a frame. A tween registers on awake and leaves on destroy; in between,
 * afterUpdate calls advance, which turns elapsed time into progress within a cycle, and apply
 * eases that, blends the two end values and hands the result to write. Calls by id go through the
 * system's index and end in the same restart, play and pause as direct calls. Callbacks may add,
 * remove or drive tweens in the middle of a step, hence the snapshots, holes and version checks.
 * Delayed calls run last, on real time.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/WorldText.h"

namespace engine {

// ---- easing -----------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979f;

// Four arcs of one parabola, each shifted to its own centre and lifted so that neighbours meet.
// Since n equals d squared, the first arc reaches exactly 1 at t = 1/d. For t = 0.5 the second arc
// applies: t becomes about -0.0455, and n * t * t + 0.75 gives 0.765625.
float outBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float inQuad(float t) {
  return t * t;
}
float inCubic(float t) {
  return t * t * t;
}
// Dips below zero before rising, while t is under s / (s + 1), about 0.63: t = 0.5 gives about
// -0.088. Code that uses the result must accept values outside 0 to 1.
float inBack(float t) {
  const float s = 1.70158f;
  return t * t * ((s + 1.0f) * t - s);
}
float inElastic(float t) {
  // Pins both ends: at t = 0 the formula would give about -0.0005, a small jump at the start.
  if (t <= 0.0f || t >= 1.0f) return t;
  return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * (2.0f * kPi / 3.0f));
}
float inBounce(float t) {
  return 1.0f - outBounce(1.0f - t);
}

// Out and in-out curves are built from the in curve, so every family shares
// one definition; as templates, each curve is inlined where it is used.
template <float (*In)(float)>
float out(float t) {
  // Turns the curve by half a turn, so a slow start becomes a slow end: out<inQuad>(0.25) is 1 -
  // 0.75 * 0.75 = 0.4375.
  return 1.0f - In(1.0f - t);
}
template <float (*In)(float)>
float inOut(float t) {
  // Each half runs the in curve at double speed and half height, the second one mirrored. With
  // inQuad, 0.25 gives 0.125 and 0.75 gives 0.875, and both halves meet at 0.5.
  return t < 0.5f ? In(2.0f * t) * 0.5f : 1.0f - In(2.0f - 2.0f * t) * 0.5f;
}

inline float easeCurve(Ease e, float t) {
  // Only the input is limited; back and elastic results may still leave the 0 to 1 range.
  t = std::clamp(t, 0.0f, 1.0f);
  // Exact endpoints whatever the curve's rounding.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return inQuad(t);
    case Ease::OutQuad:
      return out<inQuad>(t);
    case Ease::InOutQuad:
      return inOut<inQuad>(t);
    case Ease::InCubic:
      return inCubic(t);
    case Ease::OutCubic:
      return out<inCubic>(t);
    case Ease::InOutCubic:
      return inOut<inCubic>(t);
    case Ease::InBack:
      return inBack(t);
    case Ease::OutBack:
      return out<inBack>(t);
    case Ease::InOutBack:
      return inOut<inBack>(t);
    case Ease::InElastic:
      return inElastic(t);
    case Ease::OutElastic:
      return out<inElastic>(t);
    case Ease::InOutElastic:
      return inOut<inElastic>(t);
    case Ease::InBounce:
      return inBounce(t);
    case Ease::OutBounce:
      return out<inBounce>(t);
    case Ease::InOutBounce:
      return inOut<inBounce>(t);
  }
  // Reached only by a value outside the enum, which is then treated as linear.
  return t;
}

}  // namespace

float ease(Ease e, float t) {
  return easeCurve(e, t);
}

// ---- Tween ------------------------------------------------------------------

void Tween::awake() {
  engine().system<TweenSystem>().add(*this);
}

void Tween::onEnable() {
  if (autoPlay) restart();
}

void Tween::onDestroy() {
  // Looks the system up without requiring it, because at shutdown it may be gone before the tween.
  if (auto* sys = engine().findSystem<TweenSystem>()) sys->remove(*this);
}

void Tween::setId(std::string value) {
  if (value == id) return;
  // The old id must be kept until reindex has run, as it is the key of the list this tween has to
  // leave. Before awake there is nothing to move: add reads the id then.
  std::string old = std::move(id);
  id = std::move(value);
  if (registered_) engine().system<TweenSystem>().reindex(*this, old);
}

// Taken once and kept for the tween's life, so that repeated runs don't drift. A relative tween
// with base 10 and `to` 5 ends at 15 on every run, not at 20 on the second.
void Tween::captureBase() {
  if (haveBase_) return;
  base_ = currentValue();
  haveBase_ = true;
}

void Tween::restart() {
  captureBase();
  elapsed = 0.0f;
  loopsDone = 0;
  completed = false;
  playing = true;
  // Writes the start value at once, so the property already holds it while the delay runs.
  apply(0.0f);
  // Invoked last, so a handler that pauses or completes this tween has the final say.
  onPlay.invoke();
}

void Tween::play() {
  // Not rewinding: a finished tween stays at its end.
  if (playing || completed) return;
  // Nothing has been played yet, so this is a real start, with onPlay. Resuming after a pause
  // keeps elapsed and loopsDone and fires no event.
  if (elapsed <= 0.0f && loopsDone == 0) return restart();
  playing = true;
}

void Tween::pause() {
  playing = false;
}

void Tween::rewind() {
  captureBase();
  playing = false;
  // Clearing this lets play start the tween again after it has finished.
  completed = false;
  elapsed = 0.0f;
  loopsDone = 0;
  apply(0.0f);
}

void Tween::complete() {
  captureBase();
  // An endless tween has no last cycle, so it completes as if it had one. A loop count of 0 also
  // means one.
  const int cycles = loops < 0 ? 1 : std::max(loops, 1);
  loopsDone = cycles;
  // A yoyo with an even number of cycles ends where it began.
  const bool back = loopType == LoopType::Yoyo && cycles % 2 == 0;
  apply(back ? 0.0f : 1.0f);
  // Matches what stepping would have reached: delay 0.5, duration 2 and 3 cycles give 6.5.
  elapsed = delay + duration * static_cast<float>(cycles);
  const bool wasDone = completed;
  playing = false;
  completed = true;
  // Fires only on the change to completed; a second call just writes the end value again. As the
  // flags are already set, a handler may call restart and the tween stays playing.
  if (!wasDone) onComplete.invoke();
}

void Tween::advance(float dt) {
  if (!playing) return;
  // A negative step counts as zero, so time never runs backwards.
  elapsed += std::max(dt, 0.0f);
  const float t = elapsed - delay;
  if (t < 0.0f) return;
  const int cycles = loops < 0 ? -1 : std::max(loops, 1);
  // Keeps the division below away from zero. With no duration, a finite tween completes as soon as
  // its delay is over, while an endless one holds its end value and keeps playing.
  if (duration <= 0.0f) {
    if (cycles < 0) {
      apply(1.0f);
      return;
    }
    return complete();
  }
  // Whole part is the cycle, the rest the position in it. With delay 0.5, duration 2 and elapsed
  // 5.5, t is 5 and q 2.5: cycle 2, and u = (5 - 4) / 2 = 0.5.
  const float q = t / duration;
  // t >= 0 here, so the first cycle needs no rounding (slow without SSE4.1).
  const float cycleF = q < 1.0f ? 0.0f : std::floor(q);
  // A step that overshoots the last cycle goes through complete, which writes the exact end value,
  // not one past it.
  if (cycles >= 0 && cycleF >= static_cast<float>(cycles)) return complete();
  // The cap keeps the conversion to int defined, however long an endless tween has run.
  const int cycle = static_cast<int>(std::min(cycleF, 1e9f));
  loopsDone = cycle;
  // In the first cycle (t - 0 * duration) / duration is q itself, bit for bit.
  float u = cycleF == 0.0f ? q : (t - cycleF * duration) / duration;
  // Odd cycles run backwards: u = 0.25 becomes 0.75. Mirroring before easing makes the way back
  // retrace the same curve.
  if (loopType == LoopType::Yoyo && cycle % 2 == 1) u = 1.0f - u;
  apply(u);
}

// Single alphas travel in x, where write expects them. The order in which components are tried
// must match write, or the base would come from one component and the result go to another.
glm::vec4 Tween::currentValue() const {
  SceneObject& o = object();
  switch (property) {
    case TweenProperty::LocalPosition:
      return glm::vec4(o.localPosition(), 0.0f);
    case TweenProperty::LocalRotation:
      return glm::vec4(toEulerDegrees(o.localRotation()), 0.0f);
    case TweenProperty::LocalScale:
      return glm::vec4(o.localScale(), 0.0f);
    case TweenProperty::CanvasAlpha:
      if (auto* g = o.getComponent<CanvasGroup>()) return glm::vec4(g->alpha, 0, 0, 0);
      break;
    case TweenProperty::TextAlpha:
      if (auto* t = o.getComponent<Text>()) return glm::vec4(t->color.a, 0, 0, 0);
      if (auto* w = o.getComponent<WorldText>()) return glm::vec4(w->color.a, 0, 0, 0);
      break;
    case TweenProperty::Color:
      if (auto* t = o.getComponent<Text>()) return t->color;
      if (auto* w = o.getComponent<WorldText>()) return w->color;
      if (auto* e = o.getComponent<UIElement>()) return e->color;
      break;
  }
  // No matching component: the base is zero, and write reports the problem.
  return glm::vec4(0.0f);
}

void Tween::write(glm::vec4 v) {
  SceneObject& o = object();
  const char* missing = nullptr;
  switch (property) {
    case TweenProperty::LocalPosition:
      o.setLocalPosition(glm::vec3(v));
      return;
    case TweenProperty::LocalRotation:
      // The blend is done on degrees, axis by axis, so 0 to 360 makes a full turn, passing 180
      // halfway.
      o.setLocalRotation(eulerDegrees(glm::vec3(v)));
      return;
    case TweenProperty::LocalScale:
      o.setLocalScale(glm::vec3(v));
      return;
    case TweenProperty::CanvasAlpha:
      if (auto* g = o.getComponent<CanvasGroup>()) return g->SetAlpha(v.x);
      missing = "CanvasGroup";
      break;
    case TweenProperty::TextAlpha:
      // Back and elastic curves can overshoot, so the alpha is held within 0 to 1.
      if (auto* t = o.getComponent<Text>()) return t->setAlpha(std::clamp(v.x, 0.0f, 1.0f));
      if (auto* w = o.getComponent<WorldText>()) return w->setAlpha(std::clamp(v.x, 0.0f, 1.0f));
      missing = "Text or WorldText";
      break;
    case TweenProperty::Color:
      if (auto* t = o.getComponent<Text>()) {
        t->color = v;
        return;
      }
      if (auto* w = o.getComponent<WorldText>()) {
        w->color = v;
        return;
      }
      if (auto* e = o.getComponent<UIElement>()) {
        e->color = v;
        return;
      }
      missing = "Text, WorldText or UIElement";
      break;
  }
  // Reported once: the engine drops repeats of the same line.
  engine().reportError(this, "tween",
                       std::string("\"") + id + "\" animates " +
                           Codec<TweenProperty>::write(property).get<std::string>() +
                           " but the object has no " + missing);
}

// Works out both ends on every call, so edits to from or to show at the next step. With base 10,
// from 1 and to 5, a relative tween runs from 11 to 15; with fromCurrent it runs from 10 to 15.
// Callers must have captured the base first.
void Tween::apply(float progress) {
  glm::vec4 start = fromCurrent ? base_ : from;
  glm::vec4 end = to;
  if (relative) {
    start = fromCurrent ? base_ : base_ + from;
    end = base_ + to;
  }
  const float k = easeCurve(easing, progress);
  write(start + (end - start) * k);
}

// This component only supplies the object to search; its own id need not match.
void Tween::restartById(const std::string& tweenId) {
  engine().system<TweenSystem>().restart(object(), tweenId);
}
void Tween::playById(const std::string& tweenId) {
  engine().system<TweenSystem>().play(object(), tweenId);
}
void Tween::pauseById(const std::string& tweenId) {
  engine().system<TweenSystem>().pause(object(), tweenId);
}
void Tween::restartAllById(const std::string& tweenId) {
  engine().system<TweenSystem>().restartAll(tweenId);
}
void Tween::pauseAllById(const std::string& tweenId) {
  engine().system<TweenSystem>().pauseAll(tweenId);
}
void Tween::playAllById(const std::string& tweenId) {
  engine().system<TweenSystem>().playAll(tweenId);
}

// ---- TweenSystem ------------------------------------------------------------

TweenSystem::TweenSystem(Engine& engine) : EngineSystem(engine) {}

TweenSystem::~TweenSystem() {
  // Tweens that outlive the system must not call back into it.
  for (auto& r : all_)
    if (Tween* t = r.get()) t->registered_ = false;
}

void TweenSystem::add(Tween& tween) {
  if (tween.registered_) return;
  tween.registered_ = true;
  // Remembers the key used in the index, as `id` itself is a public field and may be changed
  // directly.
  tween.indexedId_ = tween.id;
  ++members_;
  // all_ and slots_ grow together, so one index serves both and remove needs no search.
  tween.slot_ = all_.size();
  all_.emplace_back(&tween);
  slots_.push_back(&tween);
  if (!tween.id.empty()) byId_[tween.id].emplace_back(&tween);
}

namespace {
// Also drops dead references it meets. The remaining tweens keep their order.
void eraseFrom(std::vector<Ref<Tween>>& list, const Tween* t) {
  std::erase_if(list, [t](const Ref<Tween>& r) { return !r || r.get() == t; });
}
}  // namespace

void TweenSystem::remove(Tween& tween) {
  if (!tween.registered_) return;
  tween.registered_ = false;
  ++members_;
  if (tween.slot_ < slots_.size() && slots_[tween.slot_] == &tween) {
    // Leaves a hole instead of erasing, because afterUpdate may be walking these lists by index.
    all_[tween.slot_].reset();
    slots_[tween.slot_] = nullptr;
    ++holes_;
  }
  if (auto it = byId_.find(tween.indexedId_); it != byId_.end()) {
    eraseFrom(it->second, &tween);
    if (it->second.empty()) byId_.erase(it);
  }
}

// Slides live entries down, keeping their order, and gives each its new slot: with A, a hole and
// C, C moves from 2 to 1. Indices held elsewhere become stale, so members_ is bumped to have
// stepList_ rebuilt, and this must not run during a walk.
void TweenSystem::compact() {
  ++members_;
  size_t keep = 0;
  for (size_t i = 0; i < all_.size(); ++i) {
    // A tween freed without its onDestroy reads as dead: never touched again.
    if (!slots_[i] || !all_[i]) continue;
    if (keep != i) {
      all_[keep] = std::move(all_[i]);
      slots_[keep] = slots_[i];
    }
    slots_[keep]->slot_ = keep;
    ++keep;
  }
  all_.resize(keep);
  slots_.resize(keep);
  holes_ = 0;
}

void TweenSystem::reindex(Tween& tween, const std::string& oldId) {
  if (!tween.registered_) return;
  if (auto it = byId_.find(oldId); it != byId_.end()) {
    eraseFrom(it->second, &tween);
    if (it->second.empty()) byId_.erase(it);
  }
  // The tween joins the end of its new list, behind those that already had this id.
  tween.indexedId_ = tween.id;
  if (!tween.id.empty()) byId_[tween.id].emplace_back(&tween);
}

// Appends to `out` without clearing it. The pointers are plain, so use them before anything can
// free the tweens.
void TweenSystem::collectId(const std::string& id, std::vector<Tween*>& out) const {
  if (id.empty()) return;
  auto it = byId_.find(id);
  if (it == byId_.end()) return;
  for (auto& r : it->second)
    if (Tween* t = r.get(); t && !t->object().destroying()) out.push_back(t);
}

std::vector<Tween*> TweenSystem::withId(const std::string& id) const {
  std::vector<Tween*> out;
  collectId(id, out);
  return out;
}

template <class F>
int TweenSystem::forId(const std::string& id, const SceneObject* object, F&& f) {
  // A snapshot: onPlay events may create or destroy tweens, or drive other
  // ids, each call with a list of its own depth (kept, so that beats that
  // restart ids every second allocate nothing).
  if (snapshotDepth_ == snapshots_.size()) snapshots_.emplace_back();
  // The reference survives nested calls because a deque doesn't move its elements when one is
  // added at the end.
  std::vector<Tween*>& snapshot = snapshots_[snapshotDepth_];
  snapshot.clear();
  collectId(id, snapshot);
  // Raised before the first callback, so that a nested forId takes the next list and leaves this
  // one intact.
  ++snapshotDepth_;
  int n = 0;
  for (size_t i = 0; i < snapshot.size(); ++i) {
    Tween* t = snapshot[i];
    if (object && &t->object() != object) continue;
    // A callback earlier in this loop may have destroyed the tween since the snapshot.
    if (!t->alive()) continue;
    engine_.guard(t, "tween", [&] { f(*t); });
    // Counts tweens visited, not changed: play on a finished tween still counts.
    ++n;
  }
  --snapshotDepth_;
  return n;
}

int TweenSystem::restartAll(const std::string& id) {
  return forId(id, nullptr, [](Tween& t) { t.restart(); });
}
int TweenSystem::pauseAll(const std::string& id) {
  return forId(id, nullptr, [](Tween& t) { t.pause(); });
}
int TweenSystem::playAll(const std::string& id) {
  return forId(id, nullptr, [](Tween& t) { t.play(); });
}
int TweenSystem::restart(const SceneObject& object, const std::string& id) {
  return forId(id, &object, [](Tween& t) { t.restart(); });
}
int TweenSystem::play(const SceneObject& object, const std::string& id) {
  return forId(id, &object, [](Tween& t) { t.play(); });
}
int TweenSystem::pause(const SceneObject& object, const std::string& id) {
  return forId(id, &object, [](Tween& t) { t.pause(); });
}

int TweenSystem::delayedCall(double seconds, std::function<void()> fn, const Component* owner) {
  Call c;
  c.handle = nextHandle_++;
  // Zero or negative delays are due at once, but still wait for the system's next pass over the
  // calls.
  c.due = engine_.time().realtime + std::max(seconds, 0.0);
  c.fn = std::move(fn);
  // Kept apart from the reference, since a dead owner reads as null, just like no owner.
  c.hasOwner = owner != nullptr;
  c.owner.reset(const_cast<Component*>(owner));
  calls_.push_back(std::move(c));
  return calls_.back().handle;
}

// Finds only calls still waiting; one that afterUpdate has already taken out to run gives false.
bool TweenSystem::cancel(int handle) {
  return std::erase_if(calls_, [handle](const Call& c) { return c.handle == handle; }) > 0;
}

void TweenSystem::afterUpdate() {
  const Time& time = engine_.time();

  // Tweens added by completion events wait for the next step; removed ones
  // leave holes until the end of this one.
  const size_t count = all_.size();
  auto step = [&](Tween* t) {
    const float dt =
        static_cast<float>(t->ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime);
    engine_.guard(t, "tween", [t, dt] { t->advance(dt); });
  };
  // While the structure is as it was when the list of tweens that can play
  // was made, that list is walked alone; the others are known to be inactive.
  // From the first change on, every remaining tween is checked as it comes.
  if (stepListVersion_ != engine_.structureVersion() || stepListMembers_ != members_) {
    stepList_.clear();
    for (size_t i = 0; i < count; ++i) {
      Tween* t = all_[i].get();
      // Whether it is playing is left out on purpose: play and pause then need no new list, and
      // the walk tests the flag itself.
      if (t && t->isActiveAndEnabled() && !t->object().destroying())
        stepList_.push_back(static_cast<uint32_t>(i));
    }
    stepListVersion_ = engine_.structureVersion();
    stepListMembers_ = members_;
  }
  const uint64_t version = stepListVersion_;
  size_t next = 0;  // the first index of all_ not yet stepped
  // Stops at the first structure change. If the list is 0, 3, 7 and tween 3's handler changes the
  // structure, next is 4 and the loop below goes on from there, so no tween is stepped twice.
  for (size_t k = 0; k < stepList_.size() && engine_.structureVersion() == version; ++k) {
    const uint32_t i = stepList_[k];
    next = i + 1;
    // Only a hint to load a tween needed soon; it has no effect on the result.
    if (k + 4 < stepList_.size()) __builtin_prefetch(slots_[stepList_[k + 4]]);
    if (Tween* t = slots_[i]; t && t->playing) step(t);
  }
  if (engine_.structureVersion() != version) {
    for (size_t i = next; i < count; ++i) {
      Tween* t = all_[i].get();
      if (!t || !t->playing || !t->isActiveAndEnabled() || t->object().destroying()) continue;
      step(t);
    }
  }

  // Safe to move entries only now that both walks are over.
  if (holes_) compact();

  // Delayed calls due by now, in due order; those added while running wait
  // for a later frame.
  const double now = time.realtime + 1e-9;
  // Due calls are moved out before any runs, because a callback may add or cancel calls and so
  // change calls_ under the loop.
  std::vector<Call> due;
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  // Stable, so calls due at the same moment run in the order they were added.
  std::stable_sort(due.begin(), due.end(),
                   [](const Call& a, const Call& b) { return a.due < b.due; });
  for (auto& c : due) {
    if (c.hasOwner && !c.owner) continue;  // the owner is gone
    const Component* owner = c.owner.get();
    engine_.guard(owner, "delayed call", c.fn);
  }
}

nlohmann::json TweenSystem::state() const {
  nlohmann::json playing = nlohmann::json::array();
  for (auto& r : all_) {
    const Tween* t = r.get();
    // Tests the flag alone, so tweens still in their delay or on inactive objects are listed too.
    if (!t || !t->playing) continue;
    playing.push_back({{"object", t->object().path()},
                       {"id", t->id},
                       {"elapsed", t->elapsed},
                       {"loopsDone", t->loopsDone}});
  }
  nlohmann::json ids = nlohmann::json::object();
  for (auto& [id, list] : byId_) ids[id] = list.size();
  nlohmann::json calls = nlohmann::json::array();
  for (auto& c : calls_)
    calls.push_back({{"due", c.due}, {"owner", c.owner ? c.owner->describe() : ""}});
  return {{"tweens", tweenCount()}, {"ids", ids}, {"playing", playing}, {"delayedCalls", calls}};
}

// ---- free helpers -----------------------------------------------------------

namespace Tweens {
int restartAll(Engine& engine, const std::string& id) {
  return engine.system<TweenSystem>().restartAll(id);
}
int pauseAll(Engine& engine, const std::string& id) {
  return engine.system<TweenSystem>().pauseAll(id);
}
// Needs no engine argument, as the object knows its own.
int restart(const SceneObject& object, const std::string& id) {
  return object.engine().system<TweenSystem>().restart(object, id);
}
int play(const SceneObject& object, const std::string& id) {
  return object.engine().system<TweenSystem>().play(object, id);
}
int delayedCall(Engine& engine, double seconds, std::function<void()> fn, const Component* owner) {
  return engine.system<TweenSystem>().delayedCall(seconds, std::move(fn), owner);
}
}  // namespace Tweens

}  // namespace engine

ENGINE_COMPONENT(engine::Tween, "Tween") {
  using engine::Tween;
  // Authored settings are exposed as fields, values that change while playing as state.
  t.field("id", &Tween::id)
      .field("property", &Tween::property)
      .field("from", &Tween::from)
      .field("to", &Tween::to)
      .field("fromCurrent", &Tween::fromCurrent)
      .field("relative", &Tween::relative)
      .field("duration", &Tween::duration)
      .field("delay", &Tween::delay)
      .field("easing", &Tween::easing)
      .field("loops", &Tween::loops)
      .field("loopType", &Tween::loopType)
      .field("autoPlay", &Tween::autoPlay)
      .field("ignoreTimeScale", &Tween::ignoreTimeScale)
      .field("onPlay", &Tween::onPlay)
      .field("onComplete", &Tween::onComplete)
      .state("playing", &Tween::playing)
      .state("completed", &Tween::completed)
      .state("elapsed", &Tween::elapsed)
      .state("loopsDone", &Tween::loopsDone);
  // Each op takes either nothing or a single id string.
  t.op("Restart", &Tween::restart)
      .op("Play", &Tween::play)
      .op("Pause", &Tween::pause)
      .op("Rewind", &Tween::rewind)
      .op("Complete", &Tween::complete)
      .op("RestartById", &Tween::restartById)
      .op("PlayById", &Tween::playById)
      .op("PauseById", &Tween::pauseById)
      .op("RestartAllById", &Tween::restartAllById)
      .op("PauseAllById", &Tween::pauseAllById)
      .op("PlayAllById", &Tween::playAllById);
}
