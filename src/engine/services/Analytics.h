#pragma once

// The analytics service as the game sees it: a dependency check that
// completes later with a status, then bare named events. The check's
// completion always runs on the engine's main thread, at the start of a later
// frame, never inside the call that started it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Engine;

enum class DependencyStatus {
  Available,
  Missing,         // a component the service needs is not installed
  Disabled,        // switched off on the device
  UpdateRequired,  // installed but too old
  Unavailable,     // anything else; also what a logger holds before the check
};

const char* dependencyStatusName(DependencyStatus status);
std::optional<DependencyStatus> parseDependencyStatus(std::string_view name);

class AnalyticsSdk {
 public:
  using CheckDone = std::function<void(DependencyStatus)>;

  virtual ~AnalyticsSdk() = default;
  // Starts the check. `done` runs once, later, on the main thread.
  virtual void checkDependencies(CheckDone done) = 0;
  // One event by name, without parameters.
  virtual void logEvent(const std::string& name) = 0;
};

// The built-in choice for a run: events appended to analytics.jsonl in the
// data directory (kept in memory when the run has none). The environment
// variable ORV_ANALYTICS_STATUS names the status the check reports
// ("Available", "Missing", "Disabled", "UpdateRequired", "Unavailable"); an
// unknown name is logged and ignored.
std::shared_ptr<AnalyticsSdk> makeDefaultAnalytics(Engine& engine);

}  // namespace engine
