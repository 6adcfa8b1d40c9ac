#pragma once

#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/services/Analytics.h"

template <>
struct engine::EnumNames<engine::DependencyStatus> {
  static constexpr std::pair<engine::DependencyStatus, const char*> values[] = {
      {engine::DependencyStatus::Available, "Available"},
      {engine::DependencyStatus::Missing, "Missing"},
      {engine::DependencyStatus::Disabled, "Disabled"},
      {engine::DependencyStatus::UpdateRequired, "UpdateRequired"},
      {engine::DependencyStatus::Unavailable, "Unavailable"},
  };
};

namespace ORV {

// The app-wide analytics logger. The first one created lives for the whole
// run (its object survives scene loads); later copies remove their object.
class FbAnalytics : public engine::Component {
 public:
  // The one live logger; callers read it directly (there is no find-or-create).
  static inline engine::Ref<FbAnalytics> Instance;

  // Runtime state, reflected for the state dump.
  engine::DependencyStatus dependencyStatus = engine::DependencyStatus::Unavailable;
  bool sdkInitialized = false;

  // Passed on only once the service is ready; otherwise dropped for good.
  void LogEvent(std::string info);
  // Marks the service ready without a check.
  void InitializeSdk() { sdkInitialized = true; }

  // LogEvent on the live logger; without one the event is dropped.
  static void Send(const std::string& info);

  void awake() override;

 private:
  void dependenciesChecked(engine::DependencyStatus status);
};

}  // namespace ORV
