// The game manager's rewarded skip: a watched rewarded ad completes the
// current level. Apart from the rest of the class, so that only this part
// of it reaches for the ads facade.

#include "ads/QRXAdsManager.h"
#include "player/GameManager.h"

namespace ORV {

void ORV::GameManager::RewardedSkipLevel() {
  // The reward is paid in a later frame: the game manager may be gone by then
  // (a scene reload), and then nothing is skipped.
  engine::Ref<GameManager> self(this);
  QRXAdsManager::ShowRewardedAd(
      [self] {
        if (GameManager* gm = self.get()) gm->SkipLevel();
      },
      nullptr);
}

}  // namespace ORV
