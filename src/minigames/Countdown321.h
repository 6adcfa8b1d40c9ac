#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Sequence.h"

namespace ORV {

// The three-two-one countdown shared by the stand-alone countdown and both
// races. Entry 0 of `entries` shows for the whole five seconds, entries 1 to 4
// one second each; `lastStep` runs once all five are hidden again. The list is
// read at each step, so it must outlive the sequence (it is a field of the
// component that runs it, and the sequence dies with that component's object).
engine::Sequence RunCountdown321(const std::vector<engine::Ref<engine::SceneObject>>* entries,
                                 std::function<void()> lastStep);

// Entry `i` of a countdown list; a short list or an empty entry is a scene-data
// error, reported like any required reference.
engine::SceneObject& countdownEntry(const std::vector<engine::Ref<engine::SceneObject>>& entries,
                                    size_t i);

}  // namespace ORV
