/*
 * Plays the countdown as a coroutine that switches the listed objects on and off at one-second
 * steps, then calls the given last step. Each access goes through countdownEntry, so a short list
 * fails at the step that needs the entry, not up front.
 */
#include "minigames/Countdown321.h"

#include <string>

namespace ORV {

engine::SceneObject& countdownEntry(const std::vector<engine::Ref<engine::SceneObject>>& entries,
                                    size_t i) {
  if (i >= entries.size())
    throw engine::MissingReference("manualActivation has " + std::to_string(entries.size()) +
                                   " entries; the countdown needs 5");
  return entries[i].require();
}

engine::Sequence RunCountdown321(const std::vector<engine::Ref<engine::SceneObject>>* entries,
                                 std::function<void()> lastStep) {
  auto entry = [entries](size_t i) -> engine::SceneObject& { return countdownEntry(*entries, i); };
  entry(0).setActive(true);
  co_await engine::wait(1.0);
  entry(1).setActive(true);
  // At second 2 entry 2 replaces entry 1; at second 4 entry 4 replaces entry 3 and stays for the
  // last wait.
  for (size_t i = 2; i <= 4; ++i) {
    co_await engine::wait(1.0);
    entry(i - 1).setActive(false);
    entry(i).setActive(true);
  }
  co_await engine::wait(1.0);
  entry(0).setActive(false);
  entry(4).setActive(false);
  lastStep();
}

}  // namespace ORV
