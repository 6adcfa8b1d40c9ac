/*
 * Passes the component itself as the delegate of a showing, and registers its two outcome events
 * and Show under the names given to scene data.
 */
#include "ads/RewardedInterstitialHandler.h"

#include "ads/QRXAdsManager.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"

namespace ORV {

void RewardedInterstitialHandler::Show() {
  QRXAdsManager::ShowRewardedInterstitial(this);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::RewardedInterstitialHandler, "RewardedInterstitialHandler") {
  using namespace ORV;
  t.field("OnRewardGranted", &RewardedInterstitialHandler::OnRewardGranted)
      .field("OnDismissedBeforeGrant", &RewardedInterstitialHandler::OnDismissedBeforeGrant)
      .op("Show", &RewardedInterstitialHandler::Show);
}
