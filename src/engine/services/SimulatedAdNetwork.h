#pragma once

// The built-in ad network the game runs on. It fills or fails loads per ad
// unit id after a configured latency and plays a viewer for every shown ad.
// Like a real ads service it delivers everything (the initialisation
// completion, load results, show events, rewarded-interstitial completions)
// on a worker thread of its own, never inside the call that caused it.
//
// Config file (JSON, // comments allowed), every key optional:
//
//   {
//     "init_latency": 0.2,              // seconds until initialize() completes
//     "default": { ...unit... },        // for ad unit ids not listed below
//     "ad_units": { "<ad unit id>": { ...unit... }, ... }
//   }
//
//   unit:
//     "fill": true | false              // default true
//     "error": "No fill"                // load error message; implies no fill
//     "load_latency": 0.5               // seconds, default 0
//     "viewer": "watch" | "close_early" | "fail_to_show"   // default "watch"
//     "show_error": "..."               // message of fail_to_show
//     "watch_seconds": 0                // from opening to reward and closed
//     "reward": { "type": "coins", "amount": 1 }           // default reward, 1
//     "paid": { "micros": 0, "currency": "USD" }           // interstitial value
//
// Latencies are seconds in [0, 3600]. Unknown keys are refused, so a typo is
// an error rather than a silently ignored setting. Without "default", loads
// of an unlisted ad unit id fail (and the log says why once per id).
//
// Viewer outcomes, events in order:
//   watch:        rewarded: opening, userEarnedReward, closed
//                 interstitial: didPresent, paidEvent, reward callback, didDismiss
//   close_early:  rewarded: opening, closed
//                 interstitial: didPresent, paidEvent, didDismiss
//   fail_to_show: rewarded: failedToShow;  interstitial: failedToPresent
// The first events come when the outcome is decided; the reward and the
// closing ones follow "watch_seconds" later.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "engine/Log.h"
#include "engine/services/AdsSdk.h"

namespace engine {

// A bad ads config. The message names the file and the key.
class AdsConfigError : public std::runtime_error {
 public:
  explicit AdsConfigError(const std::string& what) : std::runtime_error(what) {}
};

enum class ViewerBehaviour { Watch, CloseEarly, FailToShow };

struct ViewerOutcome {
  ViewerBehaviour behaviour = ViewerBehaviour::Watch;
  std::string failMessage;  // for FailToShow

  static ViewerOutcome watch() { return {ViewerBehaviour::Watch, {}}; }
  static ViewerOutcome closeEarly() { return {ViewerBehaviour::CloseEarly, {}}; }
  static ViewerOutcome failToShow(std::string message) {
    return {ViewerBehaviour::FailToShow, std::move(message)};
  }
  bool operator==(const ViewerOutcome&) const = default;
};

struct AdUnitConfig {
  bool fill = true;
  std::string error = "No fill";
  double loadLatency = 0;
  ViewerOutcome viewer = {ViewerBehaviour::Watch, "The ad failed to show"};
  double watchSeconds = 0;
  Reward reward = {"reward", 1};
  AdValue paid = {0, "USD"};
};

struct AdNetworkConfig {
  double initLatency = 0;
  std::optional<AdUnitConfig> defaultUnit;
  std::map<std::string, AdUnitConfig, std::less<>> units;

  // Both throw AdsConfigError. `source` names the text in messages.
  static AdNetworkConfig fromFile(const std::filesystem::path& file);
  static AdNetworkConfig fromJson(std::string_view text, std::string_view source);

  // The unit's own entry, else the default; null when neither exists.
  const AdUnitConfig* unitFor(std::string_view adUnitId) const;
};

enum class AdKind { Rewarded, RewardedInterstitial };

// One shown ad waiting for the viewer's decision. Resolve it once, from any
// thread, now or later; further calls return false. A presentation dropped
// unresolved counts as closed early, so an ad never stays open for ever.
class AdPresentation {
 public:
  using Resolver = std::function<void(const ViewerOutcome&)>;

