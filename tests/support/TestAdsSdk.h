#pragma once

// A hand-driven ads service for tests. It records what the code under test
// asks for (initialisations, ads with their ad unit ids, loads with their
// requests, shows, destroys) and delivers events and completions only when
// the test says so, synchronously on the calling thread. It does not police
// the order: it raises what the test asks for, so tests can also play an
// out-of-order or late event. Every call is thread-safe, so a test may
// deliver from a thread of its own to play a service thread.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/AdsSdk.h"

namespace engine {

class TestRewardedAd : public RewardedAd {
 public:
  explicit TestRewardedAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}

  const std::string& adUnitId() const override { return adUnitId_; }
  void load(const AdRequest& request) override;
  // True from a delivered loaded event until show(), destroy() or the next
  // load().
  bool isLoaded() const override;
  void show() override;
  void destroy() override;

  // What the code did with this ad.
  std::vector<AdRequest> loads() const;
  size_t loadCount() const;
  // Throws std::out_of_range before the first load.
  AdRequest lastRequest() const;
  size_t showCount() const;
  bool destroyed() const;
  // Handlers attached over all six events.
  size_t handlerCount() const;

  // Raise one event now. Loaded and failed-to-load also set what isLoaded()
  // answers.
  void deliverLoaded();
  void deliverFailedToLoad(const std::string& message);
  void deliverOpening();
  void deliverFailedToShow(const std::string& message);
  void deliverReward(const Reward& reward = {"reward", 1});
  void deliverClosed();

 private:
  const std::string adUnitId_;
  mutable std::mutex mutex_;
  std::vector<AdRequest> loads_;
  size_t shows_ = 0;
  bool loaded_ = false;
  bool destroyed_ = false;
};

class TestRewardedInterstitialAd : public RewardedInterstitialAd {
 public:
  explicit TestRewardedInterstitialAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}

  const std::string& adUnitId() const override { return adUnitId_; }
  // Records the show and keeps its reward callback; raises nothing.
  void show(RewardCallback onReward) override;

  size_t showCount() const;
  size_t handlerCount() const;

  // Calls the reward callback of the latest show; false when there was no
  // show or its callback was empty.
  bool deliverReward(const Reward& reward = {"reward", 1});
  void deliverFailedToPresent(const std::string& message);
  void deliverDidPresent();
  void deliverDidDismiss();
  void deliverPaidEvent(const AdValue& value = {0, "USD"});

 private:
  const std::string adUnitId_;
  mutable std::mutex mutex_;
  size_t shows_ = 0;
  RewardCallback onReward_;
};

// One rewarded-interstitial load the code asked for.
struct TestInterstitialLoad {
  std::string adUnitId;
  AdRequest request;
  bool completed = false;
};

class TestAdsSdk : public AdsSdk {
 public:
  void initialize(InitCallback onComplete) override;
  std::shared_ptr<RewardedAd> createRewardedAd(std::string adUnitId) override;
  void loadRewardedInterstitial(std::string adUnitId, AdRequest request,
                                RewardedInterstitialCallback completion) override;

  // Initialisation: calls so far, and those not yet completed.
  size_t initializeCount() const;
  size_t pendingInitCount() const;
  // Completes the oldest pending initialisation; false when none is pending.
  bool completeInit(const InitStatus& status = {});

  // Rewarded ads in creation order. ad() with an index past the end throws
  // std::out_of_range.
  size_t adCount() const;
  TestRewardedAd& ad(size_t index);
  TestRewardedAd& lastAd();
  std::vector<std::string> adUnitIds() const;

  // Rewarded-interstitial loads in request order (a copy of the record).
  size_t interstitialLoadCount() const;
  TestInterstitialLoad interstitialLoad(size_t index) const;
  // Each load completes once: a second completion of the same load returns
  // null / false and calls nothing.
  std::shared_ptr<TestRewardedInterstitialAd> completeInterstitialLoad(size_t index);
  bool failInterstitialLoad(size_t index, const std::string& message);

 private:
  struct PendingLoad {
    TestInterstitialLoad record;
    RewardedInterstitialCallback completion;
  };
  RewardedInterstitialCallback takeCompletion(size_t index);

  mutable std::mutex mutex_;
  size_t initCalls_ = 0;
  std::deque<InitCallback> pendingInits_;
  std::vector<std::shared_ptr<TestRewardedAd>> ads_;
  std::vector<PendingLoad> interstitialLoads_;
};

}  // namespace engine
