/*
 * Plays an ads service that does nothing by itself: calls from the code under test are recorded or
 * queued under a mutex, and the deliver, complete and fail methods later raise events or run
 * stored callbacks on the caller's thread. TestAdsSdk hands out the ads and keeps rewarded ones
 * for inspection, while each ad guards its own counters and flags with its own mutex. State is
 * changed under the lock and handlers run after it is released, so a handler may call back into
 * the same object.
 */
#include "support/TestAdsSdk.h"

#include <stdexcept>

namespace engine {

// --- TestRewardedAd ---------------------------------------------------------

void TestRewardedAd::load(const AdRequest& request) {
  std::lock_guard lock(mutex_);
  loads_.push_back(request);
  // A new request makes an earlier delivered ad count as not loaded until deliverLoaded() is
  // called again.
  loaded_ = false;
}

bool TestRewardedAd::isLoaded() const {
  std::lock_guard lock(mutex_);
  return loaded_;
}

void TestRewardedAd::show() {
  std::lock_guard lock(mutex_);
  ++shows_;
  // Showing uses the ad up, so isLoaded() answers false even before any opening or closed event is
  // delivered.
  loaded_ = false;
}

void TestRewardedAd::destroy() {
  std::lock_guard lock(mutex_);
  // Just a flag for the test to read: the handlers stay attached and events can still be delivered
  // after this.
  destroyed_ = true;
  loaded_ = false;
}

std::vector<AdRequest> TestRewardedAd::loads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

size_t TestRewardedAd::loadCount() const {
  std::lock_guard lock(mutex_);
  return loads_.size();
}

AdRequest TestRewardedAd::lastRequest() const {
  std::lock_guard lock(mutex_);
  if (loads_.empty())
    throw std::out_of_range("test rewarded ad \"" + adUnitId_ + "\" was never loaded");
  return loads_.back();
}

size_t TestRewardedAd::showCount() const {
  std::lock_guard lock(mutex_);
  return shows_;
}

bool TestRewardedAd::destroyed() const {
  std::lock_guard lock(mutex_);
  return destroyed_;
}

size_t TestRewardedAd::handlerCount() const {
  // Sums the events' own counts without taking mutex_, which guards the recorded calls and flags
  // rather than the events. A test can compare the sum with zero to see whether the code detached
  // everything.
  return loaded.handlerCount() + failedToLoad.handlerCount() + opening.handlerCount() +
         failedToShow.handlerCount() + userEarnedReward.handlerCount() + closed.handlerCount();
}

void TestRewardedAd::deliverLoaded() {
  {
    // The inner scope ends the lock before the event is raised. A handler that asks isLoaded() or
    // calls show() locks the same non-recursive mutex, and must already see the new state.
    std::lock_guard lock(mutex_);
    loaded_ = true;
  }
  loaded.raise(*this);
}

void TestRewardedAd::deliverFailedToLoad(const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    loaded_ = false;
  }
  failedToLoad.raise(*this, AdError{message});
}

void TestRewardedAd::deliverOpening() {
  opening.raise(*this);
}

void TestRewardedAd::deliverFailedToShow(const std::string& message) {
  failedToShow.raise(*this, AdError{message});
}

void TestRewardedAd::deliverReward(const Reward& reward) {
  userEarnedReward.raise(*this, reward);
}

void TestRewardedAd::deliverClosed() {
  closed.raise(*this);
}

// --- TestRewardedInterstitialAd ---------------------------------------------

void TestRewardedInterstitialAd::show(RewardCallback onReward) {
  std::lock_guard lock(mutex_);
  ++shows_;
  // A later show replaces the callback of an earlier one, so deliverReward() reaches the latest.
  onReward_ = std::move(onReward);
}

size_t TestRewardedInterstitialAd::showCount() const {
  std::lock_guard lock(mutex_);
  return shows_;
}

size_t TestRewardedInterstitialAd::handlerCount() const {
  return failedToPresent.handlerCount() + didPresent.handlerCount() + didDismiss.handlerCount() +
         paidEvent.handlerCount();
}

bool TestRewardedInterstitialAd::deliverReward(const Reward& reward) {
  RewardCallback callback;
  {
    std::lock_guard lock(mutex_);
    // Copied rather than moved, so the reward can be delivered repeatedly for one show, and the
    // call below runs without the lock.
    callback = onReward_;
  }
  if (!callback) return false;
  callback(reward);
  return true;
}

void TestRewardedInterstitialAd::deliverFailedToPresent(const std::string& message) {
  failedToPresent.raise(*this, AdError{message});
}

void TestRewardedInterstitialAd::deliverDidPresent() {
  didPresent.raise(*this);
}

void TestRewardedInterstitialAd::deliverDidDismiss() {
  didDismiss.raise(*this);
}

void TestRewardedInterstitialAd::deliverPaidEvent(const AdValue& value) {
  paidEvent.raise(*this, value);
}

// --- TestAdsSdk -------------------------------------------------------------

