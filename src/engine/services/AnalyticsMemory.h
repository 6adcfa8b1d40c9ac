#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"

namespace engine {

// In-memory analytics for tests and runs without a data directory. The check
// completes on the next frame with `autoStatus` when that is set; otherwise it
// stays pending until completeCheck().
class MemoryAnalytics final : public AnalyticsSdk {
 public:
  explicit MemoryAnalytics(
      Engine& engine, std::optional<DependencyStatus> autoStatus = DependencyStatus::Available);

  void checkDependencies(CheckDone done) override;
  void logEvent(const std::string& name) override { events_.push_back(name); }

  // Delivers the pending checks' status; their continuations run at the start
  // of the next frame.
  void completeCheck(DependencyStatus status);
  size_t checksStarted() const { return checks_; }
  const std::vector<std::string>& events() const { return events_; }

 private:
  Engine& engine_;
  std::optional<DependencyStatus> autoStatus_;
  std::vector<CheckDone> pending_;
  std::vector<std::string> events_;
  size_t checks_ = 0;
};

}  // namespace engine
