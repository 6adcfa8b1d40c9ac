/*
 * Counts dependency checks and answers them through the engine's post queue, either straight away
 * with a preset status or once completeCheck() releases the stored callbacks.
 */
#include "engine/services/AnalyticsMemory.h"

#include "engine/Engine.h"

namespace engine {

MemoryAnalytics::MemoryAnalytics(Engine& engine, std::optional<DependencyStatus> autoStatus)
    : engine_(engine), autoStatus_(autoStatus) {}

void MemoryAnalytics::checkDependencies(CheckDone done) {
  ++checks_;
  if (autoStatus_) {
    engine_.post([done = std::move(done), status = *autoStatus_] {
      if (done) done(status);
    });
    return;
  }
  pending_.push_back(std::move(done));
}

void MemoryAnalytics::completeCheck(DependencyStatus status) {
  // The list is taken first, so one call answers each waiting check once.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& done : pending)
    engine_.post([done = std::move(done), status] {
      if (done) done(status);
    });
}

}  // namespace engine