void TestAdsSdk::initialize(InitCallback onComplete) {
  std::lock_guard lock(mutex_);
  ++initCalls_;
  // Queued even when the callback is empty, so pendingInitCount() still matches the calls awaiting
  // completion.
  pendingInits_.push_back(std::move(onComplete));
}

std::shared_ptr<RewardedAd> TestAdsSdk::createRewardedAd(std::string adUnitId) {
  auto ad = std::make_shared<TestRewardedAd>(std::move(adUnitId));
  std::lock_guard lock(mutex_);
  // The list shares ownership, so a test can still inspect an ad after the code under test has
  // dropped its pointer.
  ads_.push_back(ad);
  return ad;
}

void TestAdsSdk::loadRewardedInterstitial(std::string adUnitId, AdRequest request,
                                          RewardedInterstitialCallback completion) {
  std::lock_guard lock(mutex_);
  interstitialLoads_.push_back(
      {{std::move(adUnitId), std::move(request), false}, std::move(completion)});
}

size_t TestAdsSdk::initializeCount() const {
  std::lock_guard lock(mutex_);
  return initCalls_;
}

size_t TestAdsSdk::pendingInitCount() const {
  std::lock_guard lock(mutex_);
  return pendingInits_.size();
}

bool TestAdsSdk::completeInit(const InitStatus& status) {
  InitCallback callback;
  {
    std::lock_guard lock(mutex_);
    if (pendingInits_.empty()) return false;
    callback = std::move(pendingInits_.front());
    // Removed before the callback runs: an initialize() made from inside the callback joins the
    // queue as a fresh entry and waits for its own completeInit().
    pendingInits_.pop_front();
  }
  // Called without the lock: the completion usually starts loads right away.
  if (callback) callback(status);
  return true;
}

size_t TestAdsSdk::adCount() const {
  std::lock_guard lock(mutex_);
  return ads_.size();
}

TestRewardedAd& TestAdsSdk::ad(size_t index) {
  std::lock_guard lock(mutex_);
  if (index >= ads_.size())
    throw std::out_of_range("test ads: no rewarded ad #" + std::to_string(index) + " (" +
                            std::to_string(ads_.size()) + " created)");
  // The reference stays usable after the lock is gone, because ads_ holds shared pointers and
  // never drops an entry: growth of the vector moves the pointers, not the ads. It lasts as long
  // as this object does.
  return *ads_[index];
}

TestRewardedAd& TestAdsSdk::lastAd() {
  std::lock_guard lock(mutex_);
  if (ads_.empty()) throw std::out_of_range("test ads: no rewarded ad was created");
  return *ads_.back();
}

std::vector<std::string> TestAdsSdk::adUnitIds() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> ids;
  for (const auto& ad : ads_) ids.push_back(ad->adUnitId());
  return ids;
}

size_t TestAdsSdk::interstitialLoadCount() const {
  std::lock_guard lock(mutex_);
  return interstitialLoads_.size();
}

TestInterstitialLoad TestAdsSdk::interstitialLoad(size_t index) const {
  std::lock_guard lock(mutex_);
  if (index >= interstitialLoads_.size())
    throw std::out_of_range("test ads: no rewarded-interstitial load #" + std::to_string(index) +
                            " (" + std::to_string(interstitialLoads_.size()) + " requested)");
  // Returned by value, since a later load may reallocate the vector; `completed` in the copy does
  // not follow later changes.
  return interstitialLoads_[index].record;
}

// Claims the load at `index` for one completion. The entry stays in the list, so indexes keep
// their meaning: after load 0 completes, load 1 is still at index 1.
AdsSdk::RewardedInterstitialCallback TestAdsSdk::takeCompletion(size_t index) {
  std::lock_guard lock(mutex_);
  if (index >= interstitialLoads_.size())
    throw std::out_of_range("test ads: no rewarded-interstitial load #" + std::to_string(index) +
                            " (" + std::to_string(interstitialLoads_.size()) + " requested)");
  auto& load = interstitialLoads_[index];
  if (load.record.completed) return nullptr;
  load.record.completed = true;
  // Moved out so the completion runs without the lock and exactly once.
  auto callback = std::move(load.completion);
  load.completion = nullptr;
  // An empty result means "already completed" to both callers, so a load requested with an empty
  // completion yields a do-nothing function instead.
  if (!callback) callback = [](std::shared_ptr<RewardedInterstitialAd>, std::optional<AdError>) {};
  return callback;
}

std::shared_ptr<TestRewardedInterstitialAd> TestAdsSdk::completeInterstitialLoad(size_t index) {
  auto callback = takeCompletion(index);
  if (!callback) return nullptr;
  // interstitialLoad() takes mutex_ again, which works because takeCompletion() has released it by
  // now.
  auto ad = std::make_shared<TestRewardedInterstitialAd>(interstitialLoad(index).adUnitId);
  callback(ad, std::nullopt);
  return ad;
}

bool TestAdsSdk::failInterstitialLoad(size_t index, const std::string& message) {
  auto callback = takeCompletion(index);
  if (!callback) return false;
  callback(nullptr, AdError{message});
  return true;
}

}  // namespace engine
