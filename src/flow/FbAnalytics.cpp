/*
 * Keeps one logger across scene loads and passes event strings to the analytics service. awake
 * claims the shared Instance and starts a dependency check, whose callback sets sdkInitialized;
 * until that flag is set, LogEvent drops what it gets. Static callers come in through Send.
 */
#include "flow/FbAnalytics.h"

#include "engine/ClassWide.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"

namespace ORV {

namespace {
[[maybe_unused]] const bool kInstanceKept = engine::ClassWide::keep(FbAnalytics::Instance);
}  // namespace

void FbAnalytics::awake() {
  // A later copy must return here, before it takes over Instance or starts a second check.
  if (FbAnalytics* live = Instance.get(); live && live != this) {
    engine().destroy(object());
    return;
  }
  Instance.reset(this);
  engine().dontDestroyOnLoad(object());

  auto* sdk = engine().service<engine::AnalyticsSdk>();
  if (!sdk) {
    engine().log().error("FbAnalytics: no analytics service in this run; level events are dropped");
    return;
  }
  // The logger may be gone by the time the check reports back.
  engine::Ref<FbAnalytics> self(this);
  sdk->checkDependencies([self](engine::DependencyStatus status) {
    if (FbAnalytics* logger = self.get()) logger->dependenciesChecked(status);
  });
}

// A failed check logs an error but does not clear sdkInitialized, so a flag already set by
// InitializeSdk stays set.
void FbAnalytics::dependenciesChecked(engine::DependencyStatus status) {
  dependencyStatus = status;
  if (status == engine::DependencyStatus::Available) {
    sdkInitialized = true;
    return;
  }
  engine().log().error(std::string("Could not resolve all analytics dependencies: ") +
                       engine::dependencyStatusName(status));
}

void FbAnalytics::LogEvent(std::string info) {
  if (!sdkInitialized) return;
  // The service is looked up again because InitializeSdk can set the flag in a run that has no
  // service.
  if (auto* sdk = engine().service<engine::AnalyticsSdk>()) sdk->logEvent(info);
}

void FbAnalytics::Send(const std::string& info) {
  if (FbAnalytics* logger = Instance.get()) logger->LogEvent(info);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::FbAnalytics, "FbAnalytics") {
  using namespace ORV;
  t.state("dependencyStatus", &FbAnalytics::dependencyStatus)
      .state("sdkInitialized", &FbAnalytics::sdkInitialized);
  t.op("LogEvent", &FbAnalytics::LogEvent).op("InitializeSdk", &FbAnalytics::InitializeSdk);
}
