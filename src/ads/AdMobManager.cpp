/*
 * Runs rewarded ads and rewarded interstitials from service initialisation through loading and
 * showing to paying the player. Service events and completions, which may come on another thread,
 * take the manager's lock and record what happened or start another load. update() then collects
 * those records under the lock and calls the game's callbacks after letting go of it. Loading
 * walks a list of unit ids from the first, moving on after each failure, and is refused until an
 * initialisation has completed and update() has handled it. The state that must outlive the
 * manager sits in a shared block, whose owner pointer tells late events whether it still exists.
 */
#include "ads/AdMobManager.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

#include "engine/ClassWide.h"
#include "engine/Engine.h"
#include "engine/services/ScreenSleep.h"

namespace ORV {

namespace {

// The log of the adopted manager's engine: the one place the static log can
// write to from the service's thread, which must not reach for the engine.
std::atomic<engine::Log*> g_log{nullptr};
[[maybe_unused]] const bool kLogKept = engine::ClassWide::keep(g_log);

// The manager's run-time state in the state dump.
class AdsStateSystem final : public engine::EngineSystem {
 public:
  explicit AdsStateSystem(engine::Engine& e) : EngineSystem(e) {}
  void watch(AdMobManager& manager) { manager_.reset(&manager); }
  nlohmann::json state() const override {
    AdMobManager* m = manager_.get();
    // With no manager to watch, the dump holds a JSON null instead of a set of default values.
    if (!m) return nullptr;
    const auto s = m->snapshot();
    return {{"consent", s.consent},
            {"isInitialized", s.isInitialized},
            {"isRewardedLoading", s.isRewardedLoading},
            {"rewardedIndex", s.rewardedIndex},
            {"rewardedAdHeld", s.hasRewardedAd},
            {"isRewarded", s.isRewarded},
            {"isRewardedInterLoading", s.isRewardedInterLoading},
            {"rewardedInterIndex", s.rewardedInterIndex},
            {"rewardedInterstitialAdHeld", s.hasRewardedInterstitialAd},
            {"isRewardedInterClosed", s.isRewardedInterClosed},
            {"isRewardedInterReward", s.isRewardedInterReward}};
  }
  const char* name() const override { return "ads"; }

 private:
  engine::Ref<AdMobManager> manager_;
};

}  // namespace

// The subscriptions made on one rewarded ad, one token per event. They are copied beside the ad
// when it is retired, so the manager's own set can be overwritten for the next ad while the old
// one still waits to be detached.
struct AdMobManager::RewardedTokens {
  engine::AdEventToken loaded, failedToLoad, opening, failedToShow, userEarnedReward, closed;
};

// What the manager shares with the service's thread. Handlers and
// completions hold it, not the manager, so one that arrives after the
// manager is gone finds `owner` unset and does nothing.
struct AdMobManager::Shared {
  std::recursive_mutex mutex;
  // Number of nested Access objects on the thread that holds the mutex. It is read and changed
  // only while the mutex is held.
  int depth = 0;
  // Cleared under the lock by onDestroy() and by the destructor; code that arrives from the
  // service must test it under the same lock.
  AdMobManager* owner = nullptr;
  // Null until awake() or initializeAds() has run; say() falls back to the static log until then.
  engine::Log* log = nullptr;
  engine::AdsSdk* sdk = nullptr;
  // Completed initialisations, each with its caller's callback, for update().
  std::vector<std::function<void()>> completedInits;

