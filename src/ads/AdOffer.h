#pragma once

#include "engine/Component.h"
#include "engine/SceneEvent.h"

namespace ORV {

class RewardedInterstitialHandler;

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

}  // namespace ORV
