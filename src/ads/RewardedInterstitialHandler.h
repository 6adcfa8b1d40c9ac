#pragma once

#include "ads/IRewardedInterstitialHandler.h"
#include "engine/Component.h"
#include "engine/SceneEvent.h"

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

// The ads facade for scene data and input scripts: show a rewarded ad, show a
// rewarded interstitial for a handler, ask whether one is ready.
class AdOffer : public engine::Component {
 public:
  engine::SceneEvent OnReward;        // the rewarded ad's reward, a frame after it is earned
  engine::SceneEvent OnNotAvailable;  // no ad ready (a load has started)
  engine::SceneEvent OnAvailable;     // a rewarded interstitial is ready

  void ShowRewardedAd();
  void ShowRewardedInterstitial(RewardedInterstitialHandler* handler);
  // OnAvailable or OnNotAvailable, at once.
  void CheckRewardedInterstitial();
};