  // Replaced rewarded ads. Detaching may wait for a handler running on the
  // service's thread, which in turn waits for the lock, so it happens once
  // the outermost holder has let go.
  struct Retired {
    // Shared ownership keeps the replaced ad alive until its handlers are detached and it is
    // destroyed.
    std::shared_ptr<engine::RewardedAd> ad;
    RewardedTokens tokens;
  };
  std::vector<Retired> retired;
};

// The manager's lock, re-entrant since the operations call each other.
class AdMobManager::Access {
 public:
  explicit Access(Shared& shared) : shared_(shared) {
    shared_.mutex.lock();
    ++shared_.depth;
  }
  ~Access() {
    std::vector<Shared::Retired> retired;
    // Only the outermost release takes the list. If LoadRewardedAd() calls LoadRewardedAd-style
    // helpers at depth 2, the inner release brings the depth to 1 and leaves the list alone; the
    // outer one brings it to 0 and empties it.
    if (--shared_.depth == 0) retired.swap(shared_.retired);
    shared_.mutex.unlock();
    // Works on a local list after the unlock, so a handler waiting for the lock can finish while
    // its ad is being detached.
    for (auto& r : retired) {
      r.ad->loaded.unsubscribe(r.tokens.loaded);
      r.ad->failedToLoad.unsubscribe(r.tokens.failedToLoad);
      r.ad->opening.unsubscribe(r.tokens.opening);
      r.ad->failedToShow.unsubscribe(r.tokens.failedToShow);
      r.ad->userEarnedReward.unsubscribe(r.tokens.userEarnedReward);
      r.ad->closed.unsubscribe(r.tokens.closed);
      r.ad->destroy();
    }
  }
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;

