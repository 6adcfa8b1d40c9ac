#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"
#include "flow/FbAnalytics.h"
#include "support/TestEngine.h"

namespace menus_test {

// Keeps the events it is given; its check never completes, so the logger is
// made ready by hand.
class RecordingAnalytics : public engine::AnalyticsSdk {
 public:
  void checkDependencies(CheckDone) override {}
  void logEvent(const std::string& name) override { events.push_back(name); }
  std::vector<std::string> events;
};

// A ready analytics logger in a scene of its own, kept across loads.
inline std::shared_ptr<RecordingAnalytics> installAnalytics(testing_support::TestEngine& e) {
  auto sdk = std::make_shared<RecordingAnalytics>();
  e->provide<engine::AnalyticsSdk>(sdk);
  e.load(R"({"objects": [{"name": "Analytics", "components": [{"type": "FbAnalytics"}]}]})",
         "AnalyticsScene");
  ORV::FbAnalytics::Instance->InitializeSdk();
  return sdk;
}

}  // namespace menus_test
