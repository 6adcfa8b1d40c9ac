// The sequence scheduler: components' coroutines, resumed in start order once
// what they wait for (game time, real time, a frame, a condition) has come.

#include "engine/Engine.h"

#include <algorithm>

#include "engine/EngineInternal.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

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