  AdPresentation(std::string adUnitId, AdKind kind, ViewerOutcome configured, Reward reward,
                 Resolver resolver);
  AdPresentation(const AdPresentation&) = delete;
  AdPresentation& operator=(const AdPresentation&) = delete;
  ~AdPresentation();

  const std::string& adUnitId() const { return adUnitId_; }
  AdKind kind() const { return kind_; }
  // What the config says this viewer does; a viewer may follow or ignore it.
  const ViewerOutcome& configured() const { return configured_; }
  const Reward& reward() const { return reward_; }

  bool watched() { return resolve(ViewerOutcome::watch()); }
  bool closedEarly() { return resolve(ViewerOutcome::closeEarly()); }
  bool failed(std::string message) {
    return resolve(ViewerOutcome::failToShow(std::move(message)));
  }
  bool resolve(const ViewerOutcome& outcome);
  bool resolved() const;

 private:
  const std::string adUnitId_;
  const AdKind kind_;
  const ViewerOutcome configured_;
  const Reward reward_;
  Resolver resolver_;
  std::atomic<bool> resolved_ = false;
};

// Decides what the viewer does with a shown ad. present() runs on the
// network thread; an interactive front end keeps the presentation and
// resolves it when the player acts on its overlay.
class AdViewer {
 public:
  virtual ~AdViewer() = default;
  virtual void present(std::shared_ptr<AdPresentation> presentation) = 0;
};

class SimulatedAdNetwork : public AdsSdk {
 public:
  struct Options {
    // Multiplies every configured latency and watch time; 0 makes them all
    // immediate (still delivered on the network thread). In [0, 1000].
    double latencyScale = 1.0;
    // When set, network time stands still until advanceTime() moves it, so
    // tests and replays get the same deliveries every run.
    bool manualTime = false;
    // Off: no thread of its own, for a device without threads (the
    // browser). Deliveries then run on the caller's thread inside
    // advanceTime() and waitIdle(), in the same order and at the same
    // network times as the worker's, still never inside the call that caused
    // them. Needs manual time: the frame drives the clock.
    bool workerThread = true;
  };

  // Throws std::invalid_argument for a bad latency scale, or no worker
  // thread without manual time.
  SimulatedAdNetwork(AdNetworkConfig config, Log& log, Options options);
  SimulatedAdNetwork(AdNetworkConfig config, Log& log)
      : SimulatedAdNetwork(std::move(config), log, Options{}) {}
  // Stops the worker and joins it; what is not yet delivered is dropped.
  // Must not run on the network thread (from inside a callback).
  ~SimulatedAdNetwork() override;
  SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
  SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

  void initialize(InitCallback onComplete) override;
  std::shared_ptr<RewardedAd> createRewardedAd(std::string adUnitId) override;
  void loadRewardedInterstitial(std::string adUnitId, AdRequest request,
                                RewardedInterstitialCallback completion) override;

  // The viewer of the next shown ad (either kind) does this, whatever the
  // config or the installed viewer say; one call covers one show, a second
  // call before that show replaces the first.
  void setNextViewerBehaviour(ViewerOutcome outcome);
  // Null restores the viewer that follows the config.
  void setViewer(std::shared_ptr<AdViewer> viewer);

  // Applies to what is scheduled from now on. Throws std::invalid_argument.
  void setLatencyScale(double scale);
  // Manual time only: moves network time forward and lets everything due
  // by then be delivered, in order. Throws std::invalid_argument for a
  // negative or non-finite step and std::logic_error without manual time.
  void advanceTime(double seconds);
  double now() const;

  // Blocks until nothing is left to deliver: with manual time, nothing due
  // by the current network time; otherwise an empty queue. Returns false on
  // time-out, and at once when called on the network thread (from inside a
  // delivery). A presentation held by an interactive viewer is not waited
  // for. Without a worker thread it delivers what is due itself.
  bool waitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // The worker's id; without one, no thread's.
  std::thread::id threadId() const { return worker_.get_id(); }

  class Core;  // shared with the ad objects, which may outlive the network

 private:
  std::shared_ptr<Core> core_;
  std::thread worker_;
};

}  // namespace engine