 private:
  Shared& shared_;
};

namespace {

// A service event handler that forwards to a manager operation while the
// manager lives.
template <class Shared, class Access, class Manager, class... Args>
auto relay(std::shared_ptr<Shared> shared, void (Manager::*fn)(Args...)) {
  return [shared = std::move(shared), fn](Args... args) {
    // Held for the whole forwarded call, so another thread cannot clear the owner between the test
    // and the end of the operation.
    Access lock(*shared);
    if (shared->owner) (shared->owner->*fn)(args...);
  };
}

}  // namespace

AdMobManager::AdMobManager()
    : shared_(std::make_shared<Shared>()), rewardedTokens_(std::make_unique<RewardedTokens>()) {
  shared_->owner = this;
}

AdMobManager::~AdMobManager() {
  // Waits for a forwarded event still running on another thread. The lock is released at the end
  // of this body, before the members, shared_ among them, are destroyed.
  Access lock(*shared_);
  shared_->owner = nullptr;
}

// ---- instance ---------------------------------------------------------------

AdMobManager* AdMobManager::sharedManager() {
  // Returns the remembered manager, or else searches the current engine and remembers what it
  // finds, which may be null. A manager found this way is adopted at once, perhaps before its
  // awake(); awake() then sees itself as the current one and does not adopt again.
  if (AdMobManager* m = adManager.get()) return m;
  engine::Engine* e = engine::Engine::current();
  if (!e) return nullptr;
  AdMobManager* found = e->findObjectOfType<AdMobManager>();
  adManager.reset(found);
  if (found && found->alive()) found->adopt();
  return found;
}

// The first manager to wake becomes the shared one. A later one destroys its whole object, not
// just this component.
void AdMobManager::awake() {
  {
    // The inner scope drops the lock before the engine is called to adopt or destroy.
    Access lock(*shared_);
    shared_->log = &engine().log();
  }
  AdMobManager* current = adManager.get();
  if (!current) {
    adManager.reset(this);
    adopt();
  } else if (current != this) {
    engine().destroy(object());
  }
}

void AdMobManager::adopt() {
  // Lets onDestroy() tell the manager that published its log from a duplicate that never did.
  adopted_ = true;
  g_log.store(&engine().log());
  engine().dontDestroyOnLoad(object());
  engine().system<engine::ScreenSleep>().setSleepTimeout(engine::ScreenSleep::kNeverSleep);
  engine().system<AdsStateSystem>().watch(*this);
}

void AdMobManager::onDestroy() {
  Access lock(*shared_);
  // No further update() of this manager will lift the hold, so an ad still on screen must give it
  // back here.
  if (adOnScreen_) engine().hold("ad", false);
  shared_->owner = nullptr;
  // The static log is withdrawn only if it is still this engine's: a manager adopted later in
  // another engine may have replaced it, and that pointer must stay.
  if (adopted_ && g_log.load() == shared_->log) g_log.store(nullptr);
  if (rewardedAd) {
    // The ad is only queued here; the release of the lock at the end of this method detaches and
    // destroys it.
    shared_->retired.push_back({std::move(rewardedAd), *rewardedTokens_});
    rewardedAd.reset();
  }
  // Needs no detaching: its handlers go through the shared block and find no owner.
  rewardedInterstitialAd.reset();
}

bool AdMobManager::IsInitialized() const {
  Access lock(*shared_);
  return isInitialized;
}

// Copies everything under one lock, so the values belong to the same moment. The ads are reduced
// to whether one is held, and no pointer to them leaves the lock.
AdMobManager::Snapshot AdMobManager::snapshot() const {
  Access lock(*shared_);
  Snapshot s;
  s.consent = consent;
  s.isInitialized = isInitialized;
  s.isRewarded = isRewarded;
  s.isRewardedInterClosed = isRewardedInterClosed;
  s.isRewardedInterReward = isRewardedInterReward;
  s.rewardedIndex = rewardedIndex;
  s.rewardedInterIndex = rewardedInterIndex;
  s.isRewardedLoading = isRewardedLoading;
  s.isRewardedInterLoading = isRewardedInterLoading;
  s.hasRewardedAd = rewardedAd != nullptr;
  s.hasRewardedInterstitialAd = rewardedInterstitialAd != nullptr;
  return s;
}

// Usable without a manager. It prefers the adopted manager's log, then the current engine's; with
// neither, the line is dropped.
void AdMobManager::log(std::string_view msg) {
  std::string line(TAG);
  line += msg;
  if (engine::Log* l = g_log.load()) {
    l->info(line);
  } else if (engine::Engine* e = engine::Engine::current()) {
    e->log().info(line);
  }
}

// Writes to the log of this manager's own engine, which need not be the one the static log points
// to.
void AdMobManager::say(std::string_view msg) const {
  if (!shared_->log) {
    log(msg);
    return;
  }
  std::string line(TAG);
  line += msg;
  shared_->log->info(line);
}

// ---- initialisation -----------------------------------------------------------

void AdMobManager::initializeAds(bool consent_, std::function<void()> callBack) {
  Access lock(*shared_);
  say("InitializationCalling");
  // Read each time a rewarded ad is requested, so a later change affects the next request and not
  // an ad already loading.
  consent = consent_;
  if (!shared_->log) shared_->log = &engine().log();
  shared_->sdk = engine().service<engine::AdsSdk>();
  // Without a service the callback is dropped and isInitialized is left as it was.
  if (!shared_->sdk) {
    say("Initialization not possible: this run has no ads service.");
    return;
  }
  // Completion always counts as success; the game hears of it in update().
  shared_->sdk->initialize(
      [shared = shared_, callBack = std::move(callBack)](const engine::InitStatus&) {
        // May run on the service's thread, so it only queues the callback. An empty callback is
        // queued too, because update() runs OnInitSuccess() once per entry.
        Access lock(*shared);
        if (shared->owner) shared->completedInits.push_back(callBack);
      });
}

void AdMobManager::OnInitSuccess() {
  Access lock(*shared_);
  say("Initialization Successful");
  // Must come before the loads below, which refuse to start while it is false.
  isInitialized = true;
  LoadRewardedAd();
  if (isRewardedInterRequired) LoadRewardedInterstitial();
}

// ---- the frame's hand-off -----------------------------------------------------

void AdMobManager::update() {
  std::vector<std::function<void()>> inits;
  {
    Access lock(*shared_);
    // Taking the whole list lets the callbacks run unlocked; an initialisation that completes
    // meanwhile waits for the next frame.
    inits.swap(shared_->completedInits);
  }
  for (auto& callBack : inits) {
    // Runs before the caller's callback, which can therefore already rely on isInitialized and on
    // the first loads having been requested.
    OnInitSuccess();
    if (callBack) engine().guard(this, "ads initialisation callback", callBack);
  }

  bool pay = false;
  std::function<void()> reward;
  {
    Access lock(*shared_);
    if (isRewarded) {
      say("Giving Reward");
      // Cleared under the same lock that read it, so one recorded reward is paid once.
      isRewarded = false;
      reward = RewardHandle;
      pay = true;
    }
  }
  if (pay) {
    // Called outside the lock: game code may take its time or call back into the manager without
    // holding up the service's events.
    if (reward) engine().guard(this, "reward callback", reward);
    // Requests the next ad once the reward callback has run, replacing the one that was shown.
    LoadRewardedAd();
  }

  bool closed = false;
  bool granted = false;
  IRewardedInterstitialHandler* handler = nullptr;
  {
    Access lock(*shared_);
    // The dismissal triggers this step, not the reward, so the handler hears one result per closed
    // ad: granted if the reward was recorded by now, dismissed otherwise.
    if (isRewardedInterClosed) {
      say("Giving Reward For Rewarded Interstitial");
      isRewardedInterClosed = false;
      closed = true;
      handler = _rewardedInterHandler.get();
      if (handler) {
        granted = isRewardedInterReward;
        if (granted) isRewardedInterReward = false;
        // Forgotten before the call, so a handler that shows another ad and registers itself again
        // is not wiped out afterwards.
        _rewardedInterHandler.reset();
      }
    }
  }
  if (closed) {
    if (handler) {
      engine().guard(this, "rewarded interstitial handler", [&] {
        if (granted)
          handler->onRewardGranted();
        else
          handler->onRewardAdDismissedBeforeGrant();
      });
    }
    // The dismissal has already asked for a new ad; while that load is still running, this call
    // returns at once.
    LoadRewardedInterstitial();
  }
  bool released = false;
  {
    Access lock(*shared_);
    if (adGone_) {
      adGone_ = false;
      // The hold is lifted only if this manager placed one. An adGone_ without an ad on screen is
      // used up with no effect.
      released = adOnScreen_;
      adOnScreen_ = false;
    }
  }
  // After the reward: a skipped level is complete before the game runs on.
  if (released) engine().hold("ad", false);
}

// ---- rewarded ads -------------------------------------------------------------

void AdMobManager::LoadRewardedAd() {
  // Starts a fresh pass from the first unit id. The loading flag covers the whole pass, so further
  // calls are ignored until an id succeeds or the last one fails.
  Access lock(*shared_);
  if (!isInitialized) {
    say("RewardedLoad! AdMob is Not Initialized yet.");
    return;
  }
  if (isRewardedLoading) return;
  if (rewardedID.empty()) {
    say("RewardedLoad! No rewarded ad unit ids are set.");
    return;
  }
  rewardedIndex = 0;
  // Set before the load is asked for, so that a result can never come first.
  isRewardedLoading = true;
  // When no ad object could be made, no event will follow to clear the flag, and leaving it set
  // would block later loads.
  if (!startRewardedLoad(rewardedID[0])) isRewardedLoading = false;
}

// Continues a pass at a given id. Unlike the overload without an index, it does not test the
// loading flag, since the failure handler calls it while that flag is still set.
void AdMobManager::LoadRewardedAd(int32_t index) {
  Access lock(*shared_);
  if (!isInitialized) {
    say("RewardedLoad! AdMob is Not Initialized yet.");
    return;
  }
  // With two ids, 0 and 1 are accepted; -1 and 2 are logged and refused.
  if (index < 0 || static_cast<size_t>(index) >= rewardedID.size()) {
    say("RewardedLoad! No rewarded ad unit id at index " + std::to_string(index) + ".");
    return;
  }
  if (!startRewardedLoad(rewardedID[static_cast<size_t>(index)])) isRewardedLoading = false;
}

// Retires the current ad, then creates, subscribes and loads a new one. The caller must hold the
// lock, which guards the retired list. True means a load was started, not that it succeeded.
bool AdMobManager::startRewardedLoad(const std::string& adUnitId) {
  if (rewardedAd) {
    shared_->retired.push_back({std::move(rewardedAd), *rewardedTokens_});
    rewardedAd.reset();
    *rewardedTokens_ = {};
  }
  if (shared_->sdk) rewardedAd = shared_->sdk->createRewardedAd(adUnitId);
  // Covers both a missing service and a service that returned no ad.
  if (!rewardedAd) {
    say("RewardedLoad! The ads service made no ad for \"" + adUnitId + "\".");
    return false;
  }
  auto& t = *rewardedTokens_;
  // All subscriptions come before load(), so a result delivered during that call still finds its
  // handlers.
  t.loaded = rewardedAd->loaded.subscribe(
      relay<Shared, Access>(shared_, &AdMobManager::HandleRewardedAdLoaded));
  t.failedToLoad = rewardedAd->failedToLoad.subscribe(
      relay<Shared, Access>(shared_, &AdMobManager::HandleRewardedAdFailedToLoad));
  t.opening = rewardedAd->opening.subscribe(
      relay<Shared, Access>(shared_, &AdMobManager::HandleRewardedAdOpening));
  t.failedToShow = rewardedAd->failedToShow.subscribe(
      relay<Shared, Access>(shared_, &AdMobManager::HandleRewardedAdFailedToShow));
  t.userEarnedReward = rewardedAd->userEarnedReward.subscribe(
      relay<Shared, Access>(shared_, &AdMobManager::HandleUserEarnedReward));
  t.closed = rewardedAd->closed.subscribe(
      relay<Shared, Access>(shared_, &AdMobManager::HandleRewardedAdClosed));
  // The npa extra is "0" with consent and "1" without it.
  const auto request = engine::AdRequest::Builder().addExtra("npa", consent ? "0" : "1").build();
  rewardedAd->load(request);
  return true;
}

void AdMobManager::HandleRewardedAdLoaded(engine::RewardedAd& sender) {
  Access lock(*shared_);
  // A replaced ad's late event: its handlers are being detached.
  if (&sender != rewardedAd.get()) return;
  isRewardedLoading = false;
  say("HandleRewardedAdLoaded event received");
}

void AdMobManager::HandleRewardedAdFailedToLoad(engine::RewardedAd& sender,
                                                const engine::AdError& error) {
  Access lock(*shared_);
  if (&sender != rewardedAd.get()) return;
  // With three ids and rewardedIndex 1, 1 < 2 holds and index 2 is tried; a failure at 2 ends the
  // pass. The signed casts make an empty list compare against -1 instead of a huge unsigned
  // number.
  if (static_cast<int64_t>(rewardedIndex) < static_cast<int64_t>(rewardedID.size()) - 1) {
    ++rewardedIndex;
    LoadRewardedAd(rewardedIndex);
  } else {
    // Lets the next LoadRewardedAd() begin again at the first id.
    isRewardedLoading = false;
  }
  say("HandleRewardedAdFailedToLoad event received with message: " + error.message);
}

// Not a pure query: when no ad is ready it also requests one, so asking again later may succeed.
bool AdMobManager::isRewardedAdAvailable() {
  Access lock(*shared_);
  if (!isInitialized) {
    say("RewaredAvailable! AdMob is Not Initialized yet.");
    return false;
  }
  if (rewardedAd && rewardedAd->isLoaded()) return true;
  LoadRewardedAd();
  return false;
}

void AdMobManager::ShowRewardedAd(std::function<void()> callBack) {
  Access lock(*shared_);
  // A reward left over from an earlier ad must not be paid to this call's callback.
  isRewarded = false;
  if (!isInitialized) {
    say("RewardedShow! AdMob is Not Initialized yet.");
    return;
  }
  try {
    // If no ad is ready, the callback is neither stored nor called, and the engine is not held.
    if (isRewardedAdAvailable()) {
      RewardHandle = std::move(callBack);
      // Both flags and the hold are set before show(), so an event raised during that call is not
      // overwritten.
      adOnScreen_ = true;
      adGone_ = false;
      engine().hold("ad", true);
      rewardedAd->show();
    }
  } catch (const std::exception& e) {
    say(std::string("RewardedVideoShow! ") + e.what());
  } catch (...) {
    say("RewardedVideoShow! unknown failure");
  }
}

void AdMobManager::HandleRewardedAdOpening(engine::RewardedAd& sender) {
  Access lock(*shared_);
  if (&sender != rewardedAd.get()) return;
  say("HandleRewardedAdOpening event received");
}

void AdMobManager::HandleRewardedAdFailedToShow(engine::RewardedAd& sender,
                                                const engine::AdError& error) {
  Access lock(*shared_);
  if (&sender != rewardedAd.get()) return;
  say("HandleRewardedAdFailedToShow event received with message: " + error.message);
  // Only recorded here; the hold is lifted by update() on the engine's frame.
  adGone_ = true;
}

void AdMobManager::HandleUserEarnedReward(engine::RewardedAd& sender, const engine::Reward&) {
  Access lock(*shared_);
  if (&sender != rewardedAd.get()) return;
  say("HandleRewardedAdRewarded event received");
  // The service's thread must not run game code, so the stored callback waits for update().
  isRewarded = true;
}

void AdMobManager::HandleRewardedAdClosed(engine::RewardedAd& sender) {
  Access lock(*shared_);
  if (&sender != rewardedAd.get()) return;
  say("HandleRewardedAdClosed event received");
  adGone_ = true;
}

// ---- rewarded interstitials ---------------------------------------------------

void AdMobManager::LoadRewardedInterstitial() {
  Access lock(*shared_);
  if (!isInitialized) {
    say("LoadRewardedInterstitialAvailable! AdMob is Not Initialized yet.");
    return;
  }
  if (isRewardedInterLoading) return;
  if (rewardedInterstitialID.empty()) {
    say("LoadRewardedInterstitial! No rewarded interstitial ad unit ids are set.");
    return;
  }
  // The same pass over unit ids as for rewarded ads, with its own index and loading flag, so both
  // kinds can load side by side.
  rewardedInterIndex = 0;
  isRewardedInterLoading = true;
  requestRewardedInterstitial(rewardedInterstitialID[0]);
}

void AdMobManager::LoadRewardedInterstitial(int32_t index) {
  Access lock(*shared_);
  if (!isInitialized) {
    say("LoadRewardedInterstitialAvailable! AdMob is Not Initialized yet.");
    return;
  }
  if (index < 0 || static_cast<size_t>(index) >= rewardedInterstitialID.size()) {
    say("LoadRewardedInterstitial! No rewarded interstitial ad unit id at index " +
        std::to_string(index) + ".");
    return;
  }
  requestRewardedInterstitial(rewardedInterstitialID[static_cast<size_t>(index)]);
}

void AdMobManager::requestRewardedInterstitial(const std::string& adUnitId) {
  // No extras at all on rewarded interstitials, whatever the consent.
  const auto request = engine::AdRequest::Builder().build();
  // The completion captures the shared block, not the manager, and does nothing if the manager has
  // gone by the time it runs.
  shared_->sdk->loadRewardedInterstitial(
      adUnitId, request,
      [shared = shared_](std::shared_ptr<engine::RewardedInterstitialAd> ad,
                         std::optional<engine::AdError> error) {
        Access lock(*shared);
        if (shared->owner) shared->owner->adLoadCallback(std::move(ad), std::move(error));
      });
}

void AdMobManager::adLoadCallback(std::shared_ptr<engine::RewardedInterstitialAd> ad,
                                  std::optional<engine::AdError> error) {
  Access lock(*shared_);
  // A completion with neither an ad nor an error is turned into a failure, so the code below can
  // use the ad once the error case is past.
  if (!error && !ad) error = engine::AdError{"the ads service completed the load without an ad"};
  if (error) {
    say("RewardedInterstitial load Failed: " + error->message);
    if (static_cast<int64_t>(rewardedInterIndex) <
        static_cast<int64_t>(rewardedInterstitialID.size()) - 1) {
      ++rewardedInterIndex;
      LoadRewardedInterstitial(rewardedInterIndex);
      // Leaves the loading flag set, because the pass goes on with the next id.
      return;
    }
    isRewardedInterLoading = false;
    return;
  }
  say("RewardedInterstitial loaded");
  rewardedInterstitialAd = std::move(ad);
  // Dropped ads keep these; they forward only while the manager lives.
  rewardedInterstitialAd->failedToPresent.subscribe(
      relay<Shared, Access>(shared_, &AdMobManager::HandleAdFailedToPresent));
  rewardedInterstitialAd->didPresent.subscribe(
      relay<Shared, Access>(shared_, &AdMobManager::HandleAdDidPresent));
  rewardedInterstitialAd->didDismiss.subscribe(
      relay<Shared, Access>(shared_, &AdMobManager::HandleAdDidDismiss));
  rewardedInterstitialAd->paidEvent.subscribe(
      relay<Shared, Access>(shared_, &AdMobManager::HandlePaidEvent));
  isRewardedInterLoading = false;
}

// Holding an ad is enough here, since one is stored only after its load succeeded. A false answer
// also requests a load.
bool AdMobManager::isRewardedInterstitialAdAvailable() {
  Access lock(*shared_);
  if (!isInitialized) {
    say("isRewardedInterstitialAvailable! AdMob is Not Initialized yet.");
    return false;
  }
  if (rewardedInterstitialAd) return true;
  LoadRewardedInterstitial();
  return false;
}

void AdMobManager::ShowRewardedInterstitialAd(IRewardedInterstitialHandler* _delegate) {
  Access lock(*shared_);
  if (!isInitialized) {
    say("ShowRewardedInterstitialAvailable! AdMob is Not Initialized yet.");
    return;
  }
  // With no ad held, the handler is not registered and the engine is not held.
  if (!rewardedInterstitialAd) return;
  say("Showing RewardedInterstitialAd");
  // Clears results of an earlier ad, so an old reward cannot count for this one.
  isRewardedInterClosed = false;
  isRewardedInterReward = false;
  _rewardedInterHandler = RewardedInterstitialHandlerRef(_delegate);
  adOnScreen_ = true;
  adGone_ = false;
  engine().hold("ad", true);
  rewardedInterstitialAd->show([shared = shared_](const engine::Reward&) {
    Access lock(*shared);
    // Records the reward only; the handler is told after the ad has been dismissed.
    if (shared->owner) shared->owner->isRewardedInterReward = true;
  });
}

void AdMobManager::HandleAdFailedToPresent(engine::RewardedInterstitialAd&,
                                           const engine::AdError&) {
  Access lock(*shared_);
  // The ad is dropped without a new request; the next availability check finds none and asks for
  // one.
  rewardedInterstitialAd.reset();
  say("Rewarded interstitial ad has failed to present.");
  adGone_ = true;
}

void AdMobManager::HandleAdDidPresent(engine::RewardedInterstitialAd&) {
  Access lock(*shared_);
  say("Rewarded interstitial ad has presented.");
}

void AdMobManager::HandleAdDidDismiss(engine::RewardedInterstitialAd&) {
  Access lock(*shared_);
  say("Rewarded interstitial ad has dismissed presentation.");
  // Dropped first, so availability checks do not offer the used ad while its replacement loads.
  rewardedInterstitialAd.reset();
  LoadRewardedInterstitial();
  // Tells update() to report the result to the handler.
  isRewardedInterClosed = true;
  adGone_ = true;
}

void AdMobManager::HandlePaidEvent(engine::RewardedInterstitialAd&, const engine::AdValue&) {
  Access lock(*shared_);
  say("Rewarded interstitial ad has received a paid event.");
}

}  // namespace ORV

// These names are the keys under which a scene sets the fields. The order of each id list is the
// order in which the ids are tried.
ENGINE_COMPONENT(ORV::AdMobManager, "AdMobManager") {
  using namespace ORV;
  t.field("rewardedID", &AdMobManager::rewardedID)
      .field("isRewardedInterRequired", &AdMobManager::isRewardedInterRequired)
      .field("rewardedInterstitialID", &AdMobManager::rewardedInterstitialID);
}
