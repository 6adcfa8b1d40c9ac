#include "ads/RewardedInterstitialHandler.h"

#include "ads/QRXAdsManager.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"

ENGINE_COMPONENT(RewardedInterstitialHandler, "RewardedInterstitialHandler") {
  t.field("OnRewardGranted", &RewardedInterstitialHandler::OnRewardGranted)
      .field("OnDismissedBeforeGrant", &RewardedInterstitialHandler::OnDismissedBeforeGrant)
      .op("Show", &RewardedInterstitialHandler::Show);
}

void RewardedInterstitialHandler::Show() {
  QRXAdsManager::ShowRewardedInterstitial(this);
}
