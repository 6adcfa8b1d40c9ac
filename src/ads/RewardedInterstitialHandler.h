#pragma once

#include "ads/IRewardedInterstitialHandler.h"
#include "engine/Component.h"
#include "engine/SceneEvent.h"

namespace ORV {

// A rewarded interstitial's outcome as scene events: scene data wires what
// the reward gives, and what a dismissal without it does.
class RewardedInterstitialHandler : public engine::Component, public IRewardedInterstitialHandler {
 public:
  engine::SceneEvent OnRewardGranted;
  engine::SceneEvent OnDismissedBeforeGrant;

  // Shows the ready rewarded interstitial for this handler (callers ask
  // AdOffer.CheckRewardedInterstitial first; with none ready nothing happens).
  void Show();

  void onRewardGranted() override { OnRewardGranted.invoke(); }
  void onRewardAdDismissedBeforeGrant() override { OnDismissedBeforeGrant.invoke(); }
};

}  // namespace ORV
