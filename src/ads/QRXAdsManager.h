#pragma once

#include <functional>
#include <string_view>

#include "ads/IRewardedInterstitialHandler.h"

namespace ORV {

// The one entry point through which game code uses ads. Every operation logs
// and forwards to the ad manager; without one in the loaded scenes, each
// logs that and takes its not-available path.
class QRXAdsManager {
 public:
  QRXAdsManager() = delete;

  // The consent given to the last InitializeAds.
  static inline bool m_consent = false;

  static void log(std::string_view msg);
  // `callBack` runs, in a frame update, once the service has completed its
  // initialisation.
  static void InitializeAds(bool consent, std::function<void()> callBack);
  // Shows a ready rewarded ad: `callback` runs in the frame update after the
  // reward is earned. With none ready, `noVideoAvailable` runs at once
  // instead and a load starts.
  static void ShowRewardedAd(std::function<void()> callback,
                             std::function<void()> noVideoAvailable);
  static bool isRewardedInterAdAvailable();
  // Callers ask isRewardedInterAdAvailable() first; `_delegate` hears the
  // outcome and must outlive the showing unless it is destroyed outright
  // (a destroyed handler is skipped, never called).
  static void ShowRewardedInterstitial(IRewardedInterstitialHandler* _delegate);

 private:
  static constexpr std::string_view TAG = "QRX Plugin::";
};

}  // namespace ORV
