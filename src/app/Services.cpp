#include "app/Services.h"

#include "app/Browser.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/services/Analytics.h"
#include "engine/services/BuildSettings.h"
#include "engine/services/SimulatedAdNetwork.h"

namespace orv {

namespace {

// Moves the simulated ad network's clock with the frames' real time and lets
// its deliveries land before components update, so a run with the same
// inputs gets the same ad events on the same frames.
class AdNetworkClock final : public engine::EngineSystem {
 public:
  explicit AdNetworkClock(engine::Engine& e) : EngineSystem(e) {}
  void attach(std::shared_ptr<engine::SimulatedAdNetwork> network) {
    network_ = std::move(network);
  }

  int order() const override { return -900; }
  void beforeUpdate() override {
    if (!network_) return;
    network_->advanceTime(engine_.time().unscaledDeltaTime);
    if (!network_->waitIdle())
      engine_.log().warning("ads: the simulated network did not settle in time");
  }
  nlohmann::json state() const override {
    if (!network_) return nullptr;
    return {{"time", network_->now()}};
  }
  const char* name() const override { return "adNetwork"; }

 private:
  std::shared_ptr<engine::SimulatedAdNetwork> network_;
};

bool installAds(engine::Engine& engine, const RunOptions& options, std::string& error) {
  const auto file = options.contentDir() / "ads.json";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;  // a run without ads
  try {
    engine::SimulatedAdNetwork::Options o;
    o.manualTime = true;
#ifdef __EMSCRIPTEN__
    o.workerThread = false;  // the page has no threads: the clock below delivers
#endif
    auto network = std::make_shared<engine::SimulatedAdNetwork>(
        engine::AdNetworkConfig::fromFile(file), engine.log(), o);
    engine.system<AdNetworkClock>().attach(network);
    engine.provide<engine::AdsSdk>(network);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// The store links and first scene of the build. A bad file stops the run
// before it starts; a missing one is reported when a link is opened.
bool installBuildSettings(engine::Engine& engine, const RunOptions& options, std::string& error) {
  const auto file = options.contentDir() / "build_settings.json";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  try {
    engine.provide<engine::BuildSettings>(
        std::make_shared<engine::BuildSettings>(engine::BuildSettings::fromFile(file)));
    return true;
  } catch (const engine::BuildSettingsError& e) {
    error = e.what();
    return false;
  }
}

}  // namespace

bool installServices(engine::Engine& engine, const RunOptions& options, std::string& error) {
  // Level events go to analytics.jsonl in the data folder; ORV_ANALYTICS_STATUS
  // makes the dependency check fail on purpose.
#ifdef __EMSCRIPTEN__
  installBrowserServices(engine);  // analytics on the console, links in tabs, settings kept
#else
  engine.provide<engine::AnalyticsSdk>(engine::makeDefaultAnalytics(engine));
#endif
  if (!installBuildSettings(engine, options, error)) return false;
  return installAds(engine, options, error);
}

}  // namespace orv
