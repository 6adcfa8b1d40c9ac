/*
 * Picks the analytics implementation for a run and converts dependency statuses to and from their
 * names. One table serves both directions and the warning's list of known names, so a new status
 * needs its entry there.
 */
#include "engine/services/Analytics.h"

#include <cstdlib>
#include <utility>

#include "engine/Engine.h"
#include "engine/services/AnalyticsFile.h"
#include "engine/services/AnalyticsMemory.h"

namespace engine {

namespace {
constexpr std::pair<DependencyStatus, const char*> kStatusNames[] = {
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::Missing, "Missing"},
    {DependencyStatus::Disabled, "Disabled"},
    {DependencyStatus::UpdateRequired, "UpdateRequired"},
    {DependencyStatus::Unavailable, "Unavailable"},
};
}  // namespace

const char* dependencyStatusName(DependencyStatus status) {
  for (auto& [value, name] : kStatusNames)
    if (value == status) return name;
  // Reached only for a value that is not in the table.
  return "Unavailable";
}

std::optional<DependencyStatus> parseDependencyStatus(std::string_view name) {
  // The match is exact, so "available" in lower case is not recognised.
  for (auto& [value, text] : kStatusNames)
    if (name == text) return value;
  return std::nullopt;
}

std::shared_ptr<AnalyticsSdk> makeDefaultAnalytics(Engine& engine) {
  std::optional<DependencyStatus> forced;
  // An unset or empty variable leaves the status unforced, without a warning.
  if (const char* env = std::getenv("ORV_ANALYTICS_STATUS"); env && *env) {
    forced = parseDependencyStatus(env);
    if (!forced) {
      std::string known;
      for (auto& [value, text] : kStatusNames)
        known += std::string(known.empty() ? "" : ", ") + text;
      engine.log().warning(std::string("ORV_ANALYTICS_STATUS: unknown status \"") + env +
                           "\" ignored (known: " + known + ")");
    }
  }
  // Without a data directory the status defaults to Available here; the file version receives the
  // optional itself and can tell that nothing was forced.
  if (engine.config().dataDir.empty())
    return std::make_shared<MemoryAnalytics>(engine, forced.value_or(DependencyStatus::Available));
  return std::make_shared<FileAnalytics>(engine, engine.config().dataDir / "analytics.jsonl",
                                         forced);
}

}  // namespace engine
