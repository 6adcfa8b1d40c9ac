/*
 * Turns scene operations into calls on QRXAdsManager and the answers back into scene events. A
 * rewarded ad answers through two callbacks and the availability check through its return value.
 * An interstitial's outcome goes to the handler passed in, not to this component.
 */
#include "ads/AdOffer.h"

#include "ads/QRXAdsManager.h"
#include "ads/RewardedInterstitialHandler.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"

namespace ORV {

void AdOffer::ShowRewardedAd() {
  // The reward is paid in a later frame: the offer may be gone by then.
  engine::Ref<AdOffer> self(this);
  // A plain `this` is enough in the second callback, because QRXAdsManager runs it before
  // returning.
  QRXAdsManager::ShowRewardedAd(
      [self] {
        if (AdOffer* offer = self.get()) offer->OnReward.invoke();
      },
      [this] { OnNotAvailable.invoke(); });
}

void AdOffer::ShowRewardedInterstitial(RewardedInterstitialHandler* handler) {
  if (!handler) {
    engine().log().warning(describe() + ": ShowRewardedInterstitial needs a handler");
    return;
  }
  QRXAdsManager::ShowRewardedInterstitial(handler);
}

void AdOffer::CheckRewardedInterstitial() {
  // A run with no ad manager in its scenes also reads as not available here.
  if (QRXAdsManager::isRewardedInterAdAvailable())
    OnAvailable.invoke();
  else
    OnNotAvailable.invoke();
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::AdOffer, "AdOffer") {
  using namespace ORV;
  t.field("OnReward", &AdOffer::OnReward)
      .field("OnNotAvailable", &AdOffer::OnNotAvailable)
      .field("OnAvailable", &AdOffer::OnAvailable)
      .op("ShowRewardedAd", &AdOffer::ShowRewardedAd)
      .op("ShowRewardedInterstitial", &AdOffer::ShowRewardedInterstitial)
      .op("CheckRewardedInterstitial", &AdOffer::CheckRewardedInterstitial);
}
