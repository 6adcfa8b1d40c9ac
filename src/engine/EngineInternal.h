#pragma once

// What more than one of the engine's own files needs of its inner workings;
// nothing outside src/engine/Engine*.cpp includes this.

#include <cstdint>
#include <functional>

#include "engine/Engine.h"

namespace engine {

// The context that the game's class-wide instances and sequences run in.
extern Engine* g_currentEngine;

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

}  // namespace engine
