#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/IRewardedInterstitialHandler.h"
#include "engine/ClassWide.h"
#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/services/AdsSdk.h"

namespace engine {
class Log;
}

namespace ORV {

// Owns the game's connection to the ads service for the whole run: set-up
// with consent, the rewarded and rewarded-interstitial ads, and the reward
// hand-off. Game code goes through QRXAdsManager.
//
// The service delivers events and completions on a thread of its own. Its
// handlers only record what happened (flags, ad references, the next load),
// under the manager's lock; rewards, interstitial outcomes and the
// initialisation callback reach game code from update(), on the main thread.
class AdMobManager : public engine::Component {
 public:
  // The reward callback of the rewarded ad shown last; never cleared.
  std::function<void()> RewardHandle;
  // The handler of the rewarded interstitial being shown.
  RewardedInterstitialHandlerRef _rewardedInterHandler;
  // Scene data: ad unit ids, tried in order.
  std::vector<std::string> rewardedID;
  bool isRewardedInterRequired = false;
  std::vector<std::string> rewardedInterstitialID;

  AdMobManager();
  ~AdMobManager() override;

  // The one manager; finds an existing one when none is stored, never makes
  // one. Null when the loaded scenes hold none.
  static AdMobManager* sharedManager();
  bool IsInitialized() const;
  static void log(std::string_view msg);

  // Requests the service's initialisation and returns. On completion, the
  // next frame update runs the success step and then `callBack`.
  void initializeAds(bool consent, std::function<void()> callBack);

  // ---- rewarded ads ----
  void LoadRewardedAd();
  void LoadRewardedAd(int32_t index);
  bool isRewardedAdAvailable();
  void ShowRewardedAd(std::function<void()> callBack);

  void HandleRewardedAdLoaded(engine::RewardedAd& sender);
  void HandleRewardedAdFailedToLoad(engine::RewardedAd& sender, const engine::AdError& error);
  void HandleRewardedAdOpening(engine::RewardedAd& sender);
  void HandleRewardedAdFailedToShow(engine::RewardedAd& sender, const engine::AdError& error);
  void HandleUserEarnedReward(engine::RewardedAd& sender, const engine::Reward& reward);
  void HandleRewardedAdClosed(engine::RewardedAd& sender);

  // ---- rewarded interstitials ----
  bool isRewardedInterstitialAdAvailable();
  void ShowRewardedInterstitialAd(IRewardedInterstitialHandler* _delegate);

  // The run-time state at one moment, read under the lock.
  struct Snapshot {
    bool consent = false;
    bool isInitialized = false;
    bool isRewarded = false;
    bool isRewardedInterClosed = false;
    bool isRewardedInterReward = false;
    int32_t rewardedIndex = 0;
    int32_t rewardedInterIndex = 0;
    bool isRewardedLoading = false;
    bool isRewardedInterLoading = false;
    bool hasRewardedAd = false;
    bool hasRewardedInterstitialAd = false;
  };
  Snapshot snapshot() const;

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  friend struct engine::Reflection<AdMobManager>;
  struct Shared;
  class Access;
  struct RewardedTokens;

  static constexpr std::string_view TAG = "QRX Plugin:: AdMobManager:: ";
  static inline engine::Ref<AdMobManager> adManager;
  static inline const bool adManagerKept_ = engine::ClassWide::keep(adManager);

  void OnInitSuccess();
  void LoadRewardedInterstitial();
  void LoadRewardedInterstitial(int32_t index);
  void adLoadCallback(std::shared_ptr<engine::RewardedInterstitialAd> ad,
                      std::optional<engine::AdError> error);
  void HandleAdFailedToPresent(engine::RewardedInterstitialAd& sender,
                               const engine::AdError& error);
  void HandleAdDidPresent(engine::RewardedInterstitialAd& sender);
  void HandleAdDidDismiss(engine::RewardedInterstitialAd& sender);
  void HandlePaidEvent(engine::RewardedInterstitialAd& sender, const engine::AdValue& value);

  // Becomes the one manager: survives scene loads, keeps the screen awake.
  void adopt();
  // Replaces the held rewarded ad with a new one for `adUnitId` and loads it.
  bool startRewardedLoad(const std::string& adUnitId);
  void requestRewardedInterstitial(const std::string& adUnitId);
  void say(std::string_view msg) const;

  std::shared_ptr<engine::RewardedAd> rewardedAd;
  std::shared_ptr<engine::RewardedInterstitialAd> rewardedInterstitialAd;
  bool consent = false;
  bool isInitialized = false;
  bool isRewarded = false;
  bool isRewardedInterClosed = false;
  bool isRewardedInterReward = false;
  int32_t rewardedIndex = 0;
  int32_t rewardedInterIndex = 0;
  bool isRewardedLoading = false;
  bool isRewardedInterLoading = false;

  bool adopted_ = false;
  // The game is held while an ad covers it: set by the shows, let go in the
  // frame update once the ad has closed or failed to show (its events only
  // raise adGone_).
  bool adOnScreen_ = false;
  bool adGone_ = false;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<RewardedTokens> rewardedTokens_;
};

}  // namespace ORV
